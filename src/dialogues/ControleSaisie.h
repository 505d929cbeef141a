#pragma once
// Contrôle d'un texte saisi ou collé avant qu'il aille dans le fichier de paramètres ou vers un
// serveur : ni caractère de contrôle, ni caractère que Windows-1252 ne sait pas tenir, pas plus
// de 255 octets, et aucun des caractères interdits pour ce champ.
#include <QString>
#include <string>

// Le texte du refus (octets Windows-1252), qui nomme le champ ; vide quand le texte est accepté.
// `interdits` : les caractères refusés en plus pour ce champ (l'espace y vaut tout blanc).
std::string RefusSaisie(const QString& texte, const QString& nomChamp, const QString& interdits = {});
