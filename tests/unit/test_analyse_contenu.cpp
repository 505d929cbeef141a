// Lignes de l'analyse du contenu d'un message entier : blocs montrés, archives jointes listées,
// archive illisible qui laisse l'analyse continuer, bornes partagées par toute l'analyse.
#include "test_analyse_fabrique.h"

#include "donnees/Chaines.h"
#include "moteur/analyse/AnalyseContenu.h"
#include "moteur/entete/FormaterEntier.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fabrique::BlocZip;
using fabrique::Multipart;
using fabrique::Zip;

namespace {

using Textes = std::vector<std::string>;

// Positional construction in the order block, content, type, file name, size and the final flag,
// which is true for attachment lines in these tests.
LigneAnalyse ligne(std::string bloc, std::string contenu, std::string type, std::string fichier,
                   std::string taille, bool icone = false) {
    return {std::move(bloc),    std::move(contenu), std::move(type),
            std::move(fichier), std::move(taille),  icone};
}

// An archive entry line has no block number or type, only the shared content text, the file name
// and the size.
LigneAnalyse entree(std::string fichier, std::string taille) {
    return ligne("", Chaine(8012), "", std::move(fichier), std::move(taille));
}

// A plain text part whose body, without the CRLF before the next boundary, is 7 bytes.
const std::pair<std::string, std::string> kTexte{"Content-Type: text/plain\r\n", "bonjour\r\n"};

} // namespace

TEST(AnalyseContenu, LignesDesBlocsEtDesArchives) {
    const std::string archive = Zip({{"lisez.txt", "12345"}, {"dedans.zip", Zip({{"b.txt", "bb"}})}});
    // The CRLF before each boundary belongs to the delimiter, so the parts measure 5 ("texte") and
    // 11 ("<p>html</p>").
    const std::string alternative = "--ALT\r\nContent-Type: text/plain\r\n\r\ntexte\r\n"
                                    "--ALT\r\nContent-Type: text/html\r\n\r\n<p>html</p>\r\n--ALT--\r\n";
    struct Cas {
        const char* quoi;
        std::string brut;
        std::vector<LigneAnalyse> attendu;
    };
    // The UTF-8 name in the header comes out in Windows-1252. It is split into two literals
    // because a hex escape swallows every hex digit that follows, and "\xE8c" would take the c.
    // The zip attachment line shows its byte size with dots and comes before its entry lines. A
    // message without MIME headers yields no lines. A broken zip adds its notice and the next
    // block is still listed.
    const Cas cas[] = {
        {"texte, HTML, et un zip qui contient un zip",
         Multipart({{"Content-Type: multipart/alternative; boundary=\"ALT\"\r\n", alternative},
                    BlocZip("pi\xC3\xA8"
                            "ces.zip",
                            archive)}),
         {ligne("1", "multipart/alternative", "", "", ""), ligne("1.1", "text/plain", "", "", "5"),
          ligne("1.2", "text/html", "", "", "11"),
          ligne("2", "application/zip", "attachment",
                "pi\xE8"
                "ces.zip",
                FormaterEntier(static_cast<long long>(archive.size()), "."), true),
          entree("> lisez.txt", "5"),
          entree("> dedans.zip", FormaterEntier(static_cast<long long>(Zip({{"b.txt", "bb"}}).size()), ".")),
          entree(">> b.txt", "2")}},
        {"message sans MIME : aucune ligne", "From: a@b\r\nSubject: s\r\n\r\nbonjour\r\n", {}},
        {"message d'un bloc déclaré",
         "From: a@b\r\nContent-Type: text/plain\r\n\r\nabc\r\n",
         {ligne("1", "text/plain", "", "", "4")}},
        {"bloc sans type, mais joint",
         Multipart({{"Content-Disposition: attachment\r\n", "x\r\n"}}),
         {ligne("1", "", "attachment", "", "1")}},
        {"zip illisible : un avis, puis le bloc suivant",
         Multipart({BlocZip("casse.zip", "ceci n'est pas une archive"), kTexte}),
         {ligne("1", "application/zip", "attachment", "casse.zip", "26", true),
          LigneAvis(Chaine(8010) + "casse.zip'" + Chaine(90863) + "19 : Not a zip archive)"),
          ligne("2", "text/plain", "", "", "7")}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        // The empty argument means no callbacks are registered.
        EXPECT_EQ(AnalyserContenu(c.brut, {}), c.attendu);
    }
}

TEST(AnalyseContenu, AnnoncesDesBlocsEtDesDecompressions) {
    Textes annonces;
    RappelsAnalyse rappels;
    // DebutBloc receives each top-level block number as it starts.
    rappels.DebutBloc = [&](const std::string& bloc) { annonces.push_back("bloc " + bloc); };
    rappels.Decompression = [&] { annonces.push_back("décompression"); };
    // Decompression is announced for a.zip and B.ZIP but not for pas-un.zi. The choice goes by a
    // case-insensitive extension, even when the content ("zz") is not an archive.
    AnalyserContenu(Multipart({kTexte, BlocZip("a.zip", Zip({{"x", "x"}})), BlocZip("pas-un.zi", "zz"),
                               BlocZip("B.ZIP", "zz")}),
                    rappels);
    EXPECT_EQ(annonces, (Textes{"bloc 1", "bloc 2", "décompression", "bloc 3", "bloc 4", "décompression"}));
}

// Les bornes valent pour toute l'analyse, toutes pièces jointes confondues.
TEST(AnalyseContenu, BornesDeTouteLAnalyse) {
    // Two entries for the whole analysis, shared by every attachment.
    BornesAnalyse bornes;
    bornes.Archives.EntreesParAnalyse = 2;
    // un.zip uses up both entries, so deux.zip keeps its block line but gets a notice instead of
    // entries. The text part after it is still listed, because the limit stops only archive
    // entries.
    const std::vector<LigneAnalyse> lignes =
        AnalyserContenu(Multipart({BlocZip("un.zip", Zip({{"a", ""}, {"b", ""}})),
                                   BlocZip("deux.zip", Zip({{"c", ""}})), kTexte}),
                        {}, bornes);
    Textes textes;
    for (const LigneAnalyse& l : lignes)
        textes.push_back(l.Avis ? "avis" : l.Bloc + l.Fichier);
    // Block lines read as the number followed by the file name. The notice is the fifth line and
    // carries the limit of 2.
    EXPECT_EQ(textes, (Textes{"1un.zip", "> a", "> b", "2deux.zip", "avis", "3"}));
    EXPECT_EQ(lignes[4].Contenu, Chaine(90868) + "2" + Chaine(90869));

    // Message coupé par les bornes MIME : un avis en dernière ligne.
    bornes.Mime.Frontieres = 2;
    // Two boundaries are not enough for three parts, so the message is cut and a notice closes the
    // list.
    const std::vector<LigneAnalyse> coupe = AnalyserContenu(Multipart({kTexte, kTexte, kTexte}), {}, bornes);
    ASSERT_FALSE(coupe.empty());
    EXPECT_TRUE(coupe.back().Avis);
    EXPECT_EQ(coupe.back().Contenu.rfind(Chaine(90870), 0), 0u);
}
