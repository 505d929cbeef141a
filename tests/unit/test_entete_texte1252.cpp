// Texte Windows-1252 : minuscules (lettres accentuées comprises), conversion depuis l'UTF-8
// et validité de l'UTF-8.
#include "donnees/Casse1252.h"
#include "donnees/Conversion1252.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Cas {
    const char* quoi;
    std::string entree;
    std::string attendu;
};

// Expects AnsiLowerCase to lower ASCII capitals, accented capitals and the four capitals in the
// 0x80–0x9F range. Bytes with no capital/small pair, bytes already small and nearby unassigned
// bytes stay as they are, including an embedded NUL.
TEST(Casse1252, MinusculesWindows1252) {
    // The last row is built with an explicit length of 7 so the trailing NUL is part of the string
    // rather than its terminator.
    const Cas cas[] = {
        {"ASCII", "ABC xyz 019 @[`{", "abc xyz 019 @[`{"},
        {"accentuées", "\xC0\xC9\xCE\xD6\xD8\xDE", "\xE0\xE9\xEE\xF6\xF8\xFE"},
        {"× reste, ß et ÿ aussi", "\xD7\xDF\xFF", "\xD7\xDF\xFF"},
        {"Š Œ Ž Ÿ", "\x8A\x8C\x8E\x9F", "\x9A\x9C\x9E\xFF"},
        {"déjà en minuscules", "\x9A\x9C\x9E\xE9", "\x9A\x9C\x9E\xE9"},
        {"octets voisins inchangés", std::string("\x89\x8B\x8D\x8F\x9B\xBF\x00", 7), std::string("\x89\x8B\x8D\x8F\x9B\xBF\x00", 7)},
    };
    for (const Cas& c : cas) {
        // SCOPED_TRACE adds the row label to any failure, so a failing row is named while the loop
        // goes on to check the others.
        SCOPED_TRACE(c.quoi);
        EXPECT_EQ(AnsiLowerCase(c.entree), c.attendu);
    }
}

TEST(Conversion1252, Utf8VersWindows1252) {
    // Literals such as "a\xFF" "b\x80" "c" are split because a hex escape would otherwise swallow
    // the following hex-digit letters.
    const Cas cas[] = {
        {"ASCII", "Bonjour !", "Bonjour !"},
        {"latin", "caf\xC3\xA9 \xC3\xA0 \xC3\xBF", "caf\xE9 \xE0 \xFF"},
        {"plage 0x80-0x9F", "\xE2\x82\xAC \xC5\x92 \xE2\x80\x94 \xC5\xB8", "\x80 \x8C \x97 \x9F"},
        {"C1 sans caractère gardé", "\xC2\x81\xC2\x9D", "\x81\x9D"},
        {"C1 remplacé ailleurs", "\xC2\x80", "?"},
        {"hors Windows-1252", "\xE4\xB8\xAD \xF0\x9F\x98\x80", "? ?"},
        {"octet de tête invalide", "a\xFF" "b\x80" "c", "a?b?c"},
        {"séquence tronquée en fin", "a\xC3", "a?"},
        {"séquence rompue", "\xE2\x82" "A", "?A"},
        {"texte Windows-1252 pris pour de l'UTF-8", "R\xE9sum\xE9", "R?sum?"},
        {"forme trop longue", "\xC0\xAF", "??"},
        {"demi-codet", "\xED\xA0\x80", "???"},
        {"au-delà de U+10FFFF", "\xF4\x90\x80\x80", "????"},
        {"nul gardé", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        EXPECT_EQ(Utf8VersAnsi(c.entree), c.attendu);
    }
}

// La validité décide si un texte brut d'en-tête est lu en UTF-8 ou gardé en Windows-1252.
TEST(Conversion1252, Utf8Valide) {
    struct Validite {
        const char* quoi;
        std::string texte;
        bool valide;
    };
    const Validite cas[] = {
        {"vide", "", true},
        {"ASCII", "Bonjour !", true},
        {"latin et euro", "caf\xC3\xA9 \xE2\x82\xAC", true},
        {"hors plan de base", "\xF0\x9F\x98\x80", true},
        {"Windows-1252", "R\xE9sum\xE9", false},
        {"octet de suite seul", "a\x80", false},
        {"séquence tronquée en fin", "caf\xC3", false},
        {"séquence rompue", "\xE2\x82" "A", false},
        {"forme trop longue", "\xC0\xAF", false},
        {"demi-codet", "\xED\xA0\x80", false},
        {"au-delà de U+10FFFF", "\xF4\x90\x80\x80", false},
    };
    for (const Validite& c : cas) {
        SCOPED_TRACE(c.quoi);
        // EstUtf8Valide treats the empty string as valid. A lone continuation byte, a sequence
        // truncated at the end or broken by ASCII, an overlong form, a surrogate and a code point
        // above U+10FFFF are each rejected.
        EXPECT_EQ(EstUtf8Valide(c.texte), c.valide);
    }
}

} // namespace
