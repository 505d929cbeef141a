// Adresse nue d'un champ d'expéditeur, domaine et partie locale.
#include "moteur/entete/Adresses.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row: a label for SCOPED_TRACE, the raw field and the bare address expected.
struct Cas {
    const char* quoi;
    std::string entree;
    std::string attendu;
};

TEST(ExtraireAdresse, Cas) {
    // The rows expect a lower-case result. The scan stops at a colon, parenthesis, bracket,
    // backslash, semicolon, space or accented byte. The last @ decides, a leading quote on the
    // local side is kept, a + ends the domain, and an @ in first position gives an empty result.
    const Cas cas[] = {
        {"nom affiché et chevrons, capitales", "Jean Dupont <Jean.Dupont@Exemple.COM>", "jean.dupont@exemple.com"},
        {"nom entre guillemets avec virgule", "\"Dupont, Jean\" <jd@exemple.fr>", "jd@exemple.fr"},
        {"adresse seule", "jd@exemple.fr", "jd@exemple.fr"},
        {"chevrons seuls", "<jd@exemple.fr>", "jd@exemple.fr"},
        {"le + est gardé", "Jean <Jean+Promo@Exemple.test>", "jean+promo@exemple.test"},
        {"l'apostrophe est gardée", "o'neil@exemple.ie", "o'neil@exemple.ie"},
        {"tous les signes d'un atome", "Nom <!#$%&'*+-/=?^_`{|}~.x@exemple.fr>",
         "!#$%&'*+-/=?^_`{|}~.x@exemple.fr"},
        {"adresse réécrite par un relais", "SRS0=HhX1=T4=exemple.org=jean@relais.test",
         "srs0=hhx1=t4=exemple.org=jean@relais.test"},
        {"deux-points : arrêt", "mailto:jd@exemple.fr", "jd@exemple.fr"},
        {"parenthèse : arrêt", "(note)jd@exemple.fr", "jd@exemple.fr"},
        {"crochet, barre inverse, point-virgule : arrêt", "[a]b\\c;jd@exemple.fr", "jd@exemple.fr"},
        {"le + arrête toujours le domaine", "jd@exemple+x.fr", "jd@exemple"},
        {"sans @", "Jean Dupont", ""},
        {"@ en première position", "@exemple.fr", ""},
        {"@ en deuxième position", "a@exemple.fr", "a@exemple.fr"},
        {"chevrons vides", "<>", ""},
        {"le dernier @ compte", "x@y@exemple.fr", "y@exemple.fr"},
        {"@ dans le nom affiché", "\"jd@maison\" <jd@travail.fr>", "jd@travail.fr"},
        {"guillemets gardés à gauche seulement", "\"jd\"@exemple.fr", "\"jd\"@exemple.fr"},
        {"tirets, points, soulignés", "Le_Nom-X.Y@sous-domaine.exemple_1.fr", "le_nom-x.y@sous-domaine.exemple_1.fr"},
        {"lettre accentuée : arrêt", "\xC9lodie <\xC9lodie@exemple.fr>", "lodie@exemple.fr"},
        {"domaine vide", "Jean <jd@>", "jd@"},
        {"255 caractères au plus retirés", "jd@exemple.fr>" + std::string(300, 'x'), "jd@exemple.fr" + std::string(46, 'x')},
        {"exactement 255 retirés", "jd@exemple.fr>" + std::string(254, 'x'), "jd@exemple.fr"},
        {"la fin gardée garde ses capitales abaissées", "a@b " + std::string(254, 'x') + "FIN", "a@bfin"},
    };
    // After the address, at most 255 characters are dropped, counting the stop character. With '>'
    // plus 300 x, the '>' and 254 x go and 46 x stay appended. With '>' plus 254 x, exactly 255 go
    // and nothing stays.
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        EXPECT_EQ(ExtraireAdresse(c.entree), c.attendu);
    }
}

// Des @ par milliers, un texte énorme : un seul passage.
TEST(ExtraireAdresse, TextesEnormes) {
    // A text made only of @ yields a single "@", unlike "@exemple.fr", which yields nothing.
    EXPECT_EQ(ExtraireAdresse(std::string(1'000'000, '@')), "@");
    std::string arobases;
    for (int i = 0; i < 200'000; ++i) arobases += "a@";
    EXPECT_EQ(ExtraireAdresse(arobases + "b.fr"), "a@b.fr");
    // The space and 254 c make up the 255 dropped characters, so 1,000,000 - 254 c remain after
    // "a@b".
    EXPECT_EQ(ExtraireAdresse("a@b " + std::string(1'000'000, 'c')), "a@b" + std::string(1'000'000 - 254, 'c'));
}

// Both functions split at the first @. Without @, the whole text is the domain and the local part
// is empty, and "a@b@c" gives the domain "b@c".
TEST(DomaineEtPartieLocale, Cas) {
    struct Moities {
        std::string adresse;
        std::string domaine;
        std::string locale;
    };
    const Moities cas[] = {
        {"jd@exemple.fr", "exemple.fr", "jd"},
        {"sans-arobase", "sans-arobase", ""},
        {"a@b@c", "b@c", "a"},
        {"@exemple.fr", "exemple.fr", ""},
        {"jd@", "", "jd"},
        {"", "", ""},
    };
    for (const Moities& c : cas) {
        SCOPED_TRACE(c.adresse);
        EXPECT_EQ(DomaineAdresse(c.adresse), c.domaine);
        EXPECT_EQ(PartieLocale(c.adresse), c.locale);
    }
}

} // namespace
