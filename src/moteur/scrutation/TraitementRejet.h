#pragma once
// Ce qui arrive à un message que le classement rejette : fenêtre d'interception pour les
// actions d et g, comptage des filtres, historique, suppression sur le serveur, réponse et bulle.
#include "moteur/contexte/ContexteMoteur.h"
#include "moteur/classement/Classer.h"
#include "moteur/entete/structMessage.h"

#include <string>

class ClientPop3;

// "Authentification : DMARC pass", "... none" : le verdict montré d'un message.
std::string TexteAuthentification(const VerdictAuthentification& v);

// Ajoute un au compteur de chaque ligne de rejet retenue ; rend le `Pendant` de la dernière
// (destinataire, sinon sujet, sinon expéditeur), vide sans ligne retenue.
std::string CompterFiltres(ListesFiltres& listes, const ResultatClassement& classement);

// Décision r, d ou g pour le message numéro `numeroServeur` de la session ; `supprimes` compte
// les messages supprimés depuis le début de la session (augmenté quand celui-ci l'est).
// `label` : le nom de la boîte de la session ; sa ligne est retrouvée par `client` au moment de
// la décompter.
void TraiterRejet(ContexteMoteur& contexte, ClientPop3& client, const std::string& label, const structMessage& message,
                  const ResultatClassement& classement, int numeroServeur, int& supprimes);
