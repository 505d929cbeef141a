/*
 * Builds notice rows, and makes names taken from messages or archives displayable by replacing
 * control bytes.
 */
#include "LigneAnalyse.h"

#include <algorithm>
#include <utility>

LigneAnalyse LigneAvis(std::string texte) {
    LigneAnalyse ligne;
    ligne.Contenu = std::move(texte);
    ligne.Avis = true;
    return ligne;
}

std::string NomAffichable(std::string nom) {
    std::replace_if(
        nom.begin(), nom.end(),
        [](char c) {
            const auto octet = static_cast<unsigned char>(c);
            // Bytes at or above 0x80 are kept, so multi-byte text passes through unchanged.
            return octet < 0x20 || octet == 0x7F;
        },
        '?');
    return nom;
}
