// Fenêtre principale hors écran : listes, en-têtes, historique d'état et F5.
#include "DossierEssai.h"
#include "donnees/Chaines.h"
#include "principal/HistoriqueStatut.h"
#include "principal/Tessaron1.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

// Each slot builds the main window from its own temporary data directory, so no slot sees
// another's settings or files.
class TestFenetrePrincipale : public QObject {
    Q_OBJECT

private:
    // Un port local sur lequel personne n'écoute : la connexion est refusée aussitôt.
    static int portFerme() {
        // Listening on port 0 lets the system pick a free local port. The server is destroyed on
        // return, so the returned number names a port with no listener.
        QTcpServer serveur;
        serveur.listen(QHostAddress::LocalHost, 0);
        return serveur.serverPort();
    }

private slots:
    // The two ini sections give two rows in section order. Column 3 shows the section's Pop3ID and
    // column 4 its Pop3Mail; "Travail" has neither.
    void listesEtEntetes() {
        QTemporaryDir dossier;
        TForm1 fenetre(DossierEssai(dossier, "[Perso]\r\nPop3ID=jean\r\nPop3Mail=pop.exemple.fr\r\n"
                                             "Intervalle=0\r\n[Travail]\r\nIntervalle=0\r\n"));
        QAbstractItemModel* boites = fenetre.ListeBoites()->model();
        QCOMPARE(boites->rowCount(), 2);
        QCOMPARE(boites->index(0, 0).data().toString(), QStringLiteral("Perso"));
        QCOMPARE(boites->index(0, 3).data().toString(), QStringLiteral("jean"));
        QCOMPARE(boites->index(0, 4).data().toString(), QStringLiteral("pop.exemple.fr"));
        QCOMPARE(boites->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Nb. Msg."));
        // Columns 6 and 7 exist in the model but are hidden in the view.
        QVERIFY(fenetre.ListeBoites()->isColumnHidden(6));
        QVERIFY(fenetre.ListeBoites()->isColumnHidden(7));

        QAbstractItemModel* messages = fenetre.ListeMessages()->model();
        QCOMPARE(messages->columnCount(), 10);
        QCOMPARE(messages->headerData(0, Qt::Horizontal).toString(), QStringLiteral("N° Msg"));
        QCOMPARE(messages->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("Expéditeur (ReturnPath)"));
        QCOMPARE(messages->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Taille\u00a0"));
        QVERIFY(fenetre.ListeMessages()->isColumnHidden(7));
        QVERIFY(!fenetre.BtnInterrompre()->isVisible());
    }

    // With a limit of 3, pushing "0" to "9" leaves four rows, newest first and each with a leading
    // space: " 9", " 8", " 7", " 6". The current index stays on the newest row.
    void historiqueBorneEtSansRepetitionDeDesactive() {
        QComboBox historique;
        for (int i = 0; i < 10; ++i)
            PousserLigneHistorique(historique, QString::number(i), 3);
        QCOMPARE(historique.count(), 4);
        QCOMPARE(historique.itemText(0), QStringLiteral(" 9"));
        QCOMPARE(historique.itemText(3), QStringLiteral(" 6"));
        QCOMPARE(historique.currentIndex(), 0);

        // Pushing the same ChaineQ(1010) text twice in a row adds it only once, so " Désactivé"
        // sits at row 0 and " 9" moves only to row 1.
        PousserLigneHistorique(historique, ChaineQ(1010), 3);
        PousserLigneHistorique(historique, ChaineQ(1010), 3);
        QCOMPARE(historique.itemText(0), QStringLiteral(" Désactivé"));
        QCOMPARE(historique.itemText(1), QStringLiteral(" 9"));
    }

    // Each data row gives the text typed into the prompt and whether the window should accept it;
    // a null QString stands for an empty entry.
    void motDePasseDeDemarrage_data() {
        QTest::addColumn<QString>("saisie");
        QTest::addColumn<bool>("accepte");
        QTest::newRow("bon") << QStringLiteral("secret") << true;
        QTest::newRow("faux") << QStringLiteral("autre") << false;
        QTest::newRow("vide") << QString() << false;
    }
    void motDePasseDeDemarrage() {
        QFETCH(QString, saisie);
        QFETCH(bool, accepte);
        QTemporaryDir dossier;
        // Le mot de passe "secret" écrit en clair derrière un point.
        const DossierDonnees d =
            DossierEssai(dossier, "[Tessaron]\r\nProtege=.secret\r\n[B]\r\nIntervalle=0\r\n");
        QString titre;
        // The TForm1 constructor blocks on the password prompt, so this zero-delay timer fires
        // inside the prompt's modal loop. It records the title, checks that input is masked, types
        // the entry and accepts. A failing QVERIFY here leaves only the lambda, not the test.
        QTimer::singleShot(0, [&] {
            auto* dialogue = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialogue);
            titre = dialogue->windowTitle();
            QCOMPARE(dialogue->textEchoMode(), QLineEdit::Password);
            dialogue->setTextValue(saisie);
            dialogue->accept();
        });
        TForm1 fenetre(d);
        QCOMPARE(titre, ChaineQ(1001));
        QCOMPARE(fenetre.Accepte(), accepte);
        // The [Tessaron] section is not counted as a mailbox: acceptance loads only [B], and
        // refusal loads none.
        QCOMPARE(fenetre.Boites().Nombre(), accepte ? 1 : 0);
    }

    void f5SurUnServeurQuiRefuseMarqueErreur() {
        QTemporaryDir dossier;
        // Sans vérification des actualités, dont la ligne viendrait en tête de l'historique d'état.
        const QByteArray ini = "[Tessaron]\r\nVerifVersionDemar=0\r\n"
                               "[Refus]\r\nPop3Mail=127.0.0.1\r\nIntervalle=0\r\n"
                               "Pop3Port=" +
                               QByteArray::number(portFerme()) + "\r\n";
        TForm1 fenetre(DossierEssai(dossier, ini));
        fenetre.show();
        // The window must be exposed so that the F5 key click reaches it.
        QVERIFY(QTest::qWaitForWindowExposed(&fenetre));

        QTest::keyClick(&fenetre, Qt::Key_F5);

        const QModelIndex nbMsg = fenetre.ListeBoites()->model()->index(0, 2);
        // The failure is reported through the event loop, so QTRY_COMPARE keeps polling until the
        // cell reads "Erreur" or the timeout expires.
        QTRY_COMPARE(nbMsg.data().toString(), QStringLiteral("Erreur"));
        QCOMPARE(nbMsg.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        // Because the news check is off, the newest history row is the connection failure itself.
        QCOMPARE(fenetre.HistoriqueEtat()->itemText(0), QStringLiteral(" Echec connexion sur Refus"));
        QVERIFY(fenetre.TextePanneau(1).startsWith(QStringLiteral(" Refus=>")));
        QVERIFY(fenetre.ListeMessages()->isEnabled());
    }
};

QTEST_MAIN(TestFenetrePrincipale)
#include "test_fenetre_principale.moc"
