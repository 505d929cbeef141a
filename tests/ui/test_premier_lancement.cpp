// Premier lancement dans la vraie fenêtre principale : notice, question des filtres de départ
// (Oui : les listes sont copiées puis chargées), fenêtre de création d'une boîte, le moteur tenu
// occupé pendant ce temps ; rien quand la version enregistrée est la version courante ; une mise
// à jour remontre la notice sans reproposer les filtres quand une liste existe.
#include "AutomateModales.h"
#include "DossierEssai.h"
#include "dialogues/Tessaron2.h"
#include "dialogues/Tessarondemarrtf.h"
#include "donnees/Chaines.h"
#include "principal/Tessaron1.h"

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

class TestPremierLancement : public QObject {
    Q_OBJECT

private:
    // Lance la seconde phase sur ce fichier de paramètres ; chaque fenêtre modale est notée
    // (classe, titre, moteur occupé), la question reçoit `reponse`, le reste est fermé.
    QStringList demarrer(const QTemporaryDir& dossier, const QByteArray& ini,
                         QMessageBox::StandardButton reponse = QMessageBox::Yes) {
        TForm1 fenetre(DossierEssai(dossier, ini));
        fenetre.show();
        QStringList vues;
        Automate automate;
        automate.repondre = [&](QWidget* modale) {
            vues << QString::fromLatin1(modale->metaObject()->className()) + u'|' + modale->windowTitle() +
                        u'|' +
                        (fenetre.Etat().MoteurOccupe ? QStringLiteral("occupe") : QStringLiteral("libre"));
            if (auto* question = qobject_cast<QMessageBox*>(modale))
                question->button(reponse)->click();
            else
                qobject_cast<QDialog*>(modale)->reject();
            return true;
        };
        fenetre.DemarrageSuite();
        [&] { QCOMPARE(automate.inattendues, QStringList()); }();
        [&] { QVERIFY(!fenetre.Etat().MoteurOccupe); }();
        expediteurs_ = static_cast<int>(fenetre.Etat().Listes.ListeExpediteurs.Lignes().size());
        return vues;
    }

    int expediteurs_ = 0;

private slots:
    void premierLancementAvecLesFiltresDeDepart() {
        QTemporaryDir dossier;
        const QStringList vues = demarrer(dossier, "[Tessaron]\r\nRecenseDemar=0\r\n");
        QCOMPARE(vues, (QStringList{"TPremierLancement|Avant d'utiliser Tessaron|occupe",
                                    "QMessageBox|Tessaron - " + ChaineQ(1102) + "|occupe",
                                    "TForm2|" + ChaineQ(1039) + "|occupe"}));
        QVERIFY(QFile::exists(dossier.filePath(QStringLiteral("Tessaron.rej"))));
        QVERIFY(QFile::exists(dossier.filePath(QStringLiteral("Tessaron.rjs"))));
        QVERIFY(expediteurs_ > 0);
    }

    void nonALaQuestionNeCopieRien() {
        QTemporaryDir dossier;
        demarrer(dossier, "[Tessaron]\r\nRecenseDemar=0\r\n", QMessageBox::No);
        QVERIFY(!QFile::exists(dossier.filePath(QStringLiteral("Tessaron.rej"))));
        QCOMPARE(expediteurs_, 0);
    }

    void versionCouranteRienAMontrer() {
        QTemporaryDir dossier;
        QCOMPARE(demarrer(dossier, QByteArray("[Tessaron]\r\nRecenseDemar=0\r\nVersion=") +
                                       kVersionProgramme + "\r\n"),
                 QStringList());
    }

    // Mise à jour avec une liste de sujets et une boîte : la notice seule.
    void miseAJourNoticeSeule() {
        QTemporaryDir dossier;
        QFile sujets(dossier.filePath(QStringLiteral("Tessaron.rjs")));
        QVERIFY(sujets.open(QIODevice::WriteOnly));
        sujets.write("\xB6loterie,g,N ,,R\r\n");
        sujets.close();
        const QStringList vues = demarrer(
            dossier, "[Tessaron]\r\nRecenseDemar=0\r\nVersion=Tessaron V 3.8\r\n[Perso]\r\nIntervalle=0\r\n");
        QCOMPARE(vues, QStringList{"TPremierLancement|Avant d'utiliser Tessaron|occupe"});
        QVERIFY(!QFile::exists(dossier.filePath(QStringLiteral("Tessaron.rej"))));
    }
};

QTEST_MAIN(TestPremierLancement)
#include "test_premier_lancement.moc"
