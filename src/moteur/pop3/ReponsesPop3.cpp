/*
 * Helpers for reading POP3 replies: keyword matching, splitting into words, strict decimal
 * numbers, "number value" list entries, and error messages quoting a reply in Windows-1252.
 */
#include "ReponsesPop3.h"

#include "donnees/Cp1252.h"

#include <algorithm>
#include <charconv>
#include <climits>

namespace reponses_pop3 {

namespace {

constexpr const char* kReponseInvalide = "Réponse invalide du serveur : ";
// Longueur de la réponse citée dans un message d'erreur.
constexpr std::size_t kLongueurCitation = 200;

} // namespace

std::string EnCp1252(const char* utf8) {
    return utf8VersCp1252(utf8);
}

// Only `mot` is folded to uppercase, so `motCle` must already be uppercase; lengths must match, so
// "pipelining" matches "PIPELINING" but "PIPELININGS" does not.
bool MotCle(std::string_view mot, std::string_view motCle) {
    return std::equal(mot.begin(), mot.end(), motCle.begin(), motCle.end(), [](char a, char b) {
        return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a) == b;
    });
}

std::vector<std::string_view> Mots(std::string_view ligne) {
    std::vector<std::string_view> resultat;
    std::size_t debut = 0;
    while (debut < ligne.size()) {
        // Runs of spaces and tabs never yield empty words: " a\t b" gives "a" and "b".
        debut = ligne.find_first_not_of(" \t", debut);
        if (debut == std::string_view::npos) break;
        const std::size_t fin = std::min(ligne.find_first_of(" \t", debut), ligne.size());
        resultat.push_back(ligne.substr(debut, fin - debut));
        debut = fin;
    }
    return resultat;
}

// Nombre décimal positif ou nul occupant tout le texte.
std::optional<long long> Nombre(std::string_view texte) {
    long long valeur = 0;
    const char* fin = texte.data() + texte.size();
    const auto [arret, erreur] = std::from_chars(texte.data(), fin, valeur);
    // A sign, trailing text or an out-of-range value makes the whole text invalid: "12a" and "-3"
    // give no value.
    if (texte.empty() || erreur != std::errc() || arret != fin || valeur < 0) return std::nullopt;
    return valeur;
}

bool IdentifiantValide(std::string_view mot) {
    return !mot.empty();
}

bool TailleValide(std::string_view mot) {
    return Nombre(mot).has_value();
}

// « numéro valeur » d'une ligne de liste UIDL / LIST, ou de la fin d'une réponse « +OK numéro valeur ».
std::optional<std::pair<int, std::string>> EntreeListe(std::string_view ligne,
                                                       bool (*valide)(std::string_view)) {
    const std::vector<std::string_view> champs = Mots(ligne);
    // Only the first two words count. The entry is rejected if the value fails `valide`, or if the
    // number is below 1 or above INT_MAX.
    if (champs.size() < 2 || !valide(champs[1])) return std::nullopt;
    const std::optional<long long> numero = Nombre(champs[0]);
    if (!numero || *numero < 1 || *numero > INT_MAX) return std::nullopt;
    return std::pair<int, std::string>(static_cast<int>(*numero), std::string(champs[1]));
}

std::string Citation(const std::string& ligne) {
    // The quoted reply is cut to 200 bytes.
    return EnCp1252(kReponseInvalide) + ligne.substr(0, kLongueurCitation);
}

} // namespace reponses_pop3
