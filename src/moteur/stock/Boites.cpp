/*
 * Keeps the mailbox rows in a vector and tells each registered observer about every change.
 * Insertions and removals are bracketed by a before call and an after call, and a cell or icon
 * change sends one ligneChangee call. Each row owns its runtime record through its unique_ptr, but
 * observers are raw pointers that the store does not own. Deplacer is a Retirer followed by an
 * Inserer, so observers see a removal and then an insertion.
 */
#include "Boites.h"

#include <algorithm>

structBoite* StockBoites::BoiteDeLigne(int index) const {
    // Returns a non-owning pointer, or null for any index outside the rows.
    if (index < 0 || index >= Nombre()) return nullptr;
    return lignes_[static_cast<std::size_t>(index)].Donnees.get();
}

int StockBoites::LigneDeClient(const ClientPop3* client) const {
    // A null client gives -1 at once. Otherwise the rows are scanned in order, rows without a
    // record are skipped, and the first match wins.
    if (!client) return -1;
    for (std::size_t i = 0; i < lignes_.size(); ++i)
        if (lignes_[i].Donnees && lignes_[i].Donnees->Client == client) return static_cast<int>(i);
    return -1;
}

int StockBoites::Ajouter(LigneBoite ligne) {
    const int index = Nombre();
    for (auto* o : observateurs_) o->avantAjout(index, index);
    lignes_.push_back(std::move(ligne));
    for (auto* o : observateurs_) o->apresAjout();
    return index;
}

void StockBoites::Inserer(int index, LigneBoite ligne) {
    // The index is clamped to [0, Nombre()], and observers receive the clamped value. On 5 rows,
    // -3 inserts at the front and 99 appends at position 5.
    index = std::clamp(index, 0, Nombre());
    for (auto* o : observateurs_) o->avantAjout(index, index);
    lignes_.insert(lignes_.begin() + index, std::move(ligne));
    for (auto* o : observateurs_) o->apresAjout();
}

LigneBoite StockBoites::Retirer(int index) {
    for (auto* o : observateurs_) o->avantRetrait(index, index);
    // The row is moved out before the erase, so its record survives and ownership passes to the
    // caller.
    LigneBoite ligne = std::move(lignes_.at(static_cast<std::size_t>(index)));
    lignes_.erase(lignes_.begin() + index);
    for (auto* o : observateurs_) o->apresRetrait();
    return ligne;
}

void StockBoites::Deplacer(int depuis, int vers) {
    // Both indices must name existing rows. vers is the final position in the shortened vector.
    // For example, with rows A B C, Deplacer(0, 2) removes A to give B C, then inserts at 2 to
    // give B C A.
    if (depuis == vers || depuis < 0 || depuis >= Nombre() || vers < 0 || vers >= Nombre()) return;
    Inserer(vers, Retirer(depuis));
}

void StockBoites::ChangerIcone(int index, int icone) {
    if (index < 0 || index >= Nombre()) return;
    lignes_[static_cast<std::size_t>(index)].Icone = icone;
    for (auto* o : observateurs_) o->ligneChangee(index);
}

void StockBoites::ChangerColonne(int index, int colonne, const std::string& texte) {
    // Column 0, the name, is accepted here. Setting the same text sends no notification.
    if (index < 0 || index >= Nombre() || colonne < 0 || colonne >= NbColonnesBoite) return;
    auto& cellule = lignes_[static_cast<std::size_t>(index)].Colonnes[static_cast<std::size_t>(colonne)];
    if (cellule == texte) return;
    cellule = texte;
    for (auto* o : observateurs_) o->ligneChangee(index);
}

void StockBoites::RetirerObservateur(ObservateurStock* observateur) {
    // Removes every occurrence of the pointer, not only the first.
    std::erase(observateurs_, observateur);
}
