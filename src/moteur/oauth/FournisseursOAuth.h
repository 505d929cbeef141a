#pragma once
// Adresses, portées et identifiant de client d'un serveur d'autorisation OAuth 2.0 : préréglages
// connus (Google, Microsoft) ou saisis par l'utilisateur (« perso »).
#include "donnees/ParametresBoite.h"

#include <string>

struct AdressesOAuth {
    std::string Autorisation; // point d'accès d'autorisation (navigateur)
    std::string Jeton;        // point d'accès des jetons
    std::string Portees;      // séparées par des espaces
    std::string Client;       // identifiant du client ; vide : à renseigner par l'utilisateur
    std::string Secret;       // secret du client ; vide : aucun (PKCE seul)
};

// Les adresses à employer : celles du préréglage, l'identifiant de client réglé remplaçant le
// sien ; pour « perso », celles des réglages.
AdressesOAuth AdressesDe(const ReglagesOAuth& reglages);

// Délai d'attente de la réponse du point d'accès des jetons, en secondes.
constexpr int kDelaiJetonOAuth = 30;

// Les fournisseurs, dans l'ordre où les fenêtres les proposent.
inline constexpr const char* kFournisseursOAuth[] = {"google", "microsoft", "perso"};
constexpr int kFournisseurPerso = 2;

// Rang d'un fournisseur dans cet ordre (Google pour un nom inconnu), et nom d'un rang.
int IndexFournisseur(const std::string& fournisseur);
const char* NomFournisseur(int index);

// Ce qui manque à une saisie OAuth : un identifiant de client, et pour un fournisseur
// personnalisé des adresses d'autorisation et de jeton utilisables (HTTPS, ou HTTP sur la
// boucle locale).
enum class FauteSaisieOAuth { Aucune, Client, Autorisation, Jeton };
FauteSaisieOAuth VerifierSaisieOAuth(const std::string& client, bool perso, const std::string& autorisation,
                                     const std::string& jeton);
