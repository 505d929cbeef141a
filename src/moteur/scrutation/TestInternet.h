#pragma once
// Accès au réseau avant une interrogation programmée, quand le réglage le demande.
#include "moteur/contexte/ContexteMoteur.h"

#include <functional>

// Ce que le système dit du réseau.
enum class EtatReseau {
    SansService,       // aucun service de connaissance du réseau n'a pu être chargé
    SansJoignabilite,  // le service ne sait pas dire si le réseau est joignable
    Deconnecte,
    Connecte           // joignable, ou état inconnu du service
};

// L'état du réseau selon QNetworkInformation.
EtatReseau LireEtatReseau();

// Vrai sans rien demander quand le test est désactivé ; sinon vrai tant que le système ne
// se déclare pas déconnecté. Sans service de connaissance du réseau, l'utilisateur est averti
// et le test échoue ; un seul de ces avertissements est ouvert à la fois (les minuteurs
// continuent de tourner pendant qu'il attend l'utilisateur).
bool TesterInternet(ContexteMoteur& contexte, const std::function<EtatReseau()>& lireEtat = LireEtatReseau);
