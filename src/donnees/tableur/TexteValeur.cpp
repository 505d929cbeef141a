/*
 * Turns numeric and boolean cell values into text. Whole numbers are written without decimals, and
 * other numbers in their shortest round-trip form with a dot.
 */
#include "TexteValeur.h"

#include <charconv>
#include <cmath>

namespace {

// Au-delà, un double ne tient plus tous ses entiers : la forme la plus courte est plus juste.
constexpr double kEntierExactMax = 1e15;

bool estBlanc(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

std::string TexteNombre(double valeur) {
    if (!std::isfinite(valeur)) return {};
    // 12.0 gives "12". A whole number at or above 1e15 goes through to_chars instead: 1e15 gives
    // "1e+15".
    if (valeur == std::trunc(valeur) && std::fabs(valeur) < kEntierExactMax)
        return std::to_string(static_cast<long long>(valeur)); // -0.0 donne "0"
    char tampon[64];
    const auto [fin, erreur] = std::to_chars(tampon, tampon + sizeof tampon, valeur);
    if (erreur != std::errc()) return {};
    return std::string(tampon, fin);
}

std::string TexteNombre(std::string_view ecrit) {
    std::string_view nombre = ecrit;
    while (!nombre.empty() && estBlanc(nombre.front()))
        nombre.remove_prefix(1);
    while (!nombre.empty() && estBlanc(nombre.back()))
        nombre.remove_suffix(1);
    // from_chars ne prend pas de "+" en tête.
    if (!nombre.empty() && nombre.front() == '+') nombre.remove_prefix(1);
    double valeur = 0;
    const auto [fin, erreur] = std::from_chars(nombre.data(), nombre.data() + nombre.size(), valeur);
    // Blanks and a leading "+" are removed before parsing. " 7" gives "7", "1.2E1" gives "12", and
    // "abc" or "inf" are returned unchanged, blanks included.
    if (nombre.empty() || erreur != std::errc() || fin != nombre.data() + nombre.size() ||
        !std::isfinite(valeur))
        return std::string(ecrit);
    return TexteNombre(valeur);
}

std::string TexteBooleen(bool valeur) {
    return valeur ? "VRAI" : "FAUX";
}
