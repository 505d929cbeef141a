// Journal de débogage : format des lignes, mode fichier par double-clic, recopie des lignes d'état,
// et rien du tout sans le mode de débogage.
#include "DossierEssai.h"
#include "moteur/scrutation/Scrutation.h"
#include "principal/JournalDebug.h"
#include "principal/Tessaron1.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QTimer>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <string>
#include <vector>

// Reçoit les adresses que le programme demande d'ouvrir.
class ReceveurUrl : public QObject {
    Q_OBJECT
public:
    // Each call to ouvrir appends here in arrival order, so the single-element comparisons below
    // also fail if the program asks to open anything more than once.
    QList<QUrl> urls;
public slots:
    // The slot is found by the name "ouvrir" passed as text to QDesktopServices::setUrlHandler, so
    // renaming it breaks the redirection without a compile error.
    void ouvrir(const QUrl& url) { urls << url; }
};

// L'étiquette dans une fenêtre affichée, pour recevoir les clics.
struct FenetreEtiquette {
    QWidget fenetre;
    // addWidget reparents the journal's label into this window, and show() makes it visible so the
    // clicks sent by QTest in the tests reach it.
    explicit FenetreEtiquette(JournalDebug& journal) {
        (new QVBoxLayout(&fenetre))->addWidget(journal.Etiquette());
        fenetre.show();
    }
};

class TestJournalDebug : public QObject {
    Q_OBJECT

private:
    // A file that cannot be opened reads as an empty array, the same as an empty file; tests use
    // QFile::exists where the difference matters.
    static QByteArray lire(const QString& chemin) {
        QFile fichier(chemin);
        return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray();
    }

    // QVERIFY returns only from this helper, so after a failed open the calling test keeps running
    // with the failure already recorded.
    static void ecrire(const QString& chemin, const QByteArray& contenu) {
        QFile fichier(chemin);
        // WriteOnly truncates any existing file before the content is written.
        QVERIFY(fichier.open(QIODevice::WriteOnly));
        fichier.write(contenu);
    }

    // The file-mode colour is read from the WindowText role: red (255,0,0) while the file mode is
    // on, black after it ends.
    static QColor couleurTexte(const QLabel* etiquette) {
        return etiquette->palette().color(QPalette::WindowText);
    }

private slots:
    // The number is right-aligned on four characters and longer numbers are not cut (12345 keeps
    // its five digits); an empty text drops the comma; bytes such as 0xE9 pass through unchanged.
    void formatDesLignes_data() {
        QTest::addColumn<int>("numero");
        QTest::addColumn<QByteArray>("texte");
        QTest::addColumn<QByteArray>("attendu");
        QTest::newRow("petit numero sans texte")
            << 7 << QByteArray() << QByteArray("   7 : 05/03/2024 09:08:07\r\n");
        QTest::newRow("quatre chiffres avec texte")
            << 1234 << QByteArray("Connexion") << QByteArray("1234 : 05/03/2024 09:08:07,Connexion\r\n");
        QTest::newRow("cinq chiffres")
            << 12345 << QByteArray("x") << QByteArray("12345 : 05/03/2024 09:08:07,x\r\n");
        QTest::newRow("octets windows-1252")
            << 42 << QByteArray("\xE9t\xE9") << QByteArray("  42 : 05/03/2024 09:08:07,\xE9t\xE9\r\n");
    }

    void formatDesLignes() {
        QFETCH(int, numero);
        QFETCH(QByteArray, texte);
        QFETCH(QByteArray, attendu);
        // Le format reste français quelle que soit la langue du système.
        QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
        const QDateTime moment(QDate(2024, 3, 5), QTime(9, 8, 7));
        const std::string ligne = LigneDebug(numero, moment, texte.toStdString());
        // The locale is restored before QCOMPARE, because a failed QCOMPARE returns at once and
        // would leave the Arabic locale set for the next rows.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(QByteArray::fromStdString(ligne), attendu);
    }

    void doubleClicEcritDansLeFichier() {
        QTemporaryDir dossier;
        const QString chemin = dossier.filePath(QStringLiteral("TessaronDebug.txt"));
        // true turns debug mode on; with false the label stays empty and nothing reacts, see
        // sansModeDebugRienNeSeVoitNiNEstEcrit.
        JournalDebug journal(true, chemin);
        std::vector<std::string> bulles, textesPanneau;
        int finsModeFichier = 0;
        journal.SurBulleTray = [&](const std::string& texte) { bulles.push_back(texte); };
        journal.SurTexteFichier = [&](const std::string& texte) { textesPanneau.push_back(texte); };
        journal.SurFinModeFichier = [&] { ++finsModeFichier; };
        FenetreEtiquette fenetre(journal);
        QLabel* etiquette = journal.Etiquette();
        QVERIFY(etiquette->toolTip().startsWith(QStringLiteral("- Double-clic pour débuguer")));

        // Hors mode fichier : l'étiquette change, le fichier n'est pas créé.
        journal.EcrireDebug(7, "");
        journal.EchoStatut("Pr\xEAt");
        QCOMPARE(etiquette->text(), QStringLiteral("Debug    7"));
        // Only EcrireDebug raises a tray bubble; EchoStatut adds none.
        QCOMPARE(bulles, std::vector<std::string>{"Debug    7"});
        QVERIFY(!QFile::exists(chemin));

        // Un fichier déjà là est complété, pas remplacé ; sa taille s'affiche avec des points.
        ecrire(chemin, QByteArray(1234, 'a'));
        QTest::mouseDClick(etiquette, Qt::LeftButton);
        QVERIFY(journal.ModeFichier());
        QCOMPARE(couleurTexte(etiquette), QColor(255, 0, 0));
        // The panel text gives only the file name, not the temporary directory, followed by the
        // current size.
        QCOMPARE(textesPanneau, std::vector<std::string>{
                                    "Debug File -> TessaronDebug.txt de taille actuelle: 1.234 octets"});

        journal.EcrireDebug(1234, "Connexion");
        journal.EcrireDebug(7, "");
        // A status line is written as a space and the text, with no number or date.
        journal.EchoStatut("Pr\xEAt");
        const QByteArray contenu = lire(chemin);
        QCOMPARE(contenu.left(1234), QByteArray(1234, 'a'));
        const QRegularExpression attendu(
            QStringLiteral("^1234 : \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d,Connexion\r\n"
                           "   7 : \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\r\n"
                           " Pr\u00EAt\r\n$"));
        // fromLatin1 maps byte 0xEA to U+00EA so the regex can match the raw status bytes; ^ and $
        // forbid any extra line, and the appended bytes are printed on failure.
        QVERIFY2(attendu.match(QString::fromLatin1(contenu.mid(1234))).hasMatch(),
                 contenu.mid(1234).constData());
        QCOMPARE(etiquette->text(), QStringLiteral("Debug    7"));

        // A second double-click leaves file mode and fires SurFinModeFichier once.
        QTest::mouseDClick(etiquette, Qt::LeftButton);
        QVERIFY(!journal.ModeFichier());
        QCOMPARE(couleurTexte(etiquette), QColor(Qt::black));
        QCOMPARE(finsModeFichier, 1);
        journal.EcrireDebug(8, "texte");
        journal.EchoStatut("Pr\xEAt");
        // An unchanged file shows that nothing is written once file mode has ended.
        QCOMPARE(lire(chemin), contenu);
    }

    // The file's parent directory does not exist: file mode is still entered and the label still
    // updates, the directory is never created, and the size reads 0.
    void fichierImpossibleAOuvrirEstIgnore() {
        QTemporaryDir dossier;
        JournalDebug journal(true, dossier.filePath(QStringLiteral("absent/TessaronDebug.txt")));
        FenetreEtiquette fenetre(journal);
        QTest::mouseDClick(journal.Etiquette(), Qt::LeftButton);
        QVERIFY(journal.ModeFichier());
        journal.EcrireDebug(12, "texte");
        journal.EchoStatut("ligne");
        QCOMPARE(journal.Etiquette()->text(), QStringLiteral("Debug   12"));
        QVERIFY(!QFile::exists(dossier.filePath(QStringLiteral("absent"))));
        QCOMPARE(journal.TexteTailleFichier(),
                 "Debug File -> TessaronDebug.txt de taille actuelle: 0 octets");
    }

    void clicDroitOuvreLeFichier() {
        QTemporaryDir dossier;
        const QString chemin = dossier.filePath(QStringLiteral("TessaronDebug.txt"));
        ReceveurUrl receveur;
        // Redirecting the file scheme to the receiver catches the request and keeps any real
        // program from being launched.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &receveur, "ouvrir");
        JournalDebug journal(true, chemin);
        FenetreEtiquette fenetre(journal);
        QTest::mouseClick(journal.Etiquette(), Qt::RightButton);
        // The handler is removed before the checks, so a failed QCOMPARE cannot leave it installed
        // for later tests.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(receveur.urls, QList<QUrl>{QUrl::fromLocalFile(chemin)});
        QVERIFY(!journal.ModeFichier());
    }

    // Dans la vraie fenêtre, chaque commande note son numéro : relève, liste vidée, réduction et
    // restauration, interrogation, ordre des boîtes, fenêtre d'édition annulée.
    void lesCommandesDeLaFenetreNotentLeurNumero() {
        QTemporaryDir dossier;
        // ModeDebug=1 turns the journal on for the real window, and [A] gives it one box.
        TForm1 fenetre(DossierEssai(dossier, "[Tessaron]\r\nRecenseDemar=0\r\nModeDebug=1\r\n[A]\r\nIntervalle=0\r\n"));
        fenetre.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenetre));
        // File mode is entered first, otherwise the numbers would only reach the label and not the
        // file read below.
        QTest::mouseDClick(fenetre.Journal()->Etiquette(), Qt::LeftButton);
        QVERIFY(fenetre.Journal()->ModeFichier());
        fenetre.BasculerScrutation(false);
        fenetre.BasculerScrutation(true);
        fenetre.ViderListe();
        fenetre.Reduire(false);
        fenetre.Restaurer();
        fenetre.Moteur().Timer1Timer(OrigineScrutation::MenuBoite, -1);
        fenetre.Moteur().Button1Click();
        // The zero-delay timer runs inside the modal dialog's event loop and rejects it; without
        // it OuvrirEditeurBoite would wait for a user forever.
        QTimer::singleShot(0, &fenetre, [] {
            if (auto* modale = qobject_cast<QDialog*>(QApplication::activeModalWidget())) modale->reject();
        });
        fenetre.OuvrirEditeurBoite(ModeEditionBoite::Creation);
        const QByteArray contenu = lire(dossier.filePath(QStringLiteral("TessaronDebug.txt")));
        // Only the presence of each number followed by " : " is checked, not the order of the
        // lines.
        for (const int numero : {3504, 3301, 3501, 3502, 2101, 2102, 3202})
            QVERIFY2(contenu.contains(QByteArray::number(numero) + " : "), qPrintable(QString::number(numero)));
    }

    void sansModeDebugRienNeSeVoitNiNEstEcrit() {
        QTemporaryDir dossier;
        const QString chemin = dossier.filePath(QStringLiteral("TessaronDebug.txt"));
        ReceveurUrl receveur;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &receveur, "ouvrir");
        JournalDebug journal(false, chemin);
        int rappels = 0;
        journal.SurBulleTray = [&](const std::string&) { ++rappels; };
        journal.SurTexteFichier = [&](const std::string&) { ++rappels; };
        FenetreEtiquette fenetre(journal);
        QLabel* etiquette = journal.Etiquette();

        // Every kind of input is tried before any check, so a reaction to any one of them makes
        // the test fail.
        QTest::mouseDClick(etiquette, Qt::LeftButton);
        QTest::mouseClick(etiquette, Qt::RightButton);
        journal.EcrireDebug(7, "texte");
        journal.EchoStatut("ligne");
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

        QVERIFY(etiquette->text().isEmpty());
        QVERIFY(etiquette->toolTip().isEmpty());
        QVERIFY(!journal.ModeFichier());
        QCOMPARE(rappels, 0);
        QVERIFY(receveur.urls.isEmpty());
        QVERIFY(!QFile::exists(chemin));
    }
};

// QTEST_MAIN creates the QApplication that the widgets and the modal dialog need.
QTEST_MAIN(TestJournalDebug)
#include "test_journal_debug.moc"
