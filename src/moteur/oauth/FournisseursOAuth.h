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
