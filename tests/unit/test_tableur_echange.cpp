// Échange des listes avec un tableur : grille d'une liste ou de l'historique, export .xlsx relu
// par le programme (allers-retours, amis reconnus) et par un autre programme (openpyxl), échec
// d'écriture, filtres d'une feuille importée.
#include "test_tableur_outils.h"

#include "donnees/Chaines.h"
#include "donnees/tableur/EchangeListes.h"
#include "donnees/tableur/EcritureXlsx.h"
#include "donnees/tableur/LectureTableur.h"
#include "donnees/tableur/MessagesTableur.h"

#include <QDir>

using namespace essai_tableur;

namespace {

std::string debutMessage(TexteTableur numero) {
    const std::string& texte = Chaine(numero);
    return texte.substr(0, texte.find('%'));
}

structFiltre filtre(std::string motif, std::string champ, std::string avant, std::string pendant,
                    std::string effectues, bool ami) {
    return {std::move(motif),   std::move(champ),     std::move(avant),
            std::move(pendant), std::move(effectues), ami};
}

auto champs(const structFiltre& f) {
    return std::tie(f.Motif, f.Champ, f.Avant, f.Pendant, f.Effectues, f.Ami);
}

void comparer(const std::vector<structFiltre>& obtenus, const std::vector<structFiltre>& attendus) {
    ASSERT_EQ(obtenus.size(), attendus.size());
    for (std::size_t k = 0; k < attendus.size(); ++k)
        EXPECT_EQ(champs(obtenus[k]), champs(attendus[k])) << "ligne " << k;
}

// Des lignes qui éprouvent l'aller-retour : marques de mode, ami et rejet, compteur vide, texte
// Windows-1252 hors ASCII (€, NBSP, é), caractère de contrôle, texte qui ressemble à un
// échappement de classeur, espaces en tête et en fin.
std::vector<structFiltre> lignesEprouvantes(bool avecChamp) {
    const std::string champ = avecChamp ? "C" : "";
    return {filtre("\xB6info", avecChamp ? "A" : "", " ", " ", "12", true),
            filtre("\xA7prix gratuit", champ, "d", "oa", "3", false),
            filtre("~\x80 \xE9t\xE9\xA0", champ, "R", "N ", "", false),
            filtre("_x0041_ et \x01 ctrl", champ, "g", "s ", "0", false),
            filtre(" espaces ", avecChamp ? "L" : "", "c", "N ", " ", true)};
}

class EchangeTest : public testing::Test {
protected:
    QString chemin(const char* nom) const { return dossier_.filePath(QString::fromUtf8(nom)); }
    QTemporaryDir dossier_;
};

TEST(EchangeListes, GrillesDesListes) {
    ListeFiltres destinataires(true);
    destinataires.Modifier() = {filtre("a@b", "C", "d", "oa", "3", false),
                                filtre("ami", "A", " ", " ", "", true)};
    EXPECT_EQ(GrilleDeFiltres(destinataires),
              (Grille{{"a@b", "C", "d", "oa", "3", "R"}, {"ami", "A", " ", " ", "", "A"}}));
    ListeFiltres sujets(false);
    sujets.Modifier() = {filtre("casino", "", "R", "N ", "1", false)};
    EXPECT_EQ(GrilleDeFiltres(sujets), (Grille{{"casino", "R", "N ", "1", "R"}}));
    ListeHisto historique;
    historique.Lignes = {{"09/12/2026 23:55:04", "x@y\xA0", "Sujet", "moi@ici", "", "Perso"}};
    EXPECT_EQ(GrilleDeHistorique(historique),
              (Grille{{"09/12/2026 23:55:04", "x@y\xA0", "Sujet", "moi@ici", "", "Perso"}}));
}

// Une feuille importée : colonnes au-delà de la liste laissées, ami seulement pour un "A" exact
// dans la dernière colonne de la liste, cellules nettoyées, rien de réparé.
TEST(EchangeListes, FiltresDUneFeuille) {
    const Grille grille = {{"a", "d", "oa", "3", "A", "en trop"},
                           {"b", "zz", "", "x", "a"},
                           {"c,d", "g"},
                           {},
                           {"e", "R", "N ", "1", "R"}};
    std::vector<structFiltre> filtres;
    ASSERT_EQ(FiltresDeGrille(grille, false, filtres), "");
    comparer(filtres, {filtre("a", "", "d", "oa", "3", true), filtre("b", "", "zz", "", "x", false),
                       filtre("c d", "", "g", "", "", false), filtre("", "", "", "", "", false),
                       filtre("e", "", "R", "N ", "1", false)});

    std::vector<structFiltre> destinataires;
    ASSERT_EQ(FiltresDeGrille({{"a", "Q", "d", "oa", "3", "A"}}, true, destinataires), "");
    comparer(destinataires, {filtre("a", "Q", "d", "oa", "3", true)});

    // Une ligne trop longue pour le fichier de la liste : rien n'est rendu.
    std::vector<structFiltre> refuses = {filtre("ancien", "", "g", "N ", "", false)};
    const std::string erreur =
        FiltresDeGrille({{"a"}, {std::string(kLongueurLigneListeMax, 'x')}}, false, refuses);
    EXPECT_EQ(erreur.rfind(debutMessage(TexteLigneListeTropLongue), 0), 0u) << erreur;
    EXPECT_TRUE(refuses.empty());
}

// Une liste exportée puis importée redonne les mêmes lignes, amis reconnus.
TEST_F(EchangeTest, AllerRetourDesListes) {
    for (const bool avecChamp : {false, true}) {
        ListeFiltres liste(avecChamp);
        liste.Modifier() = lignesEprouvantes(avecChamp);
        const QString fichier = chemin(avecChamp ? "destinataires.xlsx" : "expediteurs.xlsx");
        ASSERT_EQ(EcrireXlsx(fichier, GrilleDeFiltres(liste)), "");
        const LectureGrille lecture = LireTableur(fichier);
        ASSERT_TRUE(lecture.Reussie()) << lecture.Erreur;
        std::vector<structFiltre> relus;
        ASSERT_EQ(FiltresDeGrille(lecture.Cellules, avecChamp, relus), "");
        comparer(relus, liste.Lignes());
    }
}

TEST_F(EchangeTest, AllerRetourDeLHistorique) {
    ListeHisto historique;
    historique.Lignes = {{"09/12/2026 23:55:04",
                          "x@y\xA0(\xB6"
                          "casino)\xA0\xA0",
                          "<Vide>\xA0", "->\xA0moi@ici", "", "Perso"},
                         {"08/12/2026 10:00:00", "z@w\xB7", "Sujet \x80", "<Destinataire vide>",
                          "=>\xA0"
                          "cc@ici",
                          "Pro\xA0"}};
    ASSERT_EQ(EcrireXlsx(chemin("h.xlsx"), GrilleDeHistorique(historique)), "");
    const LectureGrille lecture = LireTableur(chemin("h.xlsx"));
    ASSERT_TRUE(lecture.Reussie()) << lecture.Erreur;
    EXPECT_EQ(lecture.Cellules, GrilleDeHistorique(historique));
}

// Le fichier exporté, lu par un autre programme : cellules texte seulement, sans en-tête, depuis A1.
TEST_F(EchangeTest, ExportLuParOpenpyxl) {
    ListeFiltres liste(false);
    liste.Modifier() = {filtre("\xB6info", "", " ", " ", "12", true),
                        filtre("\x80uro", "", "d", "oa", "", false)};
    ASSERT_EQ(EcrireXlsx(chemin("a.xlsx"), GrilleDeFiltres(liste)), "");
    const char* const script = R"PY(
import sys, openpyxl
f = openpyxl.load_workbook(sys.argv[1]).active
with open(sys.argv[2], "w", encoding="utf-8") as sortie:
    for ligne in f.iter_rows():
        for c in ligne:
            if c.value is not None: sortie.write("%s %s [%s]\n" % (c.coordinate, c.data_type, c.value))
)PY";
    ASSERT_EQ(Python(script, {chemin("a.xlsx"), chemin("cellules.txt")}), "");
    EXPECT_EQ(LireOctets(chemin("cellules.txt")),
              "A1 s [\xC2\xB6info]\nB1 s [ ]\nC1 s [ ]\nD1 s [12]\nE1 s [A]\n"
              "A2 s [\xE2\x82\xACuro]\nB2 s [d]\nC2 s [oa]\nE2 s [R]\n");
}

// Un export qui échoue laisse en place ce qui était là et ne laisse pas de fichier provisoire.
TEST_F(EchangeTest, EchecDEcriture) {
    const Grille grille = {{"a"}};
    ASSERT_TRUE(QDir(dossier_.path()).mkdir(QStringLiteral("dossier")));
    const std::string erreur = EcrireXlsx(chemin("dossier"), grille);
    EXPECT_EQ(erreur.rfind(debutMessage(TexteEcritureImpossible), 0), 0u) << erreur;
    EXPECT_NE(erreur.find("dossier"), std::string::npos);
    EXPECT_EQ(EcrireXlsx(chemin("absent/a.xlsx"), grille).rfind(debutMessage(TexteEcritureImpossible), 0),
              0u);
    EXPECT_EQ(QDir(dossier_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("dossier")});

    // Un fichier existant est remplacé quand l'écriture réussit.
    EcrireOctets(chemin("a.xlsx"), "ancien");
    ASSERT_EQ(EcrireXlsx(chemin("a.xlsx"), grille), "");
    EXPECT_EQ(LireTableur(chemin("a.xlsx")).Cellules, grille);
}

} // namespace
