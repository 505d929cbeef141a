#pragma once
// Ce qui arrive à un message nouveau trouvé par une session : il est classé puis listé.
#include "moteur/contexte/ContexteMoteur.h"
#include "moteur/classement/Classer.h"
#include "moteur/entete/structMessage.h"

#include <string>

class ClientPop3;

// Classe le message de la boîte de `client` (nommée `label`) puis le liste ; `supprimes` compte
// les messages supprimés sur le serveur pendant la session. La boîte est celle de la session,
// retrouvée par son client après chaque attente : l'utilisateur peut déplacer les boîtes
// pendant la vérification de l'expéditeur ou la fenêtre d'interception.
void TraiterNouveauMessage(ContexteMoteur& contexte, ClientPop3& client, const std::string& label,
                           structMessage& message, int& supprimes);

// Ajoute la ligne du message à la liste, avec ses marques et son icône (rien pour un ami
// quand les amis ne sont pas affichés).
void ListerMessage(ContexteMoteur& contexte, ClientPop3& client, const std::string& label,
                   const structMessage& message, const ResultatClassement& classement);
