// Démarrage avec la session : ligne Exec de l'entrée de démarrage automatique, case de la fenêtre
// des paramètres qui écrit ou retire l'entrée, et démarrage réduit par l'option --reduit.
#include "DossierEssai.h"
#include "dialogues/DemarrageSession.h"
#include "dialogues/Tessaronparam.h"
#include "donnees/FichierIni.h"
#include "donnees/ParametresGlobaux.h"
#include "moteur/contexte/EtatProgramme.h"
#include "principal/Tessaron1.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

QByteArray lire(const QString& chemin) {
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// desktop-file-validate, quand il est installé, n'a rien à redire au fichier.
void validerEntree(const QString& chemin) {
    const QString outil = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (outil.isEmpty()) return;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(outil, {chemin});
    QVERIFY(p.waitForFinished(30000));
    QVERIFY2(p.exitCode() == 0 && p.readAll().trimmed().isEmpty(), qPrintable(lire(chemin)));
}

// Le dialogue des paramètres sur un dossier temporaire, son entrée de démarrage dans ce dossier.
struct Montage {
    QTemporaryDir dossier;
    FichierIni ini{dossier.filePath(QStringLiteral("Tessaron.ini"))};
    ParametresGlobaux parametres;
    TFParam f{parametres, ini, dossier.filePath(QStringLiteral("sauv"))};
    QStringList messages;

    Montage() {
        f.DemarrageAvecSession.Fichier =
            dossier.filePath(QStringLiteral("config/autostart/Tessaron.desktop"));
        f.DemarrageAvecSession.Commande = {QStringLiteral("/usr/bin/Tessaron"), QStringLiteral("--reduit")};
    }
    // Ouvre le dialogue, règle la case puis valide ; les boîtes de message sont notées et fermées.
    bool valider(bool coche) {
        f.show();
        const bool avant = f.ChkBoxDemarrageSession->isChecked();
        f.ChkBoxDemarrageSession->setChecked(coche);
        QTimer fermeture;
        QObject::connect(&fermeture, &QTimer::timeout, [this] {
            if (auto* boite = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                messages << boite->text();
                boite->done(QMessageBox::Ok);
            }
        });
        fermeture.start(10);
        f.BitBtn1->click();
        return avant;
    }
};

} // namespace

class TestDemarrageSession : public QObject {
    Q_OBJECT

private slots:
    void ligneExec_data() {
        QTest::addColumn<QStringList>("commande");
        QTest::addColumn<QString>("exec");
        QTest::newRow("simple") << QStringList{"/usr/bin/Tessaron", "--reduit"}
                                << QStringLiteral("/usr/bin/Tessaron --reduit");
        QTest::newRow("espaces et pour-cent")
            << QStringList{"/home/jean/mes programmes/Tessaron", "--dossier", "/home/jean/100% courrier",
                           "--reduit"}
            << QStringLiteral(
                   "\"/home/jean/mes programmes/Tessaron\" --dossier \"/home/jean/100%% courrier\" --reduit");
        QTest::newRow("pour-cent sans autre réserve")
            << QStringList{"/opt/50%/Tessaron"} << QStringLiteral("/opt/50%%/Tessaron");
        // Guillemet, dollar, accent grave et barre oblique inverse : échappés entre guillemets,
        // puis chaque barre oblique inverse doublée pour le fichier.
        QTest::newRow("caractères échappés")
            << QStringList{"/opt/a\"b$c`d\\e/Tessaron"}
            << QStringLiteral("\"/opt/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e/Tessaron\"");
        QTest::newRow("réservés sans échappement")
            << QStringList{"/opt/(x);y&z|w'v#u*t?s~r<q>p/Tessaron"}
            << QStringLiteral("\"/opt/(x);y&z|w'v#u*t?s~r<q>p/Tessaron\"");
        QTest::newRow("accents") << QStringList{"/home/élodie/Tessaron"}
                                 << QStringLiteral("/home/élodie/Tessaron");
        QTest::newRow("argument vide")
            << QStringList{"/usr/bin/Tessaron", ""} << QStringLiteral("/usr/bin/Tessaron \"\"");
    }
    void ligneExec() {
        QFETCH(QStringList, commande);
        QFETCH(QString, exec);
        QCOMPARE(LigneExec(commande), exec);
        // L'entrée entière passe le contrôle des fichiers de bureau.
        QTemporaryDir dossier;
        DemarrageSession d{dossier.filePath(QStringLiteral("Tessaron.desktop")), commande};
        QVERIFY(d.Activer());
        QVERIFY(lire(d.Fichier).contains("\nExec=" + exec.toUtf8() + "\n"));
        validerEntree(d.Fichier);
    }

    void entreeDeCeProgramme() {
        QTemporaryDir dossier;
        qputenv("XDG_CONFIG_HOME", dossier.filePath(QStringLiteral("config")).toUtf8());
        const DemarrageSession d = DemarrageSession::PourCeProgramme(
            {QStringLiteral("Tessaron"), QStringLiteral("--dossier=donnees")},
            QStringLiteral("/opt/t/Tessaron"));
        qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(d.Fichier, dossier.filePath(QStringLiteral("config/autostart/Tessaron.desktop")));
        QCOMPARE(d.Commande,
                 (QStringList{"/opt/t/Tessaron", "--dossier",
                              QDir::current().absoluteFilePath(QStringLiteral("donnees")), "--reduit"}));
        // Sans --dossier, le programme retrouve ses données de lui-même.
        const DemarrageSession seul = DemarrageSession::PourCeProgramme(
            {QStringLiteral("Tessaron"), QStringLiteral("/icon")}, QStringLiteral("/opt/t/Tessaron"));
        QCOMPARE(seul.Commande, (QStringList{"/opt/t/Tessaron", "--reduit"}));
    }

    void caseDesParametres() {
        Montage m;
        const QString fichier = m.f.DemarrageAvecSession.Fichier;
        QCOMPARE(m.valider(true), false);
        QVERIFY(m.messages.isEmpty());
        const QByteArray contenu = lire(fichier);
        QVERIFY(contenu.startsWith("[Desktop Entry]\n"));
        QVERIFY(contenu.contains("\nExec=/usr/bin/Tessaron --reduit\n"));
        QVERIFY(contenu.contains("\nIcon=example.tessaron.Tessaron\n"));
        validerEntree(fichier);

        // Rouverte, la case est cochée ; laissée telle quelle, l'entrée n'est pas réécrite.
        QFile modifie(fichier);
        QVERIFY(modifie.open(QIODevice::Append));
        modifie.write("X-Perso=1\n");
        modifie.close();
        QCOMPARE(m.valider(true), true);
        QVERIFY(lire(fichier).endsWith("X-Perso=1\n"));

        // Décochée : l'entrée est retirée.
        QCOMPARE(m.valider(false), true);
        QVERIFY(!QFile::exists(fichier));
        QCOMPARE(m.valider(false), false);
        QVERIFY(m.messages.isEmpty());
    }

    void echecMontre() {
        Montage m;
        // Le dossier de démarrage est un fichier : l'entrée ne peut pas être écrite.
        QFile bouchon(m.dossier.filePath(QStringLiteral("config")));
        QVERIFY(bouchon.open(QIODevice::WriteOnly));
        bouchon.close();
        m.valider(true);
        QCOMPARE(m.messages,
                 QStringList{QStringLiteral("Le démarrage avec la session n'a pas pu être enregistré : ") +
                             m.f.DemarrageAvecSession.Fichier});
        QVERIFY(!m.f.isVisible());
    }

    void optionReduit_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("reduit");
        QTest::newRow("sans option") << QStringList{} << false;
        QTest::newRow("--reduit") << QStringList{"--reduit"} << true;
        QTest::newRow("--reduit après un autre argument") << QStringList{"autre", "--reduit"} << true;
    }
    void optionReduit() {
        QFETCH(QStringList, options);
        QFETCH(bool, reduit);
        QTemporaryDir dossier;
        QFile ini(dossier.filePath(QStringLiteral("Tessaron.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Tessaron]\r\nVersion=" + QByteArray(kVersionProgramme) + "\r\nVerifVersionDemar=0\r\n");
        ini.close();
        TForm1 fenetre(TrouverDossierDonnees(QStringList{"Tessaron", "--dossier", dossier.path()} + options,
                                             QStringLiteral("/opt/Tessaron")));
        fenetre.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenetre));
        fenetre.DemarrageSuite();
        // Sans zone de notification (hors écran), la fenêtre réduite reste dans la barre des tâches.
        QTRY_COMPARE(!fenetre.isVisible() || fenetre.isMinimized(), reduit);
    }
};

QTEST_MAIN(TestDemarrageSession)
#include "test_demarrage_session.moc"
