// Décodage des mots codés d'une valeur d'en-tête : Q, B, jonction des mots voisins, conversion
// depuis le jeu de chaque mot, texte brut sur 8 bits, mots coupés court et textes énormes.
#include "moteur/entete/DecoderTexteEntete.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row: a label, a raw header value and the Windows-1252 text expected.
struct Cas {
    const char* quoi;
    std::string entree;
    std::string attendu;
};

// Runs DecoderTexteEntete on each row of [debut, fin) and labels any failure with that row's quoi.
void verifier(const Cas* debut, const Cas* fin) {
    for (const Cas* c = debut; c != fin; ++c) {
        SCOPED_TRACE(c->quoi);
        EXPECT_EQ(DecoderTexteEntete(c->entree), c->attendu);
    }
}

// Deduces N from the array, so each test passes its table without a count.
template <std::size_t N>
void verifier(const Cas (&cas)[N]) { verifier(cas, cas + N); }

// Spaces collapse by pairs, not by runs: each pair becomes one space and an odd leftover stays.
// Three spaces give two, and four also give two. Leading spaces are removed outright.
TEST(DecoderTexteEntete, TexteSansMotCode) {
    const Cas cas[] = {
        {"vide", "", ""},
        {"simple", "Bonjour", "Bonjour"},
        {"espaces de tête ôtées", "   Bonjour", "Bonjour"},
        {"deux espaces -> une", "a  b", "a b"},
        {"réduction par paires", "a   b    c", "a  b  c"},
        {"point d'interrogation seul", "Vraiment ? Oui", "Vraiment ? Oui"},
    };
    verifier(cas);
}

// Le texte hors des mots codés n'est converti d'UTF-8 que s'il en est de valide ; chaque morceau
// entre deux mots codés est jugé seul.
TEST(DecoderTexteEntete, TexteBrutSur8Bits) {
    // A segment is converted from UTF-8 only when all of it is valid UTF-8, and characters missing
    // from Windows-1252 become '?'. A truncated tail or one stray non-UTF-8 byte keeps the whole
    // segment raw. In the last row the first segment is converted and the third is kept.
    const Cas cas[] = {
        {"Windows-1252 gardé", "Caf\xE9 cr\xE8me", "Caf\xE9 cr\xE8me"},
        {"UTF-8 valide converti", "Caf\xC3\xA9 cr\xC3\xA8me \xE2\x82\xAC", "Caf\xE9 cr\xE8me \x80"},
        {"UTF-8 valide hors Windows-1252", "\xE4\xB8\xAD", "?"},
        {"UTF-8 tronqué en fin : gardé", "Caf\xC3\xA9\xC3", "Caf\xC3\xA9\xC3"},
        {"UTF-8 mêlé de Windows-1252 : gardé", "Caf\xC3\xA9 cr\xE8me", "Caf\xC3\xA9 cr\xE8me"},
        {"le texte UTF-8 ne décide rien", "R\xE9sum\xE9 UTF-8", "R\xE9sum\xE9 UTF-8"},
        {"texte UTF-8 et UTF-8 valide", "UTF-8 : \xC3\xA9t\xC3\xA9", "UTF-8 : \xE9t\xE9"},
        {"autour d'un mot codé", "Caf\xC3\xA9 =?ISO-8859-1?Q?cr=E8me?= \xC3\xA0", "Caf\xE9 cr\xE8me \xE0"},
        {"chaque morceau jugé seul", "Caf\xC3\xA9 =?ISO-8859-1?Q?et?= cr\xE8me", "Caf\xE9 et cr\xE8me"},
    };
    verifier(cas);
}

// Q rows: '_' and =5F both give a space, and hex may be lower case. An invalid pair after = gives
// '#', and an = without two characters after it stays literal. A letter such as X leaves the
// word's text undecoded, and an empty word adds nothing.
TEST(DecoderTexteEntete, MotsCodesQ) {
    const Cas cas[] = {
        {"é et soulignement", "=?ISO-8859-1?Q?caf=E9_cr=E8me?=", "caf\xE9 cr\xE8me"},
        {"jeu et lettre en minuscules, hexa minuscule", "=?iso-8859-1?q?caf=e9?=", "caf\xE9"},
        {"le texte codé garde sa casse", "=?iso-8859-1?q?AbC?=", "AbC"},
        {"texte avant et après", "Re: =?ISO-8859-1?Q?Caf=E9?= du matin", "Re: Caf\xE9 du matin"},
        {"paire non hexadécimale", "=?ISO-8859-1?Q?a=ZZb=4Gc?=", "a#b#c"},
        {"= sans deux caractères derrière", "=?ISO-8859-1?Q?a=4?=", "a=4"},
        {"=5F devient aussi une espace", "=?ISO-8859-1?Q?a=5Fb?=", "a b"},
        {"Windows-1252 : octets tels quels", "=?windows-1252?Q?=80_=9C?=", "\x80 \x9C"},
        {"lettre inconnue : texte inchangé", "=?ISO-8859-1?X?a=E9_b?=", "a=E9_b"},
        {"mot vide", "a=?ISO-8859-1?Q?" "?=b", "ab"},
    };
    verifier(cas);
}

// B rows: characters outside the Base64 alphabet are skipped. '=' ends the current group and
// decoding restarts after it, so "QQ==QQ==" gives "AA". Missing padding is tolerated, and a lone
// character yields no byte.
TEST(DecoderTexteEntete, MotsCodesB) {
    const Cas cas[] = {
        {"complet", "=?ISO-8859-1?B?Q2Fm6Q==?=", "Caf\xE9"},
        {"lettre en minuscule", "=?iso-8859-1?b?Q2Fm6Q==?=", "Caf\xE9"},
        {"sans remplissage", "=?ISO-8859-1?B?QQ?=", "A"},
        {"caractères invalides sautés", "=?ISO-8859-1?B?QU*J.D?=", "ABC"},
        {"un = clôt le groupe", "=?ISO-8859-1?B?QQ==QQ==?=", "AA"},
        {"rien de décodable", "=?ISO-8859-1?B?!!!?=", ""},
        {"un seul caractère", "=?ISO-8859-1?B?Q?=", ""},
    };
    verifier(cas);
}

// Only whitespace between two encoded words is dropped, including a CRLF fold or a tab. A plain
// word between them keeps its spaces, and an '=' with no encoded word after it stays text.
TEST(DecoderTexteEntete, MotsVoisinsJoints) {
    const Cas cas[] = {
        {"séparés par un saut de ligne", "=?ISO-8859-1?Q?Bon?=\r\n =?ISO-8859-1?Q?jour?=", "Bonjour"},
        {"séparés par une tabulation (ligne dépliée)", "=?ISO-8859-1?Q?Bon?=\t=?ISO-8859-1?Q?jour?=", "Bonjour"},
        {"séparés par des espaces", "=?ISO-8859-1?Q?a?=   =?ISO-8859-1?B?Yg==?=", "ab"},
        {"des = et ? dans la séparation", "=?ISO-8859-1?Q?a?=?= =?ISO-8859-1?Q?b?=", "ab"},
        {"un mot du texte garde les espaces", "=?ISO-8859-1?Q?a?= et =?ISO-8859-1?Q?b?=", "a et b"},
        {"séparation sans mot derrière", "=?ISO-8859-1?Q?a?= = b", "a = b"},
        {"trois mots", "=?UTF-8?B?w6l0?= =?UTF-8?Q?=C3=A9?= =?UTF-8?B?ISE=?=", "\xE9t\xE9!!"},
        // Le "=" de remplissage d'un mot B, collé à son "?=", n'ouvre pas de nouveau mot : les
        // mots voisins se joignent et le texte qui suit garde sa casse.
        {"remplissage Base64 collé au ?=, mots joints", "=?UTF-8?B?w6k=?= =?UTF-8?Q?t=C3=A9?=", "\xE9t\xE9"},
        {"texte derrière un remplissage inchangé", "=?ISO-8859-1?B?6Q==?= <a@b.fr>", "\xE9 <a@b.fr>"},
    };
    verifier(cas);
}

// Chaque mot est lu dans le jeu qu'il déclare, quelle qu'en soit la casse, et rendu en Windows-1252.
TEST(DecoderTexteEntete, JeuDeChaqueMot) {
    // Charset names match regardless of case, and a '*' language suffix is dropped before
    // matching. A name that is unknown, empty, contains a space, is overlong or names the
    // machine's locale passes the decoded bytes through unchanged. Bytes with no character in the
    // declared set, and invalid sequences, become '?'.
    const Cas cas[] = {
        {"UTF-8 en capitales", "=?UTF-8?B?w6l0w6k=?=", "\xE9t\xE9"},
        {"utf-8 en minuscules", "=?utf-8?Q?R=C3=A9union?=", "R\xE9union"},
        {"Utf-8 mélangé", "=?Utf-8?Q?=C3=A9?=", "\xE9"},
        {"autre nom de l'UTF-8", "=?utf8?Q?=C3=A9?=", "\xE9"},
        {"euro", "=?UTF-8?Q?=E2=82=AC_50?=", "\x80 50"},
        {"hors Windows-1252", "=?UTF-8?B?5Lit?=", "?"},
        {"UTF-8 invalide", "=?UTF-8?Q?caf=E9?=", "caf?"},
        {"suffixe de langue ignoré", "=?UTF-8*fr?Q?=C3=A9t=C3=A9?=", "\xE9t\xE9"},
        {"ISO-8859-15 : euro et œ", "=?ISO-8859-15?Q?=A4_=BD?=", "\x80 \x9C"},
        {"iso-8859-15 en minuscules", "=?iso-8859-15?q?=A4?=", "\x80"},
        {"KOI8-R : degré gardé, cyrillique hors Windows-1252", "=?KOI8-R?Q?20=9CC_=F0=D2=C9=D7=C5=D4?=",
         "20\xB0" "C ??????"},
        {"ISO-8859-2 : Š, č hors Windows-1252, é", "=?ISO-8859-2?Q?=A9koda_=E8=E9?=", "\x8Akoda ?\xE9"},
        {"ISO-8859-1 : é", "=?ISO-8859-1?Q?caf=E9?=", "caf\xE9"},
        {"latin1 : autre nom de l'ISO-8859-1", "=?latin1?Q?caf=E9?=", "caf\xE9"},
        // Du Windows-1252 arrive souvent sous ces noms : ses octets 0x80 à 0x9F sont gardés.
        {"ISO-8859-1 : octets 0x80-0x9F gardés", "=?ISO-8859-1?Q?=80_=92?=", "\x80 \x92"},
        {"US-ASCII : octets hauts gardés", "=?US-ASCII?Q?caf=E9?=", "caf\xE9"},
        {"Windows-1252 : octets sans caractère gardés", "=?windows-1252?Q?=81=8D=8F=90=9D?=",
         "\x81\x8D\x8F\x90\x9D"},
        {"ISO-8859-7 : octet sans caractère", "=?ISO-8859-7?Q?a=D2b?=", "a?b"},
        {"Shift_JIS : séquence invalide", "=?Shift_JIS?Q?a=82_b?=", "a? b"},
        {"jeu inconnu : octets tels quels", "=?x-inconnu?Q?=C3=A9?=", "\xC3\xA9"},
        {"jeu vide : octets tels quels", "=??Q?=E9?=", "\xE9"},
        {"nom de jeu à espace : inconnu", "=?UTF 8?Q?=C3=A9?=", "\xC3\xA9"},
        {"le jeu de la machine n'est pas un jeu déclaré", "=?Locale?Q?=C3=A9?=", "\xC3\xA9"},
        {"nom de jeu trop long : inconnu", "=?UTF-8" + std::string(100, '-') + "?Q?=C3=A9?=", "\xC3\xA9"},
    };
    verifier(cas);
}

// Les octets des mots voisins d'un même jeu sont joints avant la conversion ; un autre jeu ou du
// texte entre eux les sépare.
TEST(DecoderTexteEntete, MotsVoisinsDeJeuxDifferents) {
    // Adjacent words in the same charset, whatever the case of its name, have their bytes joined
    // before conversion, so a character split over two words comes back whole. Text or a change of
    // charset between them makes each side convert alone, and an incomplete sequence on either
    // side becomes '?'. A stateful charset starts fresh for each run of bytes.
    const Cas cas[] = {
        {"ISO-8859-1 puis UTF-8", "=?ISO-8859-1?Q?d=E9j=E0?= =?UTF-8?Q?_vu_=C3=A0?=", "d\xE9j\xE0 vu \xE0"},
        {"UTF-8 puis ISO-8859-15", "=?UTF-8?Q?=C3=A9t=C3=A9?= =?ISO-8859-15?Q?_=A4?=", "\xE9t\xE9 \x80"},
        {"caractère coupé entre deux mots Q", "=?UTF-8?Q?caf=C3?=\r\n =?UTF-8?Q?=A9?=", "caf\xE9"},
        {"euro coupé entre deux mots B", "=?UTF-8?B?4oI=?= =?UTF-8?B?rA==?=", "\x80"},
        {"casses différentes, même jeu", "=?utf-8?Q?=C3?= =?UTF-8?Q?=A9?=", "\xE9"},
        {"coupé, mais du texte entre les mots", "=?UTF-8?Q?=C3?= et =?UTF-8?Q?=A9?=", "? et ?"},
        {"coupé, mais un autre jeu à la suite", "=?UTF-8?Q?=C3?= =?ISO-8859-1?Q?=A9?=", "?\xA9"},
        {"jeu inconnu puis UTF-8", "=?x-inconnu?Q?=E9?= =?UTF-8?Q?=C3=A9?=", "\xE9\xE9"},
        // Un décodeur à états ne garde rien d'une suite d'octets à la suivante.
        {"ISO-2022-JP laissé en mode japonais", "=?ISO-2022-JP?B?GyRCMCE=?= et =?ISO-2022-JP?Q?AB?=",
         "? et AB"},
        {"Shift_JIS inachevé, rien ne passe au suivant", "=?Shift_JIS?Q?a=82?= et =?Shift_JIS?Q?b?=",
         "a et b"},
    };
    verifier(cas);
}

// If the encoding letter and its '?' are present but no '?=' closes the word, the rest passes raw
// after any earlier text. Without the letter and '?', the rows expect only the text after that
// "=?", upper-cased and converted from UTF-8 when valid. Everything before it, even already
// decoded words, is dropped.
TEST(DecoderTexteEntete, MotsIncompletsOuCoupesCourt) {
    const Cas cas[] = {
        {"sans ?= : le reste passe tel quel", "=?ISO-8859-1?Q?abc", "abc"},
        {"sans ?= après du texte", "Avant =?ISO-8859-1?Q?caf=E9", "Avant caf=E9"},
        {"sans ?= : le ?= du mot suivant le ferme", "=?ISO-8859-1?Q?a =?ISO-8859-1?Q?=41?=", "a #SO-8859-1?Q41?="},
        {"sans lettre : le reste après =? seul", "Avant =?iso-8859-1", "ISO-8859-1"},
        {"lettre sans ? derrière", "Avant =?iso-8859-1?q", "ISO-8859-1?Q"},
        {"=? en fin de texte", "Prix =?", ""},
        {"ce qui était décodé est perdu", "=?ISO-8859-1?Q?=41?= puis =?abc", "ABC"},
        {"le reste seul, sans le mot UTF-8 décodé", "=?UTF-8?Q?=C3=A9?= =?UTF-8", "UTF-8"},
        {"reste en UTF-8 valide converti", "Prix =?\xE2\x82\xAC", "\x80"},
        {"reste en Windows-1252 gardé", "Prix =?\xE9\xE8", "\xE9\xE8"},
    };
    verifier(cas);
}

// Textes énormes : un traitement qui recopierait le reste du texte à chaque mot prendrait des
// minutes ; ceux-ci doivent passer en un instant.
TEST(DecoderTexteEntete, TextesEnormes) {
    // 200,000 repetitions of each pattern.
    constexpr std::size_t kMots = 200'000;
    std::string motsComplets;
    std::string motsSansFin;
    for (std::size_t i = 0; i < kMots; ++i) {
        motsComplets += "=?ISO-8859-1?Q?=41?= ";
        motsSansFin += "=?a?Q?b";
    }
    // The separators between complete words vanish, so only the final space follows the 200,000 A.
    EXPECT_EQ(DecoderTexteEntete(motsComplets), std::string(kMots, 'A') + " ");
    // Each unclosed word "=?a?Q?b" contributes only its "b" to the expected output.
    EXPECT_EQ(DecoderTexteEntete(motsSansFin), std::string(kMots, 'b'));

    std::string finsSansDebut;
    for (std::size_t i = 0; i < kMots; ++i) finsSansDebut += "?= ";
    // Closing marks with no opening word are ordinary text and come back verbatim, including their
    // single spaces.
    EXPECT_EQ(DecoderTexteEntete(finsSansDebut + "x"), finsSansDebut + "x");

    // All million leading spaces are removed.
    EXPECT_EQ(DecoderTexteEntete(std::string(1'000'000, ' ') + "x"), "x");
    // The pair rule halves a million trailing spaces to 500,000.
    EXPECT_EQ(DecoderTexteEntete("x" + std::string(1'000'000, ' ')), "x" + std::string(500'000, ' '));

    const std::string base64 = "=?UTF-8?B?" + std::string(1'000'000, 'Q') + "?=";
    // Each 4 Base64 characters give 3 bytes: 1,000,000 / 4 * 3 = 750,000.
    EXPECT_EQ(DecoderTexteEntete(base64).size(), 750'000u);
}

} // namespace
