/*
 * Reads the first worksheet of a legacy binary workbook through freexl and turns it into a grid
 * with RecueilCellules. LireXls first opens the file in info-only mode and adds up the cells that
 * every sheet declares. It refuses the file when that sum exceeds the cell limit, and only then
 * opens it fully. It then selects sheet 0, walks every declared row and column, converts each
 * non-blank cell to text and hands it to the collector, which enforces the other limits.
 * ClasseurXls owns the freexl handle for each of the two openings, so every return path closes it.
 */
#include "LectureXls.h"

#include "MessagesTableur.h"
#include "RecueilCellules.h"
#include "TexteValeur.h"
#include "donnees/Conversion1252.h"

#include <QFile>

#include <freexl.h>

namespace {

// Un classeur freexl ouvert, fermé à la sortie de la portée (freexl demande la fermeture même
// après une ouverture manquée).
class ClasseurXls {
public:
    ClasseurXls() = default;
    // Closes only a non-null handle, so a failed open that still set the handle is closed here
    // too.
    ~ClasseurXls() {
        if (poignee_) freexl_close(poignee_);
    }
    ClasseurXls(const ClasseurXls&) = delete;
    ClasseurXls& operator=(const ClasseurXls&) = delete;

    // Returns a reference to the stored pointer so that freexl_open and freexl_open_info write the
    // handle straight into the object that will close it.
    const void*& Poignee() { return poignee_; }
    const void* Poignee() const { return poignee_; }

private:
    const void* poignee_ = nullptr;
};

std::string illisible(int code) {
    return MessageTableur(TexteXlsIllisible, {std::to_string(code)});
}

// Cellules annoncées par toutes les feuilles : freexl leur réserve la place dès l'ouverture
// complète, sans les avoir lues. Faux, avec l'erreur, quand la place serait démesurée.
bool verifierDimensions(const QByteArray& chemin, const BornesLecture& bornes, std::string& erreur) {
    ClasseurXls classeur;
    // The info-only opening reports sheet dimensions without loading the cells, which keeps this
    // pre-check cheap.
    int code = freexl_open_info(chemin.constData(), &classeur.Poignee());
    unsigned int feuilles = 0;
    if (code == FREEXL_OK) code = freexl_get_info(classeur.Poignee(), FREEXL_BIFF_SHEET_COUNT, &feuilles);
    if (code != FREEXL_OK) {
        erreur = illisible(code);
        return false;
    }
    std::uint64_t annoncees = 0;
    // Sheet indices are passed as unsigned short, hence the 0xFFFF cap. A sheet that cannot be
    // selected or measured adds nothing to the total.
    for (unsigned int f = 0; f < feuilles && f <= 0xFFFF; ++f) {
        unsigned int lignes = 0;
        unsigned short colonnes = 0;
        if (freexl_select_active_worksheet(classeur.Poignee(), static_cast<unsigned short>(f)) != FREEXL_OK ||
            freexl_worksheet_dimensions(classeur.Poignee(), &lignes, &colonnes) != FREEXL_OK)
            continue;
        // The product is taken in 64 bits: a full sheet of 1 048 576 rows by 16 384 columns
        // declares 17 179 869 184 cells, which would overflow 32 bits.
        annoncees += std::uint64_t{lignes} * colonnes;
    }
    // The sum over every sheet, not only the one that will be read, is compared with the same
    // Cellules limit that the collector applies to kept cells.
    if (annoncees > bornes.Cellules) {
        erreur = MessageTableur(TexteTropDeCellules);
        return false;
    }
    return true;
}

// Le texte d'une cellule ; rien pour une cellule vide.
std::optional<std::string> texteCellule(const FreeXL_CellValue& valeur, const BornesLecture& bornes) {
    // Integers and doubles are formatted as numbers. Text, date, datetime and time values come
    // from freexl as UTF-8 text and are converted to the ANSI encoding. Any other type, such as
    // blank, gives nullopt, so the caller skips it instead of storing an empty string.
    switch (valeur.type) {
    case FREEXL_CELL_INT:
        return std::to_string(valeur.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return TexteNombre(valeur.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: {
        // A text-typed cell with a null pointer counts as a present empty value, unlike a blank
        // cell.
        if (!valeur.value.text_value) return std::string();
        std::string texte = Utf8VersAnsi(valeur.value.text_value);
        // The cut is applied after conversion, so TexteCellule limits converted bytes.
        if (texte.size() > bornes.TexteCellule) texte.resize(bornes.TexteCellule);
        return texte;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

LectureGrille LireXls(const QString& chemin, const BornesLecture& bornes) {
    LectureGrille lecture;
    // encodeName gives the local 8-bit form of the path that freexl's C interface takes.
    const QByteArray nom = QFile::encodeName(chemin);
    if (!verifierDimensions(nom, bornes, lecture.Erreur)) return lecture;

    ClasseurXls classeur;
    int code = freexl_open(nom.constData(), &classeur.Poignee());
    if (code == FREEXL_OK) code = freexl_select_active_worksheet(classeur.Poignee(), 0);
    unsigned int lignes = 0;
    unsigned short colonnes = 0;
    if (code == FREEXL_OK) code = freexl_worksheet_dimensions(classeur.Poignee(), &lignes, &colonnes);
    if (code != FREEXL_OK) {
        lecture.Erreur = illisible(code);
        return lecture;
    }
    RecueilCellules recueil(bornes);
    for (unsigned int l = 0; l < lignes; ++l) {
        for (unsigned short c = 0; c < colonnes; ++c) {
            FreeXL_CellValue valeur{};
            // A cell that freexl cannot read is skipped; it does not fail the sheet.
            if (freexl_get_cell_value(classeur.Poignee(), l, c, &valeur) != FREEXL_OK) continue;
            std::optional<std::string> texte = texteCellule(valeur, bornes);
            if (!texte) continue;
            const RecueilCellules::Issue issue = recueil.Ajouter(l, c, std::move(*texte));
            if (issue == RecueilCellules::Issue::Erreur) {
                lecture.Erreur = recueil.Erreur();
                return lecture;
            }
            if (issue == RecueilCellules::Issue::HorsColonnes) break; // le reste de la ligne aussi
        }
    }
    // This point is reached only when no limit was hit, so Cellules is filled only on success.
    lecture.Cellules = recueil.Construire();
    return lecture;
}
