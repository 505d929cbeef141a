// Insertion de fichiers CSV dans une liste de filtres : texte lu (UTF-8 avec ou sans BOM,
// Windows-1252, UTF-16), lignes, choix du séparateur et sa mémoire pour la liste, règle des
// guillemets, complément des lignes ajoutées, nettoyage comme l'écrivain des fichiers de listes,
// bornes (fichier de 50 Mo, ligne de 1 Mo, ligne trop longue pour le fichier de la liste).
#include "test_tableur_outils.h"

#include "donnees/Chaines.h"
#include "donnees/FichiersListes.h"
#include "donnees/tableur/EchangeListes.h"
#include "donnees/tableur/LectureCsv.h"
#include "donnees/tableur/MessagesTableur.h"

#include <QElapsedTimer>

#include <sys/stat.h>
#include <unistd.h>

using namespace essai_tableur;

namespace {

std::string debutMessage(TexteTableur numero) {
    const std::string& texte = Chaine(numero);
    return texte.substr(0, texte.find('%'));
}

std::vector<std::string> lignes(std::string_view texte) {
    std::vector<std::string> resultat;
    LignesTexte decoupe(texte);
    std::string_view ligne;
    while (decoupe.Suivante(ligne))
        resultat.emplace_back(ligne);
    return resultat;
}

// Les lignes d'une liste comme elles seront écrites dans son fichier.
std::string fichier(const std::vector<structFiltre>& filtres, bool avecChamp) {
    ListeFiltres liste(avecChamp);
    liste.Modifier() = filtres;
    return TexteFichierFiltres(liste);
}

struct Insertion {
    std::string erreur;
    std::vector<structFiltre> filtres;
};

Insertion inserer(std::string_view texte, bool avecChamp, bool amis, char& separateur,
                  const BornesCsv& bornes = {}) {
    Insertion i;
    i.erreur = FiltresDeCsv(texte, avecChamp, amis, separateur, i.filtres, bornes);
    return i;
}

// ---------------------------------------------------------------- séparateur et champs

TEST(Csv, ChoixDuSeparateur) {
    const struct {
        const char* premiere;
        const char* seconde;
        char attendu;
    } cas[] = {
        {"a;b;c;d", "e;f;g;h", ';'},    // trois points-virgules aux deux lignes
        {"a;b;c;d", "e;f;g", ','},      // nombres différents : aucun ne convient
        {"a,b;c", "d,e;f", ','},        // égalité : le premier des candidats
        {"a|b|c,d", "e|f|g,h", '|'},    // le plus fréquent l'emporte
        {"a\tb", "c\td", '\t'},         // tabulation
        {"#a#b", "c#d#", '#'},          // dièse
        {"une seule ligne;x", "", ','}, // un fichier d'une ligne
        {"", "", ','},                  // fichier vide
        {"a;b,c", "d;e;f,g", ','},      // seule la virgule est au même nombre
    };
    for (const auto& c : cas)
        EXPECT_EQ(ChoisirSeparateur(c.premiere, c.seconde), c.attendu) << c.premiere << " / " << c.seconde;
}

TEST(Csv, RegleDesGuillemets) {
    using Champs = std::vector<std::string>;
    const struct {
        const char* ligne;
        Champs attendus;
    } cas[] = {
        {"a,b,c", {"a", "b", "c"}},
        {R"("a,b",c)", {"a,b", "c"}},               // le séparateur entre guillemets reste
        {R"("a""b",c)", {"a\"b\"", "c"}},           // un guillemet doublé n'échappe rien
        {R"("a"b,c)", {"ab", "c"}},                 // la suite du guillemet fermant est gardée
        {R"("jamais fermé,c)", {"jamais fermé,c"}}, // jusqu'au bout de la ligne
        {R"(a"b",c)", {"a\"b\"", "c"}},             // un guillemet au milieu ne compte pas
        {",a", {"", "a"}},
        {"a,", {"a"}}, // séparateur final : pas de champ vide
        {"a,,", {"a", ""}},
        {"", {}},
        {"1,2,3,4,5,6,7,8", {"1", "2", "3", "4", "5"}}, // au plus le nombre demandé
    };
    for (const auto& c : cas)
        EXPECT_EQ(ChampsCsv(c.ligne, ',', 5), c.attendus) << c.ligne;
}

TEST(Csv, FinsDeLigne) {
    EXPECT_EQ(lignes("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(lignes("a\r\n"), (std::vector<std::string>{"a"}));
    EXPECT_EQ(lignes("a\n\n\r\nb"), (std::vector<std::string>{"a", "", "", "b"}));
    EXPECT_EQ(lignes("\r\r\n"), (std::vector<std::string>{"", ""}));
    EXPECT_TRUE(lignes("").empty());
}

TEST(Csv, EncodageDuTexte) {
    const struct {
        std::string octets;
        std::string attendu;
    } cas[] = {
        {"\xEF\xBB\xBF\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", "\xE9t\xE9 \x80"}, // UTF-8 avec BOM
        {"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", "\xE9t\xE9 \x80"},             // UTF-8 sans BOM
        {"\xE9t\xE9 \x80", "\xE9t\xE9 \x80"},                             // Windows-1252 tel quel
        {"\xEF\xBB\xBF\xE4\xB8\xAD", "?"},                                // sans équivalent
        {"ascii;pur", "ascii;pur"},
        {std::string("\xFF\xFE\xE9\x00;\x00\xAC\x20", 8), "\xE9;\x80"}, // UTF-16 petit-boutiste
        {std::string("\xFE\xFF\x00\xE9", 4), "\xE9"},                   // UTF-16 gros-boutiste
    };
    for (const auto& c : cas)
        EXPECT_EQ(TexteEnCp1252(c.octets), c.attendu) << c.octets;
}

// ---------------------------------------------------------------- insertion

// Un simple fichier d'adresses : une ligne de rejet par adresse, en mode exact, "g", "N ",
// compteur d'une espace ; les lignes vides sont sautées.
TEST(Csv, FichierDAdresses) {
    char separateur = 0;
    const Insertion i = inserer("un@exemple.fr\r\n\r\ndeux@exemple.fr\n\n", false, false, separateur);
    ASSERT_EQ(i.erreur, "");
    EXPECT_EQ(fichier(i.filtres, false), "un@exemple.fr,g,N , ,R\r\ndeux@exemple.fr,g,N , ,R\r\n");
    EXPECT_EQ(separateur, ',');
}

TEST(Csv, ComplementDesLignes) {
    const struct {
        const char* texte;
        bool avecChamp;
        bool amis;
        const char* attendu; // le fichier de la liste
    } cas[] = {
        {"a,d,oa,3,A", false, false, "a,d,oa,3,R\r\n"}, // dernière colonne forcée
        {"a,d,oa,3,R", false, true, "a,d,oa,3,A\r\n"},  // amis
        {"a,m,s", false, false, "a,g,s, ,R\r\n"},       // "m" -> "g"
        {"a,mx,N ", false, false, "a,gx,N , ,R\r\n"},   // première lettre seulement
        {"a,D", false, false, "a,d,N , ,R\r\n"},        // "D" -> "d"
        {"a, ,o", false, false, "a,g,o, ,R\r\n"},
        {"a,,,", false, false, "a,g,N , ,R\r\n"},                         // champs vides comme absents
        {"a;;;", false, false, "a;;;,g,N , ,R\r\n"},                      // une seule ligne : la virgule
        {"a,X,R,oa,5,R,en trop,encore", true, false, "a,L,R,oa,5,R\r\n"}, // champ "L", champs en trop
        {"a", true, true, "a,L,g,N , ,A\r\n"},
    };
    for (const auto& c : cas) {
        char separateur = 0;
        const Insertion i = inserer(c.texte, c.avecChamp, c.amis, separateur);
        ASSERT_EQ(i.erreur, "") << c.texte;
        EXPECT_EQ(fichier(i.filtres, c.avecChamp), c.attendu) << c.texte;
        ASSERT_EQ(i.filtres.size(), 1u);
        EXPECT_EQ(i.filtres[0].Ami, c.amis);
    }
}

// Guillemets, virgules, CR : le champ en mémoire est celui que le fichier de la liste gardera,
// et le fichier relu redonne les mêmes lignes (le compteur d'une espace, lui, est vidé à la
// relecture comme tout compteur qui n'est pas un nombre).
TEST(Csv, ChampsNettoyesCommeLeFichier) {
    QTemporaryDir dossier;
    char separateur = ';';
    const Insertion i = inserer("\"a,b\";d\nc\"d;g\n\"\";g\n;g\n", false, false, separateur);
    ASSERT_EQ(i.erreur, "");
    ASSERT_EQ(i.filtres.size(), 2u); // motifs vides sautés
    EXPECT_EQ(i.filtres[0].Motif, "a b");
    EXPECT_EQ(i.filtres[1].Motif, "c d");
    const QString chemin = dossier.filePath(QStringLiteral("Tessaron.rej"));
    EcrireOctets(chemin, fichier(i.filtres, false));
    ListesFiltres relues;
    ASSERT_EQ(LireFichierListe(ListeIndexExpediteurs, chemin, relues), ResultatLecture::Lu);
    ASSERT_EQ(relues.ListeExpediteurs.Lignes().size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        const structFiltre& a = i.filtres[k];
        const structFiltre& b = relues.ListeExpediteurs.Lignes()[k];
        EXPECT_EQ(std::tie(a.Motif, a.Avant, a.Pendant, a.Ami), std::tie(b.Motif, b.Avant, b.Pendant, b.Ami));
        EXPECT_EQ(a.Effectues, " ");
        EXPECT_EQ(b.Effectues, "");
    }
}

// Le séparateur est choisi à la première insertion dans une liste et gardé pour les suivantes,
// même quand le fichier suivant est séparé par des virgules.
TEST(Csv, SeparateurGardePourLaListe) {
    char separateur = 0;
    const Insertion premiere = inserer("a;d;oa;3\nb;g;N ;1\n", false, false, separateur);
    ASSERT_EQ(premiere.erreur, "");
    EXPECT_EQ(fichier(premiere.filtres, false), "a,d,oa,3,R\r\nb,g,N ,1,R\r\n");
    ASSERT_EQ(separateur, ';');
    const Insertion seconde = inserer("c,d,oa,3\nd,g,N ,1\n", false, false, separateur);
    ASSERT_EQ(seconde.erreur, "");
    EXPECT_EQ(fichier(seconde.filtres, false), "c d oa 3,g,N , ,R\r\nd g N  1,g,N , ,R\r\n");
    EXPECT_EQ(separateur, ';');

    // Une autre liste a sa propre mémoire : un fichier d'une ligne donne la virgule.
    char autre = 0;
    ASSERT_EQ(inserer("x;y;z", false, false, autre).erreur, "");
    EXPECT_EQ(autre, ',');
}

// Une insertion refusée ne rend aucune ligne et ne fixe pas le séparateur.
TEST(Csv, BornesDeLInsertion) {
    BornesCsv petites;
    petites.Lignes = 3;
    petites.LongueurLigne = 100;
    const struct {
        std::string texte;
        TexteTableur erreur;
    } cas[] = {
        {"a\nb\n\nc\nd\n", TexteCsvTropDeLignes},
        {"a;b;c\n" + std::string(101, 'x'), TexteCsvLigneTropLongue},
    };
    for (const auto& c : cas) {
        char separateur = 0;
        const Insertion i = inserer(c.texte, false, false, separateur, petites);
        EXPECT_EQ(i.erreur.rfind(debutMessage(c.erreur), 0), 0u) << i.erreur;
        EXPECT_TRUE(i.filtres.empty());
        EXPECT_EQ(separateur, 0);
    }
    // Les lignes vides ne comptent pas.
    char separateur = 0;
    EXPECT_EQ(inserer("a\n\n\n\nb\nc\n", false, false, separateur, petites).filtres.size(), 3u);
}

// Une ligne dont la ligne de liste dépasserait ce que la lecture du fichier relit d'un tenant.
TEST(Csv, LigneDeListeTropLongue) {
    const std::size_t complement = std::string(",g,N , ,R").size();
    char separateur = 0;
    const std::string juste(kLongueurLigneListeMax - complement, 'x');
    EXPECT_EQ(inserer(juste, false, false, separateur).erreur, "");
    const Insertion i = inserer("a\n" + juste + "x\n", false, false, separateur);
    EXPECT_EQ(i.erreur.rfind(debutMessage(TexteLigneListeTropLongue), 0), 0u) << i.erreur;
    EXPECT_NE(i.erreur.find("ligne 2 "), std::string::npos) << i.erreur;
    EXPECT_TRUE(i.filtres.empty());
}

// ---------------------------------------------------------------- fichiers

TEST(Csv, FichiersLusOuRefuses) {
    QTemporaryDir dossier;
    const auto chemin = [&](const char* nom) { return dossier.filePath(QString::fromUtf8(nom)); };

    EcrireOctets(chemin("bom.csv"), "\xEF\xBB\xBF\xC3\xA9t\xC3\xA9;x\n");
    EXPECT_EQ(LireTexteCsv(chemin("bom.csv")).Texte, "\xE9t\xE9;x\n");

    // 50 Mo : refusé sans être lu (fichier creux, écrit en un instant).
    const QByteArray gros = QFile::encodeName(chemin("gros.csv"));
    EcrireOctets(chemin("gros.csv"), "");
    ASSERT_EQ(::truncate(gros.constData(), 50 << 20), 0);
    QElapsedTimer minuteur;
    minuteur.start();
    const LectureTexte lecture = LireTexteCsv(chemin("gros.csv"));
    EXPECT_LT(minuteur.elapsed(), 2000);
    EXPECT_EQ(lecture.Erreur.rfind(debutMessage(TexteFichierTropGros), 0), 0u) << lecture.Erreur;
    EXPECT_NE(lecture.Erreur.find("gros.csv"), std::string::npos);
    EXPECT_TRUE(lecture.Texte.empty());

    // Une seule ligne de 1 Mo : lue, puis refusée clairement par l'insertion.
    EcrireOctets(chemin("ligne.csv"), std::string(1 << 20, 'a'));
    const LectureTexte ligne = LireTexteCsv(chemin("ligne.csv"));
    ASSERT_EQ(ligne.Erreur, "");
    char separateur = 0;
    const Insertion i = inserer(ligne.Texte, false, false, separateur);
    EXPECT_EQ(i.erreur.rfind(debutMessage(TexteCsvLigneTropLongue), 0), 0u) << i.erreur;

    EXPECT_EQ(LireTexteCsv(chemin("absent.csv")).Erreur.rfind(debutMessage(TexteOuvertureImpossible), 0), 0u);
    EXPECT_EQ(LireTexteCsv(dossier.path()).Erreur.rfind(debutMessage(TexteOuvertureImpossible), 0), 0u);
    ASSERT_EQ(::mkfifo(QFile::encodeName(chemin("tube.csv")).constData(), 0600), 0);
    EXPECT_EQ(LireTexteCsv(chemin("tube.csv")).Erreur.rfind(debutMessage(TexteOuvertureImpossible), 0), 0u);
}

} // namespace
