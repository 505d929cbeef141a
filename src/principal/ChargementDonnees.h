#pragma once
// Chargement des données du programme, commun à la fenêtre principale et à l'exécution sans
// fenêtre : réglages globaux, boîtes, jokers, listes de filtres, historique et serveur DNS.
// Rien ici ne crée de fenêtre.
#include "donnees/DossierDonnees.h"
#include "donnees/FichierIni.h"
#include "donnees/FichiersListes.h"
#include "moteur/contexte/EtatProgramme.h"
#include "moteur/contexte/InterfaceMoteur.h"
#include "moteur/stock/Boites.h"
#include "moteur/stock/ChargerBoites.h"

#include <string>

// Réglages globaux lus dans le fichier, contexte TLS et ports SMTP réservés aux essais
// (TESSARON_PORT_SONDE_SMTP, TESSARON_PORT_REPONSE_SMTP).
void PreparerEtat(EtatProgramme& etat, const FichierIni& ini);

// Boîtes (mots de passe démasqués par le mot de passe de démarrage quand il y en a un), jokers
// perso et tables de correspondance des motifs.
void ChargerBoitesEtJokers(EtatProgramme& etat, const FichierIni& ini, StockBoites& boites,
                           const ContexteCreationBoite& creation);

// Listes de filtres et historique, sons dont le fichier manque oubliés, serveur DNS des réglages.
// Les étapes du chargement vont au panneau 1 de `ui`, un serveur DNS ignoré à son historique
// d'état ; une erreur de lecture va à `erreur`.
void ChargerListesEtDns(EtatProgramme& etat, const DossierDonnees& dossier, InterfaceMoteur& ui,
                        const RappelErreur& erreur);
