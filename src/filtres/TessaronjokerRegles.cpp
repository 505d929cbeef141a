/*
 * Holds the window-free rules for custom jokers: it picks the characters offered for a new joker,
 * trims and looks up labels, checks whether a joker character appears in any filter pattern, and
 * validates the label and character list typed in the entry dialog. Each refusal function returns
 * an empty string to accept and the first refusal text otherwise, so callers only test for
 * emptiness. Label checks run in a fixed order: the generic entry check, then the stored-form
 * check, then the duplicate lookup.
 */
#include "TessaronjokerRegles.h"

#include "dialogues/ControleSaisie.h"
#include "donnees/Casse1252.h"
#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"
#include "donnees/Filtres.h"
#include "donnees/JokersPerso.h"

namespace {

// Caractères qui ont déjà un sens dans un motif, ou qu'un motif ne peut pas contenir.
constexpr std::string_view kReserves = "*?#~\",\xB5\xB6\xA7";

// Octets de Windows-1252 sans caractère.
constexpr std::string_view kSansCaractere = "\x81\x8D\x8F\x90\x9D";

bool peutServirDeJoker(char c) {
    const auto u = static_cast<unsigned char>(c);
    // Rejects space and control bytes, DEL and the non-breaking space first, then unassigned bytes
    // and reserved characters; the last test keeps only characters that lower-casing leaves
    // unchanged, so an upper-case letter is refused.
    if (u <= 0x20 || u == 0x7F || u == 0xA0) return false;
    if (kSansCaractere.find(c) != std::string_view::npos) return false;
    if (kReserves.find(c) != std::string_view::npos) return false;
    return MinusculeAnsi(c) == c;
}

} // namespace

std::string CandidatsJokers(std::string_view liste) {
    std::string candidats;
    for (const char c : liste) {
        // The size test comes first so the loop stops as soon as the grid is full instead of
        // scanning the rest of liste.
        if (candidats.size() == static_cast<std::size_t>(kNbCandidatsJokers)) break;
        // Searching the result keeps only the first occurrence: for "aAba", "A" fails the
        // lower-case test and the second "a" is already present, giving "ab".
        if (peutServirDeJoker(c) && candidats.find(c) == std::string::npos) candidats.push_back(c);
    }
    return candidats;
}

std::string LibelleGarde(std::string_view libelle) {
    const std::size_t debut = libelle.find_first_not_of(" \t");
    if (debut == std::string_view::npos) return {};
    // fin is searched only once debut was found, so fin >= debut; for "  ab\t" debut is 2, fin is
    // 3 and the result is "ab".
    const std::size_t fin = libelle.find_last_not_of(" \t");
    return std::string(libelle.substr(debut, fin - debut + 1));
}

int IndexLibelle(const JokersPerso& jokers, std::string_view libelle) {
    const std::string cherche = LibelleGarde(libelle);
    // Both sides are trimmed and compared without case, so " Nom" matches a stored "nom"; the
    // first matching index wins.
    for (int k = 0; k < jokers.Nombre(); ++k)
        if (MemeTexteSansCasse(LibelleGarde(jokers.Libelles()[static_cast<std::size_t>(k)]), cherche))
            return k;
    return -1;
}

bool JokerUtilise(const ListesFiltres& listes, char joker) {
    for (const ListeFiltres* liste :
         {&listes.ListeExpediteurs, &listes.ListeSujets, &listes.ListeDestinataires})
        for (const structFiltre& ligne : liste->Lignes())
            if (AnsiLowerCase(ligne.Motif).find(joker) != std::string::npos) return true;
    return false;
}

QString RefusLibelleJoker(const QString& libelle, const JokersPerso& jokers) {
    std::string refus = RefusSaisie(libelle, QStringLiteral("Libellé pour ce joker"));
    if (!refus.empty()) return depuisCp1252(refus);
    // The label is converted to Windows-1252 and trimmed before the stored-form check and the
    // duplicate search, so a label that differs from an existing one only by surrounding blanks or
    // by case is refused.
    const std::string garde = LibelleGarde(versCp1252(libelle));
    refus = JokersPerso::RefusLibelle(garde);
    if (!refus.empty()) return depuisCp1252(refus);
    if (IndexLibelle(jokers, garde) >= 0) return ChaineQ(90782);
    return {};
}

QString RefusCaracteresJoker(const QString& caracteres) {
    const std::string refus =
        RefusSaisie(caracteres, QStringLiteral("Liste des caractères représentés par ce joker"));
    if (!refus.empty()) return depuisCp1252(refus);
    // The empty test comes after RefusSaisie, so a refusal from the generic check takes
    // precedence.
    if (caracteres.isEmpty()) return ChaineQ(90780);
    return {};
}
