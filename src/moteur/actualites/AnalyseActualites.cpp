/*
 * Reads the news page without an HTML parser. morceaux cuts the page into pieces at line ends and
 * before each '<'. AnalyserActualites looks through those pieces for the date and version tags,
 * and ValeurBalise takes the content= value out of a piece. Versions are compared part by part,
 * with runs of digits compared as numbers of any length through nombre and comparerNombres.
 * LienOuvrable and NumeroJour rely on Qt's QUrl and QDate.
 */
#include "AnalyseActualites.h"

#include <QString>
#include <QUrl>
#include <algorithm>
#include <vector>

namespace {

constexpr std::string_view kBaliseDate = "dateMaJ";
constexpr std::string_view kBaliseVersion = "versionTessaron";
constexpr std::string_view kBaliseLien = "PageActualites";
constexpr std::string_view kContenu = "content=";
// Only the first 8 characters of a date value are kept: "12345678xyz" becomes "12345678", so the
// text comparison with dateActualites is made on that prefix.
constexpr std::size_t kLongueurDate = 8;

bool estBlanc(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool estChiffre(char c) {
    return c >= '0' && c <= '9';
}

std::string_view sansBlancs(std::string_view texte) {
    while (!texte.empty() && estBlanc(texte.front()))
        texte.remove_prefix(1);
    while (!texte.empty() && estBlanc(texte.back()))
        texte.remove_suffix(1);
    return texte;
}

// La page en morceaux : coupée aux fins de ligne et avant chaque "<", pour qu'une page écrite
// sur une seule ligne donne encore une balise par morceau.
std::vector<std::string_view> morceaux(std::string_view page) {
    std::vector<std::string_view> resultat;
    std::size_t debut = 0;
    // The loop runs up to i == size so that the last piece is pushed. A '\n' is dropped because
    // debut skips it, while a '<' starts the next piece. Example: "a<b>\nc" gives "a", "<b>", "c".
    // Empty pieces between two separators are skipped by the i > debut test.
    for (std::size_t i = 0; i <= page.size(); ++i) {
        if (i < page.size() && page[i] != '\n' && page[i] != '<') continue;
        if (i > debut) resultat.push_back(page.substr(debut, i - debut));
        debut = i < page.size() && page[i] == '<' ? i : i + 1;
    }
    return resultat;
}

bool contient(std::string_view morceau, std::string_view balise) {
    return morceau.find(balise) != std::string_view::npos;
}

// Une suite de chiffres sans ses zéros de tête (au moins un chiffre gardé).
std::string_view nombre(std::string_view texte, std::size_t& i) {
    const std::size_t debut = i;
    while (i < texte.size() && estChiffre(texte[i]))
        ++i;
    std::string_view chiffres = texte.substr(debut, i - debut);
    // Leading zeros are dropped so that "09" and "9" compare equal, but "000" keeps one "0".
    while (chiffres.size() > 1 && chiffres.front() == '0')
        chiffres.remove_prefix(1);
    return chiffres;
}

// Compare deux nombres écrits en chiffres, sans limite de longueur.
int comparerNombres(std::string_view a, std::string_view b) {
    // With leading zeros gone, the longer digit string is the larger number, so length decides
    // first. Only equal lengths are compared character by character: "10" against "9" gives 1.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string lien(const std::vector<std::string_view>& page) {
    for (std::string_view morceau : page)
        if (contient(morceau, kBaliseLien)) return ValeurBalise(morceau).value_or(std::string());
    return {};
}

} // namespace

std::optional<std::string> ValeurBalise(std::string_view morceau) {
    const std::size_t contenu = morceau.find(kContenu);
    if (contenu == std::string_view::npos) return std::nullopt;
    std::string_view reste = morceau.substr(contenu + kContenu.size());
    std::size_t fin = std::string_view::npos;
    // A quoted value ends at the matching quote, or at '>' when the quote is never closed. When
    // neither is found, fin stays npos and substr takes the rest of the piece.
    if (!reste.empty() && (reste.front() == '"' || reste.front() == '\'')) {
        const char guillemet = reste.front();
        reste.remove_prefix(1);
        fin = reste.find(guillemet);
        if (fin == std::string_view::npos) fin = reste.find('>');
    } else {
        // An unquoted value ends at the first blank or '>': content=3.2> gives "3.2".
        fin = static_cast<std::size_t>(
            std::find_if(reste.begin(), reste.end(), [](char c) { return estBlanc(c) || c == '>'; }) -
            reste.begin());
    }
    return std::string(sansBlancs(reste.substr(0, fin)));
}

ResultatActualites AnalyserActualites(std::string_view page, std::string_view dateActualites,
                                      std::string_view versionCourante) {
    ResultatActualites resultat;
    const std::vector<std::string_view> decoupe = morceaux(page);
    for (std::string_view morceau : decoupe) {
        if (contient(morceau, kBaliseDate)) {
            const std::optional<std::string> valeur = ValeurBalise(morceau);
            if (!valeur) continue;
            resultat.DateLue = valeur->substr(0, kLongueurDate);
            // The dates are compared as text. A date greater than dateActualites stops the scan at
            // once. A date that is not greater lets the scan go on to a later version tag. A date
            // tag without a value is skipped by the continue above.
            if (std::string_view(resultat.DateLue) > dateActualites) {
                resultat.Avis = AvisActualites::DuNouveau;
                break;
            }
        } else if (contient(morceau, kBaliseVersion)) {
            const std::optional<std::string> valeur = ValeurBalise(morceau);
            if (!valeur) continue;
            // The first version tag that has a value ends the scan, whether or not that version is
            // newer. Version tags without a value are skipped.
            if (ComparerVersions(*valeur, versionCourante) > 0)
                resultat.Avis = AvisActualites::NouvelleVersion;
            break;
        }
    }
    // The link is searched for over the whole page, including pieces after the one that stopped
    // the scan.
    if (resultat.Avis != AvisActualites::Aucun) resultat.Lien = lien(decoupe);
    return resultat;
}

int ComparerVersions(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    // nombre consumes each digit run whole and moves i and j past it. "3.10" against "3.9": 3
    // equals 3, '.' equals '.', then 10 against 9 gives 1.
    while (i < a.size() && j < b.size()) {
        if (estChiffre(a[i]) && estChiffre(b[j])) {
            const int c = comparerNombres(nombre(a, i), nombre(b, j));
            if (c != 0) return c;
            continue;
        }
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[j]);
        if (x != y) return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    // When one string runs out first, the longer one is the newer version: "3.1" against "3.1a"
    // gives -1.
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

bool LienOuvrable(std::string_view adresse) {
    const QUrl url(QString::fromLatin1(adresse.data(), static_cast<qsizetype>(adresse.size())),
                   QUrl::StrictMode);
    const QString schema = url.scheme().toLower();
    return url.isValid() && (schema == QLatin1String("http") || schema == QLatin1String("https")) &&
           !url.host().isEmpty();
}

int NumeroJour(const QDate& date) {
    // Dates before the reference day give negative numbers. An invalid QDate gives 0 through
    // daysTo.
    return static_cast<int>(QDate(1899, 12, 30).daysTo(date));
}
