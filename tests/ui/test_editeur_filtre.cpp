// Éditeur de filtre hors écran : test immédiat, groupes actifs selon rejet, ami et action,
// modes selon l'onglet, contrôle du motif à la fermeture, "Dé&faut", et les créations et
// modifications de lignes qui passent par lui.
#include "donnees/Cp1252.h"
#include "donnees/FichierIni.h"
#include "filtres/EditionFiltre.h"
#include "filtres/Tessaron6.h"
#include "moteur/contexte/EtatProgramme.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <vector>

// Registers OrigineCreation with Qt's metatype system so QTest::addColumn and QFETCH in
// creerSelonLOrigine can carry it.
Q_DECLARE_METATYPE(OrigineCreation)

namespace {

// La marque Partiel : en octets Windows-1252 dans les lignes, en UTF-8 dans les textes Qt.
#define PARTIEL_1252 "\xB6"
// Use PARTIEL_1252 when building motifs stored in a list through filtre(), and PARTIEL when
// comparing against motifs() output, which goes through depuisCp1252.
#define PARTIEL "¶"

// Text colour of the immediate-test indicator on a match (Oui); kRougeNon is used on a miss (Non).
const QColor kVertOui(0, 128, 0);
const QColor kRougeNon(255, 0, 0);

// Lance `action` une fois la boucle modale du dialogue en route, puis `ouvrir`, qui le montre.
// Une garde le ferme si l'action ne l'a pas fait, pour que le test ne reste pas bloqué.
template <typename Ouvrir>
auto pendantLeDialogue(QDialog& dialogue, std::function<void()> action, Ouvrir ouvrir) {
    // A zero-delay single shot only runs once ouvrir has started the modal loop with exec, Creer
    // or Modifier, so the dialog is already shown when the action runs.
    QTimer::singleShot(0, &dialogue, [&dialogue, action = std::move(action)] {
        QVERIFY(dialogue.isVisible());
        action();
    });
    // garde is local, so it can only fire while ouvrir is still inside the modal loop, here after
    // 20000 ms.
    QTimer garde;
    garde.setSingleShot(true);
    QObject::connect(&garde, &QTimer::timeout, &dialogue, [&dialogue] {
        // qFail records the failure, and done(Rejected) ends the modal loop so ouvrir returns
        // instead of hanging.
        QTest::qFail("l'éditeur est resté ouvert", __FILE__, __LINE__);
        dialogue.done(QDialog::Rejected);
    });
    garde.start(20000);
    // The return type follows ouvrir: int for exec, ResultatEdition for Creer and Modifier.
    return ouvrir();
}

// Reads the colour stored in the widget's own palette for a role, which is what the editor sets,
// rather than what ends up painted.
QColor couleur(const QWidget* w, QPalette::ColorRole role) {
    return w->palette().color(role);
}

// Ce que l'éditeur fait entendre et montrer.
struct Temoins {
    // Incremented by each Bip call; tests expect 1 when input is refused and 0 when it is
    // accepted.
    int bips = 0;
    QStringList messages;
    QList<QMessageBox::Icon> icones;
    // Replaces the form's Bip and Message callbacks so nothing sounds or pops up; the lambdas
    // capture this, so Temoins must outlive the form's use of them.
    void brancher(TForm6& f) {
        f.Bip = [this] { ++bips; };
        f.Message = [this](QMessageBox::Icon icone, const QString& texte) {
            icones << icone;
            messages << texte;
        };
    }
};

// La vue d'une liste, réduite à ce que l'édition lui demande.
struct VueEnregistree {
    // avant and apres count calls to the first two VueListeFiltres callbacks; after an edit the
    // tests require them equal.
    int avant = 0;
    int apres = 0;
    std::vector<int> montrees;
    // Each call builds a new VueListeFiltres from lambdas that capture this, so the VueEnregistree
    // must outlive the returned value.
    VueListeFiltres vue() {
        return {[this] { ++avant; }, [this] { ++apres; }, [this](int ligne) { montrees.push_back(ligne); }};
    }
};

// The braced initialiser fills structFiltre in the order motif, champ, avant, pendant, effectues,
// ami, so champ comes second here although it is the last parameter.
structFiltre filtre(std::string motif, std::string avant, std::string pendant, std::string effectues,
                    bool ami = false, std::string champ = "") {
    return {std::move(motif),   std::move(champ),     std::move(avant),
            std::move(pendant), std::move(effectues), ami};
}

// Converts each stored motif from Windows-1252 so it compares with UTF-8 literals such as PARTIEL
// "casino".
QStringList motifs(const ListeFiltres& liste) {
    QStringList resultat;
    for (const structFiltre& l : liste.Lignes())
        resultat << depuisCp1252(l.Motif);
    return resultat;
}

// Un programme minimal : l'état, un fichier de paramètres vide et l'édition sur eux.
struct Banc {
    // Declaration order matters: ini is built from dossier's path and edition from etat and ini,
    // so these must come before edition.
    QTemporaryDir dossier;
    EtatProgramme etat;
    FichierIni ini{dossier.filePath(QStringLiteral("Tessaron.ini"))};
    EditionFiltre edition{etat, ini, nullptr};
    Temoins temoins;
    VueEnregistree vue;
    // Hooks the witnesses to the dialog owned by edition, so every creation and modification made
    // through the bench reports its bips and messages.
    Banc() { temoins.brancher(edition.Dialogue()); }
    TForm6& f() { return edition.Dialogue(); }
    ResultatEdition creer(int onglet, std::function<void()> action,
                          OrigineCreation origine = OrigineCreation::Gestionnaire,
                          const std::string& texte = "") {
        // v is captured by reference below; it lives until pendantLeDialogue returns, which is
        // when Creer has returned.
        const VueListeFiltres v = vue.vue();
        return pendantLeDialogue(f(), std::move(action),
                                 [&] { return edition.Creer(onglet, origine, texte, v); });
    }
    ResultatEdition modifier(int onglet, int ligne, std::function<void()> action) {
        const VueListeFiltres v = vue.vue();
        return pendantLeDialogue(f(), std::move(action), [&] { return edition.Modifier(onglet, ligne, v); });
    }
};

} // namespace

class TestEditeurFiltre : public QObject {
    Q_OBJECT

private slots:
    // Each row sets a tab and a mode, types a pattern and a sample text, and gives the expected
    // indicator text: Oui, Non, or empty for no verdict.
    void testImmediat_data() {
        QTest::addColumn<int>("onglet");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("frappe"); // tapé dans le motif
        QTest::addColumn<QString>("essai");
        QTest::addColumn<QString>("indicateur");
        QTest::newRow("exact, étoiles") << 0 << 0 << "*CASINO*"
                                        << "un casino ici"
                                        << "Oui";
        // "*casino*" fails on "casino" because each star must match at least one character.
        QTest::newRow("exact, l'étoile vaut au moins un caractère") << 0 << 0 << "*casino*"
                                                                    << "casino"
                                                                    << "Non";
        QTest::newRow("partiel, sans égard à la casse") << 0 << 1 << "casino"
                                                        << "Le CASINO"
                                                        << "Oui";
        QTest::newRow("mots multiples, dans le désordre") << 1 << 2 << "prix gratuit"
                                                          << "gratuit, le prix"
                                                          << "Oui";
        QTest::newRow("mots multiples, un mot manque") << 1 << 2 << "prix gratuit"
                                                       << "le prix"
                                                       << "Non";
        QTest::newRow("mot seulement") << 1 << 3 << "cat"
                                       << "cats and cat"
                                       << "Non";
        QTest::newRow("motif vide") << 0 << 0 << ""
                                    << "casino"
                                    << "Non";
        // With an empty sample the indicator stays empty and the background keeps its normal
        // colour.
        QTest::newRow("texte d'essai vide : rien") << 0 << 1 << "casino"
                                                   << ""
                                                   << "";
    }

    void testImmediat() {
        QFETCH(int, onglet);
        QFETCH(int, mode);
        QFETCH(QString, frappe);
        QFETCH(QString, essai);
        QFETCH(QString, indicateur);

        const ContexteCorrespondance ctx;
        TForm6 f(ctx);
        f.ReglerOnglet(onglet);
        f.show();
        // The palette is taken before any typing so the background can be checked against it once
        // the verdict is cleared.
        const QPalette normale = f.Echantillon()->palette();
        f.BoutonMode(mode)->click();
        // Le motif reprend le focus, curseur à la fin.
        QCOMPARE(f.focusWidget(), f.Motif());
        QTest::keyClicks(f.Motif(), frappe);
        // The motif field lowercases what is typed, so "*CASINO*" reads back as "*casino*".
        QCOMPARE(f.Motif()->text(), frappe.toLower());
        QTest::keyClicks(f.Echantillon(), essai);

        // Mark shown per mode index 0 to 3; mode 0 shows none. The data rows only use modes in
        // that range.
        static const char* const marques[] = {"", "¶", "§", "~"};
        QCOMPARE(f.Marque()->text(), QString::fromUtf8(marques[mode]));
        // OK is enabled exactly when a pattern was typed, so the empty-pattern row expects it
        // disabled.
        QCOMPARE(f.BoutonOk()->isEnabled(), !frappe.isEmpty());
        QCOMPARE(f.Indicateur()->text(), indicateur);
        const QColor fond = couleur(f.Echantillon(), QPalette::Base);
        if (indicateur.isEmpty()) {
            QCOMPARE(fond, normale.color(QPalette::Base));
        } else {
            const bool oui = indicateur == QStringLiteral("Oui");
            QCOMPARE(couleur(f.Indicateur(), QPalette::WindowText), oui ? kVertOui : kRougeNon);
            // The sample's background turns light green (128,255,128) on Oui and light red
            // (255,128,128) on Non.
            QCOMPARE(fond, oui ? QColor(128, 255, 128) : QColor(255, 128, 128));
        }

        // Vider le texte d'essai efface le verdict, quel que soit le motif.
        f.Echantillon()->clear();
        QCOMPARE(f.Indicateur()->text(), QString());
        QCOMPARE(couleur(f.Echantillon(), QPalette::Base), normale.color(QPalette::Base));
    }

    // Each row gives a tab, how many mode buttons show, whether modes are laid out in two columns,
    // and whether the field group shows.
    void modesSelonLOnglet_data() {
        QTest::addColumn<int>("onglet");
        QTest::addColumn<int>("modes");
        QTest::addColumn<bool>("deuxColonnes");
        QTest::addColumn<bool>("champ");
        QTest::newRow("expéditeurs") << 0 << 2 << false << false;
        QTest::newRow("sujets") << 1 << 4 << true << false;
        QTest::newRow("destinataires") << 2 << 3 << false << true;
    }

    void modesSelonLOnglet() {
        QFETCH(int, onglet);
        QFETCH(int, modes);
        QFETCH(bool, deuxColonnes);
        QFETCH(bool, champ);

        const ContexteCorrespondance ctx;
        TForm6 f(ctx);
        // Mode 3 is chosen on tab 1 first, so switching tabs must fall back to a mode the new tab
        // offers: mode 1 where only 2 or 3 modes exist, mode 3 kept on tab 1.
        f.ReglerOnglet(1);
        f.BoutonMode(3)->click(); // "Partiel Mot seulement", offert sur les sujets seulement
        f.ReglerOnglet(onglet);
        f.show();
        for (int i = 0; i < 4; ++i)
            QCOMPARE(f.BoutonMode(i)->isVisible(), i < modes);
        // Two columns means button 2 lies to the right of button 0, as on tab 1 with 4 modes.
        QCOMPARE(f.BoutonMode(2)->x() > f.BoutonMode(0)->x(), deuxColonnes);
        QCOMPARE(f.GroupeChamp()->isVisible(), champ);
        QCOMPARE(f.Mode(), modes == 4 ? 3 : 1);
        QCOMPARE(f.Marque()->text(), modes == 4 ? QStringLiteral("~") : QStringLiteral("¶"));
    }

    void amiEtRejetSurLeursFormes() {
        const ContexteCorrespondance ctx;
        TForm6 f(ctx);
        f.show();
        // The frame and the button of each choice must share one Window colour; the selected side
        // gets the stronger shade.
        const auto formes = [&](const QColor& rejet, const QColor& ami) {
            for (QWidget* w : {f.FormeRejeter(), static_cast<QWidget*>(f.BoutonRejeter())})
                QCOMPARE(couleur(w, QPalette::Window), rejet);
            for (QWidget* w : {f.FormeAmi(), static_cast<QWidget*>(f.BoutonAmi())})
                QCOMPARE(couleur(w, QPalette::Window), ami);
        };
        QVERIFY(f.BoutonRejeter()->isChecked());
        // Rejeter is checked by default, so the reject side is (255,160,160) and the friend side
        // pale (224,255,224).
        formes(QColor(255, 160, 160), QColor(224, 255, 224));

        // A reply is chosen first so that switching back to Rejeter later can show GroupeInclure
        // enabled again.
        f.BoutonReponse(1)->click();
        QVERIFY(f.GroupeInclure()->isEnabled());
        QTest::mouseClick(f.BoutonAmi(), Qt::LeftButton);
        QVERIFY(f.Ami());
        formes(QColor(255, 224, 224), QColor(160, 255, 160));
        // Choosing Ami disables the action, execution and inclusion groups together.
        QVERIFY(!f.GroupeActions()->isEnabled());
        QVERIFY(!f.GroupeExecuter()->isEnabled());
        QVERIFY(!f.GroupeInclure()->isEnabled());

        QTest::mouseClick(f.BoutonRejeter(), Qt::LeftButton);
        formes(QColor(255, 160, 160), QColor(224, 255, 224));
        QVERIFY(f.GroupeActions()->isEnabled());
        QVERIFY(f.GroupeExecuter()->isEnabled());
        QVERIFY(f.GroupeInclure()->isEnabled()); // une réponse est choisie
    }

    void comptabiliserSeulementOteLaReponse() {
        const ContexteCorrespondance ctx;
        TForm6 f(ctx);
        f.show();
        // With action 1 but no reply yet, the inclusion group stays disabled until a reply button
        // is clicked.
        f.BoutonAction(1)->click();
        QVERIFY(!f.GroupeInclure()->isEnabled()); // pas encore de réponse
        f.BoutonReponse(2)->click();
        QVERIFY(f.GroupeInclure()->isEnabled());
        f.BoutonInclure(3)->click();

        // Action 3 resets Reponse and Inclure to 0 and disables execution and inclusion; back on
        // action 0, execution returns but inclusion waits for a new reply.
        f.BoutonAction(3)->click();
        QCOMPARE(f.Choix().Reponse, 0);
        QCOMPARE(f.Choix().Inclure, 0);
        QVERIFY(!f.GroupeExecuter()->isEnabled());
        QVERIFY(!f.GroupeInclure()->isEnabled());

        f.BoutonAction(0)->click();
        QVERIFY(f.GroupeExecuter()->isEnabled());
        QVERIFY(!f.GroupeInclure()->isEnabled());
        f.BoutonReponse(3)->click();
        QVERIFY(f.GroupeInclure()->isEnabled());
    }

    void delaiDansLesActions() {
        const ContexteCorrespondance ctx;
        TForm6 f(ctx);
        // ReglerDelai rewrites the labels of actions 1 and 2 with the delay in seconds, here 45.
        f.ReglerDelai(45);
        QCOMPARE(f.BoutonAction(1)->text(),
                 QStringLiteral("Demander mais &détruire si pas d'action pendant 45 sec."));
        QCOMPARE(f.BoutonAction(2)->text(),
                 QStringLiteral("Demander mais &garder si pas d'action pendant 45 sec."));
    }

    // Each row gives a mode, the typed text, the expected warning (empty means OK closes the
    // dialog) and the motif left in the field after the OK click.
    void controleALaFermeture_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("frappe");
        QTest::addColumn<QString>("message"); // vide : fermé par OK
        QTest::addColumn<QString>("motifGarde");
        QTest::newRow("étoile seule") << 0 << "*"
                                      << "Saisie non valide"
                                      << "*";
        QTest::newRow("joker en mots multiples")
            << 2 << "pri? gratuit"
            << "Joker non autorisé pour un filtre partiel\r\nou Mots Multiples"
            << "pri? gratuit";
        // "  prix " is trimmed to "prix" but still refused in mode 2 because it is a single word.
        QTest::newRow("un seul mot") << 2 << "  prix "
                                     << "Les mots doivent être séparés par des espaces"
                                     << "prix";
        // Outer spaces are dropped and inner runs collapse to one, giving "prix gratuit", and the
        // dialog accepts it.
        QTest::newRow("espaces resserrées") << 2 << "  prix   gratuit  "
                                            << ""
                                            << "prix gratuit";
    }

    void controleALaFermeture() {
        QFETCH(int, mode);
        QFETCH(QString, frappe);
        QFETCH(QString, message);
        QFETCH(QString, motifGarde);

        const ContexteCorrespondance ctx;
        TForm6 f(ctx);
        // Tab 1 offers every mode, including mode 2 used by three of the rows.
        f.ReglerOnglet(1);
        Temoins temoins;
        temoins.brancher(f);
        const int code = pendantLeDialogue(
            f,
            [&] {
                f.BoutonMode(mode)->click();
                QTest::keyClicks(f.Motif(), frappe);
                QTest::mouseClick(f.BoutonOk(), Qt::LeftButton);
                QCOMPARE(f.Motif()->text(), motifGarde);
                // Accepted rows end here: the OK click is already closing the dialog.
                if (message.isEmpty()) return;
                // Refusé : un bip, le message, et l'éditeur reste ouvert avec le motif tel quel.
                QVERIFY(f.isVisible());
                QCOMPARE(temoins.bips, 1);
                QCOMPARE(temoins.messages, QStringList{message});
                QCOMPARE(temoins.icones.value(0), QMessageBox::Warning);
                // Escape rejects the dialog, so exec returns Rejected for refused rows.
                QTest::keyClick(&f, Qt::Key_Escape);
            },
            [&] { return f.exec(); });
        QCOMPARE(code, int(message.isEmpty() ? QDialog::Accepted : QDialog::Rejected));
        if (message.isEmpty()) QCOMPARE(temoins.bips, 0);
    }

    void defautEcritLesQuatreClesAussitot() {
        QTemporaryDir dossier;
        const QString chemin = dossier.filePath(QStringLiteral("Tessaron.ini"));
        FichierIni ini(chemin);
        // An unrelated key is written first to show that Défaut leaves other keys untouched.
        ini.EcrireTexte("Tessaron", "Version", "x");
        const ContexteCorrespondance ctx;
        TForm6 f(ctx);
        // Défaut writes into this FichierIni; the same path is reread below through a second
        // FichierIni.
        f.UtiliserFichierIni(&ini);
        f.ReglerOnglet(1);
        Temoins temoins;
        temoins.brancher(f);
        std::vector<ChoixEditeur> rappels;
        f.SurDefaut = [&](const ChoixEditeur& c) { rappels.push_back(c); };
        f.show();
        f.BoutonMode(2)->click();
        f.BoutonAction(1)->click();
        f.BoutonReponse(3)->click();
        f.BoutonInclure(2)->click();
        // Mode 2, action 1, reply 3 and inclusion 2 are expected back as TypeRejet, AvantRejet,
        // ReponseRejet and ReponseInclure.
        QTest::mouseClick(f.BoutonDefaut(), Qt::LeftButton);

        // Relu du disque par un autre lecteur, l'éditeur encore ouvert.
        const FichierIni disque(chemin);
        QCOMPARE(disque.LireEntier("Tessaron", "TypeRejet", -1), 2);
        QCOMPARE(disque.LireEntier("Tessaron", "AvantRejet", -1), 1);
        QCOMPARE(disque.LireEntier("Tessaron", "ReponseRejet", -1), 3);
        QCOMPARE(disque.LireEntier("Tessaron", "ReponseInclure", -1), 2);
        QCOMPARE(disque.LireTexte("Tessaron", "Version", ""), std::string("x"));
        QCOMPARE(temoins.messages,
                 QStringList{QStringLiteral(
                     "Les valeurs par défaut pour la création de rejets ont bien été enregistrées")});
        // SurDefaut is called exactly once, with the choices in force when Défaut was clicked.
        QCOMPARE(rappels.size(), std::size_t{1});
        QCOMPARE(rappels[0].Action, 1);
        // Défaut saves without closing the editor.
        QVERIFY(f.isVisible());
    }

    void aideEtLiens() {
        const ContexteCorrespondance ctx;
        TForm6 f(ctx);
        Temoins temoins;
        temoins.brancher(f);
        QStringList sujets;
        f.SurAide = [&](const std::string& sujet) { sujets << QString::fromStdString(sujet); };
        f.show();
        QTest::mouseClick(f.LienJokers(), Qt::LeftButton);
        QTest::mouseClick(f.BoutonAide(), Qt::LeftButton);
        QTest::keyClick(&f, Qt::Key_F1);
        // The help button and F1 both ask for "gestion_filtres"; the wildcard link asks for
        // "jokers".
        QCOMPARE(sujets, (QStringList{"jokers", "gestion_filtres", "gestion_filtres"}));
        QCOMPARE(couleur(f.LienJokers(), QPalette::WindowText), QColor(0, 0, 255));
        QVERIFY(f.LienJokers()->font().underline());

        // The reply link shows a message instead of asking for help.
        QTest::mouseClick(f.LienReponse(), Qt::LeftButton);
        QCOMPARE(temoins.messages.size(), 1);
        QVERIFY(temoins.messages[0].startsWith(
            QStringLiteral("Ces paramètres nécéssitent que les options de l'onglet\r\"Réponse\"")));

        // Sans rappel SurJokers : un bip seulement.
        QCOMPARE(f.BoutonJokers()->toolTip(), QStringLiteral("Gestion des jokers perso"));
        // With SurJokers left unset, the button only beeps.
        QTest::mouseClick(f.BoutonJokers(), Qt::LeftButton);
        QCOMPARE(temoins.bips, 1);
    }

    // ------------------------------------------------------------ créations et modifications

    void creerUnDoublonNAjouteRien() {
        // The entry typed matches the existing row 1, so Creer returns Ligne -1 and LigneDoublon
        // 1, beeps once and leaves the list unchanged and unmarked.
        Banc b;
        auto& liste = b.etat.Listes.ListeExpediteurs;
        liste.Modifier() = {filtre("abc", "g", "N ", "1"), filtre("casino", "R", "N ", "4")};
        const ResultatEdition r = b.creer(0, [&] {
            QCOMPARE(b.f().windowTitle(),
                     QStringLiteral("Tessaron - Créer un Filtre par Expéditeur (ReturnPath)"));
            QCOMPARE(b.f().EtiquetteMotif()->text(), QStringLiteral("&Filtre par Expéditeur (ReturnPath)"));
            QVERIFY(!b.f().BoutonOk()->isEnabled());
            b.f().BoutonMode(1)->click();
            QTest::keyClicks(b.f().Motif(), QStringLiteral("casino"));
            QTest::mouseClick(b.f().BoutonOk(), Qt::LeftButton);
        });
        QVERIFY(r.Valide);
        QVERIFY(r.Rejeter);
        QCOMPARE(r.Ligne, -1);
        QCOMPARE(r.LigneDoublon, 1);
        QCOMPARE(b.temoins.bips, 1);
        QCOMPARE(b.temoins.messages, QStringList{QStringLiteral("\"casino\" est déjà dans la liste")});
        QCOMPARE(b.vue.montrees.front(), 1); // montrée avant le message
        QCOMPARE(motifs(liste), (QStringList{"abc", "casino"}));
        QVERIFY(!liste.Modifiee);
        // Equal counts show the view callbacks were paired even though nothing was added.
        QCOMPARE(b.vue.avant, b.vue.apres);
    }

    void creerAvecLesValeursParDefaut_data() {
        QTest::addColumn<int>("onglet");
        QTest::addColumn<QString>("motif");
        QTest::addColumn<QString>("champ");
        // motif is the stored pattern expected after creation, with its mark, built from the
        // defaults written into the ini.
        QTest::newRow("expéditeurs : Partiel au plus") << 0 << PARTIEL "pub"
                                                       << "";
        QTest::newRow("sujets") << 1 << "~pub"
                                << "";
        QTest::newRow("destinataires : Partiel, champ A") << 2 << PARTIEL "pub"
                                                          << "A";
    }

    void creerAvecLesValeursParDefaut() {
        QFETCH(int, onglet);
        QFETCH(QString, motif);
        QFETCH(QString, champ);

        Banc b;
        {
            LotEcritures lot(b.ini);
            // The four defaults are written inside a LotEcritures batch before the editor opens,
            // so Creer sees them.
            for (const auto& [cle, valeur] :
                 {std::pair{"TypeRejet", 3}, {"AvantRejet", 0}, {"ReponseRejet", 1}, {"ReponseInclure", 3}})
                b.ini.EcrireEntier("Tessaron", cle, valeur);
        }
        // Picks the list matching the tab index: 0 senders, 1 subjects, otherwise recipients.
        ListeFiltres& liste = onglet == 0   ? b.etat.Listes.ListeExpediteurs
                              : onglet == 1 ? b.etat.Listes.ListeSujets
                                            : b.etat.Listes.ListeDestinataires;
        // Seeded with zz before aa so the test can check that Creer sorts the list.
        liste.Modifier() = {filtre("zz", "g", "N ", "3", false, "C"),
                            filtre("aa", "d", "oa", "", false, "L")};
        const ResultatEdition r = b.creer(onglet, [&] {
            QVERIFY(b.f().GroupeInclure()->isEnabled());
            QTest::keyClicks(b.f().Motif(), QStringLiteral("pub"));
            // Return in the motif field accepts the dialog like an OK click.
            QTest::keyClick(b.f().Motif(), Qt::Key_Return);
        });
        QVERIFY(r.Valide);
        // La liste est triée ; la ligne rendue et montrée est la nouvelle.
        const QStringList apres = motifs(liste);
        QCOMPARE(apres.size(), 3);
        QVERIFY(apres.indexOf(QStringLiteral("aa")) < apres.indexOf(QStringLiteral("zz")));
        // r.Ligne indexes the sorted list, so the new motif must sit at that index.
        QCOMPARE(apres.value(r.Ligne), motif);
        QCOMPARE(b.vue.montrees, std::vector<int>{r.Ligne});
        const structFiltre& l = liste.Lignes()[static_cast<std::size_t>(r.Ligne)];
        QCOMPARE(QString::fromStdString(l.Champ), champ);
        // Avant "R", Pendant "ox" and an empty Effectues are what the editor builds from the
        // defaults written above.
        QCOMPARE(l.Avant, std::string("R"));
        QCOMPARE(l.Pendant, std::string("ox"));
        QCOMPARE(l.Effectues, std::string());
        QVERIFY(!l.Ami);
        QVERIFY(liste.Modifiee);
        QVERIFY(b.vue.avant >= 1);
        QCOMPARE(b.vue.avant, b.vue.apres);
    }

    void creerSelonLOrigine_data() {
        QTest::addColumn<int>("onglet");
        QTest::addColumn<OrigineCreation>("origine");
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("motif");
        QTest::addColumn<bool>("ami");
        // From a display name with an address, a friend's motif is the lowercased address with no
        // mark; other origins lowercase the text and add the Partiel mark.
        QTest::newRow("ami") << 0 << OrigineCreation::Ami << "Jean Dupont <Jean.Dupont@Exemple.FR>"
                             << "jean.dupont@exemple.fr" << true;
        QTest::newRow("expéditeur") << 0 << OrigineCreation::AjoutExpediteur << "Promo <PROMO@Pub.fr>"
                                    << PARTIEL "promo@pub.fr" << false;
        QTest::newRow("sujet") << 1 << OrigineCreation::AjoutSujet << "Gagnez un PRIX"
                               << PARTIEL "gagnez un prix" << false;
    }

    void creerSelonLOrigine() {
        QFETCH(int, onglet);
        QFETCH(OrigineCreation, origine);
        QFETCH(QString, texte);
        QFETCH(QString, motif);
        QFETCH(bool, ami);

        Banc b;
        // TypeRejet 1 is written so the friend row can show that the default is ignored.
        b.ini.EcrireEntier("Tessaron", "TypeRejet", 1); // sans effet sur un ami
        const ResultatEdition r = b.creer(
            onglet,
            [&] {
                // The motif field shows the pattern without its leading mark, since the mark is
                // shown apart by Marque.
                const QString attendu = motif.startsWith(u'¶') ? motif.mid(1) : motif;
                QCOMPARE(b.f().Motif()->text(), attendu);
                QCOMPARE(b.f().Echantillon()->text(), attendu);
                QCOMPARE(b.f().Indicateur()->text(), QStringLiteral("Oui"));
                QCOMPARE(b.f().Ami(), ami);
                QCOMPARE(b.f().GroupeActions()->isEnabled(), !ami);
                QVERIFY(b.f().windowTitle().startsWith(QStringLiteral("Tessaron - Créer un Filtre par ")));
                QTest::mouseClick(b.f().BoutonOk(), Qt::LeftButton);
            },
            origine, texte.toStdString());
        QCOMPARE(r.Rejeter, !ami);
        // Starting from an empty list, the new row is always at index 0.
        QCOMPARE(r.Ligne, 0);
        const structFiltre& l =
            (onglet == 0 ? b.etat.Listes.ListeExpediteurs : b.etat.Listes.ListeSujets).Lignes().at(0);
        QCOMPARE(depuisCp1252(l.Motif), motif);
        QCOMPARE(l.Ami, ami);
        if (ami) {
            // A friend row stores a single space in both Avant and Pendant.
            QCOMPARE(l.Avant, std::string(" "));
            QCOMPARE(l.Pendant, std::string(" "));
        }
    }

    // Cancelling still leaves the unsorted zz, aa list sorted as aa, zz, but Modifiee stays false
    // and no row is shown.
    void annulerUneCreationTrieQuandMeme() {
        Banc b;
        auto& liste = b.etat.Listes.ListeSujets;
        liste.Modifier() = {filtre("zz", "g", "N ", ""), filtre("aa", "g", "N ", "")};
        const ResultatEdition r = b.creer(1, [&] {
            QTest::keyClicks(b.f().Motif(), QStringLiteral("casino"));
            QTest::mouseClick(b.f().BoutonAnnuler(), Qt::LeftButton);
        });
        QVERIFY(!r.Valide);
        QVERIFY(r.Rejeter);
        QCOMPARE(r.Ligne, -1);
        QCOMPARE(motifs(liste), (QStringList{"aa", "zz"}));
        QVERIFY(!liste.Modifiee);
        QVERIFY(b.vue.montrees.empty());
    }

    // Every row edits row 1, the Partiel "casino" entry, of a three-row subject list and checks
    // the resulting list, Effectues and duplicate handling.
    void modifier_data() {
        QTest::addColumn<int>("mode");       // -1 : inchangé
        QTest::addColumn<QString>("texte");  // vide : inchangé
        QTest::addColumn<QString>("motifs"); // la liste après, séparée par des espaces
        QTest::addColumn<QString>("effectues");
        QTest::addColumn<bool>("doublon");
        // An unchanged OK keeps Effectues "7"; the list comes back sorted with the marked casino
        // after poker.
        QTest::newRow("rien de changé") << -1 << ""
                                        << "abc poker " PARTIEL "casino"
                                        << "7" << false;
        // Switching to mode 0 drops the mark, re-sorts the list and resets Effectues to a single
        // space.
        QTest::newRow("mode seulement") << 0 << ""
                                        << "abc casino poker"
                                        << " " << false;
        // Renaming to the existing "poker" counts as a duplicate of row 2: row 1 keeps its
        // Effectues "7" and the list is not marked as modified.
        QTest::newRow("texte déjà présent") << -1 << "poker"
                                            << "abc " PARTIEL "casino poker"
                                            << "7" << true;
        QTest::newRow("texte nouveau") << -1 << "roulette"
                                       << "abc poker " PARTIEL "roulette"
                                       << " " << false;
    }

    void modifier() {
        QFETCH(int, mode);
        QFETCH(QString, texte);
        QFETCH(QString, motifs);
        QFETCH(QString, effectues);
        QFETCH(bool, doublon);

        Banc b;
        auto& liste = b.etat.Listes.ListeSujets;
        liste.Modifier() = {filtre("abc", "g", "N ", "1"), filtre(PARTIEL_1252 "casino", "d", "oa", "7"),
                            filtre("poker", "R", "N ", "")};
        // Opens row 1 of the subject list; the checks show its mode, motif and three option groups
        // loaded into the editor.
        const ResultatEdition r = b.modifier(1, 1, [&] {
            TForm6& f = b.f();
            QCOMPARE(f.windowTitle(), QStringLiteral("Tessaron - Modifier un Filtre par Sujet"));
            QCOMPARE(f.Marque()->text(), QStringLiteral("¶"));
            QCOMPARE(f.Motif()->text(), QStringLiteral("casino"));
            QCOMPARE(f.Echantillon()->text(), QStringLiteral("casino"));
            QVERIFY(f.BoutonAction(1)->isChecked());
            QVERIFY(f.BoutonReponse(1)->isChecked());
            QVERIFY(f.BoutonInclure(1)->isChecked());
            if (mode >= 0) f.BoutonMode(mode)->click();
            if (!texte.isEmpty()) f.Motif()->setText(texte);
            QTest::mouseClick(f.BoutonOk(), Qt::LeftButton);
        });
        QVERIFY(r.Valide);
        // The :: prefix reaches the free function motifs, which the QString local of the same name
        // hides.
        QCOMPARE(::motifs(liste).join(u' '), motifs);
        QCOMPARE(r.LigneDoublon, doublon ? 2 : -1);
        QCOMPARE(b.temoins.bips, doublon ? 1 : 0);
        QCOMPARE(b.temoins.messages.size(), doublon ? 1 : 0);
        QCOMPARE(liste.Modifiee, !doublon);
        // On a duplicate the untouched original row 1 is checked; otherwise the row Modifier
        // returned.
        const int ligne = doublon ? 1 : r.Ligne;
        QVERIFY(ligne >= 0);
        QCOMPARE(QString::fromStdString(liste.Lignes()[static_cast<std::size_t>(ligne)].Effectues),
                 effectues);
        QCOMPARE(liste.Lignes()[static_cast<std::size_t>(ligne)].Pendant, std::string("oa"));
        // On a duplicate the existing row 2 is the one shown.
        QCOMPARE(b.vue.montrees, std::vector<int>{doublon ? 2 : r.Ligne});
    }

    void modifierUnAmiPuisAnnuler() {
        Banc b;
        auto& liste = b.etat.Listes.ListeExpediteurs;
        // A single friend row whose Avant and Pendant hold single spaces.
        liste.Modifier() = {filtre(PARTIEL_1252 "info", " ", " ", "12", true)};
        const ResultatEdition r = b.modifier(0, 0, [&] {
            TForm6& f = b.f();
            QVERIFY(f.Ami());
            QVERIFY(f.BoutonReponse(0)->isChecked());
            QVERIFY(f.BoutonInclure(0)->isChecked());
            QVERIFY(!f.GroupeActions()->isEnabled());
            QVERIFY(!f.GroupeExecuter()->isEnabled());
            QVERIFY(!f.GroupeInclure()->isEnabled());
            f.Motif()->setText(QStringLiteral("autre"));
            // Escape cancels, so the motif typed is never stored and r.Rejeter is false because
            // the row is a friend.
            QTest::keyClick(&f, Qt::Key_Escape);
        });
        QVERIFY(!r.Valide);
        QVERIFY(!r.Rejeter);
        QCOMPARE(liste.Lignes()[0].Motif, std::string(PARTIEL_1252 "info"));
        QVERIFY(!liste.Modifiee);
        // A cancelled modification never calls the view's callbacks.
        QCOMPARE(b.vue.avant, 0);

        // Hors de la liste : rien, pas même l'éditeur.
        const ResultatEdition hors = b.edition.Modifier(0, 1, b.vue.vue());
        QVERIFY(!hors.Valide);
        QVERIFY(!b.f().isVisible());
    }
};

QTEST_MAIN(TestEditeurFiltre)
#include "test_editeur_filtre.moc"
