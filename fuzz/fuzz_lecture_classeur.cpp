// Cible libFuzzer des lecteurs de classeurs .xlsx et .ods. Le premier octet choisit ce que sont
// les suivants : 0, le fichier entier (archive zip ou autre ; un ancien .xls n'est pas essayé,
// c'est la lecture de freexl) ; 1 à 4, une partie d'un .xlsx (feuille, chaînes partagées, classeur,
// relations) ; 5 et 6, une partie d'un .ods (contenu, réglages), les autres parties étant saines.
// La lecture doit finir sans faute dans ses bornes, et ses lignes devenir des filtres sans faute.
#include "FichierEssai.h"
#include "donnees/tableur/EchangeListes.h"
#include "donnees/tableur/LectureTableur.h"
#include "donnees/tableur/LectureXls.h"

#include <QFile>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <zip.h>

namespace {

using Parties = std::vector<std::pair<std::string, std::string>>;

// The path is built once and kept in a static, so every input overwrites the same test file
// instead of creating a new one.
const QString& cheminDuFichier() {
    static const QString chemin = FichierEssai("fuzz_classeur", "c.xlsx");
    return chemin;
}

// A valid sheet. Row 2 has cell B2, which points to shared string 0, and cell C2, which holds the
// number 12.0. It stays in the archive whenever a different .xlsx part is being replaced.
const std::string kFeuille =
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="2"><c r="B2" t="s"><v>0</v></c><c r="C2"><v>12.0</v></c></row></sheetData></worksheet>)";
// Holds the single shared string. Its index 0 is the one that B2 in kFeuille refers to.
const std::string kChaines = R"(<sst><si><t>casino</t></si></sst>)";
// Sheet F points to relation rId1. It must agree with the Id in kRelations, or the sheet cannot be
// found.
const std::string kClasseur =
    R"(<workbook xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="F" sheetId="1" r:id="rId1"/></sheets></workbook>)";
// Targets are resolved relative to xl/. For example, rId1 leads to xl/worksheets/sheet1.xml and
// rId2 leads to xl/sharedStrings.xml, the two names written by partiesXlsx.
const std::string kRelations =
    R"(<Relationships><Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="x/sharedStrings" Target="sharedStrings.xml"/></Relationships>)";
const std::string kContenu =
    R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:spreadsheet><table:table table:name="T"><table:table-row><table:table-cell office:value-type="string"><text:p>casino</text:p></table:table-cell></table:table-row></table:table></office:spreadsheet></office:body></office:document-content>)";
// ActiveTable names the table T, which is the table declared in kContenu.
const std::string kReglages =
    R"(<d xmlns:config="urn:oasis:names:tc:opendocument:xmlns:config:1.0"><config:config-item config:name="ActiveTable">T</config:config-item></d>)";

// Truncate is needed because a shorter input would otherwise leave the tail of an earlier, longer
// one in the file.
void ecrireBrut(std::string_view octets) {
    QFile fichier(cheminDuFichier());
    verifier(fichier.open(QIODevice::WriteOnly | QIODevice::Truncate), "ouverture du fichier d'essai");
    fichier.write(octets.data(), static_cast<qint64>(octets.size()));
}

// ZIP_TRUNCATE replaces the previous archive. With ZIP_CM_STORE each part is stored uncompressed,
// so the reader sees exactly the bytes that were given. The buffers are not copied, and libzip
// reads them only at zip_close, so the parties strings must stay alive until then.
void ecrireZip(const Parties& parties) {
    int code = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(cheminDuFichier()).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    verifier(archive != nullptr, "création de l'archive");
    for (const auto& [nom, contenu] : parties) {
        zip_source_t* source = zip_source_buffer(archive, contenu.data(), contenu.size(), 0);
        const zip_int64_t index = zip_file_add(archive, nom.c_str(), source, ZIP_FL_OVERWRITE);
        verifier(index >= 0, "partie ajoutée");
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    verifier(zip_close(archive) == 0, "archive écrite");
}

// remplacee is the index of the part whose content becomes the fuzzer bytes: 0 is the sheet, 1 the
// shared strings, 2 the workbook and 3 the relations.
Parties partiesXlsx(std::size_t remplacee, std::string_view octets) {
    Parties parties = {{"xl/worksheets/sheet1.xml", kFeuille},
                       {"xl/sharedStrings.xml", kChaines},
                       {"xl/workbook.xml", kClasseur},
                       {"xl/_rels/workbook.xml.rels", kRelations}};
    parties[remplacee].second = std::string(octets);
    return parties;
}

// Called with 1 or 2 (mode 5 or 6), so the mimetype part at index 0 is never replaced.
Parties partiesOds(std::size_t remplacee, std::string_view octets) {
    Parties parties = {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                       {"content.xml", kContenu},
                       {"settings.xml", kReglages}};
    parties[remplacee].second = std::string(octets);
    return parties;
}

// A failed read must return no cells. A successful read must stay within the row, column and
// cell-text limits given in bornes.
void verifierLecture(const LectureGrille& lecture, const BornesLecture& bornes) {
    if (!lecture.Reussie()) {
        verifier(lecture.Cellules.empty(), "échec qui rend des cellules");
        return;
    }
    verifier(lecture.Cellules.size() <= bornes.Lignes, "borne des lignes");
    for (const LigneGrille& ligne : lecture.Cellules) {
        verifier(ligne.size() <= bornes.Colonnes, "borne des colonnes");
        for (const std::string& cellule : ligne)
            verifier(cellule.size() <= bornes.TexteCellule, "borne d'une cellule");
    }
    // The grid is turned into both kinds of list, with and without the Champ column. An error must
    // yield no filters at all; otherwise there must be exactly one filter per row.
    for (const bool avecChamp : {false, true}) {
        std::vector<structFiltre> filtres;
        const std::string erreur = FiltresDeGrille(lecture.Cellules, avecChamp, filtres);
        verifier(erreur.empty() ? filtres.size() == lecture.Cellules.size() : filtres.empty(),
                 "filtres de la grille");
        for (const structFiltre& f : filtres) {
            for (const std::string* champ : {&f.Motif, &f.Champ, &f.Avant, &f.Pendant, &f.Effectues})
                verifier(champ->find_first_of(",\"\r\n") == std::string::npos, "cellule non nettoyée");
            verifier(LongueurLigneFiltre(f, avecChamp) <= kLongueurLigneListeMax, "ligne trop longue");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    if (taille == 0) return 0;
    const std::string_view octets(reinterpret_cast<const char*>(donnees) + 1, taille - 1);
    // For example, a first byte of 9 gives mode 2, which replaces the shared strings.
    const unsigned mode = donnees[0] % 7;
    if (mode == 0) {
        // Inputs detected as .xls are dropped, so only the .xlsx and .ods readers are exercised.
        if (FormatDapresEntete(octets) == FormatTableur::Xls) return 0;
        ecrireBrut(octets);
    } else if (mode <= 4) {
        ecrireZip(partiesXlsx(mode - 1, octets));
    } else {
        ecrireZip(partiesOds(mode - 4, octets));
    }
    // Every limit is set explicitly. verifierLecture then compares the result against Lignes,
    // Colonnes and TexteCellule.
    BornesLecture bornes;
    bornes.TaillePartie = 1 << 20;
    bornes.Lignes = 500;
    bornes.Colonnes = 8;
    bornes.Cellules = 5000;
    bornes.TexteTotal = 1 << 20;
    bornes.TexteCellule = 2000;
    bornes.ChainesPartagees = 5000;
    verifierLecture(LireTableur(cheminDuFichier(), bornes), bornes);
    return 0;
}
