// Filtres créés depuis les messages, de bout en bout contre le Dovecot de test : le bouton Ami
// de la fenêtre d'interception crée un ami qui laisse passer le message suivant du même
// expéditeur ; « Ajoute l'expéditeur » quitté sur Rejeter supprime le message du serveur et
// compte ce premier rejet sur le nouveau filtre.
#include "AutomateModales.h"
#include "DossierEssai.h"
#include "ServeursTest.h"
#include "dialogues/Tessaron7.h"
#include "donnees/Chaines.h"
#include "donnees/FichierIni.h"
#include "donnees/MotDePasse.h"
#include "filtres/Tessaron6.h"
#include "moteur/pop3/ClientPop3.h"
#include "principal/Tessaron1.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <functional>

namespace {

// Builds a minimal raw message with CRLF line ends. Return-Path and From both carry the sender,
// and the blank line separates the headers from a one-line body.
std::string message(const std::string& from, const std::string& sujet) {
    return "Return-Path: <" + from + ">\r\nFrom: " + from + "\r\nTo: moi@ici.test\r\nSubject: " + sujet +
           "\r\nDate: Wed, 9 Dec 2026 23:55:04 +0100\r\n\r\ncorps\r\n";
}

} // namespace

// Slots run against live test servers and share the fixture below; init makes a fresh directory
// and cleanup tears it down.
class TestFiltresBoutABout : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dossier_; // un dossier de données par essai
    // cleanup resets the window before the directory, so the window never outlives its data files.
    std::unique_ptr<TForm1> fenetre_;

    // Writes Tessaron.ini through FichierIni and the sender list Tessaron.rej as raw bytes, then
    // builds and shows the window and runs DemarrageSuite. The mailbox section is named "Boite
    // <user>", and its password is stored through BrouillePasse. The inner block ends the
    // FichierIni before the window is built.
    void ouvrir(const std::string& utilisateur, const QByteArray& listeExpediteurs) {
        {
            FichierIni ini(dossier_->filePath(QStringLiteral("Tessaron.ini")));
            ini.EcrireEntier("Tessaron", "RecenseDemar", 0);
            ini.EcrireEntier("Tessaron", "TestInternet", 0);
            ini.EcrireEntier("Tessaron", "VerifVersionDemar", 0);
            ini.EcrireTexte("Tessaron", "Version", kVersionProgramme);
            const std::string section = "Boite " + utilisateur;
            ini.EcrireTexte(section, "Pop3ID", utilisateur);
            ini.EcrireTexte(section, "Pop3Mail", "127.0.0.1");
            ini.EcrireTexte(section, "Pop3Mdp", BrouillePasse(ServeursTest::MotDePasse(utilisateur)));
            ini.EcrireEntier(section, "POP3Port", ServeursTest::PortPop3());
            ini.EcrireEntier(section, "Intervalle", 0);
            ini.EcrireEntier(section, "TimeOut", 10);
        }
        QFile rej(dossier_->filePath(QStringLiteral("Tessaron.rej")));
        // QVERIFY returns from ouvrir only, so the calling slot goes on unless it checks for
        // failure itself.
        QVERIFY(rej.open(QIODevice::WriteOnly));
        rej.write(listeExpediteurs);
        rej.close();
        fenetre_ = std::make_unique<TForm1>(DossierEssai(*dossier_, QByteArray()));
        fenetre_->show();
        QVERIFY(QTest::qWaitForWindowExposed(fenetre_.get()));
        fenetre_->DemarrageSuite();
    }

    // Runs one check at once by calling the engine's timer handler directly, with origin MenuBoite
    // and argument 0.
    void interroger() { fenetre_->Moteur().Timer1Timer(OrigineScrutation::MenuBoite, 0); }

    // Exact, case-sensitive match on Motif; returns the first match or nullptr. The pointer refers
    // into the live list and is only valid until that list changes.
    const structFiltre* filtre(const std::string& motif) const {
        for (const structFiltre& f : fenetre_->Etat().Listes.ListeExpediteurs.Lignes())
            if (f.Motif == motif) return &f;
        return nullptr;
    }

private slots:
    void init() {
        // Without the test servers, every slot is skipped before any directory is made.
        if (!ServeursTest::Disponibles()) QSKIP("serveurs de test non lancés (TESSARON_SERVEURS)");
        dossier_ = std::make_unique<QTemporaryDir>();
    }
    void cleanup() {
        fenetre_.reset();
        dossier_.reset();
    }

    void amiDeLInterceptionAccepteLeMessageSuivant() {
        const std::string u = ServeursTest::Utilisateur(39);
        ServeursTest::ViderBoite(u);
        ServeursTest::DeposerBrut(u, message("Vendeur@Promo.test", "offre du jour"));
        ouvrir(u, "\xB6promo.test,g,N ,,R\r\n");
        int interceptions = 0;
        Automate automate;
        automate.repondre = [&](QWidget* modale) {
            if (auto* f7 = qobject_cast<TForm7*>(modale)) {
                ++interceptions;
                f7->BoutonAmi()->click();
                return true;
            }
            if (auto* f6 = qobject_cast<TForm6*>(modale)) {
                if (f6->Motif()->text() != QStringLiteral("vendeur@promo.test")) return false;
                f6->BoutonOk()->click();
                return true;
            }
            return false;
        };
        interroger();
        QCOMPARE(automate.inattendues, QStringList());
        QCOMPARE(interceptions, 1);
        const structFiltre* ami = filtre("vendeur@promo.test");
        QVERIFY(ami);
        QVERIFY(ami->Ami);
        QVERIFY(fenetre_->Etat().Listes.ListeExpediteurs.Modifiee);
        QCOMPARE(fenetre_->Messages().Nombre(), 1); // gardé : le bouton Ami garde le message

        // Le message suivant du même expéditeur passe sans interception.
        ServeursTest::DeposerBrut(u, message("Vendeur@Promo.test", "seconde offre"));
        // The second check must not raise the interception window again (still one), and both
        // messages are now listed.
        interroger();
        QCOMPARE(automate.inattendues, QStringList());
        QCOMPARE(interceptions, 1);
        QCOMPARE(fenetre_->Messages().Nombre(), 2);
    }

    // The server's order is not assumed, so the loop finds the row whose subject is "affaire".
    // QVERIFY2 prints row 0's subject if none matches.
    void ajouterLExpediteurRejetteLeMessageEtLeCompte() {
        const std::string u = ServeursTest::Utilisateur(44);
        ServeursTest::ViderBoite(u);
        ServeursTest::DeposerBrut(u, message("Camelot@Marche.test", "affaire"));
        ServeursTest::DeposerBrut(u, message("ami@ici.test", "bonjour"));
        ouvrir(u, "");
        interroger();
        QCOMPARE(fenetre_->Messages().Nombre(), 2);
        int ligne = -1;
        for (int i = 0; i < 2; ++i)
            if (fenetre_->Messages().Ligne(i).Colonnes[ColSujet] == "affaire") ligne = i;
        QVERIFY2(ligne >= 0, fenetre_->Messages().Ligne(0).Colonnes[ColSujet].c_str());

        QStringList questions;
        Automate automate;
        // The editor is confirmed as is, and each message box has its text recorded and is
        // answered Yes.
        automate.repondre = [&](QWidget* modale) {
            if (auto* f6 = qobject_cast<TForm6*>(modale)) {
                if (f6->Motif()->text() != QStringLiteral("camelot@marche.test")) return false;
                f6->BoutonOk()->click(); // "Rejeter (spam)" est choisi d'office
                return true;
            }
            if (auto* boite = qobject_cast<QMessageBox*>(modale)) {
                questions << boite->text();
                boite->button(QMessageBox::Yes)->click();
                return true;
            }
            return false;
        };
        QTreeView* liste = fenetre_->ListeMessages();
        liste->setFocus();
        liste->selectionModel()->select(liste->model()->index(ligne, 0),
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Ctrl+J acts on the selected row, which is why the list gets focus and exactly that row
        // is selected first.
        QTest::keyClick(liste, Qt::Key_J, Qt::ControlModifier);
        QCOMPARE(automate.inattendues, QStringList());
        // One deletion question for exactly one message; a different count or a second box fails
        // here.
        QCOMPARE(questions, QStringList{QStringLiteral("Supprimer DEFINITIVEMENT 1 message du serveur ?")});
        const structFiltre* nouveau = filtre("camelot@marche.test");
        QVERIFY(nouveau);
        QVERIFY(!nouveau->Ami);
        // Effectues is held as text, and "1" is the rejection of the message the filter was
        // created from.
        QCOMPARE(nouveau->Effectues, std::string("1"));
        // Le message a quitté le serveur ; l'autre reste, renuméroté.
        QTRY_COMPARE(fenetre_->Messages().Nombre(), 1);
        QCOMPARE(fenetre_->Messages().Ligne(0).Colonnes[ColSujet], std::string("bonjour"));
    }

    // Le bouton d'arrêt de la fenêtre d'interception coupe la relève comme la bascule de la
    // fenêtre (légende, entrée du menu, bouton) ; la relève remise en marche (F8) le relâche, et
    // l'interrogation programmée suivante examine de nouveau tous les messages.
    void arretDepuisLInterceptionPuisReprise() {
        const std::string u = ServeursTest::Utilisateur(49);
        ServeursTest::ViderBoite(u);
        ServeursTest::DeposerBrut(u, message("vendeur@spam.test", "douteux"));
        ServeursTest::DeposerBrut(u, message("ami@ici.test", "apres"));
        ouvrir(u, "\xB6spam.test,d,N ,,R\r\n");
        // The client of mailbox row 0 is passed to the engine so the check runs as a scheduled one
        // (Minuteur, -1).
        ClientPop3* client = fenetre_->Boites().BoiteDeLigne(0)->Client;
        QString legendePendant, entreePendant;
        bool boutonPendant = true;
        Automate automate;
        // While the interception window is still open, the automate clicks its stop button,
        // records the main window's title, menu entry and toggle button, then clicks Garder. Other
        // modals are not answered.
        automate.repondre = [&](QWidget* modale) {
            auto* f7 = qobject_cast<TForm7*>(modale);
            if (!f7) return false;
            QTest::mouseClick(f7->BoutonArret(), Qt::LeftButton);
            legendePendant = fenetre_->windowTitle();
            entreePendant = fenetre_->EntreeScrutation()->text();
            boutonPendant = fenetre_->BoutonScrutation()->isChecked();
            QTest::mouseClick(f7->BoutonGarder(), Qt::LeftButton);
            return true;
        };
        fenetre_->Moteur().Timer1Timer(OrigineScrutation::Minuteur, -1, client);
        QCOMPARE(automate.inattendues, QStringList());
        // During the stop, the title gains the ChaineQ(1110) suffix, the menu entry reads
        // ChaineQ(1054) and the toggle button is released.
        QCOMPARE(legendePendant, QStringLiteral("Tessaron") + ChaineQ(1110));
        QCOMPARE(entreePendant, ChaineQ(1054));
        QVERIFY(!boutonPendant);
        QVERIFY(!fenetre_->ScrutationActive());
        // The stop button stays pressed after the interception window closes, until checking
        // resumes.
        QVERIFY(fenetre_->FenetreInterception()->ArretEnfonce());

        // F8 : la relève repart et le bouton d'arrêt est relâché.
        fenetre_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fenetre_.get()));
        QTest::keyClick(fenetre_.get(), Qt::Key_F8);
        QVERIFY(fenetre_->ScrutationActive());
        QVERIFY(!fenetre_->FenetreInterception()->ArretEnfonce());
        QCOMPARE(fenetre_->windowTitle(), QStringLiteral("Tessaron"));
        ServeursTest::DeposerBrut(u, message("autre@ici.test", "ensuite"));
        // The next scheduled check must list all three messages: "douteux" was kept by Garder.
        // Subjects are sorted because the list order is not part of the check.
        fenetre_->Moteur().Timer1Timer(OrigineScrutation::Minuteur, -1, client);
        QCOMPARE(automate.inattendues, QStringList());
        QStringList sujets;
        for (int i = 0; i < fenetre_->Messages().Nombre(); ++i)
            sujets << QString::fromStdString(fenetre_->Messages().Ligne(i).Colonnes[ColSujet]);
        sujets.sort();
        QCOMPARE(sujets, (QStringList{"apres", "douteux", "ensuite"}));
    }

    // Pendant que l'éditeur attend, une interrogation retire de la liste une ligne au-dessus du
    // message choisi : c'est bien ce message qui est supprimé, pas celui qui a pris son rang. Et
    // la liste des filtres retriée pendant la question : le "1" va au filtre créé.
    void ajouterLExpediteurQuandUneLigneQuitteLaListePendantLEditeur() {
        const std::string u = ServeursTest::Utilisateur(48);
        ServeursTest::ViderBoite(u);
        // DeposerBrut returns the server-side name of the first message, so it can be removed
        // later from the automate.
        const std::string premier = ServeursTest::DeposerBrut(u, message("premier@ici.test", "premier"));
        ServeursTest::DeposerBrut(u, message("Camelot@Marche.test", "affaire"));
        ServeursTest::DeposerBrut(u, message("voisin@ici.test", "voisin"));
        // The list starts with one unrelated filter whose count is "5", so a count written to the
        // wrong line would show.
        ouvrir(u, "zzz@dernier.test, , ,5,A\r\n");
        interroger();
        QCOMPARE(fenetre_->Messages().Nombre(), 3);
        QCOMPARE(fenetre_->Messages().Ligne(1).Colonnes[ColSujet], std::string("affaire"));

        Automate automate;
        // While the editor is open, the first message is removed and the box is checked again,
        // which moves "affaire" from row 1 to row 0. While the question is open, the filter lines
        // are reversed, so their indexes no longer match.
        automate.repondre = [&](QWidget* modale) {
            if (auto* f6 = qobject_cast<TForm6*>(modale)) {
                ServeursTest::RetirerMessage(u, premier);
                interroger();
                f6->BoutonOk()->click();
                return true;
            }
            if (auto* boite = qobject_cast<QMessageBox*>(modale)) {
                auto& lignes = fenetre_->Etat().Listes.ListeExpediteurs.Modifier();
                std::reverse(lignes.begin(), lignes.end());
                boite->button(QMessageBox::Yes)->click();
                return true;
            }
            return false;
        };
        QTreeView* liste = fenetre_->ListeMessages();
        liste->setFocus();
        liste->selectionModel()->select(liste->model()->index(1, 0),
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QTest::keyClick(liste, Qt::Key_J, Qt::ControlModifier);
        QCOMPARE(automate.inattendues, QStringList());
        // "premier" left the server and "affaire" was deleted, so only "voisin" remains. The
        // unrelated filter must still read "5".
        QTRY_COMPARE(fenetre_->Messages().Nombre(), 1);
        QCOMPARE(fenetre_->Messages().Ligne(0).Colonnes[ColSujet], std::string("voisin"));
        const structFiltre* nouveau = filtre("camelot@marche.test");
        QVERIFY(nouveau);
        QCOMPARE(nouveau->Effectues, std::string("1"));
        QCOMPARE(filtre("zzz@dernier.test")->Effectues, std::string("5"));
    }
};

QTEST_MAIN(TestFiltresBoutABout)
#include "test_filtres_bout_a_bout.moc"
