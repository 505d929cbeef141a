// Gestionnaire des jokers perso hors écran : caractères proposés, boutons et remise à zéro,
// ajout, changement et retrait vus aussitôt par le test immédiat de l'éditeur de filtre, refus
// de la saisie (libellé en double sans égard à la casse, libellé que le fichier ne garderait
// pas, caractères impossibles), retrait d'un joker utilisé par un filtre, écritures dans le
// fichier de paramètres et relecture au lancement suivant, touches, tailles.
#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"
#include "donnees/FichierIni.h"
#include "filtres/Tessaron6.h"
#include "filtres/Tessaronjoker.h"
#include "filtres/Tessaronjokersaisie.h"
#include "filtres/Tessaronrejets.h"
#include "moteur/contexte/EtatProgramme.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <sys/stat.h>

namespace {

// Caractères proposés par défaut, en UTF-8 pour les textes Qt.
const QString kDefaut = QStringLiteral("¢¤¥©ª®°±²³¹¼½¾¿ðßæþÿ");

// Sert la prochaine fenêtre modale de type T tant que l'objet vit : `action`, puis Annuler si
// elle est restée ouverte, pour qu'un essai raté ne bloque pas.
template <typename T> class Servir {
public:
    // The timer is polled every 5 ms from within the nested event loop of the modal's exec(). The
    // object must therefore be built before the click that opens the window, because that click
    // only returns once the window has closed. Connecting with the timer as context ties the
    // lambda's lifetime to the timer.
    explicit Servir(std::function<void(T&)> action) : action_(std::move(action)) {
        QObject::connect(&minuteur_, &QTimer::timeout, &minuteur_, [this] { examiner(); });
        minuteur_.start(5);
    }
    // Stays false when no modal window of type T appeared while the object lived. parLaSaisie uses
    // this to report that a command was refused before its dialog could open.
    bool Servie() const { return servie_; }

private:
    // The timer is stopped before `action_` runs, so the action runs at most once even if it spins
    // the event loop or opens further modal windows.
    void examiner() {
        auto* fenetre = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!fenetre) return;
        minuteur_.stop();
        servie_ = true;
        action_(*fenetre);
        // If the action already closed the window, for example through an accepted Ok, nothing
        // more is done. Otherwise reject() ends the exec() so that a failed check inside the
        // action cannot hang the test.
        if (fenetre->isVisible()) fenetre->reject();
    }

    std::function<void(T&)> action_;
    QTimer minuteur_;
    bool servie_ = false;
};

// Returns an empty array when the file cannot be opened, so a missing file and an empty file have
// the same `octets`. Only `inode` and `date` tell them apart.
QByteArray contenu(const QString& chemin) {
    QFile fichier(chemin);
    return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray();
}

// Identité du fichier sur le disque : toute écriture le remplace (autre inode, autre date).
struct Empreinte {
    // Left at zero, and `date` zeroed, when stat fails, so two fingerprints of the same missing
    // file compare equal.
    ino_t inode = 0;
    timespec date{};
    QByteArray octets;
    bool operator==(const Empreinte& autre) const {
        return inode == autre.inode && date.tv_sec == autre.date.tv_sec &&
               date.tv_nsec == autre.date.tv_nsec && octets == autre.octets;
    }
};

// Combines the inode, the modification time to the nanosecond (POSIX `st_mtim`) and the bytes.
// Equality after an action therefore means the file was not written at all, even if identical
// bytes were rewritten in place or through a replacement file.
Empreinte empreinte(const QString& chemin) {
    struct stat etat {};
    Empreinte e;
    if (::stat(QFile::encodeName(chemin).constData(), &etat) == 0) {
        e.inode = etat.st_ino;
        e.date = etat.st_mtim;
    }
    e.octets = contenu(chemin);
    return e;
}

// Un programme minimal : le fichier de paramètres (octets Windows-1252), l'état avec les jokers
// qui en sont lus, le gestionnaire, et ce qu'il montre noté dans l'ordre.
struct Banc {
    // Declared before `chemin`, which is built from it in member order; the temporary directory
    // and its settings file are deleted with the bench.
    QTemporaryDir dossier;
    QString chemin = dossier.filePath(QStringLiteral("Tessaron.ini"));
    // Held by pointer because it must be created only after the constructor has written the file's
    // bytes.
    std::unique_ptr<FichierIni> ini;
    EtatProgramme etat;
    // Declared after `etat` and `ini` and so destroyed before them, since the form is built on
    // both.
    std::unique_ptr<TFormJoker> f;
    // Records every message, question, status and help request in arrival order; tests compare the
    // whole list to check both content and sequence.
    QStringList journal;
    QList<QMessageBox::Icon> icones;
    // Returned by the replaced Confirmer, so a deletion question never blocks the test.
    bool reponse = true; // à la question de la suppression

    // An empty text writes no file, so FichierIni starts from a missing file and the default
    // candidates apply. Otherwise the text is written byte for byte and must already be
    // Windows-1252. Jokers are loaded before PreparerCorrespondance, the same sequence used for a
    // second launch in reluApresUnRedemarrage.
    explicit Banc(const std::string& texteIni = "") {
        if (!texteIni.empty()) {
            QFile fichier(chemin);
            if (fichier.open(QIODevice::WriteOnly))
                fichier.write(texteIni.data(), static_cast<qint64>(texteIni.size()));
        }
        ini = std::make_unique<FichierIni>(chemin);
        etat.Jokers.Charger(*ini);
        etat.PreparerCorrespondance();
        f = std::make_unique<TFormJoker>(etat, *ini);
        // Replacing the callbacks after construction records messages instead of showing modal
        // boxes; `icones` runs parallel to the message entries of `journal`.
        f->Message = [this](QMessageBox::Icon icone, const QString& texte) {
            icones << icone;
            journal << QStringLiteral("message ") + texte;
        };
        f->Confirmer = [this](const QString& titre, const QString& texte) {
            journal << QStringLiteral("question ") + titre + u'|' + texte;
            return reponse;
        };
        // Status text arrives as Windows-1252 bytes and is decoded so it can be compared with
        // UTF-8 literals.
        f->EcrireStatut = [this](const std::string& texte) {
            journal << QStringLiteral("statut ") + depuisCp1252(texte);
        };
        f->SurAide = [this](const std::string& sujet) {
            journal << QStringLiteral("aide ") + QString::fromStdString(sujet);
        };
    }

    void montrer() {
        f->show();
        // On failure QVERIFY returns only from this helper; the calling test is still marked
        // failed.
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
    }

    // Clicks the centre of the item's rectangle on the viewport, so selection goes through the
    // view's real mouse handling rather than a direct model call.
    void cliquer(QAbstractItemView* vue, const QModelIndex& index) {
        QTest::mouseClick(vue->viewport(), Qt::LeftButton, {}, vue->visualRect(index).center());
    }
    void choisirCandidat(const QString& caractere) {
        // The grid cells follow the order of Candidats(), as grilleDesCandidats checks, so the
        // character's index is its column. With the default list, "¥" gives column 2; a character
        // that is not proposed yields -1 and fails the check.
        const auto colonne = static_cast<int>(depuisCp1252(f->Candidats()).indexOf(caractere));
        QVERIFY(colonne >= 0);
        cliquer(f->Grille(), f->Grille()->model()->index(0, colonne));
    }
    void choisirLigne(int ligne) { cliquer(f->Liste(), f->Liste()->model()->index(ligne, 0)); }

    // La commande ouvre la saisie, où `remplir` fait son travail ; vrai si la saisie s'est ouverte.
    bool parLaSaisie(QPushButton* commande, std::function<void(TFormJokerSaisie&)> remplir) {
        // Built before the click for the reason given in Servir. It returns false when the command
        // gave a message instead of opening the dialog, as in ceJokerExisteDeja.
        Servir<TFormJokerSaisie> service(std::move(remplir));
        commande->click();
        return service.Servie();
    }
    // The lambda captures the arguments by reference; it only runs inside parLaSaisie, while this
    // call is still active.
    bool ajouter(const QString& candidat, const QString& libelle, const QString& caracteres) {
        choisirCandidat(candidat);
        return parLaSaisie(f->BoutonAjouter(), [&](TFormJokerSaisie& s) {
            s.Libelle()->setText(libelle);
            s.Caracteres()->setText(caracteres);
            s.BoutonOk()->click();
        });
    }
    // Only the character field is set, because in edit mode the label field is disabled, as the
    // modifier test checks.
    bool modifier(int ligne, const QString& caracteres) {
        choisirLigne(ligne);
        return parLaSaisie(f->BoutonModifier(), [&](TFormJokerSaisie& s) {
            s.Caracteres()->setText(caracteres);
            s.BoutonOk()->click();
        });
    }

    // Les lignes de la liste : libellé, joker, caractères.
    QStringList lignes() const {
        // Joins the three columns with '|', giving for example "voyelles|¢|aeiou", so a whole list
        // can be compared in one step.
        QStringList resultat;
        for (int k = 0; k < f->Liste()->topLevelItemCount(); ++k) {
            const QTreeWidgetItem* l = f->Liste()->topLevelItem(k);
            resultat << l->text(0) + u'|' + l->text(1) + u'|' + l->text(2);
        }
        return resultat;
    }
    // Valeur d'une clé de la section des jokers, relue sur le disque par un autre lecteur.
    QString valeurSurDisque(const std::string& libelle) const {
        // A fresh FichierIni reads the disk again, so the value proves what was written rather
        // than what `ini` holds in memory. The "(absente)" default tells a missing key from a key
        // left empty.
        const FichierIni relu(chemin);
        return depuisCp1252(relu.LireTexte(kSectionJokers, libelle, "(absente)"));
    }
};

// One joker labelled "voyelles" on byte 0xA2, shown as "¢", standing for "aeiou"; the value is the
// joker byte, a comma, then the characters.
constexpr const char* kUnJoker = "[JokerPerso]\nvoyelles=\xA2,aeiou\n";

QString refusChamp(const char* champ) {
    // Fills the message's %1 placeholder with the field's name, giving the exact text expected
    // when that field is refused.
    return ChaineQ(90651).replace(QStringLiteral("%1"), QString::fromUtf8(champ));
}

} // namespace

class TestJokersPerso : public QObject {
    Q_OBJECT

private slots:
    void grilleDesCandidats_data() {
        // "-" stands for no settings file at all, because an empty text passed to Banc writes
        // nothing.
        QTest::addColumn<QString>("liste"); // valeur de ListeJokers ; "-" : clé absente
        QTest::addColumn<QString>("proposes");
        QTest::newRow("clé absente : les vingt par défaut") << "-" << kDefaut;
        QTest::newRow("clé vide : les vingt par défaut") << "" << kDefaut;
        // A short list keeps its order; the remaining columns are empty cells.
        QTest::newRow("liste courte : cases vides au-delà") << "¢xy"
                                                            << "¢xy";
        // Only the first twenty characters are kept.
        QTest::newRow("au plus vingt") << "abcdefghijklmnopqrstuvwxyz"
                                       << "abcdefghijklmnopqrst";
        // Majuscules (jamais vues par la correspondance), jokers fixes, marques de mode,
        // caractères qu'un motif ne peut pas tenir, espace, doublons : écartés.
        QTest::newRow("caractères inutilisables écartés") << "A¢É*?#µ¶§~\", ¢ÿŸ"
                                                          << "¢ÿ";
    }

    void grilleDesCandidats() {
        QFETCH(QString, liste);
        QFETCH(QString, proposes);
        // The UTF-8 test value is converted to Windows-1252 bytes before being written, as the
        // program reads them.
        Banc b(liste == QStringLiteral("-") ? std::string()
                                            : "[Tessaron]\nListeJokers=" + versCp1252(liste) + "\n");
        QCOMPARE(depuisCp1252(b.f->Candidats()), proposes);
        QTableWidget* grille = b.f->Grille();
        QCOMPARE(grille->rowCount(), 1);
        QCOMPARE(grille->columnCount(), 20);
        for (int k = 0; k < 20; ++k) {
            QCOMPARE(grille->columnWidth(k), 20);
            const QTableWidgetItem* cellule = grille->item(0, k);
            // Valid because every expected character is a single UTF-16 unit, so `size()` counts
            // the filled cells.
            const bool pleine = k < proposes.size();
            QCOMPARE(cellule->text(), pleine ? proposes.mid(k, 1) : QString());
            // Empty cells are not selectable, which is why clicking one in boutonsEtRemiseAZero
            // chooses nothing.
            QCOMPARE(bool(cellule->flags() & Qt::ItemIsSelectable), pleine);
        }
    }

    // Expected button states in the order add, copy, modify, delete: all off with nothing chosen,
    // add and copy on once a candidate is chosen, all four on once a row is also chosen.
    void boutonsEtRemiseAZero() {
        Banc b(kUnJoker);
        b.montrer();
        QCOMPARE(b.lignes(), QStringList{QStringLiteral("voyelles|¢|aeiou")});
        const auto actifs = [&b] {
            return QList<bool>{b.f->BoutonAjouter()->isEnabled(), b.f->BoutonCopier()->isEnabled(),
                               b.f->BoutonModifier()->isEnabled(), b.f->BoutonSupprimer()->isEnabled()};
        };
        QCOMPARE(actifs(), (QList<bool>{false, false, false, false}));

        b.choisirCandidat(QStringLiteral("¥"));
        // The chosen candidate is reported as its Windows-1252 byte: "¥" is 0xA5.
        QCOMPARE(b.f->CandidatChoisi(), '\xA5');
        QCOMPARE(actifs(), (QList<bool>{true, true, false, false}));
        b.choisirLigne(0);
        QCOMPARE(actifs(), (QList<bool>{true, true, true, true}));

        // Copier met le caractère dans le presse-papier, puis tout revient à zéro.
        QApplication::clipboard()->clear();
        // Copying puts the character on the clipboard, then clears both selections and the chosen
        // candidate.
        b.f->BoutonCopier()->click();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("¥"));
        QCOMPARE(actifs(), (QList<bool>{false, false, false, false}));
        QCOMPARE(b.f->CandidatChoisi(), '\0');
        QVERIFY(b.f->Grille()->selectedItems().isEmpty());
        QVERIFY(b.f->Liste()->selectedItems().isEmpty());

        // Une nouvelle ouverture aussi, et une case vide ne se choisit pas.
        b.choisirLigne(0);
        // Hiding and showing again also resets the selection made just before.
        b.f->hide();
        b.montrer();
        QCOMPARE(actifs(), (QList<bool>{false, false, false, false}));
        // This bench proposes only "¢", so column 5 is an empty cell; the click selects nothing
        // and add stays disabled.
        Banc court("[Tessaron]\nListeJokers=\xA2\n");
        court.montrer();
        court.cliquer(court.f->Grille(), court.f->Grille()->model()->index(0, 5));
        QCOMPARE(court.f->CandidatChoisi(), '\0');
        QVERIFY(!court.f->BoutonAjouter()->isEnabled());
    }

    // Le joker ¢ dans le motif exact "b¢b" de l'éditeur de filtre : son verdict sur le texte
    // d'essai change dès que le gestionnaire, ouvert par le bouton des jokers, se referme.
    void ajoutChangementRetraitVusAussitotParLEditeur() {
        // The editor is built on the same correspondence object as the manager's state, so a joker
        // change made through the manager reaches the editor without being passed again.
        Banc b;
        TForm6 editeur(b.etat.Correspondance);
        editeur.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editeur));
        editeur.BoutonMode(0)->click();
        QTest::keyClicks(editeur.Motif(), QStringLiteral("b¢b"));

        struct Etape {
            const char* nom;
            std::function<void()> commande;
            QString valeur;                            // dans le fichier, relu par un autre lecteur
            QList<std::pair<QString, QString>> essais; // texte d'essai, verdict
        };
        // With no joker, "¢" is an ordinary character, so only "b¢b" matches. Once "¢" stands for
        // aeiou, "bab" and "bub" match and "b¢b" no longer does. After the change only "beb"
        // matches. After removal, "¢" is literal again and the key remains with an empty value.
        const Etape etapes[] = {
            {"avant", nullptr, QStringLiteral("(absente)"), {{"bab", "Non"}, {"b¢b", "Oui"}}},
            {"ajout",
             [&b] {
                 QVERIFY(b.ajouter(QStringLiteral("¢"), QStringLiteral("voyelles"), QStringLiteral("aeiou")));
             },
             QStringLiteral("¢,aeiou"),
             {{"bab", "Oui"}, {"bub", "Oui"}, {"bxb", "Non"}, {"b¢b", "Non"}}},
            {"changement",
             [&b] { QVERIFY(b.modifier(0, QStringLiteral("e"))); },
             QStringLiteral("¢,e"),
             {{"bab", "Non"}, {"beb", "Oui"}}},
            {"retrait",
             [&b] {
                 b.choisirLigne(0);
                 b.f->BoutonSupprimer()->click();
             },
             QString(),
             {{"beb", "Non"}, {"b¢b", "Oui"}}},
        };
        for (const Etape& etape : etapes) {
            // Le texte d'essai reste celui de l'étape d'avant : l'éditeur refait son test seul.
            if (etape.commande) {
                // Each step installs its own SurJokers, which runs the manager modally while
                // Servir performs the step inside it. `etape` is captured by reference and is only
                // used during this loop iteration's click.
                editeur.SurJokers = [&b, &etape] {
                    Servir<TFormJoker> service([&etape](TFormJoker&) { etape.commande(); });
                    b.f->exec();
                    QVERIFY(service.Servie());
                };
                // The click returns only after the manager's exec() has ended; the indicator must
                // then hold a verdict recomputed by the editor.
                QTest::mouseClick(editeur.BoutonJokers(), Qt::LeftButton);
                QVERIFY2(editeur.Indicateur()->text() == QStringLiteral("Non") ||
                             editeur.Indicateur()->text() == QStringLiteral("Oui"),
                         etape.nom);
            }
            QCOMPARE(b.valeurSurDisque("voyelles"), etape.valeur);
            for (const auto& [essai, verdict] : etape.essais) {
                // Changing the sample text alone makes the editor test again against the current
                // jokers.
                editeur.Echantillon()->setText(essai);
                QVERIFY2(editeur.Indicateur()->text() == verdict,
                         qPrintable(QString::fromUtf8(etape.nom) + u' ' + essai));
            }
        }
        // The final removal emptied the list.
        QCOMPARE(b.lignes(), QStringList());
        // Removal searches the filters for the joker and reports this status before deleting.
        QVERIFY(b.journal.contains(QStringLiteral("statut Recherche filtre avec joker perso")));
    }

    // Le verdict du texte d'essai laissé en place est refait au retour du gestionnaire.
    void lEditeurRefaitSonTestAuRetour() {
        Banc b;
        TForm6 editeur(b.etat.Correspondance);
        editeur.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editeur));
        // The sample is typed before any joker exists, so "Non" is computed against an unknown
        // "±". The same sample must become "Oui" without being retyped once "±" stands for the
        // digits and "box7" contains "x" followed by "7".
        editeur.BoutonMode(1)->click();
        QTest::keyClicks(editeur.Motif(), QStringLiteral("x±"));
        QTest::keyClicks(editeur.Echantillon(), QStringLiteral("box7"));
        QCOMPARE(editeur.Indicateur()->text(), QStringLiteral("Non"));
        editeur.SurJokers = [&b] {
            Servir<TFormJoker> service([&b](TFormJoker&) {
                QVERIFY(
                    b.ajouter(QStringLiteral("±"), QStringLiteral("chiffres"), QStringLiteral("0123456789")));
            });
            b.f->exec();
        };
        QTest::mouseClick(editeur.BoutonJokers(), Qt::LeftButton);
        QCOMPARE(editeur.Indicateur()->text(), QStringLiteral("Oui"));
    }

    // "¢" is already a joker, so add shows a message and never opens the dialog. The file keeps
    // its fingerprint, the count stays at one, and the add button is off afterwards.
    void ceJokerExisteDeja() {
        Banc b(kUnJoker);
        b.montrer();
        const Empreinte avant = empreinte(b.chemin);
        b.choisirCandidat(QStringLiteral("¢"));
        QVERIFY(!b.parLaSaisie(b.f->BoutonAjouter(), [](TFormJokerSaisie&) {}));
        QCOMPARE(b.journal, QStringList{QStringLiteral("message Ce joker existe déjà")});
        QVERIFY(empreinte(b.chemin) == avant);
        QCOMPARE(b.etat.Jokers.Nombre(), 1);
        QVERIFY(!b.f->BoutonAjouter()->isEnabled());
    }

    // Label refusals give focus back to the label field. Character refusals give it to the
    // character field. The existing label "voyélles" is matched ignoring case, including the
    // accented letter, and ignoring surrounding spaces. A label that is blank, contains "=", or
    // starts with ";" or "[" after trimming gets `illisible`.
    void refusDeLaSaisie_data() {
        QTest::addColumn<QString>("libelle");
        QTest::addColumn<QString>("caracteres"); // collés
        QTest::addColumn<QString>("refus");
        QTest::addColumn<bool>("surLibelle"); // le champ fautif reprend le focus
        const QString doublon = ChaineQ(90782);
        const QString illisible = ChaineQ(90001);
        const QString libelle = refusChamp("Libellé pour ce joker");
        const QString liste = refusChamp("Liste des caractères représentés par ce joker");
        QTest::newRow("libellé en double") << "voyélles"
                                           << "xyz" << doublon << true;
        QTest::newRow("en double sans égard à la casse") << "VoyÉlles"
                                                         << "xyz" << doublon << true;
        QTest::newRow("en double, tout en capitales") << "VOYÉLLES"
                                                      << "xyz" << doublon << true;
        QTest::newRow("en double aux espaces près") << "  voyélles "
                                                    << "xyz" << doublon << true;
        QTest::newRow("libellé vide") << ""
                                      << "xyz" << illisible << true;
        QTest::newRow("libellé blanc") << "   "
                                       << "xyz" << illisible << true;
        QTest::newRow("signe égal") << "a=b"
                                    << "xyz" << illisible << true;
        QTest::newRow("point-virgule en tête") << ";note"
                                               << "xyz" << illisible << true;
        QTest::newRow("crochet en tête") << " [section"
                                         << "xyz" << illisible << true;
        QTest::newRow("tabulation dans le libellé") << "a\tb"
                                                    << "xyz" << libelle << true;
        QTest::newRow("libellé hors Windows-1252") << "Ωmega"
                                                   << "xyz" << libelle << true;
        QTest::newRow("caractères vides") << "consonnes"
                                          << "" << ChaineQ(90780) << false;
        QTest::newRow("caractère hors Windows-1252 collé") << "grec"
                                                           << "αβγ" << liste << false;
        // The literal is split so that "b" is not read as part of the \x01 hex escape, which would
        // otherwise form the single character 0x1B.
        QTest::newRow("caractère de contrôle collé") << "ctl"
                                                     << "a\x01"
                                                        "b"
                                                     << liste << false;
    }

    // Un refus garde la saisie ouverte avec ce qui a été tapé ; l'annuler n'écrit rien.
    void refusDeLaSaisie() {
        // The dialog must open with empty, enabled fields; after Ok it stays visible with the
        // label exactly as typed and focus on the faulty field. Annuler then closes it, leaving
        // one Warning message, an untouched file and still a single joker.
        QFETCH(QString, libelle);
        QFETCH(QString, caracteres);
        QFETCH(QString, refus);
        QFETCH(bool, surLibelle);
        // The label is stored as byte 0xE9, so the existing joker reads back as "voyélles".
        Banc b("[JokerPerso]\nvoy\xE9lles=\xA2,aeiou\n");
        b.montrer();
        const Empreinte avant = empreinte(b.chemin);
        b.choisirCandidat(QStringLiteral("¤"));
        const bool ouverte = b.parLaSaisie(b.f->BoutonAjouter(), [&](TFormJokerSaisie& s) {
            QVERIFY(s.Libelle()->isEnabled());
            QCOMPARE(s.Libelle()->text(), QString());
            QCOMPARE(s.Caracteres()->text(), QString());
            s.Libelle()->setText(libelle);
            // Inserted at the cursor as a paste would, instead of replacing the text with setText.
            s.Caracteres()->insert(caracteres);
            s.BoutonOk()->click();
            QVERIFY(s.isVisible());
            QCOMPARE(s.Libelle()->text(), libelle);
            QCOMPARE(s.focusWidget(), surLibelle ? s.Libelle() : s.Caracteres());
            // The dialog is already closed here, so Servir does not need to reject it.
            s.BoutonAnnuler()->click();
        });
        QVERIFY(ouverte);
        QCOMPARE(b.journal, QStringList{QStringLiteral("message ") + refus});
        QCOMPARE(b.icones, QList<QMessageBox::Icon>{QMessageBox::Warning});
        QVERIFY(empreinte(b.chemin) == avant);
        QCOMPARE(b.etat.Jokers.Nombre(), 1);
        QCOMPARE(b.lignes().size(), 1);
    }

    // Après un refus, la saisie corrigée est acceptée ; le libellé est gardé sans ses blancs
    // (le fichier les ôterait) et les caractères tapés passent en minuscules.
    void saisieCorrigeePuisAcceptee() {
        // "Voyelles" is refused as a duplicate of "voyelles". The second label's spaces are
        // dropped before saving. The new row is appended after the existing one, and
        // CaracteresJokersPerso lists the joker bytes in list order: 0xA2 then 0xB0.
        Banc b(kUnJoker);
        b.montrer();
        b.choisirCandidat(QStringLiteral("°"));
        QVERIFY(b.parLaSaisie(b.f->BoutonAjouter(), [&](TFormJokerSaisie& s) {
            s.Libelle()->setText(QStringLiteral("Voyelles"));
            QTest::keyClicks(s.Caracteres(), QStringLiteral("ÀÉÎ"));
            QCOMPARE(s.Caracteres()->text(), QStringLiteral("àéî"));
            s.BoutonOk()->click();
            QVERIFY(s.isVisible());
            s.Libelle()->setText(QStringLiteral("  accents "));
            s.BoutonOk()->click();
        }));
        QCOMPARE(b.journal, QStringList{QStringLiteral("message ") + ChaineQ(90782)});
        QCOMPARE(b.lignes(),
                 (QStringList{QStringLiteral("voyelles|¢|aeiou"), QStringLiteral("accents|°|àéî")}));
        QCOMPARE(b.valeurSurDisque("accents"), QStringLiteral("°,àéî"));
        QCOMPARE(b.etat.Jokers.CaracteresJokersPerso(), std::string("\xA2\xB0"));
    }

    void retraitDUnJokerUtilise_data() {
        // The index selects one of the three filter lists built in the test. The motif holds "¢"
        // in every refused case; a motif using only "¤", or no extra filter at all, lets the
        // removal go through.
        QTest::addColumn<int>("liste"); // -1 : aucune
        QTest::addColumn<QString>("motif");
        QTest::addColumn<bool>("oui");
        QTest::addColumn<bool>("retire");
        QTest::newRow("expéditeurs") << 0 << "¢b@exemple.fr" << true << false;
        QTest::newRow("sujets, mots multiples") << 1 << "§prix ¢x" << true << false;
        QTest::newRow("destinataires, partiel") << 2 << "¶¢" << true << false;
        QTest::newRow("autre joker seulement") << 0 << "b¤b" << true << true;
        QTest::newRow("aucun filtre") << -1 << "" << true << true;
        QTest::newRow("réponse Non") << 1 << "¢" << false << false;
    }

    // La question d'abord ; un joker encore présent dans un motif est ensuite refusé.
    void retraitDUnJokerUtilise() {
        QFETCH(int, liste);
        QFETCH(QString, motif);
        QFETCH(bool, oui);
        QFETCH(bool, retire);
        Banc b(kUnJoker);
        ListeFiltres* listes[] = {&b.etat.Listes.ListeExpediteurs, &b.etat.Listes.ListeSujets,
                                  &b.etat.Listes.ListeDestinataires};
        // Each list first gets a filter whose motif does not contain "¢", so the search always has
        // filters to scan; the tested filter is added after it.
        for (ListeFiltres* l : listes)
            l->Modifier().push_back({"autre", "A", "g", "N ", "", false});
        if (liste >= 0) listes[liste]->Modifier().push_back({versCp1252(motif), "A", "R", "N ", "3", false});
        b.reponse = oui;
        b.montrer();
        const Empreinte avant = empreinte(b.chemin);

        b.choisirLigne(0);
        b.f->BoutonSupprimer()->click();

        // The question always comes first. The status follows only after Oui, and the refusal
        // message only when a filter still uses the joker.
        QStringList attendu{
            QStringLiteral("question Suppression d'un Joker Perso|Supprimer le Joker Perso 'voyelles'")};
        if (oui) attendu << QStringLiteral("statut Recherche filtre avec joker perso");
        if (oui && !retire)
            attendu << QStringLiteral(
                "message Au moins un filtre utilise ce joker\n\nSuppression interrompue");
        QCOMPARE(b.journal, attendu);
        QCOMPARE(b.etat.Jokers.Nombre(), retire ? 0 : 1);
        QCOMPARE(b.lignes().size(), retire ? 0 : 1);
        // The file changes exactly when the joker is removed.
        QCOMPARE(empreinte(b.chemin) == avant, !retire);
        // Le retrait laisse la clé, vide.
        QCOMPARE(b.valeurSurDisque("voyelles"), retire ? QString() : QStringLiteral("¢,aeiou"));
        // Whatever the outcome, the delete button ends up disabled.
        QVERIFY(!b.f->BoutonSupprimer()->isEnabled());
    }

    // La question par défaut : avertissement, Oui/Non, Non choisi d'avance.
    void questionParDefaut() {
        // The bench's form is never shown; `g` keeps its own Confirmer, so a real QMessageBox
        // appears and Servir inspects it, then answers No.
        Banc b(kUnJoker);
        // Un gestionnaire avec sa question d'origine.
        TFormJoker g(b.etat, *b.ini);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        // `cliquer` works on any view, not only the bench's form.
        b.cliquer(g.Liste(), g.Liste()->model()->index(0, 0));
        QMessageBox::Icon icone = QMessageBox::NoIcon;
        QMessageBox::StandardButton defaut = QMessageBox::NoButton;
        QString titre;
        Servir<QMessageBox> service([&](QMessageBox& boite) {
            icone = boite.icon();
            defaut = boite.standardButton(boite.defaultButton());
            titre = boite.windowTitle();
            boite.button(QMessageBox::No)->click();
        });
        g.BoutonSupprimer()->click();
        QVERIFY(service.Servie());
        QCOMPARE(icone, QMessageBox::Warning);
        QCOMPARE(defaut, QMessageBox::No);
        QCOMPARE(titre, QStringLiteral("Suppression d'un Joker Perso"));
        QCOMPARE(b.etat.Jokers.Nombre(), 1);
    }

    void modifier_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("saisis");
        QTest::addColumn<QString>("refus");
        QTest::addColumn<bool>("ecrit");
        // "sans changement" and the control-character case confirm unchanged text and write
        // nothing; "caractères changés" writes; "vidée" is refused.
        QTest::newRow("sans changement") << QByteArray(kUnJoker) << "aeiou"
                                         << "" << false;
        QTest::newRow("caractères changés") << QByteArray(kUnJoker) << "aeiouy"
                                            << "" << true;
        QTest::newRow("vidée") << QByteArray(kUnJoker) << "" << ChaineQ(90780) << false;
        // Une liste lue dans le fichier avec un caractère de contrôle reste acceptée telle quelle.
        QTest::newRow("caractère de contrôle déjà là")
            << QByteArray("[JokerPerso]\nvoyelles=\xA2,a\x01o\n") << "a\x01o"
            << "" << false;
    }

    // Modifier montre le libellé grisé et les caractères ; rien n'est écrit sans changement.
    void modifier() {
        // `initiaux` is read from the state before editing. When nothing is written, the
        // characters in memory, the row and the disk value must all still equal it. An empty
        // `refus` means Ok is accepted and the dialog closes; otherwise Servir rejects the
        // still-open dialog, and the state is left unchanged.
        QFETCH(QByteArray, ini);
        QFETCH(QString, saisis);
        QFETCH(QString, refus);
        QFETCH(bool, ecrit);
        Banc b(ini.toStdString());
        b.montrer();
        const Empreinte avant = empreinte(b.chemin);
        const std::string initiaux = b.etat.Jokers.ListeJokersPerso()[0].Caracteres;
        b.choisirLigne(0);
        QVERIFY(b.parLaSaisie(b.f->BoutonModifier(), [&](TFormJokerSaisie& s) {
            QVERIFY(!s.Libelle()->isEnabled());
            QCOMPARE(s.Libelle()->text(), QStringLiteral("voyelles"));
            QCOMPARE(s.Caracteres()->text(), depuisCp1252(initiaux));
            s.Caracteres()->setText(saisis);
            s.BoutonOk()->click();
            QCOMPARE(s.isVisible(), !refus.isEmpty());
        }));
        QCOMPARE(b.journal,
                 refus.isEmpty() ? QStringList() : QStringList{QStringLiteral("message ") + refus});
        QCOMPARE(empreinte(b.chemin) == avant, !ecrit);
        const QString attendus = ecrit ? saisis : depuisCp1252(initiaux);
        QCOMPARE(depuisCp1252(b.etat.Jokers.ListeJokersPerso()[0].Caracteres), attendus);
        QCOMPARE(b.lignes(), QStringList{QStringLiteral("voyelles|¢|") + attendus});
        QCOMPARE(b.valeurSurDisque("voyelles"), QStringLiteral("¢,") + attendus);
    }

    // Ce qui a été ajouté, changé et retiré est relu tel quel au lancement suivant.
    void reluApresUnRedemarrage() {
        // The rows start as ancien(0); after three additions they are voyelles(1), chiffres(2) and
        // espace(3). So modifier(2) widens "chiffres" to the ten digits, and removing row 0 drops
        // "ancien". A single space as the character list must survive the round trip.
        Banc b("[Tessaron]\nListeJokers=\xA2\xA4\xA5\xA9\n[JokerPerso]\nancien=\xA9,xyz\n");
        b.montrer();
        QVERIFY(b.ajouter(QStringLiteral("¢"), QStringLiteral("voyelles"), QStringLiteral("aeiou")));
        QVERIFY(b.ajouter(QStringLiteral("¤"), QStringLiteral("chiffres"), QStringLiteral("0123")));
        QVERIFY(b.ajouter(QStringLiteral("¥"), QStringLiteral("espace"), QStringLiteral(" ")));
        QVERIFY(b.modifier(2, QStringLiteral("0123456789")));
        b.choisirLigne(0);
        b.f->BoutonSupprimer()->click();
        const QStringList avant = b.lignes();
        QCOMPARE(avant, (QStringList{QStringLiteral("voyelles|¢|aeiou"),
                                     QStringLiteral("chiffres|¤|0123456789"), QStringLiteral("espace|¥| ")}));

        // Un autre lancement : le fichier est relu par un nouvel état.
        FichierIni ini(b.chemin);
        // A new state on a new reader of the same path shares nothing in memory with `b`, so only
        // what reached the disk can appear.
        EtatProgramme etat;
        etat.Jokers.Charger(ini);
        etat.PreparerCorrespondance();
        TFormJoker g(etat, ini);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QStringList relues;
        for (int k = 0; k < g.Liste()->topLevelItemCount(); ++k) {
            const QTreeWidgetItem* l = g.Liste()->topLevelItem(k);
            relues << l->text(0) + u'|' + l->text(1) + u'|' + l->text(2);
        }
        QCOMPARE(relues, avant);
        // "©" is still proposed after "ancien" was removed, because the candidates come from
        // ListeJokers, not from the jokers in use.
        QCOMPARE(depuisCp1252(g.Candidats()), QStringLiteral("¢¤¥©"));
        QCOMPARE(etat.Jokers.CaracteresJokersPerso(), std::string("\xA2\xA4\xA5"));
        // "¤" now stands for the digits, so the pattern "a¤" matches "a7".
        QVERIFY(Correspond(etat.Correspondance, "a\xA4", "a7"));
    }

    // Un fichier qu'on ne peut pas écrire : l'utilisateur le sait, le joker reste en mémoire.
    void echecDEcritureSignale() {
        Banc b;
        // A directory named like the settings file prevents FichierIni from writing it as a file.
        QVERIFY(QDir().mkpath(b.dossier.filePath(QStringLiteral("dossier.ini"))));
        FichierIni imprenable(b.dossier.filePath(QStringLiteral("dossier.ini")));
        // `g` shares `b.etat` but writes through the unwritable reader; it borrows the bench's
        // Message callback so the failure is recorded.
        TFormJoker g(b.etat, imprenable);
        g.Message = b.f->Message;
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        // The bench has no file, so the default list applies and cell (0, 0) is "¢".
        g.Grille()->setCurrentCell(0, 0);
        Servir<TFormJokerSaisie> service([](TFormJokerSaisie& s) {
            s.Libelle()->setText(QStringLiteral("voyelles"));
            s.Caracteres()->setText(QStringLiteral("aeiou"));
            s.BoutonOk()->click();
        });
        g.BoutonAjouter()->click();
        QVERIFY(service.Servie());
        // The failure is reported with a Critical icon and the file's path appended to the
        // message. The joker is kept in memory, and the shared correspondence now makes "b¢" match
        // "ba".
        QCOMPARE(b.icones, QList<QMessageBox::Icon>{QMessageBox::Critical});
        QCOMPARE(b.journal, QStringList{QStringLiteral("message ") + ChaineQ(90003) + imprenable.chemin()});
        QCOMPARE(b.etat.Jokers.Nombre(), 1);
        QVERIFY(Correspond(b.etat.Correspondance, "b\xA2", "ba"));
    }

    void touches() {
        Banc b(kUnJoker);
        b.montrer();
        // Waiting for the window to become active ensures the key events below reach the focused
        // list.
        QVERIFY(QTest::qWaitForWindowActive(b.f.get()));
        b.f->Liste()->setFocus();
        // F1 asks for the general help, while the help button asks for the joker topic; Escape and
        // Fermer both hide the form.
        QTest::keyClick(b.f->Liste(), Qt::Key_F1);
        b.f->BoutonAide()->click();
        QCOMPARE(b.journal,
                 (QStringList{QStringLiteral("aide principal"), QStringLiteral("aide joker_perso")}));
        QTest::keyClick(b.f->Liste(), Qt::Key_Escape);
        QVERIFY(!b.f->isVisible());
        b.montrer();
        b.f->BoutonFermer()->click();
        QVERIFY(!b.f->isVisible());
    }

    void textesEtTailles() {
        Banc b;
        b.montrer();
        TFormJoker& f = *b.f;
        QCOMPARE(f.windowTitle(), QStringLiteral("Tessaron - Gestion des Jokers Perso"));
        QCOMPARE(f.minimumSize(), QSize(600, 320));
        QCOMPARE(f.BoutonCopier()->toolTip(),
                 QStringLiteral(
                     "Copier le caractère sélectionné dans le presse-papier pour l'utiliser dans un filtre"));
        QCOMPARE(f.BoutonAjouter()->toolTip(), QStringLiteral("Ajouter un Joker Perso"));
        QCOMPARE(f.BoutonSupprimer()->toolTip(), QStringLiteral("Supprimer un Joker Perso"));
        QCOMPARE(f.Liste()->headerItem()->text(2),
                 QStringLiteral("Liste des caractères représentés par le joker"));
        // At 600×320 the list must be 496×180 with columns 100, 45 and 328; at 900×560, 796×420
        // with a last column of 628. QTRY_COMPARE waits for the layout to follow the resize.
        for (const QSize taille : {QSize(600, 320), QSize(900, 560)}) {
            f.resize(taille);
            QTRY_COMPARE(f.Liste()->width(), taille.width() - 104);
            QCOMPARE(f.Liste()->height(), taille.height() - 140);
            QCOMPARE(f.Liste()->columnWidth(0), 100);
            QCOMPARE(f.Liste()->columnWidth(1), 45);
            QCOMPARE(f.Liste()->columnWidth(2), taille.width() - 272);
        }

        // The edit dialog belongs to the form and is shown directly to check its geometry.
        TFormJokerSaisie& s = f.Saisie();
        QCOMPARE(s.windowTitle(), QStringLiteral("Tessaron - Edition d'un Joker Perso"));
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        QCOMPARE(s.minimumWidth(), 270);
        // The character field is 218 wide at 270 and 448 at 500. The height stays 270 even though
        // 400 is requested.
        for (const int largeur : {270, 500}) {
            s.resize(largeur, 400);
            QTRY_COMPARE(s.Caracteres()->width(), largeur - 52);
            QCOMPARE(s.height(), 270);
        }
        s.hide();
    }

    // Le bouton des jokers de l'éditeur ouvert par la fenêtre des filtres appelle SurJokers ;
    // sans lui, un bip.
    void boutonDesJokersDeLaFenetreDesFiltres() {
        QTemporaryDir dossier;
        FichierIni ini(dossier.filePath(QStringLiteral("Tessaron.ini")));
        EtatProgramme etat;
        // TFormRejets runs on an empty state and an unwritten settings file; ListesChargees is
        // called before Montrer.
        TFormRejets rejets(etat, ini);
        rejets.ListesChargees();
        rejets.Montrer(0);
        QVERIFY(QTest::qWaitForWindowExposed(&rejets));
        int ouvertures = 0;
        int bips = 0;
        for (const bool branche : {true, false}) {
            // The std::function wrapper gives both ternary branches one type. The first pass
            // installs a counter; the second installs none, so the editor's button must fall back
            // to its Bip callback.
            rejets.SurJokers = branche ? std::function<void()>([&ouvertures] { ++ouvertures; }) : nullptr;
            Servir<TForm6> service([&bips](TForm6& editeur) {
                editeur.Bip = [&bips] { ++bips; };
                QTest::mouseClick(editeur.BoutonJokers(), Qt::LeftButton);
            });
            // BtnCreerClick opens the editor modally; Servir replaces its Bip, clicks the jokers
            // button, and then rejects the editor, which is still open.
            rejets.BtnCreerClick();
            QVERIFY(service.Servie());
        }
        QCOMPARE(ouvertures, 1);
        QCOMPARE(bips, 1);
    }
};

// QTEST_MAIN creates the QApplication that the widgets need; the .moc include is required because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestJokersPerso)
#include "test_jokers_perso.moc"
