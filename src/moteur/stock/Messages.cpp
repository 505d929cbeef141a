/*
 * Keeps the lines of the message list and two lookup tables in step with it: a multimap from
 * identifier to line, and a map from line to its current position. Each line sits behind a
 * unique_ptr, so its address stays the same while the vector is reordered or shrunk, and both
 * tables key on that address. Every change tells each observer, and additions, removals and
 * reorders do so both before and after. Removals and sorts renumber the position table once the
 * vector has settled.
 */
#include "Messages.h"

#include "donnees/Casse1252.h"
#include "moteur/pop3/ClientPop3.h"

#include <algorithm>

namespace {


// False when `a` is null, which happens once the QPointer's client has been destroyed. Otherwise
// true for the same object, or for a host equal without regard to case with an identical user
// name.
bool memeCompte(const ClientPop3* a, const ClientPop3& b) {
    return a && (a == &b || (MemeTexteSansCasse(a->Host, b.Host) && a->UserName == b.UserName));
}

} // namespace

void StockMessages::indexerUidl(const LigneMessage* ligne) {
    parUidl_.emplace(ligne->Colonnes[ColUidl], ligne);
}

// Several lines may carry the same identifier, so only the entry pointing at this line is erased,
// and the scan stops at that first match.
void StockMessages::desindexerUidl(const LigneMessage* ligne) {
    auto [debut, fin] = parUidl_.equal_range(ligne->Colonnes[ColUidl]);
    for (auto it = debut; it != fin; ++it) {
        if (it->second == ligne) {
            parUidl_.erase(it);
            return;
        }
    }
}

// Positions below `depuis` are left untouched. Only lines from `depuis` up to the end get their
// new index.
void StockMessages::renumeroter(std::size_t depuis) {
    for (std::size_t i = depuis; i < lignes_.size(); ++i) indexDe_[lignes_[i].get()] = static_cast<int>(i);
}

int StockMessages::Ajouter(LigneMessage ligne) {
    const int index = Nombre();
    // The new line's index equals the current count, so observers are told the single-row range
    // [index, index] before it exists.
    for (auto* o : observateurs_) o->avantAjout(index, index);
    lignes_.push_back(std::make_unique<LigneMessage>(std::move(ligne)));
    indexDe_[lignes_.back().get()] = index;
    indexerUidl(lignes_.back().get());
    for (auto* o : observateurs_) o->apresAjout();
    return index;
}

void StockMessages::ChangerColonne(int index, int colonne, const std::string& texte) {
    if (index < 0 || index >= Nombre() || colonne < 0 || colonne >= NbColonnesMessage) return;
    LigneMessage& ligne = *lignes_[static_cast<std::size_t>(index)];
    auto& cellule = ligne.Colonnes[static_cast<std::size_t>(colonne)];
    if (cellule == texte) return;
    // The identifier entry is keyed by the old text, so it must be removed before the cell is
    // overwritten. Otherwise a stale key would still lead to this line.
    if (colonne == ColUidl) desindexerUidl(&ligne);
    cellule = texte;
    if (colonne == ColUidl) indexerUidl(&ligne);
    for (auto* o : observateurs_) o->ligneChangee(index);
}

void StockMessages::ChangerIcone(int index, int icone) {
    if (index < 0 || index >= Nombre()) return;
    LigneMessage& ligne = *lignes_[static_cast<std::size_t>(index)];
    if (ligne.Icone == icone) return;
    ligne.Icone = icone;
    for (auto* o : observateurs_) o->ligneChangee(index);
}

// The multimap gives no order, so the smallest matching index is kept. If rows 4 and 2 both match,
// the result is 2.
int StockMessages::TrouverMessage(const std::string& uidl, const ClientPop3& client) const {
    int trouve = -1;
    auto [debut, fin] = parUidl_.equal_range(uidl);
    for (auto it = debut; it != fin; ++it) {
        if (!memeCompte(it->second->Client.data(), client)) continue;
        const int index = indexDe_.at(it->second);
        if (trouve < 0 || index < trouve) trouve = index;
    }
    return trouve;
}

MessageDesigne StockMessages::Designer(int index) const {
    const LigneMessage& ligne = Ligne(index);
    return {ligne.Colonnes[ColUidl], ligne.Client};
}

// This matches by client object identity, not by host and user as TrouverMessage does. A null
// client, meaning its box is gone, gives -1 at once.
int StockMessages::Retrouver(const MessageDesigne& message) const {
    if (!message.Client) return -1;
    int trouve = -1;
    auto [debut, fin] = parUidl_.equal_range(message.Uidl);
    for (auto it = debut; it != fin; ++it) {
        if (it->second->Client != message.Client) continue;
        const int index = indexDe_.at(it->second);
        if (trouve < 0 || index < trouve) trouve = index;
    }
    return trouve;
}

void StockMessages::RetirerSi(const std::function<bool(const LigneMessage&)>& aRetirer) {
    // Du bas vers le haut, un bloc de lignes contiguës à la fois.
    std::size_t fin = lignes_.size();
    std::size_t plusBasRetire = lignes_.size();
    while (fin > 0) {
        if (!aRetirer(*lignes_[fin - 1])) {
            --fin;
            continue;
        }
        // Example with six rows where rows 1, 2 and 4 are to go: first block [4,4], then the scan
        // reaches row 2 and extends down to row 1, giving block [1,2]. Working bottom-up keeps the
        // lower positions valid while each block is erased.
        std::size_t debut = fin - 1;
        while (debut > 0 && aRetirer(*lignes_[debut - 1])) --debut;
        for (auto* o : observateurs_) o->avantRetrait(static_cast<int>(debut), static_cast<int>(fin - 1));
        for (std::size_t i = debut; i < fin; ++i) {
            desindexerUidl(lignes_[i].get());
            indexDe_.erase(lignes_[i].get());
        }
        lignes_.erase(lignes_.begin() + static_cast<std::ptrdiff_t>(debut),
                      lignes_.begin() + static_cast<std::ptrdiff_t>(fin));
        // Ends as the lowest removed position. If nothing was removed it stays at the size, and
        // the final renumbering does nothing.
        plusBasRetire = debut;
        for (auto* o : observateurs_) o->apresRetrait();
        fin = debut;
    }
    // Les index des lignes restantes sont remis à jour une seule fois, à la fin.
    renumeroter(plusBasRetire);
}

// After the sort, nouvelleLigne[i] is the new row of the line that was at row i. For example,
// reversing three rows gives {2,1,0}.
void StockMessages::Trier(const std::function<bool(const LigneMessage&, const LigneMessage&)>& avant) {
    for (auto* o : observateurs_) o->avantReorganisation();
    std::vector<const LigneMessage*> avantTri;
    avantTri.reserve(lignes_.size());
    for (const auto& ligne : lignes_) avantTri.push_back(ligne.get());
    std::stable_sort(lignes_.begin(), lignes_.end(),
                     [&avant](const std::unique_ptr<LigneMessage>& a, const std::unique_ptr<LigneMessage>& b) {
                         return avant(*a, *b);
                     });
    renumeroter(0);
    std::vector<int> nouvelleLigne;
    nouvelleLigne.reserve(avantTri.size());
    for (const LigneMessage* ligne : avantTri) nouvelleLigne.push_back(indexDe_.at(ligne));
    for (auto* o : observateurs_) o->apresReorganisation(nouvelleLigne);
}

void StockMessages::Vider() {
    // Every row forms one contiguous block, so observers get a single avantRetrait(0, n-1). An
    // empty list notifies nothing.
    RetirerSi([](const LigneMessage&) { return true; });
}

void StockMessages::RetirerObservateur(ObservateurStock* observateur) {
    // Removes every occurrence of the pointer, not only the first.
    std::erase(observateurs_, observateur);
}
