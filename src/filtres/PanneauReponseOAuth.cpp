// Page « Réponse » : authentification des réponses par OAuth 2.0 (méthode, fournisseur,
// identifiant et secret du client, adresses personnalisées), autorisation par le navigateur et écriture des
// réglages qui ont changé.
#include "PanneauReponse.h"

#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"
#include "donnees/FichierIni.h"
#include "moteur/contexte/EtatProgramme.h"
#include "moteur/oauth/CoffreJetons.h"
#include "moteur/oauth/FluxAutorisation.h"
#include "moteur/oauth/FournisseursOAuth.h"
#include "moteur/oauth/JetonsOAuth.h"
#include "moteur/oauth/RequeteJeton.h"
#include "moteur/smtp/OuvertureSmtp.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Rangées des adresses du fournisseur personnalisé et dernière rangée (bouton et compte
// autorisé), comptées depuis celle de la méthode.
constexpr int kPremiereAdresse = 4;
constexpr int kDerniereAdresse = 6;
constexpr int kDerniereRangee = 7;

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
    QWidget* groupe = grille->parentWidget();
    premierRangOAuth_ = premierRang;
    ListeMethode = new QComboBox(groupe);
    ListeMethode->addItems({ChaineQ(91022), ChaineQ(91002)});
    ListeFournisseur = new QComboBox(groupe);
    ListeFournisseur->addItems({ChaineQ(91003), ChaineQ(91004), ChaineQ(91005)});
    ChampClientOAuth = new QLineEdit(groupe);
    ChampSecretOAuth = new QLineEdit(groupe);
    ChampAutorisationOAuth = new QLineEdit(groupe);
    ChampJetonOAuth = new QLineEdit(groupe);
    ChampPorteesOAuth = new QLineEdit(groupe);
    BoutonSeConnecter = new QPushButton(ChaineQ(91012), groupe);
    EtiquetteCompteOAuth = new QLabel(groupe);
    EtiquetteCompteOAuth->setWordWrap(true);
    EtiquetteCompteOAuth->setTextFormat(Qt::PlainText);
    const std::pair<int, QWidget*> lignes[] = {{91006, ListeMethode},           {91007, ListeFournisseur},
                                               {91008, ChampClientOAuth},       {91040, ChampSecretOAuth},
                                               {91009, ChampAutorisationOAuth}, {91010, ChampJetonOAuth},
                                               {91011, ChampPorteesOAuth}};
    int rang = premierRang;
    for (const auto& [texte, zone] : lignes) {
        auto* etiquette = new QLabel(ChaineQ(texte), groupe);
        etiquette->setBuddy(zone);
        grille->addWidget(etiquette, rang, 0);
        grille->addWidget(zone, rang++, 1, 1, 3);
    }
    grille->addWidget(BoutonSeConnecter, rang, 0);
    grille->addWidget(EtiquetteCompteOAuth, rang, 1, 1, 3);
    connect(ListeMethode, &QComboBox::currentIndexChanged, this, [this] { publierOAuth(); });
    connect(ListeFournisseur, &QComboBox::currentIndexChanged, this, [this] { publierOAuth(); });
    for (QLineEdit* champ :
         {ChampClientOAuth, ChampSecretOAuth, ChampAutorisationOAuth, ChampJetonOAuth, ChampPorteesOAuth})
        connect(champ, &QLineEdit::textChanged, this, [this] { publierOAuth(); });
    connect(BoutonSeConnecter, &QPushButton::clicked, this, [this] { BtnSeConnecterClick(); });
}

bool PanneauReponse::oauthChoisi() const {
    return ListeMethode->currentIndex() == 1;
}

// Les réglages que montrent les champs, avec le jeton connu.
ReglagesOAuth PanneauReponse::reglagesAffiches() const {
    ReglagesOAuth r = etat_.Parametres.SMTPOAuth;
    r.Actif = oauthChoisi();
    r.Fournisseur = NomFournisseur(ListeFournisseur->currentIndex());
    r.Client = versCp1252(ChampClientOAuth->text().trimmed());
    r.Secret = versCp1252(ChampSecretOAuth->text().trimmed());
    r.Autorisation = versCp1252(ChampAutorisationOAuth->text().trimmed());
    r.Jeton = versCp1252(ChampJetonOAuth->text().trimmed());
    r.Portees = versCp1252(ChampPorteesOAuth->text().simplified());
    return r;
}

void PanneauReponse::chargerOAuth() {
    if (flux_) flux_->deleteLater();
    const ReglagesOAuth& r = etat_.Parametres.SMTPOAuth;
    oauthEnregistre_ = r;
    nouveauJeton_ = false;
    compteOAuth_.clear();
    const QSignalBlocker b1(ListeMethode), b2(ListeFournisseur), b3(ChampClientOAuth),
        b4(ChampAutorisationOAuth), b5(ChampJetonOAuth), b6(ChampPorteesOAuth), b7(ChampSecretOAuth);
    ListeMethode->setCurrentIndex(r.Actif ? 1 : 0);
    ListeFournisseur->setCurrentIndex(IndexFournisseur(r.Fournisseur));
    ChampClientOAuth->setText(depuisCp1252(r.Client));
    ChampSecretOAuth->setText(depuisCp1252(r.Secret));
    ChampAutorisationOAuth->setText(depuisCp1252(r.Autorisation));
    ChampJetonOAuth->setText(depuisCp1252(r.Jeton));
    ChampPorteesOAuth->setText(depuisCp1252(r.Portees));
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
    const bool perso = ListeFournisseur->currentIndex() == kFournisseurPerso;
    auto* grille = static_cast<QGridLayout*>(ListeMethode->parentWidget()->layout());
    for (int rang = 1; rang <= kDerniereRangee; ++rang) {
        for (int colonne = 0; colonne < 2; ++colonne) {
            QLayoutItem* element = grille->itemAtPosition(premierRangOAuth_ + rang, colonne);
            if (!element || !element->widget()) continue;
            const bool adresse = rang >= kPremiereAdresse && rang <= kDerniereAdresse;
            element->widget()->setVisible(oauth && (!adresse || perso));
        }
    }
    ChampMotDePasse->setEnabled(!oauth);
    BoutonSeConnecter->setEnabled(oauth && !AutorisationEnCours());
    if (!oauth || AutorisationEnCours()) return;
    const ReglagesOAuth& r = etat_.Parametres.SMTPOAuth;
    if (ChampClientOAuth->text().trimmed().isEmpty())
        montrerEtatOAuth(ChaineQ(91016), true);
    else if (r.Rafraichissement.empty() && !oauthEnregistre_.Actif)
        montrerEtatOAuth(ChaineQ(91015), false);
    else if (!compteOAuth_.empty())
        montrerEtatOAuth(ChaineQ(91013) + depuisCp1252(compteOAuth_), false);
    else
        montrerEtatOAuth(QString(), false);
    // Le risque du repli reste écrit tant que le jeton est dans le fichier.
    if (r.RafraichissementDansFichier && !r.Rafraichissement.empty()) {
        const QString texte = EtiquetteCompteOAuth->text();
        montrerEtatOAuth(texte.isEmpty() ? ChaineQ(91023) : texte + u'\n' + ChaineQ(91023), true);
    }
}

void PanneauReponse::montrerEtatOAuth(const QString& texte, bool erreur) {
    EtiquetteCompteOAuth->setText(texte);
    EtiquetteCompteOAuth->setStyleSheet(erreur ? QStringLiteral("color: #b00000;") : QString());
}

bool PanneauReponse::AutorisationEnCours() const {
    return flux_ && flux_->EnCours();
}

// Ce que « Se connecter… » et « Enregistrer » exigent avec OAuth : un identifiant de client et,
// pour un fournisseur personnalisé, des adresses utilisables.
bool PanneauReponse::verifierOAuth() {
    if (!oauthChoisi()) return true;
    const FauteSaisieOAuth faute = VerifierSaisieOAuth(
        versCp1252(ChampClientOAuth->text().trimmed()), ListeFournisseur->currentIndex() == kFournisseurPerso,
        versCp1252(ChampAutorisationOAuth->text().trimmed()), versCp1252(ChampJetonOAuth->text().trimmed()));
    QLineEdit* fautif = faute == FauteSaisieOAuth::Client         ? ChampClientOAuth
                        : faute == FauteSaisieOAuth::Autorisation ? ChampAutorisationOAuth
                        : faute == FauteSaisieOAuth::Jeton        ? ChampJetonOAuth
                                                                  : nullptr;
    if (!fautif) return true;
    avertir(ChaineQ(faute == FauteSaisieOAuth::Client ? 91016 : 91018));
    fautif->setFocus();
    return false;
}

void PanneauReponse::BtnSeConnecterClick() {
    if (AutorisationEnCours() || !oauthChoisi() || !verifierOAuth()) return;
    if (flux_) flux_->deleteLater();
    flux_ = new FluxAutorisation(AdressesDe(reglagesAffiches()), versCp1252(ChampIdentifiant->text()),
                                 DemandeJetonHttp(kDelaiJetonOAuth), this);
    flux_->DelaiSecondes = DelaiAutorisation;
    flux_->OuvrirNavigateur = OuvrirNavigateur ? OuvrirNavigateur : [](const QUrl& adresse) {
        return QDesktopServices::openUrl(adresse);
    };
    flux_->SurFin = [this](const ResultatAutorisation& resultat) { finAutorisation(resultat); };
    montrerEtatOAuth(ChaineQ(91014), false);
    BoutonSeConnecter->setEnabled(false);
    flux_->Lancer();
}

// Réussie, l'autorisation sert aussitôt aux réponses et sera gardée par « Enregistrer » ; en
// échec, la précédente reste et l'erreur est montrée.
void PanneauReponse::finAutorisation(const ResultatAutorisation& resultat) {
    BoutonSeConnecter->setEnabled(true);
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
