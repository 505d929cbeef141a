#include "FinArchive.h"

#include <algorithm>

namespace {

// Fin de répertoire : signature, puis à 10 le nombre total d'entrées sur 16 bits.
constexpr std::string_view kFin("PK\x05\x06", 4);
constexpr std::size_t kTailleFin = 22;
constexpr std::size_t kCommentaireMax = 0xFFFF;
// Localisateur zip64, 20 octets juste avant la fin de répertoire : à 8 la position de la fin de
// répertoire zip64, dont le nombre total d'entrées est à 32 sur 64 bits.
constexpr std::string_view kLocalisateur("PK\x06\x07", 4);
constexpr std::size_t kTailleLocalisateur = 20;
constexpr std::string_view kFin64("PK\x06\x06", 4);
constexpr std::size_t kTailleFin64 = 56;

std::uint64_t entier(std::string_view octets, std::size_t position, std::size_t largeur) {
    std::uint64_t valeur = 0;
    for (std::size_t k = largeur; k-- > 0;)
        valeur = (valeur << 8) | static_cast<unsigned char>(octets[position + k]);
    return valeur;
}

std::uint64_t entreesZip64(std::string_view octets, std::size_t fin) {
    if (fin < kTailleLocalisateur) return 0;
    const std::size_t localisateur = fin - kTailleLocalisateur;
    if (octets.substr(localisateur, 4) != kLocalisateur) return 0;
    const std::uint64_t position = entier(octets, localisateur + 8, 8);
    if (position > octets.size() || octets.size() - position < kTailleFin64) return 0;
    const auto debut = static_cast<std::size_t>(position);
    return octets.substr(debut, 4) == kFin64 ? entier(octets, debut + 32, 8) : 0;
}

} // namespace

std::uint64_t EntreesAnnoncees(std::string_view octets) {
    if (octets.size() < kTailleFin) return 0;
    const std::size_t debut = octets.size() - std::min(octets.size(), kTailleFin + kCommentaireMax);
    std::uint64_t entrees = 0;
    for (std::size_t fin = octets.size() - kTailleFin + 1; fin-- > debut;) {
        if (octets.substr(fin, 4) != kFin) continue;
        entrees = std::max({entrees, entier(octets, fin + 10, 2), entreesZip64(octets, fin)});
    }
    return entrees;
}
