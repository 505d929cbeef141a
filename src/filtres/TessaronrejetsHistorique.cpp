// Fenêtre des filtres, onglet de l'historique : légendes et nombre de rejets, liste, menu du
// clic droit (copies, "Trouver ce filtre"), vidage et élagage à la fermeture.
#include "Tessaronrejets.h"
#include "filtres/MenuMotifRouge.h"

#include "ModeleHistorique.h"
#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"
#include "moteur/contexte/EtatProgramme.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <ctime>

namespace {

// Default widths of the six history columns, used when the saved width is zero or negative.
constexpr int kLargeursHistorique[] = {130, 220, 220, 150, 150, 100};
// Saved column widths are capped at this value.
constexpr int kLargeurMaxColonne = 2000;

// Le titre du menu : en gras sur la couleur des titres, ni sélectionnable ni grisé.
QWidgetAction* titreMenu(QMenu* menu) {
    auto* titre = new QLabel(QStringLiteral("COPIER DANS LE PRESSE-PAPIER"), menu);
    QFont gras = titre->font();
    gras.setBold(true);
    titre->setFont(gras);
    titre->setAlignment(Qt::AlignCenter);
    titre->setContentsMargins(6, 3, 6, 3);
    titre->setAutoFillBackground(true);
    QPalette palette = titre->palette();
    // The same colours are set for all three groups, since the disabled action would otherwise be
    // drawn greyed out.
    for (QPalette::ColorGroup groupe : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(groupe, QPalette::Window, palette.color(QPalette::Active, QPalette::Highlight));
        palette.setColor(groupe, QPalette::WindowText,
                         palette.color(QPalette::Active, QPalette::HighlightedText));
    }
    titre->setPalette(palette);
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(titre);
    // Disabled so the title cannot be selected or triggered.
    action->setEnabled(false);
    menu->addAction(action);
    return action;
}

} // namespace

// ---------------------------------------------------------------- construction

QWidget* TFormRejets::construirePanneauHistorique() {
    panneauHisto_ = new QWidget(this);
    auto* d = new QHBoxLayout(panneauHisto_);
    d->setContentsMargins(0, 0, 0, 0);
    auto* legendes = new QVBoxLayout;
    // The legends use the same colours as the history model, so each text matches the colour it
    // describes.
    const struct {
        const char* texte;
        CouleurHisto couleur;
    } lignes[] = {
        {"Les éléments en rouge sont ceux qui ont provoqué le rejet (filtre utilisé)", CouleurHisto::Rouge},
        {"Les destinataires en bleu ne sont pas autorisés [pour chaque boîte]", CouleurHisto::Bleu},
        {"Les destinataires en vert sont en copie cachée [pour chaque boîte]", CouleurHisto::Vert}};
    for (const auto& l : lignes) {
        auto* legende = new QLabel(QString::fromUtf8(l.texte), panneauHisto_);
        QPalette palette = legende->palette();
        palette.setColor(QPalette::WindowText, ModeleHistorique::Couleur(l.couleur));
        legende->setPalette(palette);
        legendes->addWidget(legende);
    }
    d->addLayout(legendes);
    // The stretch pushes the rejection count to the right edge, aligned at the bottom.
    d->addStretch();
    nombreRejets_ = new QLabel(panneauHisto_);
    d->addWidget(nombreRejets_, 0, Qt::AlignBottom);
    return panneauHisto_;
}

QWidget* TFormRejets::construirePageHistorique() {
    auto* page = new QWidget(this);
    auto* d = new QVBoxLayout(page);
    d->setContentsMargins(0, 0, 0, 0);
    vueHisto_ = creerVue(modeleHisto_, false);
    const auto& largeursEnregistrees = etat_.Parametres.ColHist;
    // Example: a saved width of 3500 gives 2000, while a saved 0 for column 0 gives the default
    // 130.
    for (int c = 0; c < 6; ++c) {
        const int enregistree = largeursEnregistrees[static_cast<std::size_t>(c)];
        vueHisto_->setColumnWidth(c, enregistree > 0 ? std::min(enregistree, kLargeurMaxColonne)
                                                     : kLargeursHistorique[c]);
    }
    // A header click sorts the history itself, sharing the sort logic of the filter lists.
    connect(vueHisto_->header(), &QHeaderView::sectionClicked, this,
            [this](int colonne) { ListView1ColumnClick(OngletHistorique, colonne); });
    connect(vueHisto_, &QTreeView::customContextMenuRequested, this, &TFormRejets::ouvrirMenuHistorique);
    const struct {
        QKeySequence touches;
        int colonne;
    } copies[] = {{QKeySequence(Qt::CTRL | Qt::Key_C), 1},
                  {QKeySequence(Qt::CTRL | Qt::Key_S), 2},
                  {QKeySequence(Qt::CTRL | Qt::Key_P), 3},
                  {QKeySequence(Qt::CTRL | Qt::Key_I), 4}};
    for (const auto& c : copies) {
        auto* raccourci = new QShortcut(c.touches, vueHisto_);
        // WidgetShortcut: the keys act only while the history view has focus.
        raccourci->setContext(Qt::WidgetShortcut);
        const int colonne = c.colonne;
        connect(raccourci, &QShortcut::activated, this, [this, colonne] { copierCellule(colonne); });
    }
    d->addWidget(vueHisto_, 1);
    // The retention settings sit under the list.
    d->addWidget(construireConservation());
    return page;
}

void TFormRejets::actualiserNombreRejets() {
    // The count comes from the model's rows and is hidden when the history is empty.
    const int nombre = modeleHisto_->rowCount();
    nombreRejets_->setText(ChaineQ(3019) + QString::number(nombre));
    nombreRejets_->setVisible(nombre > 0);
}

// ---------------------------------------------------------------- menu du clic droit

std::unique_ptr<QMenu> TFormRejets::MenuHistorique(const QModelIndex& cellule) {
    // MenuMotifRouge provides the entry that shows the pattern in the "Trouver" line.
    auto menu = std::make_unique<MenuMotifRouge>(this);
    titreMenu(menu.get());
    // The copy entries act on the selected row, not on the clicked cell, so they are disabled when
    // no row is selected.
    const bool choisie = !lignesSelectionnees(vueHisto_).empty();
    const struct {
        const char* texte;
        QKeySequence touches;
        int colonne;
    } copies[] = {{"L'expéditeur", QKeySequence(Qt::CTRL | Qt::Key_C), 1},
                  {"Le sujet", QKeySequence(Qt::CTRL | Qt::Key_S), 2},
                  {"Le destinataire principal", QKeySequence(Qt::CTRL | Qt::Key_P), 3},
                  {"Le destinataire en copie", QKeySequence(Qt::CTRL | Qt::Key_I), 4}};
    for (const auto& c : copies) {
        // The key sequence after the tab shows as the entry's shortcut text.
        QAction* a = menu->addAction(QString::fromUtf8(c.texte) + u'\t' +
                                     c.touches.toString(QKeySequence::NativeText));
        a->setEnabled(choisie);
        const int colonne = c.colonne;
        connect(a, &QAction::triggered, this, [this, colonne] { copierCellule(colonne); });
    }
    menu->addSeparator();
    // A click outside any cell, or on a column not tied to a filter list, gives -1.
    const int liste = cellule.isValid() ? ListeDeColonneHisto(cellule.column()) : -1;
    // A pattern is looked up only when the column maps to a list and the row lies within the
    // history; the lookup itself may also find none.
    const std::optional<std::string> motif =
        liste >= 0 && cellule.row() < static_cast<int>(etat_.Listes.Historique.Lignes.size())
            ? MotifDeCelluleHisto(CelluleHisto(
                  etat_.Listes.Historique.Lignes[static_cast<std::size_t>(cellule.row())], cellule.column()))
            : std::nullopt;
    // Without a pattern, the entry is still shown, but disabled.
    if (!motif) {
        menu->addAction(QStringLiteral("Trouver ce filtre"))->setEnabled(false);
        return menu;
    }
    QAction* trouver = menu->AjouterEntreeMotif(QStringLiteral("Trouver "), depuisCp1252(*motif));
    // The pattern is copied into the lambda, so the action does not depend on the local variable.
    connect(trouver, &QAction::triggered, this, [this, liste, m = *motif] { TrouverFiltre(liste, m); });
    return menu;
}

void TFormRejets::ouvrirMenuHistorique(const QPoint& position) {
    // The menu is owned here and destroyed as soon as exec returns.
    const std::unique_ptr<QMenu> menu = MenuHistorique(vueHisto_->indexAt(position));
    menu->exec(vueHisto_->viewport()->mapToGlobal(position));
}

void TFormRejets::copierCellule(int colonne) {
    const std::vector<int> lignes = lignesSelectionnees(vueHisto_);
    const auto& historique = etat_.Listes.Historique.Lignes;
    // Only the first selected row is copied, and a row beyond the history is ignored.
    if (lignes.empty() || static_cast<std::size_t>(lignes.front()) >= historique.size()) return;
    const std::string texte =
        TexteACopier(CelluleHisto(historique[static_cast<std::size_t>(lignes.front())], colonne));
    // The cell text is stored in CP1252 and converted before reaching the clipboard.
    QApplication::clipboard()->setText(depuisCp1252(texte));
}

// ---------------------------------------------------------------- vidage, élagage

void TFormRejets::BtnViderClick() {
    // The history is cleared unless the answer is No.
    if (demander(QMessageBox::Warning, QStringLiteral("Effacement de l'historique"),
                 QStringLiteral("Détruire l'historique des rejets ?")) == QMessageBox::No)
        return;
    modeleHisto_->AvantChangement();
    etat_.Listes.Historique.Lignes.clear();
    // Modifiee marks the history as changed, so the emptied history counts as a change to save.
    etat_.Listes.Historique.Modifiee = true;
    modeleHisto_->ApresChangement();
    actualiserBoutons();
    donnerFocusListe();
}

void TFormRejets::elaguerALaFermeture() {
    // Called before the retention settings are read from etat_.Parametres.
    leverNombresConserves();
    const ParametresGlobaux& p = etat_.Parametres;
    ReglagesHistorique reglages;
    reglages.HistoNbLigSav = p.HistoNbLigSav;
    reglages.NbHisto = p.NbHisto;
    reglages.HistoDateSav = p.HistoDateSav;
    reglages.NbHistoDate = p.NbHistoDate;
    modeleHisto_->AvantChangement();
    // The current time is the reference for pruning rows by age in days.
    ElaguerHistorique(etat_.Listes.Historique, reglages, std::time(nullptr));
    modeleHisto_->ApresChangement();
    actualiserBoutons();
}
