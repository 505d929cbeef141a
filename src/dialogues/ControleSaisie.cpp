/*
 * Checks a typed or pasted text in a fixed order: control characters, characters that do not
 * survive a Windows-1252 round trip, length, then the field's extra forbidden characters. The
 * first failure returns its message, with the field named, as Windows-1252 bytes; an accepted text
 * returns an empty string.
 */
#include "ControleSaisie.h"

#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"

namespace {

// Counted in UTF-16 units; once the round trip has passed, each unit is one Windows-1252 byte, so
// this is also the byte limit.
constexpr qsizetype kLongueurMax = 255;

// Caractère de contrôle C0, DEL, ou C1 (les octets sans caractère de Windows-1252 y reviennent).
bool controle(QChar c) {
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

QString remplacer(int numero, const QString& nomChamp, const QString& caractere = {}) {
    // %1 takes the field name and %2 the offending character; the empty default removes %2.
    return ChaineQ(numero).replace(QStringLiteral("%1"), nomChamp).replace(QStringLiteral("%2"), caractere);
}

QString nomCaractere(QChar c) {
    // A blank is given by name, since the character itself would be invisible in the message.
    return c.isSpace() ? QStringLiteral("espace") : QString(c);
}

} // namespace

std::string RefusSaisie(const QString& texte, const QString& nomChamp, const QString& interdits) {
    for (const QChar c : texte)
        if (controle(c)) return versCp1252(remplacer(90651, nomChamp));
    // Any character Windows-1252 cannot hold changes in the round trip and is refused like a
    // control character.
    if (depuisCp1252(versCp1252(texte)) != texte) return versCp1252(remplacer(90651, nomChamp));
    if (texte.size() > kLongueurMax) return versCp1252(remplacer(90652, nomChamp));
    // A space in `interdits` forbids every whitespace character, tabs included.
    const bool blancs = interdits.contains(u' ');
    for (const QChar c : texte)
        if (interdits.contains(c) || (blancs && c.isSpace())) return versCp1252(remplacer(90655, nomChamp, nomCaractere(c)));
    return {};
}
