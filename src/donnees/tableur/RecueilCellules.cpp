/*
 * Ajouter checks each cell against the bounds tracked so far and stores the cells in arrival
 * order. Construire then lays them out in a grid offset by the smallest row and column.
 */
#include "RecueilCellules.h"

#include "MessagesTableur.h"

#include <algorithm>

RecueilCellules::Issue RecueilCellules::Ajouter(std::uint64_t ligne, std::uint64_t colonne,
                                                std::string texte) {
    // Once an error is set, every later call returns Erreur without storing anything.
    if (!erreur_.empty()) return Issue::Erreur;
    // Measured from the leftmost column seen so far, where UINT64_MAX means none yet. With
    // Colonnes 10 and leftmost column 3, column 12 is kept and column 13 is not.
    if (colonneMin_ != UINT64_MAX && colonne >= colonneMin_ && colonne - colonneMin_ >= bornes_.Colonnes)
        return Issue::HorsColonnes;
    const std::uint64_t haut = std::min(ligneMin_, ligne);
    const std::uint64_t bas = std::max(ligneMax_, ligne);
    // The span includes the new cell: with Lignes 100, rows 0 and 99 pass, and row 100 fails. The
    // first cell always passes.
    if (!cellules_.empty() && bas - haut >= bornes_.Lignes) {
        erreur_ = MessageTableur(TexteTropDeLignes, {std::to_string(bornes_.Lignes)});
        return Issue::Erreur;
    }
    // The limit is checked as a subtraction so that texteTotal_ plus the size cannot overflow.
    if (cellules_.size() >= bornes_.Cellules || texte.size() > bornes_.TexteTotal - texteTotal_) {
        erreur_ = MessageTableur(TexteTropDeCellules);
        return Issue::Erreur;
    }
    ligneMin_ = haut;
    ligneMax_ = bas;
    colonneMin_ = std::min(colonneMin_, colonne);
    texteTotal_ += texte.size();
    cellules_.push_back({ligne, colonne, std::move(texte)});
    return Issue::Gardee;
}

Grille RecueilCellules::Construire() const {
    Grille grille;
    if (cellules_.empty()) return grille;
    grille.resize(static_cast<std::size_t>(ligneMax_ - ligneMin_ + 1));
    // Dans l'ordre de lecture : une cellule vue deux fois garde sa dernière valeur.
    for (const Cellule& c : cellules_) {
        const std::uint64_t decalage = c.colonne - colonneMin_;
        if (decalage >= bornes_.Colonnes) continue; // gardée avant que la première colonne recule
        LigneGrille& ligne = grille[static_cast<std::size_t>(c.ligne - ligneMin_)];
        const auto position = static_cast<std::size_t>(decalage);
        // Each row grows only as far as its rightmost kept cell, and any gaps stay as empty
        // strings.
        if (ligne.size() <= position) ligne.resize(position + 1);
        ligne[position] = c.texte;
    }
    return grille;
}
