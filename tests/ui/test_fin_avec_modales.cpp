// Fin du programme demandée (signal d'arrêt) pendant que des fenêtres modales s'empilent au-dessus
// de la fenêtre des filtres déjà montrée : toutes se ferment, l'enregistrement de sortie a lieu,
// et la boucle principale sort. La fenêtre des filtres refuse d'être fermée (sa case de fermeture
// la cache) : une sortie qui passerait par la fermeture des fenêtres ne finirait jamais.
#include "DossierEssai.h"
#include "dialogues/Tessaron4.h"
#include "donnees/FichierIni.h"
#include "filtres/Tessaronrejets.h"
#include "principal/Tessaron1.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestFinAvecModales : public QObject {
    Q_OBJECT

private slots:
    void signalDArretAvecDeuxModalesOuvertes() {
        QTemporaryDir dossier;
        TForm1 fenetre(DossierEssai(dossier, QByteArray("[Tessaron]\r\nRecenseDemar=0\r\nVersion=") +
                                                 kVersionProgramme + "\r\n"));
        fenetre.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenetre));
        fenetre.GestionnaireFiltres()->Montrer(0);
        QVERIFY(QTest::qWaitForWindowExposed(fenetre.GestionnaireFiltres()));

        QStringList ouvertes;
        bool arretFait = false;
        QTimer::singleShot(0, &fenetre, [&] {
            QTimer::singleShot(0, &fenetre, [&] {
                QTimer::singleShot(0, &fenetre, [&] {
                    ouvertes << QApplication::activeModalWidget()->windowTitle();
                    // Ce que fait le signal d'arrêt.
                    fenetre.FermerProgramme();
                    fenetre.QuitterApplication();
                    arretFait = true;
                });
                ouvertes << QApplication::activeModalWidget()->windowTitle();
                fenetre.OuvrirAPropos();
            });
            fenetre.Avertir("un avertissement");
        });
        // Garde : au-delà, la boucle principale est arrêtée de force et l'essai échoue.
        QTimer::singleShot(10000, &fenetre, [] { QCoreApplication::exit(1); });
        const int code = QApplication::exec();
        QVERIFY(arretFait);
        QCOMPARE(code, 0);
        QCOMPARE(ouvertes, (QStringList{"Tessaron", "A propos de Tessaron"}));
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(FichierIni(dossier.filePath(QStringLiteral("Tessaron.ini"))).LireTexte("Tessaron", "Version", ""),
                 std::string(kVersionProgramme));
    }
};

QTEST_MAIN(TestFinAvecModales)
#include "test_fin_avec_modales.moc"
