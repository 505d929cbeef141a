// Fenêtre d'interception hors écran : issues, décompte, "&Rejeter" grisé, Échap, étiquettes.
#include "dialogues/Tessaron7.h"
#include "donnees/Chaines.h"

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <vector>

namespace {

// Période du minuteur quand le test fait lui-même avancer le décompte : jamais atteinte.
constexpr int kJamais = 60 * 60 * 1000;

// Ways of ending the dialog in the issues rows. They travel through the data table as int, so
// their order matters only inside this test. Fermeture calls close() as the title bar would, and
// Decompte lets the real accelerated timer run out.
enum Maniere { Rejeter, Decompte, Garder, Ami, Interrompre, Fermeture };

// Builds a fully filled interception record. With the default avantRejeter of 3, "&Rejeter"
// becomes enabled after three ticks, which is why the issues "rejeter" rows tick three times
// before clicking.
DonneesInterception donnees(char action, int delai, int avantRejeter = 3) {
    DonneesInterception d;
    d.Titre = Chaine(7001) + "Perso";
    d.Raison = Chaine(1016);
    d.Filtre = "*@pub.exemple";
    d.Expediteur = "promo@pub.exemple";
    d.Sujet = "Offre";
    d.Destinataires = "jean@exemple.fr";
    d.Copie = Chaine(1097);
    d.Taille = "1.234" + Chaine(1019);
    d.Date = Chaine(1020) + "01/02/2024 10:11:12";
    d.Action = action;
    d.Delai = delai;
    d.DelaiAvantRejeterActif = avantRejeter;
    return d;
}

// Montre la fenêtre et exécute `action` une fois la boucle modale lancée. Une garde ferme la
// fenêtre si l'action échoue sans la fermer, pour que le test ne reste pas bloqué.
ResultatInterception intercepter(TForm7& f, const DonneesInterception& d, std::function<void()> action) {
    // A zero-delay single shot only fires once an event loop runs, here the modal loop started by
    // Intercepter, so the action always sees the window already shown.
    QTimer::singleShot(0, &f, std::move(action));
    // The guard lives on this stack frame and is destroyed when Intercepter returns, so a guard
    // from one call can never fire during a later interception on the same form.
    QTimer garde;
    garde.setSingleShot(true);
    // qFail only records the failure. done(Rejected) is what ends the modal loop so Intercepter
    // returns instead of hanging.
    QObject::connect(&garde, &QTimer::timeout, &f, [&f] {
        QTest::qFail("la fenêtre est restée ouverte", __FILE__, __LINE__);
        f.done(QDialog::Rejected);
    });
    garde.start(20000);
    return f.Intercepter(d);
}

// Calls the tick slot directly, without the timer. Each call counts one second: after n calls the
// tests expect SecondesRestantes to be the delay minus n.
void avancer(TForm7& f, int tics) {
    for (int i = 0; i < tics; ++i)
        f.Timer1Timer();
}

// Highlighting is checked through the WindowText role of the label's palette. The same role, read
// from the form, gives the "normal" colour.
QColor couleur(const QLabel* etiquette) {
    return etiquette->palette().color(QPalette::WindowText);
}

} // namespace

class TestInterception : public QObject {
    Q_OBJECT

private slots:
    // Six ways of ending the dialog for each of the two actions 'd' and 'g' give twelve rows,
    // named for example "d rejeter". With a 30 s delay, "garder" after 2 ticks expects 28
    // remaining and "barre de titre" after 5 ticks expects 25. A countdown that runs out expects
    // -1 and Annuler for both actions.
    void issues_data() {
        QTest::addColumn<char>("action");
        QTest::addColumn<int>("maniere");
        QTest::addColumn<int>("tics");
        QTest::addColumn<int>("secondes");
        QTest::addColumn<ResultatModal>("resultat");
        for (char action : {'d', 'g'}) {
            const auto ligne = [action](const char* nom) -> QTestData& {
                return QTest::addRow("%c %s", action, nom) << action;
            };
            // Rejecting reports 0 seconds left, not 27, even though only three ticks have passed.
            ligne("rejeter") << int(Rejeter) << 3 << 0 << ResultatModal::Ok;
            ligne("décompte écoulé") << int(Decompte) << 0 << -1 << ResultatModal::Annuler;
            ligne("garder") << int(Garder) << 2 << 28 << ResultatModal::Oui;
            ligne("ami") << int(Ami) << 1 << 29 << ResultatModal::Oui;
            ligne("interrompre") << int(Interrompre) << 0 << 30 << ResultatModal::Oui;
            ligne("barre de titre") << int(Fermeture) << 5 << 25 << ResultatModal::Annuler;
        }
    }

    void issues() {
        QFETCH(char, action);
        QFETCH(int, maniere);
        QFETCH(int, tics);
        QFETCH(int, secondes);
        QFETCH(ResultatModal, resultat);

        // The constructor argument is the launch setting, which fixes the progress bar maximum
        // (see barreGardeLeMaximumDuLancement).
        TForm7 f(30);
        // Le décompte écoulé passe par le vrai minuteur, accéléré ; ailleurs le test compte.
        f.ReglerIntervalle(maniere == Decompte ? 5 : kJamais);
        std::vector<std::string> amis;
        int interruptions = 0;
        bool decompteArretePourAmi = false;
        f.SurAmi = [&](const std::string& expediteur) {
            amis.push_back(expediteur);
            // Records whether the countdown was already stopped when the friend callback ran. The
            // test requires this, so the window must stop its timer before notifying.
            decompteArretePourAmi = !f.DecompteActif();
        };
        f.SurInterrompre = [&] { ++interruptions; };

        // Every manner ticks first, then acts. For Decompte the switch does nothing and the 5 ms
        // timer ends the dialog on its own.
        const ResultatInterception r = intercepter(f, donnees(action, 30), [&] {
            avancer(f, tics);
            switch (maniere) {
            case Rejeter:
                QTest::mouseClick(f.BoutonRejeter(), Qt::LeftButton);
                break;
            case Garder:
                QTest::mouseClick(f.BoutonGarder(), Qt::LeftButton);
                break;
            case Ami:
                QTest::mouseClick(f.BoutonAmi(), Qt::LeftButton);
                break;
            case Interrompre:
                QTest::mouseClick(f.BoutonInterrompre(), Qt::LeftButton);
                break;
            case Fermeture:
                f.close();
                break;
            case Decompte:
                break;
            }
        });

        QCOMPARE(r.SecondesRestantes, secondes);
        QCOMPARE(r.Resultat, resultat);
        QVERIFY(!f.isVisible());
        // Whatever the exit path, including a timeout, the countdown must be stopped once
        // Intercepter returns.
        QVERIFY(!f.DecompteActif());
        // Only the friend button reports the sender, and only once. The interrupt callback
        // likewise fires only for its own button.
        QCOMPARE(amis,
                 maniere == Ami ? std::vector<std::string>{"promo@pub.exemple"} : std::vector<std::string>{});
        QCOMPARE(decompteArretePourAmi, maniere == Ami);
        QCOMPARE(interruptions, maniere == Interrompre ? 1 : 0);
    }

    // ticksAvantActif follows from the delay and avantRejeter. With 30 and 3 the button turns on
    // at tick 3, i.e. with 27 s left. When avantRejeter is at least the delay, for example 4 and
    // 4, the timeout at tick 4 closes the window before the button can ever be enabled.
    void rejeterActifApresLeDelaiDeGarde_data() {
        QTest::addColumn<int>("delai");
        QTest::addColumn<int>("avantRejeter");
        QTest::addColumn<int>("ticsAvantActif"); // -1 : jamais tant que la fenêtre est ouverte
        QTest::newRow("réglages par défaut : actif à 27 s") << 30 << 3 << 3;
        QTest::newRow("une seconde") << 5 << 1 << 1;
        QTest::newRow("égal au délai") << 4 << 4 << -1;
        QTest::newRow("plus long que le délai") << 4 << 9 << -1;
    }

    void rejeterActifApresLeDelaiDeGarde() {
        QFETCH(int, delai);
        QFETCH(int, avantRejeter);
        QFETCH(int, ticsAvantActif);

        TForm7 f(delai);
        f.ReglerIntervalle(kJamais);
        const ResultatInterception r = intercepter(f, donnees('d', delai, avantRejeter), [&] {
            // Grisé dès l'ouverture, bien qu'il soit le bouton par défaut : un clic ne fait rien.
            QVERIFY(!f.BoutonRejeter()->isEnabled());
            QTest::mouseClick(f.BoutonRejeter(), Qt::LeftButton);
            QVERIFY(f.isVisible());
            // The window is checked again after each tick because the last tick closes it. For a 4
            // s delay, ticks 1 to 3 are checked and tick 4 ends the loop.
            for (int tic = 1; f.isVisible(); ++tic) {
                f.Timer1Timer();
                if (!f.isVisible()) break;
                QCOMPARE(f.SecondesRestantes(), delai - tic);
                // When the delay equals the bar maximum, the bar value equals the number of
                // elapsed ticks.
                QCOMPARE(f.Progression()->value(), tic);
                const bool actif = ticsAvantActif >= 0 && tic >= ticsAvantActif;
                QCOMPARE(f.BoutonRejeter()->isEnabled(), actif);
                if (!actif) continue;
                // Action d : "&Rejeter" redevient le bouton par défaut et prend le focus.
                QVERIFY(f.BoutonRejeter()->isDefault());
                QCOMPARE(f.focusWidget(), f.BoutonRejeter());
            }
        });
        // -1 is what a timed-out countdown reports.
        QCOMPARE(r.SecondesRestantes, -1);
        QCOMPARE(r.Resultat, ResultatModal::Annuler);
    }

    void echapNeFermeRien() {
        TForm7 f(30);
        f.ReglerIntervalle(kJamais);
        const ResultatInterception r = intercepter(f, donnees('g', 30), [&] {
            // Escape is sent both to the dialog and to whatever holds focus. Neither may close the
            // window or stop the countdown, so only the Garder click ends this interception.
            QTest::keyClick(&f, Qt::Key_Escape);
            QTest::keyClick(f.focusWidget() ? f.focusWidget() : &f, Qt::Key_Escape);
            QVERIFY(f.isVisible());
            QVERIFY(f.DecompteActif());
            QTest::mouseClick(f.BoutonGarder(), Qt::LeftButton);
        });
        QCOMPARE(r.Resultat, ResultatModal::Oui);
    }

    // A message delay of 10 below a launch setting of 30 leaves the maximum at 30. The bar starts
    // at 1, then after one tick shows maximum minus remaining: 30 - 9 = 21. Nine more ticks use up
    // the 10 s, hence -1.
    void barreGardeLeMaximumDuLancement() {
        TForm7 f(30); // réglage au lancement ; il vaut 10 depuis
        f.ReglerIntervalle(kJamais);
        const ResultatInterception r = intercepter(f, donnees('d', 10), [&] {
            QCOMPARE(f.Progression()->maximum(), 30);
            QCOMPARE(f.Progression()->value(), 1);
            f.Timer1Timer();
            QCOMPARE(f.Progression()->value(), 30 - 9);
            QCOMPARE(f.Etiquette(TForm7::Champ::Defaut)->text(),
                     QStringLiteral("Par défaut, ce message sera supprimé au bout de 10 s"));
            avancer(f, 9);
        });
        QCOMPARE(r.SecondesRestantes, -1);
        QCOMPARE(f.Progression()->maximum(), 30);
    }

    // The same form is reused for two messages in a row, to check that colours, title and focus
    // are recomputed for each one.
    void etiquettesCouleursEtRaison() {
        TForm7 f(30);
        f.ReglerIntervalle(kJamais);
        const QColor normal = f.palette().color(QPalette::WindowText);
        using C = TForm7::Champ;

        DonneesInterception d = donnees('d', 30);
        d.Raison = Chaine(1017);
        d.Sujet = "\xe9t\xe9 <b>gratuit</b> & co";
        d.RougeSujet = true;
        d.RougeCopie = true;
        d.Authentification = Chaine(90665) + "DMARC fail";
        d.RougeAuthentification = true;
        intercepter(f, d, [&] {
            QCOMPARE(f.windowTitle(), QStringLiteral("Tessaron - Interception d'un rejet sur Perso"));
            QCOMPARE(f.GroupeRaison()->title(), ChaineQ(1017));
            QCOMPARE(f.Etiquette(C::Rejet)->text(), QStringLiteral("*@pub.exemple"));
            // The filter label always takes this purple, independent of the red flags. Each of the
            // other fields turns red only when its own flag is set.
            QCOMPARE(couleur(f.Etiquette(C::Rejet)), QColor(128, 0, 128));
            QCOMPARE(f.Etiquette(C::Sujet)->text(), QStringLiteral("été <b>gratuit</b> & co"));
            // The subject holds markup characters. A plain-text label must show them literally
            // rather than render bold.
            QCOMPARE(f.Etiquette(C::Sujet)->textFormat(), Qt::PlainText);
            QCOMPARE(f.Etiquette(C::Copie)->text(), QStringLiteral("<Destinataire vide>"));
            QCOMPARE(f.Etiquette(C::Taille)->text(), QStringLiteral("1.234 octets."));
            QCOMPARE(f.Etiquette(C::Date)->text(), QStringLiteral("émis le 01/02/2024 10:11:12"));
            QCOMPARE(f.Etiquette(C::Authentification)->text(), QStringLiteral("Authentification : DMARC fail"));
            QCOMPARE(couleur(f.Etiquette(C::Authentification)), QColor(Qt::red));
            for (C champ :
                 {C::Rejet, C::Expediteur, C::Sujet, C::Destinataires, C::Copie, C::Taille, C::Date})
                QVERIFY(f.Etiquette(champ)->font().bold());
            QCOMPARE(couleur(f.Etiquette(C::Sujet)), QColor(Qt::red));
            QCOMPARE(couleur(f.Etiquette(C::Copie)), QColor(Qt::red));
            QCOMPARE(couleur(f.Etiquette(C::Expediteur)), normal);
            QCOMPARE(couleur(f.Etiquette(C::Destinataires)), normal);
            QCOMPARE(f.Etiquette(C::Question)->text(), QStringLiteral("Rejeter ce message ?"));
            f.close();
        });

        // Message suivant, d'action g, sans raison et avec l'expéditeur pour seule cause.
        d = donnees('g', 20);
        // An empty reason leaves the group title from the previous message unchanged.
        d.Raison.clear();
        d.RougeExpediteur = true;
        intercepter(f, d, [&] {
            QCOMPARE(f.GroupeRaison()->title(), ChaineQ(1017));
            QCOMPARE(couleur(f.Etiquette(C::Expediteur)), QColor(Qt::red));
            QCOMPARE(couleur(f.Etiquette(C::Sujet)), normal);
            QCOMPARE(couleur(f.Etiquette(C::Copie)), normal);
            QCOMPARE(f.Etiquette(C::Defaut)->text(),
                     QStringLiteral("Par défaut, ce message sera conservé au bout des 20 s"));
            // For action 'g', "&Garder" is the default button and takes focus. "&Rejeter" stays
            // non-default and does not take focus even after it becomes enabled, unlike action
            // 'd'.
            QVERIFY(f.BoutonGarder()->isDefault());
            QVERIFY(!f.BoutonRejeter()->isDefault());
            QCOMPARE(f.focusWidget(), f.BoutonGarder());
            // Même une fois "&Rejeter" actif, le focus reste sur "&Garder".
            avancer(f, 3);
            QVERIFY(f.BoutonRejeter()->isEnabled());
            QCOMPARE(f.focusWidget(), f.BoutonGarder());
            f.close();
        });
    }

    // Three clicks toggle the stop button pressed, released, pressed, with one callback each.
    // RelacherArret releases it without calling the callback, since only three calls are recorded.
    // None of this closes the window or pauses the countdown.
    void boutonArretBasculeSansFermer() {
        TForm7 f(30);
        f.ReglerIntervalle(kJamais);
        std::vector<bool> appels;
        f.SurArretScrutation = [&](bool enfonce) { appels.push_back(enfonce); };
        QCOMPARE(f.BoutonArret()->toolTip(), QStringLiteral("Désactive l'interrogation des boîtes"));
        const ResultatInterception r = intercepter(f, donnees('d', 30), [&] {
            for (int i = 0; i < 3; ++i)
                QTest::mouseClick(f.BoutonArret(), Qt::LeftButton);
            QVERIFY(f.ArretEnfonce());
            QVERIFY(f.isVisible());
            QVERIFY(f.DecompteActif());
            f.RelacherArret();
            QVERIFY(!f.ArretEnfonce());
            QTest::mouseClick(f.BoutonGarder(), Qt::LeftButton);
        });
        QCOMPARE(appels, (std::vector<bool>{true, false, true}));
        QCOMPARE(r.Resultat, ResultatModal::Oui);
    }
};

// The moc include is needed because a Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestInterception)
#include "test_interception.moc"
