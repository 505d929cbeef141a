/*
 * Implements the shared ModeleListe base and the model for the filter lists. The base keeps its
 * announced row count nombre_ apart from the vector's real size, and changes it only inside a
 * reset, either through Recharger or through the AvantChangement/ApresChangement pair that must
 * bracket direct edits of the vector. Actualiser redraws in place when the size is unchanged and
 * falls back to a reset otherwise. Reordonner wraps a sorting callback in layout signals and
 * remaps persistent indexes so selected rows follow their data. The filter model draws its two row
 * icons once, in its constructor.
 */
#include "ModeleListeFiltres.h"

#include "OperationsListes.h"
#include "donnees/Cp1252.h"

#include <QPainter>
#include <QPixmap>

namespace {

QPixmap toile() {
    QPixmap image(16, 16);
    image.fill(Qt::transparent);
    return image;
}

// Un ami : un personnage vert.
QIcon dessinerAmi() {
    QPixmap image = toile();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 150, 0));
    p.drawEllipse(QRectF(5, 1, 6, 6));
    p.drawRoundedRect(QRectF(3, 8, 10, 7), 3, 3);
    return QIcon(image);
}

// Un rejet : un disque rouge barré.
QIcon dessinerRejet() {
    QPixmap image = toile();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 0, 0), 2.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(2, 2, 12, 12));
    p.drawLine(QPointF(4.5, 11.5), QPointF(11.5, 4.5));
    return QIcon(image);
}

} // namespace

// ---------------------------------------------------------------- base commune

void ModeleListe::Recharger() {
    // nombre_ is updated between the begin and end signals, so the view asks for rowCount only
    // after the new size is in place.
    beginResetModel();
    nombre_ = NombreReel();
    endResetModel();
}

void ModeleListe::Actualiser() {
    // Inside an AvantChangement bracket the pending reset will report everything anyway, so a
    // repaint here would be redundant.
    if (enChangement_) return;
    // dataChanged cannot add or remove rows, so a size change forces a full reset.
    if (NombreReel() != nombre_) {
        Recharger();
        return;
    }
    // This covers every row and column. An empty list emits nothing, because index(-1, …) would be
    // invalid.
    if (nombre_ > 0) emit dataChanged(index(0, 0), index(nombre_ - 1, columnCount() - 1));
}

void ModeleListe::AvantChangement() {
    // A nested call is ignored, so only one beginResetModel is ever pending and ApresChangement
    // closes it once.
    if (enChangement_) return;
    enChangement_ = true;
    beginResetModel();
}

void ModeleListe::ApresChangement() {
    // Without a matching AvantChangement no reset is open, so a self-contained reset is done
    // instead.
    if (!enChangement_) {
        Recharger();
        return;
    }
    nombre_ = NombreReel();
    enChangement_ = false;
    endResetModel();
}

void ModeleListe::ColonnesChangees(int premiere, int derniere) {
    if (nombre_ > 0) emit dataChanged(index(0, premiere), index(nombre_ - 1, derniere));
}

void ModeleListe::Reordonner(const std::function<std::vector<std::size_t>()>& trier) {
    if (enChangement_) {
        // The view will be rebuilt when the bracket closes, so only the sort itself matters and
        // its order is discarded.
        trier();
        return;
    }
    // Syncing the count first makes the persistent indexes below refer to rows that really exist.
    if (NombreReel() != nombre_) Recharger();
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const std::vector<std::size_t> ordre = trier();
    // This inverts ordre[new] = old into nouvelle[old] = new. For example, ordre {2,0,1} gives
    // nouvelle {1,2,0}, so old row 2 becomes row 0. Out-of-range entries are skipped and unmapped
    // rows stay at -1.
    std::vector<int> nouvelle(ordre.size(), -1);
    for (std::size_t n = 0; n < ordre.size(); ++n)
        if (ordre[n] < nouvelle.size()) nouvelle[ordre[n]] = static_cast<int>(n);
    const QModelIndexList avant = persistentIndexList();
    QModelIndexList apres;
    apres.reserve(avant.size());
    for (const QModelIndex& i : avant) {
        const auto ligne = static_cast<std::size_t>(i.row());
        // A persistent index on a row with no new position becomes invalid instead of pointing at
        // the wrong row.
        apres.append(ligne < nouvelle.size() && nouvelle[ligne] >= 0 ? index(nouvelle[ligne], i.column())
                                                                     : QModelIndex());
    }
    // This must happen between the two layout signals so views move their selection to the rows'
    // new places.
    changePersistentIndexList(avant, apres);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// ---------------------------------------------------------------- listes de filtres

ModeleListeFiltres::ModeleListeFiltres(ListeFiltres& liste, int indexListe, QObject* parent)
    : ModeleListe(parent), liste_(liste), indexListe_(indexListe), iconeAmi_(dessinerAmi()),
      iconeRejet_(dessinerRejet()) {
    // Same reason as in the history model: the override of NombreReel is reachable only from the
    // derived constructor.
    Recharger();
}

int ModeleListeFiltres::columnCount(const QModelIndex& parent) const {
    // The number of columns depends on the list, for instance whether it has the extra Champ
    // column.
    return parent.isValid() ? 0 : liste_.NbColonnes();
}

// Indexes 0, 1 and 2 each have their own tint. Any other index gets grey.
QColor ModeleListeFiltres::FondAlterne(int indexListe) {
    switch (indexListe) {
    case 0:
        return {255, 238, 255};
    case 1:
        return {221, 255, 255};
    case 2:
        return {255, 235, 204};
    default:
        return {238, 238, 238};
    }
}

QColor ModeleListeFiltres::CouleurMotif(const std::string& motif) {
    if (motif.empty()) return {};
    // Only the first byte of the pattern is checked, so a marker elsewhere in the text leaves the
    // default colour.
    if (motif.front() == kMarquePartiel) return {255, 0, 255};
    if (motif.front() == kMarqueMotsMultiples) return {0, 0, 255};
    return {};
}

QVariant ModeleListeFiltres::data(const QModelIndex& index, int role) const {
    if (!LigneValide(index)) return {};
    const structFiltre& filtre = liste_.Lignes()[static_cast<std::size_t>(index.row())];
    const int colonne = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return depuisCp1252(CelluleFiltre(filtre, colonne, liste_.AvecChamp));
    case Qt::TextAlignmentRole:
        // Column 0 (the pattern) keeps the default alignment. The counters and the other short
        // columns are centred.
        return colonne == 0 ? QVariant() : QVariant::fromValue(Qt::AlignHCenter | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        return index.row() % 2 == 1 ? QVariant(FondAlterne(indexListe_)) : QVariant();
    case Qt::ForegroundRole: {
        if (colonne != 0) return {};
        const QColor couleur = CouleurMotif(filtre.Motif);
        return couleur.isValid() ? QVariant(couleur) : QVariant();
    }
    case Qt::DecorationRole:
        // The friend or reject icon depends only on the Ami flag and is shown only in the pattern
        // column.
        return colonne == 0 ? QVariant(filtre.Ami ? iconeAmi_ : iconeRejet_) : QVariant();
    default:
        return {};
    }
}

QVariant ModeleListeFiltres::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and sections outside the current column count go to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::TextAlignmentRole)
        return section == 0 ? QVariant() : QVariant::fromValue(Qt::AlignHCenter | Qt::AlignVCenter);
    // Other roles return an empty variant for valid sections, so no base tooltip or font leaks in.
    if (role != Qt::DisplayRole) return {};
    static const char* const premieres[] = {"Expéditeurs", "Sujets", "Destinataires"};
    // The clamp keeps the array index in range: an indexListe_ of 5 picks the last title, and -1
    // picks the first.
    if (section == 0) return QString::fromUtf8(premieres[std::clamp(indexListe_, 0, 2)]);
    // With a Champ column, every section after 0 shifts down by one. With AvecChamp, section 2
    // gives colonne 1, "Avant"; without it, section 2 gives "Pendant". The last column lands on
    // the default.
    const int colonne = liste_.AvecChamp ? section - 1 : section;
    switch (colonne) {
    case 0:
        return QStringLiteral("À / Cc");
    case 1:
        return QStringLiteral("Avant");
    case 2:
        return QStringLiteral("Pendant");
    case 3:
        return QStringLiteral("Effectués");
    default:
        return QStringLiteral("Rejeté/Accepté");
    }
}
