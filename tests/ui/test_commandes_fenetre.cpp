// Commandes de la fenêtre principale hors écran : bascule de la relève par toutes ses entrées,
// image de la zone de notification, filtres, réduction, menu de fermeture, veille.
#include "AutomateModales.h"
#include "DossierEssai.h"
#include "dialogues/Tessaron3.h"
#include "donnees/FichierIni.h"
#include "filtres/Tessaronrejets.h"
#include "donnees/Chaines.h"
#include "principal/IconeTray.h"
#include "principal/Tessaron1.h"

#include <QAction>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

class TestCommandesFenetre : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dossier_;
    std::unique_ptr<TForm1> fenetre_;

    void ouvrir(const QByteArray& ini) {
        fenetre_ = std::make_unique<TForm1>(DossierEssai(dossier_, ini));
        fenetre_->show();
        QVERIFY(QTest::qWaitForWindowExposed(fenetre_.get()));
    }

    QString historique0() const { return fenetre_->HistoriqueEtat()->itemText(0); }

private slots:
    void init() {
        ouvrir("[Tessaron]\r\nRecenseDemar=0\r\n[B]\r\nIntervalle=0\r\nPop3Mail=127.0.0.1\r\nPop3Port=1\r\n");
    }
    void cleanup() { fenetre_.reset(); }

    // Each way of toggling the relève flips the same state. Traced from the start: active, then F7
    // turns it off, F8 turns it on, the menu entry turns it off, two button clicks turn it on and
    // off, and AutreInstance turns it back on.
    void basculeDeLaReleveParToutesSesEntrees() {
        TForm1& f = *fenetre_;
        QVERIFY(f.ScrutationActive());
        QCOMPARE(f.EntreeScrutation()->text(), QStringLiteral("&Désactiver"));

        // F7 only switches the relève off. The same state is checked on every surface that shows
        // it: the menu entry text, the title bar, the unchecked button, tray image 2 and the
        // newest history line.
        QTest::keyClick(&f, Qt::Key_F7);
        QVERIFY(!f.ScrutationActive());
        QCOMPARE(f.EntreeScrutation()->text(), QStringLiteral("&Activer"));
        QCOMPARE(f.windowTitle(), QStringLiteral("Tessaron - Désactivé"));
        QVERIFY(!f.BoutonScrutation()->isChecked());
        QCOMPARE(f.Tray()->ImageCourante(), 2);
        QCOMPARE(historique0(), QStringLiteral(" Désactivé"));

        // F8 is the counterpart of F7 and only switches the relève back on. The window title then
        // loses its suffix.
        QTest::keyClick(&f, Qt::Key_F8);
        QVERIFY(f.ScrutationActive());
        QCOMPARE(f.windowTitle(), QStringLiteral("Tessaron"));
        QCOMPARE(f.BoutonScrutation()->toolTip(), ChaineQ(1106));
        // Sans recensement au démarrage : "Prêt".
        QCOMPARE(historique0(), QStringLiteral(" Prêt"));

        // Unlike the keys, the menu entry and the button flip the current state each time they are
        // used. This is why three uses in a row alternate between off, on and off.
        f.EntreeScrutation()->trigger();
        QVERIFY(!f.ScrutationActive());
        f.BoutonScrutation()->click();
        QVERIFY(f.ScrutationActive());
        f.BoutonScrutation()->click();
        QVERIFY(!f.ScrutationActive());
        // The button tooltip depends on the state: string 1106 while the relève runs, 1107 once it
        // is switched off.
        QCOMPARE(f.BoutonScrutation()->toolTip(), ChaineQ(1107));

        // Un second lancement rallume la relève coupée.
        f.AutreInstance();
        QVERIFY(f.ScrutationActive());
    }

    // After F7, the number of history lines is recorded. Writing status 1010 three more times must
    // leave that number unchanged, so a repeated status does not add lines.
    void desactiveRepeteNeSEmpilePas() {
        TForm1& f = *fenetre_;
        QTest::keyClick(&f, Qt::Key_F7);
        const int lignes = f.HistoriqueEtat()->count();
        for (int i = 0; i < 3; ++i)
            f.EcrireStatut(0, Chaine(1010));
        QCOMPARE(f.HistoriqueEtat()->count(), lignes);
    }

    // The image index is expected for each combination of flags. The last row runs with the relève
    // off yet expects 4, not the 2 of "coupée". So in these cases the error state outranks the off
    // state.
    void imageDeLaZoneDeNotification_data() {
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("lignes");
        QTest::addColumn<bool>("erreur");
        QTest::addColumn<int>("image");
        QTest::newRow("active, vide") << true << false << false << 0;
        QTest::newRow("active, lignes") << true << true << false << 1;
        QTest::newRow("coupée") << false << true << false << 2;
        QTest::newRow("erreur, vide") << true << false << true << 3;
        QTest::newRow("erreur, lignes") << false << true << true << 4;
    }
    // Each row sets the relève state, optionally adds one message and optionally marks an error,
    // then asks for a tray refresh. The refresh must both choose the expected image and stop the
    // animation.
    void imageDeLaZoneDeNotification() {
        QFETCH(bool, active);
        QFETCH(bool, lignes);
        QFETCH(bool, erreur);
        QFETCH(int, image);
        TForm1& f = *fenetre_;
        f.BasculerScrutation(active);
        if (lignes) {
            // A message line with only its UIDL column filled is enough to count as a line here.
            LigneMessage l;
            l.Colonnes[ColUidl] = "u";
            f.Messages().Ajouter(l);
        }
        // The error is signalled by writing string 1013 into the message-count column of box row
        // 0.
        if (erreur) f.Boites().ChangerColonne(0, ColNbMsg, Chaine(1013));
        // The animation is started first on purpose. Checking that it has stopped afterwards then
        // proves that ActualiserIconeTray stops it.
        f.AnimerIconeTray(true);
        f.ActualiserIconeTray();
        QVERIFY(!f.Tray()->Anime());
        QCOMPARE(f.Tray()->ImageCourante(), image);
    }

    // The first click switches the filters off: panel 1 shows the notice and the tooltip becomes
    // string 1104. The second click switches them back on. The tooltip and the newest history line
    // then both read 1105 followed by 10012.
    void filtresCoupesAuPanneauUn() {
        TForm1& f = *fenetre_;
        f.BoutonFiltres()->click();
        QCOMPARE(f.TextePanneau(1), QStringLiteral(" Les filtres sont désactivés"));
        QCOMPARE(f.BoutonFiltres()->toolTip(), ChaineQ(1104));
        f.BoutonFiltres()->click();
        QCOMPARE(f.BoutonFiltres()->toolTip(), ChaineQ(1105) + ChaineQ(10012));
        QCOMPARE(historique0(), u' ' + ChaineQ(1105) + ChaineQ(10012));
    }

    void echapReduitEtRestaurerRamene() {
        TForm1& f = *fenetre_;
        // QTRY_VERIFY is used because changes to the window state arrive asynchronously after the
        // key event. Either a hidden or a minimized window is accepted.
        QTest::keyClick(&f, Qt::Key_Escape);
        // Sans zone de notification (hors écran), la fenêtre est réduite plutôt que cachée.
        QTRY_VERIFY(!f.isVisible() || f.isMinimized());
        f.Restaurer();
        QTRY_VERIFY(f.isVisible() && !f.isMinimized());
        // An immediately invoked lambda collects the action texts of the close menu, so the whole
        // menu, in its order, is compared in one step.
        const QStringList entrees = [&f] {
            QStringList textes;
            for (QAction* a : f.MenuFermeture()->actions())
                textes << a->text();
            return textes;
        }();
        QCOMPARE(entrees,
                 (QStringList{QStringLiteral("&Réduire (dans le SysTray)"),
                              QStringLiteral("Réduire avec &Mot de Passe"), QStringLiteral("&Quitter")}));
        // Sans mot de passe de démarrage, la réduction protégée est grisée.
        QVERIFY(!f.MenuFermeture()->actions().at(1)->isEnabled());
    }

    void echapCacheAussiLaFenetreDesFiltres() {
        TForm1& f = *fenetre_;
        // The filter manager is opened first. The main window is then made active again before
        // Escape is sent. QTRY_COMPARE waits for that activation, since it is asynchronous.
        f.GestionnaireFiltres()->Montrer(0);
        QVERIFY(f.GestionnaireFiltres()->isVisible());
        f.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&f));
        QTest::keyClick(&f, Qt::Key_Escape);
        QVERIFY(!f.GestionnaireFiltres()->isVisible());
    }

    // Réduite puis restaurée, une fenêtre en plein écran le reste, et l'enregistre.
    void restaurerGardeLePleinEcran() {
        // The window is maximized, minimized without protection, then restored. FermerProgramme
        // then has to write PleinEcran into the Tessaron.ini of the shared temporary folder. The
        // file is read with a default of false, so reading true shows that the key was written.
        TForm1& f = *fenetre_;
        f.showMaximized();
        QTRY_VERIFY(f.isMaximized());
        f.Reduire(false);
        f.Restaurer();
        QTRY_VERIFY(f.isVisible());
        QVERIFY(f.isMaximized());
        f.FermerProgramme();
        QCOMPARE(FichierIni(dossier_.filePath(QStringLiteral("Tessaron.ini"))).LireBooleen("Tessaron", "PleinEcran", false),
                 true);
    }

    // Un second clic sur l'icône pendant l'invite du mot de passe n'ouvre pas une seconde invite.
    void uneSeuleInviteDeRestauration() {
        // A startup password makes Reduire(true) a protected minimize, so Restaurer has to ask for
        // the password. The automaton answers each modal window. The input dialog handler counts
        // prompts, calls Restaurer again while the prompt is still open, types the password and
        // accepts. A count of 1 shows that the nested Restaurer opened no second prompt.
        TForm1& f = *fenetre_;
        f.Etat().MotDePasseDemarrage = "secret";
        f.Reduire(true);
        int invites = 0;
        Automate automate;
        // Any other modal window is declined by returning false. The test then expects inattendues
        // to stay empty.
        automate.repondre = [&](QWidget* modale) {
            auto* invite = qobject_cast<QInputDialog*>(modale);
            if (!invite) return false;
            ++invites;
            f.Restaurer(); // le clic sur l'icône, pendant que l'invite attend
            invite->setTextValue(QStringLiteral("secret"));
            invite->accept();
            return true;
        };
        f.Restaurer();
        QCOMPARE(invites, 1);
        QCOMPARE(automate.inattendues, QStringList());
        QVERIFY(!f.ReduitProtege());
        QTRY_VERIFY(f.isVisible());
    }

    // La commande du client de messagerie du fichier passe avant celle du bureau ; la visionneuse
    // a son aide.
    void messagerDuFichierEtAideDeLaVisionneuse() {
        // The first window has a Messager key in its ini, and that command wins over the desktop
        // client set afterwards. The second window has no such key, so the desktop executable is
        // used. Each call to ouvrir replaces the previous window.
        ouvrir("[Tessaron]\r\nRecenseDemar=0\r\nMessager=/opt/courrier/lancer --nouveau\r\n");
        ClientMessagerie bureau;
        bureau.executable = "/usr/bin/autre";
        fenetre_->DefinirClientMessagerie(bureau);
        QCOMPARE(fenetre_->CommandeMessagerie(), std::string("/opt/courrier/lancer --nouveau"));
        ouvrir("[Tessaron]\r\nRecenseDemar=0\r\n");
        fenetre_->DefinirClientMessagerie(bureau);
        QCOMPARE(fenetre_->CommandeMessagerie(), std::string("/usr/bin/autre"));
        QVERIFY(fenetre_->Visionneuse()->SurAide);
    }

    // Entering sleep marks the engine busy and writes one history line. Leaving sleep clears the
    // flag and writes a second line.
    void veilleSuspendEtReprend() {
        TForm1& f = *fenetre_;
        f.ChangementVeille(true);
        QVERIFY(f.Etat().MoteurOccupe);
        QCOMPARE(historique0(), QStringLiteral(" Mise en veille : interrogation des boîtes suspendue"));
        f.ChangementVeille(false);
        QVERIFY(!f.Etat().MoteurOccupe);
        QCOMPARE(historique0(), QStringLiteral(" Sortie de veille : reprise de l'interrogation des boîtes"));
    }
};

QTEST_MAIN(TestCommandesFenetre)
#include "test_commandes_fenetre.moc"
