// Fenêtre d'édition d'une boîte : choix de l'authentification (mot de passe ou OAuth 2.0),
// fournisseur, identifiant et secret du client, adresses personnalisées et autorisation par le navigateur.
#include "Tessaron2.h"

#include "ChampsOAuth.h"
#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"
#include "moteur/oauth/CoffreJetons.h"
#include "moteur/oauth/FluxAutorisation.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

void TForm2::construireOAuth() {
    GroupeOAuth = new QGroupBox(ChaineQ(91000), this);
    auto* grille = new QGridLayout(GroupeOAuth);
    OAuth = new ChampsOAuth(91001, GroupeOAuth);
    OAuth->Placer(grille, 0, 1);
    grille->setColumnStretch(1, 1); // la place en plus va aux zones, pas aux étiquettes
    OAuth->SurChangement = [this] { afficherOAuth(); };
    connect(OAuth->SeConnecter, &QPushButton::clicked, this, [this] { BtnSeConnecterClick(); });
    afficherOAuth();
}

// Les champs utiles au choix : rien de plus que la méthode pour le mot de passe ; les adresses
// seulement pour un fournisseur personnalisé. Le mot de passe n'a pas cours avec OAuth.
void TForm2::afficherOAuth() {
    const bool oauth = OAuth->OAuthChoisi();
    OAuth->Montrer();
    ajusterHauteur();
    // En lecture seule (suppression), le groupe est désactivé : rien n'est réactivé ici.
    if (GroupeOAuth->isEnabled()) {
        Edit3->setEnabled(!oauth);
        Edit4->setEnabled(!oauth);
        CheckBoxAPOP->setEnabled(!oauth);
    }
    if (!oauth || AutorisationEnCours()) return;
    if (OAuth->Client->text().trimmed().isEmpty())
        montrerEtatOAuth(ChaineQ(91016), true);
    else if (oauth_.Rafraichissement.empty())
        montrerEtatOAuth(ChaineQ(91015), false);
    else {
        QString texte = compteOAuth_.empty() ? ChaineQ(91017) : ChaineQ(91013) + depuisCp1252(compteOAuth_);
        // Le risque du repli reste écrit tant que le jeton est dans le fichier.
        if (oauth_.RafraichissementDansFichier) texte += u'\n' + ChaineQ(91020);
        montrerEtatOAuth(texte, oauth_.RafraichissementDansFichier);
    }
}

void TForm2::montrerEtatOAuth(const QString& texte, bool erreur) {
    OAuth->MontrerEtat(texte, erreur);
    // Un texte sur plusieurs lignes (erreur, risque du repli) agrandit la fenêtre au lieu d'être coupé.
    ajusterHauteur();
}

void TForm2::remplirOAuth(const ReglagesOAuth& r) {
    oauth_ = r;
    nouveauJeton_ = false;
    compteOAuth_.clear();
    OAuth->Remplir(r);
    afficherOAuth();
}

void TForm2::completerOAuth(ReglagesOAuth& r) const {
    OAuth->Completer(r);
}

bool TForm2::AutorisationEnCours() const {
    return OAuth->EnCours();
}

void TForm2::BtnSeConnecterClick() {
    if (AutorisationEnCours() || !OAuth->OAuthChoisi() || !verifierOAuth()) return;
    ReglagesOAuth r = oauth_;
    completerOAuth(r);
    OAuth->Autoriser(r, versCp1252(Edit2->text()), DelaiAutorisation, OuvrirNavigateur,
                     [this](const ResultatAutorisation& resultat) { finAutorisation(resultat); });
    ajusterHauteur();
}

// Réussie, l'autorisation remplace la précédente (enregistrée par OK) ; en échec, la précédente
// est gardée et l'erreur montrée.
void TForm2::finAutorisation(const ResultatAutorisation& resultat) {
    if (resultat.Reussi && !resultat.Jetons.rafraichissement.empty()) {
        oauth_.Rafraichissement = resultat.Jetons.rafraichissement;
        oauth_.RafraichissementDansFichier = false;
        nouveauJeton_ = true;
        compteOAuth_ = resultat.Jetons.compte;
        if (Edit2->text().isEmpty() && !compteOAuth_.empty()) Edit2->setText(depuisCp1252(compteOAuth_));
        afficherOAuth();
        return;
    }
    // Un serveur qui ne donne pas de jeton de rafraîchissement ne permet pas d'interroger plus tard.
    montrerEtatOAuth(depuisCp1252(resultat.Reussi ? Chaine(90987) : resultat.Erreur), true);
}

// Ce que OK et « Se connecter… » exigent d'une boîte OAuth : un identifiant de client et, pour un
// fournisseur personnalisé, des adresses utilisables.
bool TForm2::verifierOAuth() {
    const std::optional<ChampsOAuth::Faute> faute = OAuth->FauteSaisie();
    if (faute) refuserTexte(Chaine(faute->texte), faute->champ);
    return !faute;
}

// Une autorisation obtenue dans la fenêtre va au service de secrets ; sans lui, elle sera écrite
// dans le fichier, brouillée, ce qui est dit une fois et reste écrit dans la fenêtre.
void TForm2::garderJetonOAuth(ParametresBoite& valeurs) {
    if (!nouveauJeton_ || !valeurs.OAuth.Actif) return;
    const auto garder = GarderJeton ? GarderJeton : GarderRafraichissement;
    const bool dansLeCoffre = garder(valeurs.OAuth, EntreeCoffreBoite(valeurs.Label));
    oauth_.RafraichissementDansFichier = valeurs.OAuth.RafraichissementDansFichier;
    nouveauJeton_ = false;
    afficherOAuth();
    bool& signale = RepliSecretsSignale ? *RepliSecretsSignale : repliSignale_;
    if (dansLeCoffre || signale) return;
    signale = true;
    avertir(ChaineQ(91002), ChaineQ(91020));
}
