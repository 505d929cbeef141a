#pragma once
// Index des listes de filtres : les lignes qui peuvent correspondre à un texte, trouvées sans
// parcourir toute la liste. L'index ne décide rien : il rend un sur-ensemble des lignes qui
// correspondent (les lignes qu'il ne sait pas indexer y sont toujours), et la correspondance
// ordinaire les vérifie ensuite une à une, dans l'ordre de la liste. Le résultat d'une
// classification est donc le même avec ou sans index.
//
// Chaque ligne indexée l'est par une ou plusieurs clés ; elle est candidate dès qu'une de ses
// clés se trouve dans un des textes :
// - un motif exact sans étoile ni joker : le texte entier mis en minuscules ;
// - sinon, le morceau de un à trois caractères le plus rare de la plus longue suite de
//   caractères sans joker que tout texte accepté doit contenir (motif partiel, segment entre
//   deux étoiles) ;
// - un motif "§" est aussi indexé par le plus long de ses mots, qui doit se trouver dans le
//   texte quand tous ses mots y sont (un motif "§" sans aucun mot est toujours examiné).
#include "Correspondance.h"
#include "donnees/Filtres.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class IndexLignes {
public:
    void Construire(const std::vector<structFiltre>& lignes, const ContexteCorrespondance& tables);
    // Lignes qui peuvent correspondre à l'un des textes, en ordre croissant et sans doublon.
    void Candidates(std::initializer_list<std::string_view> textes, std::vector<int>& candidates) const;

    // Ce à partir de quoi l'index a été construit.
    const ListeFiltres* Liste = nullptr;
    std::uint64_t RevisionListe = 0;
    std::uint64_t RevisionTables = 0;

private:
    void indexerLigne(int ligne, std::string_view motif);
    bool indexerExact(int ligne, std::string_view motif);
    bool indexerSuite(int ligne, std::string_view suite);
    std::string enMinuscules(std::string_view texte) const;

    std::array<unsigned char, 256> minuscules_{};
    std::array<bool, 256> litteral_{}; // le caractère de motif n'accepte que lui-même (casse mise à part)
    std::unordered_map<std::string, std::vector<int>> exacts_;
    std::unordered_map<std::uint32_t, std::vector<int>> morceaux_;
    std::unordered_map<std::uint32_t, int> frequences_; // pendant la construction seulement
    std::vector<std::pair<int, std::string>> suites_;   // idem : (ligne, suite à indexer)
    std::vector<int> parcourues_;                       // lignes sans clé : toujours candidates
};

// Les index des trois listes, reconstruits quand leur liste ou les tables de correspondance
// ont changé.
class IndexFiltres {
public:
    const IndexLignes& Pour(const ListeFiltres& liste, const ContexteCorrespondance& tables, int numero);

private:
    std::array<IndexLignes, 3> index_;
};
