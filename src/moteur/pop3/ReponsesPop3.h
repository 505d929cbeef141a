#pragma once
// Lecture des réponses d'un serveur POP3 : mots, nombres, entrées des listes UIDL et LIST.
// Textes en octets Windows-1252.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace reponses_pop3 {

std::string EnCp1252(const char* utf8);
// Les mots d'une ligne, séparés par des espaces ou des tabulations.
std::vector<std::string_view> Mots(std::string_view ligne);
// Le mot est ce mot-clé (écrit en majuscules), sans tenir compte de la casse.
bool MotCle(std::string_view mot, std::string_view motCle);
// Nombre décimal positif ou nul occupant tout le texte.
std::optional<long long> Nombre(std::string_view texte);
bool IdentifiantValide(std::string_view mot);
bool TailleValide(std::string_view mot);
// « numéro valeur » d'une ligne de liste UIDL / LIST, ou de la fin d'une réponse « +OK numéro valeur ».
std::optional<std::pair<int, std::string>> EntreeListe(std::string_view ligne,
                                                       bool (*valide)(std::string_view));
// « Réponse invalide du serveur : » suivi du début de la ligne.
std::string Citation(const std::string& ligne);

} // namespace reponses_pop3
