#pragma once
// Passage entre les listes de filtres (ou l'historique) et une grille de textes : grille à
// exporter, lignes d'une liste remplacées par une feuille importée, lignes ajoutées depuis un
// fichier CSV. Tout est en octets Windows-1252.
//
// Les cellules venues d'un fichier sont nettoyées comme l'écrivain des fichiers de listes nettoie
// les champs : virgule, guillemet, CR et LF deviennent des espaces ; la ligne en mémoire est donc
// celle qui sera enregistrée. Une ligne qui, écrite dans le fichier de la liste, dépasserait ce
// que sa lecture sait relire d'un seul tenant fait échouer l'opération : la liste ne change pas.
#include "Grille.h"
#include "LectureCsv.h"
#include "donnees/Filtres.h"

#include <string>
#include <string_view>
#include <vector>

// Longueur d'une ligne de liste (sans sa fin de ligne) que la lecture du fichier relit entière.
inline constexpr std::size_t kLongueurLigneListeMax = 1021;

// Un texte de cellule tel que le fichier de la liste le gardera.
std::string NettoyerCelluleListe(std::string texte);

// Longueur de la ligne que le fichier de la liste donnera pour ce filtre (champs et virgules).
std::size_t LongueurLigneFiltre(const structFiltre& filtre, bool avecChamp);

// Les lignes de la liste, chacune de toutes ses colonnes : motif, [champ,] avant, pendant,
// effectués, puis "A" pour un ami ou "R" pour un rejet ; sans ligne d'en-tête.
Grille GrilleDeFiltres(const ListeFiltres& liste);
// Les six colonnes de l'historique : date, expéditeur, sujet, À, Cc, boîte.
Grille GrilleDeHistorique(const ListeHisto& historique);

// Les filtres d'une feuille importée : chaque ligne de la grille donne un filtre, colonne par
// colonne ; les colonnes au-delà de celles de la liste sont laissées ; un ami quand la dernière
// colonne de la liste tient exactement "A". Les filtres ne sont ni réparés ni triés. Rend
// l'erreur (et `filtres` vide) quand une ligne serait trop longue ; vide sinon.
std::string FiltresDeGrille(const Grille& grille, bool avecChamp, std::vector<structFiltre>& filtres);

// Les filtres d'un texte CSV, rejets ou amis, complétés :
//  - le séparateur est `separateur` s'il est déjà choisi (non nul) pour cette liste, sinon il est
//    choisi d'après les deux premières lignes et rendu dans `separateur` quand l'insertion réussit ;
//  - les lignes vides et celles dont le motif est vide sont sautées (un motif exact vide
//    rejetterait tout message à l'expéditeur ou au sujet vide) ;
//  - un champ absent, ou vide, devient une espace ; la dernière colonne "R" ou "A" ; un `Avant`
//    qui commence par une espace ou "m" commence par "g", par "D" commence par "d" ; un
//    `Pendant` d'une seule espace devient "N " ; sur la liste des destinataires, `Champ` "L".
// Rend l'erreur (et `filtres` vide) pour trop de lignes ou une ligne trop longue ; vide sinon.
std::string FiltresDeCsv(std::string_view texte, bool avecChamp, bool amis, char& separateur,
                         std::vector<structFiltre>& filtres, const BornesCsv& bornes = {});
