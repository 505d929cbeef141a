/*
 * Table model over a store that it reaches only through the Acces callbacks. montrees_ counts the
 * rows the view has been told about. The store-observer hooks turn store changes into Qt begin/end
 * notifications. The exception is an append at the end while deferral is on: it only starts a
 * single-shot timer, and publier later announces all waiting rows in one insertion. Every other
 * change calls publier first, so the row numbers it reports match the view's.
 */
#include "ModeleTableau.h"

#include "donnees/Cp1252.h"

ModeleTableau::ModeleTableau(Acces acces, QStringList entetes, QObject* parent)
    : QAbstractTableModel(parent), acces_(std::move(acces)), entetes_(std::move(entetes)),
      montrees_(acces_.nombre()) {
    publication_.setSingleShot(true);
    connect(&publication_, &QTimer::timeout, this, &ModeleTableau::publier);
}

void ModeleTableau::differerAjouts(int intervalleMs) {
    // A zero or negative interval turns deferral off and immediately publishes any rows that were
    // waiting.
    differer_ = intervalleMs > 0;
    publication_.setInterval(intervalleMs);
    if (!differer_) publier();
}

void ModeleTableau::publier() {
    // The timer is stopped so that a publication forced by another change does not fire again
    // later. For example, with 10 rows shown and 25 in the store, rows 10 to 24 are inserted in
    // one notice.
    publication_.stop();
    const int nombre = acces_.nombre();
    if (nombre <= montrees_) return;
    beginInsertRows({}, montrees_, nombre - 1);
    montrees_ = nombre;
    endInsertRows();
    if (apresPublication) apresPublication();
}

void ModeleTableau::changerEntete(int colonne, const QString& texte) {
    // Column numbers out of range are ignored.
    if (colonne < 0 || colonne >= entetes_.size()) return;
    entetes_[colonne] = texte;
    emit headerDataChanged(Qt::Horizontal, colonne, colonne);
}

int ModeleTableau::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : montrees_;
}

int ModeleTableau::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(entetes_.size());
}

QVariant ModeleTableau::data(const QModelIndex& index, int role) const {
    // Rows beyond montrees_ return nothing, because the view has not been told they exist.
    if (!index.isValid() || index.row() >= montrees_) return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return depuisCp1252(acces_.cellule(index.row(), index.column()));
    return acces_.style ? acces_.style(index.row(), index.column(), role) : QVariant();
}

QVariant ModeleTableau::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < entetes_.size())
        return entetes_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Un ajout en fin de magasin, quand les ajouts sont différés, attend la publication suivante ;
// tout autre ajout publie d'abord celles qui attendent.
void ModeleTableau::avantAjout(int premiere, int derniere) {
    // An append is deferred only when deferral is on and the first new row is the store's current
    // count, that is, a pure append at the end. Otherwise waiting rows go out first, then the
    // insertion is announced; rows 4 to 6 add 3 to montrees_.
    ajoutDiffere_ = differer_ && premiere == acces_.nombre() && premiere >= montrees_;
    if (ajoutDiffere_) return;
    publier();
    beginInsertRows({}, premiere, derniere);
    montrees_ += derniere - premiere + 1;
}

void ModeleTableau::apresAjout() {
    if (!ajoutDiffere_) {
        endInsertRows();
        return;
    }
    ajoutDiffere_ = false;
    // An append only starts the timer if it is not already running. A steady stream of appends is
    // therefore published once per interval, and the stream never keeps pushing the publication
    // back.
    if (!publication_.isActive()) publication_.start();
}

void ModeleTableau::avantRetrait(int premiere, int derniere) {
    // Waiting rows are published first so that every row being removed is one the view knows
    // about.
    publier();
    beginRemoveRows({}, premiere, derniere);
    montrees_ -= derniere - premiere + 1;
}

void ModeleTableau::apresRetrait() {
    endRemoveRows();
}

void ModeleTableau::ligneChangee(int ligne) {
    if (ligne < 0 || ligne >= montrees_) return; // une ligne en attente sera montrée à jour
    emit dataChanged(index(ligne, 0), index(ligne, columnCount() - 1));
}

void ModeleTableau::avantReorganisation() {
    publier();
    emit layoutAboutToBeChanged();
}

// nouvelleLigne maps each old row to its new row; with {2,0,1}, a selection on row 0 moves to row
// 2. Indexes whose row falls outside the table become invalid.
void ModeleTableau::apresReorganisation(const std::vector<int>& nouvelleLigne) {
    const QModelIndexList anciens = persistentIndexList();
    QModelIndexList nouveaux;
    nouveaux.reserve(anciens.size());
    for (const QModelIndex& ancien : anciens) {
        const auto ligne = static_cast<std::size_t>(ancien.row());
        nouveaux << (ligne < nouvelleLigne.size() ? index(nouvelleLigne[ligne], ancien.column())
                                                  : QModelIndex());
    }
    changePersistentIndexList(anciens, nouveaux);
    emit layoutChanged();
}
