// Lecture des classeurs : .xlsx et .ods fabriqués par un autre programme (openpyxl, odfpy) ou
// faits à la main comme les écrit un tableur, ancien .xls (freexl), format reconnu au contenu ;
// fichiers hostiles : entités, attributs énormes, bombe de décompression, zip tronqué ou
// abîmé, lignes répétées sans fin, dimensions démesurées.
#include "test_tableur_outils.h"

#include "donnees/Chaines.h"
#include "donnees/tableur/LectureTableur.h"
#include "donnees/tableur/LectureXls.h"
#include "donnees/tableur/MessagesTableur.h"
#include "donnees/tableur/ReferenceCellule.h"
#include "donnees/tableur/TexteValeur.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

using namespace essai_tableur;

namespace {

// Le début du message d'erreur d'un texte de la table (avant son premier "%").
std::string debutMessage(TexteTableur numero) {
    // If the text has no "%", find returns npos and substr keeps the whole text.
    const std::string& texte = Chaine(numero);
    return texte.substr(0, texte.find('%'));
}

// rfind(prefix, 0) == 0 holds only when Erreur starts with the prefix. The full error is printed
// on failure.
#define EXPECT_ERREUR(lecture, numero)                                                                       \
    EXPECT_EQ((lecture).Erreur.rfind(debutMessage(numero), 0), 0u) << "erreur : " << (lecture).Erreur

// Le dossier des fichiers d'essai commités, à côté de ce fichier source.
QString fichierCommite(const char* nom) {
    // Resolved from __FILE__, so it depends on the path the compiler records for this source.
    return QString::fromStdString((std::filesystem::path(__FILE__).parent_path() / "tableur" / nom).string());
}

// Each test gets its own temporary folder, deleted afterwards, and reads files from it with
// default or given bounds.
class ClasseursTest : public testing::Test {
protected:
    QString chemin(const char* nom) const { return dossier_.filePath(QString::fromUtf8(nom)); }

    LectureGrille lire(const char* nom, const BornesLecture& bornes = {}) const {
        return LireTableur(chemin(nom), bornes);
    }

    QTemporaryDir dossier_;
};

// ---------------------------------------------------------------- valeurs et références

TEST(TexteValeur, NombresEnTexte) {
    // Numbers are normalized: a trailing .0 is dropped, exponents are applied, -0 becomes 0,
    // surrounding spaces and a leading + are removed, and large values use exponent form. Text
    // that is not entirely a number, such as "12abc", is returned unchanged. A 15-digit integer
    // keeps all its digits.
    const struct {
        const char* ecrit;
        const char* attendu;
    } cas[] = {{"12", "12"},       {"12.0", "12"},
               {"1.2E1", "12"},    {"-3", "-3"},
               {"-0", "0"},        {"1.5", "1.5"},
               {"0.1", "0.1"},     {" 7 ", "7"},
               {"+4", "4"},        {"1e20", "1e+20"},
               {"abc", "abc"},     {"", ""},
               {"12abc", "12abc"}, {"123456789012345", "123456789012345"}};
    for (const auto& c : cas)
        EXPECT_EQ(TexteNombre(std::string_view(c.ecrit)), c.attendu) << c.ecrit;
    // The double overload gives an empty text for NaN and for infinity.
    EXPECT_EQ(TexteNombre(std::nan("")), "");
    EXPECT_EQ(TexteNombre(HUGE_VAL), "");
}

TEST(ReferenceCellule, LettresEtNumeros) {
    // Column letters are read in base 26 in either case and rows from 1, and both are returned
    // zero-based. AA is 1×26 + 1 - 1 = 26, and ab is 1×26 + 2 - 1 = 27. XFD1048576 is the largest
    // cell, so XFE and row 1048577 are rejected. Four letters, row 0, digits first, no row, $
    // signs, a trailing space or a non-ASCII letter are rejected too.
    const struct {
        const char* reference;
        bool valide;
        std::uint32_t ligne, colonne;
    } cas[] = {{"A1", true, 0, 0},
               {"Z9", true, 8, 25},
               {"AA12", true, 11, 26},
               {"ab3", true, 2, 27},
               {"XFD1048576", true, 1048575, 16383},
               {"XFE1", false, 0, 0},
               {"A1048577", false, 0, 0},
               {"ABCD1", false, 0, 0},
               {"A0", false, 0, 0},
               {"1A", false, 0, 0},
               {"A", false, 0, 0},
               {"$A$1", false, 0, 0},
               {"A1 ", false, 0, 0},
               {"\xC9"
                "1",
                false, 0, 0}};
    for (const auto& c : cas) {
        const auto position = LireReference(c.reference);
        ASSERT_EQ(position.has_value(), c.valide) << c.reference;
        if (!c.valide) continue;
        EXPECT_EQ(position->Ligne, c.ligne) << c.reference;
        EXPECT_EQ(position->Colonne, c.colonne) << c.reference;
    }
}

TEST(FormatTableur, ReconnuAuxPremiersOctets) {
    // Only the four-byte zip start counts as Zip. The zip bytes that mark an empty archive, and a
    // text too short to hold a signature, give Inconnu.
    EXPECT_EQ(FormatDapresEntete(std::string_view("PK\x03\x04rest", 8)), FormatTableur::Zip);
    EXPECT_EQ(FormatDapresEntete("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1..."), FormatTableur::Xls);
    EXPECT_EQ(FormatDapresEntete(std::string_view("PK\x05\x06", 4)), FormatTableur::Inconnu); // zip vide
    EXPECT_EQ(FormatDapresEntete("a,b,c"), FormatTableur::Inconnu);
    EXPECT_EQ(FormatDapresEntete("PK"), FormatTableur::Inconnu);
}

// ---------------------------------------------------------------- fichiers d'autres programmes

// openpyxl : nombres, booléens, une cellule en erreur, plage qui commence en C3 avec une ligne
// vide au milieu, seconde feuille qui n'est pas lue ; l'onglet actif au choix. openpyxl écrit ses
// textes en ligne : ils sont ensuite mis dans une table de chaînes partagées, comme les range un
// tableur (un texte répété n'y est qu'une fois).
const char* const kScriptOpenpyxl = R"PY(
import sys, re, zipfile, openpyxl
def partager(chemin):
    with zipfile.ZipFile(chemin) as z:
        parties = {n: z.read(n).decode() for n in z.namelist()}
    table = []
    def index(m):
        if m.group(2) not in table: table.append(m.group(2))
        return '<c r="%s" t="s"><v>%d</v></c>' % (m.group(1), table.index(m.group(2)))
    for nom in [n for n in parties if n.startswith("xl/worksheets/")]:
        parties[nom] = re.sub(r'<c r="([A-Z]+[0-9]+)" t="inlineStr"><is><t[^>]*>(.*?)</t></is></c>', index, parties[nom])
    parties["xl/sharedStrings.xml"] = ('<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
        + "".join("<si><t>%s</t></si>" % t for t in table) + "</sst>")
    parties["xl/_rels/workbook.xml.rels"] = parties["xl/_rels/workbook.xml.rels"].replace("</Relationships>",
        '<Relationship Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml" Id="rIdChaines"/></Relationships>')
    parties["[Content_Types].xml"] = parties["[Content_Types].xml"].replace("</Types>",
        '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>')
    with zipfile.ZipFile(chemin, "w", zipfile.ZIP_DEFLATED) as z:
        for nom, contenu in parties.items(): z.writestr(nom, contenu)
classeur = openpyxl.Workbook()
f = classeur.active
f.title = "Filtres"
f["C3"] = "\u00b6casino"; f["D3"] = "d"; f["E3"] = "oa"; f["F3"] = 12; f["G3"] = "R"
f["C4"] = "ami@exemple.fr"; f["F4"] = 1.5; f["G4"] = "A"
f["C5"] = True; f["D5"] = False; f["F5"] = 12.0
f["E5"] = "#DIV/0!"; f["E5"].data_type = "e"
f["C7"] = "d"; f["D7"] = "\u20ac \u00e9t\u00e9 \u00a7mots"
autre = classeur.create_sheet("Autre")
autre["B2"] = "seconde feuille"
classeur.active = int(sys.argv[2])
classeur.save(sys.argv[1])
partager(sys.argv[1])
)PY";

TEST_F(ClasseursTest, XlsxEcritParOpenpyxl) {
    // Arguments are the output path and the index of the active sheet. The test expects Python to
    // return an empty string.
    ASSERT_EQ(Python(kScriptOpenpyxl, {chemin("a.xlsx"), QStringLiteral("0")}), "");
    const LectureGrille lecture = lire("a.xlsx");
    ASSERT_TRUE(lecture.Reussie()) << lecture.Erreur;
    // The grid starts at the first used cell, C3. Booleans read as VRAI and FAUX, the error cell
    // is empty, and 12.0 reads as 12. The empty row 6 is kept as an empty row. Trailing empty
    // cells are dropped, so row 5 has four entries. Texts come out as single bytes: ¶ as \xB6, €
    // as \x80, é as \xE9.
    const Grille attendue = {{"\xB6"
                              "casino",
                              "d", "oa", "12", "R"},
                             {"ami@exemple.fr", "", "", "1.5", "A"},
                             {"VRAI", "FAUX", "", "12"},
                             {},
                             {"d", "\x80 \xE9t\xE9 \xA7mots"}};
    EXPECT_EQ(lecture.Cellules, attendue);

    // With active index 1, the second sheet is read, and its only cell B2 becomes the top-left
    // cell.
    ASSERT_EQ(Python(kScriptOpenpyxl, {chemin("b.xlsx"), QStringLiteral("1")}), "");
    EXPECT_EQ(lire("b.xlsx").Cellules, (Grille{{"seconde feuille"}}));
}

// odfpy : colonnes et lignes vides répétées avant la plage, nombres, booléen, espaces multiples
// (text:s), deux paragraphes, seconde feuille non lue.
const char* const kScriptOdfpy = R"PY(
import sys
from odf.opendocument import OpenDocumentSpreadsheet
from odf.table import Table, TableRow, TableCell
from odf.text import P
from odf import teletype
doc = OpenDocumentSpreadsheet()
def texte(*paragraphes):
    c = TableCell(valuetype="string")
    for t in paragraphes:
        p = P(); teletype.addTextToElement(p, t); c.addElement(p)
    return c
def nombre(v, montre):
    c = TableCell(valuetype="float", value=v); c.addElement(P(text=montre)); return c
def ligne(*cellules):
    r = TableRow(); r.addElement(TableCell(numbercolumnsrepeated=2))
    for c in cellules: r.addElement(c)
    return r
t = Table(name="Filtres")
vide = TableRow(numberrowsrepeated=2); vide.addElement(TableCell(numbercolumnsrepeated=8)); t.addElement(vide)
t.addElement(ligne(texte("\u00b6casino"), texte("d"), texte("oa"), nombre("12", "12,00"), texte("R")))
t.addElement(ligne(texte("deux  espaces"), TableCell(numbercolumnsrepeated=2), nombre("1.5", "1,5")))
b = TableCell(valuetype="boolean", booleanvalue="true"); b.addElement(P(text="VRAI"))
t.addElement(ligne(b, texte("un", "deux")))
doc.spreadsheet.addElement(t)
autre = Table(name="Autre"); r = TableRow(); r.addElement(texte("seconde feuille")); autre.addElement(r)
doc.spreadsheet.addElement(autre)
doc.save(sys.argv[1])
)PY";

TEST_F(ClasseursTest, OdsEcritParOdfpy) {
    ASSERT_EQ(Python(kScriptOdfpy, {chemin("a.ods")}), "");
    // Repeated empty rows and columns before the data are dropped. Numbers come from office:value,
    // not from the displayed "12,00". Two spaces are kept, two paragraphs are joined with \n, and
    // the true boolean reads VRAI.
    const LectureGrille lecture = lire("a.ods");
    ASSERT_TRUE(lecture.Reussie()) << lecture.Erreur;
    const Grille attendue = {{"\xB6"
                              "casino",
                              "d", "oa", "12", "R"},
                             {"deux  espaces", "", "", "1.5"},
                             {"VRAI", "un\ndeux"}};
    EXPECT_EQ(lecture.Cellules, attendue);
}

TEST_F(ClasseursTest, XlsCommite) {
    // Fabriqué par tableur/fabriquer_xls.py (python3-xlwt).
    const LectureGrille lecture = LireTableur(fichierCommite("essai.xls"));
    ASSERT_TRUE(lecture.Reussie()) << lecture.Erreur;
    // Cells holding only a space keep it, and the empty third row is kept.
    const Grille attendue = {{"\xB6"
                              "casino",
                              "d", "oa", "12", "R"},
                             {"ami@exemple.fr", " ", " ", "1.5", "A"},
                             {},
                             {"\xA7prix gratuit \x80 \xE9t\xE9", "g", "N ", "", "R"}};
    EXPECT_EQ(lecture.Cellules, attendue);
}

// Le format vient du contenu : un .xlsx, un .ods et un .xls sous des noms trompeurs.
TEST_F(ClasseursTest, FormatReconnuAuContenuPasAuNom) {
    // Each file gets an extension that does not match its content. The reader must pick the format
    // from the bytes.
    ASSERT_EQ(Python(kScriptOpenpyxl, {chemin("classeur.ods"), QStringLiteral("1")}), "");
    ASSERT_EQ(Python(kScriptOdfpy, {chemin("classeur.xls")}), "");
    ASSERT_TRUE(QFile::copy(fichierCommite("essai.xls"), chemin("ancien.xlsx")));
    EXPECT_EQ(lire("classeur.ods").Cellules, (Grille{{"seconde feuille"}}));
    // Three rows means the .xls file was read as the odfpy spreadsheet.
    EXPECT_EQ(lire("classeur.xls").Cellules.size(), 3u);
    // Four rows means the .xlsx file was read as the committed .xls.
    EXPECT_EQ(lire("ancien.xlsx").Cellules.size(), 4u);
}

// ---------------------------------------------------------------- .xlsx fait à la main

TEST_F(ClasseursTest, XlsxChainesEnLigneReferencesEtIndexHorsTable) {
    // A cell without r follows the previous one, and a row without r follows the previous row.
    // Shared-string index 7 is past the table and index -1 is invalid: both give empty cells. A
    // formula gives its cached value, _x000D_ becomes \r, an error gives an empty cell, and
    // boolean 1 gives VRAI. A style-only cell adds nothing.
    const std::string feuille = FeuilleXlsx(
        R"(<row r="10"><c r="Z10" t="inlineStr"><is><t>z</t></is></c><c t="s"><v>0</v></c><c t="s"><v>7</v></c></row>)"
        R"(<row><c r="AA11" t="s"><v>1</v></c><c r="AB11" s="3"/></row>)"
        R"(<row r="12"><c r="AB12"><f>1+2</f><v>3.0</v></c><c r="AC12" t="str"><v>a_x000D_b</v></c></row>)"
        R"(<row r="13"><c r="Z13" t="e"><v>#N/A</v></c><c r="AA13" t="b"><v>1</v></c><c r="AB13" t="s"><v>-1</v></c></row>)");
    // Spaces are kept where xml:space asks for it. Rich runs are concatenated ("ri" + "che"), and
    // the phonetic run is ignored.
    const std::string chaines =
        R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="2" uniqueCount="2">)"
        R"(<si><t xml:space="preserve"> premier </t></si><si><r><t>ri</t></r><r><rPr><b/></rPr><t>che</t></r><rPh sb="0" eb="1"><t>PHO</t></rPh></si></sst>)";
    EcrireZip(chemin("a.xlsx"), PartiesXlsx(feuille, chaines));
    const LectureGrille lecture = lire("a.xlsx");
    ASSERT_TRUE(lecture.Reussie()) << lecture.Erreur;
    // The origin is Z10. Row 10 keeps an empty third cell for the out-of-table index, and row 13
    // keeps one for index -1.
    const Grille attendue = {{"z", " premier ", ""}, {"", "riche"}, {"", "", "3", "a\rb"}, {"", "VRAI", ""}};
    EXPECT_EQ(lecture.Cellules, attendue);
}

TEST_F(ClasseursTest, XlsxOngletActifEtCibleAbsolue) {
    // activeTab is zero-based, so 1 selects F2, the sheet tied to rId2.
    const std::string classeur =
        R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
        R"(<bookViews><workbookView activeTab="1"/></bookViews><sheets><sheet name="F1" sheetId="1" r:id="rId1"/><sheet name="F2" sheetId="2" r:id="rId2"/></sheets></workbook>)";
    Parties parties = PartiesXlsx(
        FeuilleXlsx(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>un</t></is></c></row>)"), {}, classeur);
    parties.push_back({"xl/worksheets/feuille2.xml",
                       FeuilleXlsx(R"(<row r="2"><c r="B2" t="inlineStr"><is><t>deux</t></is></c></row>)")});
    EcrireZip(chemin("a.xlsx"), parties);
    // B2 is the only used cell of F2, so it becomes the top-left cell.
    EXPECT_EQ(lire("a.xlsx").Cellules, (Grille{{"deux"}}));
}

TEST_F(ClasseursTest, XlsxFeuilleVideOuSeulementMiseEnForme) {
    EcrireZip(chemin("a.xlsx"), PartiesXlsx(FeuilleXlsx(R"(<row r="4"><c r="B4" s="1"/></row>)")));
    const LectureGrille lecture = lire("a.xlsx");
    ASSERT_TRUE(lecture.Reussie()) << lecture.Erreur;
    // A sheet with only a styled cell reads successfully and gives an empty grid, not an error.
    EXPECT_TRUE(lecture.Cellules.empty());
}

// ---------------------------------------------------------------- .ods fait à la main

// Comme l'écrit un tableur libre : feuille active dans les réglages, colonnes et lignes vides
// répétées jusqu'au bout de la feuille, cellule en erreur, annotation, espaces comptées.
TEST_F(ClasseursTest, OdsCommeUnTableurLibre) {
    // The settings name Deux as the active table, so Un is skipped even though it comes first.
    const std::string reglages =
        R"(<?xml version="1.0" encoding="UTF-8"?><office:document-settings xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:config="urn:oasis:names:tc:opendocument:xmlns:config:1.0"><office:settings><config:config-item-set config:name="ooo:view-settings"><config:config-item-map-indexed config:name="Views"><config:config-item-map-entry><config:config-item config:name="ViewId" config:type="string">view1</config:config-item><config:config-item config:name="ActiveTable" config:type="string">Deux</config:config-item></config:config-item-map-entry></config:config-item-map-indexed></config:config-item-set></office:settings></office:document-settings>)";
    // The 1024-column definition and the two empty repeated rows are dropped, so the origin is C3.
    // The annotation text is ignored. text:s c="2" gives two spaces, text:tab gives \t, paragraphs
    // are joined with \n, and span text is kept. The error cell is empty despite office:value="0".
    // A float and a percentage give their office:value. Rows inside a row group are read. The
    // final 1048572 empty rows add nothing and do not exceed the row limit.
    const std::string tables =
        R"(<table:table table:name="Un"><table:table-row><table:table-cell office:value-type="string"><text:p>premier</text:p></table:table-cell></table:table-row></table:table>)"
        R"(<table:table table:name="Deux"><table:table-column table:number-columns-repeated="1024"/>)"
        R"(<table:table-row table:number-rows-repeated="2"><table:table-cell table:number-columns-repeated="1024"/></table:table-row>)"
        R"(<table:table-row><table:table-cell table:number-columns-repeated="2"/>)"
        R"(<table:table-cell office:value-type="string" calcext:value-type="string"><office:annotation><text:p>note</text:p></office:annotation><text:p>x<text:s text:c="2"/>y<text:tab/>z</text:p><text:p><text:span>ligne</text:span> 2</text:p></table:table-cell>)"
        R"(<table:table-cell table:formula="of:=1/0" office:value-type="float" office:value="0" calcext:value-type="error"><text:p>#DIV/0!</text:p></table:table-cell>)"
        R"(<table:table-cell office:value-type="float" office:value="12" calcext:value-type="float"><text:p>12,00</text:p></table:table-cell>)"
        R"(<table:table-cell table:number-columns-repeated="1019"/></table:table-row>)"
        R"(<table:table-row-group><table:table-row><table:table-cell table:number-columns-repeated="3"/><table:table-cell office:value-type="percentage" office:value="0.25"><text:p>25 %</text:p></table:table-cell></table:table-row></table:table-row-group>)"
        R"(<table:table-row table:number-rows-repeated="1048572"><table:table-cell table:number-columns-repeated="1024"/></table:table-row></table:table>)";
    EcrireOds(chemin("a.ods"), tables, reglages);
    const LectureGrille lecture = lire("a.ods");
    ASSERT_TRUE(lecture.Reussie()) << lecture.Erreur;
    EXPECT_EQ(lecture.Cellules, (Grille{{"x  y\tz\nligne 2", "", "12"}, {"", "0.25"}}));
}

TEST_F(ClasseursTest, OdsFeuilleActiveIntrouvableDonneLaPremiere) {
    const std::string reglages =
        R"(<?xml version="1.0"?><office:document-settings xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:config="urn:oasis:names:tc:opendocument:xmlns:config:1.0"><config:config-item config:name="ActiveTable">Absente</config:config-item></office:document-settings>)";
    EcrireOds(
        chemin("a.ods"),
        R"(<table:table table:name="Un"><table:table-row><table:table-cell office:value-type="string"><text:p>premier</text:p></table:table-cell></table:table-row></table:table>)",
        reglages);
    EXPECT_EQ(lire("a.ods").Cellules, (Grille{{"premier"}}));
}

TEST_F(ClasseursTest, OdsDUnAutreGenreRefuse) {
    // The zip is valid, but its mimetype is that of a text document, not a spreadsheet.
    EcrireOds(chemin("texte.ods"), "", {}, "application/vnd.oasis.opendocument.text");
    EXPECT_ERREUR(lire("texte.ods"), TextePasUnClasseur);
}

// ---------------------------------------------------------------- bornes

// Une ligne pleine répétée un million de fois, une cellule pleine répétée sur 16 384 colonnes :
// la lecture s'arrête vite sur la borne des lignes, ou ne garde que les colonnes permises.
TEST_F(ClasseursTest, OdsRepetitionsHostiles) {
    // A string cell holding "x", reused by the three files below.
    const std::string cellule =
        R"(<table:table-cell office:value-type="string"><text:p>x</text:p></table:table-cell>)";
    EcrireOds(chemin("lignes.ods"),
              R"(<table:table table:name="T"><table:table-row table:number-rows-repeated="1000000">)" +
                  cellule + "</table:table-row></table:table>");
    // Three rows whose single cell is repeated across 16384 columns, then a row whose first cell
    // is repeated 2^64 - 1 times. That count must not overflow into a small column number.
    EcrireOds(
        chemin("colonnes.ods"),
        R"(<table:table table:name="T"><table:table-row table:number-rows-repeated="3"><table:table-cell office:value-type="string" table:number-columns-repeated="16384"><text:p>x</text:p></table:table-cell></table:table-row>)"
        R"(<table:table-row><table:table-cell table:number-columns-repeated="18446744073709551615"/>)" +
            cellule + "</table:table-row></table:table>");
    // Une ligne répétée presque sans fin dont la cellule est hors des colonnes gardées.
    EcrireOds(
        chemin("hors.ods"),
        R"(<table:table table:name="T"><table:table-row>)" + cellule +
            R"(</table:table-row><table:table-row table:number-rows-repeated="9223372036854775807"><table:table-cell table:number-columns-repeated="100"/>)" +
            cellule + "</table:table-row></table:table>");
    QElapsedTimer minuteur;
    minuteur.start();
    EXPECT_EQ(lire("hors.ods").Cellules, (Grille{{"x"}}));
    EXPECT_ERREUR(lire("lignes.ods"), TexteTropDeLignes);
    const LectureGrille colonnes = lire("colonnes.ods");
    ASSERT_TRUE(colonnes.Reussie()) << colonnes.Erreur;
    ASSERT_EQ(colonnes.Cellules.size(), 3u); // la cellule après 2^64 - 1 colonnes vides est hors de portée
    // Each of the three rows is cut to the default column limit, every cell holding "x".
    EXPECT_EQ(colonnes.Cellules[0], LigneGrille(BornesLecture{}.Colonnes, "x"));
    // One bound for all three reads: none may step through the repetitions one by one.
    EXPECT_LT(minuteur.elapsed(), 10000);
}

TEST_F(ClasseursTest, XlsxBornesDesLignesColonnesEtChaines) {
    // Row 150000 is past the default row limit, even though only two rows exist.
    EcrireZip(
        chemin("loin.xlsx"),
        PartiesXlsx(FeuilleXlsx(
            R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="150000"><c r="A150000"><v>2</v></c></row>)")));
    EXPECT_ERREUR(lire("loin.xlsx"), TexteTropDeLignes);

    // Two columns and two shared strings at most.
    BornesLecture petites;
    petites.Colonnes = 2;
    petites.ChainesPartagees = 2;
    // La première colonne de la plage recule : la colonne D, gardée d'abord, sort des deux colonnes.
    EcrireZip(chemin("large.xlsx"),
              PartiesXlsx(FeuilleXlsx(
                  R"(<row r="1"><c r="C1"><v>1</v></c><c r="D1"><v>2</v></c><c r="E1"><v>3</v></c></row>)"
                  R"(<row r="2"><c r="B2"><v>4</v></c></row>)")));
    // Row 1 keeps C and D, with E already beyond two columns. Row 2 moves the origin to B, so only
    // B and C fit and D is dropped. That gives {"", "1"} then {"4"}.
    EXPECT_EQ(lire("large.xlsx", petites).Cellules, (Grille{{"", "1"}, {"4"}}));

    EcrireZip(
        chemin("chaines.xlsx"),
        PartiesXlsx(FeuilleXlsx(""), R"(<sst><si><t>a</t></si><si><t>b</t></si><si><t>c</t></si></sst>)"));
    // Three shared strings exceed the limit of 2 even though the sheet uses none.
    EXPECT_ERREUR(lire("chaines.xlsx", petites), TexteTropDeCellules);
}

// Un index de chaîne partagée répété sur beaucoup de cellules : le texte gardé est compté.
TEST_F(ClasseursTest, XlsxTexteTotalBorne) {
    // Thirty uses of one 1000-character string make 30000 characters, over the 25000 limit. The
    // limit counts text each time a cell uses it, not once per distinct string.
    BornesLecture petites;
    petites.TexteTotal = 25000;
    std::string lignes;
    for (int l = 1; l <= 30; ++l)
        lignes += "<row><c t=\"s\"><v>0</v></c></row>";
    EcrireZip(chemin("a.xlsx"),
              PartiesXlsx(FeuilleXlsx(lignes), "<sst><si><t>" + std::string(1000, 'x') + "</t></si></sst>"));
    EXPECT_ERREUR(lire("a.xlsx", petites), TexteTropDeCellules);
}

// ---------------------------------------------------------------- fichiers hostiles

TEST_F(ClasseursTest, EntitesRefusees) {
    // A DOCTYPE whose entities nest tenfold three times.
    const std::string rires =
        R"(<?xml version="1.0"?><!DOCTYPE lolz [<!ENTITY lol "lol"><!ENTITY lol1 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">)"
        R"(<!ENTITY lol2 "&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;"><!ENTITY lol3 "&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;">]>)";
    EcrireZip(
        chemin("feuille.xlsx"),
        PartiesXlsx(
            rires +
            R"(<worksheet><sheetData><row><c t="inlineStr"><is><t>&lol3;</t></is></c></row></sheetData></worksheet>)"));
    EcrireZip(chemin("chaines.xlsx"),
              PartiesXlsx(FeuilleXlsx(""), rires + "<sst><si><t>&lol3;</t></si></sst>"));
    EcrireOds(chemin("a.ods"), "");
    // A DOCTYPE is refused in the sheet part, whatever the entities contain.
    EXPECT_ERREUR(lire("feuille.xlsx"), TexteDtdRefusee);
    // The same refusal applies in the shared-strings part.
    EXPECT_ERREUR(lire("chaines.xlsx"), TexteDtdRefusee);
    // Entité externe dans le contenu d'un .ods.
    EcrireZip(chemin("externe.ods"),
              {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
               {"content.xml",
                R"(<?xml version="1.0"?><!DOCTYPE x [<!ENTITY e SYSTEM "file:///etc/passwd">]><x>&e;</x>)"}});
    // An external entity in content.xml is refused in the same way, before any file is read.
    EXPECT_ERREUR(lire("externe.ods"), TexteDtdRefusee);
}

// Attribut de 10 Mo, texte de cellule de 10 Mo : lus sans faute ni lenteur, le texte coupé à la
// longueur d'une cellule de tableur.
TEST_F(ClasseursTest, AttributEtTexteDeDixMo) {
    // 10 << 20 is 10485760 bytes, used both as an attribute value and as cell text.
    const std::string dixMo(10 << 20, 'a');
    EcrireZip(chemin("a.xlsx"),
              PartiesXlsx(FeuilleXlsx(R"(<row r="1"><c r="A1" x=")" + dixMo + R"(" t="inlineStr"><is><t>)" +
                                      dixMo + "</t></is></c></row>")));
    QElapsedTimer minuteur;
    minuteur.start();
    const LectureGrille lecture = lire("a.xlsx");
    EXPECT_LT(minuteur.elapsed(), 10000);
    ASSERT_TRUE(lecture.Reussie()) << lecture.Erreur;
    ASSERT_EQ(lecture.Cellules.size(), 1u);
    // The text is cut to 32767 bytes.
    EXPECT_EQ(lecture.Cellules[0][0], std::string(32767, 'a'));
}

// Bombe de décompression : 80 Mo d'espaces qui tiennent en quelques dizaines de Ko.
TEST_F(ClasseursTest, PartieTropGrosseUneFoisDecompressee) {
    // 80 << 20 spaces compress to under 1 MiB, checked next, yet exceed the default part size once
    // inflated.
    EcrireZip(chemin("bombe.xlsx"), PartiesXlsx(FeuilleXlsx(std::string(80 << 20, ' '))));
    ASSERT_LT(QFileInfo(chemin("bombe.xlsx")).size(), 1 << 20);
    EXPECT_ERREUR(lire("bombe.xlsx"), TextePartieTropGrosse);
    BornesLecture petites;
    petites.TaillePartie = 4096;
    // 8192 spaces of table content exceed the 4096-byte part limit set above.
    EcrireOds(chemin("a.ods"), R"(<table:table table:name="T">)" + std::string(8192, ' ') + "</table:table>");
    EXPECT_ERREUR(lire("a.ods", petites), TextePartieTropGrosse);
}

TEST_F(ClasseursTest, FichiersQuiNeSontPasDesClasseurs) {
    // Plain text, an empty file, and a zip with no workbook are not spreadsheets at all.
    EcrireOctets(chemin("texte.xlsx"), "a;b;c\n1;2;3\n");
    EcrireOctets(chemin("vide.xlsx"), "");
    EcrireZip(chemin("zip.xlsx"), {{"autre.txt", "rien"}});
    // A workbook with no sheet reports a missing part rather than "not a spreadsheet".
    EcrireZip(chemin("sansfeuille.xlsx"), {{"xl/workbook.xml", "<workbook/>"}});
    // The row is never closed, so the XML is invalid.
    EcrireZip(chemin("malforme.xlsx"), PartiesXlsx("<worksheet><sheetData><row></worksheet>"));
    EXPECT_ERREUR(lire("texte.xlsx"), TextePasUnClasseur);
    EXPECT_ERREUR(lire("vide.xlsx"), TextePasUnClasseur);
    EXPECT_ERREUR(lire("zip.xlsx"), TextePasUnClasseur);
    EXPECT_ERREUR(lire("sansfeuille.xlsx"), TextePartieAbsente);
    EXPECT_ERREUR(lire("malforme.xlsx"), TexteXmlInvalide);
    EXPECT_ERREUR(lire("absent.xlsx"), TexteOuvertureImpossible);
    // A folder given as path is reported as impossible to open.
    EXPECT_ERREUR(LireTableur(dossier_.path()), TexteOuvertureImpossible);
    // Le message nomme le fichier.
    EXPECT_NE(lire("texte.xlsx").Erreur.find("texte.xlsx"), std::string::npos);
}

// Un tube nommé à la place du fichier ne bloque pas la lecture.
TEST_F(ClasseursTest, TubeNommeNeBloquePas) {
    // mkfifo must succeed for the test to mean anything. The read must return an open error
    // instead of waiting for a writer.
    ASSERT_EQ(::mkfifo(QFile::encodeName(chemin("tube.xlsx")).constData(), 0600), 0);
    EXPECT_ERREUR(lire("tube.xlsx"), TexteOuvertureImpossible);
}

TEST_F(ClasseursTest, ZipTronqueOuAbime) {
    ASSERT_EQ(Python(kScriptOpenpyxl, {chemin("bon.xlsx"), QStringLiteral("0")}), "");
    const std::string bon = LireOctets(chemin("bon.xlsx"));
    // The first half of a valid workbook leaves the zip unreadable.
    EcrireOctets(chemin("tronque.xlsx"), bon.substr(0, bon.size() / 2));
    EXPECT_ERREUR(lire("tronque.xlsx"), TexteZipIllisible);

    // Données compressées de la feuille abîmées : la somme de contrôle ne correspond plus.
    std::string feuille = FeuilleXlsx("");
    // The padding makes the compressed data long enough that the bytes altered below fall inside
    // it.
    feuille += std::string(20000, ' ');
    EcrireZip(chemin("abime.xlsx"), PartiesXlsx(feuille));
    std::string abime = LireOctets(chemin("abime.xlsx"));
    const std::size_t nom = abime.find("xl/worksheets/sheet1.xml");
    ASSERT_NE(nom, std::string::npos);
    // Flips bits in 20 bytes from 40 bytes after the first occurrence of the sheet name.
    for (std::size_t i = nom + 40; i < nom + 60; ++i)
        abime[i] = static_cast<char>(abime[i] ^ 0x5A);
    EcrireOctets(chemin("abime.xlsx"), abime);
    const LectureGrille lecture = lire("abime.xlsx");
    EXPECT_FALSE(lecture.Reussie());
    // The damage may be caught by the zip layer or may surface as bad XML, so either error is
    // accepted.
    EXPECT_TRUE(lecture.Erreur.rfind(debutMessage(TexteZipIllisible), 0) == 0 ||
                lecture.Erreur.rfind(debutMessage(TexteXmlInvalide), 0) == 0)
        << lecture.Erreur;
}

TEST_F(ClasseursTest, FichierTropGros) {
    BornesLecture petites;
    petites.TailleFichier = 1000;
    // The content is not a zip. The size error is still expected, so size is checked before
    // format.
    EcrireOctets(chemin("gros.xlsx"), std::string(2000, 'x'));
    EXPECT_ERREUR(lire("gros.xlsx", petites), TexteFichierTropGros);
}

// ---------------------------------------------------------------- .xls hostiles

TEST_F(ClasseursTest, XlsTronqueOuAuxDimensionsDemesurees) {
    const std::string bon = LireOctets(fichierCommite("essai.xls"));
    ASSERT_GT(bon.size(), 2000u);
    // 1500 bytes of the committed file cannot be read as .xls.
    EcrireOctets(chemin("tronque.xls"), bon.substr(0, 1500));
    EXPECT_ERREUR(lire("tronque.xls"), TexteXlsIllisible);
    // A valid signature followed by 0xFF bytes cannot be read either.
    EcrireOctets(chemin("entete.xls"), std::string(kSignatureXls) + std::string(600, '\xFF'));
    EXPECT_ERREUR(lire("entete.xls"), TexteXlsIllisible);

    // L'enregistrement des dimensions de la première feuille annonce 65 536 lignes de 256
    // colonnes : freexl en réserverait la place (plus de 250 Mo) avant toute lecture.
    std::string demesure = bon;
    // Locates the four bytes that start the record. The counts written below sit at offsets 8 and
    // 14 from there.
    const std::size_t dimensions = demesure.find(std::string("\x00\x02\x0E\x00", 4));
    ASSERT_NE(dimensions, std::string::npos);
    const std::uint32_t lignes = 65536;
    const std::uint16_t colonnes = 256;
    // memcpy writes the row count (32 bits) and the column count (16 bits) in the host's byte
    // order.
    std::memcpy(&demesure[dimensions + 8], &lignes, sizeof lignes);
    std::memcpy(&demesure[dimensions + 14], &colonnes, sizeof colonnes);
    EcrireOctets(chemin("demesure.xls"), demesure);
    // 65536 × 256 = 16777216 cells exceed the cell limit, and the file is refused.
    EXPECT_ERREUR(lire("demesure.xls"), TexteTropDeCellules);
}

} // namespace
