#pragma once
// Ce qu'imprime l'exécution sans fenêtre (« Tessaron --verifier ») : une ligne par message
// nouveau, le bilan, et le code de sortie qui en découle. Textes en octets Windows-1252.
#include "moteur/classement/Classer.h"
#include "moteur/contexte/InterfaceMoteur.h"
#include "moteur/entete/structMessage.h"

#include <QStringList>
#include <string>
#include <vector>

// Codes de sortie de l'exécution sans fenêtre (décrits dans README.md).
enum class CodeVerification {
    Reussie = 0,              // toutes les boîtes interrogées, tout enregistré
    BoiteEnEchec = 1,         // au moins une boîte n'a pas pu être interrogée jusqu'au bout
    Usage = 2,                // ligne de commande incorrecte
    DossierOccupe = 3,        // une autre copie de Tessaron tient le dossier de données
    DonneesInutilisables = 4, // mot de passe de démarrage, ou liste illisible : rien n'est fait
    EnregistrementEchoue = 5, // les listes ou l'historique n'ont pas pu être écrits
    Interrompue = 6           // SIGINT ou SIGTERM : arrêt après la boîte en cours, enregistré
};

struct OptionsVerification {
    bool RejeterSansDemander = false; // les rejets qui demandent d'abord sont faits sans demander
    std::string OptionInconnue;       // non vide : la ligne de commande est refusée
};

// Vrai quand la ligne de commande demande l'exécution sans fenêtre ("--verifier", ailleurs
// qu'en valeur de "--dossier") : à savoir avant de créer l'application.
bool VerificationDemandee(int argc, const char* const* argv);

// Les options qui suivent, une fois "--dossier DOSSIER" retiré.
OptionsVerification LireOptionsVerification(const QStringList& arguments);

// La décision du classement, en clair.
std::string TexteDecision(const ResultatClassement& c);

// Le filtre qui a décidé (son motif tel qu'enregistré, marque de mode comprise) ou la règle
// globale ; les motifs de l'expéditeur et du sujet quand tous deux à détruire ont fait rejeter
// d'office ; "-" quand rien n'a décidé. `lettreInexistant` : l'action réglée pour un
// expéditeur inexistant.
std::string CauseDecision(const ResultatClassement& c, char lettreInexistant);

// Ce qui a été fait du message sur le serveur.
std::string TexteSort(SortMessage sort, char decision, bool rejeterSansDemander);

// Une ligne de champs séparés par des tabulations ; les tabulations, fins de ligne et autres
// caractères de contrôle d'un champ deviennent des espaces : un message fait toujours une ligne.
std::string LigneChamps(const std::vector<std::string>& champs);

// `modele` où "%1", "%2"... sont remplacés par les valeurs, dans l'ordre.
std::string Remplir(std::string modele, const std::vector<std::string>& valeurs);

struct BilanVerification {
    int Boites = 0;
    int BoitesEnErreur = 0;
    int Nouveaux = 0;
    int Laisses = 0;   // acceptés, comptés, amis
    int Supprimes = 0; // supprimés du serveur
    int Gardes = 0;    // rejets gardés en attendant la décision de l'utilisateur
    bool Interrompue = false;
    bool EnregistrementEchoue = false;

    void Compter(SortMessage sort);
};

// Les lignes du bilan, séparées par "\n".
std::string TexteBilan(const BilanVerification& b);

CodeVerification CodeSortie(const BilanVerification& b);
