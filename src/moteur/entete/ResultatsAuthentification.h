#pragma once
// Ce que le serveur qui a reçu le message dit de son expéditeur : les résultats SPF, DKIM et
// DMARC de l'en-tête Authentication-Results. Seul compte celui qu'écrit le serveur du
// fournisseur de la boîte (son identifiant, donné par l'utilisateur) : un en-tête plus bas peut
// avoir été écrit par l'expéditeur lui-même.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class Verdict { Aucun, Reussi, Echoue };

struct VerdictAuthentification {
    Verdict Dmarc = Verdict::Aucun;
    Verdict Dkim = Verdict::Aucun;
    Verdict Spf = Verdict::Aucun;

    // Le verdict montré : DMARC, sinon DKIM, sinon SPF (le premier qui dit quelque chose).
    Verdict Global() const;
    // "DMARC", "DKIM" ou "SPF" selon la méthode qui donne le verdict montré ; vide sans verdict.
    std::string Methode() const;
    // "pass", "fail" ou "none".
    std::string Texte() const;
    bool Authentifie() const { return Global() == Verdict::Reussi; }
};

// Un en-tête Authentication-Results lu : l'identifiant du serveur qui l'a écrit et, pour chaque
// méthode, son résultat (noms en minuscules, commentaires retirés).
struct ResultatsAuthentification {
    std::string AuthServId;
    std::vector<std::pair<std::string, std::string>> Resultats;  // méthode -> résultat
};

// Lit la valeur d'un en-tête (dépliée). Rien quand elle est illisible ou sans identifiant.
std::optional<ResultatsAuthentification> LireResultatsAuthentification(std::string_view valeur);

// Les valeurs des en-têtes Authentication-Results du bloc d'en-tête (lignes brutes, dans l'ordre),
// dépliées, du plus haut au plus bas.
std::vector<std::string> ValeursAuthenticationResults(const std::vector<std::string>& lignes);

// Le verdict du plus haut en-tête écrit par ce serveur (identifiant comparé sans casse) ; aucun
// verdict quand l'identifiant de confiance est vide ou qu'aucun en-tête n'est de lui.
VerdictAuthentification VerdictDeConfiance(const std::vector<std::string>& lignes, std::string_view authServId);
