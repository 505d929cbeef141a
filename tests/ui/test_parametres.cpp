// Fenêtre des paramètres hors écran : copies de travail oubliées par Annuler, ordre des
// enregistrements à la validation, couleur et sons, case de protection, restauration, refus des
// listes de caractères fautives, aide, disposition ; et la lecture des sons sans serveur audio.
#include "dialogues/Tessaronparam.h"
#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"
#include "donnees/FichierIni.h"
#include "donnees/ParametresGlobaux.h"
#include "principal/Sons.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The high byte marks a value that is not a BGR colour. couleurChoisie expects it to be stored
// when pure black is picked, and the swatch then shows the application palette's Base colour
// instead.
constexpr std::uint32_t kFondFenetre = 0xFF000005;

// Ferme chaque boîte de message qui s'ouvre et garde son texte.
class BoitesMessages {
public:
    // Texts in the order the boxes appeared; tests compare its size to count how many boxes the
    // dialog opened.
    QStringList textes;

    // A message box runs its own event loop and blocks the test step that opened it. The timer
    // still fires inside that nested loop, so polling every 10 ms finds the box and closes it.
    // Create the object before the step that may open a box, since it only catches boxes while it
    // exists.
    BoitesMessages() {
        minuteur_.setInterval(10);
        QObject::connect(&minuteur_, &QTimer::timeout, [this] {
            auto* boite = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Anything that is not a visible QMessageBox is ignored, so only real message boxes
            // are recorded, each once, since done() closes it before the next tick.
            if (!boite || !boite->isVisible()) return;
            textes << boite->text();
            boite->done(QMessageBox::Ok);
        });
        minuteur_.start();
    }

private:
    // Started in the constructor and destroyed with the object, so the watch lasts only for the
    // block that declares it.
    QTimer minuteur_;
};

// Un dialogue sur un dossier de données temporaire, ses rappels notés dans l'ordre.
struct Montage {
    // Members are initialised in declaration order: ini and f use dossier's path, and f is built
    // from p and ini, so this order must stay.
    QTemporaryDir dossier;
    FichierIni ini{dossier.filePath(QStringLiteral("Tessaron.ini"))};
    ParametresGlobaux p;
    // The third argument is the backup folder; the restoration tests create or omit "sauv" to
    // drive BitBtn3.
    TFParam f{p, ini, dossier.filePath(QStringLiteral("sauv"))};

    // Callback names in call order; tests compare the whole vector, so an extra or missing call
    // fails them.
    std::vector<std::string> appels;
    bool protection = false;                     // état rendu par EtatProtection
    bool protectionApresBascule = false;         // état rendu par la bascule
    std::optional<std::uint32_t> couleurChoisie; // réponse du dialogue de couleur
    std::deque<QString> fichiersChoisis;         // réponses du dialogue de fichier
    QStringList departs;                         // où le dialogue de fichier a démarré

    // Every callback is wired here so a test sees each one; tests that need a callback absent set
    // it to nullptr after construction and before montrer.
    Montage() {
        f.EtatProtection = [this] { return protection; };
        // Returns the state the toggle reports afterwards, not the inverse of the old one, so
        // tests can model a cancelled entry or a wrong password.
        f.SurBasculerProtection = [this] {
            appels.push_back("bascule");
            return protectionApresBascule;
        };
        f.SurRestaurer = [this] { appels.push_back("restaurer"); };
        f.SurJokers = [this] { appels.push_back("jokers"); };
        f.SurAide = [this] { appels.push_back("aide"); };
        f.SurDelaiChange = [this] { appels.push_back("delai"); };
        f.SurCouleur = [this](std::uint32_t c) { appels.push_back("couleur " + std::to_string(c)); };
        f.SurListesCaracteres = [this] { appels.push_back("listes"); };
        // An empty optional stands for a cancelled colour picker.
        f.ChoisirCouleur = [this](std::uint32_t) { return couleurChoisie; };
        f.ChoisirFichierSon = [this](const QString& depart) {
            departs << depart;
            // An empty or exhausted queue answers with an empty string, which the dialog treats as
            // a cancel and keeps the previous sound.
            if (fichiersChoisis.empty()) return QString();
            const QString choisi = fichiersChoisis.front();
            fichiersChoisis.pop_front();
            return choisi;
        };
    }

    // Ce que le fichier de paramètres tient sur le disque.
    std::string cle(const char* nom) const {
        // Opens a fresh FichierIni on the same path so the result comes from disk, not from
        // m.ini's memory; "(absente)" tells a missing key from one written empty.
        return FichierIni(ini.chemin()).LireTexte(kSectionGlobale, nom, "(absente)");
    }

    // Returns false when the window never becomes active; every test wraps it in QVERIFY so later
    // clicks don't go to a hidden dialog.
    bool montrer() {
        f.show();
        return QTest::qWaitForWindowActive(&f);
    }
};

// The colour swatch's background; tests read it to see the working colour before validation.
QColor couleurShape(const TFParam& f) {
    return f.Shape1->palette().color(QPalette::Window);
}

// Settings hold colours as 0x00BBGGRR: 0x0000FF gives QColor(255,0,0), the red expected in
// annulerOublieCouleurSonsEtReglages, and 0x123456 gives red 0x56, green 0x34, blue 0x12.
QColor depuisBgr(std::uint32_t c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

// Going through the clipboard replaces the whole field as user input would, unlike setText; in
// listesAcceptees pasted capitals come out lowercased along this path.
void coller(QLineEdit* edition, const QString& texte) {
    QApplication::clipboard()->setText(texte);
    edition->selectAll();
    edition->paste();
}

} // namespace

// Each slot builds its own Montage, so the temporary folder, settings file and dialog of one test
// never reach another; each row of a _data slot reruns the slot of the same name.
class TestParametres : public QObject {
    Q_OBJECT

private slots:
    // The three ways to dismiss without validating: the Cancel button, Escape in a field, and
    // closing as the title bar would.
    void annulerOublieCouleurSonsEtReglages_data() {
        QTest::addColumn<int>("maniere");
        QTest::newRow("Annuler") << 0;
        QTest::newRow("Échap") << 1;
        QTest::newRow("barre de titre") << 2;
    }

    void annulerOublieCouleurSonsEtReglages() {
        QFETCH(int, maniere);
        Montage m;
        m.p.CouleurListes = 0x0000FF;
        m.p.FichierSon = "/sons/a.wav";
        const ParametresGlobaux avant = m.p;
        QVERIFY(m.montrer());
        QCOMPARE(m.f.LblSonNouvMsg->text(), QStringLiteral("a.wav"));
        QCOMPARE(couleurShape(m.f), QColor(255, 0, 0));

        // The clicks consume the answers in order: Button1 takes the colour, Button2 b.wav for the
        // new-message sound, Button3 c.wav for the rejection sound and Button4 d.wav for the
        // friend sound.
        m.couleurChoisie = 0x00FF00;
        m.fichiersChoisis = {QStringLiteral("/sons/b.wav"), QStringLiteral("/sons/c.wav"),
                             QStringLiteral("/sons/d.wav")};
        QTest::mouseClick(m.f.Button1, Qt::LeftButton);
        QTest::mouseClick(m.f.Button2, Qt::LeftButton);
        QTest::mouseClick(m.f.Button3, Qt::LeftButton);
        QTest::mouseClick(m.f.Button4, Qt::LeftButton);
        QCOMPARE(couleurShape(m.f), QColor(0, 255, 0));
        QCOMPARE(m.f.LblSonNouvMsg->text(), QStringLiteral("b.wav"));
        QCOMPARE(m.f.LblSonAmi->text(), QStringLiteral("d.wav"));
        m.f.ChkBoxAlarmeSon->setChecked(false);
        m.f.CSpinEdAttendre->setValue(10);
        m.f.EditConsonnes->setText(QStringLiteral("xyz"));

        if (maniere == 0)
            QTest::mouseClick(m.f.BitBtn2, Qt::LeftButton);
        else if (maniere == 1)
            QTest::keyClick(m.f.EditConsonnes, Qt::Key_Escape);
        else
            m.f.close();

        // After dismissal nothing may be called or stored; the checks below compare every touched
        // setting with the copy taken before.
        QVERIFY(!m.f.isVisible());
        QCOMPARE(m.f.result(), int(QDialog::Rejected));
        QVERIFY(m.appels.empty());
        QCOMPARE(m.p.CouleurListes, avant.CouleurListes);
        QCOMPARE(m.p.FichierSon, avant.FichierSon);
        QCOMPARE(m.p.SonRejet, avant.SonRejet);
        QCOMPARE(m.p.Son, avant.Son);
        QCOMPARE(m.p.DelaiRejeterGarder, avant.DelaiRejeterGarder);
        QCOMPARE(m.p.ListeConsonnes, avant.ListeConsonnes);
        // The file not existing proves there was no write at all, not just no changed value.
        QVERIFY(!QFile::exists(m.ini.chemin()));

        // À l'ouverture suivante, les copies de travail repartent des réglages.
        QVERIFY(m.montrer());
        QCOMPARE(m.f.LblSonNouvMsg->text(), QStringLiteral("a.wav"));
        QCOMPARE(m.f.LblSonRejet->text(), QString());
        QCOMPARE(couleurShape(m.f), QColor(255, 0, 0));
        QVERIFY(m.f.ChkBoxAlarmeSon->isChecked());
        // 30 comes from the untouched settings, not from the 10 set before dismissing.
        QCOMPARE(m.f.CSpinEdAttendre->value(), 30);
        QCOMPARE(m.f.EditConsonnes->text(), QString::fromLatin1(kListeConsonnesDefaut));
    }

    // Ordre de la validation : réglages, délai, sons écrits, couleur écrite puis appliquée,
    // listes de caractères. Un son inchangé n'est pas réécrit.
    void okEnregistreDansLOrdre() {
        Montage m;
        // File and memory disagree on purpose: memory has no new-message sound, as when the
        // configured file was missing at start, while the file still names it. An unchanged sound
        // must leave that key alone (checked below).
        m.ini.EcrireTexte(kSectionGlobale, "FichierSon", "/disparu/manquant.wav");
        m.ini.EcrireTexte(kSectionGlobale, "SonAmi", "/sons/ami.wav");
        m.p.FichierSon = ""; // son absent au démarrage, oublié pour cette exécution
        m.p.SonAmi = "/sons/ami.wav";
        QVERIFY(m.montrer());

        std::vector<std::string> etats;
        // Callbacks are replaced after montrer to snapshot memory and disk at the moment each one
        // fires, which shows what had already been written.
        m.f.SurDelaiChange = [&] {
            m.appels.push_back("delai");
            etats.push_back("delai " + std::to_string(m.p.DelaiRejeterGarder) + " " + m.cle("SonRejet") +
                            " " + m.cle("CouleurListes"));
        };
        m.f.SurCouleur = [&](std::uint32_t c) {
            m.appels.push_back("couleur");
            etats.push_back("couleur " + std::to_string(c) + " " + m.cle("SonRejet") + " " +
                            m.cle("CouleurListes"));
        };
        m.f.SurListesCaracteres = [&] {
            m.appels.push_back("listes");
            etats.push_back("listes " + m.p.ListeConsonnes);
        };

        m.couleurChoisie = 0x123456;
        m.fichiersChoisis = {QStringLiteral("/sons/rejet.wav")};
        QTest::mouseClick(m.f.Button1, Qt::LeftButton);
        QTest::mouseClick(m.f.Button3, Qt::LeftButton);
        // Focus and select-all make the typed "10" replace the whole value rather than append to
        // it.
        m.f.CSpinEdAttendre->setFocus();
        m.f.CSpinEdAttendre->selectAll();
        QTest::keyClicks(m.f.CSpinEdAttendre, QStringLiteral("10"));
        coller(m.f.EditConsonnes, QStringLiteral("BCD"));
        QTest::mouseClick(m.f.BitBtn1, Qt::LeftButton);

        QVERIFY(!m.f.isVisible());
        QCOMPARE(m.f.result(), int(QDialog::Accepted));
        QCOMPARE(m.appels, (std::vector<std::string>{"delai", "couleur", "listes"}));
        // 1193046 is 0x123456 in decimal. At the delay callback neither SonRejet nor CouleurListes
        // is on disk yet; by the colour callback both are; the list callback sees "BCD" already
        // lowercased.
        QCOMPARE(etats, (std::vector<std::string>{"delai 10 (absente) (absente)",
                                                  "couleur 1193046 /sons/rejet.wav 1193046", "listes bcd"}));
        QCOMPARE(m.p.DelaiRejeterGarder, 10);
        QCOMPARE(m.p.SonRejet, "/sons/rejet.wav");
        QCOMPARE(m.p.CouleurListes, 0x123456u);
        QCOMPARE(m.cle("FichierSon"), "/disparu/manquant.wav");
        QCOMPARE(m.cle("SonAmi"), "/sons/ami.wav");
        // Les autres réglages attendent l'enregistrement de sortie.
        QCOMPARE(m.cle("DelaiRejeterGarder"), "(absente)");
        QCOMPARE(m.cle("ListeConsonnes"), "(absente)");
    }

    // Chaque case va à son réglage : toutes inversées, chaque réglage doit l'être.
    void casesVersReglages() {
        Montage m;
        // Pointers to members tie each box to its field, so one loop checks each box against its
        // field at opening and again after validation.
        const std::pair<QCheckBox*, bool ParametresGlobaux::*> cases[] = {
            {m.f.ChkBoxTestInternet, &ParametresGlobaux::TestInternet},
            {m.f.ChkBoxVerifVersion, &ParametresGlobaux::VerifVersionDemar},
            {m.f.ChkBoxRecenseDemar, &ParametresGlobaux::RecenseDemar},
            {m.f.ChkBoxMsgAmi, &ParametresGlobaux::IconeListeBlanche},
            {m.f.ChkBoxAlerteVisu, &ParametresGlobaux::AlerteVisuelleRejet},
            {m.f.CheckBoxAfficheAmis, &ParametresGlobaux::AfficheAmis},
            {m.f.ChkBoxHistoSuppr, &ParametresGlobaux::HistoriseSuppression},
            {m.f.ChkBoxAlarmeSon, &ParametresGlobaux::Son},
        };
        const ParametresGlobaux avant = m.p;
        // Set after the copy avant so only NbFicSauv differs; the dialog must show 7, then store
        // the 0 set later rather than ignore it.
        m.p.NbFicSauv = 7;
        QVERIFY(m.montrer());
        QCOMPARE(m.f.CSpinEdit1->value(), 7);
        for (const auto& [boite, reglage] : cases) {
            QCOMPARE(boite->isChecked(), avant.*reglage);
            // Au bord gauche : la case s'étire dans sa colonne, le clic doit tomber sur elle.
            QTest::mouseClick(boite, Qt::LeftButton, {}, QPoint(4, boite->height() / 2));
        }
        m.f.CSpinEdit1->setValue(0);
        QTest::mouseClick(m.f.BitBtn1, Qt::LeftButton);
        for (const auto& [boite, reglage] : cases)
            QCOMPARE(m.p.*reglage, !(avant.*reglage));
        QCOMPARE(m.p.NbFicSauv, 0);
    }

    // Rows give the value read, the successive values set on the spin box (range 0 to 99, per the
    // clamp below), and the value expected after validation.
    void compteursHorsBornes_data() {
        QTest::addColumn<int>("lu");
        QTest::addColumn<QList<int>>("tapes"); // valeurs données au compteur, dans l'ordre
        QTest::addColumn<int>("garde");
        QTest::newRow("au-delà, non touché") << 120 << QList<int>{} << 120;
        QTest::newRow("négatif, non touché") << -5 << QList<int>{} << -5;
        QTest::newRow("au-delà, changé") << 120 << QList<int>{50} << 50;
        // 120 shows as 99; going to 98 and back to 99 ends on the displayed start value yet must
        // store 99, so the dialog has to track that the user changed it rather than compare the
        // final display with the initial one.
        QTest::newRow("changé puis ramené au maximum") << 120 << QList<int>{98, 99} << 99;
        QTest::newRow("dans les bornes, changé") << 30 << QList<int>{0} << 0;
    }

    // Un délai hors des bornes du compteur, écrit à la main dans le fichier, n'est pas perdu
    // par une validation qui n'y touche pas.
    void compteursHorsBornes() {
        QFETCH(int, lu);
        QFETCH(QList<int>, tapes);
        QFETCH(int, garde);
        Montage m;
        m.p.DelaiRejeterGarder = lu;
        QVERIFY(m.montrer());
        // The spin box can only show the clamped value: 120 shows 99 and -5 shows 0.
        QCOMPARE(m.f.CSpinEdAttendre->value(), std::clamp(lu, 0, 99));
        for (int tape : tapes)
            m.f.CSpinEdAttendre->setValue(tape);
        QTest::mouseClick(m.f.BitBtn1, Qt::LeftButton);
        QCOMPARE(m.p.DelaiRejeterGarder, garde);
    }

    void couleurChoisie_data() {
        QTest::addColumn<std::optional<std::uint32_t>>("choisie");
        QTest::addColumn<std::uint32_t>("attendue");
        // Only exact black maps to kFondFenetre; 0x010000 just above it is kept as is. A cancelled
        // picker keeps the starting 0x00FFFF.
        QTest::newRow("noir : fond des fenêtres") << std::optional<std::uint32_t>(0u) << kFondFenetre;
        QTest::newRow("rouge") << std::optional<std::uint32_t>(0x0000FFu) << 0x0000FFu;
        QTest::newRow("presque noir") << std::optional<std::uint32_t>(0x010000u) << 0x010000u;
        QTest::newRow("annulé") << std::optional<std::uint32_t>() << 0x00FFFFu;
    }

    void couleurChoisie() {
        QFETCH(std::optional<std::uint32_t>, choisie);
        QFETCH(std::uint32_t, attendue);
        Montage m;
        m.p.CouleurListes = 0x00FFFF;
        QVERIFY(m.montrer());
        m.couleurChoisie = choisie;
        QTest::mouseClick(m.f.Button1, Qt::LeftButton);

        // Stored values with the high byte set are shown with the palette's Base colour; others
        // are decoded as BGR.
        const QColor montree =
            (attendue & 0xFF000000u) ? QApplication::palette().color(QPalette::Base) : depuisBgr(attendue);
        QCOMPARE(couleurShape(m.f), montree);
        QTest::mouseClick(m.f.BitBtn1, Qt::LeftButton);
        QCOMPARE(m.p.CouleurListes, attendue);
        QCOMPARE(LireCouleur(FichierIni(m.ini.chemin()), kSectionGlobale, "CouleurListes", 0), attendue);
        // Index 1 relies on the validation order checked in okEnregistreDansLOrdre, where the
        // delay callback comes first. The colour callback fires even when the colour is unchanged,
        // as in the cancelled row.
        QCOMPARE(m.appels.at(1), "couleur " + std::to_string(attendue));
    }

    void fichierSonChoisi_data() {
        QTest::addColumn<QString>("choisi");
        QTest::addColumn<QString>("etiquette");
        QTest::addColumn<std::string>("enregistre");
        QTest::addColumn<bool>("refuse");
        // Rows: picked path, expected label (file name only), stored bytes, and whether a message
        // box refuses the choice.
        QTest::newRow("ordinaire") << QStringLiteral("/home/jean/Sons/cloche.wav")
                                   << QStringLiteral("cloche.wav")
                                   << std::string("/home/jean/Sons/cloche.wav") << false;
        // The label shows the Unicode name while the setting stores Windows-1252 bytes: é becomes
        // 0xE9.
        QTest::newRow("accentué") << QStringLiteral("/home/jean/Musique/été.wav") << QStringLiteral("été.wav")
                                  << std::string("/home/jean/Musique/\xE9t\xE9.wav") << false;
        // A path containing lowercase "defaut", in the file name or in a folder, clears the sound.
        // The check is case-sensitive, so "Defaut" is kept.
        QTest::newRow("defaut dans le nom")
            << QStringLiteral("/opt/Tessaron/defaut.wav") << QString() << std::string() << false;
        QTest::newRow("defaut dans un dossier")
            << QStringLiteral("/home/jean/defauts/bip.wav") << QString() << std::string() << false;
        QTest::newRow("Defaut avec une capitale")
            << QStringLiteral("/home/jean/Defaut/bip.wav") << QStringLiteral("bip.wav")
            << std::string("/home/jean/Defaut/bip.wav") << false;
        // An empty answer is a cancel: label and setting keep avant.wav.
        QTest::newRow("annulé") << QString() << QStringLiteral("avant.wav") << std::string("/sons/avant.wav")
                                << false;
        // A path that Windows-1252 cannot encode is refused with a message, and the old sound is
        // kept.
        QTest::newRow("chemin hors Windows-1252")
            << QStringLiteral("/home/jean/音/bip.wav") << QStringLiteral("avant.wav")
            << std::string("/sons/avant.wav") << true;
    }

    void fichierSonChoisi() {
        QFETCH(QString, choisi);
        QFETCH(QString, etiquette);
        QFETCH(std::string, enregistre);
        QFETCH(bool, refuse);
        Montage m;
        m.p.SonRejet = "/sons/avant.wav";
        QVERIFY(m.montrer());
        m.fichiersChoisis = {choisi};
        // Created before the click so a refusal box opened by Button3 is caught and closed.
        BoitesMessages messages;
        QTest::mouseClick(m.f.Button3, Qt::LeftButton);
        QCOMPARE(m.f.LblSonRejet->text(), etiquette);
        QCOMPARE(messages.textes.size(), refuse ? 1 : 0);
        if (refuse) QVERIFY(messages.textes.front().startsWith(ChaineQ(90504)));

        QTest::mouseClick(m.f.BitBtn1, Qt::LeftButton);
        QCOMPARE(m.p.SonRejet, enregistre);
        // An unchanged sound is not written, so its key stays absent; a cleared sound is written
        // as an empty value, which differs from "(absente)".
        QCOMPARE(m.cle("SonRejet"), enregistre == "/sons/avant.wav" ? std::string("(absente)") : enregistre);
    }

    // Le dialogue de fichier part de la copie de travail, ou de "defaut.wav" dans le dossier
    // du programme quand la copie est vide.
    void departDuDialogueDeFichier() {
        Montage m;
        m.p.FichierSon = "/sons/a.wav";
        QVERIFY(m.montrer());
        // Button2 starts from a.wav and gets b.wav. The next click starts from b.wav and is
        // cancelled. The third still starts from b.wav and gets a path with "defaut". Button4
        // starts from the empty friend sound, hence defaut.wav in the program's folder.
        m.fichiersChoisis = {QStringLiteral("/sons/b.wav"), QString(), QStringLiteral("/x/defaut.wav"),
                             QString()};
        QTest::mouseClick(m.f.Button2, Qt::LeftButton);
        QTest::mouseClick(m.f.Button2, Qt::LeftButton);
        QTest::mouseClick(m.f.Button2, Qt::LeftButton);
        QTest::mouseClick(m.f.Button4, Qt::LeftButton);
        const QString defaut =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("defaut.wav"));
        QCOMPARE(m.departs, (QStringList{QStringLiteral("/sons/a.wav"), QStringLiteral("/sons/b.wav"),
                                         QStringLiteral("/sons/b.wav"), defaut}));
    }

    // avant is the protection state at opening, apres the state the toggle reports. The last two
    // rows show the box follows the report, not the click.
    void caseDeProtection_data() {
        QTest::addColumn<bool>("avant");
        QTest::addColumn<bool>("apres");
        QTest::newRow("posée") << false << true;
        QTest::newRow("saisie annulée") << false << false;
        QTest::newRow("retirée") << true << false;
        QTest::newRow("mauvais mot de passe") << true << true;
    }

    void caseDeProtection() {
        QFETCH(bool, avant);
        QFETCH(bool, apres);
        Montage m;
        m.protection = avant;
        m.protectionApresBascule = apres;
        QVERIFY(m.montrer());
        QCOMPARE(m.f.ChkBoxMotDePasse->isChecked(), avant);

        // Un changement par le code ne lance rien.
        m.f.ChkBoxMotDePasse->setChecked(!avant);
        m.f.ChkBoxMotDePasse->setChecked(avant);
        QVERIFY(m.appels.empty());

        m.f.ChkBoxMotDePasse->setFocus();
        // A single user click must call the toggle exactly once and then set the box from its
        // answer.
        QTest::mouseClick(m.f.ChkBoxMotDePasse, Qt::LeftButton);
        QCOMPARE(m.appels, std::vector<std::string>{"bascule"});
        QCOMPARE(m.f.ChkBoxMotDePasse->isChecked(), apres);
        // QTRY allows the focus move to be deferred; focus must end on the OK button.
        QTRY_VERIFY(m.f.BitBtn1->hasFocus());

        // La validation ne relance pas la bascule.
        QTest::mouseClick(m.f.BitBtn1, Qt::LeftButton);
        // A count rather than equality, since validation adds its own callbacks after "bascule".
        QCOMPARE(std::count(m.appels.begin(), m.appels.end(), "bascule"), 1);
    }

    void restaurationSelonLeDossier_data() {
        QTest::addColumn<int>("dossier"); // 0 absent, 1 dossier, 2 fichier du même nom
        QTest::addColumn<bool>("rappel");
        QTest::addColumn<bool>("actif");
        // Restoration needs both a backup path that is a real directory and a callback; a plain
        // file named "sauv" does not count.
        QTest::newRow("sans dossier") << 0 << true << false;
        QTest::newRow("avec dossier") << 1 << true << true;
        QTest::newRow("un fichier à sa place") << 2 << true << false;
        QTest::newRow("sans rappel") << 1 << false << false;
    }

    void restaurationSelonLeDossier() {
        QFETCH(int, dossier);
        QFETCH(bool, rappel);
        QFETCH(bool, actif);
        Montage m;
        const QString sauv = m.dossier.filePath(QStringLiteral("sauv"));
        if (dossier == 1) QVERIFY(QDir().mkdir(sauv));
        if (dossier == 2) {
            QFile fichier(sauv);
            QVERIFY(fichier.open(QIODevice::WriteOnly));
        }
        if (!rappel) m.f.SurRestaurer = nullptr;
        QVERIFY(m.montrer());
        QCOMPARE(m.f.BitBtn3->isEnabled(), actif);
        // A click on a disabled button delivers nothing, so appels stays empty in the inactive
        // rows.
        QTest::mouseClick(m.f.BitBtn3, Qt::LeftButton);
        QCOMPARE(m.appels, actif ? std::vector<std::string>{"restaurer"} : std::vector<std::string>{});
    }

    // Le dossier des copies est regardé à chaque ouverture.
    void restaurationApresCreationDuDossier() {
        Montage m;
        QVERIFY(m.montrer());
        QVERIFY(!m.f.BitBtn3->isEnabled());
        // reject hides the dialog so montrer can show it again; the folder created meanwhile must
        // enable the button on the next showing.
        m.f.reject();
        QVERIFY(QDir().mkdir(m.dossier.filePath(QStringLiteral("sauv"))));
        QVERIFY(m.montrer());
        QVERIFY(m.f.BitBtn3->isEnabled());
    }

    // Each null callback disables its control: the protection box, BitBtn4 for jokers and BitBtn7
    // for help. F1 without a help callback must neither call anything nor close the dialog.
    void rappelsVidesDesactivent() {
        Montage m;
        m.f.SurBasculerProtection = nullptr;
        m.f.SurJokers = nullptr;
        m.f.SurAide = nullptr;
        QVERIFY(m.montrer());
        QVERIFY(!m.f.ChkBoxMotDePasse->isEnabled());
        QVERIFY(!m.f.BitBtn4->isEnabled());
        QVERIFY(!m.f.BitBtn7->isEnabled());
        QTest::keyClick(m.f.EditConsonnes, Qt::Key_F1);
        QVERIFY(m.f.isVisible());

        // A second dialog with every callback set checks the opposite case.
        Montage n;
        QVERIFY(n.montrer());
        QVERIFY(n.f.ChkBoxMotDePasse->isEnabled());
        QTest::mouseClick(n.f.BitBtn4, Qt::LeftButton);
        QCOMPARE(n.appels, std::vector<std::string>{"jokers"});
    }

    // Help is reachable by its button and by F1 from any field; each of the three must call the
    // help callback once and leave the dialog open.
    void aide() {
        Montage m;
        QVERIFY(m.montrer());
        QTest::mouseClick(m.f.BitBtn7, Qt::LeftButton);
        m.f.EditConsonnes->setFocus();
        QTest::keyClick(m.f.EditConsonnes, Qt::Key_F1);
        m.f.CSpinEdAttendre->setFocus();
        QTest::keyClick(m.f.CSpinEdAttendre, Qt::Key_F1);
        QCOMPARE(m.appels, (std::vector<std::string>{"aide", "aide", "aide"}));
        QVERIFY(m.f.isVisible());
    }

    void listesAcceptees_data() {
        QTest::addColumn<int>("liste"); // 0 consonnes, 1 alphanumériques
        QTest::addColumn<QString>("collee");
        QTest::addColumn<QString>("montree");
        QTest::addColumn<std::string>("enregistree");
        // Each row is added once per list, its name prefixed with the list; the lambda returns the
        // row so the remaining columns chain onto it.
        for (int liste : {0, 1}) {
            const auto ligne = [liste](const char* nom) -> QTestData& {
                return QTest::addRow("%s %s", liste == 0 ? "consonnes" : "alphanum", nom) << liste;
            };
            ligne("majuscules") << QStringLiteral("BCD") << QStringLiteral("bcd") << std::string("bcd");
            // Capitals are lowered, including Š Œ Ž Ÿ, whose lowercase forms exist in Windows-1252
            // (0x9A 0x9C 0x9E 0xFF); €, ? and µ stay as they are.
            ligne("majuscules accentuées") << QStringLiteral("ÀÉÞŠŒŽŸ€?µ") << QStringLiteral("àéþšœžÿ€?µ")
                                           << std::string("\xE0\xE9\xFE\x9A\x9C\x9E\xFF\x80?\xB5");
            ligne("espace gardée") << QStringLiteral("a b") << QStringLiteral("a b") << std::string("a b");
            // An emptied field stores the list's default, while the field itself stays empty.
            ligne("vidée : valeur par défaut")
                << QString() << QString()
                << std::string(liste == 0 ? kListeConsonnesDefaut : kListeAlphaNumDefaut);
        }
    }

    void listesAcceptees() {
        QFETCH(int, liste);
        QFETCH(QString, collee);
        QFETCH(QString, montree);
        QFETCH(std::string, enregistree);
        Montage m;
        QVERIFY(m.montrer());
        QLineEdit* edition = liste == 0 ? m.f.EditConsonnes : m.f.EditAlphaNum;
        if (collee.isEmpty())
            edition->clear();
        else
            coller(edition, collee);
        QCOMPARE(edition->text(), montree);
        QTest::mouseClick(m.f.BitBtn1, Qt::LeftButton);
        QVERIFY(!m.f.isVisible());
        QCOMPARE(liste == 0 ? m.p.ListeConsonnes : m.p.ListeAlphaNum, enregistree);
    }

    // position and longueur are in UTF-16 units of the typed text and give the selection the
    // dialog must make on the refused character.
    void listesRefusees_data() {
        QTest::addColumn<int>("liste");
        QTest::addColumn<QString>("tapee");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("longueur");
        QTest::addColumn<bool>("controle");
        // Control characters (tab, a C1 code, a code with no Windows-1252 character) get the
        // control message; other refused characters are quoted in the message.
        QTest::newRow("tabulation") << 0 << QStringLiteral("bc\tdf") << 2 << 1 << true;
        QTest::newRow("contrôle C1") << 1 << QStringLiteral("ab") + QChar(0x85) << 2 << 1 << true;
        QTest::newRow("octet sans caractère")
            << 1 << QStringLiteral("a") + QChar(0x81) + QStringLiteral("b") << 1 << 1 << true;
        QTest::newRow("idéogramme") << 1 << QStringLiteral("abc日") << 3 << 1 << false;
        // The emoji is a surrogate pair, so it starts at 1 and selects 2 units.
        QTest::newRow("hors du plan de base") << 0 << QStringLiteral("b😀c") << 1 << 2 << false;
        QTest::newRow("moitié de paire isolée")
            << 0 << QStringLiteral("b") + QChar(0xD800) << 1 << 1 << false;
        QTest::newRow("dans la seconde liste seulement")
            << 1 << QStringLiteral("ok") + QChar(0x2603) << 2 << 1 << false;
    }

    // Un caractère refusé : message, dialogue ouvert avec le texte tapé, caractère sélectionné,
    // rien d'enregistré ni d'appelé.
    void listesRefusees() {
        QFETCH(int, liste);
        QFETCH(QString, tapee);
        QFETCH(int, position);
        QFETCH(int, longueur);
        QFETCH(bool, controle);
        Montage m;
        QVERIFY(m.montrer());
        const ParametresGlobaux avant = m.p;
        QLineEdit* edition = liste == 0 ? m.f.EditConsonnes : m.f.EditAlphaNum;
        // setText puts the text in as typed, so the refused character is still there when
        // validation runs.
        edition->setText(tapee);
        // Colour, sound and delay are changed first, to check that a refusal stores none of them
        // and that a later successful OK saves them all.
        m.couleurChoisie = 0x00FF00;
        m.fichiersChoisis = {QStringLiteral("/sons/b.wav")};
        QTest::mouseClick(m.f.Button1, Qt::LeftButton);
        QTest::mouseClick(m.f.Button2, Qt::LeftButton);
        m.f.CSpinEdAttendre->setValue(10);

        BoitesMessages messages;
        QTest::mouseClick(m.f.BitBtn1, Qt::LeftButton);
        QCOMPARE(messages.textes.size(), 1);
        // The expected text is the list's prefix, then either the control message or the other
        // message followed by the offending character and a closing quote.
        const QString attendu =
            ChaineQ(liste == 0 ? 90500 : 90501) +
            (controle ? ChaineQ(90502)
                      : ChaineQ(90503) + tapee.mid(position, longueur) + QStringLiteral("\""));
        QCOMPARE(messages.textes.front(), attendu);
        QVERIFY(m.f.isVisible());
        QCOMPARE(edition->text(), tapee);
        QCOMPARE(edition->selectionStart(), position);
        QCOMPARE(int(edition->selectedText().size()), longueur);
        QVERIFY(m.appels.empty());
        QCOMPARE(m.p.ListeConsonnes, avant.ListeConsonnes);
        QCOMPARE(m.p.ListeAlphaNum, avant.ListeAlphaNum);
        QCOMPARE(m.p.DelaiRejeterGarder, avant.DelaiRejeterGarder);
        QCOMPARE(m.p.CouleurListes, avant.CouleurListes);
        QCOMPARE(m.p.FichierSon, avant.FichierSon);
        // A refusal writes nothing, not even the settings file.
        QVERIFY(!QFile::exists(m.ini.chemin()));

        // Corrigé, le même dialogue enregistre tout, copies de travail comprises.
        edition->setText(QStringLiteral("xyz"));
        QTest::mouseClick(m.f.BitBtn1, Qt::LeftButton);
        QVERIFY(!m.f.isVisible());
        QCOMPARE(m.p.FichierSon, "/sons/b.wav");
        QCOMPARE(m.p.CouleurListes, 0x00FF00u);
        QCOMPARE(m.p.DelaiRejeterGarder, 10);
    }

    void texteColleDeDixMilleCaracteres_data() {
        QTest::addColumn<QString>("fin");
        QTest::addColumn<bool>("accepte");
        QTest::newRow("lettres") << QString() << true;
        // A trailing CR LF turns an otherwise valid paste into a refused one, leaving the default
        // list.
        QTest::newRow("retour à la ligne au bout") << QStringLiteral("\r\n") << false;
    }

    void texteColleDeDixMilleCaracteres() {
        QFETCH(QString, fin);
        QFETCH(bool, accepte);
        Montage m;
        QVERIFY(m.montrer());
        QString texte;
        // The block is ten characters, so 1000 repetitions give exactly 10000; truncate then makes
        // room for fin so the total stays 10000.
        while (texte.size() < 10000)
            texte += QStringLiteral("ABCDÉÈ0123");
        texte.truncate(10000 - fin.size());
        texte += fin;

        BoitesMessages messages;
        QElapsedTimer chrono;
        chrono.start();
        coller(m.f.EditAlphaNum, texte);
        QTest::mouseClick(m.f.BitBtn1, Qt::LeftButton);
        // The bound covers the paste and the validation together.
        QVERIFY2(chrono.elapsed() < 5000, "collage et validation trop lents");
        QCOMPARE(m.f.isVisible(), !accepte);
        if (accepte) {
            // Each character is one Windows-1252 byte, so 10000 characters store 10000 bytes; É
            // and È are lowered.
            QCOMPARE(m.p.ListeAlphaNum.size(), std::size_t{10000});
            QCOMPARE(depuisCp1252(m.p.ListeAlphaNum), texte.toLower());
        } else {
            QCOMPARE(m.p.ListeAlphaNum, std::string(kListeAlphaNumDefaut));
            // The refused dialog stays open; reject closes it.
            m.f.reject();
        }
    }

    // Une écriture impossible du fichier de paramètres est dite ; les réglages restent en mémoire.
    void ecritureImpossibleSignalee() {
        QTemporaryDir dossier;
        // The "absent" subfolder is never created, so writing the file fails; the backup path is
        // passed empty.
        FichierIni ini(dossier.filePath(QStringLiteral("absent/Tessaron.ini")));
        ParametresGlobaux p;
        TFParam f(p, ini, QString());
        f.ChoisirFichierSon = [](const QString&) { return QStringLiteral("/sons/b.wav"); };
        f.show();
        QTest::mouseClick(f.Button2, Qt::LeftButton);
        BoitesMessages messages;
        QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
        // The message is string 90003 followed by the file's path; the dialog still closes, and
        // memory keeps the new sound.
        QCOMPARE(messages.textes, QStringList{ChaineQ(90003) + ini.chemin()});
        QVERIFY(!f.isVisible());
        QCOMPARE(p.FichierSon, "/sons/b.wav");
    }

    // Rien de coupé : dans l'écran de 1280×800 et à la taille minimale, chaque texte tient.
    void disposition() {
        Montage m;
        QVERIFY(m.montrer());
        // The preferred size must fit within 1280 wide and 760 high.
        QVERIFY(m.f.sizeHint().width() <= 1280 && m.f.sizeHint().height() <= 760);
        // Checked at the minimum size and again at the preferred size.
        for (const QSize taille : {m.f.minimumSize(), m.f.sizeHint()}) {
            m.f.resize(taille);
            // QTRY because the window system may apply the resize later; expandedTo matches the
            // dialog refusing to shrink below its minimum.
            QTRY_COMPARE(m.f.size(), taille.expandedTo(m.f.minimumSize()));
            // Forces the layout to place children at the new size before their geometry is read.
            m.f.layout()->activate();
            // Only visible direct children are checked; widget types not listed below need only
            // lie inside the dialog.
            for (QWidget* w : m.f.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (!w->isVisible()) continue;
                const QByteArray nom =
                    w->metaObject()->className() + QByteArray(" ") + w->property("text").toString().toUtf8();
                QVERIFY2(m.f.rect().contains(w->geometry()), nom.constData());
                const auto* etiquette = qobject_cast<QLabel*>(w);
                // Wrapped labels must be tall enough for their text at their width; other labels
                // and buttons as wide as their hint; spin boxes at least their minimum hint.
                if (etiquette && etiquette->wordWrap())
                    QVERIFY2(w->height() >= w->heightForWidth(w->width()), nom.constData());
                else if (etiquette && etiquette->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored)
                    continue; // nom de fichier, abrégé au besoin
                else if (etiquette || qobject_cast<QAbstractButton*>(w))
                    QVERIFY2(w->width() >= w->sizeHint().width(), nom.constData());
                else if (qobject_cast<QAbstractSpinBox*>(w))
                    QVERIFY2(w->width() >= w->minimumSizeHint().width(), nom.constData());
            }
        }
    }

    // Sans carte son ni serveur audio : ni plantage, ni attente ; le code rendu a un texte.
    void sonsSansServeurAudio() {
        // Each case must return a code of zero or below with a non-empty error text. The cases
        // cover empty file names with system sounds, a missing path and a path in Windows-1252
        // bytes.
        Sons sons;
        const std::pair<std::string, SonSysteme> lectures[] = {
            {"", SonSysteme::Avertissement},
            {"", SonSysteme::NouveauMessage},
            {"/inexistant/son.wav", SonSysteme::NouveauMessage},
            {"/inexistant/\xE9t\xE9.wav", SonSysteme::Avertissement},
        };
        QElapsedTimer chrono;
        chrono.start();
        for (const auto& [fichier, systeme] : lectures) {
            const int code = sons.Jouer(fichier, systeme);
            QVERIFY(code <= 0);
            QVERIFY(!Sons::TexteErreur(code).empty());
        }
        // All four calls together must finish within 5 seconds.
        QVERIFY2(chrono.elapsed() < 5000, "la lecture a attendu");
    }
};

// QTEST_MAIN creates the QApplication that the widgets and clipboard need, then runs every slot.
QTEST_MAIN(TestParametres)
#include "test_parametres.moc"
