// Fenêtre de gestion des filtres hors écran : colonnes et panneaux par onglet, couleurs des
// lignes, boutons actifs, suppression par groupe puis ligne par ligne, recherche (F3, depuis la
// dernière ligne), "Trouver ce filtre", champ de l'expéditeur, fermeture (Alt, élagage de
// l'historique), nombres de conservation, règles globales, tri par en-tête, menu de l'historique,
// impression dans un PDF.
#include "TextePdf.h"
#include "donnees/Chaines.h"
#include "donnees/FichierIni.h"
#include "donnees/Historique.h"
#include "filtres/ModeleListeFiltres.h"
#include "filtres/Tessaronrejets.h"
#include "moteur/contexte/EtatProgramme.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWidgetAction>
#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace {

// Tests the filter management window, TFormRejets, with no screen attached: its columns and panels
// per tab, row colours, which buttons are enabled, deletion, search, the history menu, closing,
// retention counts, global rules, header sorting and printing to PDF. Before each test slot,
// init() writes a fixed set of lists into a fresh EtatProgramme next to a FichierIni in the shared
// temporary folder, and ouvrir() builds the window on both and shows it. Modal dialogs opened by a
// command run their own event loop inside that command, so a Guichet queued beforehand answers
// them from its polling timer and records what they showed. cleanup() destroys the window before
// the state and the ini file it was built on.
const std::string NB = "\xA0";
const std::string PARTIEL = "\xB6";
const std::string MOTS = "\xA7";

// The counter argument is where the reset test later reads "3" back as Effectues; all the other
// fields are fixed, and the last boolean, false, leaves the row as a non-friend until a test
// changes it.
structFiltre filtre(const std::string& motif, const std::string& compteur = "") {
    return {motif, "", "g", "N ", compteur, false};
}

// The fields come in the same order as the history columns: date and time (now, formatted by
// FormaterDateHeure), sender, subject, recipients, copy recipients, mailbox.
structHisto histo(const std::string& exp, const std::string& sujet = "Sujet",
                  const std::string& a = "moi@ici.fr", const std::string& cc = "",
                  const std::string& boite = "Perso") {
    return {FormaterDateHeure(std::time(nullptr)), exp, sujet, a, cc, boite};
}

// What a message box showed when it was served, including the button it had as default, so tests
// can check that a risky question defaults to "No".
struct Boite {
    QString titre, texte;
    QMessageBox::Icon icone;
    QMessageBox::StandardButton defaut;
};
// The value field is the text already in the input dialog before the reply types anything, which
// is how the Ctrl+F test sees that the previous search is proposed again.
struct Invite {
    QString titre, etiquette, valeur;
};

// Répond, dans l'ordre, aux fenêtres modales qui s'ouvrent (boîtes de message, invites,
// éditeur) ; note ce qu'elles montraient. Une fenêtre sans réponse prévue est fermée et comptée.
class Guichet : public QObject {
public:
    // The 5 ms timer is what actually answers dialogs: it fires inside the nested loop of whatever
    // modal is running. The application-wide filter only watches Hide events, to forget windows
    // that have been closed.
    Guichet() {
        connect(&minuteur_, &QTimer::timeout, this, &Guichet::examiner);
        minuteur_.start(5);
        qApp->installEventFilter(this);
    }
    // Detaches from the application before the members go away, so no event is filtered through a
    // half-destroyed object.
    ~Guichet() override { qApp->removeEventFilter(this); }
    // If the active modal is not a message box, the reply is still used up, the window is closed
    // and it counts as unexpected, so Fini() then fails. The box is expected to offer the
    // requested button. It is recorded before the click, while its text is still in place.
    void Repondre(QMessageBox::StandardButton bouton) {
        reponses_.push_back([this, bouton](QWidget* w) {
            auto* boite = qobject_cast<QMessageBox*>(w);
            if (!boite) return fermer(w);
            boites.push_back({boite->windowTitle(), boite->text(), boite->icon(),
                              boite->standardButton(boite->defaultButton())});
            boite->button(bouton)->click();
        });
    }
    // Une saisie dans l'invite ; nullopt : "Annuler".
    void Saisir(std::optional<QString> texte) {
        // The dialog is recorded before its text is replaced. An empty QString is a real input,
        // unlike nullopt, which rejects the dialog like "Annuler".
        reponses_.push_back([this, texte](QWidget* w) {
            auto* invite = qobject_cast<QInputDialog*>(w);
            if (!invite) return fermer(w);
            invites.push_back({invite->windowTitle(), invite->labelText(), invite->textValue()});
            if (!texte) return invite->reject();
            invite->setTextValue(*texte);
            invite->accept();
        });
    }
    // Une fenêtre modale quelconque, fermée par "Annuler" ; son nom de classe est noté.
    void Annuler() {
        // This works on any modal, not only Qt's standard dialogs: "reject" is invoked by name, so
        // the window only has to have such a slot. The class name lets tests check which window
        // opened, here the editor.
        reponses_.push_back([this](QWidget* w) {
            classes.push_back(QString::fromLatin1(w->metaObject()->className()));
            titres.push_back(w->windowTitle());
            QMetaObject::invokeMethod(w, "reject");
        });
    }
    // Meant to be checked after the command that opens the dialogs returns. Because they are
    // modal, that call returns only once every dialog has been answered or closed.
    bool Fini() const { return reponses_.empty() && inattendues == 0; }

    // Results are filled in the order the dialogs were served, which is also the order of the
    // queued replies.
    std::vector<Boite> boites;
    std::vector<Invite> invites;
    std::vector<QString> classes, titres;
    // Modals that had no queued reply, or the wrong kind of reply, and were closed by force.
    int inattendues = 0;

private:
    // Une fenêtre déjà servie qui est encore ouverte attend la fin de sa réponse ; une fenêtre
    // réutilisée (l'éditeur) est servie de nouveau à chaque ouverture.
    bool eventFilter(QObject* objet, QEvent* evenement) override {
        // Dropping the hidden widget, plus any pointer whose widget is already destroyed, lets a
        // window that is reused and shown again be served once more. Returning false lets the
        // event go on to its target.
        if (evenement->type() == QEvent::Hide)
            std::erase_if(servies_, [objet](const QPointer<QWidget>& w) { return !w || w == objet; });
        return false;
    }
    void examiner() {
        QWidget* w = QApplication::activeModalWidget();
        // A dialog that has been served but is still visible is skipped. Otherwise a tick that
        // comes between the reply and the dialog actually closing would use up the next reply on
        // the same window.
        if (!w || std::find(servies_.begin(), servies_.end(), w) != servies_.end()) return;
        // Marked as served before the reply runs, and the reply is taken off the queue before it
        // is called. A tick that fires while the reply is working therefore neither serves this
        // window twice nor reuses this reply.
        servies_.emplace_back(w);
        // No reply left: the window is closed and counted as unexpected, so the test fails instead
        // of hanging.
        if (reponses_.empty()) return fermer(w);
        const auto reponse = std::move(reponses_.front());
        reponses_.pop_front();
        reponse(w);
    }
    void fermer(QWidget* w) {
        ++inattendues;
        QMetaObject::invokeMethod(w, "reject");
    }

    QTimer minuteur_;
    std::vector<QPointer<QWidget>> servies_;
    std::deque<std::function<void(QWidget*)>> reponses_;
};

// Reads through the view's model, so the rows follow the order currently shown, after any sort.
QString texteCellule(QTreeView* vue, int ligne, int colonne, int role = Qt::DisplayRole) {
    return vue->model()->index(ligne, colonne).data(role).toString();
}

// One entry per selected row, whatever columns are selected, sorted in ascending order, so
// comparisons do not depend on the order of selection.
std::vector<int> lignesChoisies(QTreeView* vue) {
    std::vector<int> lignes;
    for (const QModelIndex& i : vue->selectionModel()->selectedRows())
        lignes.push_back(i.row());
    std::sort(lignes.begin(), lignes.end());
    return lignes;
}

// Replaces the selection with whole rows. The current index is left unchanged, and searches start
// from the selection, not from the current index.
void choisir(QTreeView* vue, std::initializer_list<int> lignes) {
    vue->selectionModel()->clearSelection();
    for (int l : lignes)
        vue->selectionModel()->select(vue->model()->index(l, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Après une fenêtre modale, la plateforme hors écran ne rend pas la main à la fenêtre : les
// raccourcis de fenêtre attendent qu'elle soit de nouveau active.
bool reactiver(QWidget& fenetre, QWidget* focus = nullptr) {
    fenetre.activateWindow();
    // qWaitForWindowActive gives up after its default timeout, which shows up as false for the
    // caller's QVERIFY.
    if (!QTest::qWaitForWindowActive(&fenetre)) return false;
    if (!focus) return true;
    // Les raccourcis suivent le widget qui a le focus : on attend qu'il l'ait vraiment.
    focus->setFocus();
    return QTest::qWaitFor([focus] { return focus->hasFocus(); });
}

// The patterns in list order. Deletion and header sorting both rearrange the underlying list
// itself, so this is what tests compare.
std::vector<std::string> motifs(const ListeFiltres& liste) {
    std::vector<std::string> m;
    for (const structFiltre& f : liste.Lignes())
        m.push_back(f.Motif);
    return m;
}

} // namespace

// Every slot starts from init() and ends with cleanup(); only dossier_ lives for the whole run, so
// files written in it persist from one test to the next.
class TestGestionFiltres : public QObject {
    Q_OBJECT

private:
    // One folder per test object, shared by every slot and every data row. The ini file and the
    // PDF written there persist, which is why the print test deletes its file first.
    QTemporaryDir dossier_;
    std::unique_ptr<FichierIni> ini_;
    std::unique_ptr<EtatProgramme> etat_;
    std::unique_ptr<TFormRejets> f_;

    ListesFiltres& listes() { return etat_->Listes; }

    // La fenêtre sur les listes déjà remplies, montrée et active sur cet onglet.
    void ouvrir(int onglet = 0) {
        // The window is told the lists are loaded before it is shown, so its models are filled
        // when it appears. Waiting for it to become active is needed because keyboard shortcuts
        // only reach an active window.
        f_ = std::make_unique<TFormRejets>(*etat_, *ini_);
        f_->ListesChargees();
        f_->Montrer(onglet);
        QVERIFY(QTest::qWaitForWindowActive(f_.get()));
    }

private slots:
    // Runs before each slot. The indexes set here are relied on throughout: sender 0 is exact with
    // counter 3, sender 1 is a partial pattern with counter 10, sender 2 is a friend, and sender 3
    // is a multi-word pattern with no counter.
    void init() {
        ini_ = std::make_unique<FichierIni>(dossier_.filePath(QStringLiteral("Tessaron.ini")));
        etat_ = std::make_unique<EtatProgramme>();
        auto& l = etat_->Listes;
        l.ListeExpediteurs.Modifier() = {filtre("a@x.fr", "3"), filtre(PARTIEL + "promo", "10"),
                                         filtre("c@x.fr", "2"), filtre(MOTS + "prix bas", "")};
        l.ListeExpediteurs.Modifier()[2].Ami = true;
        // Subject 0 is the partial "casino" pattern that the history rows point to in
        // trouverCeFiltre.
        l.ListeSujets.Modifier() = {filtre(PARTIEL + "casino"), filtre("loterie")};
        l.ListeDestinataires.Modifier() = {{"moi@ici.fr", "C", "R", "oa", "1", false}};
    }
    void cleanup() {
        // The window is released first because it was built on references to etat_ and ini_.
        f_.reset();
        etat_.reset();
        ini_.reset();
    }

    void fenetreColonnesEtBulles() {
        // Values of 0 or below (columns 0, 2, 3 and 4) keep the design widths 130, 220, 150 and
        // 150. Column 1 keeps 300, and 5000 is capped at 2000, as the expected table below lists.
        etat_->Parametres.ColHist = {0, 300, -5, 0, 0, 5000};
        ouvrir();
        TFormRejets& f = *f_;
        QCOMPARE(f.windowTitle(), QStringLiteral("Tessaron - Gestion des filtres"));
        QVERIFY(f.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(f.minimumSize(), QSize(640, 480));
        QStringList onglets;
        for (int k = 0; k < f.Onglets()->count(); ++k)
            onglets << f.Onglets()->tabText(k);
        QCOMPARE(onglets, (QStringList{"Par expéditeur", "Par sujet", "Par destinataire", "Réponse",
                                       "Exp. inexistant", "Historique"}));
        const auto entetes = [](QTreeView* vue) {
            QStringList e;
            for (int c = 0; c < vue->model()->columnCount(); ++c)
                e << vue->model()->headerData(c, Qt::Horizontal).toString();
            return e;
        };
        QCOMPARE(entetes(f.Vue(0)),
                 (QStringList{"Expéditeurs", "Avant", "Pendant", "Effectués", "Rejeté/Accepté"}));
        QCOMPARE(entetes(f.Vue(1)),
                 (QStringList{"Sujets", "Avant", "Pendant", "Effectués", "Rejeté/Accepté"}));
        QCOMPARE(entetes(f.Vue(2)),
                 (QStringList{"Destinataires", "À / Cc", "Avant", "Pendant", "Effectués", "Rejeté/Accepté"}));
        QCOMPARE(entetes(f.Vue(5)), (QStringList{"Date - Heure", "Expéditeur", "Sujet", "Destinataire(s)",
                                                 "Destinataire(s) en copie", "Boîte"}));
        // The widths are taken from the end of the row because the recipients tab has one more
        // column ("À / Cc"). On the senders tab, last = 4, so columns 2 (Pendant) and 3
        // (Effectués) are 60 and 65 wide, and column 4 (Rejeté/Accepté) is hidden.
        for (int k : {0, 1, 2}) {
            QTreeView* vue = f.Vue(k);
            const int derniere = vue->model()->columnCount() - 1;
            QVERIFY(vue->isColumnHidden(derniere));
            QCOMPARE(vue->columnWidth(0), 380);
            QCOMPARE(vue->columnWidth(derniere - 2), 60);
            QCOMPARE(vue->columnWidth(derniere - 1), 65);
            QCOMPARE(vue->selectionMode(), QAbstractItemView::ExtendedSelection);
            QCOMPARE(texteCellule(vue, 0, derniere), QStringLiteral("R"));
        }
        // The "Réponse" tab has no list: Vue returns null for it, and the panel loop below checks
        // for that before testing focus.
        QVERIFY(!f.Vue(3));
        QCOMPARE(f.Vue(5)->selectionMode(), QAbstractItemView::SingleSelection);
        // ColHist : 0 ou moins garde la largeur de conception ; une largeur démesurée est bornée.
        const int largeurs[] = {130, 300, 220, 150, 150, 2000};
        for (int c = 0; c < 6; ++c)
            QCOMPARE(f.Vue(5)->columnWidth(c), largeurs[c]);

        using C = TFormRejets::Commande;
        // Tooltips are compared exactly, spacing and punctuation included.
        const std::pair<C, const char*> bulles[] = {
            {C::Creer, "Créer"},
            {C::ImportExport, "Import/Export Excel"},
            {C::Rechercher, "Recherche un élément dans la liste <F3>"},
            {C::Imprimer, "Imprime la liste sur l'imprimante par défaut"},
            {C::RemiseAZero, "Met à zéro les compteurs de rejets effectués"},
            {C::Vider, "Vide l'historique"},
            {C::Exporter, "Exporter la liste au format  Excel"},
            {C::Aide, "<F1> = Aide"},
            {C::Fermer, "Si <Alt> , sauvegarde les listes sur disque immédiatement"}};
        for (const auto& [commande, bulle] : bulles)
            QCOMPARE(f.Bouton(commande)->toolTip(), QString::fromUtf8(bulle));
        QVERIFY(f.Bouton(C::ImportExport)->isEnabled());
        QVERIFY(f.Bouton(C::Exporter)->isEnabled());
    }

    void geometrieALaPremiereApparition() {
        ParametresGlobaux& p = etat_->Parametres;
        p.RejTop = 30;
        p.RejLeft = 40;
        p.RejWidth = 700;
        p.RejHeight = 300; // sous le minimum de 480
        // The window is built without being shown, so AEteMontree() is false until the first
        // Montrer().
        f_ = std::make_unique<TFormRejets>(*etat_, *ini_);
        QVERIFY(!f_->AEteMontree());
        f_->Montrer(5);
        QVERIFY(QTest::qWaitForWindowExposed(f_.get()));
        QVERIFY(f_->AEteMontree());
        // Le haut et la gauche enregistrés sont ceux du cadre, la taille celle de l'intérieur.
        QCOMPARE(f_->frameGeometry().topLeft(), QPoint(40, 30));
        // The width of 700 is kept and the height of 300 is raised to the 480 minimum from the
        // window's minimum size.
        QCOMPARE(f_->size(), QSize(700, 480));
        QCOMPARE(f_->OngletCourant(), 5);

        f_->resize(800, 600);
        f_->Vue(5)->setColumnWidth(2, 333);
        // Writes the frame position, the inner size and the history column widths back to the
        // parameters. Column 0 was never changed, so the design width of 130 goes back into
        // ColHist[0].
        f_->MemoriserGeometrie();
        QCOMPARE(p.RejLeft, 40);
        QCOMPARE(p.RejTop, 30);
        QCOMPARE(p.RejWidth, 800);
        QCOMPARE(p.RejHeight, 600);
        QCOMPARE(p.ColHist[2], 333);
        QCOMPARE(p.ColHist[0], 130);

        // Jamais montrée : la géométrie enregistrée ne bouge pas, les colonnes sont notées.
        TFormRejets cachee(*etat_, *ini_);
        p.RejTop = 7;
        cachee.MemoriserGeometrie();
        QCOMPARE(p.RejTop, 7);
        QVERIFY(!cachee.AEteMontree());
    }

    void panneauxEtOngletsVoisins() {
        ouvrir();
        TFormRejets& f = *f_;
        // For each tab, which panels must be visible: letters, multi-word legend, history panel,
        // bottom panel. The last two tabs have no letters panel, and only the history has its own
        // panel.
        const struct {
            int onglet;
            bool lettres, motsMultiples, historique, bas;
        } cas[] = {{0, true, false, false, true},   {1, true, true, false, true},
                   {2, true, true, false, true},    {3, false, false, false, false},
                   {4, false, false, false, false}, {5, false, false, true, true}};
        for (const auto& c : cas) {
            f.Onglets()->setCurrentIndex(c.onglet);
            QCOMPARE(f.PanneauLettres()->isVisible(), c.lettres);
            QCOMPARE(f.LegendeMotsMultiples()->isVisible(), c.motsMultiples);
            QCOMPARE(f.PanneauHistorique()->isVisible(), c.historique);
            QCOMPARE(f.PanneauBas()->isVisible(), c.bas);
            // Switching tabs moves focus to that tab's list. QTRY is used because the focus change
            // can arrive through later events.
            if (QTreeView* vue = f.Vue(c.onglet)) QTRY_VERIFY(vue->hasFocus());
        }
        // Ctrl+Pg.suiv. depuis la dernière revient à la première, même quand la liste a le focus.
        QTreeView* historique = f.Vue(5);
        f.Onglets()->setCurrentIndex(5);
        // Sent to the history list itself, so the tab shortcut has to win over the list's own Page
        // Down handling.
        QTest::keyClick(historique, Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(f.OngletCourant(), 0);
        QTreeView* expediteurs = f.Vue(0);
        expediteurs->setCurrentIndex(expediteurs->model()->index(1, 0));
        QTest::keyClick(expediteurs, Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(f.OngletCourant(), 5);
        QCOMPARE(expediteurs->currentIndex().row(), 1); // la liste n'a pas défilé
        QTest::keyClick(historique, Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(f.OngletCourant(), 4);
    }

    void couleursDesLignesEtDesMotifs() {
        // Becomes subject row 2. A "~" prefix must not give the pattern a colour.
        listes().ListeSujets.Modifier().push_back(filtre("~mot"));
        // Becomes recipient row 1, so each of the three lists has a row 1 for the background check
        // below.
        listes().ListeDestinataires.Modifier().push_back(
            {MOTS + "liste diffusion", "L", "d", "N ", "", false});
        auto& h = listes().Historique.Lignes;
        // Row 0: the sender carries the name of the filter that caught it, so it is red. Row 1:
        // the recipient and copy fields start with arrows, giving blue and green. Row 2: the
        // sender ends in byte \xB7 and is purple. Row 3: the mailbox ends with NB, and the whole
        // row turns olive.
        h = {histo("a@casino.com" + NB + "(" + PARTIEL + "casino)" + NB + NB),
             histo("b@x.fr", "Sujet", "->" + NB + "intrus@ici.fr", "=>" + NB + "cache@ici.fr"),
             histo("c@x.fr\xB7"), histo("d@x.fr", "Offre", "moi@ici.fr", "x@y.fr", "Perso" + NB)};
        ouvrir();
        TFormRejets& f = *f_;
        // One tint per filter tab, in tab order, expected on row 1 and absent on row 0.
        const QColor fonds[] = {{255, 238, 255}, {221, 255, 255}, {255, 235, 204}};
        for (int k = 0; k < 3; ++k) {
            const QAbstractItemModel* m = f.Vue(k)->model();
            QVERIFY(!m->index(0, 1).data(Qt::BackgroundRole).isValid());
            QCOMPARE(m->index(1, 1).data(Qt::BackgroundRole).value<QColor>(), fonds[k]);
            QVERIFY(!m->index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
        }
        const QAbstractItemModel* exp = f.Vue(0)->model();
        // Only the pattern cell is coloured: magenta for the partial prefix and blue for the
        // multi-word prefix. Exact patterns keep the theme colour.
        QCOMPARE(exp->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 255)); // ¶
        QCOMPARE(exp->index(3, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));   // §
        QVERIFY(!exp->index(0, 0).data(Qt::ForegroundRole).isValid());                            // exact
        QVERIFY(!exp->index(1, 1).data(Qt::ForegroundRole).isValid()); // seule la cellule du motif
        QVERIFY(!f.Vue(1)->model()->index(2, 0).data(Qt::ForegroundRole).isValid()); // "~"
        // Ami et rejet n'ont pas la même image.
        QVERIFY(exp->index(2, 0).data(Qt::DecorationRole).value<QIcon>().cacheKey() !=
                exp->index(0, 0).data(Qt::DecorationRole).value<QIcon>().cacheKey());

        const QAbstractItemModel* hm = f.Vue(5)->model();
        const auto couleur = [hm](int l, int c) {
            return hm->index(l, c).data(Qt::ForegroundRole).value<QColor>();
        };
        QCOMPARE(couleur(0, 1), QColor(255, 0, 0));
        QVERIFY(!couleur(0, 2).isValid());
        QCOMPARE(couleur(1, 3), QColor(0, 0, 255));
        QCOMPARE(couleur(1, 4), QColor(0, 128, 0));
        QCOMPARE(couleur(2, 1), QColor(128, 0, 128));
        for (int c = 0; c < 6; ++c)
            QCOMPARE(couleur(3, c), QColor(128, 128, 0));
        // The history has its own grey on row 1 and nothing on row 2.
        QCOMPARE(hm->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(238, 238, 238));
        QVERIFY(!hm->index(2, 0).data(Qt::BackgroundRole).isValid());

        // Fond des listes : une couleur choisie, ou celui du thème (couleur invalide).
        f.AppliquerCouleur(QColor(200, 220, 240));
        for (int k : {0, 1, 2, 5})
            QCOMPARE(f.Vue(k)->palette().color(QPalette::Base), QColor(200, 220, 240));
        f.AppliquerCouleur(QColor());
        for (int k : {0, 1, 2, 5})
            QCOMPARE(f.Vue(k)->palette().color(QPalette::Base),
                     QApplication::palette(f.Vue(k)).color(QPalette::Base));
    }

    void boutonsSelonLaListeEtLaSelection() {
        // With the subject list empty, tab 1 only allows creating: search, print, reset, delete
        // and modify all need rows.
        listes().ListeSujets.Modifier().clear();
        ouvrir(1);
        TFormRejets& f = *f_;
        using C = TFormRejets::Commande;
        const auto actifs = [&f](std::initializer_list<C> commandes) {
            std::vector<bool> etats;
            for (C c : commandes)
                etats.push_back(f.Bouton(c)->isEnabled());
            return etats;
        };
        QCOMPARE(actifs({C::Creer, C::Rechercher, C::Imprimer, C::RemiseAZero, C::Supprimer, C::Modifier}),
                 (std::vector<bool>{true, false, false, false, false, false}));
        f.Onglets()->setCurrentIndex(0);
        // Four rows and no selection: list-wide commands are on, but deleting and modifying need a
        // selection.
        QCOMPARE(actifs({C::Rechercher, C::Imprimer, C::RemiseAZero, C::Supprimer, C::Modifier}),
                 (std::vector<bool>{true, true, true, false, false}));
        choisir(f.Vue(0), {1});
        QCOMPARE(actifs({C::Supprimer, C::Modifier}), (std::vector<bool>{true, true}));
        QVERIFY(f.EntreeMenuListe(C::Modifier)->isEnabled());
        // Modify takes exactly one row, and the list's context menu follows the same rule as the
        // buttons.
        choisir(f.Vue(0), {1, 2});
        QCOMPARE(actifs({C::Supprimer, C::Modifier}), (std::vector<bool>{true, false}));
        QVERIFY(f.EntreeMenuListe(C::Supprimer)->isEnabled());
        QVERIFY(!f.EntreeMenuListe(C::Modifier)->isEnabled());

        // Historique vide : "Vider" suit la recherche, le nombre de rejets est caché.
        f.Onglets()->setCurrentIndex(5);
        QVERIFY(!f.Bouton(C::Vider)->isEnabled());
        QVERIFY(!f.Bouton(C::Rechercher)->isEnabled());
        QVERIFY(!f.NombreRejets()->isVisible());
        QVERIFY(!f.Bouton(C::Creer)->isVisible());
        // Le moteur ajoute une ligne puis demande le rafraîchissement.
        listes().Historique.Lignes.insert(listes().Historique.Lignes.begin(), histo("a@x.fr"));
        // The window does not notice the new row on its own: Rafraichir() rebuilds the history
        // view and its button states.
        f.Rafraichir();
        QVERIFY(f.Bouton(C::Vider)->isEnabled());
        QVERIFY(f.Bouton(C::Rechercher)->isEnabled());
        QVERIFY(f.NombreRejets()->isVisible());
        // The count label is string 3019 followed by the number of history rows.
        QCOMPARE(f.NombreRejets()->text(), ChaineQ(3019) + QStringLiteral("1"));
        QCOMPARE(f.Vue(5)->model()->rowCount(), 1);
    }

    void suppressionParGroupeOuLigneParLigne_data() {
        QTest::addColumn<bool>("groupe");
        QTest::newRow("Non au groupe : trois questions") << false;
        QTest::newRow("Oui au groupe : tout part") << true;
    }
    void suppressionParGroupeOuLigneParLigne() {
        QFETCH(bool, groupe);
        ouvrir();
        TFormRejets& f = *f_;
        choisir(f.Vue(0), {0, 1, 3});
        Guichet g;
        if (groupe) {
            g.Repondre(QMessageBox::Yes);
        } else {
            g.Repondre(QMessageBox::No);
            for (auto r : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Yes})
                g.Repondre(r);
        }
        // The Delete key goes through the same command as the button. keyClick returns only after
        // every question has been answered.
        QTest::keyClick(f.Vue(0), Qt::Key_Delete);
        QVERIFY(g.Fini());
        QCOMPARE(g.boites.front().texte, QStringLiteral("Supprimer les 3 filtres sélectionnés ?"));
        for (const Boite& b : g.boites) {
            QCOMPARE(b.titre, QStringLiteral("Suppression d'un filtre"));
            QCOMPARE(b.icone, QMessageBox::Warning);
            QCOMPARE(b.defaut, QMessageBox::No);
        }
        const ListeFiltres& liste = listes().ListeExpediteurs;
        if (groupe) {
            QCOMPARE(g.boites.size(), std::size_t{1});
            QCOMPARE(motifs(liste), (std::vector<std::string>{"c@x.fr"}));
        } else {
            QCOMPARE(g.boites.size(), std::size_t{4});
            QCOMPARE(g.boites[1].texte, QStringLiteral("Supprimer le filtre 'a@x.fr' ?"));
            QCOMPARE(g.boites[2].texte, QStringLiteral("Supprimer le filtre '¶promo' ?"));
            QCOMPARE(g.boites[3].texte, QStringLiteral("Supprimer le filtre '§prix bas' ?"));
            QCOMPARE(motifs(liste), (std::vector<std::string>{PARTIEL + "promo", "c@x.fr"}));
        }
        QVERIFY(liste.Modifiee);
        QCOMPARE(f.Vue(0)->model()->rowCount(), static_cast<int>(liste.Lignes().size()));
        // After deleting, focus goes back to the list so keyboard work can continue.
        QCOMPARE(f.focusWidget(), f.Vue(0));

        // Sans sélection, la commande ne fait rien.
        Guichet rien;
        f.BtnSupprimerClick();
        QVERIFY(rien.Fini());
    }

    void rechercheF3Puis() {
        // Search is substring-based and ignores case: "Promo" matches "promo1" (row 1) and then
        // "PROMO2" (row 3), and skips "deux" and "trois".
        listes().ListeExpediteurs.Modifier() = {filtre("un"), filtre("promo1"), filtre("deux"),
                                                filtre("PROMO2"), filtre("trois")};
        ouvrir();
        TFormRejets& f = *f_;
        QTreeView* vue = f.Vue(0);
        Guichet g;
        // The empty input is answered first, and the window asks again. This is why two input
        // dialogs are recorded for one F3.
        g.Saisir(QString()); // une saisie vide redemande
        g.Saisir(QStringLiteral("Promo"));
        QTest::keyClick(vue, Qt::Key_F3); // rien n'a encore été cherché : F3 demande
        QVERIFY(g.Fini());
        QCOMPARE(g.invites.size(), std::size_t{2});
        QCOMPARE(g.invites[0].titre, QStringLiteral("Tessaron - Rechercher un élément de la liste"));
        QCOMPARE(g.invites[0].etiquette,
                 QStringLiteral("Rechercher dans la liste (F3 rechercher suivant) :"));
        QCOMPARE(g.invites[0].valeur, QString());
        // Sans sélection, la première ligne est prise pour la sélection : on part de la deuxième.
        QCOMPARE(lignesChoisies(vue), std::vector<int>{1});
        QCOMPARE(f.focusWidget(), vue);
        // After the input dialog closes, the window has to be made active again for F3 to reach
        // it.
        QVERIFY(reactiver(f));
        QTest::keyClick(vue, Qt::Key_F3); // cherche encore sans demander
        QVERIFY(g.Fini());
        QCOMPARE(lignesChoisies(vue), std::vector<int>{3});
        // Ctrl+F redemande, avec le dernier texte ; Annuler ne change rien.
        g.Saisir(std::nullopt);
        QTest::keyClick(vue, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(g.Fini());
        QCOMPARE(g.invites.back().valeur, QStringLiteral("Promo"));
        // Cancelling leaves the selection as it was, on row 3.
        QCOMPARE(lignesChoisies(vue), std::vector<int>{3});
        QVERIFY(reactiver(f));
        // Plus rien après : la sélection reste, sans reprendre au début.
        QTest::keyClick(vue, Qt::Key_F3);
        // Row 4 ("trois") does not match: the search fails without going back to rows 1 or 3.
        QCOMPARE(lignesChoisies(vue), std::vector<int>{3});
        QCOMPARE(f.focusWidget(), vue);
    }

    // 100 000 lignes, motifs très longs, faits de jokers seulement ou de caractères d'expressions
    // régulières : tri par chaque sorte de colonne, recherche et suppression vont au bout.
    void grandeListeEtMotifsExtremes() {
        auto& lignes = listes().ListeExpediteurs.Modifier();
        lignes.clear();
        for (int i = 0; i < 100000; ++i)
            lignes.push_back(filtre("exp" + std::to_string(i) + "@x.fr", std::to_string(i % 97)));
        lignes[10].Motif = std::string(1000, 'a');
        lignes[20].Motif = "*?#\xB5*";
        lignes[30].Motif = PARTIEL + "(.*)[a-z]+$^";
        ouvrir();
        TFormRejets& f = *f_;
        QTreeView* vue = f.Vue(0);
        QCOMPARE(vue->model()->rowCount(), 100000);
        // Column 3 (Effectués) is sorted, then column 0 twice, which reverses it. The list must
        // still hold every row afterwards.
        for (int colonne : {3, 0, 0})
            emit vue->header()->sectionClicked(colonne);
        QCOMPARE(lignes.size(), std::size_t(100000));

        Guichet g;
        // This text matches only as literal text, with case ignored, against the row whose pattern
        // differs only by [a-z]. So exactly one row is found.
        g.Saisir(QStringLiteral("(.*)[A-Z]+$^"));
        f.Bouton(TFormRejets::Commande::Rechercher)->click();
        QVERIFY(g.Fini());
        const std::vector<int> trouve = lignesChoisies(vue);
        QCOMPARE(trouve.size(), std::size_t(1));
        // The view row indexes the list directly, because sorting rearranged the list itself.
        QCOMPARE(lignes[static_cast<std::size_t>(trouve.front())].Motif, PARTIEL + "(.*)[a-z]+$^");

        g.Repondre(QMessageBox::Yes);
        f.Bouton(TFormRejets::Commande::Supprimer)->click();
        QVERIFY(g.Fini());
        QCOMPARE(vue->model()->rowCount(), 99999);
    }

    void rechercheDepuisLaDerniereLigne() {
        // Rows 0 and 2 match "promo". The test checks where the search starts when the selection
        // is on the last row.
        listes().ListeExpediteurs.Modifier() = {filtre("promo1"), filtre("deux"), filtre("promo3")};
        ouvrir();
        TFormRejets& f = *f_;
        QTreeView* vue = f.Vue(0);
        choisir(vue, {2});
        Guichet g;
        g.Saisir(QStringLiteral("promo"));
        f.Bouton(TFormRejets::Commande::Rechercher)->click();
        QVERIFY(g.Fini());
        // La dernière ligne est cherchée de nouveau : elle correspond et reste choisie.
        QCOMPARE(lignesChoisies(vue), std::vector<int>{2});
        QVERIFY(reactiver(f));
        // Elle ne correspond pas : pas de retour à la première ligne, qui correspondrait.
        listes().ListeExpediteurs.Modifier()[2].Motif = "trois";
        f.Rafraichir();
        QTest::keyClick(vue, Qt::Key_F3);
        QCOMPARE(lignesChoisies(vue), std::vector<int>{2});
        // Depuis l'avant-dernière ligne, la dernière est essayée.
        listes().ListeExpediteurs.Modifier()[2].Motif = "promo3";
        choisir(vue, {1});
        QTest::keyClick(vue, Qt::Key_F3);
        QCOMPARE(lignesChoisies(vue), std::vector<int>{2});
    }

    void trouverCeFiltre() {
        // Row 0 carries the subject filter that caught it, in parentheses, after the subject. Row
        // 1 carries the sender filter, after the sender.
        listes().Historique.Lignes = {
            histo("a@x.fr", "Casino gratuit" + NB + "(" + PARTIEL + "casino)" + NB + NB),
            histo("b@x.fr" + NB + "(a@x.fr)" + NB + NB)};
        ouvrir(5);
        TFormRejets& f = *f_;
        QTreeView* historique = f.Vue(5);
        choisir(historique, {0});
        // Le filtre de sujet existe : il est choisi, première ligne comprise.
        {
            Guichet g;
            const auto menu = f.MenuHistorique(historique->model()->index(0, 2));
            // "Trouver ..." is always the last entry of the history menu. Its text names the
            // pattern found in the clicked cell.
            QAction* trouver = menu->actions().last();
            QCOMPARE(trouver->text(), QStringLiteral("Trouver ¶casino"));
            QVERIFY(trouver->isEnabled());
            trouver->trigger();
            QVERIFY(g.Fini());
            // The command switches to the subjects tab and selects the matching row, even when
            // that row is row 0.
            QCOMPARE(f.OngletCourant(), 1);
            QCOMPARE(lignesChoisies(f.Vue(1)), std::vector<int>{0});
        }
        // Le filtre a été supprimé depuis : message, la première ligne reste choisie.
        listes().ListeSujets.Modifier().erase(listes().ListeSujets.Lignes().begin());
        f.Rafraichir();
        f.Onglets()->setCurrentIndex(5);
        {
            Guichet g;
            g.Repondre(QMessageBox::Ok);
            f.MenuHistorique(historique->model()->index(0, 2))->actions().last()->trigger();
            QVERIFY(g.Fini());
            QCOMPARE(g.boites.size(), std::size_t{1});
            QCOMPARE(g.boites[0].texte, QStringLiteral("\"¶casino\" n'existe plus"));
            QCOMPARE(f.OngletCourant(), 1);
            QCOMPARE(lignesChoisies(f.Vue(1)), std::vector<int>{0});
        }
        // Colonne de l'expéditeur -> liste des expéditeurs ; la date n'a pas de filtre.
        f.Onglets()->setCurrentIndex(5);
        f.MenuHistorique(historique->model()->index(1, 1))->actions().last()->trigger();
        QCOMPARE(f.OngletCourant(), 0);
        QCOMPARE(lignesChoisies(f.Vue(0)), std::vector<int>{0});
        // The date column carries no filter: the entry keeps its generic label and is disabled.
        const auto sansMotif = f.MenuHistorique(historique->model()->index(1, 0));
        QCOMPARE(sansMotif->actions().last()->text(), QStringLiteral("Trouver ce filtre"));
        QVERIFY(!sansMotif->actions().last()->isEnabled());
    }

    void menuDeLHistorique() {
        // The sender ends in the caught-by suffix and two NB, the subject ends in byte \xB7, the
        // recipient ends in a space, and the copy field has no mark. The copy checks below rely on
        // these endings.
        listes().Historique.Lignes = {histo("a@casino.com" + NB + "(" + PARTIEL + "casino)" + NB + NB,
                                            "Offre\xB7", "moi@ici.fr ", "copie@ici.fr")};
        ouvrir(5);
        TFormRejets& f = *f_;
        QTreeView* historique = f.Vue(5);
        const QModelIndex cellule = historique->model()->index(0, 1);
        {
            const auto menu = f.MenuHistorique(cellule);
            const QList<QAction*> entrees = menu->actions();
            // The first entry is a heading: a widget action holding a bold label, disabled so it
            // can be neither chosen nor highlighted.
            auto* titre = qobject_cast<QWidgetAction*>(entrees.first());
            QVERIFY(titre);
            QVERIFY(!titre->isEnabled()); // ni choisi ni survolé
            auto* etiquette = qobject_cast<QLabel*>(titre->defaultWidget());
            QVERIFY(etiquette);
            QCOMPARE(etiquette->text(), QStringLiteral("COPIER DANS LE PRESSE-PAPIER"));
            QVERIFY(etiquette->font().bold());
            // The four copy entries (sender, subject, recipient, copy) need a selected row.
            for (int k = 1; k <= 4; ++k)
                QVERIFY(!entrees[k]->isEnabled()); // aucune ligne choisie
        }
        choisir(historique, {0});
        const auto menu = f.MenuHistorique(cellule);
        const QList<QAction*> entrees = menu->actions();
        // Entry texts can carry a tab-separated part after the label, so only the part before the
        // tab is compared.
        QCOMPARE(entrees[1]->text().section(u'\t', 0, 0), QStringLiteral("L'expéditeur"));
        QCOMPARE(entrees[4]->text().section(u'\t', 0, 0), QStringLiteral("Le destinataire en copie"));
        QVERIFY(entrees[5]->isSeparator());
        // Chaque copie perd une seule marque finale.
        const std::pair<int, QString> copies[] = {{1, QString::fromUtf8("a@casino.com\u00A0(¶casino)\u00A0")},
                                                  {2, QStringLiteral("Offre")},
                                                  {3, QStringLiteral("moi@ici.fr")},
                                                  {4, QStringLiteral("copie@ici.fr")}};
        for (const auto& [entree, attendu] : copies) {
            entrees[entree]->trigger();
            QCOMPARE(QApplication::clipboard()->text(), attendu);
        }
        // Ctrl+S on the history copies the subject, like entry 2.
        QTest::keyClick(historique, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Offre"));

        // "Trouver " puis le motif en rouge.
        QCOMPARE(entrees.last()->text(), QStringLiteral("Trouver ¶casino"));
        menu->popup(QPoint(0, 0));
        QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
        // The menu is drawn and grabbed to check the colour of the pattern. More than ten strongly
        // red pixels (red above 180, green and blue below 90) count as the red pattern text.
        const QImage image = menu->grab().toImage();
        menu->close();
        int rouges = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const QColor p = image.pixelColor(x, y); p.red() > 180 && p.green() < 90 && p.blue() < 90)
                    ++rouges;
        QVERIFY2(rouges > 10, qPrintable(QString::number(rouges)));
    }

    void champExpediteurConfirme() {
        etat_->Parametres.FromReturnPath = 1;
        ouvrir();
        TFormRejets& f = *f_;
        // The column legend and the change notice are replaced by functions, so what the window
        // compares against is under the test's control. The notice sets the legend to 10012 for
        // choice 1 and to 10011 for choice 0.
        QString legende = ChaineQ(10012);
        std::vector<int> annonces;
        f.LegendeColonneExpediteur = [&legende] { return legende; };
        f.SurChampExpediteur = [&](int valeur) {
            annonces.push_back(valeur);
            legende = ChaineQ(valeur == 1 ? 10012 : 10011);
        };
        QVERIFY(f.ChoixChampExpediteur(1)->isChecked());
        {
            Guichet g;
            g.Repondre(QMessageBox::No);
            // The current legend (10012) is not the one for choice 0, so the window asks first.
            // "No" leaves the parameter, the radio button and the legend as they were.
            f.ChoixChampExpediteur(0)->click();
            QVERIFY(g.Fini());
            QCOMPARE(g.boites.size(), std::size_t{1});
            QCOMPARE(g.boites[0].titre, QStringLiteral("Avertissement"));
            QCOMPARE(g.boites[0].texte,
                     QStringLiteral(
                         "Attention : tout changement de nature d'expéditeur peut avoir des\nconséquences "
                         "imprévues dans le comportement de vos filtres existants.\n\nVoulez-vous "
                         "poursuivre ?"));
            QCOMPARE(g.boites[0].icone, QMessageBox::Warning);
            QCOMPARE(g.boites[0].defaut, QMessageBox::No);
        }
        QVERIFY(f.ChoixChampExpediteur(1)->isChecked());
        QCOMPARE(etat_->Parametres.FromReturnPath, 1);
        QVERIFY(annonces.empty());
        QCOMPARE(legende, ChaineQ(10012));
        {
            Guichet g;
            g.Repondre(QMessageBox::Yes);
            f.ChoixChampExpediteur(0)->click();
            QVERIFY(g.Fini());
        }
        QCOMPARE(etat_->Parametres.FromReturnPath, 0);
        QCOMPARE(annonces, std::vector<int>{0});
        // La colonne porte déjà la légende du nouveau choix : pas de question.
        legende = ChaineQ(10012);
        Guichet g;
        f.ChoixChampExpediteur(1)->click();
        QVERIFY(g.Fini());
        QCOMPARE(etat_->Parametres.FromReturnPath, 1);
        QCOMPARE(annonces, (std::vector<int>{0, 1}));
    }

    void fermetureAvecOuSansAlt() {
        ouvrir();
        TFormRejets& f = *f_;
        int enregistrements = 0;
        Qt::KeyboardModifiers touches = Qt::AltModifier;
        // Checking visibility inside the callback proves the lists are saved before the window
        // hides.
        f.SurEnregistrerListes = [&enregistrements, &f] {
            QVERIFY(f.isVisible()); // avant de cacher la fenêtre
            ++enregistrements;
        };
        // The modifier keys are read through this function, so the test decides whether Alt counts
        // as held, without any real keyboard state.
        f.Modificateurs = [&touches] { return touches; };
        f.Bouton(TFormRejets::Commande::Fermer)->click();
        QCOMPARE(enregistrements, 1);
        QVERIFY(!f.isVisible());
        touches = Qt::NoModifier;
        f.Montrer(0);
        QVERIFY(QTest::qWaitForWindowActive(&f));
        // Escape hides the window the same way, but without Alt nothing is saved.
        QTest::keyClick(f.Vue(0), Qt::Key_Escape);
        QVERIFY(!f.isVisible());
        QCOMPARE(enregistrements, 1);
        // La case de fermeture cache aussi, sans détruire.
        f.Montrer(1);
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // A close request only hides the window. The object survives and keeps its current tab.
        f.close();
        QVERIFY(!f.isVisible());
        QCOMPARE(f.OngletCourant(), 1);
    }

    void fermetureSurLHistoriqueElague_data() {
        QTest::addColumn<int>("onglet");
        QTest::addColumn<int>("lignes");
        QTest::newRow("historique : 10 lignes gardées") << 5 << 10;
        QTest::newRow("autre onglet : rien") << 0 << 15;
    }
    void fermetureSurLHistoriqueElague() {
        QFETCH(int, onglet);
        QFETCH(int, lignes);
        // 15 history rows, with a limit of 500: nothing is trimmed until the limit changes.
        for (int i = 0; i < 15; ++i)
            listes().Historique.Lignes.push_back(histo("r" + std::to_string(i) + "@x.fr"));
        etat_->Parametres.NbHisto = 500;
        ouvrir(5);
        TFormRejets& f = *f_;
        // Un nombre en cours de saisie, sous le minimum, compte à la fermeture : relevé à 10.
        QSpinBox* nombre = f.ChampNombre();
        nombre->setFocus();
        nombre->selectAll();
        // "5" is still being typed and is below the spin box minimum, so it has not been committed
        // as a value yet.
        QTest::keyClicks(nombre, QStringLiteral("5"));
        QCOMPARE(nombre->cleanText(), QStringLiteral("5"));
        f.Onglets()->setCurrentIndex(onglet);
        // On the history tab, closing commits the typed number, raised to 10, then trims the
        // history to 10 rows and marks it modified. On another tab, nothing changes: 15 rows
        // remain, and the history is not marked modified.
        f.BtnFermerClick();
        QCOMPARE(static_cast<int>(listes().Historique.Lignes.size()), lignes);
        QCOMPARE(f.Vue(5)->model()->rowCount(), lignes);
        QCOMPARE(listes().Historique.Modifiee, onglet == 5);
        if (onglet == 5) {
            QCOMPARE(etat_->Parametres.NbHisto, 10);
            QCOMPARE(nombre->value(), 10);
            QCOMPARE(f.NombreRejets()->text(), ChaineQ(3019) + QStringLiteral("10"));
        }
    }

    void nombresDeConservation() {
        // Out-of-range saved values are brought into the 10 to 9999 range as soon as the window
        // opens, and written back to the parameters.
        etat_->Parametres.NbHisto = 3;          // ramené à 10
        etat_->Parametres.NbHistoDate = 123456; // ramené à 9999
        etat_->Parametres.HistoDateSav = false;
        ouvrir(5);
        TFormRejets& f = *f_;
        ParametresGlobaux& p = etat_->Parametres;
        QCOMPARE(f.ChampNombre()->value(), 10);
        QCOMPARE(f.ChampJours()->value(), 9999);
        QCOMPARE(p.NbHisto, 10);
        QCOMPARE(p.NbHistoDate, 9999);
        QVERIFY(f.CaseConserverNombre()->isChecked());
        QVERIFY(!f.CaseConserverJours()->isChecked());
        QCOMPARE(f.CaseConserverNombre()->text(), QStringLiteral("&Conserver les "));
        QCOMPARE(f.CaseConserverJours()->text(), QStringLiteral("Conserver les"));
        f.CaseConserverJours()->click();
        QVERIFY(p.HistoDateSav);

        QSpinBox* jours = f.ChampJours();
        jours->setFocus();
        const struct {
            const char* frappe;
            const char* texte;
            int valeur;
        } cas[] = {{"20", "20", 20},
                   {"abc", "", 20}, // des chiffres seulement
                   {"+7", "7", 20},
                   {"99999", "9999", 9999},
                   {"-5", "5", 9999}};
        for (const auto& c : cas) {
            jours->selectAll();
            QTest::keyClick(jours, Qt::Key_Delete);
            QTest::keyClicks(jours, QString::fromUtf8(c.frappe));
            QCOMPARE(jours->cleanText(), QString::fromUtf8(c.texte));
            QCOMPARE(p.NbHistoDate, c.valeur);
        }
        // "5" sous le minimum : la perte du focus le récrit à 10.
        f.Vue(5)->setFocus();
        QTRY_COMPARE(jours->cleanText(), QStringLiteral("10"));
        QCOMPARE(p.NbHistoDate, 10);
        // Les flèches restent dans les bornes.
        jours->setValue(9999);
        jours->stepUp();
        QCOMPARE(jours->value(), 9999);
        jours->setValue(10);
        jours->stepDown();
        QCOMPARE(jours->value(), 10);
    }

    void reglesGlobales() {
        ParametresGlobaux& p = etat_->Parametres;
        // 7 and -2 are not valid choices, so the window replaces them with the default, index 3,
        // and writes it back to the parameters.
        p.SujetVide = 7; // hors des choix : le défaut
        p.DestAVide = 0;
        p.DestPasArobase = 1;
        p.RejetDmarc = -2; // hors des choix : le défaut
        p.DelaiRejeterGarder = 30;
        ouvrir(1);
        TFormRejets& f = *f_;
        QComboBox* sujetVide = f.ChoixAction(TFormRejets::RegleSujetVide);
        QStringList libelles;
        for (int k = 0; k < sujetVide->count(); ++k)
            libelles << sujetVide->itemText(k);
        // The labels include the delay DelaiRejeterGarder, 30 s here.
        QCOMPARE(libelles, (QStringList{"Rejeter d'office", "Détruire au bout de 30s",
                                        "Garder au bout de 30s", "Garder toujours"}));
        QCOMPARE(sujetVide->currentIndex(), 3);
        QCOMPARE(p.SujetVide, 3);
        QCOMPARE(f.ChoixAction(TFormRejets::RegleDestAVide)->currentIndex(), 0);
        QCOMPARE(f.ChoixAction(TFormRejets::RegleDestPasArobase)->currentIndex(), 1);
        sujetVide->setCurrentIndex(1);
        QCOMPARE(p.SujetVide, 1);
        f.ChoixAction(TFormRejets::RegleDestPasArobase)->setCurrentIndex(2);
        QCOMPARE(p.DestPasArobase, 2);
        QCOMPARE(p.RejetDmarc, 3);
        QCOMPARE(f.ChoixAction(TFormRejets::RegleDmarc)->currentIndex(), 3);
        f.ChoixAction(TFormRejets::RegleDmarc)->setCurrentIndex(0);
        QCOMPARE(p.RejetDmarc, 0);

        // Le délai change : libellés refaits sur les onglets 1 et 2, choix gardés.
        p.DelaiRejeterGarder = 45;
        f.Onglets()->setCurrentIndex(2);
        QCOMPARE(f.ChoixAction(TFormRejets::RegleDestAVide)->itemText(1),
                 QStringLiteral("Détruire au bout de 45s"));
        QCOMPARE(sujetVide->currentIndex(), 1);
        p.DelaiRejeterGarder = 60;
        f.DelaiChange();
        QCOMPARE(sujetVide->itemText(2), QStringLiteral("Garder au bout de 60s"));
        QCOMPARE(f.ChoixAction(TFormRejets::RegleDestPasArobase)->currentIndex(), 2);

        // La case de la règle expéditeur et sujet, légendée à chaque passage sur l'onglet 0.
        p.DelaiRejeterGarder = 20;
        // The check box caption includes the delay and is rebuilt each time tab 0 is shown.
        f.Onglets()->setCurrentIndex(0);
        QCOMPARE(f.CaseExpEtSujet()->text(),
                 QStringLiteral("\"détruire au bout de 20s\", alors &Rejeter d'office"));
        QVERIFY(!f.CaseExpEtSujet()->isChecked());
        f.CaseExpEtSujet()->click();
        QVERIFY(p.ExpEtSujetDetruire);
    }

    void triParEnTete() {
        // The counters are chosen to test the column 3 comparison: 9 before 10 means numeric
        // order, and the blank and "12x" counters sort before both.
        listes().ListeExpediteurs.Modifier() = {filtre("b", "10"), filtre("A", "9"), filtre("c", " "),
                                                filtre("d", "12x")};
        ouvrir();
        TFormRejets& f = *f_;
        QTreeView* vue = f.Vue(0);
        choisir(vue, {1}); // "A"
        QHeaderView* entete = vue->header();
        emit entete->sectionClicked(3);
        // Ascending: c and d (non-numeric) come first, then A (9), then b (10). The selected row,
        // A, moves with its line from row 1 to row 2.
        QCOMPARE(motifs(listes().ListeExpediteurs), (std::vector<std::string>{"c", "d", "A", "b"}));
        QCOMPARE(lignesChoisies(vue), std::vector<int>{2}); // la ligne choisie suit
        QCOMPARE(texteCellule(vue, 0, 0), QStringLiteral("c"));
        emit entete->sectionClicked(3);
        // The second click reverses the order to b, A, then c and d. Since c and d are still in
        // their original order, the two non-numeric counters compare as equal.
        QCOMPARE(motifs(listes().ListeExpediteurs), (std::vector<std::string>{"b", "A", "c", "d"}));
        QCOMPARE(entete->sortIndicatorOrder(), Qt::DescendingOrder);
        emit entete->sectionClicked(0);
        QCOMPARE(motifs(listes().ListeExpediteurs), (std::vector<std::string>{"A", "b", "c", "d"}));
        QCOMPARE(lignesChoisies(vue), std::vector<int>{0});
        // Sorting reorders the list but does not mark it modified.
        QVERIFY(!listes().ListeExpediteurs.Modifiee);
    }

    void remiseAZeroEtVidage() {
        listes().Historique.Lignes = {histo("a@x.fr"), histo("b@x.fr")};
        ouvrir();
        TFormRejets& f = *f_;
        {
            Guichet g;
            g.Repondre(QMessageBox::No);
            g.Repondre(QMessageBox::Yes);
            // The first "No" leaves the counters untouched. Only the second call, answered "Yes",
            // sets every counter in this list to "0".
            f.BtnRemiseAZeroClick();
            QCOMPARE(listes().ListeExpediteurs.Lignes()[0].Effectues, "3");
            f.BtnRemiseAZeroClick();
            QVERIFY(g.Fini());
            QCOMPARE(g.boites[0].titre, QStringLiteral("Effacement des compteurs"));
            QCOMPARE(g.boites[0].texte,
                     QStringLiteral("Mettre à zéro tous les compteurs de rejets de cette liste ?"));
            QCOMPARE(g.boites[0].defaut, QMessageBox::No);
        }
        for (const structFiltre& l : listes().ListeExpediteurs.Lignes())
            QCOMPARE(l.Effectues, std::string("0"));
        QVERIFY(listes().ListeExpediteurs.Modifiee);
        QCOMPARE(texteCellule(f.Vue(0), 1, 3), QStringLiteral("0"));

        f.Onglets()->setCurrentIndex(5);
        Guichet g;
        g.Repondre(QMessageBox::No);
        g.Repondre(QMessageBox::Yes);
        // Same pattern for clearing the history: "No" keeps both rows, and "Yes" empties them and
        // disables "Vider" again.
        f.Bouton(TFormRejets::Commande::Vider)->click();
        QCOMPARE(listes().Historique.Lignes.size(), std::size_t{2});
        f.Bouton(TFormRejets::Commande::Vider)->click();
        QVERIFY(g.Fini());
        QCOMPARE(g.boites[0].titre, QStringLiteral("Effacement de l'historique"));
        QCOMPARE(g.boites[0].texte, QStringLiteral("Détruire l'historique des rejets ?"));
        QCOMPARE(g.boites[0].icone, QMessageBox::Warning);
        QVERIFY(listes().Historique.Lignes.empty());
        QVERIFY(listes().Historique.Modifiee);
        QVERIFY(!f.Bouton(TFormRejets::Commande::Vider)->isEnabled());
        QVERIFY(!f.NombreRejets()->isVisible());
    }

    void aide() {
        ouvrir(5);
        TFormRejets& f = *f_;
        std::vector<std::string> sujets;
        // Help topics are sent to this callback instead of opening help. The button and F1 both
        // give "historique" on the history tab, and the other tabs give "gestion_filtres".
        f.SurAide = [&sujets](const std::string& sujet) { sujets.push_back(sujet); };
        f.Bouton(TFormRejets::Commande::Aide)->click();
        QTest::keyClick(f.Vue(5), Qt::Key_F1);
        f.Onglets()->setCurrentIndex(2);
        f.Bouton(TFormRejets::Commande::Aide)->click();
        QCOMPARE(sujets, (std::vector<std::string>{"historique", "gestion_filtres", "gestion_filtres"}));
    }

    // Inser, Entrée, double clic et menu ouvrent l'éditeur sur les onglets des filtres seulement.
    void commandesDeLEditeur() {
        ouvrir();
        TFormRejets& f = *f_;
        QTreeView* vue = f.Vue(0);
        choisir(vue, {1});
        Guichet g;
        // One cancel reply for each of the five ways to open the editor: Insert and the menu's
        // Create, then Return, the Modify button and a double click.
        for (int k = 0; k < 5; ++k)
            g.Annuler();
        QVERIFY(reactiver(f, vue));
        QTest::keyClick(vue, Qt::Key_Insert);
        f.EntreeMenuListe(TFormRejets::Commande::Creer)->trigger();
        // L'éditeur retrie la liste même annulé : la ligne est choisie de nouveau avant chaque modification.
        choisir(vue, {1});
        QVERIFY(reactiver(f, vue));
        QTest::keyClick(vue, Qt::Key_Return);
        choisir(vue, {1});
        f.Bouton(TFormRejets::Commande::Modifier)->click();
        choisir(vue, {1});
        // Le double clic lui-même est l'affaire de Qt (ses horodatages simulés se confondent avec
        // les clics précédents quand la machine est chargée) : la vue annonce le double clic.
        emit vue->doubleClicked(vue->model()->index(1, 0));
        // On failure, the message lists the titles served and the number of unexpected windows.
        QVERIFY2(g.Fini(), qPrintable(QStringList(g.titres.begin(), g.titres.end()).join(u'|') +
                                      QString::number(g.inattendues)));
        // The same editor class every time: the first two open in create mode, the last three in
        // modify mode.
        QCOMPARE(g.classes, (std::vector<QString>(5, QStringLiteral("TForm6"))));
        for (int k = 0; k < 5; ++k)
            QVERIFY2(g.titres[static_cast<std::size_t>(k)].startsWith(
                         k < 2 ? QStringLiteral("Tessaron - Créer un ")
                               : QStringLiteral("Tessaron - Modifier un ")),
                     qPrintable(g.titres[static_cast<std::size_t>(k)]));
        // Sur l'historique, ni Inser ni Entrée n'ouvrent l'éditeur.
        f.Onglets()->setCurrentIndex(5);
        QVERIFY(reactiver(f));
        Guichet rien;
        // On the history, neither key opens anything. An unexpected dialog would be closed and
        // counted, and rien.Fini() would then fail.
        QTest::keyClick(f.Vue(5), Qt::Key_Insert);
        QTest::keyClick(f.Vue(5), Qt::Key_Return);
        QVERIFY(rien.Fini());
    }

    void impressionDansUnPdf_data() {
        QTest::addColumn<int>("onglet");
        QTest::addColumn<QString>("travail");
        QTest::addColumn<QString>("titre");
        QTest::newRow("historique") << 5 << QStringLiteral("Tessaron Historique")
                                    << QStringLiteral("Tessaron - Historique des rejets");
        QTest::newRow("filtres") << 0 << QStringLiteral("Tessaron Filtres") << QString();
    }
    void impressionDansUnPdf() {
        QFETCH(int, onglet);
        QFETCH(QString, travail);
        QFETCH(QString, titre);
        // 120 history rows, enough for the history printout to run over more than one page.
        for (int i = 0; i < 120; ++i)
            listes().Historique.Lignes.push_back(histo("exp" + std::to_string(i) + "@x.fr"));
        ouvrir(onglet);
        TFormRejets& f = *f_;
        const QString chemin = dossier_.filePath(QStringLiteral("liste.pdf"));
        // dossier_ is shared by both data rows, so a PDF left by the previous row is removed
        // first.
        QFile::remove(chemin);
        QString nomTravail;
        int preparations = 0;
        // The window hands its printer to this callback instead of printing directly. The callback
        // checks the job name and portrait orientation, then sends the output to a PDF file.
        f.PreparerImprimante = [&](QPrinter& imprimante) {
            ++preparations;
            nomTravail = imprimante.docName();
            QCOMPARE(imprimante.pageLayout().orientation(), QPageLayout::Portrait);
            imprimante.setOutputFormat(QPrinter::PdfFormat);
            imprimante.setOutputFileName(chemin);
        };
        Guichet g;
        g.Repondre(QMessageBox::No);
        g.Repondre(QMessageBox::Yes);
        f.Bouton(TFormRejets::Commande::Imprimer)->click();
        // "No" to the first question stops before the printer is prepared.
        QCOMPARE(preparations, 0);
        f.Bouton(TFormRejets::Commande::Imprimer)->click();
        QVERIFY(g.Fini());
        QCOMPARE(g.boites[0].titre, QStringLiteral("Impression de la liste"));
        QCOMPARE(g.boites[0].texte, QStringLiteral("Imprimer sur l'imprimante par défaut ?"));
        QCOMPARE(g.boites[0].defaut, QMessageBox::No);
        QCOMPARE(nomTravail, travail);
        QFile pdf(chemin);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QByteArray octets = pdf.readAll();
        QVERIFY(octets.startsWith("%PDF"));
        QVERIFY(octets.size() > 1000);

        // TextePdf extracts the PDF's text so that content can be checked.
        const QString texte = TextePdf(chemin);
        if (titre.isEmpty()) {
            QVERIFY(!texte.contains(QStringLiteral("Historique")));
            for (const char* attendu : {"Expéditeurs", "a@x.fr", "¶promo", "§prix bas"})
                QVERIFY2(texte.contains(QString::fromUtf8(attendu)), qPrintable(texte));
            // The hidden "Rejeté/Accepté" column is not printed, and the filter printout has no
            // title.
            QVERIFY(!texte.contains(QStringLiteral("Rejeté/Accepté"))); // colonne cachée
        } else {
            // 120 lignes : plusieurs pages, le titre en haut de chacune.
            QVERIFY2(texte.count(titre) >= 2, qPrintable(texte));
            for (const char* attendu : {"Date - Heure", "exp0@x.fr", "exp119@x.fr"})
                QVERIFY2(texte.contains(QString::fromUtf8(attendu)), qPrintable(texte));
        }
    }
};

QTEST_MAIN(TestGestionFiltres)
#include "test_gestion_filtres.moc"
