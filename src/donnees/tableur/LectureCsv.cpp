/*
 * Turns a CSV file into Windows-1252 text and splits it. LireTexteCsv opens only a regular file,
 * reads it within TailleFichier and hands the bytes to TexteEnCp1252, which picks the encoding
 * from a BOM or from UTF-8 validity. LignesTexte then yields lines as views into that text, so the
 * text must outlive it. ChoisirSeparateur picks the separator from the first two lines, and
 * ChampsCsv splits each line with it.
 */
#include "LectureCsv.h"

#include "MessagesTableur.h"
#include "donnees/Conversion1252.h"
#include "donnees/Cp1252.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kBomUtf8 = "\xEF\xBB\xBF";
constexpr std::string_view kBomUtf16Le = "\xFF\xFE";
constexpr std::string_view kBomUtf16Be = "\xFE\xFF";

// UTF-16 -> Windows-1252 (un caractère sans équivalent devient "?").
std::string depuisUtf16(std::string_view octets, bool petitBoutiste) {
    QString texte;
    texte.reserve(static_cast<qsizetype>(octets.size() / 2));
    // i + 1 < size drops a trailing odd byte. With little-endian bytes 41 00, the unit is 0x0041.
    for (std::size_t i = 0; i + 1 < octets.size(); i += 2) {
        const auto a = static_cast<unsigned char>(octets[i]);
        const auto b = static_cast<unsigned char>(octets[i + 1]);
        texte.append(QChar(static_cast<char16_t>(petitBoutiste ? (b << 8 | a) : (a << 8 | b))));
    }
    return versCp1252(texte);
}

// Lit au plus `max` octets ; faux sur une erreur de lecture ou un fichier plus long.
bool lireTout(int descripteur, std::size_t max, std::string& contenu, bool& tropGros) {
    char tampon[65536];
    for (;;) {
        ssize_t lus = 0;
        do {
            lus = ::read(descripteur, tampon, sizeof tampon);
        } while (lus < 0 && errno == EINTR);
        if (lus < 0) return false;
        if (lus == 0) return true;
        // The bound is checked before appending, so contenu never exceeds max, even if the file
        // has grown since fstat.
        if (contenu.size() + static_cast<std::size_t>(lus) > max) {
            tropGros = true;
            return false;
        }
        contenu.append(tampon, static_cast<std::size_t>(lus));
    }
}

} // namespace

std::string TexteEnCp1252(std::string_view octets) {
    // BOMs are tested before UTF-8 validity, and bytes that fit neither are kept unchanged.
    if (octets.substr(0, kBomUtf8.size()) == kBomUtf8) return Utf8VersAnsi(octets.substr(kBomUtf8.size()));
    if (octets.substr(0, 2) == kBomUtf16Le) return depuisUtf16(octets.substr(2), true);
    if (octets.substr(0, 2) == kBomUtf16Be) return depuisUtf16(octets.substr(2), false);
    if (EstUtf8Valide(octets)) return Utf8VersAnsi(octets);
    return std::string(octets);
}

LectureTexte LireTexteCsv(const QString& chemin, const BornesCsv& bornes) {
    LectureTexte lecture;
    // O_NONBLOCK : un tube nommé à la place du fichier ne bloque pas l'ouverture.
    const int descripteur = ::open(QFile::encodeName(chemin).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat infos {};
    // Directories, devices and pipes fail here, with the same message as a missing file.
    if (descripteur < 0 || ::fstat(descripteur, &infos) != 0 || !S_ISREG(infos.st_mode)) {
        if (descripteur >= 0) ::close(descripteur);
        lecture.Erreur = MessageTableur(TexteOuvertureImpossible, {}, CheminMontre(chemin));
        return lecture;
    }
    bool tropGros = static_cast<std::uint64_t>(infos.st_size) > bornes.TailleFichier;
    std::string octets;
    // When st_size already exceeds the bound, lireTout is not called.
    const bool lu = !tropGros && lireTout(descripteur, bornes.TailleFichier, octets, tropGros);
    ::close(descripteur);
    // tropGros is tested before lu because lireTout also returns false when the file is too big.
    if (tropGros)
        lecture.Erreur =
            MessageTableur(TexteFichierTropGros, {TexteTaille(bornes.TailleFichier)}, CheminMontre(chemin));
    else if (!lu)
        lecture.Erreur = MessageTableur(TexteErreurLecture, {}, CheminMontre(chemin));
    else
        lecture.Texte = TexteEnCp1252(octets);
    return lecture;
}

bool LignesTexte::Suivante(std::string_view& ligne) {
    if (reste_.empty()) return false;
    // npos, when there is no line end, is clamped to the size, so the last line runs to the end.
    const std::size_t fin = std::min(reste_.find_first_of("\r\n"), reste_.size());
    ligne = reste_.substr(0, fin);
    std::size_t saut = fin;
    // CR LF counts as one line end. For example, "a\r\nb" gives "a" and leaves "b". "a\n\nb" gives
    // "a", "" and "b".
    if (saut < reste_.size()) saut += reste_.compare(saut, 2, "\r\n") == 0 ? 2 : 1;
    reste_.remove_prefix(saut);
    return true;
}

char ChoisirSeparateur(std::string_view premiere, std::string_view seconde) {
    char choisi = ',';
    std::ptrdiff_t meilleur = 0;
    for (const char candidat : kSeparateursCsv) {
        const auto nombre = std::count(premiere.begin(), premiere.end(), candidat);
        // With "a;b;c" and "d;e;f", ';' appears 2 times in each line and wins. ',' appears 0
        // times, which is not above 0. The strict > keeps the earlier candidate on a tie.
        if (nombre > meilleur && nombre == std::count(seconde.begin(), seconde.end(), candidat)) {
            choisi = candidat;
            meilleur = nombre;
        }
    }
    return choisi;
}

std::vector<std::string> ChampsCsv(std::string_view ligne, char separateur, std::size_t nombreMax) {
    std::vector<std::string> champs;
    std::size_t position = 0;
    while (position < ligne.size() && champs.size() < nombreMax) {
        std::string champ;
        // With ',' as separator, "\"a,b\"x,c" gives "a,bx" and "c". ",a" gives "" and "a". An
        // empty line gives no field.
        if (ligne[position] == '"') {
            const std::size_t fermant = ligne.find('"', position + 1);
            if (fermant == std::string_view::npos) {
                // With no closing quote, the field is everything after the quote, and splitting
                // ends.
                champs.emplace_back(ligne.substr(position + 1));
                break;
            }
            champ = ligne.substr(position + 1, fermant - position - 1);
            position = fermant + 1;
        }
        const std::size_t fin = std::min(ligne.find(separateur, position), ligne.size());
        champ += ligne.substr(position, fin - position);
        champs.push_back(std::move(champ));
        // When fin is the size, position goes past the end and the loop ends, so a trailing
        // separator adds no empty field.
        position = fin + 1;
    }
    return champs;
}
