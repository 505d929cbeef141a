#pragma once
// État d'une connexion du client POP3 : accueil, listes UIDL et LIST, demandes anticipées.
#include "ClientPop3.h"
#include "ReponsesPop3.h"

#include <cstddef>
#include <deque>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// Valeurs par numéro de message tirées de UIDL ou LIST, pour la connexion en cours.
struct ClientPop3::Liste {
    bool (*valide)(std::string_view);
    std::unordered_map<int, std::string> valeurs;
    bool chargee = false; // la liste complète a été lue
    bool refusee = false; // le serveur refuse la liste complète : un numéro à la fois

    void oublier() {
        valeurs.clear();
        chargee = refusee = false;
    }
};

// Demandes TOP envoyées d'avance et réponses lues avant que TopSync ne les demande.
struct ClientPop3::Anticipation {
    enum class Capacite { Inconnue, Oui, Non };

    struct Reponse {
        int numero = 0;
        int lignes = 0;
        bool ok = false;
        std::string erreur;             // ligne « -ERR » quand le serveur a refusé
        std::vector<std::string> corps; // lignes reçues, points doublés retirés
    };

    Capacite pipelining = Capacite::Inconnue;
    std::deque<std::pair<int, int>> annonces; // (numéro, lignes) dont la réponse n'est pas lue
    std::vector<Reponse> lues;                // réponses lues d'avance, dans l'ordre
    std::size_t octetsLus = 0;                // taille des corps gardés dans `lues`

    void oublier() {
        pipelining = Capacite::Inconnue;
        annonces.clear();
        lues.clear();
        octetsLus = 0;
    }
};

struct ClientPop3::Etat {
    std::string accueil;
    bool capaLue = false;               // CAPA demandé sur cette connexion (depuis STLS)
    std::vector<std::string> capacites; // lignes de la réponse à CAPA
    Liste uidl{reponses_pop3::IdentifiantValide, {}};
    Liste tailles{reponses_pop3::TailleValide, {}};
    Anticipation anticipation;
};
