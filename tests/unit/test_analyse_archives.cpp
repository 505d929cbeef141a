// Liste des archives zip jointes, tenues en mémoire : entrées et tailles, archives imbriquées
// jusqu'au niveau 20, archives illisibles, bornes de décompression et d'entrées.
#include "test_analyse_fabrique.h"

#include "donnees/Chaines.h"
#include "moteur/analyse/FinArchive.h"
#include "moteur/analyse/ListeArchive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fabrique::Zip;

namespace {

using Textes = std::vector<std::string>;

// Lists an archive into fresh lines and fails the test with libzip's code and text if the listing
// does not succeed. The budget is passed by reference so callers can check what it used up.
std::vector<LigneAnalyse> lister(const std::string& archive, BudgetArchives& budget, int niveau = 0) {
    std::vector<LigneAnalyse> lignes;
    const ResultatArchive resultat = ListerArchive(archive, niveau, budget, lignes);
    // The code and text are printed only when the listing fails, to say why.
    EXPECT_TRUE(resultat.Reussi) << resultat.Code << " " << resultat.Texte;
    return lignes;
}

// La colonne "Fichier attaché" de chaque ligne, ou "avis:" et le texte d'un avis.
Textes fichiers(const std::vector<LigneAnalyse>& lignes) {
    Textes textes;
    for (const LigneAnalyse& l : lignes)
        textes.push_back(l.Avis ? "avis:" + l.Contenu : l.Fichier);
    return textes;
}

// The start of the notice for an archive that cannot be opened, built from the same strings
// ListerArchive uses. Callers append the error code and libzip's text.
std::string avisEchec(const std::string& nom) {
    return "avis:" + Chaine(8010) + nom + "'" + Chaine(90863);
}

} // namespace

// Each entry becomes one line, prefixed with one '>' per depth level. The uncompressed size is
// written with dot thousands separators, so 1234567 shows as "1.234.567" and an empty file as "0".
TEST(ListeArchive, EntreesTaillesEtArchivesImbriquees) {
    BudgetArchives budget;
    const std::vector<LigneAnalyse> lignes =
        lister(Zip({{"lisez.txt", std::string(1234567, 'a')}, {"dossier/vide.txt", ""}}), budget);
    ASSERT_EQ(lignes.size(), 2u);
    LigneAnalyse attendue;
    attendue.Contenu = "*D\xE9zipp\xE9 par Tessaron*";
    attendue.Fichier = "> lisez.txt";
    attendue.Taille = "1.234.567";
    EXPECT_EQ(lignes[0], attendue);
    EXPECT_EQ(lignes[1].Fichier, "> dossier/vide.txt");
    EXPECT_EQ(lignes[1].Taille, "0");
    // Neither entry is a nested archive, so nothing is extracted and the byte count stays at zero.
    EXPECT_EQ(budget.OctetsExtraits, 0u) << "seules les archives à ouvrir sont extraites";

    struct Cas {
        const char* quoi;
        std::string archive;
        Textes attendu;
    };
    // Nested archives are recognised by a case-insensitive .zip extension, and their entries
    // follow their own line one level deeper. UTF-8 names are converted to Windows-1252, and a tab
    // shows as '?'. A lone 22-byte end record declaring no entries lists nothing and still
    // succeeds.
    const Cas cas[] = {
        {"zip dans zip : \">>\"",
         Zip({{"avant.txt", "x"},
              {"dedans.zip", Zip({{"b.txt", "bb"}, {"c.txt", "c"}})},
              {"apres.txt", "y"}}),
         {"> avant.txt", "> dedans.zip", ">> b.txt", ">> c.txt", "> apres.txt"}},
        {"extension en capitales",
         Zip({{"DEDANS.ZIP", Zip({{"b.txt", "bb"}})}}),
         {"> DEDANS.ZIP", ">> b.txt"}},
        {"nom UTF-8 rendu en Windows-1252, caractères de contrôle masqués",
         Zip({{"r\xC3\xA9sum\xC3\xA9\t1.txt", "r"}}),
         {"> r\xE9sum\xE9?1.txt"}},
        {"archive vide (fin d'archive seule)", std::string("PK\x05\x06", 4) + std::string(18, '\0'), {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        BudgetArchives b;
        EXPECT_EQ(fichiers(lister(c.archive, b)), c.attendu);
    }
}

// Le niveau est un paramètre : ouvert au niveau 20, une archive imbriquée est listée sans être
// ouverte, et une analyse suivante repart de son propre niveau.
TEST(ListeArchive, VingtNiveauxOuvertsLeVingtEtUniemeListeSeulement) {
    // The nested chain is deeper than the opening limit, so the listing is cut by the depth limit
    // and not by the archive's end.
    const std::string archive = fabrique::ZipImbrique(23);
    // The same listing runs twice with fresh budgets. Identical results show that no depth state
    // carries over from one analysis to the next.
    for (int analyse = 1; analyse <= 2; ++analyse) {
        SCOPED_TRACE(analyse);
        BudgetArchives budget;
        const std::vector<LigneAnalyse> lignes = lister(archive, budget);
        // Starting from level 0, twenty nested archives are opened and the twenty-first is listed
        // without being opened, which gives 21 lines.
        ASSERT_EQ(lignes.size(), 21u);
        for (std::size_t n = 0; n < lignes.size(); ++n)
            EXPECT_EQ(lignes[n].Fichier,
                      std::string(n + 1, '>') + " niveau" + std::to_string(n + 1) + ".zip");
    }
    // Starting at level 19, niveau1.zip is written at depth 20 and opened, and niveau2.zip appears
    // at depth 21 without being opened.
    BudgetArchives budget;
    EXPECT_EQ(fichiers(lister(archive, budget, 19)),
              (Textes{std::string(20, '>') + " niveau1.zip", std::string(21, '>') + " niveau2.zip"}));
}

// Random bytes, no bytes, or half an archive have no end record, so they report ZIP_ER_NOZIP. The
// last 22 bytes alone have an end record that points at a directory that is not there, so they
// report ZIP_ER_INCONS.
TEST(ListeArchive, ArchivesIllisibles) {
    const std::string bonne = Zip({{"a.txt", std::string(5000, 'a')}, {"b.txt", "b"}});
    struct Cas {
        const char* quoi;
        std::string octets;
        int code;
    };
    const Cas cas[] = {
        {"octets quelconques", "ceci n'est pas une archive", ZIP_ER_NOZIP},
        {"vide", "", ZIP_ER_NOZIP},
        {"tronquée", bonne.substr(0, bonne.size() / 2), ZIP_ER_NOZIP},
        {"fin d'archive seule, répertoire absent", bonne.substr(bonne.size() - 22), ZIP_ER_INCONS},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        BudgetArchives budget;
        std::vector<LigneAnalyse> lignes;
        // Each failure must carry a non-zero explanation text, because that text goes into the
        // notice.
        const ResultatArchive r = ListerArchive(c.octets, 0, budget, lignes);
        EXPECT_FALSE(r.Reussi);
        EXPECT_EQ(r.Code, c.code) << r.Texte;
        EXPECT_FALSE(r.Texte.empty());
    }

    // Le texte de l'avis : "Impossible de dézipper", le nom, le code et l'explication de libzip.
    ResultatArchive echec;
    echec.Reussi = false;
    echec.Code = ZIP_ER_NOZIP;
    echec.Texte = "Not a zip archive";
    // The notice is built only from the name and the result. ZIP_ER_NOZIP appears as its number,
    // 19, followed by libzip's text.
    const LigneAnalyse avis = LigneEchecArchive("pj.zip", echec);
    EXPECT_TRUE(avis.Avis);
    EXPECT_EQ(avis.Contenu, "Impossible de d\xE9zipper 'pj.zip' (erreur zip 19 : Not a zip archive)");
}

// Une archive imbriquée illisible donne un seul avis et la liste continue.
TEST(ListeArchive, ArchiveImbriqueeIllisibleUnAvisPuisLaSuite) {
    BudgetArchives budget;
    // The broken nested archive is still listed. Its notice follows it, and listing resumes with
    // the next entry at the same depth.
    EXPECT_EQ(fichiers(lister(Zip({{"casse.zip", "pas une archive"}, {"suite.txt", "s"}}, true), budget)),
              (Textes{"> casse.zip", avisEchec("casse.zip") + "19 : Not a zip archive)", "> suite.txt"}));

    // Données comprimées abîmées au milieu de l'entrée : sa lecture échoue.
    const std::string nom = "abime.zip";
    std::string archive = Zip({{nom, Zip({{"x.txt", std::string(200000, 'x')}}, true)}, {"suite.txt", "s"}});
    // The entry's data starts after the 30-byte local header and the file name, since no extra
    // field is written.
    const std::size_t donnees = 30 + nom.size(); // en-tête local sans champ supplémentaire
    // XOR-flips the 40 bytes that start 20 bytes into that data, so the damage is inside the
    // nested archive and not in the outer headers.
    for (std::size_t i = donnees + 20; i < donnees + 60; ++i)
        archive[i] = static_cast<char>(archive[i] ^ 0x5A);
    BudgetArchives autre;
    const Textes lignes = fichiers(lister(archive, autre));
    ASSERT_EQ(lignes.size(), 3u);
    EXPECT_EQ(lignes[0], "> abime.zip");
    // Only the start of the notice is checked, because the error code and text after it depend on
    // where libzip noticed the damage.
    EXPECT_EQ(lignes[1].rfind(avisEchec(nom), 0), 0u) << lignes[1];
    EXPECT_EQ(lignes[2], "> suite.txt");
}

TEST(ListeArchive, BornesDeDecompressionEtDEntrees) {
    const std::string petite = Zip({{"x.txt", std::string(3000, 'x')}}, true);
    struct Cas {
        const char* quoi;
        BornesArchives bornes;
        std::string archive;
        Textes attendu;
    };
    // The 1000-byte per-archive limit appears in the notice as "1.000". With 5000 per archive and
    // 6000 per analysis, one copy of petite fits but a second one would pass 6000. The
    // open-entries case: 3 outer entries plus 4 inner ones make 7, above 6, so dedans.zip is
    // refused with "4". Four counted lines exhaust the 3-entry limit, so "e" is never listed.
    const Cas cas[] = {
        {"archive imbriquée au-delà de sa borne : listée, non ouverte",
         {.OctetsParArchive = 1000},
         Zip({{"gros.zip", petite}, {"apres.txt", "y"}}),
         {"> gros.zip", "avis:" + Chaine(90864) + "1.000" + Chaine(90865) + "gros.zip", "> apres.txt"}},
        {"l'analyse a atteint son total : la seconde n'est pas ouverte",
         {.OctetsParArchive = 5000, .OctetsParAnalyse = 6000},
         Zip({{"un.zip", petite}, {"deux.zip", petite}}),
         {"> un.zip", ">> x.txt", "> deux.zip",
          "avis:" + Chaine(90866) + "6.000" + Chaine(90867) + "deux.zip"}},
        {"répertoire imbriqué trop grand pour ce que tiennent encore les archives ouvertes",
         {.EntreesOuvertes = 6},
         Zip({{"a", ""}, {"dedans.zip", Zip({{"b", ""}, {"c", ""}, {"d", ""}, {"e", ""}})}, {"f", ""}}),
         {"> a", "> dedans.zip", "avis:" + Chaine(90874) + "4" + Chaine(90875) + "dedans.zip", "> f"}},
        {"trop d'entrées : un avis, puis plus rien, même dans les archives imbriquées",
         {.EntreesParAnalyse = 3},
         Zip({{"a", ""}, {"b.zip", Zip({{"c", ""}, {"d", ""}})}, {"e", ""}}),
         {"> a", "> b.zip", ">> c", "avis:" + Chaine(90868) + "3" + Chaine(90869)}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        // Each case gets its own budget, so no limit is shared between cases.
        BudgetArchives budget{c.bornes};
        EXPECT_EQ(fichiers(lister(c.archive, budget)), c.attendu);
        // Whatever is refused, the bytes extracted never exceed the per-analysis limit.
        EXPECT_LE(budget.OctetsExtraits, c.bornes.OctetsParAnalyse);
    }

    // Les entrées d'une archive ne comptent que tant qu'elle est ouverte ; une pièce jointe au
    // répertoire trop grand n'est pas ouverte du tout.
    BudgetArchives ouvertes{{.EntreesOuvertes = 3}};
    // Three entries exactly fill the limit of 3 and are accepted.
    lister(Zip({{"a", ""}, {"b", ""}, {"c", ""}}), ouvertes);
    // Entries are released when their archive is closed, so the counter is back to zero.
    EXPECT_EQ(ouvertes.EntreesOuvertes, 0u);
    std::vector<LigneAnalyse> rien;
    // Four entries are more than 3, so the archive is refused before any line is written.
    // EntreesRefusees carries the 4 into the notice.
    const ResultatArchive refus =
        ListerArchive(Zip({{"a", ""}, {"b", ""}, {"c", ""}, {"d", ""}}), 0, ouvertes, rien);
    EXPECT_FALSE(refus.Reussi);
    EXPECT_EQ(refus.EntreesRefusees, 4u);
    EXPECT_TRUE(rien.empty());
    EXPECT_EQ(LigneEchecArchive("pj.zip", refus).Contenu, Chaine(90874) + "4" + Chaine(90875) + "pj.zip");

    // Borne des entrées atteinte : une archive suivante de la même analyse n'ajoute rien.
    BudgetArchives budget{{.EntreesParAnalyse = 1}};
    // Two entries pass the limit of 1, which stops the listing for the rest of the budget's life.
    lister(Zip({{"a", ""}, {"b", ""}}), budget);
    // Once ListeArretee is set, a later archive sharing the budget produces no lines at all.
    EXPECT_TRUE(budget.ListeArretee);
    EXPECT_TRUE(lister(Zip({{"c", ""}}), budget).empty());
}

// Une taille annoncée plus petite que la vraie ne fait pas décompresser au-delà de la borne.
TEST(ListeArchive, TailleAnnonceeMensongere) {
    const std::string nom = "menteur.zip";
    const std::string dedans = Zip({{"x.txt", std::string(100000, 'x')}}, true);
    // The inner archive holds 100000 bytes, which is much more than the 1000-byte limit below.
    std::string archive = Zip({{nom, dedans}});
    // Taille décompressée de l'entrée, dans l'en-tête local (22) et dans le répertoire (24).
    const auto ecrire = [&archive](std::size_t position) {
        // Writes the little-endian 32-bit value 10 over the size field.
        for (std::size_t k = 0; k < 4; ++k)
            archive[position + k] = k == 0 ? 10 : 0;
    };
    // Offset 22 of the first local header holds its uncompressed size.
    ecrire(22);
    // Offset 24 of the central directory entry holds the uncompressed size, which the listing
    // shows.
    ecrire(archive.find("PK\x01\x02") + 24);
    BudgetArchives budget{{.OctetsParArchive = 1000}};
    std::vector<LigneAnalyse> lignes;
    ListerArchive(archive, 0, budget, lignes);
    ASSERT_FALSE(lignes.empty());
    // The shown size is the falsified 10, so the size comes from the directory.
    EXPECT_EQ(lignes[0].Taille, "10");
    // Extraction stops at the limit instead of trusting the announced 10 bytes or reading the
    // whole entry.
    EXPECT_LT(budget.OctetsExtraits, dedans.size()) << "lecture arrêtée à la borne";
    ASSERT_EQ(lignes.size(), 2u);
    EXPECT_EQ(lignes[1].Contenu, Chaine(90864) + "1.000" + Chaine(90865) + nom);
}

namespace {

// Writes the low bytes of valeur, least significant first. For example, (9, 2) gives 0x09 0x00.
std::string petitBoutiste(std::uint64_t valeur, int octets) {
    std::string texte;
    for (int k = 0; k < octets; ++k)
        texte += static_cast<char>((valeur >> (8 * k)) & 0xFF);
    return texte;
}

// Fin de répertoire zip64 (à la position 0), son localisateur, puis la fin classique saturée.
std::string finZip64(std::uint64_t entrees) {
    // The zip64 end record is 56 bytes: signature, a record size of 44, version and disk fields,
    // the entry count twice, then directory size and offset as zero.
    std::string fin64 = std::string("PK\x06\x06", 4) + petitBoutiste(44, 8) + std::string(4, '\0') +
                        std::string(8, '\0') + petitBoutiste(entrees, 8) + petitBoutiste(entrees, 8) +
                        std::string(16, '\0');
    // The locator places the zip64 record at offset 0 and declares one disk.
    const std::string localisateur =
        std::string("PK\x06\x07", 4) + std::string(4, '\0') + petitBoutiste(0, 8) + petitBoutiste(1, 4);
    // The classic end record is saturated with 0xFF counts and sizes, which tells readers to look
    // for the zip64 record.
    const std::string fin = std::string("PK\x05\x06", 4) + std::string(4, '\0') + std::string(4, '\xFF') +
                            std::string(8, '\xFF') + std::string(2, '\0');
    return fin64 + localisateur + fin;
}

} // namespace

// Le nombre d'entrées qui décide de la mémoire de libzip est lu avant d'ouvrir l'archive.
TEST(ListeArchive, EntreesAnnonceesParLaFinDuRepertoire) {
    const std::string trois = Zip({{"a", ""}, {"b", ""}, {"c", ""}});
    // A complete 22-byte end record whose total entry count is 9.
    const std::string neufEnCommentaire =
        std::string("PK\x05\x06", 4) + std::string(6, '\0') + petitBoutiste(9, 2) + std::string(10, '\0');
    std::string commentee = trois;
    // Le commentaire de l'archive (longueur en fin d'enregistrement) cache une seconde fin.
    commentee.replace(commentee.size() - 2, 2, petitBoutiste(neufEnCommentaire.size(), 2));
    // The extra record sits at the very end, inside the comment, so two end records can be found.
    commentee += neufEnCommentaire;
    struct Cas {
        const char* quoi;
        std::string octets;
        std::uint64_t attendu;
    };
    // A zip64 count beyond 32 bits is returned as is. Dropping the first 56 bytes removes the
    // zip64 record, so the locator points at no record and the classic saturated 0xFFFF is used
    // instead. Of two end records the larger count wins. A record cut short by one byte or no
    // record at all gives 0.
    const Cas cas[] = {
        {"archive ordinaire", trois, 3},
        {"zip64", finZip64(5000000000ull), 5000000000ull},
        {"zip64 dont la fin pointe hors de l'archive", finZip64(7).substr(56), 0xFFFF},
        {"deux fins : la plus grande", commentee, 9},
        {"fin coupée", trois.substr(0, trois.size() - 1), 0},
        {"aucune fin", "ceci n'est pas une archive", 0},
        {"vide", "", 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        EXPECT_EQ(EntreesAnnoncees(c.octets), c.attendu);
    }
    BudgetArchives budget;
    std::vector<LigneAnalyse> lignes;
    // With the default limits, the announced five billion entries are refused before libzip opens
    // the archive, and the refusal reports that count.
    EXPECT_EQ(ListerArchive(finZip64(5000000000ull), 0, budget, lignes).EntreesRefusees, 5000000000ull);
}
