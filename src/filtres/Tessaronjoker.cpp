/*
 * Builds and runs the custom joker manager dialog. The top strip holds a one-row grid of proposed
 * characters and a Copy button. Below it are a three-column list of the jokers in etat.Jokers and
 * a column of command buttons. Selecting a grid cell enables Add and Copy, and selecting a list
 * row enables Modify and Delete. Each command ends with Reinitialiser, which rebuilds the list
 * from etat.Jokers and disables all four again. Add, Modify and Delete go through the
 * TFormJokerSaisie entry dialog or a confirmation, write through JokersPerso to the ini file, then
 * let apresChangement rebuild the matching tables.
 */
#include "Tessaronjoker.h"

#include "TessaronjokerRegles.h"
#include "Tessaronjokersaisie.h"
#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"
#include "donnees/FichierIni.h"
#include "donnees/JokersPerso.h"
#include "donnees/ParametresGlobaux.h"
#include "moteur/contexte/EtatProgramme.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kLargeurCase = 20;
constexpr int kLargeurLibelle = 100;
constexpr int kLargeurJoker = 45;
// La troisième colonne a la largeur de la fenêtre moins celle-ci.
constexpr int kRetraitColonneCaracteres = 272;
// Marges et espacements : la liste a la largeur de la fenêtre moins 104 (marges, espacement et
// colonne des boutons) et sa hauteur moins 140 (marges, espacement et zone du haut).
constexpr int kMarge = 8;
constexpr int kLargeurBoutons = 80;
// The top area gets what is left of 140 after three margins: 140 - 3 * 8 = 116 pixels.
constexpr int kHauteurHaut = 140 - 3 * kMarge;

// Buttons are not auto-default, so Enter in the dialog does not press whichever button has focus;
// an empty tooltip text leaves the tooltip unset.
QPushButton* bouton(const QString& texte, const QString& bulle, QWidget* parent) {
    auto* b = new QPushButton(texte, parent);
    if (!bulle.isEmpty()) b->setToolTip(bulle);
    b->setAutoDefault(false);
    b->setMinimumWidth(kLargeurBoutons);
    return b;
}

// Plain text format keeps Qt from reading the label as rich text, and word wrap lets the note
// break over several lines.
QLabel* etiquette(const QString& texte, QWidget* parent) {
    auto* e = new QLabel(texte, parent);
    e->setTextFormat(Qt::PlainText);
    e->setWordWrap(true);
    return e;
}

} // namespace

// The candidate characters are read before construireHaut runs, since remplirGrille fills the grid
// cells from candidats_.
TFormJoker::TFormJoker(EtatProgramme& etat, FichierIni& ini, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      etat_(etat), ini_(ini), saisie_(new TFormJokerSaisie(this)) {
    setWindowTitle(QStringLiteral("Tessaron - Gestion des Jokers Perso"));
    setModal(true);
    // An empty or absent ListeJokers key falls back to kListeJokersDefaut; either string goes
    // through CandidatsJokers to give candidats_.
    const std::string liste = ini_.LireTexte(kSectionGlobale, "ListeJokers", "");
    candidats_ =
        CandidatsJokers(liste.empty() ? std::string_view(kListeJokersDefaut) : std::string_view(liste));

    Message = [this](QMessageBox::Icon icone, const QString& texte) {
        QMessageBox boite(icone, QStringLiteral("Tessaron"), texte, QMessageBox::Ok, this);
        boite.exec();
    };
    Confirmer = [this](const QString& titre, const QString& texte) {
        QMessageBox boite(QMessageBox::Warning, titre, texte, QMessageBox::Yes | QMessageBox::No, this);
        boite.setDefaultButton(QMessageBox::No);
        return boite.exec() == QMessageBox::Yes;
    };
    // Les refus de la saisie passent par la même boîte de message que ceux du gestionnaire.
    saisie_->Refuser = [this](const QString& texte) {
        // Message is looked up at each call, so a Message replaced after construction also serves
        // the entry dialog's refusals; with no Message the refusal shows nothing.
        if (Message) Message(QMessageBox::Warning, texte);
    };

    // The list is built first because the layout places liste_ directly, while the top and button
    // areas come from the calls that return them.
    construireListe();
    auto* racine = new QGridLayout(this);
    racine->setContentsMargins(kMarge, kMarge, kMarge, kMarge);
    racine->setSpacing(kMarge);
    racine->addWidget(construireHaut(), 0, 0, 1, 2);
    racine->addWidget(liste_, 1, 0);
    racine->addWidget(construireBoutons(), 1, 1);
    racine->setRowStretch(1, 1);
    racine->setColumnStretch(0, 1);

    setMinimumSize(600, 320);
    resize(620, 380);
    // Signals are connected once every widget exists; the closing Reinitialiser fills the list and
    // starts with nothing chosen and all four commands disabled.
    brancher();
    Reinitialiser();
}

TFormJoker::~TFormJoker() = default;

// ---------------------------------------------------------------- construction

QWidget* TFormJoker::construireHaut() {
    auto* haut = new QWidget(this);
    haut->setMinimumHeight(kHauteurHaut);
    note_ = etiquette(QStringLiteral("Note : l'utilisation des jokers perso peut avoir une incidence sur les "
                                     "performances d'Tessaron"),
                      haut);
    etiquetteGrille_ = etiquette(
        QStringLiteral("Sélectionner un caractère ci-dessous pour définir un nouveau joker perso"), haut);

    grille_ = new QTableWidget(1, kNbCandidatsJokers, haut);
    remplirGrille();
    btnCopier_ =
        bouton(QStringLiteral("&Copier"),
               QStringLiteral("Copier le caractère sélectionné dans le presse-papier pour l'utiliser "
                              "dans un filtre"),
               haut);

    auto* ligne = new QHBoxLayout;
    ligne->addWidget(grille_);
    ligne->addSpacing(kMarge);
    ligne->addWidget(btnCopier_);
    ligne->addStretch(1);

    auto* colonne = new QVBoxLayout(haut);
    colonne->setContentsMargins(0, 0, 0, 0);
    colonne->addWidget(note_);
    colonne->addSpacing(kMarge);
    colonne->addWidget(etiquetteGrille_);
    colonne->addLayout(ligne);
    colonne->addStretch(1);
    return haut;
}

// Une rangée de 20 cases de 20 pixels, sans en-têtes ni barres de défilement ; les cases au-delà
// des caractères proposés restent vides et ne se choisissent pas.
void TFormJoker::remplirGrille() {
    // Les en-têtes cachés gardent leur largeur minimale de section, plus grande qu'une case.
    for (QHeaderView* entete : {grille_->horizontalHeader(), grille_->verticalHeader()}) {
        entete->hide();
        entete->setMinimumSectionSize(0);
    }
    grille_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grille_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grille_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grille_->setSelectionMode(QAbstractItemView::SingleSelection);
    grille_->setSelectionBehavior(QAbstractItemView::SelectItems);
    grille_->setTabKeyNavigation(false);
    // Row height is at least 20 pixels and grows with the font: a font 16 pixels high gives
    // max(20, 16 + 6) = 22.
    const int hauteurCase = std::max(kLargeurCase, grille_->fontMetrics().height() + 6);
    grille_->setRowHeight(0, hauteurCase);
    for (int k = 0; k < kNbCandidatsJokers; ++k) {
        grille_->setColumnWidth(k, kLargeurCase);
        auto* cellule = new QTableWidgetItem;
        // Cells past the end of candidats_ get no flags, so they can be neither selected nor
        // enabled; GrilleSelection still checks the column range.
        if (static_cast<std::size_t>(k) < candidats_.size()) {
            cellule->setText(depuisCp1252(std::string(1, candidats_[static_cast<std::size_t>(k)])));
            cellule->setTextAlignment(Qt::AlignCenter);
            cellule->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        } else {
            cellule->setFlags(Qt::NoItemFlags);
        }
        grille_->setItem(0, k, cellule);
    }
    // The fixed size adds the frame on both sides so that exactly kNbCandidatsJokers cells of 20
    // pixels fit without scrolling.
    const int cadre = 2 * grille_->frameWidth();
    grille_->setFixedSize(kNbCandidatsJokers * kLargeurCase + cadre, hauteurCase + cadre);
}

void TFormJoker::construireListe() {
    liste_ = new QTreeWidget(this);
    liste_->setColumnCount(3);
    liste_->setHeaderLabels({QStringLiteral("Libellé"), QStringLiteral("Joker"),
                             QStringLiteral("Liste des caractères représentés par le joker")});
    liste_->setRootIsDecorated(false);
    liste_->setUniformRowHeights(true);
    liste_->setAllColumnsShowFocus(true);
    liste_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    liste_->setSelectionMode(QAbstractItemView::SingleSelection);
    liste_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Last-section stretch is off because resizeEvent sets the width of the third column itself.
    liste_->header()->setStretchLastSection(false);
    liste_->header()->setSectionsMovable(false);
    liste_->setColumnWidth(0, kLargeurLibelle);
    liste_->setColumnWidth(1, kLargeurJoker);
}

QWidget* TFormJoker::construireBoutons() {
    auto* colonne = new QWidget(this);
    btnAjouter_ = bouton(QStringLiteral("&Ajouter"), QStringLiteral("Ajouter un Joker Perso"), colonne);
    btnModifier_ = bouton(QStringLiteral("&Modifier"), {}, colonne);
    btnSupprimer_ = bouton(QStringLiteral("&Supprimer"), QStringLiteral("Supprimer un Joker Perso"), colonne);
    btnFermer_ = bouton(QStringLiteral("&Fermer"), {}, colonne);
    btnAide_ = bouton(QStringLiteral("Aide"), {}, colonne);
    auto* disposition = new QVBoxLayout(colonne);
    disposition->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* b : {btnAjouter_, btnModifier_, btnSupprimer_})
        disposition->addWidget(b);
    disposition->addStretch(1);
    disposition->addWidget(btnFermer_);
    disposition->addWidget(btnAide_);
    return colonne;
}

void TFormJoker::brancher() {
    connect(grille_, &QTableWidget::itemSelectionChanged, this, &TFormJoker::GrilleSelection);
    connect(liste_, &QTreeWidget::itemSelectionChanged, this, &TFormJoker::ListeSelection);
    connect(btnCopier_, &QPushButton::clicked, this, &TFormJoker::BtnCopierClick);
    connect(btnAjouter_, &QPushButton::clicked, this, &TFormJoker::BtnAjouterClick);
    connect(btnModifier_, &QPushButton::clicked, this, &TFormJoker::BtnModifierClick);
    connect(btnSupprimer_, &QPushButton::clicked, this, &TFormJoker::BtnSupprimerClick);
    connect(btnFermer_, &QPushButton::clicked, this, &TFormJoker::reject);
    // Without a SurAide callback both the Help button and F1 do nothing.
    connect(btnAide_, &QPushButton::clicked, this, [this] {
        if (SurAide) SurAide("joker_perso");
    });
    // Échap ferme la fenêtre, F1 ouvre l'aide de la fenêtre principale, où que soit le focus.
    auto* echap = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(echap, &QShortcut::activated, this, &TFormJoker::reject);
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [this] {
        if (SurAide) SurAide("principal");
    });
}

// ---------------------------------------------------------------- état

void TFormJoker::showEvent(QShowEvent* evenement) {
    QDialog::showEvent(evenement);
    // Spontaneous shows come from the window system, such as restoring a minimized window; only a
    // show requested by the program resets the selection and puts focus on Close.
    if (evenement->spontaneous()) return;
    Reinitialiser();
    btnFermer_->setFocus();
}

void TFormJoker::resizeEvent(QResizeEvent* evenement) {
    QDialog::resizeEvent(evenement);
    // The characters column takes the width left after 272 pixels, clamped at zero: a 620-pixel
    // window gives 620 - 272 = 348.
    liste_->setColumnWidth(2, std::max(0, width() - kRetraitColonneCaracteres));
}

void TFormJoker::Reinitialiser() {
    // Clearing the grid selection emits itemSelectionChanged, which GrilleSelection ignores
    // because nothing is selected; candidat_ and the buttons are reset afterwards, so no earlier
    // choice survives.
    remplirListe();
    grille_->clearSelection();
    liste_->clearSelection();
    candidat_ = -1;
    for (QPushButton* b : {btnAjouter_, btnModifier_, btnSupprimer_, btnCopier_})
        b->setEnabled(false);
}

// Une ligne par joker, dans l'ordre de la liste des jokers.
void TFormJoker::remplirListe() {
    liste_->clear();
    const JokersPerso& jokers = etat_.Jokers;
    // Row k shows the label, joker byte and character list at index k, so a row's index equals the
    // joker's index in etat.Jokers, which jokerChoisi relies on.
    for (int k = 0; k < jokers.Nombre(); ++k) {
        const auto i = static_cast<std::size_t>(k);
        const structListeJoker& joker = jokers.ListeJokersPerso()[i];
        auto* ligne = new QTreeWidgetItem(liste_);
        ligne->setText(0, depuisCp1252(jokers.Libelles()[i]));
        ligne->setText(1, depuisCp1252(std::string(1, joker.Joker)));
        ligne->setText(2, depuisCp1252(joker.Caracteres));
    }
}

void TFormJoker::GrilleSelection() {
    const QList<QTableWidgetItem*> choisies = grille_->selectedItems();
    // These handlers only ever enable buttons and leave disabling to Reinitialiser, so an emptied
    // selection leaves Add and Copy as they were.
    if (choisies.isEmpty()) return;
    const int colonne = grille_->column(choisies.front());
    if (colonne < 0 || static_cast<std::size_t>(colonne) >= candidats_.size()) return;
    candidat_ = colonne;
    btnAjouter_->setEnabled(true);
    btnCopier_->setEnabled(true);
}

void TFormJoker::ListeSelection() {
    // jokerChoisi returns -1 for an empty selection or a row at or beyond the current joker count,
    // which leaves Modify and Delete disabled.
    if (jokerChoisi() < 0) return;
    btnModifier_->setEnabled(true);
    btnSupprimer_->setEnabled(true);
}

char TFormJoker::CandidatChoisi() const {
    // candidat_ only takes values checked against candidats_ in GrilleSelection, so the index is
    // in range whenever it is not -1; the zero byte stands for no choice.
    return candidat_ >= 0 ? candidats_[static_cast<std::size_t>(candidat_)] : '\0';
}

int TFormJoker::jokerChoisi() const {
    const QList<QTreeWidgetItem*> choisies = liste_->selectedItems();
    if (choisies.isEmpty()) return -1;
    const int index = liste_->indexOfTopLevelItem(choisies.front());
    // indexOfTopLevelItem gives -1 for an unknown item, which passes through unchanged; an index
    // at or beyond Nombre also maps to -1.
    return index < etat_.Jokers.Nombre() ? index : -1;
}

// ---------------------------------------------------------------- commandes

void TFormJoker::BtnCopierClick() {
    const char joker = CandidatChoisi();
    // The chosen byte is converted from Windows-1252 before reaching the clipboard, and the dialog
    // resets even when nothing was copied.
    if (joker != '\0') QGuiApplication::clipboard()->setText(depuisCp1252(std::string(1, joker)));
    Reinitialiser();
}

void TFormJoker::BtnAjouterClick() {
    const char joker = CandidatChoisi();
    if (joker == '\0') return;
    // A character already used as a joker is refused before the entry dialog opens.
    if (etat_.Jokers.CaracteresJokersPerso().find(joker) != std::string::npos) {
        afficher(QMessageBox::Warning, ChaineQ(90781));
        Reinitialiser();
        return;
    }
    // Le libellé et les caractères sont contrôlés dans la saisie, qui reste ouverte sur un refus.
    saisie_->ControlerLibelle = [this](const QString& libelle) {
        return RefusLibelleJoker(libelle, etat_.Jokers);
    };
    saisie_->ControlerCaracteres = RefusCaracteresJoker;
    QString libelle, caracteres;
    // On acceptance, the label and characters are converted to Windows-1252, and the label passes
    // through LibelleGarde before Ajouter; its result, whether the ini file was written, goes to
    // apresChangement.
    if (saisie_->Saisir(libelle, caracteres, true))
        apresChangement(
            etat_.Jokers.Ajouter(ini_, LibelleGarde(versCp1252(libelle)), joker, versCp1252(caracteres)));
    Reinitialiser();
}

void TFormJoker::BtnModifierClick() {
    const int k = jokerChoisi();
    if (k < 0) return;
    // The current list is copied before the dialog opens, and the check lambda captures that copy
    // by value so it can recognise an unchanged entry.
    const std::string avant = etat_.Jokers.ListeJokersPerso()[static_cast<std::size_t>(k)].Caracteres;
    QString libelle = depuisCp1252(etat_.Jokers.Libelles()[static_cast<std::size_t>(k)]);
    QString caracteres = depuisCp1252(avant);
    // Une liste laissée telle quelle est acceptée : rien ne sera écrit.
    saisie_->ControlerLibelle = nullptr;
    saisie_->ControlerCaracteres = [avant](const QString& saisis) {
        return versCp1252(saisis) == avant ? QString() : RefusCaracteresJoker(saisis);
    };
    // The joker count is checked again after the modal entry dialog, since index k was taken
    // before it opened.
    if (saisie_->Saisir(libelle, caracteres, false) && k < etat_.Jokers.Nombre()) {
        const std::string apres = versCp1252(caracteres);
        // An identical list writes nothing and leaves the matching tables as they are.
        if (apres != avant) apresChangement(etat_.Jokers.ChangerCaracteres(ini_, k, apres));
    }
    Reinitialiser();
}

// La question d'abord ; puis un joker encore présent dans un motif n'est pas supprimé.
void TFormJoker::BtnSupprimerClick() {
    const int k = jokerChoisi();
    if (k < 0) return;
    // The label and joker byte are copied out before the confirmation, so the question and the
    // usage check keep their values.
    const std::string libelle = etat_.Jokers.Libelles()[static_cast<std::size_t>(k)];
    const char joker = etat_.Jokers.ListeJokersPerso()[static_cast<std::size_t>(k)].Joker;
    const QString question = ChaineQ(90784) + depuisCp1252(libelle) + u'\'';
    // A missing Confirmer counts as No; the count is checked again after the modal question, and
    // every refusal path resets the dialog.
    if (!Confirmer || !Confirmer(ChaineQ(90783), question) || k >= etat_.Jokers.Nombre()) {
        Reinitialiser();
        return;
    }
    // The status text is posted before JokerUtilise scans etat.Listes; a joker found there is
    // kept, and a warning is shown instead of removing it.
    if (EcrireStatut) EcrireStatut(Chaine(90785));
    if (JokerUtilise(etat_.Listes, joker)) {
        afficher(QMessageBox::Warning, ChaineQ(90786));
    } else {
        apresChangement(etat_.Jokers.Retirer(ini_, k));
    }
    Reinitialiser();
}

void TFormJoker::apresChangement(bool ecrit) {
    // The matching tables are rebuilt whatever the write result; on failure the error text is
    // followed by the ini file path.
    etat_.PreparerCorrespondance();
    if (!ecrit) afficher(QMessageBox::Critical, ChaineQ(90003) + ini_.chemin());
}

void TFormJoker::afficher(QMessageBox::Icon icone, const QString& texte) {
    // Without a Message callback nothing is shown.
    if (Message) Message(icone, texte);
}
