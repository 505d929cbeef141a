#include "LectureOds.h"

#include "LecteurPartie.h"
#include "MessagesTableur.h"
#include "RecueilCellules.h"
#include "TexteValeur.h"
#include "donnees/Cp1252.h"

#include <vector>

namespace {

const std::string kContenu = "content.xml";
const std::string kReglages = "settings.xml";
constexpr QStringView kEspaceOffice = u"urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr QStringView kEspaceCalcExt =
    u"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0";

// Addition qui plafonne au lieu de déborder : une répétition hostile ne fait pas revenir à 0.
std::uint64_t ajouterPlafonne(std::uint64_t a, std::uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

std::uint64_t repetitions(QStringView texte) {
    bool ok = false;
    const qulonglong valeur = texte.toULongLong(&ok);
    return ok && valeur > 0 ? valeur : 1;
}

std::unique_ptr<LecteurPartie> ouvrirPartie(ArchiveZip& archive, const std::string& nom,
                                            const BornesLecture& bornes) {
    std::unique_ptr<FluxPartie> flux = archive.Flux(nom, bornes.TaillePartie);
    if (!flux) return nullptr;
    return std::make_unique<LecteurPartie>(std::move(flux), nom, bornes.TaillePartie);
}

// Nom de la feuille active noté par le tableur ; vide quand il n'est pas lisible.
QString feuilleActive(ArchiveZip& archive, const BornesLecture& bornes) {
    if (!archive.Contient(kReglages)) return {};
    const std::unique_ptr<LecteurPartie> xml = ouvrirPartie(archive, kReglages, bornes);
    if (!xml) return {};
    while (xml->Suivant()) {
        if (!xml->Debut(u"config-item") || xml->Attribut(u"name") != u"ActiveTable") continue;
        QString nom;
        while (xml->Suivant() && !xml->Fin(u"config-item"))
            if (xml->Xml().isCharacters()) AjouterBorne(nom, xml->Xml().text(), bornes.TexteCellule);
        return xml->Erreur().empty() ? nom : QString();
    }
    return {};
}

// Le texte montré par une cellule : ses paragraphes séparés par des sauts de ligne, espaces
// comptées, tabulations et sauts de ligne rendus, annotations écartées. S'arrête sur la fin
// de la cellule.
QString texteCellule(LecteurPartie& xml, std::size_t max) {
    QString texte;
    int profondeur = 1;
    int dansParagraphe = 0;
    int paragraphes = 0;
    while (profondeur > 0 && xml.Suivant()) {
        const QXmlStreamReader& x = xml.Xml();
        if (x.isCharacters()) {
            if (dansParagraphe > 0) AjouterBorne(texte, x.text(), max);
        } else if (x.isEndElement()) {
            --profondeur;
            if (xml.Fin(u"p") || xml.Fin(u"h")) --dansParagraphe;
        } else if (x.isStartElement()) {
            if (xml.Debut(u"annotation") || xml.Debut(u"note")) {
                xml.Sauter();
                continue;
            }
            ++profondeur;
            if (xml.Debut(u"p") || xml.Debut(u"h")) {
                if (paragraphes++ > 0) AjouterBorne(texte, u"\n", max);
                ++dansParagraphe;
            } else if (xml.Debut(u"s")) {
                const auto place =
                    static_cast<std::uint64_t>(max - std::min(max, static_cast<std::size_t>(texte.size())));
                const auto espaces = std::min(repetitions(xml.Attribut(u"c")), place);
                AjouterBorne(texte, QString(static_cast<qsizetype>(espaces), u' '), max);
            } else if (xml.Debut(u"tab")) {
                AjouterBorne(texte, u"\t", max);
            } else if (xml.Debut(u"line-break")) {
                AjouterBorne(texte, u"\n", max);
            }
        }
    }
    return texte;
}

struct CelluleLue {
    std::uint64_t colonne;
    std::string texte;
};

// Valeur d'une cellule ouverte, lue jusqu'à sa fin ; rien pour une cellule sans valeur.
std::optional<std::string> valeurCellule(LecteurPartie& xml, const BornesLecture& bornes) {
    const QString type = xml.Attribut(kEspaceOffice, u"value-type");
    const bool enErreur = xml.Attribut(kEspaceCalcExt, u"value-type") == u"error";
    const QString valeur = xml.Attribut(kEspaceOffice, u"value");
    const QString booleen = xml.Attribut(kEspaceOffice, u"boolean-value");
    const QString chaine = xml.Attribut(kEspaceOffice, u"string-value");
    const QString montre = texteCellule(xml, bornes.TexteCellule);
    if (enErreur) return std::string();
    if (type == u"float" || type == u"percentage" || type == u"currency")
        return TexteNombre(versCp1252(valeur.left(static_cast<qsizetype>(bornes.TexteCellule))));
    if (type == u"boolean") return TexteBooleen(booleen == u"true");
    if (type == u"string" && !chaine.isNull())
        return versCp1252(chaine.left(static_cast<qsizetype>(bornes.TexteCellule)));
    if (!type.isEmpty() || !montre.isEmpty()) return versCp1252(montre); // texte, date, heure
    return std::nullopt;
}

// Les cellules qui ont une valeur dans une ligne ouverte, lue jusqu'à sa fin. Une cellule plus à
// droite que `Colonnes` colonnes de la première cellule de la ligne ne peut pas être gardée :
// elle n'est pas retenue, ce qui borne ce qu'une ligne répétée coûte.
std::vector<CelluleLue> lireLigne(LecteurPartie& xml, const BornesLecture& bornes) {
    std::vector<CelluleLue> cellules;
    std::uint64_t colonne = 0;
    while (xml.Suivant() && !xml.Fin(u"table-row")) {
        if (!xml.Xml().isStartElement()) continue;
        if (!xml.Debut(u"table-cell") && !xml.Debut(u"covered-table-cell")) {
            xml.Sauter();
            continue;
        }
        const std::uint64_t fois = repetitions(xml.Attribut(u"number-columns-repeated"));
        const std::optional<std::string> valeur = valeurCellule(xml, bornes);
        for (std::uint64_t k = 0; valeur && k < fois; ++k) {
            const std::uint64_t ici = ajouterPlafonne(colonne, k);
            if (!cellules.empty() && ici - cellules.front().colonne >= bornes.Colonnes) break;
            cellules.push_back({ici, *valeur});
        }
        colonne = ajouterPlafonne(colonne, fois);
    }
    return cellules;
}

// La feuille ouverte, jusqu'à sa fin : lignes directes ou dans des groupes de lignes.
std::string lireTable(LecteurPartie& xml, const BornesLecture& bornes, RecueilCellules& recueil) {
    std::uint64_t ligne = 0;
    int groupes = 0;
    while (xml.Suivant()) {
        if (xml.Xml().isEndElement()) {
            if (groupes == 0) break; // fin de la feuille
            --groupes;
            continue;
        }
        if (!xml.Xml().isStartElement()) continue;
        if (xml.Debut(u"table-header-rows") || xml.Debut(u"table-row-group") || xml.Debut(u"table-rows")) {
            ++groupes;
            continue;
        }
        if (!xml.Debut(u"table-row")) {
            xml.Sauter();
            continue;
        }
        const std::uint64_t fois = repetitions(xml.Attribut(u"number-rows-repeated"));
        const std::vector<CelluleLue> cellules = lireLigne(xml, bornes);
        // Une répétition qui ne garde rien (cellules hors des colonnes gardées) ne gardera rien
        // aux suivantes : elles sont toutes pareilles.
        bool gardee = true;
        for (std::uint64_t k = 0; !cellules.empty() && gardee && k < fois; ++k) {
            gardee = false;
            for (const CelluleLue& c : cellules) {
                const RecueilCellules::Issue issue =
                    recueil.Ajouter(ajouterPlafonne(ligne, k), c.colonne, c.texte);
                if (issue == RecueilCellules::Issue::Erreur) return recueil.Erreur();
                gardee = gardee || issue == RecueilCellules::Issue::Gardee;
            }
        }
        ligne = ajouterPlafonne(ligne, fois);
    }
    return {};
}

// Lit la feuille nommée `nom`, ou la première quand `nom` est vide. Faux quand elle n'y est pas.
bool lireContenu(ArchiveZip& archive, const BornesLecture& bornes, const QString& nom,
                 RecueilCellules& recueil, std::string& erreur) {
    const std::unique_ptr<LecteurPartie> xml = ouvrirPartie(archive, kContenu, bornes);
    if (!xml) {
        erreur = archive.Contient(kContenu) ? MessageTableur(TexteZipIllisible)
                                            : MessageTableur(TextePartieAbsente, {kContenu});
        return true;
    }
    while (xml->Suivant()) {
        if (!xml->Debut(u"table")) continue;
        if (!nom.isEmpty() && xml->Attribut(u"name") != nom) {
            xml->Sauter();
            continue;
        }
        erreur = lireTable(*xml, bornes, recueil);
        if (erreur.empty()) erreur = xml->Erreur();
        return true;
    }
    erreur = xml->Erreur();
    return !erreur.empty();
}

} // namespace

LectureGrille LireOds(ArchiveZip& archive, const BornesLecture& bornes) {
    LectureGrille lecture;
    RecueilCellules recueil(bornes);
    const QString active = feuilleActive(archive, bornes);
    // Une feuille active introuvable : la première feuille, comme un tableur qui ouvre le fichier.
    if (!lireContenu(archive, bornes, active, recueil, lecture.Erreur) && !active.isEmpty())
        lireContenu(archive, bornes, QString(), recueil, lecture.Erreur);
    if (lecture.Erreur.empty()) lecture.Cellules = recueil.Construire();
    return lecture;
}
