// Les touches de la fenêtre principale n'agissent que dans elle : depuis la fenêtre des filtres
// (la vraie, créée par la fenêtre principale), Échap et F1 sont les siens, Ctrl+V ne vide pas la
// liste des messages, F5, F7 et F8 ne font rien ; revenues à la fenêtre principale, elles agissent.
#include "DossierEssai.h"
#include "filtres/Tessaronrejets.h"
#include "principal/Tessaron1.h"

#include <QTemporaryDir>
#include <QTest>

class TestRaccourcisFenetres : public QObject {
    Q_OBJECT

private slots:
    void chaqueFenetreSesTouches() {
        QTemporaryDir dossier;
        TForm1 fenetre(DossierEssai(dossier, "[Tessaron]\r\nRecenseDemar=0\r\n[A]\r\nIntervalle=0\r\n"));
        fenetre.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenetre));
        LigneMessage ligne;
        ligne.Colonnes[0] = "1";
        ligne.Colonnes[ColUidl] = "uidl-1";
        fenetre.Messages().Ajouter(ligne);
        TFormRejets* filtres = fenetre.GestionnaireFiltres();
        QStringList aides;
        filtres->SurAide = [&](const std::string& sujet) { aides << QString::fromStdString(sujet); };
        filtres->Montrer(0);
        filtres->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(filtres));

        for (const auto touche : {Qt::Key_F5, Qt::Key_F7, Qt::Key_F8}) QTest::keyClick(filtres, touche);
        QTest::keyClick(filtres, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(fenetre.ScrutationActive());
        QCOMPARE(fenetre.Messages().Nombre(), 1);
        QTest::keyClick(filtres, Qt::Key_F1);
        QCOMPARE(aides, QStringList{QStringLiteral("gestion_filtres")});
        QTest::keyClick(filtres, Qt::Key_Escape);
        QVERIFY(!filtres->isVisible());
        QVERIFY(fenetre.isVisible());

        fenetre.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&fenetre));
        QTest::keyClick(&fenetre, Qt::Key_F7);
        QVERIFY(!fenetre.ScrutationActive());
        QTest::keyClick(&fenetre, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(fenetre.Messages().Nombre(), 0);
    }
};

QTEST_MAIN(TestRaccourcisFenetres)
#include "test_raccourcis_fenetres.moc"
