// Fenêtre des filtres hors écran, échange avec un tableur : menu du bouton "Import/Export
// Excel" et ses entrées actives, dialogues et question par défaut, import qui écrase la liste
// après la question (colonnes gardées, amis reconnus), liste inchangée quand l'import ou
// l'insertion échoue, insertion CSV en amis sur la liste des destinataires (séparateur gardé),
// export de la liste et de l'historique, échec de l'export.
#include "AutomateModales.h"
#include "donnees/Chaines.h"
#include "donnees/FichierIni.h"
#include "donnees/FichiersListes.h"
#include "donnees/tableur/EchangeListes.h"
#include "donnees/tableur/EcritureXlsx.h"
#include "donnees/tableur/LectureTableur.h"
#include "filtres/Tessaronrejets.h"
#include "moteur/contexte/EtatProgramme.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>
#include <optional>

namespace {

using Commande = TFormRejets::Commande;

// Builds a filter row: the pattern, an empty second field, then "g" and "N " for an ordinary
// filter or a single space in both for a friend, the counter, and the friend flag. The export at
// the end of the file expects exactly these values back as cells, minus the empty field, with "R"
// or "A" last.
structFiltre filtre(const std::string& motif, const std::string& compteur = "", bool ami = false) {
    return {motif, "", ami ? " " : "g", ami ? " " : "N ", compteur, ami};
}

// One call to the AvertirTableur hook. The failure cases check the icon, the title and the start
// of the text; the failed export also checks the detail.
struct Avertissement {
    QMessageBox::Icon icone;
    QString titre, texte, detail;
};

// Keeps only the patterns, in order, so one QCOMPARE can tell whether a list was replaced or left
// alone.
std::vector<std::string> motifs(const ListeFiltres& liste) {
    std::vector<std::string> m;
    for (const structFiltre& f : liste.Lignes())
        m.push_back(f.Motif);
    return m;
}

// Writes raw bytes, truncating any earlier content, so a test can build files that are not valid
// workbooks or that hold oversized CSV lines.
void ecrire(const QString& chemin, const QByteArray& octets) {
    QFile fichier(chemin);
    QVERIFY(fichier.open(QIODevice::WriteOnly | QIODevice::Truncate));
    fichier.write(octets);
}

} // namespace

// Each test function runs on a fresh state and window: init refills the lists and clears what the
// hooks recorded, and cleanup tears everything down again.
class TestTableurFiltres : public QObject {
    Q_OBJECT

private:
    // Created once for the whole test object, so the ini file and every file a test writes live in
    // the same directory until the run ends.
    QTemporaryDir dossier_;
    std::unique_ptr<FichierIni> ini_;
    std::unique_ptr<EtatProgramme> etat_;
    std::unique_ptr<TFormRejets> f_;
    // Ce que les crochets ont vu, et ce qu'ils répondent.
    std::vector<TFormRejets::DialogueFichier> dialogues_;
    // Title and text of each overwrite question, in the order they were asked.
    std::vector<std::pair<QString, QString>> questions_;
    std::vector<Avertissement> avertissements_;
    // Returned by the file hook as the chosen path. The tests clear it to play a dialogue the user
    // cancelled.
    QString fichierChoisi_;
    // The answer given to the overwrite question; init sets it back to true so a refusal does not
    // carry over to the next test function.
    bool reponseQuestion_ = true;

    ListesFiltres& listes() { return etat_->Listes; }
    QString chemin(const char* nom) const { return dossier_.filePath(QString::fromUtf8(nom)); }

    // La fenêtre sur les listes remplies, montrée sur cet onglet, ses dialogues remplacés.
    void ouvrir(int onglet, bool crochets = true) {
        // Each call replaces the previous window, so hooks set in an earlier test function cannot
        // remain.
        f_ = std::make_unique<TFormRejets>(*etat_, *ini_);
        f_->ListesChargees();
        f_->Montrer(onglet);
        QVERIFY(QTest::qWaitForWindowExposed(f_.get()));
        // Without hooks the real dialogues and message boxes open; dialoguesParDefaut relies on
        // this to check them.
        if (!crochets) return;
        f_->ChoisirFichier = [this](const TFormRejets::DialogueFichier& d) {
            dialogues_.push_back(d);
            return fichierChoisi_;
        };
        f_->ConfirmerEcrasement = [this](const QString& titre, const QString& texte) {
            questions_.emplace_back(titre, texte);
            return reponseQuestion_;
        };
        f_->AvertirTableur = [this](QMessageBox::Icon icone, const QString& titre, const QString& texte,
                                    const QString& detail) {
            avertissements_.push_back({icone, titre, texte, detail});
        };
    }

    // Les entrées du menu du tableur : texte, active ; un séparateur donne un texte vide.
    std::vector<std::pair<QString, bool>> entreesMenu() const {
        // Reads the menu's actions in their order, so the comparison also checks where the
        // separator sits.
        std::vector<std::pair<QString, bool>> entrees;
        for (QAction* a : f_->MenuTableur()->actions())
            entrees.emplace_back(a->text(), a->isEnabled());
        return entrees;
    }
    // Returns null when no entry has exactly this text, so callers that use the result directly
    // need the text to be exact.
    QAction* entree(const char* texte) const {
        for (QAction* a : f_->MenuTableur()->actions())
            if (a->text() == QString::fromUtf8(texte)) return a;
        return nullptr;
    }

private slots:
    // Runs before each test function. The senders get two filters, the recipients one, and the
    // history one row; the subjects list stays empty, and several tests rely on that.
    void init() {
        ini_ = std::make_unique<FichierIni>(dossier_.filePath(QStringLiteral("Tessaron.ini")));
        etat_ = std::make_unique<EtatProgramme>();
        auto& l = etat_->Listes;
        // Two senders with counters "3" and "1", the second one a friend. The failure tests expect
        // exactly these two patterns after every failed attempt.
        l.ListeExpediteurs.Modifier() = {filtre("a@x.fr", "3"), filtre("ami@x.fr", "1", true)};
        // Written out in full, with fields unlike those filtre gives, so the CSV insertion test
        // can check that this existing row stays untouched at position 0.
        l.ListeDestinataires.Modifier() = {{"moi@ici.fr", "C", "R", "oa", "1", false}};
        // The export test compares the written workbook with GrilleDeHistorique of this row.
        l.Historique.Lignes = {{"09/12/2026 23:55:04", "x@y\xA0", "Sujet \x80", "moi@ici", "", "Perso"}};
        dialogues_.clear();
        questions_.clear();
        avertissements_.clear();
        fichierChoisi_.clear();
        reponseQuestion_ = true;
    }
    void cleanup() {
        // The window was built from *etat_ and *ini_, so it is released before either of them.
        f_.reset();
        etat_.reset();
        ini_.reset();
    }

    // Le bouton ouvre le menu au point de la souris ; "Exporter" suit les lignes de la liste.
    void menuEtEntreesActives() {
        ouvrir(TFormRejets::OngletExpediteurs);
        QAbstractButton* excel = f_->Bouton(Commande::ImportExport);
        QVERIFY(excel->isEnabled());
        QCOMPARE(excel->toolTip(), QStringLiteral("Import/Export Excel"));
        QTest::mouseClick(excel, Qt::LeftButton);
        // The menu can appear after the click returns, so QTRY_COMPARE polls until it becomes the
        // active popup.
        QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(f_->MenuTableur()));
        // Five entries, the third being the separator with empty text. Every entry is enabled on a
        // list that has rows.
        const std::vector<std::pair<QString, bool>> attendues = {{"Exporter au format Excel", true},
                                                                 {"Importer un fichier Excel", true},
                                                                 {"", true},
                                                                 {"Insérer un fichier CSV de rejets", true},
                                                                 {"Insérer un fichier CSV d'amis", true}};
        QCOMPARE(entreesMenu(), attendues);
        // The menu is closed before the next click, so that click opens it again for the subjects
        // tab.
        f_->MenuTableur()->close();

        // Liste vide : l'export est grisé, le reste actif.
        f_->Montrer(TFormRejets::OngletSujets);
        QTest::mouseClick(excel, Qt::LeftButton);
        QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(f_->MenuTableur()));
        QVERIFY(!entree("Exporter au format Excel")->isEnabled());
        QVERIFY(entree("Importer un fichier Excel")->isEnabled());
        f_->MenuTableur()->close();

        // L'historique n'a que son bouton d'export, actif.
        f_->Montrer(TFormRejets::OngletHistorique);
        // On the history tab the Excel button is hidden and only the export button remains.
        QVERIFY(!excel->isVisible());
        QVERIFY(f_->Bouton(Commande::Exporter)->isVisible());
        QVERIFY(f_->Bouton(Commande::Exporter)->isEnabled());
    }

    // Les dialogues et la question par défaut : titres, filtres, boutons.
    void dialoguesParDefaut() {
        // Opened without hooks, so the real dialogues appear and the Automate answers them.
        ouvrir(TFormRejets::OngletExpediteurs, false);
        QStringList vus;
        Automate automate;
        // Records each file dialog as title|filters|suffix|mode and rejects it. Records each
        // message box as title|text|buttons|default button|icon and presses Ok. Any other widget
        // is left to the Automate.
        automate.repondre = [&vus](QWidget* w) {
            if (auto* dialogue = qobject_cast<QFileDialog*>(w)) {
                vus << dialogue->windowTitle() + u'|' + dialogue->nameFilters().join(u';') + u'|' +
                           dialogue->defaultSuffix() + u'|' +
                           (dialogue->acceptMode() == QFileDialog::AcceptSave ? u'E' : u'O');
                dialogue->reject();
                return true;
            }
            if (auto* boite = qobject_cast<QMessageBox*>(w)) {
                vus << boite->windowTitle() + u'|' + boite->text() + u'|' +
                           QString::number(boite->standardButtons()) + u'|' +
                           QString::number(boite->standardButton(boite->defaultButton())) + u'|' +
                           QString::number(boite->icon());
                // Pressing Ok lets ImporterTableur go on to its open dialog. That is why "Importer
                // depuis un fichier excel" comes after the question in the expected list.
                boite->button(QMessageBox::Ok)->click();
                return true;
            }
            return false;
        };
        // Every file dialog is rejected, so nothing is read or written and the sender list stays
        // as init filled it.
        f_->Exporter(TFormRejets::OngletExpediteurs);
        f_->ImporterTableur();
        f_->InsererCsv(false);
        QCOMPARE(automate.inattendues, QStringList());
        // Expected order: export dialog, question, import dialog, CSV dialog. The question offers
        // Ok and Cancel with Cancel as default and a warning icon. The CSV dialog filters on "*"
        // with no default suffix.
        const QStringList attendus = {
            "Exporter au format Excel|Fichier Excel (*.xlsx)|xlsx|E",
            "Tessaron - Importer une liste au format Excel|Si vous continuez, la liste actuelle va être "
            "écrasée|" +
                QString::number(QMessageBox::Ok | QMessageBox::Cancel) + u'|' +
                QString::number(QMessageBox::Cancel) + u'|' + QString::number(QMessageBox::Warning),
            "Importer depuis un fichier excel|Fichier Excel (*.xlsx *.xls *.ods)|xlsx|O",
            "Insérer un fichier CSV|Fichier CSV (*)||O"};
        QCOMPARE(vus, attendus);
        QCOMPARE(motifs(listes().ListeExpediteurs), (std::vector<std::string>{"a@x.fr", "ami@x.fr"}));
    }

    // Import : la question d'abord (Annuler ne change rien et n'ouvre pas de dialogue), puis la
    // liste remplacée ; largeurs, colonne cachée et légendes gardées ; amis par le "A".
    void importEcraseApresLaQuestion() {
        ouvrir(TFormRejets::OngletExpediteurs);
        QTreeView* vue = f_->Vue(0);
        // The widths are set before the import so that the later checks prove they survive the
        // list being replaced.
        vue->setColumnWidth(0, 250);
        vue->setColumnWidth(2, 77);
        // Three rows: a filter ending in "R", a friend ending in "A", and a row with only a
        // pattern. An empty result from EcrireXlsx is taken as success.
        QVERIFY(EcrireXlsx(chemin("import.xlsx"), {{"\xB6"
                                                    "casino",
                                                    "d", "oa", "3", "R"},
                                                   {"copain@x.fr", " ", " ", "", "A"},
                                                   {"seul"}})
                    .empty());
        fichierChoisi_ = chemin("import.xlsx");

        // Refusing the question first: it is asked once, no file dialog opens, and the list keeps
        // its two senders.
        reponseQuestion_ = false;
        f_->ImporterTableur();
        QCOMPARE(questions_.size(), std::size_t{1});
        QCOMPARE(questions_[0].first, QStringLiteral("Tessaron - Importer une liste au format Excel"));
        QCOMPARE(questions_[0].second,
                 QStringLiteral("Si vous continuez, la liste actuelle va être écrasée"));
        QVERIFY(dialogues_.empty());
        QCOMPARE(motifs(listes().ListeExpediteurs), (std::vector<std::string>{"a@x.fr", "ami@x.fr"}));

        reponseQuestion_ = true;
        // The headers are read before the import and compared afterwards, so replacing the list
        // must not change the column titles.
        QStringList legendes;
        for (int c = 0; c < vue->model()->columnCount(); ++c)
            legendes << vue->model()->headerData(c, Qt::Horizontal).toString();
        f_->ImporterTableur();
        QCOMPARE(dialogues_.size(), std::size_t{1});
        QCOMPARE(dialogues_[0].Titre, QStringLiteral("Importer depuis un fichier excel"));
        QVERIFY(!dialogues_[0].Enregistrer);
        QVERIFY(avertissements_.empty());
        const ListeFiltres& liste = listes().ListeExpediteurs;
        QCOMPARE(motifs(liste), (std::vector<std::string>{"\xB6"
                                                          "casino",
                                                          "copain@x.fr", "seul"}));
        // Only the row whose fifth cell is "A" becomes a friend; both "R" and a missing fifth cell
        // give an ordinary filter.
        QVERIFY(!liste.Lignes()[0].Ami);
        QVERIFY(liste.Lignes()[1].Ami);
        QVERIFY(!liste.Lignes()[2].Ami);
        QCOMPARE(liste.Lignes()[2].Avant, std::string()); // rien n'est réparé à l'import
        QVERIFY(liste.Modifiee);
        QCOMPARE(vue->model()->rowCount(), 3);
        QCOMPARE(vue->model()->index(0, 0).data().toString(), QStringLiteral("¶casino"));
        QCOMPARE(vue->columnWidth(0), 250);
        QCOMPARE(vue->columnWidth(2), 77);
        // The hidden column stays hidden after the import.
        QVERIFY(vue->isColumnHidden(4));
        QStringList apres;
        for (int c = 0; c < vue->model()->columnCount(); ++c)
            apres << vue->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(apres, legendes);
        QVERIFY(f_->Bouton(Commande::Rechercher)->isEnabled());

        // Sur une liste vide, pas de question.
        f_->Montrer(TFormRejets::OngletSujets);
        questions_.clear();
        f_->ImporterTableur();
        QVERIFY(questions_.empty());
        QCOMPARE(listes().ListeSujets.Lignes().size(), std::size_t{3});
        QVERIFY(f_->Bouton(Commande::Imprimer)->isEnabled());
    }

    // Un import ou une insertion qui échoue montre l'erreur et laisse la liste comme elle était.
    void listeInchangeeQuandLImportEchoue() {
        ouvrir(TFormRejets::OngletExpediteurs);
        // texte.xlsx is plain text, vide.xlsx a workbook with no rows, and ligne.csv a single line
        // of 1 << 20 = 1048576 bytes with no line break. absent.xlsx and absent.csv are never
        // created.
        ecrire(chemin("texte.xlsx"), "a;b;c\n");
        QVERIFY(EcrireXlsx(chemin("vide.xlsx"), {}).empty());
        ecrire(chemin("ligne.csv"), QByteArray(1 << 20, 'a'));
        struct Cas {
            const char* fichier;
            bool csv;
            const char* debut; // début du message
        } cas[] = {{"texte.xlsx", false, "Ce fichier n'est pas un classeur"},
                   {"vide.xlsx", false, "La feuille active du classeur est vide"},
                   {"absent.xlsx", false, "Le fichier ne peut pas être ouvert"},
                   {"ligne.csv", true, "La ligne 1 du fichier est trop longue"},
                   {"absent.csv", true, "Le fichier ne peut pas être ouvert"}};
        // A failed attempt leaves the list as it was, so every case starts from the same two
        // senders and checks that they are still there: not marked modified, two rows in the view.
        for (const Cas& c : cas) {
            avertissements_.clear();
            fichierChoisi_ = chemin(c.fichier);
            if (c.csv)
                f_->InsererCsv(false);
            else
                f_->ImporterTableur();
            QCOMPARE(avertissements_.size(), std::size_t{1});
            QCOMPARE(avertissements_[0].icone, QMessageBox::Critical);
            QCOMPARE(avertissements_[0].titre, QStringLiteral("Tessaron - Erreur"));
            QVERIFY2(avertissements_[0].texte.startsWith(QString::fromUtf8(c.debut)),
                     qPrintable(avertissements_[0].texte));
            QCOMPARE(motifs(listes().ListeExpediteurs), (std::vector<std::string>{"a@x.fr", "ami@x.fr"}));
            QVERIFY(!listes().ListeExpediteurs.Modifiee);
            QCOMPARE(f_->Vue(0)->model()->rowCount(), 2);
        }
        // Annuler le dialogue : rien.
        fichierChoisi_.clear();
        avertissements_.clear();
        f_->ImporterTableur();
        f_->InsererCsv(true);
        QVERIFY(avertissements_.empty());
        QVERIFY(!listes().ListeExpediteurs.Modifiee);
    }

    // Insertion d'amis dans la liste des destinataires par l'entrée du menu : les lignes déjà là
    // ne changent pas ; le séparateur choisi à la première insertion sert à la suivante.
    void insertionCsvDAmis() {
        ouvrir(TFormRejets::OngletDestinataires);
        // Two data lines ending in CR LF, fields separated by ";", then an empty line that adds no
        // row. The second address is written as two-byte sequences and is expected back in the
        // one-byte form used in the expected list.
        ecrire(chemin("amis.csv"), "\xEF\xBB\xBF"
                                   "copain@x.fr;X;d;oa\r\n\xC3\xA9t\xC3\xA9@x.fr;;;\r\n\r\n");
        ecrire(chemin("suite.csv"), "autre@x.fr,R\n");
        fichierChoisi_ = chemin("amis.csv");
        // Triggering the menu entry covers the same path as a click. The CSV dialog has no
        // extension and proposes "*.*".
        entree("Insérer un fichier CSV d'amis")->trigger();
        QCOMPARE(dialogues_.size(), std::size_t{1});
        QCOMPARE(dialogues_[0].Titre, QStringLiteral("Insérer un fichier CSV"));
        QCOMPARE(dialogues_[0].Extension, QString());
        QCOMPARE(dialogues_[0].NomPropose, QStringLiteral("*.*"));
        fichierChoisi_ = chemin("suite.csv");
        entree("Insérer un fichier CSV de rejets")->trigger();
        QVERIFY(avertissements_.empty());
        const ListeFiltres& liste = listes().ListeDestinataires;
        // Both lists are compared through TexteFichierFiltres, which checks every field in one go.
        // Inserted rows get "L" and a single-space counter; the "X" of the first CSV line is not
        // kept, and the empty fields of the second become "g" and "N ".
        ListeFiltres attendue(true);
        attendue.Modifier() = {{"moi@ici.fr", "C", "R", "oa", "1", false},
                               {"copain@x.fr", "L", "d", "oa", " ", true},
                               {"\xE9t\xE9@x.fr", "L", "g", "N ", " ", true},
                               {"autre@x.fr R", "L", "g", "N ", " ", false}};
        QCOMPARE(QString::fromStdString(TexteFichierFiltres(liste)),
                 QString::fromStdString(TexteFichierFiltres(attendue)));
        QCOMPARE(liste.Lignes()[1].Ami, true);
        // The row inserted through the rejects entry is not a friend, while the one inserted
        // through the friends entry is.
        QCOMPARE(liste.Lignes()[3].Ami, false);
        QVERIFY(liste.Modifiee);
        // Four rows: the existing recipient plus three inserted ones; the empty CSV line added
        // nothing.
        QCOMPARE(f_->Vue(2)->model()->rowCount(), 4);
        QVERIFY(f_->Vue(2)->isColumnHidden(5));
    }

    void exportDeLaListeEtDeLHistorique() {
        ouvrir(TFormRejets::OngletHistorique);
        fichierChoisi_ = chemin("historique.xlsx");
        // The history is exported with its own button; the dialog saves with an xlsx suffix and
        // proposes "*.xlsx".
        QTest::mouseClick(f_->Bouton(Commande::Exporter), Qt::LeftButton);
        QCOMPARE(dialogues_.size(), std::size_t{1});
        const TFormRejets::DialogueFichier& d = dialogues_[0];
        QVERIFY(d.Enregistrer);
        QCOMPARE(d.Titre, QStringLiteral("Exporter au format Excel"));
        QCOMPARE(d.Filtre, QStringLiteral("Fichier Excel (*.xlsx)"));
        QCOMPARE(d.Extension, QStringLiteral("xlsx"));
        QCOMPARE(d.NomPropose, QStringLiteral("*.xlsx"));
        QVERIFY(avertissements_.empty());
        QCOMPARE(LireTableur(fichierChoisi_).Cellules, GrilleDeHistorique(listes().Historique));

        // La liste visible, par l'entrée du menu.
        f_->Montrer(TFormRejets::OngletExpediteurs);
        fichierChoisi_ = chemin("expediteurs.xlsx");
        // The workbook holds one row per filter: pattern, third and fourth fields, counter, and
        // "R" or "A". Exporting does not mark the list as modified.
        entree("Exporter au format Excel")->trigger();
        QCOMPARE(LireTableur(fichierChoisi_).Cellules,
                 (Grille{{"a@x.fr", "g", "N ", "3", "R"}, {"ami@x.fr", " ", " ", "1", "A"}}));
        QVERIFY(!listes().ListeExpediteurs.Modifiee);

        // Échec : message et détail, la liste ne change pas.
        fichierChoisi_ = chemin("absent/liste.xlsx");
        f_->Exporter(TFormRejets::OngletExpediteurs);
        QCOMPARE(avertissements_.size(), std::size_t{1});
        QCOMPARE(avertissements_[0].icone, QMessageBox::Warning);
        QCOMPARE(avertissements_[0].texte, QStringLiteral("Echec de l'exportation Excel"));
        QVERIFY(avertissements_[0].detail.contains(QStringLiteral("absent/liste.xlsx")));
        QCOMPARE(listes().ListeExpediteurs.Lignes().size(), std::size_t{2});
    }
};

QTEST_MAIN(TestTableurFiltres)
#include "test_tableur_filtres.moc"
