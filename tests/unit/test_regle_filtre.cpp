// Règles de l'éditeur de filtre : contrôle des motifs, lignes construites d'après les choix et
// relues en choix, motifs déjà présents, tri d'une liste par motif, nature du filtre.
#include "FiltreEssai.h"
#include "filtres/RegleFiltre.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Lets gtest print a ChoixEditeur field by field when EXPECT_EQ on two of them fails, as in
// LigneConstruiteEtRelue; Ami is printed as a word.
static void PrintTo(const ChoixEditeur& c, std::ostream* sortie) {
    *sortie << "{" << testing::PrintToString(c.Motif) << ", essai " << testing::PrintToString(c.Echantillon)
            << ", mode " << c.Mode << ", champ " << c.Champ << ", action " << c.Action << ", réponse "
            << c.Reponse << ", inclure " << c.Inclure << ", " << (c.Ami ? "ami" : "rejet") << "}";
}

namespace {

// Octets Windows-1252 des marques ; les littéraux sont coupés après chaque "\x.." pour qu'une
// lettre qui suit ne soit pas lue comme un chiffre hexadécimal.
#define PARTIEL "\xB6"
// Mark of ModeMotsMultiples, as MarquesEtModesParOnglet checks.
#define MOTS "\xA7"
// A motif containing this byte gets no sample text in TexteDEssaiSansJoker.
#define MU "\xB5"

// Expected refusal texts, compared byte for byte with MessageRefus, including the CRLF inside
// kJoker.
const std::string kJoker = "Joker non autoris\xE9 pour un filtre partiel\r\nou Mots Multiples";
const std::string kNonValide = "Saisie non valide";
const std::string kSeparateur = "Les mots doivent \xEAtre s\xE9par\xE9s par des espaces";
const std::string kUneLettre = "Les mots doivent avoir plus d'une lettre";

// Each row gives a motif, a mode, the expected message (empty when accepted) and the text
// ValiderMotif leaves in the editor. In multi-word mode the checks run in order: wildcards, then
// forbidden characters, then collapsed spaces, one-word input and one-letter words. For example "
// " collapses to "" and is refused for lacking a separator, while "*" is refused as a wildcard
// before it can be refused as a lone star.
TEST(RegleFiltre, ValidationDansLOrdreAvecSesMessages) {
    struct Cas {
        std::string motif;
        int mode;
        std::string message; // vide : accepté
        std::string garde;   // motif laissé dans l'éditeur
    };
    const std::vector<Cas> table = {
        {"*", ModeExact, kNonValide, "*"},
        {"*", ModePartiel, kNonValide, "*"},
        {"*casino*", ModeExact, "", "*casino*"},
        {"casino", ModePartielMot, "", "casino"},
        {"a,b", ModeExact, kNonValide, "a,b"},
        {"dit \"oui\"", ModePartiel, kNonValide, "dit \"oui\""},
        {"deux\r\nlignes", ModeExact, kNonValide, "deux\r\nlignes"},
        {"a bc", ModeExact, "", "a bc"}, // les règles des mots ne valent qu'en mots multiples
        // Mots multiples : les jokers d'abord, avant même l'étoile seule.
        {"*", ModeMotsMultiples, kJoker, "*"},
        {"pri* gratuit", ModeMotsMultiples, kJoker, "pri* gratuit"},
        {"prix gratui?", ModeMotsMultiples, kJoker, "prix gratui?"},
        {"prix, gratuit", ModeMotsMultiples, kNonValide, "prix, gratuit"},
        // Puis les espaces resserrées, gardées dans l'éditeur même quand le motif est refusé.
        {"  prix   gratuit  ", ModeMotsMultiples, "", "prix gratuit"},
        {"prix", ModeMotsMultiples, kSeparateur, "prix"},
        {"  prix  ", ModeMotsMultiples, kSeparateur, "prix"},
        {"   ", ModeMotsMultiples, kSeparateur, ""},
        {"a bc", ModeMotsMultiples, kUneLettre, "a bc"},
        {"prix  gratuit x", ModeMotsMultiples, kUneLettre, "prix gratuit x"},
        {"#1 prix", ModeMotsMultiples, "", "#1 prix"},
    };
    for (const Cas& cas : table) {
        const ValidationMotif v = ValiderMotif(cas.motif, cas.mode);
        EXPECT_EQ(MessageRefus(v.Refus), cas.message)
            << testing::PrintToString(cas.motif) << " mode " << cas.mode;
        // Refus must be Aucun exactly when the expected message is empty, so MessageRefus(Aucun)
        // has to give an empty text.
        EXPECT_EQ(v.Refus == RefusMotif::Aucun, cas.message.empty()) << testing::PrintToString(cas.motif);
        EXPECT_EQ(v.Motif, cas.garde) << testing::PrintToString(cas.motif) << " mode " << cas.mode;
    }
}

// For each mode, MarqueDuMode, ModeDuMotif and SansMarque must agree: the mark put before "casino"
// yields that mode again and the bare word. Exact mode has an empty mark.
TEST(RegleFiltre, MarquesEtModesParOnglet) {
    const std::vector<std::pair<int, std::string>> marques = {
        {ModeExact, ""}, {ModePartiel, PARTIEL}, {ModeMotsMultiples, MOTS}, {ModePartielMot, "~"}};
    for (const auto& [mode, marque] : marques) {
        EXPECT_EQ(MarqueDuMode(mode), marque);
        EXPECT_EQ(ModeDuMotif(marque + "casino"), mode);
        EXPECT_EQ(SansMarque(marque + "casino"), "casino");
    }

    struct Cas {
        int onglet, mode, attendu;
    };
    // L'expéditeur offre Exact et Partiel, le destinataire aussi Mots multiples : au-delà, Partiel.
    for (const Cas& cas : std::vector<Cas>{{kOngletExpediteurs, ModePartiel, ModePartiel},
                                           {kOngletExpediteurs, ModeMotsMultiples, ModePartiel},
                                           {kOngletExpediteurs, ModePartielMot, ModePartiel},
                                           {kOngletSujets, ModePartielMot, ModePartielMot},
                                           {kOngletDestinataires, ModeMotsMultiples, ModeMotsMultiples},
                                           {kOngletDestinataires, ModePartielMot, ModePartiel}})
        EXPECT_EQ(ModeSelonOnglet(cas.onglet, cas.mode), cas.attendu) << cas.onglet << " " << cas.mode;
}

// The motif is copied into Echantillon as well, since ChoixDeLigne gives that sample back for a
// motif without wildcards; the round trip in LigneConstruiteEtRelue relies on it.
ChoixEditeur choix(std::string motif, int mode, int action, int reponse, int inclure, bool ami = false,
                   int champ = 0) {
    ChoixEditeur c;
    c.Motif = c.Echantillon = std::move(motif);
    c.Mode = mode;
    c.Action = action;
    c.Reponse = reponse;
    c.Inclure = inclure;
    c.Ami = ami;
    c.Champ = champ;
    return c;
}

// Builds a structFiltre in field order motif, champ, avant, pendant, effectues, ami. effectues is
// the last parameter but comes before ami in the braces.
structFiltre filtre(std::string motif, std::string champ, std::string avant, std::string pendant, bool ami,
                    std::string effectues = "") {
    return {std::move(motif),   std::move(champ),     std::move(avant),
            std::move(pendant), std::move(effectues), ami};
}

// Une ligne construite d'après les choix, puis relue : les mêmes choix reviennent.
TEST(RegleFiltre, LigneConstruiteEtRelue) {
    struct Cas {
        ChoixEditeur choix;
        bool avecChamp;
        structFiltre ligne;
    };
    // For example, partial "casino" with action 1, response 1 and include 1 gives the partial mark
    // plus "d" and "oa". A friend row writes a space in both columns. With a field column, Champ
    // 0, 1 and 2 become "A", "C" and "L".
    const std::vector<Cas> table = {
        {choix("casino", ModePartiel, 1, 1, 1), false, filtre(PARTIEL "casino", "", "d", "oa", false)},
        {choix("spam@pub.fr", ModeExact, 0, 3, 3), false, filtre("spam@pub.fr", "", "R", "sx", false)},
        {choix("prix gratuit", ModeMotsMultiples, 3, 0, 0), false,
         filtre(MOTS "prix gratuit", "", "c", "N ", false)},
        {choix("cat", ModePartielMot, 2, 2, 0), false, filtre("~cat", "", "g", "v ", false)},
        {choix("jean@exemple.fr", ModeExact, 3, 0, 0, true), false,
         filtre("jean@exemple.fr", "", " ", " ", true)},
        {choix("albert", ModePartiel, 2, 0, 0, false, 0), true,
         filtre(PARTIEL "albert", "A", "g", "N ", false)},
        {choix("liste", ModePartiel, 1, 1, 2, false, 1), true,
         filtre(PARTIEL "liste", "C", "d", "oc", false)},
        {choix("info", ModePartiel, 3, 0, 0, true, 2), true, filtre(PARTIEL "info", "L", " ", " ", true)},
    };
    for (const Cas& cas : table) {
        const structFiltre ligne = LigneDeChoix(cas.choix, cas.avecChamp);
        // The line must match exactly, then ChoixDeLigne must rebuild the same choices, so each
        // friend row uses action 3 with response and include 0.
        EXPECT_EQ(ligne, cas.ligne);
        // Relu, un ami montre "comptabiliser seulement", aucune réponse et rien à inclure.
        EXPECT_EQ(ChoixDeLigne(ligne, cas.avecChamp), cas.choix) << testing::PrintToString(ligne);
    }
}

// With response 0, Pendant is "N " whatever Inclure holds.
TEST(RegleFiltre, SansReponseLInclusionNEstPasEcrite) {
    EXPECT_EQ(LigneDeChoix(choix("x", ModeExact, 0, 0, 3), false).Pendant, "N ");
    // Sans champ choisi, le champ principal.
    EXPECT_EQ(LigneDeChoix(choix("x", ModeExact, 0, 0, 0, false, kAucunChamp), true).Champ, "A");
}

// Lignes venues d'un fichier ou d'une importation : lettres inattendues ou absentes.
TEST(RegleFiltre, ChoixRelusDeLignesQuelconques) {
    // Every row is read with the field column on, so Champ is always read from it.
    struct Cas {
        structFiltre ligne;
        int action, reponse, inclure, champ;
    };
    // An empty Champ gives 0 and an unknown letter gives kAucunChamp. "Oa" shows the response
    // letter is case-sensitive: O gives response 0 while a still gives include 1.
    const std::vector<Cas> table = {
        {filtre("a", "", "D", "oa", false), 1, 1, 1, 0}, // action sans égard à la casse
        {filtre("a", "", "r", "N ", false), 0, 0, 0, 0},
        {filtre("a", "", " ", " ", false), 3, 0, 0, 0}, // une espace : comptabiliser
        {filtre("a", "", "x", "", false), 2, 0, 0, 0},  // inconnue ou absente : demander et garder
        {filtre("a", "", "", "v", false), 2, 2, 0, 0},
        {filtre("a", "", "c", "sz", false), 3, 3, 0, 0},
        {filtre("a", "", "c", "Oa", false), 3, 0, 1, 0}, // la réponse respecte la casse
        {filtre("a", "C", "g", "N ", false), 2, 0, 0, 1},
        {filtre("a", "X", "g", "N ", false), 2, 0, 0, kAucunChamp},
        {filtre("a", "", "g", "N ", false), 2, 0, 0, 0}, // colonne absente : le premier champ
    };
    for (const Cas& cas : table) {
        const ChoixEditeur c = ChoixDeLigne(cas.ligne, true);
        EXPECT_EQ(c.Action, cas.action) << testing::PrintToString(cas.ligne);
        EXPECT_EQ(c.Reponse, cas.reponse) << testing::PrintToString(cas.ligne);
        EXPECT_EQ(c.Inclure, cas.inclure) << testing::PrintToString(cas.ligne);
        EXPECT_EQ(c.Champ, cas.champ) << testing::PrintToString(cas.ligne);
    }
}

// The sample is the motif without its mark. It is empty when the motif contains *, ?, # or the MU
// byte.
TEST(RegleFiltre, TexteDEssaiSansJoker) {
    const std::vector<std::pair<std::string, std::string>> table = {
        {PARTIEL "casino", "casino"},
        {"*@pub.fr", ""},
        {"jean?@pub.fr", ""},
        {"a#b", ""},
        {"b" MU "b", ""},
        {MOTS "prix gratuit", "prix gratuit"},
    };
    for (const auto& [motif, essai] : table)
        EXPECT_EQ(ChoixDeLigne(filtre(motif, "", "g", "N ", false), false).Echantillon, essai) << motif;
}

// ChercherDoublon compares the given bare motif with each stored motif minus its mark,
// case-sensitively, and returns the first matching index or -1.
TEST(RegleFiltre, DoublonCompareSansMarque) {
    ListeFiltres liste(false);
    liste.Modifier() = {filtre("casino", "", "g", "N ", false), filtre(PARTIEL "poker", "", "d", "N ", false),
                        filtre("~poker", "", "d", "N ", false)};
    // casino en Partiel alors que casino existe en Exact : doublon.
    EXPECT_EQ(ChercherDoublon(liste, SansMarque(PARTIEL "casino")), 0);
    EXPECT_EQ(ChercherDoublon(liste, "poker"), 1); // la première
    EXPECT_EQ(ChercherDoublon(liste, "casin"), -1);
    EXPECT_EQ(ChercherDoublon(liste, "Casino"), -1); // comparaison exacte
    EXPECT_EQ(MessageDoublon("casino"), "\"casino\" est d\xE9j\xE0 dans la liste");
}

TEST(RegleFiltre, TriParMotifSansEgardALaCasseEtStable) {
    ListeFiltres liste(false);
    const std::vector<std::string> motifs = {"zeta",  PARTIEL "beta", "Alpha",     "~gamma", "\xC9t\xE9",
                                             "alpha", "beta",         "\xE9t\xE9", "al"};
    for (std::size_t i = 0; i < motifs.size(); ++i)
        liste.Modifier().push_back(filtre(motifs[i], "", "g", "N ", false, std::to_string(i)));

    // Effectues holds each row's starting index, so stability can be checked. TrierParMotif
    // returns the new index of the row that was at 5, here "alpha", which lands at 2 right after
    // its equal "Alpha". Marks are not removed before comparing: "~gamma" and the partial-marked
    // "beta" sort after plain letters.
    EXPECT_EQ(TrierParMotif(liste, 5), 2); // "alpha" suit son égal "Alpha"
    std::vector<std::string> obtenus;
    for (const structFiltre& l : liste.Lignes())
        obtenus.push_back(l.Motif + "/" + l.Effectues);
    const std::vector<std::string> attendus = {"al/8",           "Alpha/2",     "alpha/5",
                                               "beta/6",         "zeta/0",      "~gamma/3",
                                               PARTIEL "beta/1", "\xC9t\xE9/4", "\xE9t\xE9/7"};
    EXPECT_EQ(obtenus, attendus);
    // A negative index yields -1, and sorting keeps every row.
    EXPECT_EQ(TrierParMotif(liste, -1), -1);
    EXPECT_EQ(liste.Lignes().size(), motifs.size());
}

// For the sender tab, the second argument chooses between the From and ReturnPath wording. For the
// subject and destination tabs, the expected text depends only on the tab.
TEST(RegleFiltre, NatureDuFiltre) {
    EXPECT_EQ(GenreFiltre(kOngletExpediteurs, 0), "Filtre par Exp\xE9"
                                                  "diteur (From sans Alias)");
    EXPECT_EQ(GenreFiltre(kOngletExpediteurs, 1), "Filtre par Exp\xE9"
                                                  "diteur (ReturnPath)");
    EXPECT_EQ(GenreFiltre(kOngletSujets, 1), "Filtre par Sujet");
    EXPECT_EQ(GenreFiltre(kOngletDestinataires, 0), "Filtre par Destination");
}

} // namespace
