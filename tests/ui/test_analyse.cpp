// Fenêtre d'analyse du contenu d'un message : contrôles et textes ; de bout en bout contre le
// serveur de test, ouverte par Ctrl+N, le menu ou la visionneuse : zip dans un zip, zip
// illisible, arrêt d'un grand téléchargement (fermeture refusée pendant ce temps), APOP, ligne
// périmée et liste rafraîchie, refus pendant une interrogation, message trop grand.
#include "../unit/test_analyse_fabrique.h"
#include "DossierEssai.h"
#include "InterfaceEnregistree.h"
#include "ServeursTest.h"
#include "dialogues/Tessaron3.h"
#include "dialogues/Tessaron8.h"
#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"
#include "donnees/FichierIni.h"
#include "donnees/MotDePasse.h"
#include "moteur/entete/FormaterEntier.h"
#include "principal/Tessaron1.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <functional>

namespace {

// Records one message box that the analysis window would have shown. The hook installed in ouvrir
// captures it here instead of displaying it, so tests can check its icon, title and text
// afterwards.
struct BoiteVue {
    QMessageBox::Icon icone;
    QString titre;
    QString texte;
};

// Collects the texts of the five columns of top-level row `rang`. If the row does not exist, the
// list stays empty, so a comparison with five expected texts fails instead of dereferencing null.
QStringList ligne(const TForm8& f, int rang) {
    QStringList textes;
    const QTreeWidgetItem* element = f.ListView1()->topLevelItem(rang);
    for (int c = 0; element && c < 5; ++c)
        textes << element->text(c);
    return textes;
}

// Builds the expected columns of a row for a file found inside a zip: no block number,
// ChaineQ(8012) as content, no type, then the name and size. The tests prefix the name with one
// '>' per level of nesting, as in "> dedans.zip" and ">> b.txt".
QStringList entree(const QString& fichier, const QString& taille) {
    return {QString(), ChaineQ(8012), QString(), fichier, taille};
}

// Builds a minimal raw mail with CRLF line ends, where the blank line separates headers from body.
// It has no MIME headers, so the analysis finds no parts in it.
std::string message(const std::string& sujet, const std::string& corps = "corps\r\n") {
    return "From: andre@exemple.test\r\nTo: eloise@exemple.test\r\nSubject: " + sujet + "\r\n\r\n" + corps;
}

} // namespace

// Each slot gets a fresh temporary directory from init. Tests that need the POP3 test servers skip
// when they are absent. cleanup destroys the main window before the directory it was built on.
class TestAnalyse : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dossier_;
    std::unique_ptr<TForm1> fenetre_;
    // Filled only through the Message hook installed in ouvrir, and cleared by init.
    std::vector<BoiteVue> boites_; // boîtes de message de la fenêtre d'analyse

    // Writes the settings file for a single mailbox pointing at the local test server, then builds
    // and starts the main window on that directory. The inner block ends the FichierIni object's
    // life before TForm1 is constructed on the same file.
    void ouvrir(const std::string& utilisateur, bool apop = false) {
        {
            FichierIni ini(dossier_->filePath(QStringLiteral("Tessaron.ini")));
            ini.EcrireEntier("Tessaron", "RecenseDemar", 0);
            ini.EcrireEntier("Tessaron", "TestInternet", 0);
            ini.EcrireEntier("Tessaron", "VerifVersionDemar", 0);
            ini.EcrireTexte("Tessaron", "Version", kVersionProgramme);
            const std::string section = "Boite " + utilisateur;
            ini.EcrireTexte(section, "Pop3ID", utilisateur);
            ini.EcrireTexte(section, "Pop3Mail", "127.0.0.1");
            // The password is stored in the scrambled form produced by BrouillePasse, not in
            // clear.
            ini.EcrireTexte(section, "Pop3Mdp", BrouillePasse(ServeursTest::MotDePasse(utilisateur)));
            ini.EcrireEntier(section, "POP3Port", ServeursTest::PortPop3());
            ini.EcrireBooleen(section, "Pop3APOP", apop);
            ini.EcrireEntier(section, "Intervalle", 0);
            ini.EcrireEntier(section, "TimeOut", 10);
        }
        fenetre_ = std::make_unique<TForm1>(DossierEssai(*dossier_, QByteArray()));
        fenetre_->show();
        // A failing QVERIFY here returns only from this helper, not from the calling test.
        QVERIFY(QTest::qWaitForWindowExposed(fenetre_.get()));
        // DemarrageSuite is called only once the window is exposed.
        fenetre_->DemarrageSuite();
        // Installed after startup so that every box the analysis window raises is recorded rather
        // than shown modally, which would block the test.
        analyse().Message = [this](QMessageBox::Icon icone, const QString& titre, const QString& texte) {
            boites_.push_back({icone, titre, texte});
        };
    }

    // Dépose les messages, ouvre la fenêtre sur le compte, interroge et choisit le premier.
    void preparer(int compte, const std::vector<std::string>& contenus, bool apop = false) {
        const std::string u = ServeursTest::Utilisateur(compte);
        // Emptying the mailbox first makes the message count depend only on the messages deposited
        // here.
        ServeursTest::ViderBoite(u);
        for (const std::string& c : contenus)
            noms_.push_back(ServeursTest::DeposerBrut(u, c));
        ouvrir(u, apop);
        interroger();
        QCOMPARE(fenetre_->Messages().Nombre(), static_cast<int>(contenus.size()));
        // Row 0 of the list is not necessarily the first deposited message;
        // lignePerimeePuisListeRafraichie looks the row up by subject for that reason.
        choisir(0);
    }

    // Runs the poll handler directly, with the menu as its origin. Callers check the message count
    // right after it returns.
    void interroger() { fenetre_->Moteur().Timer1Timer(OrigineScrutation::MenuBoite, 0); }

    // Gives the list focus so that keyboard shortcuts such as Ctrl+N reach it, and makes the row
    // current with the whole row selected.
    void choisir(int rang) {
        QTreeView* liste = fenetre_->ListeMessages();
        liste->setFocus();
        liste->selectionModel()->setCurrentIndex(
            liste->model()->index(rang, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    TForm8& analyse() { return *fenetre_->FenetreAnalyse(); }

    // Ouvre l'analyse par `ouvrirAnalyse` et exécute `action` dans sa boucle modale ; la fenêtre
    // est fermée ensuite si elle est encore ouverte, et une garde la ferme si tout reste bloqué.
    void pendantAnalyse(const std::function<void()>& ouvrirAnalyse,
                        const std::function<void(TForm8&)>& action) {
        // The zero-delay timer fires only once an event loop runs, which here is the modal loop
        // entered by ouvrirAnalyse. So `action` runs while the dialog is open.
        TForm8& f = analyse();
        bool faite = false;
        QTimer::singleShot(0, &f, [&] {
            action(f);
            // If a check inside `action` fails, the lambda returns early. `faite` then stays false
            // and the dialog stays open until the guard fires.
            faite = true;
            if (f.isVisible()) f.reject();
        });
        // After 60 seconds the guard records a failure and ends the modal loop with
        // done(Rejected), so ouvrirAnalyse returns and the test can finish.
        QTimer garde;
        garde.setSingleShot(true);
        connect(&garde, &QTimer::timeout, &f, [&f] {
            QTest::qFail("la fenêtre d'analyse est restée ouverte", __FILE__, __LINE__);
            f.done(QDialog::Rejected);
        });
        garde.start(60000);
        ouvrirAnalyse();
        QVERIFY(faite);
        QVERIFY(!f.isVisible());
    }

    // Goes through the keyboard shortcut on the message list, the same path a user takes.
    void parCtrlN() { QTest::keyClick(fenetre_->ListeMessages(), Qt::Key_N, Qt::ControlModifier); }

    std::vector<std::string> noms_;

private slots:
    // Runs before each test slot: a new temporary directory and no leftover boxes or message
    // names.
    void init() {
        dossier_ = std::make_unique<QTemporaryDir>();
        boites_.clear();
        noms_.clear();
    }
    // Runs after each slot; the window goes before the directory.
    void cleanup() {
        fenetre_.reset();
        dossier_.reset();
    }

    // Builds the analysis dialog on its own, with an empty engine context and no server, to check
    // only static texts, colours, fonts, buttons and column layout.
    void controlesEtTextes() {
        EtatProgramme etat;
        StockBoites boites;
        StockMessages messages;
        InterfaceEnregistree ui;
        ContexteMoteur contexte{etat, boites, messages, ui};
        TForm8 f(contexte);
        int aides = 0;
        f.SurAide = [&] { ++aides; };
        QCOMPARE(f.windowTitle(), QStringLiteral("Tessaron - Analyse du contenu d'un message"));
        QCOMPARE(f.Avertissement()->text(),
                 QStringLiteral(
                     "Il n'est pas prudent de procéder à l'analyse d'un message sans anti-virus à jour. "
                     "Consultez l'aide"));
        QCOMPARE(f.Duree()->text(),
                 QStringLiteral("Cette opération peut prendre un certain temps selon votre "
                                "accès Internet et la taille du message"));
        // Both warning labels must be drawn in red.
        for (QLabel* rouge : {f.Avertissement(), f.Duree()})
            QCOMPARE(rouge->palette().color(QPalette::WindowText), QColor(Qt::red));
        for (QLabel* valeur : {f.LblExpediteur(), f.LblSujet(), f.LblTaille()})
            QVERIFY(valeur->font().bold());
        QCOMPARE(f.BoutonAnalyser()->text(), QStringLiteral("&Analyser"));
        QVERIFY(f.BoutonAnalyser()->isDefault());
        QCOMPARE(f.BtnStop()->text(), QStringLiteral("&Stop !"));
        QVERIFY(!f.BtnStop()->isEnabled());
        QCOMPARE(f.Button1()->text(), QStringLiteral("&Fermer"));
        QCOMPARE(f.Button1()->toolTip(), QStringLiteral("<Echap> = Fermer"));
        QCOMPARE(f.BtnAide()->toolTip(), QStringLiteral("<F1> = Aide"));
        QTreeWidgetItem* entetes = f.ListView1()->headerItem();
        QStringList titres;
        for (int c = 0; c < 5; ++c)
            titres << entetes->text(c);
        QCOMPARE(titres, (QStringList{"Bloc N°", "Contenu", "Type", "Fichier attaché", "Taille"}));
        // 130 pixels au moins, assez pour ses textes dans la police de la liste.
        QVERIFY(f.ListView1()->columnWidth(1) >= 130);
        const QFontMetrics mesure(f.ListView1()->font());
        for (int texte : {8004, 8012})
            QVERIFY(f.ListView1()->columnWidth(1) > mesure.horizontalAdvance(ChaineQ(texte)));
        QCOMPARE(f.ListView1()->columnWidth(2), 80);
        QCOMPARE(f.ListView1()->columnWidth(3), 195);
        QCOMPARE(f.ListView1()->columnWidth(4), 60);
        // The size column header is right-aligned, like the size cells.
        QVERIFY(entetes->textAlignment(4) & Qt::AlignRight);

        // The dialog is shown because visibility checks need it: the progress bar stays hidden
        // until a download starts, while the status bar is always visible.
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QVERIFY(!f.ProgressBar1()->isVisible());
        QVERIFY(f.StatusBar1()->isVisible());
        QTest::keyClick(&f, Qt::Key_F1);
        QTest::mouseClick(f.BtnAide(), Qt::LeftButton);
        // F1 and the help button each call SurAide once, giving 2.
        QCOMPARE(aides, 2);
        QTest::keyClick(&f, Qt::Key_Escape);
        QVERIFY(!f.isVisible());
    }

    void zipDansUnZipParCtrlN() {
        if (!ServeursTest::Disponibles()) QSKIP("serveurs de test non lancés (TESSARON_SERVEURS)");
        // The outer archive holds a text file and an inner zip, which tests nesting on two levels.
        const std::string dedans = fabrique::Zip({{"b.txt", "bb"}});
        const std::string archive = fabrique::Zip({{"lisez.txt", "l"}, {"dedans.zip", dedans}});
        preparer(67, {fabrique::Multipart({{"Content-Type: text/plain\r\n", "texte\r\n"},
                                           {"Content-Type: text/html\r\n", "<p>html</p>\r\n"},
                                           fabrique::BlocZip("pj.zip", archive)})});
        const LigneMessage& m = fenetre_->Messages().Ligne(0);
        bool pendant = false;
        pendantAnalyse(
            [this] { parCtrlN(); },
            [&](TForm8& f) {
                QCOMPARE(f.LblExpediteur()->text(), depuisCp1252(m.Colonnes[ColExpediteur]));
                QCOMPARE(f.LblSujet()->text(), QStringLiteral("pieces"));
                QCOMPARE(f.LblTaille()->text(), depuisCp1252(m.Colonnes[ColTaille]));
                QCOMPARE(f.ListView1()->topLevelItemCount(), 0);
                // Initial focus is on the analysis button.
                QCOMPARE(f.focusWidget(), f.BoutonAnalyser());
                // Centrée sur la fenêtre principale.
                QVERIFY((f.frameGeometry().center() - fenetre_->frameGeometry().center()).manhattanLength() <
                        20);
                // La plateforme hors écran n'active pas d'elle-même la fenêtre modale.
                f.activateWindow();
                // The window is activated by hand first, so focus checks do not depend on the
                // platform.
                QVERIFY(QTest::qWaitFor([&f] { return f.isActiveWindow(); }));
                QCOMPARE(QApplication::focusWidget(), f.BoutonAnalyser());
                // Return triggers the default button. The analysis runs before keyClick returns,
                // since the checks that follow read its results.
                QTest::keyClick(&f, Qt::Key_Return); // bouton par défaut
                pendant = true;
                QCOMPARE(f.TexteEtat(), ChaineQ(8006));
                // There are six rows: the three MIME parts, then lisez.txt and dedans.zip from
                // pj.zip, then b.txt from inside dedans.zip.
                QCOMPARE(f.ListView1()->topLevelItemCount(), 6);
                // The size of the attachment uses "." as thousands separator; for example, 1000
                // becomes "1.000".
                const QString taille =
                    depuisCp1252(FormaterEntier(static_cast<long long>(archive.size()), "."));
                // The size excludes the trailing CRLF: "texte\r\n" is listed as 5 and
                // "<p>html</p>\r\n" as 11.
                QCOMPARE(ligne(f, 0), (QStringList{"1", "text/plain", "", "", "5"}));
                QCOMPARE(ligne(f, 1), (QStringList{"2", "text/html", "", "", "11"}));
                QCOMPARE(ligne(f, 2), (QStringList{"3", "application/zip", "attachment", "pj.zip", taille}));
                QCOMPARE(ligne(f, 3), entree("> lisez.txt", "1"));
                QCOMPARE(ligne(f, 4), entree("> dedans.zip", QString::number(dedans.size())));
                QCOMPARE(ligne(f, 5), entree(">> b.txt", "2"));
                // Only the attachment row carries an icon.
                QVERIFY(!f.ListView1()->topLevelItem(2)->icon(0).isNull());
                QVERIFY(f.ListView1()->topLevelItem(0)->icon(0).isNull());
                QVERIFY(f.ListView1()->topLevelItem(3)->textAlignment(4) & Qt::AlignRight);
                QVERIFY(!f.BtnStop()->isEnabled());
                QVERIFY(f.BoutonAnalyser()->isEnabled());
                QVERIFY(!f.ProgressBar1()->isVisible());
                // After the analysis the engine must be free again.
                QVERIFY(!fenetre_->Etat().MoteurOccupe);
                QTest::keyClick(&f, Qt::Key_Escape);
            });
        // `pendant` proves that the action got past the Return key.
        QVERIFY(pendant);
        QCOMPARE(boites_.size(), std::size_t(0));
        QVERIFY(!QApplication::overrideCursor());
        // Rien n'a quitté le serveur.
        interroger();
        QCOMPARE(fenetre_->Messages().Nombre(), 1);
    }

    // L'entrée du menu de la liste est active pour une ligne et ouvre l'analyse.
    void entreeDuMenu() {
        if (!ServeursTest::Disponibles()) QSKIP("serveurs de test non lancés (TESSARON_SERVEURS)");
        preparer(74, {message("menu")});
        bool ouverte = false;
        // This fires inside the context menu's own event loop. It finds the entry by its text, and
        // a nested zero-delay timer on the analysis dialog runs inside the dialog's modal loop to
        // record visibility and close it.
        QTimer::singleShot(0, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            QAction* choisie = nullptr;
            for (QAction* a : menu->actions())
                if (a->text() == QStringLiteral("Analyse ce message (pièces jointes)")) choisie = a;
            QVERIFY(choisie);
            QVERIFY(choisie->isEnabled());
            QCOMPARE(choisie->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
            QTimer::singleShot(0, &analyse(), [&] {
                ouverte = analyse().isVisible();
                analyse().reject();
            });
            choisie->trigger();
            menu->close();
        });
        QTreeView* liste = fenetre_->ListeMessages();
        // The signal is emitted directly at the centre of cell (0, 1) instead of simulating a
        // right click.
        emit liste->customContextMenuRequested(liste->visualRect(liste->model()->index(0, 1)).center());
        QVERIFY(ouverte);
    }

    void zipIllisibleUnAvisEtLaSuite() {
        if (!ServeursTest::Disponibles()) QSKIP("serveurs de test non lancés (TESSARON_SERVEURS)");
        // "pas une archive" is 15 bytes long, hence the size "15" in the first row.
        preparer(68, {fabrique::Multipart({fabrique::BlocZip("casse.zip", "pas une archive"),
                                           {"Content-Type: text/plain\r\n", "apres\r\n"}})});
        pendantAnalyse(
            [this] { parCtrlN(); },
            [&](TForm8& f) {
                f.BoutonAnalyserClick();
                QCOMPARE(f.ListView1()->topLevelItemCount(), 3);
                QCOMPARE(ligne(f, 0), (QStringList{"1", "application/zip", "attachment", "casse.zip", "15"}));
                QTreeWidgetItem* avis = f.ListView1()->topLevelItem(1);
                QCOMPARE(avis->text(0), QStringLiteral("Impossible de dézipper 'casse.zip' (erreur zip 19 : "
                                                       "Not a zip archive)"));
                // The notice row spans all columns and sits between the broken zip and the next
                // part. Block numbering continues at 2 after it.
                QVERIFY(avis->isFirstColumnSpanned());
                QCOMPARE(ligne(f, 2), (QStringList{"2", "text/plain", "", "", "5"}));
                QCOMPARE(f.TexteEtat(), ChaineQ(8006));
            });
        // A broken archive yields a notice row in the list, not a message box.
        QCOMPARE(boites_.size(), std::size_t(0)); // pas de boîte de message pour l'archive
    }

    // Pendant le téléchargement d'un grand message : "&Stop !" actif, barre de progression
    // montrée, interrogations bloquées, fermeture refusée (Échap, croix, "&Fermer") ; "&Stop !"
    // l'arrête, la liste ne montre que "Aucun attachement trouvé" et le message reste.
    void arretDUnGrandMessageEtFermetureRefusee() {
        if (!ServeursTest::Disponibles()) QSKIP("serveurs de test non lancés (TESSARON_SERVEURS)");
        std::string corps;
        // 80000 lines of 76 letters plus CRLF, 78 bytes each, give 6,240,000 bytes. That is why
        // the progress maximum is expected above 6000000.
        for (int i = 0; i < 80000; ++i)
            corps += std::string(76, static_cast<char>('a' + i % 26)) + "\r\n";
        preparer(69, {message("grand", corps)});
        bool vu = false, occupe = false, progression = false, resteOuverte = false;
        pendantAnalyse([this] { parCtrlN(); },
                       [&](TForm8& f) {
                           QTimer surveillant;
                           surveillant.setInterval(0);
                           // With a zero interval, this runs on every pass of the event loop
                           // during the download. It acts once, as soon as loading is under way
                           // and Stop is enabled.
                           connect(&surveillant, &QTimer::timeout, &f, [&] {
                               if (!f.ChargementEnCours() || !f.BtnStop()->isEnabled()) return;
                               surveillant.stop();
                               vu = true;
                               occupe = fenetre_->Etat().MoteurOccupe;
                               progression =
                                   f.ProgressBar1()->isVisible() && f.ProgressBar1()->maximum() > 6000000;
                               // Escape, close() and the Fermer button are all tried.
                               // `resteOuverte` records that none of them closed the dialog before
                               // Stop is clicked.
                               QTest::keyClick(&f, Qt::Key_Escape);
                               f.close();
                               f.Button1()->click();
                               resteOuverte = f.isVisible();
                               f.BtnStop()->click();
                           });
                           surveillant.start();
                           // The click returns only once the download has ended, here through
                           // Stop.
                           f.BoutonAnalyser()->click();
                           QCOMPARE(f.TexteEtat(), ChaineQ(8011));
                           QCOMPARE(f.ListView1()->topLevelItemCount(), 1);
                           QCOMPARE(ligne(f, 0), (QStringList{"", ChaineQ(8004), "", "", ""}));
                           QVERIFY(!f.BtnStop()->isEnabled());
                           QVERIFY(!f.ProgressBar1()->isVisible());
                           QVERIFY(f.BoutonAnalyser()->isEnabled());
                           QVERIFY(!fenetre_->Etat().MoteurOccupe);
                           QVERIFY(f.isVisible());
                       });
        QVERIFY(vu);
        QVERIFY(occupe);
        QVERIFY(progression);
        QVERIFY(resteOuverte);
        QCOMPARE(boites_.size(), std::size_t(0));
        // After Stop, the account's connection is closed.
        QVERIFY(!fenetre_->Boites().BoiteDeLigne(0)->Client->Connected());
        interroger();
        QCOMPARE(fenetre_->Messages().Nombre(), 1);
    }

    // Le bouton "&Analyser" de la visionneuse lance l'analyse dès l'ouverture ; boîte en APOP ;
    // un message sans MIME ne donne que "Aucun attachement trouvé".
    void depuisLaVisionneuseEnApop() {
        if (!ServeursTest::Disponibles()) QSKIP("serveurs de test non lancés (TESSARON_SERVEURS)");
        // The last argument enables APOP for this mailbox.
        preparer(70, {message("simple")}, true);
        QStringList lignes;
        QString etat;
        // La visionneuse n'est montrée qu'après la lecture du message : on attend qu'elle soit
        // la fenêtre modale, sans bloquer les attentes du réseau.
        TForm3* visionneuse = fenetre_->Visionneuse();
        QTimer surveillant;
        // The 20 ms polling lets the viewer's network waits run. It acts only once the viewer is
        // the active modal widget.
        surveillant.setInterval(20);
        connect(&surveillant, &QTimer::timeout, this, [&] {
            if (QApplication::activeModalWidget() != visionneuse) return;
            surveillant.stop();
            QTimer::singleShot(0, &analyse(), [&] {
                QVERIFY(QTest::qWaitFor([&] {
                    // The viewer's button starts the analysis on opening. The wait lasts until the
                    // state text is set, differs from ChaineQ(8003) and no loading is in progress.
                    return !analyse().TexteEtat().isEmpty() && analyse().TexteEtat() != ChaineQ(8003) &&
                           !analyse().ChargementEnCours();
                }));
                etat = analyse().TexteEtat();
                lignes = ligne(analyse(), 0);
                // The row count is appended as a sixth entry, so a single comparison checks both
                // the first row and the count.
                lignes << QString::number(analyse().ListView1()->topLevelItemCount());
                analyse().reject();
            });
            visionneuse->BoutonAnalyser()->click();
            visionneuse->reject();
        });
        surveillant.start();
        fenetre_->VoirMessageSelectionne(false);
        QCOMPARE(etat, ChaineQ(8006));
        QCOMPARE(lignes, (QStringList{"", ChaineQ(8004), "", "", "", "1"}));
        QCOMPARE(boites_.size(), std::size_t(0));
    }

    // Le message a quitté le serveur : "La liste va être rafraichie", la fenêtre se ferme et la
    // boîte est interrogée de nouveau.
    void lignePerimeePuisListeRafraichie() {
        if (!ServeursTest::Disponibles()) QSKIP("serveurs de test non lancés (TESSARON_SERVEURS)");
        preparer(71, {message("premier"), message("second")});
        // The row whose subject is "premier" is chosen, because the list order need not match the
        // deposit order. noms_[0] is that message's name on the server.
        const int premier = fenetre_->Messages().Ligne(0).Colonnes[ColSujet] == "premier" ? 0 : 1;
        choisir(premier);
        ServeursTest::RetirerMessage(ServeursTest::Utilisateur(71), noms_[0]);
        pendantAnalyse([this] { fenetre_->OuvrirAnalyse(true); },
                       [&](TForm8& f) { QVERIFY(QTest::qWaitFor([&f] { return !f.isVisible(); })); });
        QCOMPARE(boites_.size(), std::size_t(1));
        QCOMPARE(boites_[0].icone, QMessageBox::Warning);
        QCOMPARE(boites_[0].titre, ChaineQ(1076));
        QCOMPARE(boites_[0].texte, ChaineQ(1075));
        QVERIFY(!fenetre_->Etat().MoteurOccupe);
        QCOMPARE(fenetre_->Messages().Nombre(), 1);
        QCOMPARE(fenetre_->Messages().Ligne(0).Colonnes[ColSujet], std::string("second"));
        // After the refresh only "second" remains, and its caption is renumbered to "1".
        QCOMPARE(fenetre_->Messages().Ligne(0).Caption(), std::string("1"));
    }

    // "&Analyser" pendant une interrogation : "Une interrogation est en cours", sans icône, et rien
    // ne change.
    void refuseePendantUneInterrogation() {
        if (!ServeursTest::Disponibles()) QSKIP("serveurs de test non lancés (TESSARON_SERVEURS)");
        preparer(72, {message("interrogation")});
        pendantAnalyse([this] { parCtrlN(); },
                       [&](TForm8& f) {
                           bool listeActive = true;
                           // This timer fires inside the event loop that the poll runs while
                           // waiting on the network, so the click lands during the poll. The
                           // disabled message list confirms that the poll was running.
                           QTimer::singleShot(0, &f, [&] {
                               listeActive = fenetre_->ListeMessages()->isEnabled();
                               f.BoutonAnalyser()->click();
                           });
                           interroger(); // le clic arrive pendant l'interrogation
                           QVERIFY(!listeActive);
                           QCOMPARE(boites_.size(), std::size_t(1));
                           QCOMPARE(boites_[0].icone, QMessageBox::NoIcon);
                           QCOMPARE(boites_[0].titre, ChaineQ(8002));
                           QCOMPARE(boites_[0].texte, ChaineQ(8001));
                           QCOMPARE(f.ListView1()->topLevelItemCount(), 0);
                           // A refused analysis leaves the state text empty and the list
                           // untouched.
                           QCOMPARE(f.TexteEtat(), QString());
                           QVERIFY(f.BoutonAnalyser()->isEnabled());
                       });
        QVERIFY(!fenetre_->Etat().MoteurOccupe);
        QCOMPARE(fenetre_->Messages().Nombre(), 1);
    }

    void messageTropGrandRefuse() {
        if (!ServeursTest::Disponibles()) QSKIP("serveurs de test non lancés (TESSARON_SERVEURS)");
        preparer(73, {message("gros", std::string(5000, 'x') + "\r\n")});
        // The limit of 1000 is below the size of the 5002-byte body. It is set before the dialog
        // is opened.
        analyse().TailleMax = 1000;
        pendantAnalyse([this] { parCtrlN(); },
                       [&](TForm8& f) {
                           f.BoutonAnalyserClick();
                           QCOMPARE(f.TexteEtat(), ChaineQ(90872));
                           QCOMPARE(f.ListView1()->topLevelItemCount(), 0);
                       });
        QCOMPARE(boites_.size(), std::size_t(1));
        QCOMPARE(boites_[0].icone, QMessageBox::Warning);
        QVERIFY(boites_[0].texte.startsWith(ChaineQ(90860)));
        // The limit appears in the box text as "1.000", with the same thousands separator as the
        // list.
        QVERIFY(boites_[0].texte.contains(ChaineQ(90861) + QStringLiteral("1.000") + ChaineQ(90862)));
        QVERIFY(!fenetre_->Etat().MoteurOccupe);
    }
};

// Creates the application object and runs every private slot, with init and cleanup around each.
QTEST_MAIN(TestAnalyse)
#include "test_analyse.moc"
