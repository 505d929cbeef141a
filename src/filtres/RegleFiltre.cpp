/*
 * Translates between the lines of a filter list and the choices shown in the filter editor, and
 * checks, compares and sorts patterns. A line keeps its mode as an optional one-character mark
 * before the pattern, its field as one letter, its action as the first letter of Avant and its
 * reply as two letters in Pendant; the small letter tables below give each index its letter.
 * LigneDeChoix writes a line from editor choices and ChoixDeLigne reads one back, each mapping an
 * unknown index or letter to a fixed default instead of failing. ValiderMotif must pass before a
 * pattern is kept, and the text it returns may differ from its input.
 */
#include "RegleFiltre.h"

#include "donnees/Casse1252.h"
#include "donnees/Chaines.h"
#include "donnees/TypeRejet.h"
#include "moteur/entete/Adresses.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// A letter's position in each table is the index kept in ChoixEditeur: in "Novs" index 0 ('N')
// means no reply and 1 gives 'o'; in the inclusion table index 0 is a space.
constexpr std::string_view kLettresReponse = "Novs";
constexpr std::string_view kLettresInclure = " acx";
constexpr std::string_view kLettresChamp = "ACL";
constexpr std::string_view kJokersEchantillon = "*?#\xB5"; // "µ" en dernier

// La lettre de `lettres` à cet index ; `defaut` hors de la table.
char lettreA(std::string_view lettres, int index, char defaut) {
    // Both bounds are checked because editor indexes come from checkedId, which is -1 when no
    // button is checked; lettreA("Novs", 4, 'N') and lettreA("Novs", -1, 'N') both give 'N'.
    return index >= 0 && static_cast<std::size_t>(index) < lettres.size()
               ? lettres[static_cast<std::size_t>(index)]
               : defaut;
}

// Position d'une lettre dans la table, ou -1.
int positionDe(std::string_view lettres, char lettre) {
    // A letter present twice maps to its first position; matching is case-sensitive, so 'n' is not
    // found in "Novs".
    const std::size_t position = lettres.find(lettre);
    return position == std::string_view::npos ? -1 : static_cast<int>(position);
}

// Le caractère à cette position d'un texte, ou rien.
std::string_view caractere(const std::string& texte, std::size_t position) {
    // The view points into `texte` and is valid only while that string lives; past the end it is
    // empty rather than out of range.
    return position < texte.size() ? std::string_view(texte).substr(position, 1) : std::string_view();
}

// Action de la première lettre de "Avant", sans égard à la casse ; une espace donne la
// dernière action (comptabiliser), une lettre inconnue ou l'absence de lettre "demander et garder".
int actionDeLettre(std::string_view avant) {
    if (avant.empty()) return kActionDemanderGarder;
    // Both sides are lowercased, so 'R' and 'r' give the same action; std::min then folds any
    // position past kActionComptabiliser into that action.
    const int position = positionDe(AnsiLowerCase(kLettresRejet), MinusculeAnsi(avant.front()));
    if (position < 0) return kActionDemanderGarder;
    return std::min(position, kActionComptabiliser);
}

// Unlike the action, the field letter is matched case-sensitively: an empty field gives 0 (the "A"
// field) but an unknown or lowercase letter gives kAucunChamp.
int champDeLettre(std::string_view champ) {
    if (champ.empty()) return 0;
    const int position = positionDe(kLettresChamp, champ.front());
    return position < 0 ? kAucunChamp : position;
}

bool contientUnDe(std::string_view texte, std::string_view caracteres) {
    return texte.find_first_of(caracteres) != std::string_view::npos;
}

// Ordre croissant des motifs, octet par octet après passage en minuscules.
bool motifAvant(std::string_view a, std::string_view b) {
    const std::size_t commun = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < commun; ++i) {
        // Bytes are compared after MinusculeAnsi as unsigned values, so bytes above 127 sort after
        // ASCII letters.
        const auto ca = static_cast<unsigned char>(MinusculeAnsi(a[i]));
        const auto cb = static_cast<unsigned char>(MinusculeAnsi(b[i]));
        if (ca != cb) return ca < cb;
    }
    // On an equal common prefix the shorter pattern comes first: "ab" sorts before "abc".
    return a.size() < b.size();
}

} // namespace

// Exact mode has no mark, so a mark is written only for the three other modes; ModeDuMotif reads
// it back.
std::string MarqueDuMode(int mode) {
    switch (mode) {
    case ModePartiel:
        return std::string(1, kMarquePartiel);
    case ModeMotsMultiples:
        return std::string(1, kMarqueMotsMultiples);
    case ModePartielMot:
        return std::string(1, kMarquePartielMot);
    default:
        return {};
    }
}

// Only the first character is examined: an empty pattern, or one starting with any other
// character, is exact, so a pattern starting with a mark character is always read as that mark's
// mode.
int ModeDuMotif(std::string_view motif) {
    if (motif.empty()) return ModeExact;
    switch (motif.front()) {
    case kMarquePartiel:
        return ModePartiel;
    case kMarqueMotsMultiples:
        return ModeMotsMultiples;
    case kMarquePartielMot:
        return ModePartielMot;
    default:
        return ModeExact;
    }
}

std::string_view SansMarque(std::string_view motif) {
    // Removes exactly one character, and only when ModeDuMotif recognised a mark.
    return ModeDuMotif(motif) == ModeExact ? motif : motif.substr(1);
}

// The senders tab offers two modes and the recipients tab three, matching the texts the editor
// lays out for those tabs; any other tab gets all kNbModes.
int NombreModes(int onglet) {
    switch (onglet) {
    case kOngletExpediteurs:
        return 2;
    case kOngletDestinataires:
        return 3;
    default:
        return kNbModes;
    }
}

int ModeSelonOnglet(int onglet, int mode) {
    // A negative mode, as checkedId gives with nothing checked, becomes exact; a mode the tab does
    // not offer, such as a third mode on the senders tab where NombreModes is 2, falls back to
    // partial.
    if (mode < 0) return ModeExact;
    return mode < NombreModes(onglet) ? mode : ModePartiel;
}

// Collapses every run of spaces to one and drops leading and trailing spaces: "  ab   cd " becomes
// "ab cd". Only ' ' counts; tabs stay ordinary characters.
std::string NormaliserMotsMultiples(std::string_view motif) {
    std::string resultat;
    resultat.reserve(motif.size());
    bool espaceEnAttente = false;
    for (char c : motif) {
        if (c == ' ') {
            // A space is held back and written only before the next non-space, and only if
            // something is already written, which is what drops both ends.
            espaceEnAttente = !resultat.empty();
            continue;
        }
        if (espaceEnAttente) resultat += ' ';
        espaceEnAttente = false;
        resultat += c;
    }
    return resultat;
}

// Checks run in order and stop at the first refusal; the returned Motif equals the input except in
// multiple-words mode once the first two checks pass, where it is normalised even if then refused.
ValidationMotif ValiderMotif(std::string_view motif, int mode) {
    ValidationMotif v{RefusMotif::Aucun, std::string(motif)};
    const bool motsMultiples = mode == ModeMotsMultiples;
    // Only multiple-words mode refuses '*' and '?'; the other modes accept jokers.
    if (motsMultiples && contientUnDe(motif, "*?")) {
        v.Refus = RefusMotif::JokerMotsMultiples;
    } else if (motif == "*" || contientUnDe(motif, "\",\r\n")) {
        // Les fichiers de listes n'ont ni guillemets ni virgules, et une ligne par filtre.
        v.Refus = RefusMotif::SaisieNonValide;
    } else if (motsMultiples) {
        v.Motif = NormaliserMotsMultiples(motif);
        // After normalisation at least one space is required, so a single word is refused.
        if (v.Motif.find(' ') == std::string::npos) {
            v.Refus = RefusMotif::MotsNonSepares;
        } else {
            // Walks the words between single spaces: for "ab c" the first word spans 0 to 2, then
            // debut is 3 and fin is clamped from npos to 4, a length of 1, so MotDUneLettre is
            // set. The loop ends when debut passes the size after the last word.
            std::size_t debut = 0;
            while (debut <= v.Motif.size()) {
                const std::size_t fin = std::min(v.Motif.find(' ', debut), v.Motif.size());
                if (fin - debut == 1) {
                    v.Refus = RefusMotif::MotDUneLettre;
                    break;
                }
                debut = fin + 1;
            }
        }
    }
    return v;
}

// The texts are CP1252 byte strings, as their escapes show, and callers convert them for display;
// Aucun gives an empty string.
std::string MessageRefus(RefusMotif refus) {
    switch (refus) {
    case RefusMotif::JokerMotsMultiples:
        return "Joker non autoris\xE9 pour un filtre partiel\r\nou Mots Multiples";
    case RefusMotif::SaisieNonValide:
        return "Saisie non valide";
    case RefusMotif::MotsNonSepares:
        return "Les mots doivent \xEAtre s\xE9par\xE9s par des espaces";
    case RefusMotif::MotDUneLettre:
        return "Les mots doivent avoir plus d'une lettre";
    case RefusMotif::Aucun:
        break;
    }
    return {};
}

structFiltre LigneDeChoix(const ChoixEditeur& choix, bool avecChamp) {
    structFiltre ligne;
    // The mark goes before the pattern so the mode survives in the Motif column.
    ligne.Motif = MarqueDuMode(choix.Mode) + choix.Motif;
    // Sans champ choisi, le champ principal, comme à la lecture d'une lettre inconnue.
    if (avecChamp) ligne.Champ = std::string(1, lettreA(kLettresChamp, choix.Champ, 'A'));
    ligne.Ami = choix.Ami;
    // A friend line gets a single space in Avant and in Pendant, and the action, reply and
    // inclusion choices are ignored.
    if (choix.Ami) {
        ligne.Avant = " ";
        ligne.Pendant = " ";
        return ligne;
    }
    // An action index outside kLettresRejet gets 'g'.
    ligne.Avant = std::string(1, lettreA(kLettresRejet, choix.Action, 'g'));
    // Only reply indexes from 1 to kNbReponses - 1 send a reply, and only then is the inclusion
    // letter kept: Reponse 1 with Inclure 2 gives "oc", while Reponse 0 gives "N " whatever
    // Inclure is.
    const bool repond = choix.Reponse > 0 && choix.Reponse < kNbReponses;
    ligne.Pendant = {lettreA(kLettresReponse, choix.Reponse, 'N'),
                     repond ? lettreA(kLettresInclure, choix.Inclure, ' ') : ' '};
    return ligne;
}

ChoixEditeur ChoixDeLigne(const structFiltre& ligne, bool avecChamp) {
    ChoixEditeur choix;
    choix.Mode = ModeDuMotif(ligne.Motif);
    choix.Motif = std::string(SansMarque(ligne.Motif));
    // The sample starts as the pattern itself only when the pattern holds none of the joker
    // characters; otherwise it stays empty.
    if (!contientUnDe(choix.Motif, kJokersEchantillon)) choix.Echantillon = choix.Motif;
    choix.Champ = avecChamp ? champDeLettre(ligne.Champ) : 0;
    choix.Action = actionDeLettre(ligne.Avant);
    const std::string_view reponse = caractere(ligne.Pendant, 0);
    // An unknown reply letter gives -1, which std::max turns into 0, so the line reads as no
    // reply; the inclusion letter below works the same, and a Pendant shorter than two characters
    // gives 0 for each missing letter.
    choix.Reponse = reponse.empty() ? 0 : std::max(0, positionDe(kLettresReponse, reponse.front()));
    const std::string_view inclure = caractere(ligne.Pendant, 1);
    choix.Inclure = inclure.empty() ? 0 : std::max(0, positionDe(kLettresInclure, inclure.front()));
    choix.Ami = ligne.Ami;
    return choix;
}

// Patterns are compared with their marks removed, so the same text in another mode is still a
// duplicate; the comparison is case-sensitive and the first match's index is returned.
int ChercherDoublon(const ListeFiltres& liste, std::string_view motifSansMarque) {
    const auto& lignes = liste.Lignes();
    for (std::size_t i = 0; i < lignes.size(); ++i)
        if (SansMarque(lignes[i].Motif) == motifSansMarque) return static_cast<int>(i);
    return -1;
}

std::string MessageDoublon(std::string_view motifSansMarque) {
    // The pattern is quoted and followed by string 3018.
    return '"' + std::string(motifSansMarque) + "\" " + Chaine(3018);
}

// Sorts the list in place by pattern and returns the new index of line `suivie`, or -1 when no
// line had that index.
int TrierParMotif(ListeFiltres& liste, int suivie) {
    auto& lignes = liste.Modifier();
    std::vector<std::size_t> ordre(lignes.size());
    std::iota(ordre.begin(), ordre.end(), std::size_t{0});
    // Indexes are sorted rather than lines so the position of `suivie` can be traced; stable_sort
    // keeps equal patterns in their previous order, and the mark, being part of Motif, takes part
    // in the comparison.
    std::stable_sort(ordre.begin(), ordre.end(), [&lignes](std::size_t a, std::size_t b) {
        return motifAvant(lignes[a].Motif, lignes[b].Motif);
    });
    std::vector<structFiltre> triees;
    triees.reserve(lignes.size());
    int place = -1;
    for (std::size_t i = 0; i < ordre.size(); ++i) {
        if (static_cast<int>(ordre[i]) == suivie) place = static_cast<int>(i);
        // Lines are moved out one by one; `lignes` holds moved-from entries until it is replaced
        // below.
        triees.push_back(std::move(lignes[ordre[i]]));
    }
    lignes = std::move(triees);
    return place;
}

// Every label starts with string 3051; only the senders tab depends on fromReturnPath, taking
// string 10012 when it is 1 and 10011 otherwise.
std::string GenreFiltre(int onglet, int fromReturnPath) {
    switch (onglet) {
    case kOngletExpediteurs:
        return Chaine(3051) + Chaine(fromReturnPath == 1 ? 10012 : 10011);
    case kOngletSujets:
        return Chaine(3051) + "Sujet";
    default:
        return Chaine(3051) + "Destination";
    }
}

std::string MotifPropose(std::string_view texte, bool adresse) {
    // The whole text is lowercased first, so for an address ExtraireAdresse works on the
    // lowercased text.
    const std::string minuscules = AnsiLowerCase(texte);
    return adresse ? ExtraireAdresse(minuscules) : minuscules;
}
