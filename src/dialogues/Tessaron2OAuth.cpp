// Fenêtre d'édition d'une boîte : choix de l'authentification (mot de passe ou OAuth 2.0),
// fournisseur, identifiant et secret du client, adresses personnalisées et autorisation par le navigateur.
#include "Tessaron2.h"

#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"
#include "moteur/oauth/CoffreJetons.h"
#include "moteur/oauth/FluxAutorisation.h"
#include "moteur/oauth/FournisseursOAuth.h"
#include "moteur/oauth/RequeteJeton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

void TForm2::construireOAuth() {
    GroupeOAuth = new QGroupBox(ChaineQ(91000), this);
    auto* grille = new QGridLayout(GroupeOAuth);
    ComboBoxMethode = new QComboBox(GroupeOAuth);
    ComboBoxMethode->addItems({ChaineQ(91001), ChaineQ(91002)});
    ComboBoxFournisseur = new QComboBox(GroupeOAuth);
    ComboBoxFournisseur->addItems({ChaineQ(91003), ChaineQ(91004), ChaineQ(91005)});
    EditOAuthClient = new QLineEdit(GroupeOAuth);
    EditOAuthSecret = new QLineEdit(GroupeOAuth);
    EditOAuthAutorisation = new QLineEdit(GroupeOAuth);
    EditOAuthJeton = new QLineEdit(GroupeOAuth);
    EditOAuthPortees = new QLineEdit(GroupeOAuth);
    BtnSeConnecter = new QPushButton(ChaineQ(91012), GroupeOAuth);
    LabelCompteOAuth = new QLabel(GroupeOAuth);
    LabelCompteOAuth->setWordWrap(true);
    const std::pair<int, QWidget*> lignes[] = {{91006, ComboBoxMethode},       {91007, ComboBoxFournisseur},
                                               {91008, EditOAuthClient},       {91040, EditOAuthSecret},
                                               {91009, EditOAuthAutorisation}, {91010, EditOAuthJeton},
                                               {91011, EditOAuthPortees}};
    int rang = 0;
    for (const auto& [texte, zone] : lignes) {
        auto* etiquette = new QLabel(ChaineQ(texte), GroupeOAuth);
        etiquette->setBuddy(zone);
        grille->addWidget(etiquette, rang, 0);
        grille->addWidget(zone, rang++, 1);
    }
    grille->addWidget(BtnSeConnecter, rang, 0);
    grille->addWidget(LabelCompteOAuth, rang, 1);
    connect(ComboBoxMethode, &QComboBox::currentIndexChanged, this, [this] { afficherOAuth(); });
    connect(ComboBoxFournisseur, &QComboBox::currentIndexChanged, this, [this] { afficherOAuth(); });
    connect(EditOAuthClient, &QLineEdit::textChanged, this, [this] { afficherOAuth(); });
    connect(BtnSeConnecter, &QPushButton::clicked, this, [this] { BtnSeConnecterClick(); });
    afficherOAuth();
}

// Les champs utiles au choix : rien de plus que la méthode pour le mot de passe ; les adresses
// seulement pour un fournisseur personnalisé. Le mot de passe n'a pas cours avec OAuth.
void TForm2::afficherOAuth() {
    const bool oauth = ComboBoxMethode->currentIndex() == 1;
    const bool perso = ComboBoxFournisseur->currentIndex() == kFournisseurPerso;
    auto* grille = static_cast<QGridLayout*>(GroupeOAuth->layout());
    for (int rang = 1; rang < grille->rowCount(); ++rang) {
        for (int colonne = 0; colonne < 2; ++colonne) {
            QLayoutItem* element = grille->itemAtPosition(rang, colonne);
            if (!element || !element->widget()) continue;
            const bool adresse = rang >= 4 && rang <= 6;
            element->widget()->setVisible(oauth && (!adresse || perso));
        }
    }
    ajusterHauteur();
    // En lecture seule (suppression), le groupe est désactivé : rien n'est réactivé ici.
    if (GroupeOAuth->isEnabled()) {
        Edit3->setEnabled(!oauth);
        Edit4->setEnabled(!oauth);
        CheckBoxAPOP->setEnabled(!oauth);
    }
    BtnSeConnecter->setEnabled(oauth && !AutorisationEnCours());
    if (!oauth || AutorisationEnCours()) return;
    if (EditOAuthClient->text().trimmed().isEmpty())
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
    LabelCompteOAuth->setText(texte);
    LabelCompteOAuth->setStyleSheet(erreur ? QStringLiteral("color: #b00000;") : QString());
    // Un texte sur plusieurs lignes (erreur, risque du repli) agrandit la fenêtre au lieu d'être coupé.
    ajusterHauteur();
}

void TForm2::remplirOAuth(const ReglagesOAuth& r) {
    if (flux_) flux_->deleteLater();
    oauth_ = r;
    nouveauJeton_ = false;
    compteOAuth_.clear();
    ComboBoxMethode->setCurrentIndex(r.Actif ? 1 : 0);
    ComboBoxFournisseur->setCurrentIndex(IndexFournisseur(r.Fournisseur));
    EditOAuthClient->setText(depuisCp1252(r.Client));
    EditOAuthSecret->setText(depuisCp1252(r.Secret));
    EditOAuthAutorisation->setText(depuisCp1252(r.Autorisation));
    EditOAuthJeton->setText(depuisCp1252(r.Jeton));
    EditOAuthPortees->setText(depuisCp1252(r.Portees));
    afficherOAuth();
}

void TForm2::completerOAuth(ReglagesOAuth& r) const {
    r.Actif = ComboBoxMethode->currentIndex() == 1;
    r.Fournisseur = NomFournisseur(ComboBoxFournisseur->currentIndex());
    r.Client = versCp1252(EditOAuthClient->text().trimmed());
    r.Secret = versCp1252(EditOAuthSecret->text().trimmed());
    r.Autorisation = versCp1252(EditOAuthAutorisation->text().trimmed());
    r.Jeton = versCp1252(EditOAuthJeton->text().trimmed());
    r.Portees = versCp1252(EditOAuthPortees->text().simplified());
}

bool TForm2::AutorisationEnCours() const {
    return flux_ && flux_->EnCours();
}

void TForm2::BtnSeConnecterClick() {
    if (AutorisationEnCours()) return;
    ReglagesOAuth r = oauth_;
    completerOAuth(r);
    r.Actif = true;
    if (!verifierOAuth()) return;
    if (flux_) flux_->deleteLater();
    flux_ = new FluxAutorisation(AdressesDe(r), versCp1252(Edit2->text()), DemandeJetonHttp(kDelaiJetonOAuth),
                                 this);
    flux_->DelaiSecondes = DelaiAutorisation;
    flux_->OuvrirNavigateur = OuvrirNavigateur ? OuvrirNavigateur : [](const QUrl& adresse) {
        return QDesktopServices::openUrl(adresse);
    };
    flux_->SurFin = [this](const ResultatAutorisation& resultat) { finAutorisation(resultat); };
    montrerEtatOAuth(ChaineQ(91014), false);
    BtnSeConnecter->setEnabled(false);
    flux_->Lancer();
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
        BtnSeConnecter->setEnabled(true);
        afficherOAuth();
        return;
    }
    BtnSeConnecter->setEnabled(true);
    // Un serveur qui ne donne pas de jeton de rafraîchissement ne permet pas d'interroger plus tard.
    montrerEtatOAuth(depuisCp1252(resultat.Reussi ? Chaine(90987) : resultat.Erreur), true);
}

// Ce que OK et « Se connecter… » exigent d'une boîte OAuth : un identifiant de client et, pour un
// fournisseur personnalisé, des adresses utilisables.
bool TForm2::verifierOAuth() {
    if (ComboBoxMethode->currentIndex() != 1) return true;
    const FauteSaisieOAuth faute = VerifierSaisieOAuth(
        versCp1252(EditOAuthClient->text().trimmed()),
        ComboBoxFournisseur->currentIndex() == kFournisseurPerso,
        versCp1252(EditOAuthAutorisation->text().trimmed()), versCp1252(EditOAuthJeton->text().trimmed()));
    switch (faute) {
    case FauteSaisieOAuth::Aucune:
        return true;
    case FauteSaisieOAuth::Client:
        refuserTexte(Chaine(91016), EditOAuthClient);
        return false;
    case FauteSaisieOAuth::Autorisation:
        refuserTexte(Chaine(91018), EditOAuthAutorisation);
        return false;
    case FauteSaisieOAuth::Jeton:
        refuserTexte(Chaine(91018), EditOAuthJeton);
        return false;
    }
    return true;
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
