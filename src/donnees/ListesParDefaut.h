#pragma once
// Listes de filtres de départ, livrées avec le programme : un petit jeu d'expéditeurs et de
// sujets que l'utilisateur peut prendre au premier lancement puis adapter.
#include <QString>

// Ressources Qt qui contiennent les deux listes, au format des fichiers de listes.
inline constexpr const char* kRessourceExpediteursParDefaut = ":/Defaut.rej";
inline constexpr const char* kRessourceSujetsParDefaut = ":/Defaut.rjs";

// Ce qui a été copié.
struct ListesInstallees {
    bool Expediteurs = false; // dossier/nomBase.rej créé
    bool Sujets = false;      // dossier/nomBase.rjs créé
};

// Copie chaque liste de départ vers dossier/nomBase + ".rej" et ".rjs". Un fichier présent
// (quel qu'il soit, même un lien cassé) n'est jamais remplacé ; une copie inachevée est
// retirée ; l'échec d'une copie n'empêche pas l'autre.
ListesInstallees InstallerListesParDefaut(const QString& dossier, const QString& nomBase);
