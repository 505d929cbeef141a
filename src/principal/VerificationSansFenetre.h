#pragma once
// Exécution sans fenêtre (« Tessaron --verifier ») : pour cron, les serveurs et les contrôles.
// Aucun écran n'est nécessaire : l'application est une QCoreApplication. Le dossier de données
// est chargé comme au démarrage, chaque boîte est interrogée une fois par le moteur du
// programme, chaque message nouveau donne une ligne, puis les listes et l'historique sont
// enregistrés comme à la sortie du programme.
#include "CompteRenduVerification.h"

// À appeler à la place de toute autre application quand VerificationDemandee(argc, argv) ;
// rend le code de sortie (CodeVerification).
int ExecuterVerification(int argc, char** argv);
