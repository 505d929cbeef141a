// Liste des messages hors écran : tri par colonne, couleurs des lignes, boîte sélectionnée.
#include "DossierEssai.h"
#include "principal/Tessaron1.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

// init builds a new window with three messages before each test and cleanup destroys it, so
// sorting and selection never carry over between tests.
class TestListeMessages : public QObject {
    Q_OBJECT

private:
    // The directory lives as long as the test object, so every window is built in the same
    // directory.
    QTemporaryDir dossier_;
    std::unique_ptr<TForm1> fenetre_;

    void ajouter(const std::string& numero, const std::string& taille, const std::string& date,
                 const std::string& boite, const std::string& sujet) {
        LigneMessage l;
        l.Colonnes[0] = numero;
        l.Colonnes[ColTaille] = taille;
        l.Colonnes[ColDate] = date;
        l.Colonnes[ColBoiteOrigine] = boite;
        l.Colonnes[ColSujet] = sujet;
        // Each message gets a distinct UIDL "u" + number, which lets tests find a message again
        // whatever its row after a sort.
        l.Colonnes[ColUidl] = "u" + numero;
        fenetre_->Messages().Ajouter(l);
    }

    // Values are read through the view's model, so they come out in displayed order after sorting.
    QStringList colonne(int c) const {
        QStringList valeurs;
        const QAbstractItemModel* modele = fenetre_->ListeMessages()->model();
        for (int l = 0; l < modele->rowCount(); ++l)
            valeurs << modele->index(l, c).data().toString();
        return valeurs;
    }

    void cliquerEntete(int c) {
        QHeaderView* entete = fenetre_->ListeMessages()->header();
        // Emitting the header signal directly avoids needing a shown window; the sorting code must
        // be connected to sectionClicked for this to work.
        emit entete->sectionClicked(c);
    }

private slots:
    void init() {
        fenetre_ = std::make_unique<TForm1>(DossierEssai(
            dossier_, "[Tessaron]\r\nRecenseDemar=0\r\n[A]\r\nIntervalle=0\r\n[B]\r\nIntervalle=0\r\n"));
        // The three rows are chosen so that text and value orders differ: the sizes sort as text
        // "1.000", "12.000", "999" but as integers 999 < 1000 < 12000.
        ajouter("1", "12.000", "02/01/2026 10:00:00", "A", "banane");
        ajouter("2", "999", "01/01/2026 09:00:00", "B", "Abricot");
        ajouter("3", "1.000", "31/12/2025 23:00:00", "A", "cerise");
    }
    void cleanup() { fenetre_.reset(); }

    void tailleCommeEntierEtSecondClicInverse() {
        cliquerEntete(ColTaille);
        QCOMPARE(colonne(ColTaille), (QStringList{"999", "1.000", "12.000"}));
        cliquerEntete(ColTaille);
        // The second click on the same header reverses the order and the header shows a descending
        // indicator.
        QCOMPARE(colonne(ColTaille), (QStringList{"12.000", "1.000", "999"}));
        QCOMPARE(fenetre_->ListeMessages()->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    void datesCommeDatesEtTexteSansCasse() {
        cliquerEntete(ColDate);
        // Read as text, "01/01…" < "02/01…" < "31/12…" would give 2, 1, 3; as dates 31/12/2025
        // comes first, giving 3, 2, 1.
        QCOMPARE(colonne(0), (QStringList{"3", "2", "1"}));
        cliquerEntete(ColSujet);
        QCOMPARE(colonne(ColSujet), (QStringList{"Abricot", "banane", "cerise"}));
    }

    // La sélection et la ligne courante suivent les messages, pas les rangs : Suppr juste après un
    // clic sur un en-tête vise les messages choisis.
    void laSelectionSuitLesMessagesAuTri() {
        QTreeView* vue = fenetre_->ListeMessages();
        const QAbstractItemModel* modele = vue->model();
        // Before any sort, rows 0 and 2 hold messages 1 and 3, and the current index is set on
        // message 3.
        vue->selectionModel()->select(modele->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        vue->selectionModel()->select(modele->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        vue->selectionModel()->setCurrentIndex(modele->index(2, 0), QItemSelectionModel::NoUpdate);
        cliquerEntete(ColSujet); // Abricot (2), banane (1), cerise (3)
        QStringList choisis;
        for (const QModelIndex& i : vue->selectionModel()->selectedRows())
            choisis << modele->index(i.row(), ColUidl).data().toString();
        // The list is sorted because selectedRows gives no guaranteed order.
        choisis.sort();
        QCOMPARE(choisis, (QStringList{"u1", "u3"}));
        QCOMPARE(modele->index(vue->currentIndex().row(), ColUidl).data().toString(), QStringLiteral("u3"));
    }

    void numeroEtListeCourteNeSeTrientPas() {
        // A click on the number column leaves the insertion order in place.
        cliquerEntete(0);
        QCOMPARE(colonne(0), (QStringList{"1", "2", "3"}));
        // Only the line whose Caption() is "2" remains, and a later sort click on a single line
        // leaves it alone.
        fenetre_->Messages().RetirerSi([](const LigneMessage& l) { return l.Caption() != "2"; });
        cliquerEntete(ColSujet);
        QCOMPARE(colonne(0), (QStringList{"2"}));
    }

    void lignesImpairesEtBoiteSelectionneeEnViolet() {
        const QAbstractItemModel* modele = fenetre_->ListeMessages()->model();
        // Row 1 gets the pale yellow background; row 0 keeps the default, shown by an invalid
        // variant.
        QCOMPARE(modele->index(1, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(248, 248, 187));
        QVERIFY(!modele->index(0, 2).data(Qt::BackgroundRole).isValid());
        QVERIFY(!modele->index(0, 2).data(Qt::ForegroundRole).isValid());

        QTreeView* boites = fenetre_->ListeBoites();
        // Selecting the first box turns column 2 of its messages purple and bold while the
        // selection lasts.
        boites->selectionModel()->select(boites->model()->index(0, 0),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QCOMPARE(modele->index(0, 2).data(Qt::ForegroundRole).value<QColor>(), QColor(128, 0, 128));
        QVERIFY(modele->index(0, 2).data(Qt::FontRole).value<QFont>().bold());
        QVERIFY(!modele->index(1, 2).data(Qt::ForegroundRole).isValid()); // boîte B, non sélectionnée
        // Clearing the box selection removes the colour at once, so the roles are computed from
        // the current selection.
        boites->selectionModel()->clearSelection();
        QVERIFY(!modele->index(0, 2).data(Qt::ForegroundRole).isValid());
    }

    void quitterLaListeDesBoitesEffaceSaSelection() {
        // Focus changes arrive only in an exposed, active window, and QTRY_VERIFY waits until the
        // focus events have been delivered.
        fenetre_->show();
        QVERIFY(QTest::qWaitForWindowExposed(fenetre_.get()));
        fenetre_->activateWindow();
        QTreeView* boites = fenetre_->ListeBoites();
        boites->setFocus();
        QTRY_VERIFY(boites->hasFocus());
        boites->selectionModel()->select(boites->model()->index(1, 0),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Moving focus from the box list to the message list must clear the box selection.
        fenetre_->ListeMessages()->setFocus();
        QTRY_VERIFY(fenetre_->ListeMessages()->hasFocus());
        QVERIFY(!boites->selectionModel()->hasSelection());
    }

    void couleurDesListes() {
        // Both lists take the colour through their Base palette role.
        fenetre_->AppliquerCouleurListes(255); // rouge en 0x00BBGGRR
        QCOMPARE(fenetre_->ListeMessages()->palette().color(QPalette::Base), QColor(255, 0, 0));
        QCOMPARE(fenetre_->ListeBoites()->palette().color(QPalette::Base), QColor(255, 0, 0));
    }
};

QTEST_MAIN(TestListeMessages)
#include "test_liste_messages.moc"
