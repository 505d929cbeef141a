// Réglages globaux : défauts, règles de lecture, enregistrement de sortie dans son ordre.
#include "donnees/FichierIni.h"
#include "donnees/ParametresGlobaux.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Fixture that writes a settings file into a temporary directory made for each test, then opens a
// FichierIni on it. A test can read settings from exact text and then inspect the raw bytes
// written back.
class ParametresGlobauxTest : public ::testing::Test {
protected:
    // Writes contenu byte for byte, CRLF included, to a fresh file and replaces ini_ with a
    // FichierIni on it, so the returned reference lasts until the next call or the end of the
    // fixture. A failed directory or open is reported with EXPECT, which lets the test continue.
    FichierIni& fichier(const std::string& contenu) {
        EXPECT_TRUE(dossier_.isValid());
        const QString chemin = dossier_.filePath(QStringLiteral("Tessaron.ini"));
        QFile f(chemin);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenu.data(), static_cast<qint64>(contenu.size()));
        f.close();
        ini_ = std::make_unique<FichierIni>(chemin);
        return *ini_;
    }
    // Rereads the file named by ini_ straight from disk, so it needs fichier() to have run first.
    // It shows what SauverParametresGlobaux actually wrote.
    std::string contenu() const {
        QFile f(ini_->chemin());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll().toStdString();
    }

    // The directory is created empty and deleted with its contents when the fixture ends, so no
    // test sees another's settings file.
    QTemporaryDir dossier_;
    std::unique_ptr<FichierIni> ini_;
};

// This path in the empty directory is never written, so every field must take its default,
// including -1 for every column width and a default spam text of six lines (five line feeds).
TEST_F(ParametresGlobauxTest, SansFichierTousLesDefauts) {
    const FichierIni absent(dossier_.filePath(QStringLiteral("absent.ini")));
    const ParametresGlobaux p = LireParametresGlobaux(absent);
    EXPECT_EQ(p.Left, 10);
    EXPECT_EQ(p.Top, 10);
    EXPECT_EQ(p.Width, 640);
    EXPECT_EQ(p.Height, 478);
    EXPECT_TRUE(p.FiltresActifs);
    EXPECT_TRUE(p.Son);
    EXPECT_TRUE(p.RecenseDemar);
    EXPECT_FALSE(p.TestInternet);
    EXPECT_EQ(p.CouleurListes, 0xFF000005u);
    EXPECT_EQ(p.ListeConsonnes, kListeConsonnesDefaut);
    EXPECT_EQ(p.ListeAlphaNum, kListeAlphaNumDefaut);
    EXPECT_EQ(p.ListeJokers, kListeJokersDefaut);
    EXPECT_EQ(p.FromReturnPath, 1);
    EXPECT_EQ(p.NbFicSauv, 5);
    EXPECT_EQ(p.SMTPId, "identifiant");
    EXPECT_EQ(p.SpamTexte, SpamTexteDefaut());
    EXPECT_EQ(std::count(p.SpamTexte.begin(), p.SpamTexte.end(), '\n'), 5);
    for (int largeur : p.Col) EXPECT_EQ(largeur, -1);
}

// Each key checks one reading rule: negative Top and Left clamp to 0, ListeConsonnes is lowered,
// an empty ListeAlphaNum and an unreadable NbHisto fall back to defaults, Col7 is read by index,
// and a leading dot on the password is dropped.
TEST_F(ParametresGlobauxTest, ReglesDeLecture) {
    const ParametresGlobaux p = LireParametresGlobaux(fichier(
        "[Tessaron]\r\nTop=-30\r\nLeft=-1\r\nListeConsonnes=BCD\r\nListeAlphaNum=\r\nCouleurListes=255\r\n"
        "SpamTexte=un\xB6\xB6" "deux\xB6\xB6trois\r\nNbHisto=abc\r\nCol7=80\r\nSon=0\r\nFichierSon=/absent.wav\r\n"
        "SMTPMdP=.secret\r\nProtege=\r\n"));
    EXPECT_EQ(p.Top, 0);
    EXPECT_EQ(p.Left, 0);
    EXPECT_EQ(p.ListeConsonnes, "bcd");
    EXPECT_EQ(p.ListeAlphaNum, kListeAlphaNumDefaut);
    EXPECT_EQ(p.CouleurListes, 255u);
    // Each doubled marker in the stored value is read as CRLF, so three parts give two line
    // breaks.
    EXPECT_EQ(p.SpamTexte, "un\r\ndeux\r\ntrois");
    EXPECT_EQ(p.NbHisto, 500);
    EXPECT_EQ(p.Col[7], 80);
    EXPECT_FALSE(p.Son);
    EXPECT_EQ(p.SMTPMdP, "secret");
    EXPECT_EQ(p.Protege, "");

    // The existence test is passed in as a function, so this lambda alone decides which paths
    // count as present. FichierSon fails it and is emptied, while SonAmi passes and is kept.
    ParametresGlobaux sons = p;
    sons.SonAmi = "/present.wav";
    OublierSonsAbsents(sons, [](const std::string& chemin) { return chemin == "/present.wav"; });
    EXPECT_EQ(sons.FichierSon, "");
    EXPECT_EQ(sons.SonAmi, "/present.wav");
}

// Starts from a file that holds only a mailbox section, then saves default settings with two
// values changed.
TEST_F(ParametresGlobauxTest, EnregistrementDeSortieDansLOrdre) {
    FichierIni& ini = fichier("[Perso]\r\nPop3ID=moi\r\n");
    ParametresGlobaux p;
    p.Top = 25;
    p.ListeConsonnes = "xyz";
    ASSERT_TRUE(SauverParametresGlobaux(ini, p, "Tessaron V 3.9.1.11"));

    const std::string texte = contenu();
    const std::vector<std::string> ordre = {
        "Version=Tessaron V 3.9.1.11", "TestInternet=0", "RecenseDemar=1", "IconeListeBlanche=0",
        "AlerteVisuelleRejet=1", "HistoriseSuppression=1", "VerifVersionDemar=1", "AfficheAmis=0",
        "NbFicSauv=5", "DelaiRejeterGarder=30", "RejetInex=0", "ConditionsRejetInex=0", "AvantRejetInex=0",
        "IPDns=", "Son=1", "NbHisto=500", "HistoNbLigSav=1", "NbHistoDate=15", "HistoDateSav=1",
        "PleinEcran=0", "Top=25", "Left=10", "Width=640", "Height=478", "ListeConsonnes=xyz", "ListeAlphaNum=",
        "Col0=-1", "Col9=-1", "Col10=-1", "Col17=-1", "HauteurBoites=138", "SujetVide=3", "DestAVide=3",
        "DestPasArobase=3", "ExpEtSujetDetruire=0", "RejetDmarc=3", "FromReturnPath=1", "ColHist0=0", "ColHist5=0",
        "FiltresActifs=1"};
    // Only the relative order is checked, so other keys may sit between the listed ones. The CRLF
    // prefix anchors each match at the start of a line, so a key cannot match as the tail of a
    // longer key name.
    std::size_t position = texte.find("[Tessaron]");
    ASSERT_NE(position, std::string::npos);
    for (const std::string& attendu : ordre) {
        const std::size_t trouve = texte.find("\r\n" + attendu, position);
        ASSERT_NE(trouve, std::string::npos) << attendu << " absent ou hors d'ordre dans\n" << texte;
        // Restarting one byte past the found CRLF stops the next key from matching that same line
        // again.
        position = trouve + 1;
    }
    // rfind from position 0 only tests whether the text begins with the mailbox section. Saving
    // must keep existing sections ahead of the global one.
    EXPECT_EQ(texte.rfind("[Perso]\r\nPop3ID=moi\r\n", 0), 0u) << "les sections des boîtes restent en tête";

    // Relu, il redonne les mêmes valeurs.
    const ParametresGlobaux relu = LireParametresGlobaux(ini);
    // Reading the written file gives back the changed values and the version text passed to the
    // save.
    EXPECT_EQ(relu.Top, 25);
    EXPECT_EQ(relu.ListeConsonnes, "xyz");
    EXPECT_EQ(relu.Version, "Tessaron V 3.9.1.11");
}

} // namespace
