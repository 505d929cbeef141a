#include "ConvertisseurJeux.h"

#include "donnees/Conversion1252.h"
#include "donnees/Cp1252.h"

#include <algorithm>
#include <array>

namespace {

// Au-delà, ce n'est pas un nom de jeu (les plus longs connus font une quarantaine de caractères).
constexpr std::size_t kLongueurNomMax = 64;

char majusculeAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool caractereDeNom(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == ':' ||
           c == '+';
}

bool memeNom(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return majusculeAscii(x) == majusculeAscii(y); });
}

// Noms que Qt donne aux jeux dont les octets se prennent pour du Windows-1252 tels quels.
constexpr std::array<std::string_view, 3> kJeuxAnsi = {"windows-1252", "ISO-8859-1", "US-ASCII"};

// Chaque suite d'octets se décode seule : le décodeur repart de son état initial (un jeu à états
// comme ISO-2022-JP ne reste pas dans le mode où la suite précédente l'a laissé). Pour une séquence
// invalide, ICU écrit U+FFFD, ou U+001A (SUB) dans certains jeux : les deux donnent "?".
std::string parDecodeur(QStringDecoder& decodeur, std::string_view octets) {
    decodeur.resetState();
    const QByteArrayView vue(octets.data(), static_cast<qsizetype>(octets.size()));
    std::string resultat = versCp1252(decodeur.decode(vue));
    std::replace(resultat.begin(), resultat.end(), '\x1A', '?');
    return resultat;
}

} // namespace

ConvertisseurJeux::Jeu& ConvertisseurJeux::trouver(std::string_view jeu) {
    std::string nom(jeu);
    std::transform(nom.begin(), nom.end(), nom.begin(), majusculeAscii);
    const auto connu = std::find_if(jeux_.begin(), jeux_.end(), [&](const Jeu& j) { return j.nom == nom; });
    if (connu != jeux_.end()) return *connu;

    Jeu& nouveau = jeux_.emplace_back();
    nouveau.nom = std::move(nom);
    const std::string& n = nouveau.nom;
    // "Locale" et "System" désignent chez Qt le jeu de la machine : ce n'est pas un jeu déclaré.
    if (n.empty() || n.size() > kLongueurNomMax || !std::all_of(n.begin(), n.end(), caractereDeNom) ||
        QStringConverter::encodingForName(n.c_str()) == QStringConverter::System)
        return nouveau;
    nouveau.decodeur = std::make_unique<QStringDecoder>(n.c_str(), QStringConverter::Flag::Stateless);
    if (!nouveau.decodeur->isValid()) return nouveau;
    const char* nomDonne = nouveau.decodeur->name();
    const std::string_view nomQt = nomDonne ? nomDonne : "";
    const auto estNomQt = [&](std::string_view a) { return memeNom(nomQt, a); };
    if (estNomQt("UTF-8")) nouveau.genre = Genre::Utf8;
    else if (std::any_of(kJeuxAnsi.begin(), kJeuxAnsi.end(), estNomQt)) nouveau.genre = Genre::Ansi;
    else nouveau.genre = Genre::Decodeur;
    return nouveau;
}

std::string ConvertisseurJeux::VersAnsi(std::string_view jeu, std::string_view octets) {
    Jeu& j = trouver(jeu);
    switch (j.genre) {
    case Genre::Utf8:
        return Utf8VersAnsi(octets);
    case Genre::Decodeur:
        return parDecodeur(*j.decodeur, octets);
    case Genre::Ansi:
    case Genre::Inconnu:
        break;
    }
    return std::string(octets);
}
