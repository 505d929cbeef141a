#pragma once
// Recueil des cellules d'une feuille lues dans n'importe quel ordre, puis grille de sa plage
// utilisée : le plus petit rectangle qui tient toutes les cellules qui ont une valeur (une
// cellule en erreur en a une, son texte est vide).
//
// Les bornes sont tenues à mesure : une cellule à plus de `Lignes` lignes de la première ligne
// vue est une erreur ; une cellule à plus de `Colonnes` colonnes de la première colonne vue est
// laissée de côté (la plus à gauche ne peut que reculer : ce qui est laissé le reste à bon droit).
#include "Grille.h"

#include <cstdint>
#include <string>
#include <vector>

class RecueilCellules {
public:
    explicit RecueilCellules(const BornesLecture& bornes) : bornes_(bornes) {}

    enum class Issue {
        Gardee,
        HorsColonnes, // à droite des colonnes gardées : ignorée, la lecture continue
        Erreur        // borne dépassée : la lecture doit s'arrêter (Erreur() dit laquelle)
    };
    // Ligne et colonne à partir de 0 ; une cellule déjà vue à cette place est remplacée.
    Issue Ajouter(std::uint64_t ligne, std::uint64_t colonne, std::string texte);

    // Vide tant qu'aucune borne n'est dépassée ; sinon le texte de l'erreur, sans chemin.
    const std::string& Erreur() const { return erreur_; }
    bool Vide() const { return cellules_.empty(); }

    // La plage utilisée, ligne par ligne ; chaque ligne s'arrête à sa dernière cellule gardée.
    Grille Construire() const;

private:
    struct Cellule {
        std::uint64_t ligne;
        std::uint64_t colonne;
        std::string texte;
    };

    BornesLecture bornes_;
    std::vector<Cellule> cellules_;
    std::uint64_t ligneMin_ = UINT64_MAX;
    std::uint64_t ligneMax_ = 0;
    std::uint64_t colonneMin_ = UINT64_MAX;
    std::size_t texteTotal_ = 0;
    std::string erreur_;
};
