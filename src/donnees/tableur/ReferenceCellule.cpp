/*
 * Parses A1-style references and bare row numbers into zero-based positions, rejecting anything
 * that lies outside the largest sheet.
 */
#include "ReferenceCellule.h"

namespace {

// Une lettre ASCII, en majuscule ; 0 pour tout autre octet.
char lettreColonne(char c) {
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    return c >= 'A' && c <= 'Z' ? c : 0;
}

} // namespace

std::optional<std::uint32_t> LireNumeroLigne(std::string_view numero) {
    // At most seven digits keeps the value under 10 000 000, so the uint32 cannot overflow.
    if (numero.empty() || numero.size() > 7) return std::nullopt;
    std::uint32_t valeur = 0;
    for (const char c : numero) {
        if (c < '0' || c > '9') return std::nullopt;
        valeur = valeur * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (valeur == 0 || valeur > kLignesFeuilleMax) return std::nullopt;
    return valeur - 1;
}

std::optional<PositionCellule> LireReference(std::string_view reference) {
    std::size_t lettres = 0;
    std::uint32_t colonne = 0;
    while (lettres < reference.size() && lettreColonne(reference[lettres])) {
        if (lettres == 3) return std::nullopt; // quatre lettres : au-delà de XFD
        const char c = lettreColonne(reference[lettres]);
        // Letters count in bijective base 26: "AA" gives 27, which is column 26, and "XFD" gives
        // 16 384, the last column.
        colonne = colonne * 26 + static_cast<std::uint32_t>(c - 'A' + 1);
        ++lettres;
    }
    if (lettres == 0 || colonne > kColonnesFeuilleMax) return std::nullopt;
    // Everything after the letters must be digits only, so "A1B" and "A$1" are rejected.
    const std::optional<std::uint32_t> ligne = LireNumeroLigne(reference.substr(lettres));
    if (!ligne) return std::nullopt;
    return PositionCellule{*ligne, colonne - 1};
}
