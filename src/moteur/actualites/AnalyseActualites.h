#pragma once
// Page des actualités du site : lecture de ses trois balises (date des dernières nouvelles,
// dernière version publiée, page à ouvrir), comparaison des versions et numéro du jour.
// Sans fenêtre ni réseau : le téléchargement est l'affaire de la fenêtre principale.
#include <QDate>
#include <optional>
#include <string>
#include <string_view>

// Ce que la page annonce à l'utilisateur.
enum class AvisActualites { Aucun, DuNouveau, NouvelleVersion };

struct ResultatActualites {
    AvisActualites Avis = AvisActualites::Aucun;
    // Date des nouvelles lue (8 caractères au plus) ; vide quand la page n'en donne pas.
    std::string DateLue;
    // Valeur de la balise de la page à ouvrir, lue seulement quand il y a un avis.
    std::string Lien;
};

// Parcourt la page (octets tels que reçus) morceau par morceau — une ligne, ou une balise quand
// plusieurs tiennent sur une ligne : une date des nouvelles plus récente (comparée comme texte)
// que `dateActualites` donne « du nouveau » et arrête la lecture ; sinon la première version
// trouvée arrête la lecture, avec l'avis d'une nouvelle version quand elle est plus récente que
// `versionCourante`. Le lien est la première page à ouvrir de toute la page.
ResultatActualites AnalyserActualites(std::string_view page, std::string_view dateActualites,
                                      std::string_view versionCourante);

// Valeur d'une balise : ce qui suit "content=" et son guillemet ouvrant jusqu'au guillemet fermant
// (sans guillemet, jusqu'à un blanc ou ">"), blancs des bords retirés. Rien sans "content=".
std::optional<std::string> ValeurBalise(std::string_view morceau);

// Négatif, nul ou positif quand `a` est une version plus ancienne, la même ou plus récente que
// `b` : les suites de chiffres se comparent par leur valeur (3.10 après 3.9, 3.09 égale 3.9),
// le reste octet par octet ; une version qui en prolonge une autre est plus récente.
int ComparerVersions(std::string_view a, std::string_view b);

// Vrai pour une adresse web complète, http ou https avec un hôte : le seul genre de lien qu'une
// page téléchargée peut faire ouvrir.
bool LienOuvrable(std::string_view adresse);

// Jours entiers depuis le 30 décembre 1899 (le 1er janvier 1900 est le jour 2).
int NumeroJour(const QDate& date);
