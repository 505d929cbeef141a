// Listes de filtres de départ : elles se relisent telles quelles, ne demandent jamais de rejet
// d'office, trient de vrais exemples comme prévu, et leur installation n'écrase jamais rien.
#include "LimiteTailleFichier.h"
#include "donnees/Casse1252.h"
#include "donnees/Cp1252.h"
#include "donnees/FichiersListes.h"
#include "donnees/ListesParDefaut.h"
#include "moteur/classement/Classer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace {

// Returns the file's raw bytes, or the marker "<absent>" when it cannot be opened, so a missing
// file never compares equal to real content, not even to an empty file.
std::string lireBrut(const QString& chemin) {
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::ReadOnly)) return "<absent>";
    return fichier.readAll().toStdString();
}

// Writes the bytes exactly as given. A failed ASSERT inside this void helper only returns from the
// helper, so the calling test goes on.
void ecrireBrut(const QString& chemin, const std::string& octets) {
    QFile fichier(chemin);
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    ASSERT_EQ(fichier.write(octets.data(), static_cast<qint64>(octets.size())),
              static_cast<qint64>(octets.size()));
}

// Lisible une fois les ressources enregistrées par une première installation.
std::string octetsRessource(IndexListe index) {
    // ListeIndexExpediteurs selects the senders resource and any other index selects the subjects
    // resource, so the subjects resource also serves as the fallback.
    return lireBrut(QString::fromLatin1(index == ListeIndexExpediteurs ? kRessourceExpediteursParDefaut
                                                                       : kRessourceSujetsParDefaut));
}

// Installe les deux listes dans un dossier neuf et les relit comme au démarrage.
class ListesInstalleesTest : public testing::Test {
protected:
    // Each test in this fixture starts with both lists installed in a fresh temporary directory
    // and parsed into listes_. A failed step ends SetUp, so the test body never runs on partial
    // lists.
    void SetUp() override {
        ASSERT_TRUE(dossier_.isValid());
        const ListesInstallees faites = InstallerListesParDefaut(dossier_.path(), "Tessaron");
        ASSERT_TRUE(faites.Expediteurs);
        ASSERT_TRUE(faites.Sujets);
        // Each file is read back at the path the installer used and must give ResultatLecture::Lu.
        for (IndexListe index : {ListeIndexExpediteurs, ListeIndexSujets})
            ASSERT_EQ(
                LireFichierListe(index, CheminFichierListe(dossier_.path(), "Tessaron", index), listes_),
                ResultatLecture::Lu);
    }

    // The temporary directory is removed when the fixture is destroyed, so installs never leak
    // between tests.
    QTemporaryDir dossier_;
    ListesFiltres listes_;
};

// For each list, this checks that loading changed nothing and that writing the list back out gives
// the shipped bytes.
TEST_F(ListesInstalleesTest, SeRelisentSansAucuneReparation) {
    for (auto [index, liste] : {std::pair{ListeIndexExpediteurs, &listes_.ListeExpediteurs},
                                std::pair{ListeIndexSujets, &listes_.ListeSujets}}) {
        SCOPED_TRACE(ExtensionListe(index).toStdString());
        // Modifiee stays false only when the reader had nothing to correct while loading.
        EXPECT_FALSE(liste->Modifiee);
        // An empty list would pass the per-line checks of the other tests without checking
        // anything, so it stops the test here.
        ASSERT_FALSE(liste->Lignes().empty());
        // Réécrites depuis la mémoire, elles redonnent exactement les octets livrés : aucune
        // ligne n'a été réparée, et le fichier est bien en CR LF.
        EXPECT_EQ(TexteFichierFiltres(*liste), octetsRessource(index));
    }
}

// Every shipped line must look like a line the editor itself would produce, with no counters and a
// cautious action.
TEST_F(ListesInstalleesTest, ChaqueLigneEstUnDepartPrudent) {
    for (const ListeFiltres* liste : {&listes_.ListeExpediteurs, &listes_.ListeSujets}) {
        for (const structFiltre& f : liste->Lignes()) {
            SCOPED_TRACE(cp1252VersUtf8(f.Motif));
            // At least two bytes. This also keeps front() in the next test's mode lambda valid.
            EXPECT_GT(f.Motif.size(), 1u);
            // Lowering the CP1252 bytes must change nothing, so the pattern has no uppercase
            // letter.
            EXPECT_EQ(f.Motif, AnsiLowerCase(f.Motif)) << "l'éditeur écrit les motifs en minuscules";
            EXPECT_EQ(f.Motif.find('"'), std::string::npos);
            EXPECT_TRUE(f.Effectues.empty()) << "aucun compteur au départ";
            // Friend lines carry a single space in both action fields and skip the spam-action
            // checks below.
            if (f.Ami) {
                EXPECT_EQ(f.Avant, " ");
                EXPECT_EQ(f.Pendant, " ");
                continue;
            }
            // La notice promet que les filtres de départ demandent toujours avant de supprimer,
            // et aucun ne répond à un expéditeur de pourriel.
            EXPECT_TRUE(f.Avant == "d" || f.Avant == "g" || f.Avant == "c") << f.Avant;
            EXPECT_EQ(f.Pendant, "N ");
        }
    }
}

TEST_F(ListesInstalleesTest, LesQuatreModesEtDesAmisSontMontres) {
    // Maps a line to its leading marker when it is one of the three markers, and to 'e' otherwise,
    // so each line falls into exactly one of four modes.
    const auto mode = [](const structFiltre& f) {
        const char premier = f.Motif.front();
        return premier == kMarquePartiel || premier == kMarqueMotsMultiples || premier == kMarquePartielMot
                   ? premier
                   : 'e';
    };
    // The set collects modes from both lists. The equality check below requires all four modes,
    // and no other value.
    std::set<char> modes;
    for (const ListeFiltres* liste : {&listes_.ListeExpediteurs, &listes_.ListeSujets}) {
        // Reset for each list, so every list must contain its own friend line, not merely the two
        // lists together.
        bool ami = false;
        for (const structFiltre& f : liste->Lignes()) {
            modes.insert(mode(f));
            ami = ami || f.Ami;
        }
        EXPECT_TRUE(ami) << "chaque liste montre une ligne amie";
    }
    EXPECT_EQ(modes, (std::set<char>{'e', kMarquePartiel, kMarqueMotsMultiples, kMarquePartielMot}));
    // Sur un expéditeur, un motif à plusieurs mots ne correspondrait jamais.
    for (const structFiltre& f : listes_.ListeExpediteurs.Lignes())
        EXPECT_NE(mode(f), kMarqueMotsMultiples) << f.Motif;
}

// Des courriers courants passés aux listes de départ, comme le fait l'interrogation.
TEST_F(ListesInstalleesTest, TrientDesExemplesCommePrevu) {
    // Each case gives a sender, a subject, the expected decision and the expected friend flag. A
    // decision of ' ' means no action at all.
    const struct {
        const char* expediteur;
        const char* sujet; // UTF-8, tel qu'écrit
        char decision;
        bool ami;
    } cas[] = {
        // Courrier ordinaire : rien ne s'y accroche.
        {"collegue@travail.test", "Compte rendu de la réunion de jeudi", ' ', false},
        {"secretariat@cabinet.test", "Votre rendez-vous chez le spécialiste", ' ', false},
        {"specialiste@clinique.test", "Résultats", ' ', false},
        {"service-client@casino.test", "Vos promotions de la semaine", ' ', false},
        {"jean.dupont@exemple.test", "Re: vous avez gagné la partie ?", ' ', false},
        // Amis : acceptés même avec un sujet de pourriel.
        {"ami@exemple.test", "Viagra ? C'est une blague", ' ', true},
        {"maman@famille.test", "[SPAM] pas du tout", ' ', true},
        {"inconnu@ailleurs.test", "[Famille] photos de l'été", ' ', true},
        // Pourriels : l'action la plus forte l'emporte.
        {"offre@pharma.test", "VIAGRA pas cher", 'd', false},
        {"offre@pharma.test", "Cialis sans ordonnance", 'd', false},
        {"x@y.test", "Prêt entre particuliers sérieux", 'd', false},
        {"lots@tirage.bid", "Bonjour", 'g', false},
        {"info@jeux.test", "Vous avez gagné un iPhone", 'g', false},
        {"info@jeux.test", "Casino : 200 € de bonus offerts", 'g', false},
        {"bxqtrzk@serveur.test", "Bonjour", 'g', false},
        {"x@y.test", "[SPAM] Offre", 'g', false},
        // Compter seulement.
        {"promo@boutique.test", "Soldes : -70% de réduction", 'c', false},
        {"x@y.test", "URGENT", 'c', false},
    };
    // The rules and matching context are default-built, so only the installed lists drive the
    // decisions.
    const ReglesClassement regles;
    const ContexteCorrespondance correspondance;
    for (const auto& c : cas) {
        SCOPED_TRACE(std::string(c.expediteur) + " / " + c.sujet);
        // The message is filled the way polling fills it. SujetDecode keeps the CP1252 subject as
        // written, and SujetTeste is its lowercase copy, which matches the lowercase patterns.
        structMessage m;
        m.ExpediteurTeste = m.AdresseExpediteur = c.expediteur;
        m.SujetDecode = utf8VersCp1252(c.sujet);
        m.SujetTeste = AnsiLowerCase(m.SujetDecode);
        m.ChampA = "moi@exemple.test";
        ContexteClassement contexte{listes_, regles, correspondance, nullptr, {}};
        // Each case is classified on its own, with a new context each time, so no result carries
        // over to the next case.
        const ResultatClassement r = Classer(m, BoiteAClasser{}, contexte);
        EXPECT_EQ(r.Decision, c.decision);
        EXPECT_EQ(r.Ami, c.ami);
    }
}

// --- Installation ---

class InstallationTest : public testing::Test {
protected:
    // The list file path for an index, under the same base name the installer is given.
    QString chemin(IndexListe index) const { return CheminFichierListe(dossier_.path(), "Tessaron", index); }
    QTemporaryDir dossier_;
};

// Installing into an empty directory gives both lists byte for byte.
TEST_F(InstallationTest, DossierVideRecoitLesDeuxListes) {
    const ListesInstallees faites = InstallerListesParDefaut(dossier_.path(), "Tessaron");
    EXPECT_TRUE(faites.Expediteurs);
    EXPECT_TRUE(faites.Sujets);
    EXPECT_EQ(lireBrut(chemin(ListeIndexExpediteurs)), octetsRessource(ListeIndexExpediteurs));
    EXPECT_EQ(lireBrut(chemin(ListeIndexSujets)), octetsRessource(ListeIndexSujets));
    // Hidden files are listed too, so any leftover temporary file would make this differ from the
    // two list files.
    EXPECT_EQ(QDir(dossier_.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"Tessaron.rej", "Tessaron.rjs"}));
}

// Ce qui occupe déjà le nom d'une liste reste tel quel ; l'autre liste est tout de même copiée.
TEST_F(InstallationTest, RienNEstJamaisEcrase) {
    // The four ways a list's name can already be taken: a file with content, an empty file, a link
    // to nothing, and a directory.
    enum Occupant { Fichier, FichierVide, LienCasse, Dossier };
    for (IndexListe prise : {ListeIndexExpediteurs, ListeIndexSujets}) {
        for (Occupant occupant : {Fichier, FichierVide, LienCasse, Dossier}) {
            // std::to_string prints the enumerator's numeric value, 0 to 3, in the trace.
            SCOPED_TRACE(ExtensionListe(prise).toStdString() + " occupé par " + std::to_string(occupant));
            // A fresh directory for each of the eight combinations keeps the installs independent.
            QTemporaryDir dossier;
            const QString cible = CheminFichierListe(dossier.path(), "Tessaron", prise);
            // This path is never created, so the link placed at cible dangles.
            const QString ailleurs = dossier.filePath("ailleurs.txt");
            switch (occupant) {
            case Fichier:
                // A plausible list line, so any rewrite of it would show in the byte comparison.
                ecrireBrut(cible, "mes filtres,g,N ,7,R\r\n");
                break;
            case FichierVide:
                ecrireBrut(cible, "");
                break;
            case LienCasse:
                ASSERT_TRUE(QFile::link(ailleurs, cible));
                break;
            case Dossier:
                ASSERT_TRUE(QDir().mkdir(cible));
                break;
            }

            const ListesInstallees faites = InstallerListesParDefaut(dossier.path(), "Tessaron");

            // libre is the other list, which must still be installed.
            const IndexListe libre =
                prise == ListeIndexExpediteurs ? ListeIndexSujets : ListeIndexExpediteurs;
            // Only the free list reports success. The taken one reports false and is left alone.
            EXPECT_EQ(faites.Expediteurs, libre == ListeIndexExpediteurs);
            EXPECT_EQ(faites.Sujets, libre == ListeIndexSujets);
            EXPECT_EQ(lireBrut(CheminFichierListe(dossier.path(), "Tessaron", libre)),
                      octetsRessource(libre));
            switch (occupant) {
            case Fichier:
                EXPECT_EQ(lireBrut(cible), "mes filtres,g,N ,7,R\r\n");
                break;
            case FichierVide:
                EXPECT_EQ(lireBrut(cible), "");
                break;
            case LienCasse:
                EXPECT_TRUE(QFileInfo(cible).isSymLink());
                // Writing through the link would have created ailleurs, so its absence shows the
                // link was not followed.
                EXPECT_FALSE(QFileInfo::exists(ailleurs)) << "écrit à travers le lien";
                break;
            case Dossier:
                EXPECT_TRUE(QFileInfo(cible).isDir());
                break;
            }
        }
    }
}

TEST_F(InstallationTest, CopieInacheveeRetiree) {
    {
        // Le disque est plein au bout de quelques octets : aucune liste à moitié écrite ne reste.
        const LimiteTailleFichier limite(16);
        // With writes capped at 16 bytes for the life of the block, neither copy can finish and
        // both report false.
        const ListesInstallees faites = InstallerListesParDefaut(dossier_.path(), "Tessaron");
        EXPECT_FALSE(faites.Expediteurs);
        EXPECT_FALSE(faites.Sujets);
    }
    // Once the cap is lifted, the directory must hold no entry at all, hidden ones included, so
    // both partial files were removed.
    EXPECT_TRUE(QDir(dossier_.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// The installer does not create a missing directory. Both lists report false and the path still
// does not exist.
TEST_F(InstallationTest, DossierAbsent) {
    const QString absent = dossier_.filePath("absent");
    const ListesInstallees faites = InstallerListesParDefaut(absent, "Tessaron");
    EXPECT_FALSE(faites.Expediteurs);
    EXPECT_FALSE(faites.Sujets);
    EXPECT_FALSE(QFileInfo::exists(absent));
}

} // namespace
