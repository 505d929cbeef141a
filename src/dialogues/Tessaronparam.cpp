/*
 * Builds the settings dialog over a shared ParametresGlobaux and FichierIni. The constructor
 * creates every control in its initialiser list, lays them out in bands and connects them in
 * brancher. Each non-spontaneous show runs charger, which copies the settings into the controls
 * and into working copies of the three sounds and the list colour. The sound and colour buttons
 * change only those copies. OK first validates the two character lists, then writes settings,
 * sounds and colour, calls the hooks and applies the session start-up entry before accepting.
 * Annuler leaves parametres_ and the ini file untouched; only the password box acts at click time.
 */
#include "Tessaronparam.h"

#include "donnees/Casse1252.h"
#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"
#include "donnees/FichierIni.h"
#include "donnees/ParametresGlobaux.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Couleur système du fond des fenêtres, prise quand l'utilisateur choisit le noir.
constexpr std::uint32_t kCouleurFondFenetre = 0xFF000005;
// Un fichier son dont le chemin contient ce mot désigne le son par défaut.
constexpr const char* kMarqueSonDefaut = "defaut";

// A set high byte marks a system colour. A plain colour keeps red in bits 0-7, green in 8-15 and
// blue in 16-23, with the high byte zero.
bool estCouleurSysteme(std::uint32_t couleur) {
    return (couleur & 0xFF000000u) != 0;
}

// Couleur montrée pour une valeur réglée : une couleur système laisse le fond des listes du thème.
QColor couleurAffichee(std::uint32_t couleur) {
    if (estCouleurSysteme(couleur)) return QApplication::palette().color(QPalette::Base);
    // Example: 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
    return QColor(static_cast<int>(couleur & 0xFF), static_cast<int>((couleur >> 8) & 0xFF),
                  static_cast<int>((couleur >> 16) & 0xFF));
}

// Inverse of couleurAffichee; alpha is dropped so the high byte stays zero. Pure black gives 0,
// which Button1Click replaces with kCouleurFondFenetre.
std::uint32_t valeurCouleur(const QColor& c) {
    return static_cast<std::uint32_t>(c.red()) | static_cast<std::uint32_t>(c.green()) << 8 |
           static_cast<std::uint32_t>(c.blue()) << 16;
}

// Un caractère tenu par Windows-1252 ("?" vaut aussi pour lui-même).
bool caractereEnregistrable(char32_t c) {
    // versCp1252 gives "?" for a character it cannot encode, so that result means refused. '?'
    // itself is tested first because it legitimately encodes to "?".
    return c == U'?' || versCp1252(QString::fromUcs4(&c, 1)) != "?";
}

// Minuscules du texte tapé, caractère par caractère comme à la lecture des réglages ; un
// caractère hors de Windows-1252 reste tel quel (il sera refusé à la validation).
QString minusculesAnsi(const QString& texte) {
    QString resultat = texte;
    for (QChar& c : resultat) {
        // Surrogate halves are skipped, so characters outside the basic plane stay unchanged.
        if (c.isSurrogate()) continue;
        const std::string octet = versCp1252(QString(c));
        // A character that encodes to "?" is left alone; otherwise its lowered Windows-1252 byte
        // is decoded back to one character. The length is unchanged, so the cursor position stays
        // valid.
        if (octet != "?") c = depuisCp1252(AnsiLowerCase(octet)).at(0);
    }
    return resultat;
}

// Premier caractère qu'une liste de caractères ne peut pas tenir : caractère de contrôle, ou
// caractère que Windows-1252 ne connaît pas (une moitié de paire de substitution isolée aussi).
struct CaractereRefuse {
    // Index of the refused character in UTF-16 units, which is also what QLineEdit selection uses.
    qsizetype position = 0;
    // 2 for a joined surrogate pair, otherwise 1.
    qsizetype longueur = 1;
    bool controle = false;
    QString texte;
};

// Walks code points: a valid high and low surrogate pair is joined into one code point of length
// 2, and a lone half is checked as one unit and fails the encoding test. Control characters are
// refused even when Windows-1252 could hold them. Example: "ab\tc" gives position 2, length 1,
// controle true.
std::optional<CaractereRefuse> caractereRefuse(const QString& texte) {
    for (qsizetype i = 0; i < texte.size();) {
        char32_t c = texte[i].unicode();
        qsizetype longueur = 1;
        if (texte[i].isHighSurrogate() && i + 1 < texte.size() && texte[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(texte[i], texte[i + 1]);
            longueur = 2;
        }
        const bool controle = QChar::category(c) == QChar::Other_Control;
        if (controle || !caractereEnregistrable(c))
            return CaractereRefuse{i, longueur, controle, texte.mid(i, longueur)};
        i += longueur;
    }
    return std::nullopt;
}

// Étiquette d'un nom de fichier : le nom entier reste son texte, l'affichage l'abrège au milieu
// quand la place manque, sans élargir la fenêtre.
class EtiquetteFichier : public QLabel {
public:
    explicit EtiquetteFichier(QWidget* parent) : QLabel(parent) {
        setTextFormat(Qt::PlainText);
        // The Ignored horizontal policy keeps a long path from widening the dialog.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

protected:
    // Paints the text itself with middle elision, keeping the start and end of a long name visible
    // while text() still holds the whole name.
    void paintEvent(QPaintEvent*) override {
        QPainter peintre(this);
        const QRect zone = contentsRect();
        peintre.drawText(zone, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideMiddle, zone.width()));
    }
};

QLabel* etiquette(const QString& texte, QWidget* parent) {
    auto* e = new QLabel(texte, parent);
    e->setTextFormat(Qt::PlainText);
    return e;
}

QCheckBox* caseACocher(const QString& texte, const QString& bulle, QWidget* parent) {
    auto* c = new QCheckBox(texte, parent);
    if (!bulle.isEmpty()) c->setToolTip(bulle);
    return c;
}

// Un compteur note s'il a changé depuis son chargement : un réglage hors de ses bornes (fichier
// modifié à la main) reste tel quel tant que l'utilisateur n'y a pas touché.
constexpr const char* kCompteurChange = "change";

// setValue emits valueChanged, which sets the flag to true, so the flag must be reset after it. A
// value above the maximum is clamped on screen: an ini value of 150 shows as 99, but OK keeps 150
// if the user never touches the box.
void chargerCompteur(QSpinBox* compteur, int reglage) {
    compteur->setValue(reglage);
    compteur->setProperty(kCompteurChange, false);
}

int valeurCompteur(QSpinBox* compteur, int reglage) {
    // interpretText commits text typed but not yet confirmed, which can emit valueChanged and mark
    // the box as changed before the flag is read.
    compteur->interpretText();
    return compteur->property(kCompteurChange).toBool() ? compteur->value() : reglage;
}

QSpinBox* nouveauCompteur(int maximum, QWidget* parent) {
    auto* s = new QSpinBox(parent);
    s->setRange(0, maximum);
    // Any value change marks the box as changed. The spin box itself is the connection context, so
    // the lambda is dropped with it.
    QObject::connect(s, &QSpinBox::valueChanged, s, [s] { s->setProperty(kCompteurChange, true); });
    return s;
}

QFrame* separateur(QWidget* parent) {
    auto* trait = new QFrame(parent);
    trait->setFrameShape(QFrame::HLine);
    trait->setFrameShadow(QFrame::Sunken);
    return trait;
}

// Les lettres tapées dans une liste de caractères passent aussitôt en minuscules.
void minusculesEnDirect(QLineEdit* edition) {
    // textEdited fires only for user edits, including paste, and not for setText, so the setText
    // below does not call this again.
    QObject::connect(edition, &QLineEdit::textEdited, edition, [edition](const QString& texte) {
        const QString minuscules = minusculesAnsi(texte);
        if (minuscules == texte) return;
        const int curseur = edition->cursorPosition();
        edition->setText(minuscules);
        // setText moves the cursor to the end, so the position saved before it is put back.
        edition->setCursorPosition(curseur);
    });
}

} // namespace

// sons_ pairs each sound button and label with its ParametresGlobaux member and ini key. Its index
// 0 to 2 is the numero shared by ChoisirSon, afficherSon, enregistrerSons and the working copies.
TFParam::TFParam(ParametresGlobaux& parametres, FichierIni& ini, QString dossierSauvegarde, QWidget* parent)
    : QDialog(parent), EditConsonnes(new QLineEdit(this)), EditAlphaNum(new QLineEdit(this)),
      ChkBoxTestInternet(
          caseACocher(QStringLiteral("&Tester l'accès Internet au lancement"),
                      QStringLiteral("Ne recense les boîtes que si un accès Internet est actif"), this)),
      ChkBoxVerifVersion(caseACocher(
          QStringLiteral("Vérifier nouvelle &Version au démarrage"),
          QStringLiteral("Vérifie sur Internet si une nouvelle version d'Tessaron est disponible"), this)),
      ChkBoxRecenseDemar(caseACocher(QStringLiteral("&Recenser les boîtes au lancement"),
                                     QStringLiteral("Rencense les boîtes au lancement d'Tessaron"), this)),
      ChkBoxMotDePasse(caseACocher(QStringLiteral("&Protéger par mot de passe au démarrage"),
                                   QStringLiteral("Demande un mot de passe au démarrage d'Tessaron"), this)),
      ChkBoxDemarrageSession(caseACocher(ChaineQ(90903), ChaineQ(90904), this)),
      ChkBoxMsgAmi(caseACocher(QStringLiteral("&Icône de message ami"),
                               QStringLiteral("Affiche les messages \"amis\" avec l'icône ad hoc"), this)),
      ChkBoxAlerteVisu(caseACocher(
          QStringLiteral("Alerte Visuelle de rejet (info-&Bulle)"),
          QStringLiteral("Affiche une bulle près de l'icône Tessaron quand un rejet d'office est effectué"),
          this)),
      CheckBoxAfficheAmis(caseACocher(QStringLiteral("Ne pas afficher les messages amis"), QString(), this)),
      ChkBoxHistoSuppr(caseACocher(
          QStringLiteral("Ajouter les suppressions manuelles à l'&Historique"),
          QStringLiteral("Les messages supprimés manuellement seront historisés comme les rejets"), this)),
      CSpinEdAttendre(nouveauCompteur(99, this)), CSpinEdit1(nouveauCompteur(9, this)),
      BitBtn3(new QPushButton(QStringLiteral("Restaurer"), this)),
      Button1(new QPushButton(QStringLiteral("Couleur de &Fond des listes..."), this)),
      Shape1(new QFrame(this)),
      ChkBoxAlarmeSon(caseACocher(QStringLiteral("Alarme &Sonore active"),
                                  QStringLiteral("Produit un son à l'arrivée d'un nouveau message"), this)),
      Button2(new QPushButton(QStringLiteral("Son &Nouveau message..."), this)),
      LblSonNouvMsg(new EtiquetteFichier(this)),
      Button3(new QPushButton(QStringLiteral("Son p&our rejet..."), this)),
      LblSonRejet(new EtiquetteFichier(this)),
      Button4(new QPushButton(QStringLiteral("Son po&ur ami..."), this)),
      LblSonAmi(new EtiquetteFichier(this)), BitBtn7(new QPushButton(QStringLiteral("Aide"), this)),
      BitBtn4(new QPushButton(QStringLiteral("Jokers Perso"), this)),
      BitBtn1(new QPushButton(QStringLiteral("OK"), this)),
      BitBtn2(new QPushButton(QStringLiteral("Annuler"), this)), parametres_(parametres), ini_(ini),
      dossierSauvegarde_(std::move(dossierSauvegarde)),
      sons_{{{Button2, LblSonNouvMsg, &ParametresGlobaux::FichierSon, "FichierSon"},
             {Button3, LblSonRejet, &ParametresGlobaux::SonRejet, "SonRejet"},
             {Button4, LblSonAmi, &ParametresGlobaux::SonAmi, "SonAmi"}}} {
    setWindowTitle(QStringLiteral("Paramètres d'Tessaron"));
    setModal(true);
    auto* colonne = new QVBoxLayout(this);
    construireListes(colonne);
    colonne->addWidget(separateur(this));
    construireCases(colonne);
    colonne->addWidget(separateur(this));
    construireNombres(colonne);
    colonne->addWidget(separateur(this));
    construireCouleurEtSons(colonne);
    colonne->addStretch(1);
    construireBoutons(colonne);
    brancher();
    // Built from the program's arguments and executable path; charger and
    // enregistrerDemarrageSession read it.
    DemarrageAvecSession = DemarrageSession::PourCeProgramme(QCoreApplication::arguments(),
                                                             QCoreApplication::applicationFilePath());

    // Default colour picker: Qt's colour dialog starting from the displayed colour, returning
    // nullopt on cancel. The hook can be replaced, since Button1Click only calls through it.
    ChoisirCouleur = [this](std::uint32_t actuelle) -> std::optional<std::uint32_t> {
        const QColor choisie = QColorDialog::getColor(couleurAffichee(actuelle), this);
        if (!choisie.isValid()) return std::nullopt;
        return valeurCouleur(choisie);
    };
    // Default sound picker: starts in the folder of depart with its file name preselected, accepts
    // only existing files and returns an empty string on cancel.
    ChoisirFichierSon = [this](const QString& depart) -> QString {
        QFileDialog dialogue(this, QStringLiteral("Tessaron - Choix d'un fichier son"),
                             QFileInfo(depart).absolutePath(), QStringLiteral("*.wav"));
        dialogue.setFileMode(QFileDialog::ExistingFile);
        dialogue.selectFile(QFileInfo(depart).fileName());
        if (dialogue.exec() != QDialog::Accepted || dialogue.selectedFiles().isEmpty()) return QString();
        return dialogue.selectedFiles().constFirst();
    };
}

void TFParam::construireListes(QVBoxLayout* colonne) {
    auto* titreConsonnes =
        new QLabel(QStringLiteral("Liste des &Consonnes (représentées par le joker µ dans un filtre)"), this);
    titreConsonnes->setWordWrap(true);
    // Buddies make the & shortcuts in these captions move focus to the edit fields.
    titreConsonnes->setBuddy(EditConsonnes);
    auto* titreAlphaNum =
        new QLabel(QStringLiteral("Caractères &Alpha-numériques pouvant représenter un mot. "
                                  "Tout autre caractère est un séparateur (partiel mot seulement)"),
                   this);
    titreAlphaNum->setWordWrap(true);
    titreAlphaNum->setBuddy(EditAlphaNum);
    minusculesEnDirect(EditConsonnes);
    minusculesEnDirect(EditAlphaNum);

    colonne->addWidget(titreConsonnes);
    colonne->addWidget(EditConsonnes);
    colonne->addSpacing(4);
    colonne->addWidget(titreAlphaNum);
    colonne->addWidget(EditAlphaNum);
}

void TFParam::construireCases(QVBoxLayout* colonne) {
    auto* grille = new QGridLayout;
    grille->setHorizontalSpacing(24);
    QCheckBox* const gauche[] = {ChkBoxTestInternet, ChkBoxVerifVersion, ChkBoxRecenseDemar, ChkBoxMotDePasse,
                                 ChkBoxDemarrageSession};
    // The left column holds five boxes and the right three; after the right loop ligne is 3, so
    // the history row goes in row 3 of the right column.
    QCheckBox* const droite[] = {ChkBoxMsgAmi, ChkBoxAlerteVisu, CheckBoxAfficheAmis};
    int ligne = 0;
    for (QCheckBox* c : gauche)
        grille->addWidget(c, ligne++, 0);
    ligne = 0;
    for (QCheckBox* c : droite)
        grille->addWidget(c, ligne++, 1);

    // Les suppressions historisées apparaissent en olive dans l'historique : la légende le dit.
    auto* olive = etiquette(QStringLiteral("lignes couleur Olive"), this);
    QPalette palette = olive->palette();
    palette.setColor(QPalette::WindowText, QColor(128, 128, 0));
    olive->setPalette(palette);
    auto* historique = new QHBoxLayout;
    historique->addWidget(ChkBoxHistoSuppr);
    historique->addWidget(olive);
    historique->addStretch(1);
    grille->addLayout(historique, ligne, 1);
    grille->setColumnStretch(0, 1);
    grille->setColumnStretch(1, 1);
    colonne->addLayout(grille);
}

void TFParam::construireNombres(QVBoxLayout* colonne) {
    auto* grille = new QGridLayout;
    auto* attendre = etiquette(QStringLiteral("Attendre"), this);
    auto* avantDe = new QLabel(QStringLiteral("sec. avant de &Garder/Rejeter un message"), this);
    avantDe->setBuddy(CSpinEdAttendre);
    auto* conserver = new QLabel(QStringLiteral("Conserver &les"), this);
    conserver->setBuddy(CSpinEdit1);
    auto* versions = etiquette(QStringLiteral("dernières versions des fichiers de filtres"), this);
    BitBtn3->setToolTip(QStringLiteral("Restaurer les anciennes versions des fichiers"));
    BitBtn3->setAutoDefault(false);

    grille->addWidget(attendre, 0, 0);
    grille->addWidget(CSpinEdAttendre, 0, 1);
    grille->addWidget(avantDe, 0, 2);
    grille->addWidget(conserver, 1, 0);
    grille->addWidget(CSpinEdit1, 1, 1);
    grille->addWidget(versions, 1, 2);
    grille->addWidget(BitBtn3, 1, 4);
    // Column 3 is the only stretching column, pushing Restaurer to the right edge.
    grille->setColumnStretch(3, 1);
    colonne->addLayout(grille);
}

void TFParam::construireCouleurEtSons(QVBoxLayout* colonne) {
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setAutoFillBackground(true);
    // The colour sample is at least 64 pixels wide and as tall as the colour button.
    Shape1->setMinimumSize(64, Button1->sizeHint().height());

    auto* grille = new QGridLayout;
    grille->addWidget(Button1, 0, 0);
    grille->addWidget(Shape1, 0, 1, Qt::AlignLeft);
    grille->addWidget(ChkBoxAlarmeSon, 1, 0, 1, 2);
    // Sound rows start at row 2, under the colour row and the alarm box.
    int ligne = 2;
    for (const Son& son : sons_) {
        son.bouton->setAutoDefault(false);
        grille->addWidget(son.bouton, ligne, 0);
        grille->addWidget(son.etiquette, ligne, 1);
        ++ligne;
    }
    Button1->setAutoDefault(false);
    grille->setColumnStretch(1, 1);
    colonne->addLayout(grille);
}

void TFParam::construireBoutons(QVBoxLayout* colonne) {
    BitBtn7->setToolTip(QStringLiteral("<F1> = Aide"));
    BitBtn7->setAutoDefault(false);
    BitBtn4->setAutoDefault(false);
    // OK is the default button and the others are not auto-default, so Enter validates from any
    // control.
    BitBtn1->setDefault(true);
    BitBtn2->setAutoDefault(false);

    auto* ligne = new QHBoxLayout;
    ligne->addWidget(BitBtn7);
    ligne->addWidget(BitBtn4);
    ligne->addStretch(1);
    ligne->addWidget(BitBtn1);
    ligne->addWidget(BitBtn2);
    colonne->addLayout(ligne);
}

void TFParam::brancher() {
    // Seul un clic de l'utilisateur bascule la protection : un changement par le code ne fait rien.
    connect(ChkBoxMotDePasse, &QCheckBox::clicked, this, &TFParam::ChkBoxMotDePasseClick);
    connect(Button1, &QPushButton::clicked, this, &TFParam::Button1Click);
    for (std::size_t numero = 0; numero < kNbSons; ++numero)
        connect(sons_[numero].bouton, &QPushButton::clicked, this, [this, numero] { ChoisirSon(numero); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] {
        if (SurRestaurer) SurRestaurer();
    });
    connect(BitBtn4, &QPushButton::clicked, this, [this] {
        if (SurJokers) SurJokers();
    });
    const auto aide = [this] {
        if (SurAide) SurAide();
    };
    connect(BitBtn7, &QPushButton::clicked, this, aide);
    // F1 de n'importe quel contrôle de la fenêtre.
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, aide);
    connect(BitBtn1, &QPushButton::clicked, this, &TFParam::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFParam::reject);
}

// ---------------------------------------------------------------- ouverture

void TFParam::showEvent(QShowEvent* evenement) {
    // Only program-issued shows reload the controls; a spontaneous show, such as the window system
    // restoring the window, keeps edits in progress.
    if (!evenement->spontaneous()) charger();
    QDialog::showEvent(evenement);
}

void TFParam::charger() {
    const ParametresGlobaux& p = parametres_;
    EditConsonnes->setText(depuisCp1252(p.ListeConsonnes));
    EditAlphaNum->setText(depuisCp1252(p.ListeAlphaNum));
    ChkBoxTestInternet->setChecked(p.TestInternet);
    ChkBoxVerifVersion->setChecked(p.VerifVersionDemar);
    ChkBoxRecenseDemar->setChecked(p.RecenseDemar);
    // The box shows what EtatProtection reports and is disabled when no toggle hook is set.
    ChkBoxMotDePasse->setChecked(EtatProtection && EtatProtection());
    ChkBoxMotDePasse->setEnabled(static_cast<bool>(SurBasculerProtection));
    // The loaded state is kept so enregistrerDemarrageSession can tell whether the user changed
    // the box.
    demarrageSessionCharge_ = DemarrageAvecSession.Actif();
    ChkBoxDemarrageSession->setChecked(demarrageSessionCharge_);
    ChkBoxDemarrageSession->setEnabled(!DemarrageAvecSession.Fichier.isEmpty());
    ChkBoxMsgAmi->setChecked(p.IconeListeBlanche);
    ChkBoxAlerteVisu->setChecked(p.AlerteVisuelleRejet);
    CheckBoxAfficheAmis->setChecked(p.AfficheAmis);
    ChkBoxHistoSuppr->setChecked(p.HistoriseSuppression);
    ChkBoxAlarmeSon->setChecked(p.Son);
    chargerCompteur(CSpinEdAttendre, p.DelaiRejeterGarder);
    chargerCompteur(CSpinEdit1, p.NbFicSauv);

    for (std::size_t numero = 0; numero < kNbSons; ++numero) {
        // Copies each sound setting through its pointer-to-member into the working copy that
        // ChoisirSon changes.
        sonsTravail_[numero] = p.*sons_[numero].reglage;
        afficherSon(numero);
    }
    couleurTravail_ = p.CouleurListes;
    peindreCouleur();

    // Restaurer is enabled only when a hook is set and the backup folder exists as a directory.
    BitBtn3->setEnabled(SurRestaurer && QFileInfo(dossierSauvegarde_).isDir());
    BitBtn4->setEnabled(static_cast<bool>(SurJokers));
    BitBtn7->setEnabled(static_cast<bool>(SurAide));
}

void TFParam::afficherSon(std::size_t numero) {
    const QString chemin = depuisCp1252(sonsTravail_[numero]);
    QLabel* etiquetteSon = sons_[numero].etiquette;
    // Only the file name is shown and the full path goes in the tooltip; an empty setting shows
    // nothing.
    etiquetteSon->setText(QFileInfo(chemin).fileName());
    etiquetteSon->setToolTip(chemin);
}

void TFParam::peindreCouleur() {
    QPalette palette = Shape1->palette();
    palette.setColor(QPalette::Window, couleurAffichee(couleurTravail_));
    Shape1->setPalette(palette);
}

// ---------------------------------------------------------------- contrôles

void TFParam::ChkBoxMotDePasseClick() {
    // The click has already flipped the box; it is then set to whatever the hook returns, and
    // false when there is no hook. Focus moves to OK.
    const bool protege = SurBasculerProtection ? SurBasculerProtection() : false;
    BitBtn1->setFocus();
    ChkBoxMotDePasse->setChecked(protege);
}

void TFParam::Button1Click() {
    if (!ChoisirCouleur) return;
    const std::optional<std::uint32_t> choisie = ChoisirCouleur(couleurTravail_);
    if (!choisie) return;
    // A choice of pure black (0) is stored as the system window background code instead.
    couleurTravail_ = *choisie == 0 ? kCouleurFondFenetre : *choisie;
    peindreCouleur();
}

void TFParam::ChoisirSon(std::size_t numero) {
    if (!ChoisirFichierSon) return;
    const std::string& copie = sonsTravail_[numero];
    // With no sound set, the dialog starts from a file in the program's folder.
    const QString depart = copie.empty()
                               ? QDir(QCoreApplication::applicationDirPath()).filePath(ChaineQ(1068))
                               : depuisCp1252(copie);
    const QString choisi = ChoisirFichierSon(depart);
    if (choisi.isEmpty()) return;
    // A path Windows-1252 cannot hold is refused with a warning, and the working copy is left
    // unchanged.
    if (caractereRefuse(choisi)) {
        avertir(ChaineQ(90504) + choisi);
        return;
    }
    const std::string octets = versCp1252(choisi);
    // A path whose bytes contain "defaut" is stored as empty, meaning the default sound. For
    // example, a chosen ...\defaut.wav becomes "".
    sonsTravail_[numero] = octets.find(kMarqueSonDefaut) != std::string::npos ? std::string() : octets;
    afficherSon(numero);
}

// ---------------------------------------------------------------- validation

void TFParam::BitBtn1Click() {
    // Validation comes first, so a refused list writes nothing and keeps the dialog open.
    if (!listesAcceptees()) return;
    enregistrerReglages();
    // Called after enregistrerReglages, so the hook sees the new delay.
    if (SurDelaiChange) SurDelaiChange();
    bool ecrit = enregistrerSons();
    // enregistrerCouleur is evaluated before the &&, so the colour is written even when a sound
    // write failed.
    ecrit = enregistrerCouleur() && ecrit;
    if (SurCouleur) SurCouleur(parametres_.CouleurListes);
    if (SurListesCaracteres) SurListesCaracteres();
    // Write failures are reported once, naming the ini file, and the dialog still accepts.
    if (!ecrit) avertir(ChaineQ(90003) + ini_.chemin(), true);
    enregistrerDemarrageSession();
    QDialog::accept();
}

bool TFParam::listesAcceptees() {
    const std::pair<QLineEdit*, int> listes[] = {{EditConsonnes, 90500}, {EditAlphaNum, 90501}};
    for (const auto& [edition, nom] : listes) {
        const auto refus = caractereRefuse(edition->text());
        if (!refus) continue;
        // Le caractère fautif est montré sélectionné.
        edition->setFocus();
        // Selects the refused character so the user sees it; position and length are in UTF-16
        // units, as QLineEdit expects.
        edition->setSelection(static_cast<int>(refus->position), static_cast<int>(refus->longueur));
        avertir(ChaineQ(nom) +
                (refus->controle ? ChaineQ(90502) : ChaineQ(90503) + refus->texte + QStringLiteral("\"")));
        return false;
    }
    return true;
}

void TFParam::enregistrerReglages() {
    ParametresGlobaux& p = parametres_;
    // Une liste vidée reprend sa valeur par défaut, comme à la lecture des réglages.
    const auto liste = [](const QLineEdit* edition, const char* defaut) {
        // Lowered again on save; an empty result takes the default list.
        const std::string lue = AnsiLowerCase(versCp1252(edition->text()));
        return lue.empty() ? std::string(defaut) : lue;
    };
    p.ListeConsonnes = liste(EditConsonnes, kListeConsonnesDefaut);
    p.ListeAlphaNum = liste(EditAlphaNum, kListeAlphaNumDefaut);
    p.TestInternet = ChkBoxTestInternet->isChecked();
    p.VerifVersionDemar = ChkBoxVerifVersion->isChecked();
    p.RecenseDemar = ChkBoxRecenseDemar->isChecked();
    p.IconeListeBlanche = ChkBoxMsgAmi->isChecked();
    p.AlerteVisuelleRejet = ChkBoxAlerteVisu->isChecked();
    p.AfficheAmis = CheckBoxAfficheAmis->isChecked();
    p.HistoriseSuppression = ChkBoxHistoSuppr->isChecked();
    p.Son = ChkBoxAlarmeSon->isChecked();
    // Each counter keeps the loaded setting unless the user changed it, so an out-of-range ini
    // value survives.
    p.NbFicSauv = valeurCompteur(CSpinEdit1, p.NbFicSauv);
    p.DelaiRejeterGarder = valeurCompteur(CSpinEdAttendre, p.DelaiRejeterGarder);
}

// Les sons changés passent en mémoire et sont écrits aussitôt ; faux si une écriture a échoué.
bool TFParam::enregistrerSons() {
    bool ecrit = true;
    for (std::size_t numero = 0; numero < kNbSons; ++numero) {
        std::string& reglage = parametres_.*sons_[numero].reglage;
        // Unchanged sounds are not rewritten. The in-memory setting is updated before the ini
        // write, and ecrit comes after the call so every changed key is attempted.
        if (reglage == sonsTravail_[numero]) continue;
        reglage = sonsTravail_[numero];
        ecrit = ini_.EcrireTexte(kSectionGlobale, sons_[numero].cle, reglage) && ecrit;
    }
    return ecrit;
}

bool TFParam::enregistrerCouleur() {
    // The colour is stored and written on every OK, changed or not.
    parametres_.CouleurListes = couleurTravail_;
    return EcrireCouleur(ini_, kSectionGlobale, "CouleurListes", couleurTravail_);
}

// L'entrée de démarrage suit la case quand l'utilisateur l'a changée : écrite quand elle est
// cochée, retirée sinon ; un échec est montré. Une entrée laissée telle quelle n'est pas touchée.
void TFParam::enregistrerDemarrageSession() {
    const bool voulu = ChkBoxDemarrageSession->isChecked();
    // Nothing happens when the box is disabled or still shows its loaded state.
    if (!ChkBoxDemarrageSession->isEnabled() || voulu == demarrageSessionCharge_) return;
    // Activer or Retirer returning true means done; otherwise the failure message names the
    // start-up file.
    if (voulu ? DemarrageAvecSession.Activer() : DemarrageAvecSession.Retirer()) return;
    avertir(ChaineQ(voulu ? 90905 : 90906) + DemarrageAvecSession.Fichier, true);
}

void TFParam::avertir(const QString& texte, bool erreur) {
    // erreur selects a Critical icon, otherwise a Warning.
    QMessageBox boite(erreur ? QMessageBox::Critical : QMessageBox::Warning, QStringLiteral("Tessaron"),
                      texte, QMessageBox::Ok, this);
    boite.exec();
}
