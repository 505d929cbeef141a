// En-tête Authentication-Results : lecture stricte (commentaires, chaînes, versions, "none"),
// en-têtes pliés, et verdict du seul serveur de confiance, le plus haut.
#include "moteur/entete/ResultatsAuthentification.h"

#include <gtest/gtest.h>

namespace {

// Reduces a parse to the authserv-id followed by each method=result pair, or "illisible" for
// nullopt. Properties such as smtp.mailfrom and comments do not appear in Resultats.
std::string resume(const std::optional<ResultatsAuthentification>& r) {
    if (!r) return "illisible";
    std::string texte = r->AuthServId;
    for (const auto& [m, v] : r->Resultats) texte += " " + m + "=" + v;
    return texte;
}

// The id keeps its case and loses its quotes, while methods and results come out in lower case
// with any "/1" method version dropped. A version number after the id is accepted but any other
// word is not. Semicolons inside comments or quoted strings do not split the value, and a trailing
// semicolon is allowed.
TEST(ResultatsAuthentification, Lecture) {
    const struct {
        const char* valeur;
        const char* attendu;
    } cas[] = {
        {" mx.exemple.test; spf=pass smtp.mailfrom=a@b.test; dkim=pass header.d=b.test; dmarc=pass",
         "mx.exemple.test spf=pass dkim=pass dmarc=pass"},
        {"mx.exemple.test 1; dmarc=fail (p=reject dis=none) header.from=b.test", "mx.exemple.test dmarc=fail"},
        {"MX.Exemple.Test; DKIM/1 = Pass (signature; vérifiée) header.i=@b.test", "MX.Exemple.Test dkim=pass"},
        {"\"mx serveur\"; spf=softfail", "mx serveur spf=softfail"},
        {"mx.exemple.test; none", "mx.exemple.test"},
        {"mx.exemple.test (commentaire (imbriqué)); spf=neutral reason=\"a; b\";", "mx.exemple.test spf=neutral"},
        {"mx.exemple.test; dkim=pass x-inconnu=quelque (chose)", "mx.exemple.test dkim=pass"},
        // Illisibles : pas d'identifiant, commentaire ou chaîne non fermés, résultat manquant,
        // texte après l'identifiant qui n'est pas une version.
        {"", "illisible"},
        {"; spf=pass", "illisible"},
        {"mx.exemple.test (ouvert; spf=pass", "illisible"},
        {"\"mx; spf=pass", "illisible"},
        {"mx.exemple.test; spf=", "illisible"},
        {"mx.exemple.test; =pass", "illisible"},
        {"mx.exemple.test autre; spf=pass", "illisible"},
        {"mx.exemple.test; spf pass", "illisible"},
        {"mx.exemple.test) ; spf=pass", "illisible"},
    };
    for (const auto& c : cas) EXPECT_EQ(resume(LireResultatsAuthentification(c.valeur)), c.attendu) << c.valeur;
}

// The 70 000 trailing spaces make the value unreadable. A value of about 60 000 characters, made
// of 30 000 nested comment levels, must still parse, so nesting depth alone must not make the
// reader fail.
TEST(ResultatsAuthentification, TropLongIllisible) {
    std::string valeur = "mx.exemple.test; spf=pass";
    valeur += std::string(70000, ' ');
    EXPECT_EQ(resume(LireResultatsAuthentification(valeur)), "illisible");
    std::string commentaires = "mx.exemple.test " + std::string(30000, '(') + std::string(30000, ')') + "; dkim=pass";
    EXPECT_EQ(resume(LireResultatsAuthentification(commentaires)), "mx.exemple.test dkim=pass");
}

// Continuation lines starting with a tab or a space join the field above them, and the field name
// matches whatever its case. The lines after the empty line are body, so 3 values remain. For
// mx.exemple.test, the higher folded header gives "fail" and the lower "dmarc=pass" is never used.
// The trusted id also matches case-insensitively.
TEST(ResultatsAuthentification, VerdictDuServeurDeConfiance) {
    const std::vector<std::string> entete = {
        "Received: from mx.exemple.test",
        "Authentication-Results: autre.test; dmarc=pass",
        "Authentication-Results: mx.exemple.test;",
        "\tspf=pass smtp.mailfrom=b.test;",
        " dkim=fail header.d=b.test;",
        "  dmarc=fail header.from=b.test",
        "authentication-results: mx.exemple.test; dmarc=pass (écrit par l'expéditeur)",
        "Subject: essai",
        "",
        "Authentication-Results: mx.exemple.test; dmarc=pass",
    };
    ASSERT_EQ(ValeursAuthenticationResults(entete).size(), 3u);
    const struct {
        const char* confiance;
        const char* texte;
        const char* methode;
    } cas[] = {{"mx.exemple.test", "fail", "DMARC"},
               {"MX.EXEMPLE.TEST", "fail", "DMARC"},
               {"autre.test", "pass", "DMARC"},
               {"", "none", ""},
               {"inconnu.test", "none", ""}};
    for (const auto& c : cas) {
        const VerdictAuthentification v = VerdictDeConfiance(entete, c.confiance);
        EXPECT_EQ(v.Texte(), c.texte) << c.confiance;
        EXPECT_EQ(v.Methode(), c.methode) << c.confiance;
    }
    // Per-method verdicts are kept alongside the overall one: SPF passed here, yet Authentifie()
    // is false.
    const VerdictAuthentification v = VerdictDeConfiance(entete, "mx.exemple.test");
    EXPECT_EQ(v.Spf, Verdict::Reussi);
    EXPECT_EQ(v.Dkim, Verdict::Echoue);
    EXPECT_FALSE(v.Authentifie());
}

// DMARC takes precedence over DKIM, and DKIM over SPF. softfail and neutral give no verdict, and
// an X- prefixed field name is not this header.
TEST(ResultatsAuthentification, PrecedenceEtCasLimites) {
    const struct {
        std::vector<std::string> entete;
        const char* texte;
        const char* methode;
    } cas[] = {
        // Sans DMARC : DKIM ; sans DKIM : SPF ; plusieurs signatures, une qui passe suffit.
        {{"Authentication-Results: mx.t; spf=pass; dkim=fail; dkim=pass"}, "pass", "DKIM"},
        {{"Authentication-Results: mx.t; spf=pass"}, "pass", "SPF"},
        {{"Authentication-Results: mx.t; spf=softfail; dkim=neutral"}, "none", ""},
        {{"Authentication-Results: mx.t; none"}, "none", ""},
        // Le plus haut en-tête du serveur illisible : aucun verdict, jamais celui d'en dessous.
        {{"Authentication-Results: mx.t; dmarc=", "Authentication-Results: mx.t; dmarc=pass"}, "none", ""},
        // Un en-tête au-dessus dont on ne sait pas qui l'a écrit arrête la recherche.
        {{"Authentication-Results: (ouvert", "Authentication-Results: mx.t; dmarc=pass"}, "none", ""},
        {{"X-Authentication-Results: mx.t; dmarc=pass"}, "none", ""},
    };
    for (const auto& c : cas) {
        const VerdictAuthentification v = VerdictDeConfiance(c.entete, "mx.t");
        EXPECT_EQ(v.Texte(), c.texte) << c.entete.front();
        EXPECT_EQ(v.Methode(), c.methode) << c.entete.front();
    }
}

// The 5 000 folded lines push the joined value past the length limit, so the header gives "none".
// After resize(100), the header line and 99 continuations plus "dmarc=pass" fit within the limit,
// giving "pass".
TEST(ResultatsAuthentification, PlieSurDesMilliersDeLignes) {
    std::vector<std::string> entete = {"Authentication-Results: mx.t;"};
    for (int i = 0; i < 5000; ++i) entete.push_back(" x-" + std::to_string(i) + "=neutral;");
    entete.push_back(" dmarc=pass");
    // Au-delà de la longueur permise, l'en-tête est ignoré : aucun verdict.
    EXPECT_EQ(VerdictDeConfiance(entete, "mx.t").Texte(), "none");
    entete.resize(100);
    entete.push_back(" dmarc=pass");
    EXPECT_EQ(VerdictDeConfiance(entete, "mx.t").Texte(), "pass");
}

} // namespace
