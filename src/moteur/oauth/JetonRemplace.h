#pragma once
// Jeton de rafraîchissement remplacé par le serveur d'autorisation : il est gardé là où était le
// précédent, pour que la prochaine exécution du programme le retrouve.
#include "donnees/ParametresBoite.h"

#include <QString>
#include <string>

// Où garder le jeton d'une boîte (section, préfixe "") ou des réponses SMTP ("Tessaron", "SMTP").
struct LieuJeton {
    QString cheminParametres; // vide : rien n'est écrit dans le fichier
    std::string section;
    std::string prefixe;
    std::string entree; // entrée du service de secrets
    std::string masque; // mot de passe de démarrage pour le fichier ; vide : aucun
};

// Garde `jeton` au service de secrets quand le précédent y était, sinon (ou quand le service ne
// répond pas) brouillé dans le fichier, sous la clé <prefixe>OAuthSecours d'une section qui
// existe encore. `reglages` reçoit le jeton et l'endroit où il est désormais.
void GarderJetonRemplace(ReglagesOAuth& reglages, const std::string& jeton, const LieuJeton& lieu);
