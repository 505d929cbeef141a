/*
 * Builds the OAuth 2.0 sign-in rows as children of a caller's widget, lays them out in a grid and
 * moves settings between them and a ReglagesOAuth. The constructor creates the zones and sends
 * every combo or text change to SurChangement. Placer must run before Montrer, because it fills
 * the two row lists that Montrer shows or hides. Remplir and Completer convert between the
 * Windows-1252 settings and the Qt text of the fields. Autoriser replaces any running
 * FluxAutorisation, held through a QPointer so that EnCours sees null once the flow is destroyed,
 * and re-enables the button when the flow ends.
 */
#include "ChampsOAuth.h"

#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"
#include "moteur/oauth/FluxAutorisation.h"
#include "moteur/oauth/FournisseursOAuth.h"
#include "moteur/oauth/RequeteJeton.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <utility>

namespace {

// Textes des étiquettes, rangée par rangée sous la méthode.
constexpr int kTexteMethode = 91006;
constexpr int kTexteFournisseur = 91007;
constexpr int kTexteClient = 91008;
constexpr int kTexteSecret = 91040;
constexpr int kTexteAutorisation = 91009;
constexpr int kTexteJeton = 91010;
constexpr int kTextePortees = 91011;

// Étiquette (et raccourci) d'une zone.
QLabel* etiquette(int texte, QWidget* zone, QWidget* parent) {
    // The buddy lets the label's mnemonic move focus to its zone.
    auto* e = new QLabel(ChaineQ(texte), parent);
    e->setBuddy(zone);
    return e;
}

} // namespace

// Every zone gets `parent` as its Qt parent, so the widget tree owns them rather than this object;
// this object is also a child of `parent`.
ChampsOAuth::ChampsOAuth(int texteMotDePasse, QWidget* parent) : QObject(parent) {
    Methode = new QComboBox(parent);
    // Index 0 is the password choice and index 1 is OAuth, which is what OAuthChoisi tests.
    Methode->addItems({ChaineQ(texteMotDePasse), ChaineQ(91002)});
    Fournisseur = new QComboBox(parent);
    Fournisseur->addItems({ChaineQ(91003), ChaineQ(91004), ChaineQ(91005)});
    Client = new QLineEdit(parent);
    Secret = new QLineEdit(parent);
    Autorisation = new QLineEdit(parent);
    Jeton = new QLineEdit(parent);
    Portees = new QLineEdit(parent);
    SeConnecter = new QPushButton(ChaineQ(91012), parent);
    Etat = new QLabel(parent);
    Etat->setWordWrap(true);
    Etat->setTextFormat(Qt::PlainText);
    // SurChangement is read when the signal fires, so it may be assigned after construction; while
    // it is empty, changes are ignored.
    const auto changement = [this] {
        if (SurChangement) SurChangement();
    };
    // `this` is the connection context, so these connections end when this object is destroyed.
    connect(Methode, &QComboBox::currentIndexChanged, this, changement);
    connect(Fournisseur, &QComboBox::currentIndexChanged, this, changement);
    for (QLineEdit* champ : {Client, Secret, Autorisation, Jeton, Portees})
        connect(champ, &QLineEdit::textChanged, this, changement);
}

ChampsOAuth::~ChampsOAuth() = default;

void ChampsOAuth::Placer(QGridLayout* grille, int premierRang, int colonnes) {
    // Labels take the same parent as the zones, found through Methode.
    QWidget* parent = Methode->parentWidget();
    const std::pair<int, QWidget*> rangees[] = {
        {kTexteMethode, Methode}, {kTexteFournisseur, Fournisseur},   {kTexteClient, Client},
        {kTexteSecret, Secret},   {kTexteAutorisation, Autorisation}, {kTexteJeton, Jeton},
        {kTextePortees, Portees}};
    int rang = premierRang;
    for (const auto& [texte, zone] : rangees) {
        QLabel* e = etiquette(texte, zone, parent);
        grille->addWidget(e, rang, 0);
        grille->addWidget(zone, rang++, 1, 1, colonnes);
        // The method row stays visible in both modes, so it goes into neither list.
        if (zone == Methode) continue;
        // Each row adds its label and its zone; the authorisation, token and scope rows also go
        // into adresses_, which only the custom provider shows.
        lignes_.insert(lignes_.end(), {e, zone});
        if (zone == Autorisation || zone == Jeton || zone == Portees)
            adresses_.insert(adresses_.end(), {e, zone});
    }
    grille->addWidget(SeConnecter, rang, 0);
    grille->addWidget(Etat, rang, 1, 1, colonnes);
    // The button and state row sits below the last field and is hidden along with the other OAuth
    // rows.
    lignes_.insert(lignes_.end(), {SeConnecter, Etat});
}

bool ChampsOAuth::OAuthChoisi() const {
    // Any index other than 1, including -1 for an empty combo, means password.
    return Methode->currentIndex() == 1;
}

void ChampsOAuth::Remplir(const ReglagesOAuth& r) {
    // Filling abandons any running authorisation; the QPointer clears itself once the flow is
    // actually destroyed.
    if (flux_) flux_->deleteLater();
    // The blockers silence currentIndexChanged and textChanged until the function returns, so
    // filling never calls SurChangement.
    const QSignalBlocker b1(Methode), b2(Fournisseur), b3(Client), b4(Secret), b5(Autorisation), b6(Jeton),
        b7(Portees);
    Methode->setCurrentIndex(r.Actif ? 1 : 0);
    // IndexFournisseur maps the stored name to a combo index; Completer uses NomFournisseur for
    // the reverse.
    Fournisseur->setCurrentIndex(IndexFournisseur(r.Fournisseur));
    Client->setText(depuisCp1252(r.Client));
    Secret->setText(depuisCp1252(r.Secret));
    Autorisation->setText(depuisCp1252(r.Autorisation));
    Jeton->setText(depuisCp1252(r.Jeton));
    Portees->setText(depuisCp1252(r.Portees));
}

void ChampsOAuth::Completer(ReglagesOAuth& r) const {
    r.Actif = OAuthChoisi();
    r.Fournisseur = NomFournisseur(Fournisseur->currentIndex());
    r.Client = versCp1252(Client->text().trimmed());
    r.Secret = versCp1252(Secret->text().trimmed());
    r.Autorisation = versCp1252(Autorisation->text().trimmed());
    r.Jeton = versCp1252(Jeton->text().trimmed());
    // Single values lose surrounding blanks, while scopes are simplified so that inner runs of
    // blanks shrink to one space: "  a   b " gives "a b".
    r.Portees = versCp1252(Portees->text().simplified());
}

void ChampsOAuth::Montrer() {
    const bool oauth = OAuthChoisi();
    // All rows follow the method first; then, for any provider other than the custom one, the
    // address and scope rows are hidden again.
    for (QWidget* w : lignes_)
        w->setVisible(oauth);
    if (Fournisseur->currentIndex() != kFournisseurPerso)
        for (QWidget* w : adresses_)
            w->setVisible(false);
    SeConnecter->setEnabled(oauth && !EnCours());
}

void ChampsOAuth::MontrerEtat(const QString& texte, bool erreur) {
    Etat->setText(texte);
    // An empty style sheet returns the label to its default colour.
    Etat->setStyleSheet(erreur ? QStringLiteral("color: #b00000;") : QString());
}

std::optional<ChampsOAuth::Faute> ChampsOAuth::FauteSaisie() const {
    if (!OAuthChoisi()) return std::nullopt;
    // The check receives the same trimmed, converted values that Completer stores, plus whether
    // the custom provider is chosen.
    switch (VerifierSaisieOAuth(
        versCp1252(Client->text().trimmed()), Fournisseur->currentIndex() == kFournisseurPerso,
        versCp1252(Autorisation->text().trimmed()), versCp1252(Jeton->text().trimmed()))) {
    case FauteSaisieOAuth::Aucune:
        return std::nullopt;
    case FauteSaisieOAuth::Client:
        return Faute{Client, 91016};
    case FauteSaisieOAuth::Autorisation:
        return Faute{Autorisation, 91018};
    case FauteSaisieOAuth::Jeton:
        // Authorisation and token faults share the same text number; only the field to focus
        // differs.
        return Faute{Jeton, 91018};
    }
    // Reached only when the result is a value outside the listed cases.
    return std::nullopt;
}

void ChampsOAuth::Autoriser(const ReglagesOAuth& reglages, const std::string& compte, int delaiSecondes,
                            const std::function<bool(const QUrl&)>& navigateur,
                            std::function<void(const ResultatAutorisation&)> surFin) {
    if (flux_) flux_->deleteLater();
    // The flow is a child of this object, so it is destroyed with it at the latest.
    flux_ = new FluxAutorisation(AdressesDe(reglages), compte, DemandeJetonHttp(kDelaiJetonOAuth), this);
    flux_->DelaiSecondes = delaiSecondes;
    flux_->OuvrirNavigateur =
        navigateur ? navigateur : [](const QUrl& adresse) { return QDesktopServices::openUrl(adresse); };
    // surFin is moved into the callback; the button is re-enabled before the caller's handler
    // runs, so that handler has the last word on it.
    flux_->SurFin = [this, surFin = std::move(surFin)](const ResultatAutorisation& resultat) {
        SeConnecter->setEnabled(true);
        surFin(resultat);
    };
    // The waiting text and the disabled button are set before Lancer, so that a flow ending at
    // once still leaves the button re-enabled by SurFin.
    MontrerEtat(ChaineQ(91014), false);
    SeConnecter->setEnabled(false);
    flux_->Lancer();
}

bool ChampsOAuth::EnCours() const {
    // False when no flow was started or when it has already been destroyed.
    return flux_ && flux_->EnCours();
}
