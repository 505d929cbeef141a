// Fenêtre de restauration hors écran : listes, bouton de restauration selon l'onglet et la
// sélection, question avant de restaurer, issues réussie et ratée.
#include "dialogues/Tessaronrestaur.h"
#include "donnees/Chaines.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <map>

namespace {

using Contenus = std::map<QString, QByteArray>; // nom relatif -> octets

// Un dossier des données avec ses fichiers en service et quelques copies.
class Montage {
public:
    // Points the data folder at the temporary root with base name Tessaron, then writes an
    // in-service ini and rej plus backups under sauv: ini copy 1 and rej copies 1 and 3. Number 2
    // is left out on purpose, and the two other tabs get no files, so the empty-tab cases have
    // something to check.
    Montage() {
        dossier.dossier = racine.path();
        dossier.nomBase = QStringLiteral("Tessaron");
        ecrire({{QStringLiteral("Tessaron.ini"), "[Tessaron]\r\n"},
                {QStringLiteral("sauv/Tessaron.ini1"), "[Tessaron]\r\nNbFicSauv=3\r\n"},
                {QStringLiteral("Tessaron.rej"), "en service,R,N ,,R\r\n"},
                {QStringLiteral("sauv/Tessaron.rej1"), "version 1,R,N ,,R\r\n"},
                {QStringLiteral("sauv/Tessaron.rej3"), "version 3,R,N ,,R\r\n"}});
    }

    // Creates each file's parent folders first, so names like sauv/x work on a fresh root. Each
    // file is truncated and then written whole. A failed QVERIFY or QCOMPARE returns only from
    // this helper, so the remaining files are skipped and the calling test goes on with a failure
    // already recorded.
    void ecrire(const Contenus& fichiers) const {
        for (const auto& [nom, octets] : fichiers) {
            QDir().mkpath(QFileInfo(racine.filePath(nom)).absolutePath());
            QFile fichier(racine.filePath(nom));
            QVERIFY(fichier.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(fichier.write(octets), qint64(octets.size()));
        }
    }

    // Takes a snapshot of the root and the sauv folder, one level each, hidden files included.
    // Keys are relative paths such as sauv/Tessaron.rej1. std::map sorts its keys, so two
    // snapshots compare equal whatever order the listing returned. An unreadable file is stored as
    // a placeholder text instead of being dropped.
    Contenus contenus() const {
        Contenus resultat;
        // The empty string stands for the root itself.
        for (const QString& sous : {QString(), QStringLiteral("sauv")}) {
            const QDir ici(racine.filePath(sous));
            for (const QString& nom : ici.entryList(QDir::Files | QDir::Hidden)) {
                QFile fichier(ici.filePath(nom));
                resultat[sous.isEmpty() ? nom : sous + u'/' + nom] =
                    fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray("<illisible>");
            }
        }
        return resultat;
    }

    // The folder and everything written into it are removed when the Montage is destroyed.
    QTemporaryDir racine;
    DossierDonnees dossier;
};

// Returns the column-0 text of the top-level items, in display order.
QStringList noms(const QTreeWidget* liste) {
    QStringList resultat;
    for (int i = 0; i < liste->topLevelItemCount(); ++i)
        resultat << liste->topLevelItem(i)->text(0);
    return resultat;
}

// Switches the tab before choosing the row, because the tests show the restore button follows the
// current tab's selection. setCurrentItem also selects the row.
void choisir(TFormRestaur& f, int onglet, int ligne) {
    f.Onglets()->setCurrentIndex(onglet);
    f.Liste(onglet)->setCurrentItem(f.Liste(onglet)->topLevelItem(ligne));
}

// Quand une boîte de message modale s'ouvre, lui applique `action`. Une garde fait échouer
// l'essai si elle n'apparaît pas.
void quandBoite(QObject* contexte, std::function<void(QMessageBox*)> action) {
    // Polls every 10 ms instead of waiting once. The box opens inside the click that triggers it,
    // and its modal loop keeps running this timer. Parenting the timer to contexte ties its
    // lifetime to the dialog.
    auto* attente = new QTimer(contexte);
    // Gives the box 10 seconds (10000 ms) to appear, counted from when the watcher is armed.
    const QDeadlineTimer echeance(10000);
    QObject::connect(attente, &QTimer::timeout, contexte, [attente, echeance, action = std::move(action)] {
        if (auto* boite = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // Stops and releases the timer before running action, so a second tick cannot run
            // action again while the box is still open.
            attente->deleteLater();
            attente->stop();
            action(boite);
        } else if (echeance.hasExpired()) {
            attente->stop();
            // QFAIL returns only from this lambda; the failure is recorded and the waiting click
            // goes on.
            QFAIL("aucune boîte de message");
        }
    });
    attente->start(10);
}

} // namespace

class TestRestauration : public QObject {
    Q_OBJECT

private slots:
    void listesRempliesALaCreation() {
        Montage m;
        TFormRestaur f(m.dossier, 5, nullptr);
        QCOMPARE(f.Onglets()->count(), 4);
        QCOMPARE(noms(f.Liste(0)), QStringList{QStringLiteral("sauv/Tessaron.ini1")});
        QCOMPARE(noms(f.Liste(1)),
                 (QStringList{QStringLiteral("sauv/Tessaron.rej1"), QStringLiteral("sauv/Tessaron.rej3")}));
        QVERIFY(noms(f.Liste(2)).isEmpty());
        QVERIFY(noms(f.Liste(3)).isEmpty());
        // The second column shows the file's modification time in the dd/MM/yyyy HH:mm:ss format.
        QCOMPARE(f.Liste(1)->topLevelItem(0)->text(1),
                 QFileInfo(m.racine.filePath(QStringLiteral("sauv/Tessaron.rej1")))
                     .lastModified()
                     .toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
        // The folder label shows the sauv path with its trailing slash.
        QCOMPARE(f.Repertoire()->text(), m.racine.filePath(QStringLiteral("sauv/")));

        // Une copie faite ensuite n'apparaît qu'avec une nouvelle fenêtre.
        m.ecrire({{QStringLiteral("sauv/Tessaron.rjd1"), "x,A, ,R\r\n"}});
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QVERIFY(noms(f.Liste(3)).isEmpty());
        // A temporary dialog built in this expression reads the folder again and so sees the new
        // copy.
        QCOMPARE(noms(TFormRestaur(m.dossier, 5, nullptr).Liste(3)),
                 QStringList{QStringLiteral("sauv/Tessaron.rjd1")});
    }

    void boutonSelonOngletEtSelection() {
        Montage m;
        TFormRestaur f(m.dossier, 5, nullptr);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QPushButton* restaure = f.BoutonRestaure();
        QVERIFY(!restaure->isEnabled());

        // Uses a real click at the row's centre, so the selection goes through the view as it
        // would for a user.
        QTest::mouseClick(f.Liste(0)->viewport(), Qt::LeftButton, {},
                          f.Liste(0)->visualItemRect(f.Liste(0)->topLevelItem(0)).center());
        QVERIFY(restaure->isEnabled());
        f.Onglets()->setCurrentIndex(2); // liste vide
        QVERIFY(!restaure->isEnabled());
        f.Onglets()->setCurrentIndex(0); // la sélection y est restée
        QVERIFY(restaure->isEnabled());
        f.Onglets()->setCurrentIndex(1); // rien de choisi ici
        QVERIFY(!restaure->isEnabled());
        choisir(f, 1, 1);
        QVERIFY(restaure->isEnabled());
        f.Liste(1)->clearSelection();
        QVERIFY(!restaure->isEnabled());

        // Fermer grise le bouton ; rouverte, la fenêtre ne montre plus de ligne choisie.
        choisir(f, 1, 0);
        // Cancel hides the dialog with Rejected and greys the button. The test checks that showing
        // the dialog again starts with no selected row.
        QTest::mouseClick(f.BoutonAnnule(), Qt::LeftButton);
        QVERIFY(!f.isVisible());
        QCOMPARE(f.result(), int(QDialog::Rejected));
        QVERIFY(!restaure->isEnabled());
        f.show();
        QVERIFY(f.Liste(1)->selectedItems().isEmpty());
        QVERIFY(!restaure->isEnabled());
    }

    void nonALaQuestionNeChangeRien() {
        Montage m;
        const Contenus avant = m.contenus();
        TFormRestaur f(m.dossier, 5, nullptr);
        QStringList questions;
        int reussites = 0;
        // Replacing Demander with a hook that answers false makes the refusal path run without a
        // real box.
        f.Demander = [&](const QString& texte) {
            questions << texte;
            return false;
        };
        f.SurReussite = [&] { ++reussites; };
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        choisir(f, 1, 1);
        QTest::mouseClick(f.BoutonRestaure(), Qt::LeftButton);
        // The question is asked exactly once, with string 90550. The dialog stays open, the button
        // stays enabled and the snapshot is unchanged.
        QCOMPARE(questions, QStringList{ChaineQ(90550)});
        QVERIFY(f.isVisible());
        QVERIFY(f.BoutonRestaure()->isEnabled());
        QCOMPARE(reussites, 0);
        QCOMPARE(m.contenus(), avant);
    }

    // La vraie question : Oui/Non, Non par défaut ; Entrée répond donc Non.
    void questionNonParDefaut() {
        Montage m;
        const Contenus avant = m.contenus();
        TFormRestaur f(m.dossier, 5, nullptr);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        choisir(f, 0, 0);
        bool vue = false;
        // The watcher must be armed before the click, because the click does not return until the
        // box is answered.
        quandBoite(&f, [&vue](QMessageBox* boite) {
            vue = true;
            QCOMPARE(boite->text(), ChaineQ(90550));
            QCOMPARE(boite->standardButtons(), QMessageBox::Yes | QMessageBox::No);
            QCOMPARE(boite->defaultButton(), boite->button(QMessageBox::No));
            // Return triggers the default button, which is No, so nothing changes.
            QTest::keyClick(boite, Qt::Key_Return);
        });
        QTest::mouseClick(f.BoutonRestaure(), Qt::LeftButton);
        QVERIFY(vue);
        QVERIFY(f.isVisible());
        QCOMPARE(m.contenus(), avant);
    }

    void ouiRestaurePuisSignaleLaReussite() {
        Montage m;
        Contenus attendu = m.contenus();
        // Restoring copy 3 swaps two contents: "version 3,…" becomes Tessaron.rej, and the former
        // in-service "en service,…" ends up as sauv/Tessaron.rej3.
        std::swap(attendu[QStringLiteral("Tessaron.rej")], attendu[QStringLiteral("sauv/Tessaron.rej3")]);
        TFormRestaur f(m.dossier, 5, nullptr);
        QStringList messages;
        bool fermeeAvantReussite = false;
        int reussites = 0;
        f.Demander = [](const QString&) { return true; };
        f.Informer = [&](const QString& texte) {
            // Checking visibility here shows the success message comes while the dialog is still
            // shown. SurReussite runs only after it is hidden.
            QVERIFY(f.isVisible());
            messages << texte;
        };
        f.SurReussite = [&] {
            ++reussites;
            fermeeAvantReussite = !f.isVisible();
        };
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // Row 1 of tab 1 is sauv/Tessaron.rej3, since the list reads rej1 then rej3.
        choisir(f, 1, 1);
        QTest::mouseClick(f.BoutonRestaure(), Qt::LeftButton);
        QCOMPARE(messages, QStringList{ChaineQ(9502)});
        QCOMPARE(reussites, 1);
        QVERIFY(fermeeAvantReussite);
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QVERIFY(!f.BoutonRestaure()->isEnabled());
        QCOMPARE(m.contenus(), attendu);
    }

    void echecSignalePuisFerme() {
        Montage m;
        const Contenus avant = m.contenus();
        TFormRestaur f(m.dossier, 5, nullptr);
        QStringList messages;
        int reussites = 0;
        int renommages = 0;
        f.Demander = [](const QString&) { return true; };
        f.Informer = [&](const QString& texte) { messages << texte; };
        f.SurReussite = [&] { ++reussites; };
        // Le deuxième renommage (la version vers le fichier en service) échoue.
        f.Renommer = [&renommages](const QString& ancien, const QString& nouveau) {
            // The second call returns false. Because && stops there, that rename is never
            // attempted, and every other call goes through RenommerSansEcraser.
            return ++renommages != 2 && RenommerSansEcraser(ancien, nouveau);
        };
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        choisir(f, 0, 0);
        QTest::mouseClick(f.BoutonRestaure(), Qt::LeftButton);
        QCOMPARE(messages, QStringList{ChaineQ(9503)});
        // After a failure, the message 9503 is shown and the dialog closes, without calling
        // SurReussite.
        QVERIFY(!f.isVisible());
        QCOMPARE(reussites, 0);
        // The tree must match the first snapshot even though the first rename went through.
        QCOMPARE(m.contenus(), avant);
    }

    // The help button calls SurAide once and leaves the dialog open.
    void aide() {
        Montage m;
        TFormRestaur f(m.dossier, 5, nullptr);
        int aides = 0;
        f.SurAide = [&aides] { ++aides; };
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QTest::mouseClick(f.BoutonAide(), Qt::LeftButton);
        QCOMPARE(aides, 1);
        QVERIFY(f.isVisible());
    }
};

// QTEST_MAIN creates the application object that the widget tests need.
QTEST_MAIN(TestRestauration)
#include "test_restauration.moc"
