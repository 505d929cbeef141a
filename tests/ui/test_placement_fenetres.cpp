// Place des fenêtres enregistrée : gardée quand elle est sur un écran (même le second), ramenée
// sur un écran visible quand elle n'y est plus (écran débranché, position négative, barre de titre
// au-dessus du haut), taille absurde remplacée ; et relue telle qu'elle a été enregistrée.
#include "DossierEssai.h"
#include "dialogues/PlacementFenetre.h"
#include "donnees/FichierIni.h"
#include "principal/Tessaron1.h"

#include <QTemporaryDir>
#include <QTest>

class TestPlacementFenetres : public QObject {
    Q_OBJECT

private slots:
    void placeVisibleSelonLesEcrans() {
        const QList<QRect> deuxEcrans{QRect(0, 0, 1280, 800), QRect(1280, 0, 1920, 1080)};
        const QSize defaut(640, 478);
        const struct {
            const char* nom;
            PlaceFenetre enregistree;
            QList<QRect> ecrans;
            PlaceFenetre attendue;
        } cas[] = {
            {"sur le premier écran", {10, 10, 640, 478}, deuxEcrans, {10, 10, 640, 478}},
            {"sur le second écran", {1500, 200, 800, 600}, deuxEcrans, {1500, 200, 800, 600}},
            {"second écran débranché", {1500, 200, 800, 600}, {QRect(0, 0, 1280, 800)}, {10, 10, 800, 600}},
            {"barre de titre au-dessus du haut", {100, -30, 640, 478}, deuxEcrans, {10, 10, 640, 478}},
            {"loin à gauche", {-2000, 100, 640, 478}, deuxEcrans, {10, 10, 640, 478}},
            {"taille nulle", {10, 10, 0, 0}, deuxEcrans, {10, 10, 640, 478}},
            {"taille démesurée", {10, 10, 90000, 90000}, deuxEcrans, {10, 10, 640, 478}},
            {"plus grande que l'écran", {0, 0, 1900, 1000}, {QRect(0, 0, 1280, 800)}, {0, 0, 1280, 800}},
        };
        for (const auto& c : cas) {
            const PlaceFenetre p = PlaceVisible(c.enregistree, c.ecrans, defaut);
            const auto texte = [](const PlaceFenetre& q) {
                return QStringLiteral("%1,%2 %3x%4").arg(q.Left).arg(q.Top).arg(q.Width).arg(q.Height);
            };
            QVERIFY2(texte(p) == texte(c.attendue), qPrintable(QString::fromLatin1(c.nom) + " : " + texte(p)));
        }
    }

    // La place enregistrée à la sortie est celle que le démarrage suivant donne à la fenêtre.
    void laPlaceEnregistreeRevient() {
        QTemporaryDir dossier;
        {
            TForm1 fenetre(DossierEssai(dossier, "[Tessaron]\r\nRecenseDemar=0\r\nTop=40\r\nLeft=60\r\nWidth=700\r\n"
                                                 "Height=500\r\n"));
            fenetre.show();
            QVERIFY(QTest::qWaitForWindowExposed(&fenetre));
            QCOMPARE(fenetre.frameGeometry().topLeft(), QPoint(60, 40));
            QCOMPARE(fenetre.size(), QSize(700, 500));
            fenetre.FermerProgramme();
        }
        const FichierIni ini(dossier.filePath(QStringLiteral("Tessaron.ini")));
        QCOMPARE(ini.LireEntier("Tessaron", "Top", 0), 40);
        QCOMPARE(ini.LireEntier("Tessaron", "Left", 0), 60);
        QCOMPARE(ini.LireEntier("Tessaron", "Width", 0), 700);
        QCOMPARE(ini.LireEntier("Tessaron", "Height", 0), 500);
    }
};

QTEST_MAIN(TestPlacementFenetres)
#include "test_placement_fenetres.moc"
