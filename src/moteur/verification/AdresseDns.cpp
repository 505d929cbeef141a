#include "AdresseDns.h"

namespace {

bool estChiffre(char c) { return c >= '0' && c <= '9'; }

// Un nombre de l'adresse : un à trois chiffres décimaux (zéros initiaux compris), au plus 255 ;
// -1 sinon.
int nombreLu(const std::string& nombre) {
    if (nombre.empty() || nombre.size() > 3) return -1;
    int valeur = 0;
    for (char c : nombre) {
        if (!estChiffre(c)) return -1;
        valeur = valeur * 10 + (c - '0');
    }
    return valeur <= 255 ? valeur : -1;
}

} // namespace

std::optional<std::string> LireAdresseDns(const std::string& texte) {
    const std::size_t debut = texte.find_first_not_of(" \t");
    if (debut == std::string::npos) return std::string();
    // Safe only because `debut` was found: a non-blank character exists, so find_last_not_of also
    // succeeds.
    const std::string adresse = texte.substr(debut, texte.find_last_not_of(" \t") - debut + 1);
    std::string lue;
    int nombres = 0;
    std::size_t depart = 0;
    for (;;) {
        const std::size_t point = adresse.find('.', depart);
        const int valeur = nombreLu(adresse.substr(depart, point - depart));
        // An empty piece, as in "1..2.3" or a trailing dot, fails here. So does a fifth piece.
        if (valeur < 0 || ++nombres > 4) return std::nullopt;
        lue += (nombres > 1 ? "." : "") + std::to_string(valeur);
        if (point == std::string::npos) break;
        depart = point + 1;
    }
    if (nombres != 4) return std::nullopt;
    return lue;
}
