#pragma once
// Lecture des sons : fichiers par leur chemin, sons système pris dans le thème de sons du bureau.
// Rien n'attend la fin d'un son ; sans carte son ni serveur audio, rien n'est joué et rien n'est
// signalé à l'utilisateur (le code rendu sert au journal de débogage).
#include "moteur/contexte/InterfaceMoteur.h"

#include <cstdint>
#include <string>

struct ca_context;

class Sons {
public:
    Sons() = default;
    ~Sons();
    Sons(const Sons&) = delete;
    Sons& operator=(const Sons&) = delete;

    // Joue le fichier nommé (octets Windows-1252) ; un nom vide joue le son système donné.
    // Rend 0 quand le son est parti, sinon un code d'erreur négatif de la bibliothèque de sons.
    int Jouer(const std::string& fichierCp1252, SonSysteme systeme);

    // Texte d'un code rendu par Jouer, pour le journal de débogage.
    static std::string TexteErreur(int code);

private:
    // Ouvre le contexte au premier besoin ; un échec est retenté à la lecture suivante
    // (un serveur audio a pu démarrer entre-temps).
    int ouvrir();

    ca_context* contexte_ = nullptr;
    std::uint32_t numeroLecture_ = 0;
};
