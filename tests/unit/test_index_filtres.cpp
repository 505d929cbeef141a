// Classement avec l'index des listes contre le classement qui examine chaque ligne : mêmes
// décisions, mêmes filtres retenus, mêmes marques, sur des listes et des messages tirés au
// hasard (modes, jokers fixes et perso, amis, accents, champs vides) ; puis l'index qui suit
// les changements de sa liste et des tables de correspondance.
#include "donnees/FichierIni.h"
#include "donnees/JokersPerso.h"
#include "moteur/classement/Classer.h"
#include "moteur/filtrage/IndexFiltres.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

namespace {

// Un vocabulaire restreint, pour que motifs et textes se rencontrent souvent.
const std::vector<std::string> kMots = {"promo", "Promo",     "casino",    "spam",    "ami",
                                        "info",  "\xE9t\xE9", "\xC9T\xC9", "news",    "a",
                                        "ab",    "x",         "lettre",    "gratuit", "exemple"};
const std::vector<std::string> kDomaines = {"exemple.fr", "spam.test", "ami.org", "promo.com", "x.io"};

class Generateur {
public:
    explicit Generateur(unsigned graine) : alea_(graine) {}

    int entre(int a, int b) { return std::uniform_int_distribution<int>(a, b)(alea_); }
    const std::string& mot() {
        return kMots[static_cast<std::size_t>(entre(0, static_cast<int>(kMots.size()) - 1))];
    }
    const std::string& domaine() {
        return kDomaines[static_cast<std::size_t>(entre(0, static_cast<int>(kDomaines.size()) - 1))];
    }

    // Un morceau de motif : un mot dont un caractère devient parfois un joker.
    std::string morceau() {
        std::string m = mot();
        if (entre(0, 3) == 0 && !m.empty()) {
            static const char jokers[] = {'?', '#', '\xB5', '\xA2', '*'};
            m[static_cast<std::size_t>(entre(0, static_cast<int>(m.size()) - 1))] = jokers[entre(0, 4)];
        }
        return m;
    }

    std::string motif() {
        switch (entre(0, 11)) {
        case 0:
            return mot() + "@" + domaine(); // exact
        case 1:
            return "*@" + domaine(); // exact à étoile
        case 2:
            return morceau() + "*" + morceau(); // étoiles et jokers
        case 3:
            return "\xB6" + morceau(); // partiel
        case 4:
            return "~" + morceau(); // mots entiers
        case 5:
            return "\xA7" + mot() + " " + mot(); // plusieurs mots
        case 6:
            return "\xA7" + mot() + "  " + mot() + " " + mot(); // dont un mot vide
        case 7:
            return entre(0, 1) ? "\xB6" : "~"; // marque seule
        case 8:
            return entre(0, 1) ? "" : "*"; // vide, étoile seule
        case 9:
            return "\xA7" + mot(); // un seul mot
        case 10:
            return entre(0, 1) ? "\xA7" : "\xA7x"; // aucun mot
        default:
            return morceau(); // exact, jokers possibles
        }
    }

    structFiltre ligne(bool destinataires) {
        static const char* avants[] = {"R", "d", "g", "c", "D"};
        static const char* champs[] = {"A", "C", "L", ""};
        const bool ami = entre(0, 9) == 0;
        return {motif(), destinataires ? champs[entre(0, 3)] : "", ami ? " " : avants[entre(0, 4)], "N ", "",
                ami};
    }

    void remplir(ListeFiltres& liste, int nombre) {
        auto& lignes = liste.Modifier();
        for (int i = 0; i < nombre; ++i)
            lignes.push_back(ligne(liste.AvecChamp));
    }

    std::string adresse() { return entre(0, 8) == 0 ? std::string() : mot() + "@" + domaine(); }
    std::string phrase() {
        std::string p;
        for (int i = entre(0, 4); i > 0; --i)
            p += (p.empty() ? "" : " ") + mot();
        return p;
    }

    structMessage message() {
        structMessage m;
        m.Uidl = "u" + std::to_string(entre(0, 1'000'000));
        m.AdresseExpediteur = m.ExpediteurTeste = adresse();
        m.SujetTeste = m.SujetDecode = phrase();
        m.ChampA = entre(0, 4) == 0 ? phrase() : adresse();
        m.ChampCc = entre(0, 2) == 0 ? std::string() : adresse() + ", " + adresse();
        return m;
    }

private:
    std::mt19937 alea_;
};

// Ce que les deux classements doivent avoir en commun, champ par champ.
void comparer(const ResultatClassement& a, const ResultatClassement& b, const std::string& quoi) {
    SCOPED_TRACE(quoi);
    EXPECT_EQ(a.Decision, b.Decision);
    EXPECT_EQ(a.Ami, b.Ami);
    EXPECT_EQ(a.FiltreExpediteur.Index, b.FiltreExpediteur.Index);
    EXPECT_EQ(a.FiltreSujet.Index, b.FiltreSujet.Index);
    EXPECT_EQ(a.FiltreDestinataire.Index, b.FiltreDestinataire.Index);
    EXPECT_EQ(a.MarquesFiltres, b.MarquesFiltres);
    EXPECT_EQ(a.ChampsRejetes, b.ChampsRejetes);
    EXPECT_EQ(a.RaisonInterception, b.RaisonInterception);
    EXPECT_EQ(a.Causes, b.Causes);
    EXPECT_EQ(a.DestinataireVide, b.DestinataireVide);
    EXPECT_EQ(a.ActionExpediteur, b.ActionExpediteur);
    EXPECT_EQ(a.ActionSujet, b.ActionSujet);
    EXPECT_EQ(a.ActionDestinataire, b.ActionDestinataire);
}

struct Banc {
    QTemporaryDir dossier;
    FichierIni ini{dossier.filePath(QStringLiteral("Tessaron.ini"))};
    JokersPerso jokers;
    ContexteCorrespondance tables;
    ReglesClassement regles;
    BoiteAClasser boite;
    IndexFiltres index;

    explicit Banc(bool avecJokers) {
        if (avecJokers) {
            jokers.Ajouter(ini, "voyelles", '\xA2', "aeiouy\xE9");
            jokers.Ajouter(ini, "diese", '#', "ab");   // un joker perso qui prend un caractère fixe
            jokers.Ajouter(ini, "lettre", 'x', "xyz"); // une lettre ordinaire devenue joker
            tables.Jokers = &jokers;
        }
        tables.ReconstruireTables();
    }

    // Classe une copie du message avec ces listes, avec ou sans index.
    std::pair<ResultatClassement, structMessage> classer(ListesFiltres& listes, structMessage m,
                                                         bool avecIndex) {
        ContexteClassement c{listes, regles, tables, nullptr, {}};
        if (avecIndex) c.index = &index;
        ResultatClassement r = Classer(m, boite, c);
        return {r, m};
    }
};

} // namespace

TEST(IndexFiltres, MemeClassementQueLeParcoursDeChaqueLigne) {
    for (const bool avecJokers : {false, true}) {
        for (const unsigned graine : {1u, 2u, 3u, 4u}) {
            Banc banc(avecJokers);
            Generateur g(graine);
            ListesFiltres avec, sans;
            const int taille = g.entre(1, 400);
            g.remplir(avec.ListeExpediteurs, taille);
            g.remplir(avec.ListeSujets, taille);
            g.remplir(avec.ListeDestinataires, taille);
            sans.ListeExpediteurs.Modifier() = avec.ListeExpediteurs.Lignes();
            sans.ListeSujets.Modifier() = avec.ListeSujets.Lignes();
            sans.ListeDestinataires.Modifier() = avec.ListeDestinataires.Lignes();
            for (int i = 0; i < 300; ++i) {
                const structMessage m = g.message();
                const auto [r1, m1] = banc.classer(avec, m, true);
                const auto [r2, m2] = banc.classer(sans, m, false);
                const std::string quoi = "jokers " + std::to_string(avecJokers) + ", graine " +
                                         std::to_string(graine) + ", message " + std::to_string(i) + " de " +
                                         m.AdresseExpediteur + " : " + m.SujetTeste + " / " + m.ChampA +
                                         " / " + m.ChampCc;
                comparer(r1, r2, quoi);
                EXPECT_EQ(m1.SujetTeste, m2.SujetTeste) << quoi;
                if (::testing::Test::HasFailure()) return;
            }
            EXPECT_EQ(avec.ListeExpediteurs.Modifiee, sans.ListeExpediteurs.Modifiee);
            EXPECT_EQ(avec.ListeSujets.Modifiee, sans.ListeSujets.Modifiee);
            EXPECT_EQ(avec.ListeDestinataires.Modifiee, sans.ListeDestinataires.Modifiee);
        }
    }
}

TEST(IndexFiltres, SuitLesChangementsDeLaListeEtDesTables) {
    Banc banc(false);
    ListesFiltres listes;
    structMessage m;
    m.AdresseExpediteur = m.ExpediteurTeste = "bob@spam.test";
    m.SujetTeste = "offre";
    m.ChampA = "moi@ici.fr";
    listes.ListeExpediteurs.Modifier() = {{"\xB6spam", "", "d", "N ", "", false}};
    EXPECT_EQ(banc.classer(listes, m, true).first.Decision, 'd');

    // Un ami ajouté en tête l'emporte dès le message suivant.
    auto& lignes = listes.ListeExpediteurs.Modifier();
    lignes.insert(lignes.begin(), {"bob@spam.test", "", " ", " ", "", true});
    const ResultatClassement ami = banc.classer(listes, m, true).first;
    EXPECT_TRUE(ami.Ami);
    EXPECT_EQ(ami.FiltreExpediteur.Index, 0);

    // Un motif changé sur place.
    listes.ListeExpediteurs.Modifier()[0].Motif = "alice@spam.test";
    EXPECT_EQ(banc.classer(listes, m, true).first.FiltreExpediteur.Index, 1);

    // Un joker perso qui apparaît change ce qu'un motif accepte : "b\xA2b" ne trouvait rien.
    listes.ListeExpediteurs.Modifier() = {{"b\xA2"
                                           "b@spam.test",
                                           "", "g", "N ", "", false}};
    EXPECT_EQ(banc.classer(listes, m, true).first.Decision, ' ');
    banc.jokers.Ajouter(banc.ini, "voyelles", '\xA2', "aeiou");
    banc.tables.Jokers = &banc.jokers;
    banc.tables.ReconstruireTables();
    EXPECT_EQ(banc.classer(listes, m, true).first.Decision, 'g');
}
