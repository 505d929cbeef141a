// Page "Exp. inexistant" hors écran : règle d'activation, choix lus et écrits dans les réglages,
// délai dans les actions, test du serveur DNS (configuration du résolveur lue dans un fichier
// d'essai, état du réseau simulé), zone DNS refusée hors d'une adresse IPv4, "Fermer" et la règle
// du port.
#include "InterfaceEnregistree.h"
#include "donnees/Chaines.h"
#include "filtres/PanneauInexistant.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Le panneau seul avec l'état du programme et une interface qui retient ce qu'on lui demande ;
// les messages sont gardés au lieu d'être montrés.
struct Banc {
    EtatProgramme etat;
    StockBoites boites;
    StockMessages messages;
    InterfaceEnregistree ui;
    ContexteMoteur contexte{etat, boites, messages, ui};
    std::unique_ptr<PanneauInexistant> panneau;
    QStringList informations;

    Banc() {
        panneau = std::make_unique<PanneauInexistant>(contexte);
        panneau->Informer = [this](const QString& texte) { informations << texte; };
    }
};

// Les trois réponses de "Tester", mot pour mot.
const QString kTrouve =
    QStringLiteral("Un DNS a été trouvé automatiquement : 192.0.2.53\r\nLa zone doit donc rester vide");
const QString kAucun = QStringLiteral("Aucun DNS trouvé. Il faut remplir la zone requise");
const QString kSansReseau = QStringLiteral("Test impossible :\r\nPas de connexion Internet active");

bool groupesActifs(const PanneauInexistant& p) {
    return p.GroupeConditions()->isEnabled() && p.GroupeAction()->isEnabled() && p.GroupeDns()->isEnabled();
}

bool groupesInactifs(const PanneauInexistant& p) {
    return !p.GroupeConditions()->isEnabled() && !p.GroupeAction()->isEnabled() &&
           !p.GroupeDns()->isEnabled();
}

// Remplace d'un coup le contenu de la zone DNS, comme un collage.
void coller(QLineEdit* champ, const QString& texte) {
    champ->selectAll();
    champ->insert(texte);
}

// Vide la zone DNS puis frappe le texte au clavier, caractère par caractère.
void taper(QLineEdit* champ, const QString& texte) {
    champ->selectAll();
    QTest::keyClick(champ, Qt::Key_Delete);
    QTest::keyClicks(champ, texte);
}

enum Maniere { Chargement, Clic, PriseDuFocus };

} // namespace

class TestPanneauInexistant : public QObject {
    Q_OBJECT

private slots:
    // Tout ce qui dépend de la case suit son état, qu'il vienne des réglages, d'un clic ou d'un
    // changement fait sans prévenir et rattrapé quand la case prend le focus. Case décochée, le
    // bouton "Tester" ne répond pas au clic.
    void activation_data() {
        QTest::addColumn<bool>("depart");
        QTest::addColumn<int>("maniere");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QList<bool>>("annonces");
        QTest::newRow("chargée cochée") << true << int(Chargement) << true << QList<bool>{};
        QTest::newRow("chargée décochée") << false << int(Chargement) << false << QList<bool>{};
        QTest::newRow("clic qui coche") << false << int(Clic) << true << QList<bool>{true};
        QTest::newRow("clic qui décoche") << true << int(Clic) << false << QList<bool>{false};
        QTest::newRow("focus après coche muette") << false << int(PriseDuFocus) << true << QList<bool>{};
        QTest::newRow("focus après décoche muette") << true << int(PriseDuFocus) << false << QList<bool>{};
    }
    void activation() {
        QFETCH(bool, depart);
        QFETCH(int, maniere);
        QFETCH(bool, active);
        QFETCH(QList<bool>, annonces);
        Banc b;
        QList<bool> annoncees;
        b.panneau->SurActivation = [&annoncees](bool a) { annoncees << a; };
        b.etat.Parametres.RejetInex = depart;
        b.panneau->Charger();
        PanneauInexistant& p = *b.panneau;
        if (maniere == Clic) {
            QTest::mouseClick(p.CaseActivation(), Qt::LeftButton);
        } else if (maniere == PriseDuFocus) {
            p.show();
            QVERIFY(QTest::qWaitForWindowActive(&p));
            p.BoutonFermer()->setFocus();
            {
                const QSignalBlocker muet(p.CaseActivation());
                p.CaseActivation()->setChecked(!depart);
            }
            QCOMPARE(groupesActifs(p), depart);
            p.CaseActivation()->setFocus();
        }
        QTRY_VERIFY(active ? groupesActifs(p) : groupesInactifs(p));
        QCOMPARE(p.BoutonTester()->isEnabled(), active);
        QCOMPARE(p.ChampDns()->isEnabled(), active);
        QCOMPARE(annoncees, annonces);
        if (maniere == Clic) QCOMPARE(b.etat.Parametres.RejetInex, active);

        // Le test n'a besoin que d'un fichier de résolveur absent pour répondre.
        p.FichierResolveur = "/chemin/absent/resolv.conf";
        QTest::mouseClick(p.BoutonTester(), Qt::LeftButton);
        QCOMPARE(b.informations, active ? QStringList{kAucun} : QStringList{});
    }

    // Les choix lus dans les réglages sont ceux montrés ; une valeur hors des trois prend le
    // premier choix, et le réglage avec. Un clic écrit le nouveau choix dans les réglages.
    void choixLusEtEcrits_data() {
        QTest::addColumn<int>("conditions");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("conditionsMontree");
        QTest::addColumn<int>("actionMontree");
        QTest::newRow("bornes hautes") << 2 << 2 << 2 << 2;
        QTest::newRow("milieu") << 1 << 1 << 1 << 1;
        QTest::newRow("hors des choix") << 3 << -1 << 0 << 0;
    }
    void choixLusEtEcrits() {
        QFETCH(int, conditions);
        QFETCH(int, action);
        QFETCH(int, conditionsMontree);
        QFETCH(int, actionMontree);
        Banc b;
        ParametresGlobaux& p = b.etat.Parametres;
        p.RejetInex = true;
        p.ConditionsRejetInex = conditions;
        p.AvantRejetInex = action;
        b.panneau->Charger();
        QVERIFY(b.panneau->ChoixCondition(conditionsMontree)->isChecked());
        QVERIFY(b.panneau->ChoixAction(actionMontree)->isChecked());
        QCOMPARE(p.ConditionsRejetInex, conditionsMontree);
        QCOMPARE(p.AvantRejetInex, actionMontree);

        const int autre = (conditionsMontree + 1) % 3;
        QTest::mouseClick(b.panneau->ChoixCondition(autre), Qt::LeftButton);
        QTest::mouseClick(b.panneau->ChoixAction(autre), Qt::LeftButton);
        QCOMPARE(p.ConditionsRejetInex, autre);
        QCOMPARE(p.AvantRejetInex, autre);
    }

    // Le délai d'interception est réécrit dans les deux actions "Demander..." à chaque apparition.
    void delaiDansLesActions() {
        Banc b;
        b.etat.Parametres.AvantRejetInex = 2;
        b.panneau->Charger();
        for (int delai : {30, 7, 99}) {
            b.etat.Parametres.DelaiRejeterGarder = delai;
            b.panneau->Montrer();
            const QString n = QString::number(delai);
            QCOMPARE(b.panneau->ChoixAction(0)->text(),
                     QStringLiteral("&Rejeter d'office sans rien demander"));
            QCOMPARE(b.panneau->ChoixAction(1)->text(),
                     QStringLiteral("Demander mais &détruire si pas d'action pendant ") + n +
                         QStringLiteral(" sec."));
            QCOMPARE(b.panneau->ChoixAction(2)->text(),
                     QStringLiteral("Demander mais &garder si pas d'action pendant ") + n +
                         QStringLiteral(" sec."));
            QVERIFY(b.panneau->ChoixAction(2)->isChecked());
        }
    }

    // "Tester" : sans réseau (quand le test d'accès est demandé) rien n'est cherché ; sinon le
    // premier serveur IPv4 de la configuration du résolveur, ou l'invitation à remplir la zone.
    // Ni la zone ni le réglage IPDns ne changent.
    void testerLeDns_data() {
        QTest::addColumn<QByteArray>("resolveur"); // vide : pas de fichier
        QTest::addColumn<bool>("testInternet");
        QTest::addColumn<int>("reseau");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("lecturesReseau");
        const QByteArray deux = "# réglé par le réseau\nsearch exemple.fr\noptions edns0\n"
                                "nameserver 192.0.2.53\nnameserver 198.51.100.1\n";
        const int connecte = int(EtatReseau::Connecte), deconnecte = int(EtatReseau::Deconnecte);
        QTest::newRow("serveur trouvé") << deux << true << connecte << kTrouve << 1;
        QTest::newRow("aucun nameserver")
            << QByteArray("search exemple.fr\n#nameserver 192.0.2.53\n") << true << connecte << kAucun << 1;
        QTest::newRow("seulement IPv6") << QByteArray("nameserver 2001:db8::53\nnameserver fe80::1%eth0\n")
                                        << true << connecte << kAucun << 1;
        QTest::newRow("fichier absent") << QByteArray() << true << connecte << kAucun << 1;
        QTest::newRow("pas de réseau") << deux << true << deconnecte << kSansReseau << 1;
        QTest::newRow("test d'accès coupé, pas de réseau") << deux << false << deconnecte << kTrouve << 0;
    }
    void testerLeDns() {
        QFETCH(QByteArray, resolveur);
        QFETCH(bool, testInternet);
        QFETCH(int, reseau);
        QFETCH(QString, message);
        QFETCH(int, lecturesReseau);
        QTemporaryDir dossier;
        QVERIFY(dossier.isValid());
        const QString chemin = dossier.filePath(QStringLiteral("resolv.conf"));
        if (!resolveur.isEmpty()) {
            QFile fichier(chemin);
            QVERIFY(fichier.open(QIODevice::WriteOnly));
            fichier.write(resolveur);
        }
        Banc b;
        b.etat.Parametres.RejetInex = true;
        b.etat.Parametres.TestInternet = testInternet;
        b.etat.Parametres.IPDns = "203.0.113.9";
        b.panneau->Charger();
        b.panneau->ChargerDns();
        b.panneau->FichierResolveur = chemin.toStdString();
        int lectures = 0;
        b.panneau->LireEtatReseau = [&lectures, reseau] {
            ++lectures;
            return static_cast<EtatReseau>(reseau);
        };
        QTest::mouseClick(b.panneau->BoutonTester(), Qt::LeftButton);
        QCOMPARE(b.informations, QStringList{message});
        QCOMPARE(lectures, lecturesReseau);
        QCOMPARE(b.panneau->ChampDns()->text(), QStringLiteral("203.0.113.9"));
        QCOMPARE(b.etat.Parametres.IPDns, std::string("203.0.113.9"));
        QVERIFY(b.etat.ServeurDNS.empty());
    }

    // Seule une adresse IPv4 (ou le vide) est retenue ; toute autre saisie reste dans la zone,
    // marquée, avec un avis qui dit la valeur gardée, et IPDns ne bouge pas.
    void zoneDns_data() {
        QTest::addColumn<QString>("saisie");
        QTest::addColumn<QString>("retenue"); // nulle : saisie refusée
        QTest::newRow("adresse") << QStringLiteral("192.0.2.53") << QStringLiteral("192.0.2.53");
        QTest::newRow("bornes") << QStringLiteral("0.0.0.255") << QStringLiteral("0.0.0.255");
        QTest::newRow("espaces autour") << QStringLiteral("  192.0.2.53 ") << QStringLiteral("192.0.2.53");
        QTest::newRow("vide") << QString() << QStringLiteral("");
        QTest::newRow("espaces seuls") << QStringLiteral("   ") << QStringLiteral("");
        QTest::newRow("nom de serveur") << QStringLiteral("dns.exemple.fr") << QString();
        QTest::newRow("trois nombres") << QStringLiteral("192.0.2") << QString();
        QTest::newRow("un seul nombre") << QStringLiteral("3221226037") << QString();
        QTest::newRow("nombre trop grand") << QStringLiteral("192.0.2.256") << QString();
        QTest::newRow("zéros initiaux lus en décimal")
            << QStringLiteral("010.000.002.053") << QStringLiteral("10.0.2.53");
        QTest::newRow("point final") << QStringLiteral("192.0.2.53.") << QString();
        QTest::newRow("nombre vide") << QStringLiteral("192..2.53") << QString();
        QTest::newRow("cinq nombres") << QStringLiteral("192.0.2.53.1") << QString();
        QTest::newRow("signe") << QStringLiteral("192.0.+2.53") << QString();
        QTest::newRow("hexadécimal") << QStringLiteral("0xc0.0.2.53") << QString();
        QTest::newRow("IPv6") << QStringLiteral("2001:db8::53") << QString();
        QTest::newRow("avec un port") << QStringLiteral("192.0.2.53:53") << QString();
        QTest::newRow("espace au milieu") << QStringLiteral("192.0. 2.53") << QString();
    }
    void zoneDns() {
        QFETCH(QString, saisie);
        QFETCH(QString, retenue);
        Banc b;
        b.etat.Parametres.RejetInex = true;
        b.etat.Parametres.IPDns = "198.51.100.7";
        b.panneau->Charger();
        b.panneau->ChargerDns();
        QVERIFY(b.panneau->AvisDns()->isHidden());
        const QColor fondNormal = b.panneau->ChampDns()->palette().color(QPalette::Base);

        coller(b.panneau->ChampDns(), saisie);
        QCOMPARE(b.panneau->ChampDns()->text(), saisie);
        const bool refusee = retenue.isNull();
        QCOMPARE(QString::fromStdString(b.etat.Parametres.IPDns),
                 refusee ? QStringLiteral("198.51.100.7") : retenue);
        QCOMPARE(!b.panneau->AvisDns()->isHidden(), refusee);
        QCOMPARE(b.panneau->ChampDns()->palette().color(QPalette::Base) != fondNormal, refusee);
        if (refusee) {
            QCOMPARE(b.panneau->AvisDns()->text(), ChaineQ(90745) + QStringLiteral("198.51.100.7"));
            QCOMPARE(b.panneau->ChampDns()->toolTip(), b.panneau->AvisDns()->text() + u'\n' + ChaineQ(90746));
        }
        QVERIFY(b.etat.ServeurDNS.empty()); // le serveur en service ne change qu'au prochain démarrage
    }

    // Au clavier chaque état compte : la zone vidée est retenue, les débuts d'adresse sont refusés
    // (le vide reste gardé), la frappe qui complète l'adresse la retient et efface l'avis.
    void refusPuisCorrection() {
        Banc b;
        b.etat.Parametres.RejetInex = true;
        b.etat.Parametres.IPDns = "198.51.100.7";
        b.panneau->Charger();
        b.panneau->ChargerDns();
        QLineEdit* champ = b.panneau->ChampDns();
        taper(champ, QString());
        taper(champ, QStringLiteral("192.0.2."));
        QCOMPARE(b.etat.Parametres.IPDns, std::string());
        QCOMPARE(b.panneau->AvisDns()->text(), ChaineQ(90745) + ChaineQ(90747));
        QTest::keyClicks(champ, QStringLiteral("1"));
        QCOMPARE(b.etat.Parametres.IPDns, std::string("192.0.2.1"));
        QVERIFY(b.panneau->AvisDns()->isHidden());
        QVERIFY(champ->toolTip().isEmpty());
    }

    // Une valeur illisible venue du fichier de paramètres est montrée telle quelle, marquée, et
    // reste dans les réglages tant que l'utilisateur ne la corrige pas.
    void valeurIllisibleDesReglages() {
        Banc b;
        b.etat.Parametres.RejetInex = true;
        b.etat.Parametres.IPDns = "dns.exemple.fr";
        b.panneau->Charger();
        b.panneau->ChargerDns();
        QCOMPARE(b.panneau->ChampDns()->text(), QStringLiteral("dns.exemple.fr"));
        QCOMPARE(b.panneau->AvisDns()->text(), ChaineQ(90748));
        QVERIFY(!b.panneau->AvisDns()->isHidden());
        QCOMPARE(b.etat.Parametres.IPDns, std::string("dns.exemple.fr"));

        coller(b.panneau->ChampDns(), QStringLiteral("dns2.exemple.fr"));
        QCOMPARE(b.etat.Parametres.IPDns, std::string("dns.exemple.fr"));
        QCOMPARE(b.panneau->AvisDns()->text(), ChaineQ(90745) + QStringLiteral("dns.exemple.fr"));

        b.etat.Parametres.IPDns = "203.0.113.9";
        b.panneau->ChargerDns();
        QVERIFY(b.panneau->AvisDns()->isHidden());

        // Une valeur gardée démesurée est abrégée dans l'avis, qui n'élargit pas la page.
        b.etat.Parametres.IPDns = std::string(2000, 'x');
        b.panneau->ChargerDns();
        coller(b.panneau->ChampDns(), QStringLiteral("dns.exemple.fr"));
        QCOMPARE(b.etat.Parametres.IPDns, std::string(2000, 'x'));
        QVERIFY(b.panneau->AvisDns()->text().startsWith(ChaineQ(90745)));
        QVERIFY(b.panneau->AvisDns()->sizeHint().width() < 600);
    }

    // "Fermer" demande d'abord la règle du port de l'onglet "Réponse" ; refusée, la fenêtre reste.
    void fermer_data() {
        QTest::addColumn<int>("regle"); // -1 : pas de règle branchée
        QTest::addColumn<bool>("fermee");
        QTest::newRow("règle respectée") << 1 << true;
        QTest::newRow("règle refusée") << 0 << false;
        QTest::newRow("sans règle") << -1 << true;
    }
    void fermer() {
        QFETCH(int, regle);
        QFETCH(bool, fermee);
        Banc b;
        int regles = 0, fermetures = 0;
        if (regle >= 0)
            b.panneau->RegleDuPort = [&regles, regle] {
                ++regles;
                return regle == 1;
            };
        b.panneau->SurFermer = [&fermetures] { ++fermetures; };
        QTest::mouseClick(b.panneau->BoutonFermer(), Qt::LeftButton);
        QCOMPARE(regles, regle >= 0 ? 1 : 0);
        QCOMPARE(fermetures, fermee ? 1 : 0);
    }
};

QTEST_MAIN(TestPanneauInexistant)
#include "test_panneau_inexistant.moc"
