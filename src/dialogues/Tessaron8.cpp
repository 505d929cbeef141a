/*
 * Builds the message-analysis window and runs one analysis per click. BoutonAnalyserClick calls
 * commencer, which takes the engine flag through prendreMoteur. It then runs a ChargementMessage
 * whose callbacks drive the progress bar, and passes the result to conclure. conclure either
 * reports the outcome or hands the raw message to analyser, which fills the list. chargement_
 * points at the loader only while Executer runs; the Stop button, reject, done and closeEvent all
 * check it. finir, done and the destructor give the engine flag back through rendreMoteur, which
 * moteurPris_ makes run at most once per take.
 */
#include "Tessaron8.h"

#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"
#include "moteur/entete/FormaterEntier.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <utility>

namespace {

// Colonnes de la liste de l'analyse.
enum ColonneAnalyse { ColBloc, ColContenu, ColType, ColFichier, ColTailleBloc, NbColonnesAnalyse };

// Bold value label. The Ignored horizontal policy lets a long sender or subject be cut instead of
// widening the dialog, and mouse selection lets the user copy the value.
QLabel* valeurGrasse(QWidget* parent) {
    auto* etiquette = new QLabel(parent);
    etiquette->setTextFormat(Qt::PlainText);
    etiquette->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    etiquette->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont gras = etiquette->font();
    gras.setBold(true);
    etiquette->setFont(gras);
    return etiquette;
}

// The red comes from the label's WindowText palette entry, and word wrap keeps long warnings
// inside the dialog width.
QLabel* avertissementRouge(const QString& texte, QWidget* parent) {
    auto* etiquette = new QLabel(texte, parent);
    etiquette->setWordWrap(true);
    QPalette palette = etiquette->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    etiquette->setPalette(palette);
    return etiquette;
}

// Buttons built here are not auto-default, so Enter goes to the Analyser button, the only one made
// default.
QPushButton* bouton(const QString& texte, QWidget* parent) {
    auto* b = new QPushButton(texte, parent);
    b->setAutoDefault(false);
    return b;
}

// Clamps a 64-bit byte count into the int range a QProgressBar takes: a negative count gives 0,
// and 5 000 000 000 gives INT_MAX (2147483647).
int versInt(long long valeur) {
    return static_cast<int>(std::clamp(valeur, 0LL, static_cast<long long>(INT_MAX)));
}

} // namespace

// The window flags list title, system menu and close button only, so the dialog gets no other
// title-bar buttons.
TForm8::TForm8(ContexteMoteur& contexte, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      contexte_(contexte) {
    setWindowTitle(QStringLiteral("Tessaron - Analyse du contenu d'un message"));
    setMinimumSize(620, 380);
    resize(660, 460);
    auto* colonne = new QVBoxLayout(this);
    // Bottom margin 0 so the status bar built last sits on the window edge.
    colonne->setContentsMargins(12, 10, 12, 0);
    construireEntete(colonne);
    construireListe(colonne);
    construireBas(colonne);
}

// Gives the engine flag back if the dialog dies while still holding it; otherwise moteurPris_
// makes this a no-op.
TForm8::~TForm8() {
    rendreMoteur();
}

void TForm8::construireEntete(QVBoxLayout* colonne) {
    avertissement_ = avertissementRouge(
        QStringLiteral("Il n'est pas prudent de procéder à l'analyse d'un message sans anti-virus à jour. "
                       "Consultez l'aide"),
        this);
    duree_ =
        avertissementRouge(QStringLiteral("Cette opération peut prendre un certain temps selon votre accès "
                                          "Internet et la taille du message"),
                           this);
    colonne->addWidget(avertissement_);
    colonne->addWidget(duree_);

    auto* haut = new QHBoxLayout;
    auto* grille = new QGridLayout;
    grille->setVerticalSpacing(2);
    lblExpediteur_ = valeurGrasse(this);
    lblSujet_ = valeurGrasse(this);
    lblTaille_ = valeurGrasse(this);
    // Each caption goes in column 0 and its value in column 1 of the same row; rang advances after
    // the value, giving rows 0, 1 and 2.
    const std::pair<const char*, QLabel*> lignes[] = {
        {"Expéditeur :", lblExpediteur_}, {"Sujet :", lblSujet_}, {"Taille (octets) :", lblTaille_}};
    int rang = 0;
    for (const auto& [legende, valeur] : lignes) {
        grille->addWidget(new QLabel(QString::fromUtf8(legende), this), rang, 0);
        grille->addWidget(valeur, rang++, 1);
    }
    grille->setColumnStretch(1, 1);
    haut->addLayout(grille, 1);

    boutonAnalyser_ = new QPushButton(QStringLiteral("&Analyser"), this);
    boutonAnalyser_->setAutoDefault(true);
    boutonAnalyser_->setDefault(true);
    btnStop_ = bouton(QStringLiteral("&Stop !"), this);
    // Stop stays disabled until debutTelechargement enables it, and conclure disables it again.
    btnStop_->setEnabled(false);
    connect(boutonAnalyser_, &QPushButton::clicked, this, &TForm8::BoutonAnalyserClick);
    connect(btnStop_, &QPushButton::clicked, this, &TForm8::BtnStopClick);
    haut->addWidget(boutonAnalyser_, 0, Qt::AlignBottom);
    haut->addWidget(btnStop_, 0, Qt::AlignBottom);
    colonne->addLayout(haut);
}

void TForm8::construireListe(QVBoxLayout* colonne) {
    listView1_ = new QTreeWidget(this);
    listView1_->setColumnCount(NbColonnesAnalyse);
    listView1_->setHeaderLabels({QStringLiteral("Bloc N°"), QStringLiteral("Contenu"), QStringLiteral("Type"),
                                 QStringLiteral("Fichier attaché"), QStringLiteral("Taille")});
    listView1_->setRootIsDecorated(false);
    listView1_->setUniformRowHeights(true);
    listView1_->setAllColumnsShowFocus(true);
    // 130 pixels, ou davantage quand la police ne loge pas les textes de la colonne.
    const QFontMetrics mesure(listView1_->font());
    // The margin is twice the style's focus-frame horizontal margin plus 8 pixels. The column
    // takes the largest of 130 and the two measured text widths plus this margin.
    const int marge =
        2 * listView1_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, listView1_) + 8;
    listView1_->setColumnWidth(ColContenu, std::max({130, mesure.horizontalAdvance(ChaineQ(8012)) + marge,
                                                     mesure.horizontalAdvance(ChaineQ(8004)) + marge}));
    listView1_->setColumnWidth(ColType, 80);
    listView1_->setColumnWidth(ColFichier, 195);
    listView1_->setColumnWidth(ColTailleBloc, 60);
    // Right-aligned header, matching the right-aligned size cells set in ajouterLignes.
    listView1_->headerItem()->setTextAlignment(ColTailleBloc, Qt::AlignRight | Qt::AlignVCenter);
    colonne->addWidget(listView1_, 1);
}

void TForm8::construireBas(QVBoxLayout* colonne) {
    auto* bas = new QHBoxLayout;
    btnAide_ = new QToolButton(this);
    btnAide_->setText(QStringLiteral("?"));
    btnAide_->setToolTip(QStringLiteral("<F1> = Aide"));
    connect(btnAide_, &QToolButton::clicked, this, [this] {
        if (SurAide) SurAide();
    });
    button1_ = bouton(QStringLiteral("&Fermer"), this);
    button1_->setToolTip(QStringLiteral("<Echap> = Fermer"));
    // Fermer goes through the overridden reject, so it does nothing while a download runs.
    connect(button1_, &QPushButton::clicked, this, &TForm8::reject);
    bas->addWidget(btnAide_);
    bas->addStretch(1);
    bas->addWidget(button1_);
    colonne->addLayout(bas);

    // Le texte d'état, que la barre de progression recouvre pendant le téléchargement.
    statusBar1_ = new QStatusBar(this);
    statusBar1_->setSizeGripEnabled(false);
    texteEtat_ = new QLabel(statusBar1_);
    texteEtat_->setTextFormat(Qt::PlainText);
    progressBar1_ = new QProgressBar(statusBar1_);
    progressBar1_->setTextVisible(false);
    progressBar1_->hide();
    // Text and bar both stretch in the same status bar. Only one is visible at a time:
    // debutTelechargement hides the text and shows the bar, and conclure reverses this.
    statusBar1_->addWidget(texteEtat_, 1);
    statusBar1_->addWidget(progressBar1_, 1);
    colonne->addWidget(statusBar1_);
}

QString TForm8::TexteEtat() const {
    return texteEtat_->text();
}

void TForm8::ecrireEtat(const QString& texte) {
    texteEtat_->setText(texte);
}

// ---------------------------------------------------------------- ouverture

int TForm8::Ouvrir(const MessageDesigne& message, bool aussitot) {
    // Resets per-opening state. boiteARafraichir_ is cleared so a value from an earlier opening is
    // not reported again, and list and status are emptied. exec blocks until the dialog closes.
    message_ = message;
    aussitot_ = aussitot;
    boiteARafraichir_ = nullptr;
    ecrireEtat(QString());
    listView1_->clear();
    remplirEntete();
    boutonAnalyser_->setFocus();
    return exec();
}

void TForm8::remplirEntete() {
    // Retrouver gives a negative row when the message is no longer listed; then all three labels
    // are emptied instead of indexing a missing row.
    const int ligne = contexte_.messages.Retrouver(message_);
    const auto colonne = [&](int c) {
        return ligne < 0
                   ? QString()
                   : depuisCp1252(contexte_.messages.Ligne(ligne).Colonnes[static_cast<std::size_t>(c)]);
    };
    lblExpediteur_->setText(colonne(ColExpediteur));
    lblSujet_->setText(colonne(ColSujet));
    lblTaille_->setText(colonne(ColTaille));
}

// Qt centre la fenêtre sur la fenêtre principale, son parent, quand elle apparaît.
void TForm8::showEvent(QShowEvent* evenement) {
    QDialog::showEvent(evenement);
    boutonAnalyser_->setFocus();
    // std::exchange reads and clears aussitot_ in one step, so only the first show after Ouvrir
    // starts an analysis. The zero-delay single shot runs it from the event loop after showEvent
    // returns.
    if (std::exchange(aussitot_, false)) QTimer::singleShot(0, this, &TForm8::BoutonAnalyserClick);
}

// ---------------------------------------------------------------- analyse

void TForm8::BoutonAnalyserClick() {
    // Re-entry guard: a click or the delayed start is ignored while a load runs or while an
    // analysis holds the button disabled.
    if (chargement_ || !boutonAnalyser_->isEnabled()) return;
    if (InterrogationEnCours && InterrogationEnCours()) {
        montrer(QMessageBox::NoIcon, ChaineQ(8002), ChaineQ(8001));
        return;
    }
    commencer();
    // The loader lives in this stack frame. chargement_ points at it only between these
    // assignments and is cleared before conclure, so nothing keeps a pointer past the frame.
    ChargementMessage chargement(contexte_, message_);
    chargement.TailleMax = TailleMax;
    chargement.SurDebutTelechargement = [this](long long taille) { debutTelechargement(taille); };
    chargement.SurProgression = [this](long long recus) {
        // Clamped to the maximum set by debutTelechargement, so a count above the announced size
        // leaves the bar full.
        progressBar1_->setValue(std::min(versInt(recus), progressBar1_->maximum()));
    };
    chargement_ = &chargement;
    ResultatChargement resultat = chargement.Executer();
    chargement_ = nullptr;
    conclure(std::move(resultat));
}

void TForm8::commencer() {
    contexte_.ui.CurseurAttente(true);
    boutonAnalyser_->setEnabled(false);
    ecrireEtat(ChaineQ(8003));
    prendreMoteur();
    listView1_->clear();
}

// La barre de progression couvre l'état ; "&Stop !" n'est actif que pendant RETR.
void TForm8::debutTelechargement(long long taille) {
    progressBar1_->setRange(0, versInt(taille));
    progressBar1_->setValue(0);
    texteEtat_->hide();
    progressBar1_->show();
    btnStop_->setEnabled(true);
}

void TForm8::BtnStopClick() {
    if (!chargement_) return;
    // Only asks the loader to stop; the outcome still comes back through Executer's result into
    // conclure. The wait cursor is dropped at once.
    chargement_->Arreter();
    contexte_.ui.CurseurAttente(false);
}

void TForm8::conclure(ResultatChargement resultat) {
    btnStop_->setEnabled(false);
    progressBar1_->hide();
    texteEtat_->show();
    switch (resultat.Etat) {
    // Busy case: finir(false) adds no placeholder row, and the status is cleared before the
    // message box.
    case EtatChargement::Occupe:
        finir(false);
        ecrireEtat(QString());
        montrer(QMessageBox::NoIcon, ChaineQ(8002), ChaineQ(8001));
        return;
    case EtatChargement::Perime:
    case EtatChargement::EchecConnexion:
        montrer(QMessageBox::Warning, ChaineQ(1076), ChaineQ(1075));
        // The client is stored before closing so the caller can read it through BoiteARafraichir.
        // done passes because chargement_ is already null, and its rendreMoteur call is a no-op
        // after finir.
        boiteARafraichir_ = resultat.Client;
        finir(false);
        done(QDialog::Rejected);
        return;
    case EtatChargement::TropGrand:
        finir(false);
        ecrireEtat(ChaineQ(90872));
        // Both sizes are formatted by FormaterEntier with "." as separator before being placed
        // between the three message parts.
        montrer(QMessageBox::Warning, windowTitle(),
                ChaineQ(90860) + depuisCp1252(FormaterEntier(resultat.Taille, ".")) + ChaineQ(90861) +
                    depuisCp1252(FormaterEntier(TailleMax, ".")) + ChaineQ(90862));
        return;
    case EtatChargement::Arrete:
        // finir(true) gives a stopped load the placeholder row when the list is still empty.
        finir(true);
        ecrireEtat(ChaineQ(8011));
        return;
    case EtatChargement::Echec:
        finir(true);
        ecrireEtat(u' ' + ChaineQ(8005));
        // The error detail is appended on its own line only when the loader returned one.
        montrer(QMessageBox::Warning, windowTitle(),
                ChaineQ(8005) +
                    (resultat.Erreur.empty() ? QString() : u'\n' + depuisCp1252(resultat.Erreur)));
        return;
    case EtatChargement::Charge:
        // Analysis runs before finir so the placeholder row is added only when the analysis
        // produced no row.
        analyser(std::move(resultat.Brut));
        finir(true);
        ecrireEtat(ChaineQ(8006));
        return;
    }
}

void TForm8::analyser(std::string brut) {
    RappelsAnalyse rappels;
    rappels.DebutBloc = [this](const std::string& bloc) {
        ecrireEtat(ChaineQ(8007) + depuisCp1252(bloc) + ChaineQ(8008));
    };
    rappels.Decompression = [this] {
        ecrireEtat(ChaineQ(8009));
        // repaint draws the label immediately instead of waiting for the next paint event, so this
        // status shows before the decompression starts.
        texteEtat_->repaint();
    };
    ajouterLignes(AnalyserContenu(std::move(brut), rappels, Bornes));
}

// Fin de l'analyse, quelle qu'en soit l'issue ; `ligneSiVide` : une liste vide reçoit la ligne
// "Aucun attachement trouvé".
void TForm8::finir(bool ligneSiVide) {
    // Placeholder row only when asked for and only on an empty list.
    if (ligneSiVide && listView1_->topLevelItemCount() == 0) {
        LigneAnalyse vide;
        vide.Contenu = Chaine(8004);
        ajouterLignes({vide});
    }
    boutonAnalyser_->setEnabled(true);
    rendreMoteur();
    contexte_.ui.CurseurAttente(false);
}

// Rows flagged Avis put their content in the first column and leave the second empty. They are
// drawn dark red and span every column.
void TForm8::ajouterLignes(const std::vector<LigneAnalyse>& lignes) {
    QList<QTreeWidgetItem*> elements;
    elements.reserve(static_cast<qsizetype>(lignes.size()));
    for (const LigneAnalyse& l : lignes) {
        auto* element = new QTreeWidgetItem(QStringList{
            depuisCp1252(l.Avis ? l.Contenu : l.Bloc), depuisCp1252(l.Avis ? std::string() : l.Contenu),
            depuisCp1252(l.Type), depuisCp1252(l.Fichier), depuisCp1252(l.Taille)});
        element->setTextAlignment(ColTailleBloc, Qt::AlignRight | Qt::AlignVCenter);
        // Les colonnes étroites coupent les textes longs : la bulle les montre en entier.
        for (int c = 0; c < NbColonnesAnalyse; ++c)
            element->setToolTip(c, element->text(c));
        if (l.Icone) element->setIcon(ColBloc, style()->standardIcon(QStyle::SP_FileIcon));
        if (l.Avis) {
            element->setForeground(ColBloc, QColor(160, 0, 0));
        }
        elements.append(element);
    }
    listView1_->addTopLevelItems(elements);
    // Spanning is set after addTopLevelItems because QTreeWidgetItem needs its tree for it.
    // elements has one item per line in order, so index i matches lignes[i].
    for (std::size_t i = 0; i < lignes.size(); ++i)
        if (lignes[i].Avis) elements[static_cast<qsizetype>(i)]->setFirstColumnSpanned(true);
}

// ---------------------------------------------------------------- état du programme

// Aucune interrogation ne part pendant l'analyse ; l'état d'avant revient à la fin.
void TForm8::prendreMoteur() {
    // Saves the previous MoteurOccupe so a flag already true before the analysis stays true after
    // it. A second take is ignored so the saved value is not overwritten with true.
    if (moteurPris_) return;
    moteurOccupeAvant_ = contexte_.etat.MoteurOccupe;
    contexte_.etat.MoteurOccupe = true;
    moteurPris_ = true;
}

void TForm8::rendreMoteur() {
    if (!moteurPris_) return;
    contexte_.etat.MoteurOccupe = moteurOccupeAvant_;
    moteurPris_ = false;
}

// Une boîte de message attend l'utilisateur : le curseur redevient normal.
void TForm8::montrer(QMessageBox::Icon icone, const QString& titre, const QString& texte) {
    // The Message hook, when set, replaces the Qt box entirely.
    contexte_.ui.CurseurAttente(false);
    if (Message) {
        Message(icone, titre, texte);
        return;
    }
    QMessageBox boite(icone, titre, texte, QMessageBox::Ok, this);
    boite.exec();
}

// ---------------------------------------------------------------- fermeture

void TForm8::reject() {
    // Escape and Fermer are ignored while a download runs.
    if (ChargementEnCours()) return;
    QDialog::reject();
}

void TForm8::done(int resultat) {
    // Closing is refused while loading; otherwise the engine flag and the normal cursor are
    // restored before Qt closes the dialog.
    if (ChargementEnCours()) return;
    rendreMoteur();
    contexte_.ui.CurseurAttente(false);
    QDialog::done(resultat);
}

void TForm8::closeEvent(QCloseEvent* evenement) {
    if (ChargementEnCours()) {
        // The title-bar close is ignored the same way while loading.
        evenement->ignore();
        return;
    }
    QDialog::closeEvent(evenement);
}

void TForm8::keyPressEvent(QKeyEvent* evenement) {
    // Only bare F1 opens help; every other key, Escape included, goes to QDialog's handling.
    if (evenement->key() == Qt::Key_F1 && evenement->modifiers() == Qt::NoModifier) {
        if (SurAide) SurAide();
        return;
    }
    QDialog::keyPressEvent(evenement);
}
