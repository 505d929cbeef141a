#include "EcritureXlsx.h"

#include "MessagesTableur.h"
#include "donnees/Cp1252.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <xlsxwriter.h>

namespace {

// Plus longue cellule d'un tableur, en caractères.
constexpr std::size_t kCelluleMax = 32767;

// Un nom libre à côté du fichier visé, dans le même dossier (le renommage final reste sur place).
QString nomProvisoire(const QString& chemin) {
    QTemporaryFile reserve(QFileInfo(chemin).absolutePath() + QStringLiteral("/.tessaron-XXXXXX.xlsx"));
    if (!reserve.open()) return {};
    return reserve.fileName(); // le fichier réservé disparaît avec `reserve` ; le classeur prend sa place
}

bool estHexa(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Un texte qui a la forme d'un échappement ("_x0041_") serait lu comme le caractère échappé :
// son "_" est échappé lui-même ("_x005F_x0041_"), comme le fait un tableur.
std::string echapperSoulignes(const std::string& texte) {
    std::string resultat;
    resultat.reserve(texte.size());
    for (std::size_t i = 0; i < texte.size(); ++i) {
        resultat += texte[i];
        if (texte[i] != '_' || i + 6 >= texte.size() || texte[i + 1] != 'x' || texte[i + 6] != '_') continue;
        if (std::all_of(texte.begin() + static_cast<std::ptrdiff_t>(i + 2),
                        texte.begin() + static_cast<std::ptrdiff_t>(i + 6), estHexa))
            resultat += "x005F_";
    }
    return resultat;
}

// Le texte UTF-8 d'une cellule, coupé à la longueur permise (ici chaque octet Windows-1252 est
// un caractère).
std::string texteCellule(const std::string& cellule) {
    return echapperSoulignes(
        cp1252VersUtf8(cellule.size() > kCelluleMax ? cellule.substr(0, kCelluleMax) : cellule));
}

bool ecrireClasseur(const QString& provisoire, const Grille& grille) {
    const QByteArray nom = QFile::encodeName(provisoire);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // les lignes partent sur le disque à mesure
    lxw_workbook* classeur = workbook_new_opt(nom.constData(), &options);
    if (!classeur) return false;
    lxw_worksheet* feuille = workbook_add_worksheet(classeur, nullptr);
    bool ecrit = feuille != nullptr;
    for (std::size_t l = 0; ecrit && l < grille.size(); ++l) {
        if (l > LXW_ROW_MAX - 1) ecrit = false;
        for (std::size_t c = 0; ecrit && c < grille[l].size(); ++c) {
            if (grille[l][c].empty()) continue;
            ecrit = c <= LXW_COL_MAX - 1 &&
                    worksheet_write_string(feuille, static_cast<lxw_row_t>(l), static_cast<lxw_col_t>(c),
                                           texteCellule(grille[l][c]).c_str(), nullptr) == LXW_NO_ERROR;
        }
    }
    // Fermer libère le classeur dans tous les cas ; c'est là que le fichier est écrit.
    return workbook_close(classeur) == LXW_NO_ERROR && ecrit;
}

} // namespace

std::string EcrireXlsx(const QString& chemin, const Grille& grille) {
    const std::string echec = MessageTableur(TexteEcritureImpossible, {}, CheminMontre(chemin));
    const QString provisoire = nomProvisoire(chemin);
    if (provisoire.isEmpty()) return echec;
    if (!ecrireClasseur(provisoire, grille) ||
        std::rename(QFile::encodeName(provisoire).constData(), QFile::encodeName(chemin).constData()) != 0) {
        QFile::remove(provisoire);
        return echec;
    }
    return {};
}
