#pragma once
// Textes d'erreur des échanges avec un tableur ou un fichier CSV, pris dans la table numérotée.
#include <QString>

#include <initializer_list>
#include <string>

// Numéros des textes.
enum TexteTableur {
    TexteOuvertureImpossible = 90831,
    TextePasUnClasseur = 90832,
    TexteFichierTropGros = 90833,
    TexteZipIllisible = 90834,
    TextePartieTropGrosse = 90835,
    TexteXmlInvalide = 90836,
    TexteDtdRefusee = 90837,
    TexteTropDeLignes = 90838,
    TexteTropDeCellules = 90839,
    TexteFeuilleVide = 90840,
    TextePartieAbsente = 90841,
    TexteErreurLecture = 90842,
    TexteXlsIllisible = 90843,
    TexteLigneListeTropLongue = 90844,
    TexteCsvTropDeLignes = 90845,
    TexteCsvLigneTropLongue = 90846,
    TexteEcritureImpossible = 90847,
};

// Le texte `numero`, chaque "%1", "%2"... remplacé par la valeur de même rang, puis `suite`
// (un chemin, par exemple) ; octets Windows-1252.
std::string MessageTableur(TexteTableur numero, std::initializer_list<std::string> valeurs = {},
                           const std::string& suite = {});

// Une taille en clair : "64 Mo", "512 Ko", "100 octets".
std::string TexteTaille(std::size_t octets);

// Le chemin d'un fichier tel qu'il est montré dans un message.
std::string CheminMontre(const QString& chemin);
