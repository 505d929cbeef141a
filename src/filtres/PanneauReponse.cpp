// Page « Réponse » : construction, champs vivants, bascule d'authentification et ports,
// enregistrement des champs changés, essai d'envoi.
#include "PanneauReponse.h"

#include "dialogues/ControleSaisie.h"
#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"
#include "donnees/FichierIni.h"
#include "moteur/contexte/EtatProgramme.h"
#include "moteur/oauth/CoffreJetons.h"
#include "moteur/oauth/RequeteJeton.h"
#include "moteur/smtp/ClientSmtp.h"
#include "moteur/smtp/OuvertureSmtp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>
#include <optional>

namespace {

// Expéditeur de l'essai quand aucune adresse spécifique n'est réglée : un domaine réservé,
// qui n'appartient à personne.
constexpr const char* kExpediteurEssai = "postmaster@tessaron.invalid";
// Caractères qui ne peuvent pas être tapés dans le texte de la réponse.
constexpr QStringView kCaracteresRefuses = u"[]=";

QLabel* etiquette(const QString& texte, QWidget* parent, QWidget* compagnon = nullptr) {
    auto* l = new QLabel(texte, parent);
    if (compagnon) l->setBuddy(compagnon);
    return l;
}

QLabel* explication(const QString& texte, QWidget* parent) {
    auto* l = new QLabel(texte, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

void preparerBouton(QPushButton* b, const QString& texte, const QString& bulle) {
    b->setText(texte);
    b->setToolTip(bulle);
    // Entrée sur un bouton qui a le focus le presse ; ailleurs elle presse « Enregistrer ».
    b->setAutoDefault(true);
    b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
}

// Zone de texte qui prend la hauteur qu'on lui donne, jamais moins de `lignes` lignes.
void hauteurEnLignes(QPlainTextEdit* zone, int lignes) {
    zone->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    const int marges = 2 * (zone->frameWidth() + static_cast<int>(zone->document()->documentMargin()));
    zone->setMinimumHeight(lignes * zone->fontMetrics().lineSpacing() + marges);
}

std::string octets(const QLineEdit* champ) {
    return versCp1252(champ->text());
}

// Le texte du champ, fins de ligne en CR LF. Le texte brut du document garde les espaces
// insécables, que la forme « texte simple » changerait en espaces.
QString texteAvecCrLf(const QPlainTextEdit* champ) {
    QString texte = champ->document()->toRawText();
    texte.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    return texte.replace(u'\n', QStringLiteral("\r\n"));
}

// Position du premier caractère du texte qui ne passerait pas tel quel dans le fichier de
// paramètres : caractère de contrôle autre que la tabulation et les fins de ligne, ou absent de
// Windows-1252.
std::optional<qsizetype> caractereNonEnregistrable(const QString& texte) {
    // Un caractère sans équivalent revient "?" : le premier écart est le premier fautif.
    const QString relu = depuisCp1252(versCp1252(texte));
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const QChar c = texte[i];
        if (c == u'\t' || c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator) continue;
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || i >= relu.size() || relu[i] != c) return i;
    }
    return std::nullopt;
}

// Le message d'essai : l'en-tête To (l'adresse saisie, sans fin de ligne) devant le message
// ordinaire d'une réponse.
std::string messageEssai(const std::string& expediteur, const std::string& destinataire) {
    std::string a;
    for (const char c : destinataire)
        if (c != '\r' && c != '\n' && c != '\0') a += c;
    return "To: " + a + "\r\n" + ConstruireMessageSmtp(expediteur, Chaine(90703), Chaine(90704));
}

// Curseur d'attente pendant l'essai, rendu au plus tard à la fin de la portée.
class CurseurAttente {
public:
    CurseurAttente() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CurseurAttente() { Rendre(); }
    CurseurAttente(const CurseurAttente&) = delete;
    CurseurAttente& operator=(const CurseurAttente&) = delete;
    void Rendre() {
        if (!actif_) return;
        actif_ = false;
        QApplication::restoreOverrideCursor();
    }

private:
    bool actif_ = true;
};

} // namespace

PanneauReponse::PanneauReponse(EtatProgramme& etat, FichierIni& ini, QWidget* parent)
    : QWidget(parent), ChampTexte(new QPlainTextEdit(this)), ChampServeur(new QLineEdit(this)),
      CaseAuthentification(new QCheckBox(this)), ListePort(new QComboBox(this)),
      ChampIdentifiant(new QLineEdit(this)), EtiquetteMotDePasse(new QLabel(this)),
      ChampMotDePasse(new QLineEdit(this)), ChampExpediteur(new QLineEdit(this)),
      CaseRepondreAuthentifies(new QCheckBox(this)), ZoneReponseServeur(new QPlainTextEdit(this)),
      BoutonTester(new QPushButton(this)), BoutonEnregistrer(new QPushButton(this)),
      BoutonAide(new QPushButton(this)), BoutonFermer(new QPushButton(this)), etat_(etat), ini_(ini) {
    DemanderDestinataire = [this] {
        bool ok = false;
        const QString adresse =
            QInputDialog::getText(this, ChaineQ(90701), ChaineQ(90702), QLineEdit::Normal, QString(), &ok);
        return ok ? adresse : QString();
    };
    Avertir = [this](const QString& texte) {
        QString affiche = texte;
        affiche.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QMessageBox boite(QMessageBox::NoIcon, QStringLiteral("Tessaron"), affiche, QMessageBox::Ok,
                          window());
        boite.exec();
    };

    // Deux colonnes alignées : le texte et son explication, les paramètres SMTP et l'adresse
    // spécifique ; puis, sur toute la largeur, la case des expéditeurs authentifiés, les
    // réponses du serveur et les boutons.
    auto* disposition = new QGridLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->addWidget(construireTexte(), 0, 0);
    disposition->addWidget(
        explication(QStringLiteral("Pour chaque rejet configuré pour retourner une réponse, le "
                                   "message (corps) contiendra le texte ci-contre et en option, "
                                   "l'adresse du destinataire du spam. "),
                    this),
        0, 1, Qt::AlignTop);
    disposition->addWidget(construireSmtp(), 1, 0);
    disposition->addWidget(construireExpediteur(), 1, 1, Qt::AlignBottom);
    CaseRepondreAuthentifies->setText(
        QStringLiteral("Ne répondre qu'aux expéditeurs authentifiés (SPF, DKIM ou DMARC)"));
    disposition->addWidget(CaseRepondreAuthentifies, 2, 0, 1, 2);
    disposition->addWidget(construireReponseServeur(), 3, 0, 1, 2);
    disposition->addWidget(construireBoutons(), 4, 0, 1, 2);
    disposition->setColumnStretch(0, 3);
    disposition->setColumnStretch(1, 2);
    // La place en plus va au texte, un peu aux réponses du serveur.
    disposition->setRowStretch(0, 3);
    disposition->setRowStretch(3, 1);
    brancher();
    Charger();
}

PanneauReponse::~PanneauReponse() = default;

// ---------------------------------------------------------------- construction

QWidget* PanneauReponse::construireTexte() {
    auto* bloc = new QWidget(this);
    auto* d = new QVBoxLayout(bloc);
    d->setContentsMargins(0, 0, 0, 0);
    d->addWidget(etiquette(QStringLiteral("&Corps du message"), bloc, ChampTexte));
    ChampTexte->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    hauteurEnLignes(ChampTexte, 4);
    ChampTexte->setTabChangesFocus(true);
    ChampTexte->installEventFilter(this);
    d->addWidget(ChampTexte, 1);
    return bloc;
}

QWidget* PanneauReponse::construireSmtp() {
    auto* groupe = new QGroupBox(QStringLiteral("&Paramètres SMTP pour le retour de message"), this);
    auto* g = new QGridLayout(groupe);
    g->addWidget(etiquette(QStringLiteral("&Serveur :"), groupe, ChampServeur), 0, 0);
    g->addWidget(ChampServeur, 0, 1, 1, 3);

    CaseAuthentification->setText(QStringLiteral("Aut&hentification"));
    CaseAuthentification->setToolTip(QStringLiteral("A utiliser si le serveur le permet"));
    g->addWidget(CaseAuthentification, 1, 0, 1, 2);
    g->addWidget(etiquette(QStringLiteral("Port :"), groupe), 1, 2, Qt::AlignRight);
    ListePort->addItems({QStringLiteral("25"), QStringLiteral("587")});
    g->addWidget(ListePort, 1, 3);

    g->addWidget(etiquette(QStringLiteral("&Identifiant :"), groupe, ChampIdentifiant), 2, 0);
    g->addWidget(ChampIdentifiant, 2, 1, 1, 3);
    EtiquetteMotDePasse->setText(QStringLiteral("Mot de passe :"));
    g->addWidget(EtiquetteMotDePasse, 3, 0);
    ChampMotDePasse->setEchoMode(QLineEdit::Password);
    ChampMotDePasse->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    g->addWidget(ChampMotDePasse, 3, 1, 1, 3);
    construireOAuth(g, 4);
    g->setColumnStretch(1, 1);
    return groupe;
}

QWidget* PanneauReponse::construireExpediteur() {
    auto* bloc = new QWidget(this);
    auto* d = new QVBoxLayout(bloc);
    d->setContentsMargins(0, 0, 0, 0);
    d->addWidget(
        explication(QStringLiteral("Si le rejet est configuré pour utiliser une \"adresse spécifique\", "
                                   "c'est celle ci-dessous qui sera utilisée."),
                    bloc));
    d->addWidget(
        explication(QStringLiteral("Lorsque l'option \"spécifique\" est choisie pour un rejet"), bloc));
    d->addWidget(explication(QStringLiteral("Expéditeur de la réponse aux spammeurs :"), bloc));
    d->addWidget(ChampExpediteur);
    return bloc;
}

QWidget* PanneauReponse::construireReponseServeur() {
    auto* bloc = new QWidget(this);
    auto* d = new QVBoxLayout(bloc);
    d->setContentsMargins(0, 0, 0, 0);
    // Étiquette d'une ligne, sans retour : un bloc dont la hauteur dépend de la largeur ne
    // garderait pas aux réponses leurs trois lignes.
    d->addWidget(etiquette(QStringLiteral("Réponse du serveur SMTP lors du test"), bloc));
    ZoneReponseServeur->setReadOnly(true);
    ZoneReponseServeur->setTabChangesFocus(true);
    hauteurEnLignes(ZoneReponseServeur, 3);
    d->addWidget(ZoneReponseServeur, 1);
    return bloc;
}

QWidget* PanneauReponse::construireBoutons() {
    auto* rangee = new QWidget(this);
    auto* d = new QHBoxLayout(rangee);
    d->setContentsMargins(0, 0, 0, 0);
    preparerBouton(BoutonTester, QStringLiteral("Tester"),
                   QStringLiteral("Vérifier la validité des paramètres SMTP"));
    preparerBouton(BoutonEnregistrer, QStringLiteral("Enregistrer"),
                   QStringLiteral("Enregistre ces valeurs pour le prochain redémarrage"));
    BoutonEnregistrer->setDefault(true);
    preparerBouton(BoutonAide, QStringLiteral("Aide"), QStringLiteral("<F1> = Aide"));
    preparerBouton(BoutonFermer, QStringLiteral("Fermer"), QString());
    d->addWidget(BoutonTester);
    d->addWidget(BoutonEnregistrer);
    d->addStretch(1);
    d->addWidget(BoutonAide);
    d->addWidget(BoutonFermer);
    return rangee;
}

// Chaque champ passe dans son réglage à chaque modification.
void PanneauReponse::brancher() {
    ParametresGlobaux& p = etat_.Parametres;
    connect(ChampTexte, &QPlainTextEdit::textChanged, this, &PanneauReponse::publierTexte);
    const std::pair<QLineEdit*, std::string ParametresGlobaux::*> champs[] = {
        {ChampExpediteur, &ParametresGlobaux::SMTPExped},
        {ChampServeur, &ParametresGlobaux::SMTPServeur},
        {ChampIdentifiant, &ParametresGlobaux::SMTPId},
        {ChampMotDePasse, &ParametresGlobaux::SMTPMdP},
    };
    for (const auto& [champ, reglage] : champs)
        connect(champ, &QLineEdit::textChanged, this,
                [&p, champ = champ, reglage = reglage] { p.*reglage = octets(champ); });
    connect(CaseAuthentification, &QCheckBox::toggled, this, &PanneauReponse::CheckBoxAuthClick);
    connect(ListePort, &QComboBox::currentIndexChanged, this, &PanneauReponse::ComboPortChange);
    connect(ListePort, &QComboBox::activated, this, [this](int index) {
        if (index == 1) ChampMotDePasse->setFocus();
    });
    connect(CaseRepondreAuthentifies, &QCheckBox::toggled, this,
            [&p](bool coche) { p.RepondreAuthentifies = coche; });
    connect(BoutonTester, &QPushButton::clicked, this, &PanneauReponse::BtnTesterClick);
    connect(BoutonEnregistrer, &QPushButton::clicked, this, &PanneauReponse::BtnEnregistrerClick);
    connect(BoutonAide, &QPushButton::clicked, this, &PanneauReponse::BtnAideClick);
    connect(BoutonFermer, &QPushButton::clicked, this, &PanneauReponse::BtnFermerClick);
}

// ---------------------------------------------------------------- champs et réglages

void PanneauReponse::Charger() {
    const ParametresGlobaux& p = etat_.Parametres;
    ChampTexte->setPlainText(depuisCp1252(p.SpamTexte));
    ChampTexte->document()->setModified(false);
    ChampExpediteur->setText(depuisCp1252(p.SMTPExped));
    ChampServeur->setText(depuisCp1252(p.SMTPServeur));
    ChampIdentifiant->setText(depuisCp1252(p.SMTPId));
    ChampMotDePasse->setText(depuisCp1252(p.SMTPMdP));
    ListePort->setCurrentIndex(p.PortSMTP == 1 ? 1 : 0);
    CaseAuthentification->setChecked(p.SMTPAuth);
    CaseRepondreAuthentifies->setChecked(p.RepondreAuthentifies);
    CheckBoxAuthClick(p.SMTPAuth);
    publierChamps();
    chargerOAuth();
}

void PanneauReponse::publierTexte() {
    etat_.Parametres.SpamTexte = versCp1252(texteAvecCrLf(ChampTexte));
}

// Tous les réglages d'après les champs (une valeur lue hors des choix y est ramenée).
void PanneauReponse::publierChamps() {
    ParametresGlobaux& p = etat_.Parametres;
    publierTexte();
    p.SMTPExped = octets(ChampExpediteur);
    p.SMTPServeur = octets(ChampServeur);
    p.SMTPId = octets(ChampIdentifiant);
    p.SMTPMdP = octets(ChampMotDePasse);
    p.SMTPAuth = CaseAuthentification->isChecked();
    p.PortSMTP = ListePort->currentIndex();
    p.RepondreAuthentifies = CaseRepondreAuthentifies->isChecked();
}

// Le mot de passe et le choix du port ne servent qu'avec l'authentification ; sans elle, le
// port 25.
void PanneauReponse::CheckBoxAuthClick(bool coche) {
    etat_.Parametres.SMTPAuth = coche;
    EtiquetteMotDePasse->setEnabled(coche);
    ListePort->setEnabled(coche);
    if (!coche) ListePort->setCurrentIndex(0);
}

void PanneauReponse::ComboPortChange(int index) {
    etat_.Parametres.PortSMTP = index;
}

bool PanneauReponse::RegleDuPort() {
    // Par OAuth 2.0, le jeton tient lieu de mot de passe.
    if (ListePort->currentIndex() != 1 || !ChampMotDePasse->text().isEmpty() || oauthChoisi()) return true;
    avertir(ChaineQ(90700));
    ChampMotDePasse->setFocus();
    return false;
}

// ---------------------------------------------------------------- commandes

void PanneauReponse::BtnFermerClick() {
    if (Journal) Journal(4403, "BtnFermerClick");
    if (!RegleDuPort()) return;
    if (SurFermer) SurFermer();
}

void PanneauReponse::BtnAideClick() {
    if (Journal) Journal(4404, "BtnAideClick");
    if (SurAide) SurAide("comment_repondre");
}

void PanneauReponse::BtnEnregistrerClick() {
    if (Journal) Journal(4402, "BtnEnregistrerClick");
    if (!RegleDuPort() || !champsEnregistrables() || !verifierOAuth()) return;
    ecrireChamps();
}

// Un champ changé qui ne se relirait pas tel quel est montré, et rien n'est écrit.
bool PanneauReponse::champsEnregistrables() {
    if (ChampTexte->document()->isModified()) {
        const QString texte = ChampTexte->document()->toRawText();
        if (const auto position = caractereNonEnregistrable(texte)) {
            avertir(ChaineQ(90651).replace(QStringLiteral("%1"), QStringLiteral("Corps du message")));
            QTextCursor curseur(ChampTexte->document());
            curseur.setPosition(static_cast<int>(*position));
            curseur.setPosition(static_cast<int>(*position) + 1, QTextCursor::KeepAnchor);
            ChampTexte->setTextCursor(curseur);
            ChampTexte->setFocus();
            return false;
        }
    }
    const std::pair<QLineEdit*, const char*> champs[] = {
        {ChampServeur, "Serveur"},
        {ChampIdentifiant, "Identifiant"},
        {ChampExpediteur, "Expéditeur de la réponse aux spammeurs"},
        {ChampMotDePasse, "Mot de passe"},
    };
    for (const auto& [champ, nom] : champs) {
        if (!champ->isModified()) continue;
        const std::string refus = RefusSaisie(champ->text(), QString::fromUtf8(nom));
        if (refus.empty()) continue;
        avertir(depuisCp1252(refus));
        champ->setFocus();
        return false;
    }
    return true;
}

// Les champs changés depuis le chargement ou le dernier enregistrement, puis toujours le port,
// l'authentification et le choix des expéditeurs authentifiés, en une seule écriture.
void PanneauReponse::ecrireChamps() {
    const std::string section = kSectionGlobale;
    // Le service de secrets d'abord : son attente ne doit pas tomber dans le lot d'écritures.
    if (nouveauJeton_ && oauthChoisi()) garderJetonOAuth();
    LotEcritures lot(ini_);
    const bool texteModifie = ChampTexte->document()->isModified();
    if (texteModifie) EcrireMultiLigne(ini_, section, "SpamTexte", versCp1252(texteAvecCrLf(ChampTexte)));
    const std::pair<QLineEdit*, const char*> champs[] = {
        {ChampServeur, "SMTPServeur"},
        {ChampIdentifiant, "SMTPId"},
        {ChampExpediteur, "SMTPExped"},
    };
    for (const auto& [champ, cle] : champs)
        if (champ->isModified()) ini_.EcrireTexte(section, cle, octets(champ));
    if (ChampMotDePasse->isModified()) EcrireMotDePasse(ini_, section, "SMTPMdP", octets(ChampMotDePasse));
    ini_.EcrireEntier(section, "PortSMTP", ListePort->currentIndex());
    ini_.EcrireBooleen(section, "SMTPAuth", CaseAuthentification->isChecked());
    ini_.EcrireBooleen(section, "RepondreAuthentifies", CaseRepondreAuthentifies->isChecked());
    ecrireOAuth();
    if (!lot.Terminer()) {
        // Les changements restent à écrire au prochain enregistrement.
        avertir(ChaineQ(90003) + ini_.chemin());
        return;
    }
    if (texteModifie) ChampTexte->document()->setModified(false);
    for (QLineEdit* champ : {ChampServeur, ChampIdentifiant, ChampExpediteur, ChampMotDePasse})
        champ->setModified(false);
    oauthEnregistre_ = etat_.Parametres.SMTPOAuth;
    if (oauthChoisi()) nouveauJeton_ = false;
    afficherOAuth();
}

void PanneauReponse::BtnTesterClick() {
    if (Journal) Journal(4401, "BtnTesterClick");
    // Un seul essai à la fois : la fenêtre reste utilisable pendant qu'il attend.
    if (essaiEnCours_ || !RegleDuPort()) return;
    ZoneReponseServeur->clear();
    const QPointer<PanneauReponse> garde(this);
    essaiEnCours_ = true;
    const QString destinataire = DemanderDestinataire ? DemanderDestinataire().trimmed() : QString();
    if (garde && !destinataire.isEmpty()) lancerEssai(versCp1252(destinataire));
    if (garde) essaiEnCours_ = false;
}

// Ouverture de la session (réponse montrée), envoi du message (réponse ajoutée), fin de la
// session, puis le message final ; toute étape en échec donne « Erreur SMTP ». Le panneau peut
// disparaître pendant une attente : rien ne le touche plus alors.
void PanneauReponse::lancerEssai(const std::string& destinataire) {
    const QPointer<PanneauReponse> garde(this);
    const ParametresGlobaux& p = etat_.Parametres;
    const std::string expediteur = p.SMTPExped.empty() ? std::string(kExpediteurEssai) : p.SMTPExped;
    const QSslConfiguration contexteSsl = etat_.ContexteSsl;
    ClientSmtp client;
    client.Host = p.SMTPServeur;
    client.Port = etat_.PortReponseSmtp > 0 ? std::to_string(etat_.PortReponseSmtp)
                                            : versCp1252(ListePort->currentText());
    client.Timeout = DelaiSmtp;
    client.Username = p.SMTPId;
    client.Authentification = p.SMTPAuth;
    client.Password = p.SMTPMdP;
    client.SslContext = &contexteSsl;
    const std::string message = messageEssai(expediteur, destinataire);

    CurseurAttente curseur;
    bool reussi = p.SMTPOAuth.Actif ? ouvrirParJeton(client) : client.OpenSync();
    if (!garde) return;
    // Une ouverture par jeton qui échoue se dit par sa raison (jeton refusé, autorisation perdue).
    const bool sansReponse = !reussi && p.SMTPOAuth.Actif;
    montrerReponse(sansReponse ? client.ErrorMessage : client.LastResponse);
    if (reussi) {
        reussi =
            client.MailFromSync(expediteur) && client.RcptToSync(destinataire) && client.DataSync(message);
        if (!garde) return;
        montrerReponse(client.LastResponse);
    }
    if (client.Connected()) client.QuitSync();
    curseur.Rendre();
    if (garde) avertir(reussi ? ChaineQ(90705) : ChaineQ(90213));
}

// Session authentifiée par jeton d'accès OAuth 2.0, avec les jetons des réponses SMTP (le jeton
// d'accès obtenu ici sert aussi aux réponses suivantes).
bool PanneauReponse::ouvrirParJeton(ClientSmtp& client) {
    // Tenus pendant les attentes : un enregistrement des réglages peut les remplacer entre-temps.
    const std::shared_ptr<JetonsOAuth> jetons = JetonsSmtp(etat_, DelaiSmtp);
    return OuvrirSmtpOAuth(client, *jetons);
}

// La réponse du serveur dans la zone : la première seule, les suivantes sur une nouvelle ligne.
void PanneauReponse::montrerReponse(const std::string& reponse) {
    if (reponse.empty()) return;
    if (ZoneReponseServeur->document()->isEmpty())
        ZoneReponseServeur->setPlainText(depuisCp1252(reponse));
    else
        ZoneReponseServeur->appendPlainText(depuisCp1252(reponse));
}

void PanneauReponse::avertir(const QString& texte) {
    if (Avertir) Avertir(texte);
}

// ---------------------------------------------------------------- touches

// Dans le texte de la réponse : « [ », « ] » et « = » refusés avec un bip ; Échap ferme la
// fenêtre des filtres (la touche est prise avant tout raccourci de la fenêtre).
bool PanneauReponse::eventFilter(QObject* objet, QEvent* evenement) {
    if (objet != ChampTexte) return QWidget::eventFilter(objet, evenement);
    if (evenement->type() != QEvent::ShortcutOverride && evenement->type() != QEvent::KeyPress) return false;
    auto* touche = static_cast<QKeyEvent*>(evenement);
    if (touche->key() == Qt::Key_Escape) {
        touche->accept();
        if (evenement->type() == QEvent::KeyPress && SurFermer) SurFermer();
        return true;
    }
    if (evenement->type() != QEvent::KeyPress) return false;
    for (const QChar c : touche->text()) {
        if (!kCaracteresRefuses.contains(c)) continue;
        QApplication::beep();
        return true;
    }
    return false;
}

// Entrée que rien n'a prise presse le bouton par défaut, « Enregistrer ».
void PanneauReponse::keyPressEvent(QKeyEvent* evenement) {
    if ((evenement->key() == Qt::Key_Return || evenement->key() == Qt::Key_Enter) &&
        (evenement->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        BtnEnregistrerClick();
        return;
    }
    QWidget::keyPressEvent(evenement);
}
