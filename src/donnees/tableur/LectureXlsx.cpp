/*
 * Reads the active worksheet of an .xlsx archive by streaming its XML parts. LireXlsx reads
 * workbook.xml for the active tab and each sheet's relation id, then the workbook relationships
 * that map ids to part paths, then the shared strings table when there is one, and last the chosen
 * sheet. The sheet's cells are positioned by Curseur and handed to a RecueilCellules. Each step
 * returns an error text, empty on success, and a non-empty one stops the chain before the next
 * part is opened. Shared strings must be read before the sheet, because "s" cells hold only an
 * index into them.
 */
#include "LectureXlsx.h"

#include "LecteurPartie.h"
#include "MessagesTableur.h"
#include "RecueilCellules.h"
#include "ReferenceCellule.h"
#include "TexteValeur.h"
#include "donnees/Cp1252.h"

#include <QDir>

#include <charconv>
#include <map>
#include <vector>

namespace {

const std::string kClasseur = "xl/workbook.xml";
const std::string kRelations = "xl/_rels/workbook.xml.rels";
const std::string kChainesParDefaut = "xl/sharedStrings.xml";
// Feuilles et relations retenues d'un classeur : bien au-delà de ce qu'un tableur ouvre.
constexpr std::size_t kFeuillesMax = 65536;

// Ce qui sert du classeur : l'onglet actif et l'identifiant de relation de chaque feuille.
struct Classeur {
    std::size_t ongletActif = 0;
    std::vector<QString> feuilles;
};
// Relations du classeur : identifiant -> (type, partie visée).
struct Relation {
    QString type;
    std::string partie;
};
using Relations = std::map<QString, Relation>;

// Returns null with erreur set when the part is missing or its stream cannot be opened. The same
// TaillePartie bound is given to the stream and to the reader.
std::unique_ptr<LecteurPartie> ouvrirPartie(ArchiveZip& archive, const std::string& nom,
                                            const BornesLecture& bornes, std::string& erreur) {
    if (!archive.Contient(nom)) {
        erreur = MessageTableur(TextePartieAbsente, {nom});
        return nullptr;
    }
    std::unique_ptr<FluxPartie> flux = archive.Flux(nom, bornes.TaillePartie);
    if (!flux) {
        erreur = MessageTableur(TexteZipIllisible);
        return nullptr;
    }
    return std::make_unique<LecteurPartie>(std::move(flux), nom, bornes.TaillePartie);
}

// Empty or non-numeric text gives defaut, so a workbook without an activeTab attribute reads as
// tab 0.
std::size_t entier(QStringView texte, std::size_t defaut) {
    bool ok = false;
    const qulonglong valeur = texte.toULongLong(&ok);
    return ok ? static_cast<std::size_t>(valeur) : defaut;
}

std::string lireClasseur(ArchiveZip& archive, const BornesLecture& bornes, Classeur& classeur) {
    std::string erreur;
    const std::unique_ptr<LecteurPartie> xml = ouvrirPartie(archive, kClasseur, bornes, erreur);
    if (!xml) return erreur;
    while (xml->Suivant()) {
        // Sheets are kept in document order, which is the order that activeTab indexes.
        if (xml->Debut(u"workbookView"))
            classeur.ongletActif = entier(xml->Attribut(u"activeTab"), 0);
        else if (xml->Debut(u"sheet") && classeur.feuilles.size() < kFeuillesMax)
            classeur.feuilles.push_back(xml->Attribut(u"id"));
    }
    return xml->Erreur();
}

// Une cible relative l'est au dossier du classeur ; une cible absolue part de la racine.
std::string partieVisee(const QString& cible) {
    // "worksheets/sheet2.xml" and "/xl/worksheets/sheet2.xml" both give
    // "xl/worksheets/sheet2.xml"; "../x.xml" is cleaned to "x.xml".
    const QString chemin = cible.startsWith(u'/') ? cible.mid(1) : QStringLiteral("xl/") + cible;
    return QDir::cleanPath(chemin).toStdString();
}

std::string lireRelations(ArchiveZip& archive, const BornesLecture& bornes, Relations& relations) {
    // A missing relationships part is not an error: the map stays empty and partieFeuille falls
    // back to numbered sheet names.
    if (!archive.Contient(kRelations)) return {};
    std::string erreur;
    const std::unique_ptr<LecteurPartie> xml = ouvrirPartie(archive, kRelations, bornes, erreur);
    if (!xml) return erreur;
    while (xml->Suivant()) {
        if (!xml->Debut(u"Relationship") || relations.size() >= kFeuillesMax) continue;
        // External targets point outside the archive, so they are never recorded as parts.
        if (xml->Attribut(u"TargetMode") == u"External") continue;
        // A repeated Id replaces the earlier entry.
        relations[xml->Attribut(u"Id")] = {xml->Attribut(u"Type"), partieVisee(xml->Attribut(u"Target"))};
    }
    return xml->Erreur();
}

std::string partieFeuille(const ArchiveZip& archive, const Classeur& classeur, const Relations& relations) {
    // An out-of-range active tab falls back to the first sheet: activeTab 5 with three sheets
    // gives tab 0.
    const std::size_t onglet = classeur.ongletActif < classeur.feuilles.size() ? classeur.ongletActif : 0;
    if (onglet < classeur.feuilles.size()) {
        const auto relation = relations.find(classeur.feuilles[onglet]);
        if (relation != relations.end()) return relation->second.partie;
    }
    // Used when no relation matches. For example, tab 2 tries "xl/worksheets/sheet3.xml", then
    // sheet1. If that part is missing as well, ouvrirPartie reports it as absent.
    const std::string parNumero = "xl/worksheets/sheet" + std::to_string(onglet + 1) + ".xml";
    return archive.Contient(parNumero) ? parNumero : "xl/worksheets/sheet1.xml";
}

std::string partieChaines(const ArchiveZip& archive, const Relations& relations) {
    // The first relation in map order whose type ends in "/sharedStrings" wins; otherwise the
    // conventional path is used, and an empty name means there is no table.
    for (const auto& [id, relation] : relations)
        if (relation.type.endsWith(QStringLiteral("/sharedStrings"))) return relation.partie;
    return archive.Contient(kChainesParDefaut) ? kChainesParDefaut : std::string();
}

// Le texte d'un élément de chaîne ("si", "is") : ses "t", directs ou dans des "r", sans les
// lectures phonétiques ("rPh"). S'arrête sur la fin de l'élément.
QString texteRiche(LecteurPartie& xml, QStringView element, std::size_t max) {
    QString texte;
    bool dansT = false;
    // Consumes events up to and including the closing tag of element, so the caller's loop resumes
    // after it. "rPh" is skipped whole, so its text is never appended.
    while (xml.Suivant() && !xml.Fin(element)) {
        if (xml.Debut(u"rPh"))
            xml.Sauter();
        else if (xml.Debut(u"t"))
            dansT = true;
        else if (xml.Fin(u"t"))
            dansT = false;
        else if (dansT && xml.Xml().isCharacters())
            AjouterBorne(texte, xml.Xml().text(), max);
    }
    return DesechapperTexteXlsx(texte);
}

// Texte d'un élément simple ("v") ; s'arrête sur sa fin.
QString texteSimple(LecteurPartie& xml, QStringView element, std::size_t max) {
    QString texte;
    // Every character event before the closing tag is appended, within max.
    while (xml.Suivant() && !xml.Fin(element)) {
        if (xml.Xml().isCharacters()) AjouterBorne(texte, xml.Xml().text(), max);
    }
    return texte;
}

std::string lireChaines(ArchiveZip& archive, const std::string& nom, const BornesLecture& bornes,
                        std::vector<std::string>& chaines) {
    std::string erreur;
    const std::unique_ptr<LecteurPartie> xml = ouvrirPartie(archive, nom, bornes, erreur);
    if (!xml) return erreur;
    std::size_t texteTotal = 0;
    while (xml->Suivant()) {
        // texteRiche consumes each "si" entirely, so this loop only ever sees top-level entries.
        if (!xml->Debut(u"si")) continue;
        std::string texte = versCp1252(texteRiche(*xml, u"si", bornes.TexteCellule));
        texteTotal += texte.size();
        // The check runs before the push, so the table never holds more than ChainesPartagees
        // entries. The string that crosses TexteTotal already counts toward the total.
        if (chaines.size() >= bornes.ChainesPartagees || texteTotal > bornes.TexteTotal)
            return MessageTableur(TexteTropDeCellules);
        chaines.push_back(std::move(texte));
    }
    return xml->Erreur();
}

// Le texte d'une cellule selon son type ; un index de chaîne hors de la table donne un texte vide.
std::string texteCellule(QStringView type, const QString& valeur, const std::vector<std::string>& chaines) {
    // With three shared strings, "s" with value "2" gives the third string, and "7" or "x" gives
    // an empty text.
    if (type == u"s") {
        bool ok = false;
        const qulonglong index = valeur.trimmed().toULongLong(&ok);
        return ok && index < chaines.size() ? chaines[static_cast<std::size_t>(index)] : std::string();
    }
    if (type == u"e") return {};
    if (type == u"b") {
        // Any other boolean spelling is kept as written.
        if (valeur == u"1" || valeur == u"true") return TexteBooleen(true);
        if (valeur == u"0" || valeur == u"false") return TexteBooleen(false);
        return versCp1252(valeur);
    }
    if (type == u"str") return versCp1252(DesechapperTexteXlsx(valeur));
    if (type == u"inlineStr") return versCp1252(valeur); // déjà désechappé par texteRiche
    // "d" values keep their written form; no date conversion is done.
    if (type == u"d") return versCp1252(valeur);
    // A missing or unknown type is treated as a number, and a text that does not parse as one
    // comes back unchanged.
    return TexteNombre(versCp1252(valeur));
}

// Position courante dans la feuille : une ligne ou une cellule sans référence suit la précédente.
struct Curseur {
    std::uint64_t ligne = 0;
    std::uint64_t colonne = 0;
    // These flags let a first row or cell without a reference start at 0 instead of at the
    // previous value plus one.
    bool premiereLigne = true;
    bool premiereCellule = true;
};

void nouvelleLigne(Curseur& curseur, QStringView reference) {
    const std::optional<std::uint32_t> numero = LireNumeroLigne(reference.toLatin1().toStdString());
    // Rows r="5" and then one without r give indices 4 and then 5.
    curseur.ligne = numero ? *numero : (curseur.premiereLigne ? 0 : curseur.ligne + 1);
    curseur.premiereLigne = false;
    // Each row restarts cell numbering, so a first cell without a reference lands in column 0.
    curseur.premiereCellule = true;
}

void nouvelleCellule(Curseur& curseur, QStringView reference) {
    const std::optional<PositionCellule> position = LireReference(reference.toLatin1().toStdString());
    if (position) {
        // A cell reference also sets the row, overriding the number taken from the row.
        curseur.ligne = position->Ligne;
        curseur.colonne = position->Colonne;
    } else {
        // Cells r="C3", then two without a reference, land in columns 2, 3 and 4.
        curseur.colonne = curseur.premiereCellule ? 0 : curseur.colonne + 1;
    }
    curseur.premiereCellule = false;
}

std::string lireFeuille(ArchiveZip& archive, const std::string& nom, const BornesLecture& bornes,
                        const std::vector<std::string>& chaines, RecueilCellules& recueil) {
    std::string erreur;
    const std::unique_ptr<LecteurPartie> xml = ouvrirPartie(archive, nom, bornes, erreur);
    if (!xml) return erreur;
    Curseur curseur;
    while (xml->Suivant()) {
        if (xml->Debut(u"row")) {
            nouvelleLigne(curseur, xml->Attribut(u"r"));
            continue;
        }
        if (!xml->Debut(u"c")) continue;
        // The cursor moves before the value is checked, so a formatting-only cell still advances
        // any following cells that have no reference.
        nouvelleCellule(curseur, xml->Attribut(u"r"));
        const QString type = xml->Attribut(u"t");
        QString valeur;
        bool aUneValeur = false;
        while (xml->Suivant() && !xml->Fin(u"c")) {
            if (xml->Debut(u"v")) {
                valeur = texteSimple(*xml, u"v", bornes.TexteCellule);
                aUneValeur = true;
            } else if (xml->Debut(u"is")) {
                valeur = texteRiche(*xml, u"is", bornes.TexteCellule);
                aUneValeur = true;
            } else if (xml->Xml().isStartElement()) {
                // Skipping the whole element keeps the text of a formula or extension from being
                // taken as the cell's value.
                xml->Sauter(); // formule, extensions
            }
        }
        if (!aUneValeur) continue; // cellule seulement mise en forme
        const std::string texte = texteCellule(type, valeur, chaines);
        // HorsColonnes is not an error here: the cell is dropped and reading continues.
        if (recueil.Ajouter(curseur.ligne, curseur.colonne, texte) == RecueilCellules::Issue::Erreur)
            return recueil.Erreur();
    }
    return xml->Erreur();
}

int chiffreHexa(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

} // namespace

QString DesechapperTexteXlsx(QStringView texte) {
    QString resultat;
    resultat.reserve(texte.size());
    for (qsizetype i = 0; i < texte.size(); ++i) {
        // An escape needs seven characters, "_xHHHH_". For example, "_x000D_" gives U+000D, and i
        // moves onto the trailing underscore before the loop steps past it.
        if (texte[i] == u'_' && i + 6 < texte.size() && texte[i + 1] == u'x' && texte[i + 6] == u'_') {
            int code = 0;
            bool hexa = true;
            for (qsizetype k = 2; k < 6 && hexa; ++k) {
                const int chiffre = chiffreHexa(texte[i + k]);
                hexa = chiffre >= 0;
                code = code * 16 + chiffre;
            }
            // If any of the four characters is not hexadecimal, the partial code is discarded, the
            // underscore is copied as is and scanning resumes at the next character.
            if (hexa) {
                resultat.append(QChar(static_cast<char16_t>(code)));
                i += 6;
                continue;
            }
        }
        resultat.append(texte[i]);
    }
    return resultat;
}

LectureGrille LireXlsx(ArchiveZip& archive, const BornesLecture& bornes) {
    LectureGrille lecture;
    Classeur classeur;
    Relations relations;
    lecture.Erreur = lireClasseur(archive, bornes, classeur);
    // Relationships are read only if the workbook part was read without error.
    if (lecture.Erreur.empty()) lecture.Erreur = lireRelations(archive, bornes, relations);
    if (!lecture.Erreur.empty()) return lecture;

    std::vector<std::string> chaines;
    const std::string nomChaines = partieChaines(archive, relations);
    // The presence check matters for paths taken from a relationship: a shared strings target that
    // is missing from the archive is ignored rather than reported.
    if (!nomChaines.empty() && archive.Contient(nomChaines))
        lecture.Erreur = lireChaines(archive, nomChaines, bornes, chaines);
    if (!lecture.Erreur.empty()) return lecture;

    RecueilCellules recueil(bornes);
    lecture.Erreur =
        lireFeuille(archive, partieFeuille(archive, classeur, relations), bornes, chaines, recueil);
    // On error Cellules stays empty and only Erreur is set.
    if (lecture.Erreur.empty()) lecture.Cellules = recueil.Construire();
    return lecture;
}
