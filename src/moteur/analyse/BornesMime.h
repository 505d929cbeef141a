#pragma once
// Borne de ce que l'analyseur MIME reçoit d'un message. L'analyseur tient en mémoire un objet de
// plusieurs centaines d'octets par bloc, par en-tête et par paramètre, si courte que soit la ligne
// qui le fait naître : un message fabriqué de quelques Mo de lignes "a:b" ou "--f" coûterait des
// Go. Les bornes laissent passer tout message ordinaire ; au-delà, seul le début du message est
// analysé.
#include <cstddef>
#include <string_view>

struct BornesMime {
    std::size_t Frontieres = 20000;  // lignes qui commencent par "--" (frontières possibles)
    std::size_t Entetes = 100000;    // lignes d'en-tête possibles (avec ":")
    std::size_t Parametres = 100000; // ";" dans les blocs d'en-tête possibles
};

// La longueur du début du texte (fins de ligne LF) à donner à l'analyseur : le texte entier, ou
// le texte coupé au début de la ligne qui dépasse une borne.
//
// Un bloc d'en-tête possible commence au début du texte et après chaque ligne "--..." ; il finit
// à la première ligne vide. Le bloc suivant est lui aussi un bloc d'en-tête possible (message
// joint) quand le bloc mentionne "message/", ou quand il suit une frontière sans "Content-Type"
// (bloc d'un condensé, message joint par défaut). Le compte est large : il ne manque aucun
// en-tête que l'analyseur lirait.
std::size_t LongueurAnalysable(std::string_view texte, const BornesMime& bornes = {});
