#pragma once
// Ce que rend la lecture d'un classeur : une grille de textes en octets Windows-1252, ou une
// erreur à montrer telle quelle à l'utilisateur ; et les bornes qui gardent la lecture d'un
// fichier hostile courte et sa mémoire mesurée.
#include <cstddef>
#include <string>
#include <vector>

// Une ligne de la grille s'arrête à sa dernière cellule lue : les cellules au-delà sont vides.
using LigneGrille = std::vector<std::string>;
using Grille = std::vector<LigneGrille>;

struct LectureGrille {
    // La plage utilisée de la feuille, depuis sa première ligne et sa première colonne.
    Grille Cellules;
    // Vide quand la lecture a réussi.
    std::string Erreur;

    bool Reussie() const { return Erreur.empty(); }
};

struct BornesLecture {
    std::size_t TailleFichier = std::size_t{64} << 20; // classeur sur le disque
    std::size_t TaillePartie = std::size_t{64} << 20;  // une partie XML une fois décompressée
    std::size_t Lignes = 100000;                       // hauteur de la plage utilisée
    std::size_t Colonnes = 32;                         // colonnes gardées depuis la première de la plage
    std::size_t Cellules = 2000000;                    // cellules gardées
    std::size_t TexteTotal = std::size_t{64} << 20;    // octets de texte gardés, toutes cellules
    std::size_t TexteCellule = 32767;                  // caractères d'une cellule, comme un tableur
    std::size_t ChainesPartagees = 1000000;            // entrées de la table des chaînes d'un .xlsx
};
