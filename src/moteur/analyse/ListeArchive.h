#pragma once
// Liste d'une archive zip tenue en mémoire, par libzip : une ligne par entrée, les archives
// imbriquées ouvertes et listées à leur tour jusqu'au niveau 20. Rien n'est écrit sur le disque.
//
// Une analyse ne décompresse que les archives imbriquées à ouvrir, chacune dans la limite d'une
// borne, et toutes ensemble dans la limite d'une autre ; le nombre d'entrées listées est borné
// aussi. Une borne atteinte est dite par une ligne d'avis, et la liste continue sans ce qui
// la dépasse.
#include "LigneAnalyse.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Niveau d'imbrication au-delà duquel une archive n'est plus ouverte, seulement listée.
inline constexpr int kNiveauMaxArchives = 20;

struct BornesArchives {
    std::uint64_t OctetsParArchive = 64ull << 20;  // une archive imbriquée, une fois extraite
    std::uint64_t OctetsParAnalyse = 256ull << 20; // toutes celles d'une analyse ensemble
    std::size_t EntreesParAnalyse = 20000;         // entrées listées dans une analyse
    // Entrées des répertoires des archives ouvertes en même temps (une archive et celles qui la
    // contiennent) : libzip tient chaque répertoire en mémoire.
    std::uint64_t EntreesOuvertes = 200000;
};

// Ce qu'une analyse a consommé de ses bornes : un par analyse, passé à chaque liste.
struct BudgetArchives {
    BornesArchives Bornes;
    std::uint64_t OctetsExtraits = 0;
    std::size_t EntreesListees = 0;
    bool ListeArretee = false;         // la borne des entrées est atteinte : plus rien n'est listé
    std::uint64_t EntreesOuvertes = 0; // entrées annoncées par les archives ouvertes
};

struct ResultatArchive {
    bool Reussi = true;
    int Code = 0;      // code d'erreur de libzip
    std::string Texte; // son explication (en anglais, celle de libzip)
    // Non nul : l'archive n'a pas été ouverte, son répertoire annonce ce nombre d'entrées, au-delà
    // de ce que les archives ouvertes peuvent encore tenir.
    std::uint64_t EntreesRefusees = 0;
};

// Ajoute à `sortie` les lignes de l'archive `octets`, ouverte au niveau `niveau` (0 pour une
// pièce jointe) : pour chaque entrée, "*Dézippé par Tessaron*", niveau + 1 fois ">", une espace
// et le nom, la taille décompressée. Une entrée dont le nom finit par "zip" (sans égard à la
// casse) est extraite et listée au niveau suivant tant que le niveau est sous 20 ; celle qui
// échoue donne une ligne d'avis (LigneEchecArchive) et la liste continue. Rend l'échec de
// l'ouverture ou de la lecture de cette archive ; les lignes déjà ajoutées restent.
ResultatArchive ListerArchive(std::string_view octets, int niveau, BudgetArchives& budget,
                              std::vector<LigneAnalyse>& sortie);

// "Impossible de dézipper 'nom'", puis le code et le texte de libzip ; ou, pour une archive au
// répertoire trop grand, le nombre d'entrées qu'elle annonce et son nom.
LigneAnalyse LigneEchecArchive(const std::string& nom, const ResultatArchive& echec);

// Vrai quand le nom finit par "zip", sans égard à la casse.
bool NomDArchive(std::string_view nom);
