// Page « Réponse » : authentification des réponses par OAuth 2.0 (méthode, fournisseur,
// identifiant et secret du client, adresses personnalisées), autorisation par le navigateur et écriture des
// réglages qui ont changé.
#include "PanneauReponse.h"

#include "dialogues/ChampsOAuth.h"
#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"
#include "donnees/FichierIni.h"
#include "moteur/contexte/EtatProgramme.h"
#include "moteur/oauth/CoffreJetons.h"
#include "moteur/oauth/FluxAutorisation.h"
#include "moteur/oauth/FournisseursOAuth.h"
#include "moteur/oauth/JetonsOAuth.h"
#include "moteur/smtp/OuvertureSmtp.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

bool memesAdresses(const ReglagesOAuth& a, const ReglagesOAuth& b) {
    return a.Actif == b.Actif && a.Fournisseur == b.Fournisseur && a.Client == b.Client &&
           a.Secret == b.Secret && a.Autorisation == b.Autorisation && a.Jeton == b.Jeton &&
           a.Portees == b.Portees;
}

} // namespace

// Les rangées de l'authentification s'ajoutent à la grille des paramètres SMTP, à partir de
// `premierRang` : méthode, fournisseur, identifiant et secret du client, adresses et portées, puis le
// bouton « Se connecter… » et le compte autorisé.
void PanneauReponse::construireOAuth(QGridLayout* grille, int premierRang) {
    OAuth = new ChampsOAuth(91022, grille->parentWidget());
    OAuth->Placer(grille, premierRang, 3);
    OAuth->SurChangement = [this] { publierOAuth(); };
    connect(OAuth->SeConnecter, &QPushButton::clicked, this, [this] { BtnSeConnecterClick(); });
}

bool PanneauReponse::oauthChoisi() const {
    return OAuth->OAuthChoisi();
}

// Les réglages que montrent les champs, avec le jeton connu.
ReglagesOAuth PanneauReponse::reglagesAffiches() const {
    ReglagesOAuth r = etat_.Parametres.SMTPOAuth;
    OAuth->Completer(r);
    return r;
}

void PanneauReponse::chargerOAuth() {
    oauthEnregistre_ = etat_.Parametres.SMTPOAuth;
    nouveauJeton_ = false;
    compteOAuth_.clear();
    OAuth->Remplir(oauthEnregistre_);
    afficherOAuth();
}

// Chaque changement passe dans les réglages vivants ; les jetons des réponses, faits pour
// d'autres réglages, sont oubliés.
void PanneauReponse::publierOAuth() {
    const ReglagesOAuth r = reglagesAffiches();
    ReglagesOAuth& vivants = etat_.Parametres.SMTPOAuth;
    if (!memesAdresses(r, vivants)) etat_.JetonsSmtp.reset();
    vivants = r;
    afficherOAuth();
}

// Les champs utiles au choix : les adresses seulement pour un fournisseur personnalisé ; le mot
// de passe n'a pas cours avec OAuth.
void PanneauReponse::afficherOAuth() {
    const bool oauth = oauthChoisi();
    OAuth->Montrer();
    ChampMotDePasse->setEnabled(!oauth);
    if (!oauth || AutorisationEnCours()) return;
    const ReglagesOAuth& r = etat_.Parametres.SMTPOAuth;
    if (OAuth->Client->text().trimmed().isEmpty())
        montrerEtatOAuth(ChaineQ(91016), true);
    else if (r.Rafraichissement.empty() && !oauthEnregistre_.Actif)
        montrerEtatOAuth(ChaineQ(91015), false);
    else if (!compteOAuth_.empty())
        montrerEtatOAuth(ChaineQ(91013) + depuisCp1252(compteOAuth_), false);
    else
        montrerEtatOAuth(QString(), false);
    // Le risque du repli reste écrit tant que le jeton est dans le fichier.
    if (r.RafraichissementDansFichier && !r.Rafraichissement.empty()) {
        const QString texte = OAuth->Etat->text();
        montrerEtatOAuth(texte.isEmpty() ? ChaineQ(91023) : texte + u'\n' + ChaineQ(91023), true);
    }
}

void PanneauReponse::montrerEtatOAuth(const QString& texte, bool erreur) {
    OAuth->MontrerEtat(texte, erreur);
}

bool PanneauReponse::AutorisationEnCours() const {
    return OAuth->EnCours();
}

// Ce que « Se connecter… » et « Enregistrer » exigent avec OAuth : un identifiant de client et,
// pour un fournisseur personnalisé, des adresses utilisables.
bool PanneauReponse::verifierOAuth() {
    const std::optional<ChampsOAuth::Faute> faute = OAuth->FauteSaisie();
    if (!faute) return true;
    avertir(ChaineQ(faute->texte));
    faute->champ->setFocus();
    return false;
}

void PanneauReponse::BtnSeConnecterClick() {
    if (AutorisationEnCours() || !oauthChoisi() || !verifierOAuth()) return;
    OAuth->Autoriser(reglagesAffiches(), versCp1252(ChampIdentifiant->text()), DelaiAutorisation,
                     OuvrirNavigateur,
                     [this](const ResultatAutorisation& resultat) { finAutorisation(resultat); });
}

// Réussie, l'autorisation sert aussitôt aux réponses et sera gardée par « Enregistrer » ; en
// échec, la précédente reste et l'erreur est montrée.
void PanneauReponse::finAutorisation(const ResultatAutorisation& resultat) {
    if (!resultat.Reussi || resultat.Jetons.rafraichissement.empty()) {
        // Un serveur qui ne donne pas de jeton de rafraîchissement ne permet pas d'envoyer plus tard.
        montrerEtatOAuth(depuisCp1252(resultat.Reussi ? Chaine(90987) : resultat.Erreur), true);
        return;
    }
    ReglagesOAuth& vivants = etat_.Parametres.SMTPOAuth;
    vivants.Rafraichissement = resultat.Jetons.rafraichissement;
    vivants.RafraichissementDansFichier = false;
    etat_.JetonsSmtp.reset();
    JetonsSmtp(etat_, kDelaiJetonOAuth)->Recevoir(resultat.Jetons);
    nouveauJeton_ = true;
    compteOAuth_ = resultat.Jetons.compte;
    if (ChampIdentifiant->text().isEmpty() && !compteOAuth_.empty())
        ChampIdentifiant->setText(depuisCp1252(compteOAuth_));
    afficherOAuth();
    if (compteOAuth_.empty()) montrerEtatOAuth(ChaineQ(91017), false);
}

// Le jeton obtenu va au service de secrets ; sans lui il sera écrit dans le fichier, brouillé,
// ce qui est dit une fois par exécution et reste écrit dans la fenêtre. Faux quand il va au
// fichier.
bool PanneauReponse::garderJetonOAuth() {
    ReglagesOAuth& vivants = etat_.Parametres.SMTPOAuth;
    const auto garder = GarderJeton ? GarderJeton : GarderRafraichissement;
    const bool dansLeCoffre = garder(vivants, EntreeCoffreSmtp());
    if (!dansLeCoffre && !etat_.RepliSecretsSignale) {
        etat_.RepliSecretsSignale = true;
        avertir(ChaineQ(91023));
    }
    return dansLeCoffre;
}

// Les clés OAuth qui diffèrent de ce que le fichier a, dans le lot d'écriture en cours.
void PanneauReponse::ecrireOAuth() {
    const std::string section = kSectionGlobale;
    const ReglagesOAuth& r = etat_.Parametres.SMTPOAuth;
    const ReglagesOAuth& avant = oauthEnregistre_;
    if (r.Actif != avant.Actif)
        ini_.EcrireTexte(section, "SMTPAuthentification", r.Actif ? "oauth2" : "motdepasse");
    const std::pair<const char*, std::string ReglagesOAuth::*> cles[] = {
        {"SMTPOAuthFournisseur", &ReglagesOAuth::Fournisseur},
        {"SMTPOAuthClient", &ReglagesOAuth::Client},
        {"SMTPOAuthAutorisation", &ReglagesOAuth::Autorisation},
        {"SMTPOAuthJeton", &ReglagesOAuth::Jeton},
        {"SMTPOAuthPortees", &ReglagesOAuth::Portees}};
    for (const auto& [cle, membre] : cles)
        if (r.*membre != avant.*membre) ini_.EcrireTexte(section, cle, r.*membre);
    // Le secret du client est brouillé comme un mot de passe.
    if (r.Secret != avant.Secret) {
        if (r.Secret.empty())
            ini_.EcrireTexte(section, "SMTPOAuthSecret", "");
        else
            EcrireMotDePasse(ini_, section, "SMTPOAuthSecret", r.Secret);
    }
    if (!nouveauJeton_) return;
    if (r.RafraichissementDansFichier)
        EcrireMotDePasse(ini_, section, "SMTPOAuthSecours", r.Rafraichissement, etat_.MotDePasseDemarrage);
    else if (avant.RafraichissementDansFichier)
        ini_.EcrireTexte(section, "SMTPOAuthSecours", "");
}
