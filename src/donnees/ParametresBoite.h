#pragma once
// Réglages d'une boîte aux lettres tels que sa section du fichier de paramètres les donne.
#include "FichierIni.h"

#include <string>
#include <vector>

// Hôte proposé quand la section n'en donne pas : un nom qui ne mène nulle part.
inline constexpr const char* kServeurPop3Defaut = "pop.serveur-a-renseigner.invalid";

// Authentification OAuth 2.0 d'une boîte (ou des réponses SMTP). Les clés de la section
// portent ces noms, préfixés par « SMTP » pour le panneau des réponses.
struct ReglagesOAuth {
    bool Actif = false;                 // Authentification=oauth2 (sinon « motdepasse »)
    std::string Fournisseur = "google"; // OAuthFournisseur : google, microsoft ou perso
    std::string Autorisation;           // OAuthAutorisation (perso) : adresse d'autorisation
    std::string Jeton;                  // OAuthJeton (perso) : adresse des jetons
    std::string Portees;                // OAuthPortees (perso) : portées séparées par des espaces
    std::string Client;                 // OAuthClient : remplace l'identifiant du préréglage
    // OAuthSecret : secret du client (celui d'une application de bureau, que certains serveurs
    // demandent avec l'identifiant) ; vide : PKCE seul. Brouillé dans le fichier.
    std::string Secret;
    // Jeton de rafraîchissement : gardé dans le service de secrets du bureau ; à défaut dans le
    // fichier (clé OAuthSecours), brouillé et masqué comme les mots de passe.
    std::string Rafraichissement;
    bool RafraichissementDansFichier = false;
};

// Lit et écrit les réglages OAuth sous le préfixe donné ("" pour une boîte, "SMTP" pour le
// panneau des réponses). Sans clé Authentification, l'authentification reste par mot de passe.
ReglagesOAuth LireReglagesOAuth(const FichierIni& ini, const std::string& section, const std::string& prefixe,
                                const std::string* motDePasseDemarrage);
void EcrireReglagesOAuth(FichierIni& ini, const std::string& section, const std::string& prefixe,
                         const ReglagesOAuth& r, const std::string& motDePasseDemarrage);

struct ParametresBoite {
    std::string Label; // nom de la section
    std::string Pop3ID = "maboite";
    std::string Pop3Mail = kServeurPop3Defaut;
    std::string PasseClair;
    int TimeOut = 25;
    int Port = 110;
    bool Ssl = false;
    bool Stls = false; // STLS sur une connexion ouverte en clair (port 110 d'ordinaire)
    int Intervalle = 300;
    std::string DestUnique;
    int TypeRejet = 2;
    int NatureRejet = 1;
    bool Demarrage = true;
    bool Apop = false;
    bool AppliqueRejets = true;
    std::string AuthServId; // serveur de confiance pour Authentication-Results ; vide : aucun
    // Authentification par OAuth 2.0 au lieu du mot de passe (USER/PASS ou APOP).
    ReglagesOAuth OAuth;
};

// Noms des sections de boîtes, dans l'ordre du fichier : toutes sauf "Tessaron" et "JokerPerso".
std::vector<std::string> SectionsBoites(const FichierIni& ini);

// Le texte du refus d'un nom de boîte que le fichier de paramètres ne saurait garder comme
// nom de section (vide, avec "[", "]" ou un caractère de contrôle, commençant par ";", commençant
// ou finissant par une espace), ou de l'un des noms réservés "Tessaron" et "JokerPerso" ; vide
// quand le nom est accepté.
std::string RefusLibelleBoite(const std::string& libelle);

// Le texte "Filtre destinataire" : le domaine puis ",partie" pour chaque destinataire ; vide
// sans domaine.
std::string ConstruireDestUnique(const std::string& domaine, const std::vector<std::string>& parties);

// Écrit les réglages de connexion qui s'ajoutent aux clés d'origine de la section (STLS,
// OAuth 2.0) ; appelé avec les autres écritures de la section, dans le même lot.
void EcrireConnexionBoite(FichierIni& ini, const std::string& section, const ParametresBoite& p,
                          const std::string& motDePasseDemarrage = {});

// Lit une section ; `motDePasseDemarrage` non nul quand la protection au démarrage est active
// (le mot de passe stocké est alors démasqué avant d'être débrouillé).
ParametresBoite LireParametresBoite(const FichierIni& ini, const std::string& section,
                                    const std::string* motDePasseDemarrage);
