/*
 * Presents the history vector as a flat six-column table. Each cell's text comes from CelluleHisto
 * and is converted from CP1252. Odd rows get the alternate background that the filter lists use.
 * The text colour comes from CouleurCellule, mapped through Couleur. The row count, resets and
 * refreshes are inherited from ModeleListe.
 */
#include "ModeleHistorique.h"

#include "OperationsListes.h"
#include "donnees/Cp1252.h"

namespace {

constexpr int kNbColonnes = 6;

} // namespace

ModeleHistorique::ModeleHistorique(ListeHisto& historique, QObject* parent)
    : ModeleListe(parent), historique_(historique) {
    // This runs in this constructor and not in the base one, so NombreReel resolves to this
    // class's override and the view starts with the vector's current size.
    Recharger();
}

int ModeleHistorique::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kNbColonnes;
}

// Any value not listed falls to the default and gives an invalid QColor, which data() turns into
// "no foreground" so the view keeps its own colour.
QColor ModeleHistorique::Couleur(CouleurHisto couleur) {
    switch (couleur) {
    case CouleurHisto::Rouge:
        return {255, 0, 0};
    case CouleurHisto::Vert:
        return {0, 128, 0};
    case CouleurHisto::Bleu:
        return {0, 0, 255};
    case CouleurHisto::Violet:
        return {128, 0, 128};
    case CouleurHisto::Olive:
        return {128, 128, 0};
    case CouleurHisto::Orange:
        return {210, 105, 0};
    default:
        return {};
    }
}

QVariant ModeleHistorique::data(const QModelIndex& index, int role) const {
    // LigneValide checks both the announced count and the real vector size. A row the engine
    // removed before the next refresh therefore displays empty instead of reading past the vector.
    if (!LigneValide(index)) return {};
    const structHisto& ligne = historique_.Lignes[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return depuisCp1252(CelluleHisto(ligne, index.column()));
    case Qt::BackgroundRole:
        // Only odd rows (the 2nd, 4th and so on, counting from 1) get the tint. Even rows return
        // nothing, so the view's default background shows.
        return index.row() % 2 == 1 ? QVariant(ModeleListeFiltres::FondAlterne(ListeIndexHistorique))
                                    : QVariant();
    case Qt::ForegroundRole: {
        const QColor couleur = Couleur(CouleurCellule(ligne, index.column()));
        return couleur.isValid() ? QVariant(couleur) : QVariant();
    }
    default:
        return {};
    }
}

QVariant ModeleHistorique::headerData(int section, Qt::Orientation orientation, int role) const {
    static const char* const entetes[kNbColonnes] = {
        "Date - Heure", "Expéditeur", "Sujet", "Destinataire(s)", "Destinataire(s) en copie", "Boîte"};
    // Headers are given only for horizontal display text inside the six columns. Every other case
    // goes to the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kNbColonnes)
        return QString::fromUtf8(entetes[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}
