// Page des actualités : balises lues, avis choisi, versions comparées nombre par nombre, liens
// acceptés, numéro du jour.
#include "moteur/actualites/AnalyseActualites.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kVersion = "Tessaron V 3.9.1.11";

// Builds a news page with CRLF line endings. Each meta tag is written only when its argument is
// non-empty, so an empty date, version or link leaves that tag out of the page.
std::string page(const std::string& date, const std::string& version, const std::string& lien) {
    // The title holds a Windows-1252 byte, so the pages are not pure ASCII.
    std::string texte = "<html>\r\n<head>\r\n<title>Actualit\xE9s</title>\r\n";
    if (!date.empty()) texte += "<meta name=\"dateMaJ\" content=\"" + date + "\">\r\n";
    if (!version.empty()) texte += "<meta name=\"versionTessaron\" content=\"" + version + "\">\r\n";
    if (!lien.empty()) texte += "<meta name=\"PageActualites\" content=\"" + lien + "\">\r\n";
    return texte + "</head>\r\n<body></body>\r\n</html>\r\n";
}

// One parameterised case: the page, the date already stored, and the notice, date read and link
// that the analysis must return.
struct CasPage {
    const char* nom;
    std::string page;
    const char* dateActualites;
    AvisActualites avis;
    const char* dateLue;
    const char* lien;
};

class AnalysePage : public testing::TestWithParam<CasPage> {};

// Each case goes through AnalyserActualites with the stored date and kVersion. All three outputs
// are checked together, so a case also pins down when the link comes back empty.
TEST_P(AnalysePage, AvisDateEtLien) {
    const CasPage& cas = GetParam();
    const ResultatActualites r = AnalyserActualites(cas.page, cas.dateActualites, kVersion);
    EXPECT_EQ(r.Avis, cas.avis);
    EXPECT_EQ(r.DateLue, cas.dateLue);
    EXPECT_EQ(r.Lien, cas.lien);
}

// Must stay declared above the instantiation. The cases keep pointers from its c_str(), and
// namespace-scope objects in one file are initialised in order.
const std::string kLien = "https://tessaron.example/nouvelles.html";

// Case names become test names, so each nom must be unique and use only letters, digits or
// underscores. The link is expected only when the notice is not Aucun. An empty stored date counts
// as news. The date read keeps only eight characters, so "20240101 12:00" equals the stored
// "20240101". The version tag still counts when the date tag next to it has no content.
INSTANTIATE_TEST_SUITE_P(
    Actualites, AnalysePage,
    testing::Values(
        CasPage{"DateNouvelle", page("20240301", "", kLien), "20240101", AvisActualites::DuNouveau,
                "20240301", kLien.c_str()},
        CasPage{"DateDejaVue", page("20240101", "", kLien), "20240101", AvisActualites::Aucun, "20240101",
                ""},
        CasPage{"DateAncienne", page("20231231", "", kLien), "20240101", AvisActualites::Aucun, "20231231",
                ""},
        CasPage{"PremiereLecture", page("20240101", "", ""), "", AvisActualites::DuNouveau, "20240101", ""},
        // La date ne garde que ses huit premiers caractères.
        CasPage{"DateLongue", page("20240101 12:00", "", ""), "20240101", AvisActualites::Aucun, "20240101",
                ""},
        CasPage{"VersionEgale", page("20240101", kVersion, kLien), "20240101", AvisActualites::Aucun,
                "20240101", ""},
        CasPage{"VersionPlusRecente", page("20240101", "Tessaron V 3.10", kLien), "20240101",
                AvisActualites::NouvelleVersion, "20240101", kLien.c_str()},
        CasPage{"VersionPlusAncienne", page("20240101", "Tessaron V 3.9.1.2", kLien), "20240101",
                AvisActualites::Aucun, "20240101", ""},
        // Des nouvelles passent avant une nouvelle version.
        CasPage{"NouvellesEtVersion", page("20240301", "Tessaron V 4.0", kLien), "20240101",
                AvisActualites::DuNouveau, "20240301", kLien.c_str()},
        CasPage{"PageVide", "", "20240101", AvisActualites::Aucun, "", ""},
        CasPage{"PageSansBalise", "<html><body>Bonjour</body></html>", "", AvisActualites::Aucun, "", ""},
        // Le lien est cherché dans toute la page, même avant les autres balises.
        CasPage{"LienEnTete",
                "<meta name=\"PageActualites\" content=\"https://a.example/\">\n"
                "<meta name=\"versionTessaron\" content=\"Tessaron V 3.9.2\">\n",
                "", AvisActualites::NouvelleVersion, "", "https://a.example/"},
        // Tout sur une ligne, fins de ligne Unix, balise fermée par "/>".
        CasPage{
            "UneSeuleLigne",
            "<head><meta name=\"dateMaJ\" content=\"20240101\"/><meta name=\"versionTessaron\" "
            "content=\"Tessaron V 3.10\" /><meta name=\"PageActualites\" content=\"http://b.example/p\"/>",
            "20240101", AvisActualites::NouvelleVersion, "20240101", "http://b.example/p"},
        // Une balise sans "content=" est ignorée ; la lecture continue.
        CasPage{"BaliseSansValeur",
                "<meta name=\"dateMaJ\">\n<meta name=\"versionTessaron\" content=\"Tessaron V 3.10\">\n", "",
                AvisActualites::NouvelleVersion, "", ""}),
    [](const testing::TestParamInfo<CasPage>& cas) { return std::string(cas.param.nom); });

// ValeurBalise returns the content attribute's value whatever comes before it. Double quotes,
// single quotes and no quotes are all accepted, and surrounding spaces are trimmed.
TEST(ValeurBalise, GuillemetsEtBords) {
    struct Cas {
        const char* morceau;
        std::optional<std::string> valeur;
    };
    // An unclosed quote stops at '>'. An empty or cut-off value gives an empty string. Only a tag
    // with no content attribute at all gives nullopt.
    const Cas cas[] = {
        {"<meta name=\"dateMaJ\" content=\"20240101\">", "20240101"},
        {"<meta name='dateMaJ' content='20240101'>", "20240101"},
        {"<meta name=dateMaJ content=20240101>", "20240101"},
        {"<meta content=\" Tessaron V 3.10 \" name=\"versionTessaron\" />", "Tessaron V 3.10"},
        {"<meta name=\"x\" content=\"sans fin>", "sans fin"},
        {"<meta name=\"x\" content=\"\">", ""},
        {"<meta name=\"x\" content=", ""},
        {"<meta name=\"dateMaJ\">", std::nullopt},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(ValeurBalise(c.morceau), c.valeur) << c.morceau;
}

TEST(ComparerVersions, NombreParNombre) {
    struct Cas {
        const char* a;
        const char* b;
        int signe;
    };
    const Cas cas[] = {
        {"Tessaron V 3.10", "Tessaron V 3.9.1.11", 1},
        {"Tessaron V 3.9.1.11", "Tessaron V 3.9.1.11", 0},
        {"Tessaron V 3.9.1.12", "Tessaron V 3.9.1.11", 1},
        {"Tessaron V 3.9.1.9", "Tessaron V 3.9.1.11", -1},
        {"Tessaron V 3.9.2", "Tessaron V 3.9.1.11", 1},
        {"Tessaron V 3.9.1", "Tessaron V 3.9.1.11", -1},
        {"Tessaron V 4", "Tessaron V 3.99.99.99", 1},
        {"Tessaron V 3.09", "Tessaron V 3.9", 0},
        {"Tessaron V 100000000000000000000001", "Tessaron V 100000000000000000000000", 1},
        {"", "Tessaron V 3.9.1.11", -1},
        {"", "", 0},
    };
    // Each pair is also checked swapped, so the comparison must be antisymmetric.
    for (const Cas& c : cas) {
        const int r = ComparerVersions(c.a, c.b);
        // Only the sign is checked; (r > 0) - (r < 0) folds any magnitude into -1, 0 or 1.
        EXPECT_EQ((r > 0) - (r < 0), c.signe) << c.a << " / " << c.b;
        const int inverse = ComparerVersions(c.b, c.a);
        EXPECT_EQ((inverse > 0) - (inverse < 0), -c.signe) << c.b << " / " << c.a;
    }
}

// Only http and https links with a host are accepted, and the scheme is matched
// case-insensitively.
TEST(LienOuvrable, SeulementLeWeb) {
    const std::pair<const char*, bool> cas[] = {
        {"https://tessaron.example/nouvelles.html", true},
        {"http://127.0.0.1:8080/a?b=c", true},
        {"HTTPS://TESSARON.EXAMPLE/", true},
        {"", false},
        {"nouvelles.html", false},
        {"/nouvelles.html", false},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://tessaron.example/f", false},
        {"mailto:x@tessaron.example", false},
        {"https://tessaron .example/", false},
    };
    for (const auto& [adresse, attendu] : cas)
        EXPECT_EQ(LienOuvrable(adresse), attendu) << adresse;
}

// Day numbers count from 1899-12-30 as day 0, so 1900-01-01 is day 2.
TEST(NumeroJour, JoursDepuisLaFinDe1899) {
    EXPECT_EQ(NumeroJour(QDate(1899, 12, 30)), 0);
    EXPECT_EQ(NumeroJour(QDate(1900, 1, 1)), 2);
    EXPECT_EQ(NumeroJour(QDate(2024, 1, 1)), 45292);
    // 2024-02-29 lies between these dates, so they are two days apart.
    EXPECT_EQ(NumeroJour(QDate(2024, 3, 1)) - NumeroJour(QDate(2024, 2, 28)), 2); // année bissextile
}

} // namespace
