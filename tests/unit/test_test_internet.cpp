// Test d'accès à Internet avant une interrogation : réglage coupé, états du réseau, et un seul
// avertissement ouvert à la fois quand les minuteurs refont le test pendant qu'il attend.
#include "InterfaceEnregistree.h"
#include "moteur/scrutation/TestInternet.h"

#include <gtest/gtest.h>

namespace {

// L'avertissement attend l'utilisateur ; pendant ce temps, les minuteurs (démarrage, boîtes)
// refont le test, comme la boucle de la boîte de message les sert.
class InterfaceReentrante : public InterfaceEnregistree {
public:
    std::function<void()> pendantAvertissement;
    int profondeur = 0, profondeurMax = 0;
    void Avertir(const std::string& texte) override {
        InterfaceEnregistree::Avertir(texte);
        textes.push_back(texte);
        profondeurMax = std::max(profondeurMax, ++profondeur);
        if (pendantAvertissement) pendantAvertissement();
        --profondeur;
    }
    std::vector<std::string> textes;
};

struct Banc {
    EtatProgramme etat;
    StockBoites boites;
    StockMessages messages;
    InterfaceReentrante ui;
    ContexteMoteur contexte{etat, boites, messages, ui};
};

TEST(TestInternet, SelonLeReglageEtLEtatDuReseau) {
    const struct {
        bool reglage;
        EtatReseau etat;
        bool reussi;
        int avertissements;
    } cas[] = {{false, EtatReseau::SansService, true, 0},      {true, EtatReseau::Connecte, true, 0},
               {true, EtatReseau::Deconnecte, false, 0},       {true, EtatReseau::SansService, false, 1},
               {true, EtatReseau::SansJoignabilite, false, 1}};
    for (const auto& c : cas) {
        Banc b;
        b.etat.Parametres.TestInternet = c.reglage;
        EXPECT_EQ(TesterInternet(b.contexte, [&c] { return c.etat; }), c.reussi);
        EXPECT_EQ(b.ui.avertissements, c.avertissements);
    }
}

TEST(TestInternet, UnSeulAvertissementOuvertALaFois) {
    Banc b;
    b.etat.Parametres.TestInternet = true;
    const auto sansService = [] { return EtatReseau::SansService; };
    int relances = 0;
    b.ui.pendantAvertissement = [&] {
        for (int tic = 0; tic < 5; ++tic) {
            ++relances;
            EXPECT_FALSE(TesterInternet(b.contexte, sansService));
        }
    };
    EXPECT_FALSE(TesterInternet(b.contexte, sansService));
    EXPECT_EQ(relances, 5);
    EXPECT_EQ(b.ui.profondeurMax, 1);
    EXPECT_EQ(b.ui.avertissements, 1);
    // Fermé, il peut revenir au test suivant.
    b.ui.pendantAvertissement = {};
    EXPECT_FALSE(TesterInternet(b.contexte, sansService));
    EXPECT_EQ(b.ui.avertissements, 2);
}

} // namespace
