// Versions sauvegardées : liste des copies numérotées et remise d'une copie en service, avec
// retour à l'état d'avant quand un renommage échoue.
#include "donnees/Chaines.h"
#include "donnees/Restauration.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <ostream>
#include <set>
#include <stdexcept>
#include <utility>

namespace {

using Contenus = std::map<std::string, std::string>; // chemin relatif -> octets ("<dossier>")

// Fixture giving each test its own empty temporary folder as the data folder, with base name
// Tessaron, plus helpers that write files into it, snapshot the whole tree and build the path of a
// numbered copy.
class RestaurationTest : public testing::Test {
protected:
    // The ASSERT stops the test before any file is written if the temporary folder could not be
    // created; QTemporaryDir removes the folder and everything in it when the fixture is
    // destroyed.
    void SetUp() override {
        ASSERT_TRUE(racine_.isValid());
        dossier_.dossier = racine_.path();
        dossier_.nomBase = QStringLiteral("Tessaron");
    }

    // Relative paths use forward slashes, as in "sauv/Tessaron.rej2", and are resolved under the
    // temporary root.
    QString chemin(const std::string& relatif) const {
        return racine_.filePath(QString::fromStdString(relatif));
    }

    // Each entry replaces any existing file of that name, and the size check makes a short write
    // fail the test instead of leaving a partial file.
    void ecrire(const Contenus& fichiers) const {
        for (const auto& [relatif, octets] : fichiers) {
            const QString ou = chemin(relatif);
            // A fresh temporary folder has no "sauv" subfolder, so parent folders are created
            // before the file is opened.
            QDir().mkpath(QFileInfo(ou).absolutePath());
            QFile fichier(ou);
            ASSERT_TRUE(fichier.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(fichier.write(octets.data(), static_cast<qint64>(octets.size())),
                      static_cast<qint64>(octets.size()));
        }
    }

    // Tout ce que contient le dossier des données, sous-dossiers compris.
    Contenus contenus() const {
        // A std::map keeps the entries sorted by relative path, so two snapshots compare equal
        // whatever order the iterator visits the tree in.
        Contenus resultat;
        // Hidden entries are included so that a leftover file such as "Tessaron.sauv" cannot
        // escape the comparison.
        QDirIterator it(racine_.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString ou = it.next();
            const std::string relatif = QDir(racine_.path()).relativeFilePath(ou).toStdString();
            // Folders are recorded with the "<dossier>" marker and not read, which is why expected
            // trees list {"sauv", "<dossier>"} and why a folder left where a file should be shows
            // up as a difference.
            if (it.fileInfo().isDir()) {
                resultat[relatif] = "<dossier>";
                continue;
            }
            QFile fichier(ou);
            resultat[relatif] =
                fichier.open(QIODevice::ReadOnly) ? fichier.readAll().toStdString() : "<illisible>";
        }
        return resultat;
    }

    // Builds a version by hand with the same path scheme the tests write to. For example, onglet 1
    // and numero 2 give <racine>/sauv/Tessaron.rej2. Nom and Date are left unset, because
    // RestaurerVersion is only given Onglet, Numero and Chemin here.
    VersionSauvegardee version(int onglet, int numero) const {
        VersionSauvegardee v;
        v.Onglet = onglet;
        v.Numero = numero;
        v.Chemin = QDir(DossierSauvegarde(dossier_.dossier))
                       .filePath(dossier_.nomBase + ExtensionRestauration(onglet) + QString::number(numero));
        return v;
    }

    // Name under which the file in service is parked during a swap; FauteRenommageTest expects
    // this path in the error text when it is left behind.
    QString temporaire() const { return chemin("Tessaron.sauv"); }

    QTemporaryDir racine_;
    DossierDonnees dossier_;
};

// Keeps only (Onglet, Nom) so the expected lists can be written literally; the vector comparison
// also checks their order.
std::vector<std::pair<int, std::string>> nomsListes(const std::vector<VersionSauvegardee>& versions) {
    std::vector<std::pair<int, std::string>> noms;
    for (const VersionSauvegardee& v : versions)
        noms.emplace_back(v.Onglet, v.Nom.toStdString());
    return noms;
}

// nbFicSauv is the highest copy number ListerVersions may return, and attendu lists the copies in
// the exact order expected.
struct CasListe {
    const char* nom;
    int nbFicSauv;
    std::vector<std::pair<int, std::string>> attendu;
};
// Lets gtest print a case by its name in failure messages instead of dumping its bytes.
void PrintTo(const CasListe& cas, std::ostream* sortie) {
    *sortie << cas.nom;
}

class ListeVersionsTest : public RestaurationTest, public testing::WithParamInterface<CasListe> {};

// Un même dossier de copies, avec des trous dans la numérotation et des noms à écarter.
TEST_P(ListeVersionsTest, CopiesNumeroteesQuiExistent) {
    // One tree that mixes valid copies with names that must be rejected: an unnumbered copy, a
    // leading zero, trailing letters, the history extension, another base name, a number too large
    // for an int, and a copy outside "sauv".
    ecrire({{"sauv/Tessaron.ini", "copie sans numéro"},
            {"sauv/Tessaron.ini1", ""},
            {"sauv/Tessaron.ini3", ""},
            {"sauv/Tessaron.rej2", ""},
            {"sauv/Tessaron.rej10", ""},
            {"sauv/Tessaron.rej02", "zéro de tête"},
            {"sauv/Tessaron.rej1x", ""},
            {"sauv/Tessaron.rjs1", ""},
            {"sauv/Tessaron.rjd5", ""},
            {"sauv/Tessaron.rjd6", ""},
            {"sauv/Tessaron.his1", "l'historique ne se restaure pas"},
            {"sauv/Autre.rej1", ""},
            {"sauv/Tessaron.rej99999999999", "hors des entiers"},
            {"Tessaron.rej3", "hors du dossier des copies"}});
    // The folder has a name that a limit of 1 or more would otherwise accept.
    ASSERT_TRUE(QDir().mkpath(chemin("sauv/Tessaron.rjs2"))); // un dossier n'est pas une copie

    EXPECT_EQ(nomsListes(ListerVersions(dossier_, GetParam().nbFicSauv)), GetParam().attendu);
}

// Copies are ordered by onglet, then numerically: rej2 comes before rej10, whereas comparing the
// names as text would put rej10 first. With a limit of 1, only ini1 and rjs1 remain. With 5, rej10
// and rjd6 are still excluded. INT_MAX gives the same list as 10, so rej99999999999 is rejected
// even with no limit in practice. Zero and negative limits list nothing.
INSTANTIATE_TEST_SUITE_P(
    Restauration, ListeVersionsTest,
    testing::Values(CasListe{"Aucune", 0, {}}, CasListe{"Negatif", -3, {}},
                    CasListe{"Une", 1, {{0, "sauv/Tessaron.ini1"}, {2, "sauv/Tessaron.rjs1"}}},
                    CasListe{"Cinq",
                             5,
                             {{0, "sauv/Tessaron.ini1"},
                              {0, "sauv/Tessaron.ini3"},
                              {1, "sauv/Tessaron.rej2"},
                              {2, "sauv/Tessaron.rjs1"},
                              {3, "sauv/Tessaron.rjd5"}}},
                    CasListe{"Dix",
                             10,
                             {{0, "sauv/Tessaron.ini1"},
                              {0, "sauv/Tessaron.ini3"},
                              {1, "sauv/Tessaron.rej2"},
                              {1, "sauv/Tessaron.rej10"},
                              {2, "sauv/Tessaron.rjs1"},
                              {3, "sauv/Tessaron.rjd5"},
                              {3, "sauv/Tessaron.rjd6"}}},
                    CasListe{"Demesure",
                             INT_MAX,
                             {{0, "sauv/Tessaron.ini1"},
                              {0, "sauv/Tessaron.ini3"},
                              {1, "sauv/Tessaron.rej2"},
                              {1, "sauv/Tessaron.rej10"},
                              {2, "sauv/Tessaron.rjs1"},
                              {3, "sauv/Tessaron.rjd5"},
                              {3, "sauv/Tessaron.rjd6"}}}),
    [](const testing::TestParamInfo<CasListe>& cas) { return std::string(cas.param.nom); });

// Without a "sauv" folder nothing is listed, even though a numbered copy sits directly in the data
// folder.
TEST_F(RestaurationTest, DossierDesCopiesAbsentNeListeRien) {
    ecrire({{"Tessaron.rej", "liste"}, {"Tessaron.rej1", "pas dans sauv"}});
    EXPECT_TRUE(ListerVersions(dossier_, 5).empty());
}

// Onglet 3 comes from the ".rjd" extension and Numero from the suffix. Date is the modification
// time formatted as day/month/year followed by hours, minutes and seconds.
TEST_F(RestaurationTest, CheminEtDateDeDerniereEcriture) {
    ecrire({{"sauv/Tessaron.rjd2", "x"}});
    const QString copie = chemin("sauv/Tessaron.rjd2");
    {
        QFile fichier(copie);
        ASSERT_TRUE(fichier.open(QIODevice::ReadWrite));
        ASSERT_TRUE(fichier.setFileTime(QDateTime(QDate(2021, 3, 5), QTime(14, 7, 9)),
                                        QFileDevice::FileModificationTime));
    }
    const std::vector<VersionSauvegardee> versions = ListerVersions(dossier_, 5);
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(versions[0].Onglet, 3);
    EXPECT_EQ(versions[0].Numero, 2);
    EXPECT_EQ(versions[0].Chemin, copie);
    EXPECT_EQ(versions[0].Date, QStringLiteral("05/03/2021 14:07:09"));
}

// La version 2 de chaque fichier prend la place du fichier en service, qui devient la version 2.
TEST_F(RestaurationTest, VersionEtFichierEnServiceEchangent) {
    // Every onglet uses the same folder, so files from earlier rounds stay in it. Taking the
    // expected tree from a snapshot means only the two swapped entries change, and version 1 must
    // stay as it is.
    for (int onglet = 0; onglet < kNbOngletsRestauration; ++onglet) {
        const std::string vivant = "Tessaron" + ExtensionRestauration(onglet).toStdString();
        const std::string copie = "sauv/" + vivant;
        ecrire({{vivant, "en service"}, {copie + "1", "version 1"}, {copie + "2", "version 2"}});
        Contenus attendu = contenus();
        attendu[vivant] = "version 2";
        attendu[copie + "2"] = "en service";

        // Success is expected to return the text ChaineQ(9502).
        const ResultatRestauration r = RestaurerVersion(dossier_, version(onglet, 2));
        EXPECT_EQ(r.Issue, IssueRestauration::Reussie) << vivant;
        EXPECT_EQ(r.Texte, ChaineQ(9502));
        EXPECT_EQ(contenus(), attendu) << vivant;
    }
}

// A file left under the temporary name must be deleted before the swap; the expected tree after
// the restore has no Tessaron.sauv.
TEST_F(RestaurationTest, TemporaireLaisseDAvantSupprimeDAbord) {
    ecrire({{"Tessaron.sauv", "reste d'une opération ratée"},
            {"Tessaron.rej", "en service"},
            {"sauv/Tessaron.rej2", "version 2"}});
    EXPECT_EQ(RestaurerVersion(dossier_, version(1, 2)).Issue, IssueRestauration::Reussie);
    EXPECT_EQ(contenus(), (Contenus{{"sauv", "<dossier>"},
                                    {"Tessaron.rej", "version 2"},
                                    {"sauv/Tessaron.rej2", "en service"}}));
}

// Une liste vide jamais enregistrée n'a pas de fichier : la version est seulement mise en place.
TEST_F(RestaurationTest, SansFichierEnServiceLaVersionEstMiseEnPlace) {
    // The copy is moved, not duplicated: sauv/Tessaron.rjs3 is gone afterwards.
    ecrire({{"sauv/Tessaron.rjs3", "version 3"}});
    EXPECT_EQ(RestaurerVersion(dossier_, version(2, 3)).Issue, IssueRestauration::Reussie);
    EXPECT_EQ(contenus(), (Contenus{{"sauv", "<dossier>"}, {"Tessaron.rjs", "version 3"}}));
}

// Le temporaire ne peut être supprimé (un dossier non vide) : le premier renommage est refusé
// sans rien écraser et rien ne bouge.
TEST_F(RestaurationTest, TemporaireIndelebileFaitEchouerSansRienDeplacer) {
    // ecrire creates Tessaron.sauv as a folder holding one file, so it cannot be deleted. The
    // result must be Echec with ChaineQ(9503), and the whole tree must be byte-for-byte unchanged.
    ecrire(
        {{"Tessaron.sauv/garde", "g"}, {"Tessaron.ini", "en service"}, {"sauv/Tessaron.ini1", "version 1"}});
    const Contenus avant = contenus();
    const ResultatRestauration r = RestaurerVersion(dossier_, version(0, 1));
    EXPECT_EQ(r.Issue, IssueRestauration::Echec);
    EXPECT_EQ(r.Texte, ChaineQ(9503));
    EXPECT_EQ(contenus(), avant);
}

// Renommage réel dont certains appels (comptés à partir de 1, retours en place compris)
// échouent ou lèvent une exception.
Renommage renommageFautif(std::set<int> echecs, std::set<int> exceptions, int& appels) {
    return [echecs = std::move(echecs), exceptions = std::move(exceptions), &appels](const QString& ancien,
                                                                                     const QString& nouveau) {
        ++appels;
        if (exceptions.count(appels)) throw std::runtime_error("renommage interrompu");
        if (echecs.count(appels)) return false;
        return RenommerSansEcraser(ancien, nouveau);
    };
}

// echecs and exceptions hold call numbers counted from 1. message is the ChaineQ identifier
// expected at the start of the text. remisEnPlace false means the text must also name the
// temporary file. apres is the expected tree, or empty when nothing may change.
struct CasFaute {
    const char* nom;
    std::set<int> echecs;
    std::set<int> exceptions;
    IssueRestauration issue;
    int message;
    bool remisEnPlace;
    Contenus apres; // vide : le dossier est tel qu'avant
};
void PrintTo(const CasFaute& cas, std::ostream* sortie) {
    *sortie << cas.nom;
}

class FauteRenommageTest : public RestaurationTest, public testing::WithParamInterface<CasFaute> {};

// Appels : 1 en service -> temporaire, 2 version -> en service, 3 temporaire -> version, puis
// les retours en place du dernier fait au premier.
TEST_P(FauteRenommageTest, LeFichierEnServiceResteEnPlace) {
    const CasFaute& cas = GetParam();
    // The unnumbered sauv/Tessaron.rej must survive every failure untouched, showing that only the
    // numbered copy takes part.
    ecrire({{"Tessaron.rej", "en service"},
            {"sauv/Tessaron.rej2", "version 2"},
            {"sauv/Tessaron.rej", "copie"}});
    const Contenus avant = contenus();
    int appels = 0;

    const ResultatRestauration r =
        RestaurerVersion(dossier_, version(1, 2), renommageFautif(cas.echecs, cas.exceptions, appels));

    EXPECT_EQ(r.Issue, cas.issue);
    QString texte = ChaineQ(cas.message);
    // When the file in service could not be put back, the expected text has ChaineQ(90551), the
    // temporary path and ChaineQ(90552) appended to the message.
    if (!cas.remisEnPlace) texte += ChaineQ(90551) + temporaire() + ChaineQ(90552);
    EXPECT_EQ(r.Texte, texte);
    EXPECT_EQ(contenus(), cas.apres.empty() ? avant : cas.apres);
}

// In EchecEtape4EtRetour, calls 1 and 2 succeed, call 3 fails, and call 4 (which would move the
// version back to sauv/Tessaron.rej2) also fails. Call 5 is therefore never made, so the version
// stays in service and the old file stays under Tessaron.sauv. In ExceptionEtape4EtAuRetour, call
// 4 succeeds and the exception on call 5 leaves Tessaron.sauv in place, with the result Probleme.
INSTANTIATE_TEST_SUITE_P(
    Restauration, FauteRenommageTest,
    testing::Values(CasFaute{"EchecEtape2", {1}, {}, IssueRestauration::Echec, 9503, true, {}},
                    CasFaute{"EchecEtape3", {2}, {}, IssueRestauration::Echec, 9503, true, {}},
                    CasFaute{"EchecEtape4", {3}, {}, IssueRestauration::Echec, 9503, true, {}},
                    CasFaute{"ExceptionEtape2", {}, {1}, IssueRestauration::Probleme, 9504, true, {}},
                    CasFaute{"ExceptionEtape3", {}, {2}, IssueRestauration::Probleme, 9504, true, {}},
                    CasFaute{"ExceptionEtape4", {}, {3}, IssueRestauration::Probleme, 9504, true, {}},
                    // Le retour du fichier en service échoue : il reste sous le nom temporaire.
                    CasFaute{"EchecEtape3EtRetour",
                             {2, 3},
                             {},
                             IssueRestauration::Echec,
                             9503,
                             false,
                             {{"sauv", "<dossier>"},
                              {"Tessaron.sauv", "en service"},
                              {"sauv/Tessaron.rej2", "version 2"},
                              {"sauv/Tessaron.rej", "copie"}}},
                    // Le premier retour échoue : le second n'est pas tenté, la version reste en service.
                    CasFaute{"EchecEtape4EtRetour",
                             {3, 4},
                             {},
                             IssueRestauration::Echec,
                             9503,
                             false,
                             {{"sauv", "<dossier>"},
                              {"Tessaron.sauv", "en service"},
                              {"Tessaron.rej", "version 2"},
                              {"sauv/Tessaron.rej", "copie"}}},
                    CasFaute{"ExceptionEtape4EtAuRetour",
                             {},
                             {3, 5},
                             IssueRestauration::Probleme,
                             9504,
                             false,
                             {{"sauv", "<dossier>"},
                              {"Tessaron.sauv", "en service"},
                              {"sauv/Tessaron.rej2", "version 2"},
                              {"sauv/Tessaron.rej", "copie"}}}),
    [](const testing::TestParamInfo<CasFaute>& cas) { return std::string(cas.param.nom); });

} // namespace
