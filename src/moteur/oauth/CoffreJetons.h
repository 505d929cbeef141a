#pragma once
// Jetons de rafraîchissement dans le service de secrets du bureau (par QtKeychain : libsecret),
// une entrée par boîte, et une pour les réponses SMTP. Chaque opération attend sa fin dans une
// boucle locale, au plus quelques secondes : un service qui ne répond pas vaut un service absent.
#include "donnees/ParametresBoite.h"

#include <string>

enum class EtatCoffre { Fait, Absent, Indisponible };

struct ResultatCoffre {
    EtatCoffre etat = EtatCoffre::Indisponible;
    std::string jeton;  // Lire : le jeton trouvé
    std::string erreur; // Indisponible : ce que dit le service (octets Windows-1252)
};

// Nom d'entrée des jetons d'une boîte ou des réponses SMTP.
std::string EntreeCoffreBoite(const std::string& section);
std::string EntreeCoffreSmtp();

ResultatCoffre LireJetonCoffre(const std::string& entree, int delaiMs = 10'000);
ResultatCoffre EcrireJetonCoffre(const std::string& entree, const std::string& jeton, int delaiMs = 10'000);
// Effacer une entrée absente réussit (Absent).
ResultatCoffre EffacerJetonCoffre(const std::string& entree, int delaiMs = 10'000);

// Garde le jeton de rafraîchissement des réglages dans le service de secrets (un jeton vide efface
// l'entrée). Sans service de secrets, le jeton reste à écrire dans le fichier de réglages
// (RafraichissementDansFichier), brouillé : la fonction rend alors faux, pour que l'utilisateur
// en soit averti.
bool GarderRafraichissement(ReglagesOAuth& reglages, const std::string& entree);
// Complète des réglages lus dans le fichier par le jeton gardé dans le service de secrets
// (sans effet pour une boîte sans OAuth ou dont le jeton est dans le fichier).
void RetrouverRafraichissement(ReglagesOAuth& reglages, const std::string& entree);
// Le jeton d'une boîte renommée passe de l'ancienne entrée à la nouvelle, l'ancienne étant effacée
// une fois la nouvelle écrite ; faute de service de secrets, il reste à écrire dans le fichier
// (RafraichissementDansFichier). Sans effet pour une boîte sans OAuth ou dont le jeton est dans
// le fichier.
void RenommerJetonCoffre(ReglagesOAuth& reglages, const std::string& ancienne, const std::string& nouvelle);
// Efface l'entrée d'une boîte supprimée (sans effet quand son jeton est dans le fichier).
void OublierJetonCoffre(const ReglagesOAuth& reglages, const std::string& entree);
