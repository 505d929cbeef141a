#pragma once
// Références de cellules d'un classeur : "A1", "AA12", "XFD1048576".
#include <cstdint>
#include <optional>
#include <string_view>

struct PositionCellule {
    std::uint32_t Ligne = 0;   // à partir de 0
    std::uint32_t Colonne = 0; // à partir de 0 : A = 0, Z = 25, AA = 26
};

// Plus grande feuille d'un tableur : 1 048 576 lignes, 16 384 colonnes (A à XFD).
inline constexpr std::uint32_t kLignesFeuilleMax = 1048576;
inline constexpr std::uint32_t kColonnesFeuilleMax = 16384;

// Lettres de colonne (majuscules ou minuscules) puis numéro de ligne à partir de 1, sans "$" ni
// blanc ; rien pour une référence mal faite ou hors de la plus grande feuille.
std::optional<PositionCellule> LireReference(std::string_view reference);

// Numéro de ligne seul ("12" -> 11) ; rien hors de 1 à 1 048 576.
std::optional<std::uint32_t> LireNumeroLigne(std::string_view numero);
