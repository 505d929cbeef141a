// Compteur d'un filtre qui a rejeté un message : suite de l'entier lu, 1 pour un texte qui n'en
// est pas un, et le plus grand entier n'est jamais dépassé.
#include "moteur/scrutation/TraitementRejet.h"

#include <gtest/gtest.h>

TEST(CompterFiltres, CompteurSuivantSature) {
    const struct {
        const char* avant;
        const char* apres;
    } cas[] = {{"", "1"},
               {" ", "1"},
               {"7", "8"},
               {"abc", "1"},
               {"-3", "-2"},
               {"2147483646", "2147483647"},
               {"2147483647", "2147483647"}};
    for (const auto& c : cas) {
        ListesFiltres listes;
        listes.ListeSujets.Modifier() = {{"\xB6promo", "", "d", "N ", c.avant, false}};
        ResultatClassement r;
        r.FiltreSujet.Index = 0;
        r.FiltreSujet.Filtre = listes.ListeSujets.Lignes()[0];
        CompterFiltres(listes, r);
        EXPECT_EQ(listes.ListeSujets.Lignes()[0].Effectues, c.apres) << c.avant;
        EXPECT_TRUE(listes.ListeSujets.Modifiee);
    }
}
