// Cible libFuzzer du listeur d'archives zip tenues en mémoire : rien ne doit planter ni traîner,
// la décompression reste dans ses bornes, chaque entrée listée porte "*Dézippé par Tessaron*"
// et de 1 à 21 ">" devant son nom, le nombre d'entrées ne dépasse pas la borne, et les entrées
// des archives ouvertes ne sont plus comptées une fois la liste finie.
//
// Construction et lancement : scripts/fuzz (construit dans build/fuzz, lance chaque cible sur son
// corpus fuzz/corpus/<cible>).
#include "donnees/Chaines.h"
#include "moteur/analyse/ListeArchive.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

void verifier(bool condition, const char* quoi) {
    if (condition) return;
    std::fprintf(stderr, "promesse non tenue : %s\n", quoi);
    std::abort();
}

// Des bornes petites : le fuzzer explore vite, et les dépasser est un chemin à éprouver.
constexpr BornesArchives kBornes{
    .OctetsParArchive = 1 << 20, .OctetsParAnalyse = 4 << 20, .EntreesParAnalyse = 500};
// Ce qu'une lecture peut lire au-delà de la borne avant de s'en apercevoir (un morceau).
constexpr std::uint64_t kMorceau = 64 * 1024;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    const std::string_view octets(reinterpret_cast<const char*>(donnees), taille);
    BudgetArchives budget{kBornes};
    std::vector<LigneAnalyse> lignes;
    const ResultatArchive resultat = ListerArchive(octets, 0, budget, lignes);
    verifier(resultat.Reussi || !resultat.Texte.empty(), "échec sans explication");
    verifier(budget.OctetsExtraits <= kBornes.OctetsParAnalyse + kMorceau, "décompression hors borne");
    verifier(budget.EntreesListees <= kBornes.EntreesParAnalyse, "trop d'entrées listées");
    verifier(budget.EntreesOuvertes == 0, "entrées d'archives fermées encore comptées");
    std::size_t entrees = 0;
    for (const LigneAnalyse& l : lignes) {
        if (l.Avis) {
            verifier(!l.Contenu.empty(), "avis vide");
            continue;
        }
        ++entrees;
        verifier(l.Contenu == Chaine(8012), "entrée sans sa marque");
        const std::size_t chevrons = l.Fichier.find_first_not_of('>');
        verifier(chevrons >= 1 && chevrons <= kNiveauMaxArchives + 1, "niveau hors de 1 à 21");
        verifier(chevrons < l.Fichier.size() && l.Fichier[chevrons] == ' ', "pas d'espace après les >");
        for (char c : l.Fichier)
            verifier(static_cast<unsigned char>(c) >= 0x20, "caractère de contrôle");
    }
    verifier(entrees == budget.EntreesListees, "entrées comptées et listées différentes");
    return 0;
}
