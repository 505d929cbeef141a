// Fenêtre des filtres : échange avec un tableur et insertion de fichiers CSV — menu du bouton
// "Import/Export Excel", export de la liste visible ou de l'historique en .xlsx, import d'un
// classeur à la place de la liste visible, ajout des lignes d'un fichier CSV en rejets ou en amis.
#include "Tessaronrejets.h"

#include "ModeleListeFiltres.h"
#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"
#include "donnees/tableur/EchangeListes.h"
#include "donnees/tableur/EcritureXlsx.h"
#include "donnees/tableur/LectureCsv.h"
#include "donnees/tableur/LectureTableur.h"
#include "donnees/tableur/MessagesTableur.h"
#include "moteur/contexte/EtatProgramme.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>

namespace {

// Textes de la table.
constexpr int kExporter = 90820;
constexpr int kImporter = 90821;
constexpr int kInsererRejets = 90822;
constexpr int kInsererAmis = 90823;
constexpr int kFichierExcel = 90824;
constexpr int kQuestionEcrasement = 90825;
constexpr int kTitreImport = 90826;
constexpr int kTitreOuvrirClasseur = 90827;
constexpr int kTitreInsererCsv = 90828;
constexpr int kFichierCsv = 90829;
constexpr int kEchecExport = 90830;
constexpr int kTitreErreur = 1076;

// Le curseur d'attente pendant une lecture ou une écriture, rendu avant tout message.
class Sablier {
public:
    Sablier() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Sablier() { Rendre(); }
    Sablier(const Sablier&) = delete;
    Sablier& operator=(const Sablier&) = delete;
    void Rendre() {
        if (actif_) QApplication::restoreOverrideCursor();
        actif_ = false;
    }

private:
    bool actif_ = true;
};

// Largeur et visibilité de chaque colonne d'une vue, remises après un changement de la liste
// (les légendes viennent du modèle et ne changent pas).
struct Colonnes {
    explicit Colonnes(const QTreeView& vue) {
        for (int c = 0; c < vue.model()->columnCount(); ++c)
            etats.push_back({vue.columnWidth(c), vue.isColumnHidden(c)});
    }
    void Remettre(QTreeView& vue) const {
        for (int c = 0; c < static_cast<int>(etats.size()); ++c) {
            vue.setColumnWidth(c, etats[static_cast<std::size_t>(c)].largeur);
            vue.setColumnHidden(c, etats[static_cast<std::size_t>(c)].cachee);
        }
    }
    struct Etat {
        int largeur;
        bool cachee;
    };
    std::vector<Etat> etats;
};

} // namespace

// ---------------------------------------------------------------- menu et crochets

void TFormRejets::construireMenuTableur() {
    menuTableur_ = new QMenu(this);
    entreeExporter_ = menuTableur_->addAction(ChaineQ(kExporter));
    connect(entreeExporter_, &QAction::triggered, this, [this] { Exporter(OngletCourant()); });
    connect(menuTableur_->addAction(ChaineQ(kImporter)), &QAction::triggered, this,
            &TFormRejets::ImporterTableur);
    menuTableur_->addSeparator();
    connect(menuTableur_->addAction(ChaineQ(kInsererRejets)), &QAction::triggered, this,
            [this] { InsererCsv(false); });
    connect(menuTableur_->addAction(ChaineQ(kInsererAmis)), &QAction::triggered, this,
            [this] { InsererCsv(true); });
    connect(menuTableur_, &QMenu::aboutToShow, this, &TFormRejets::actualiserMenuTableur);
    connect(btnExcel_, &QPushButton::clicked, this, &TFormRejets::BtnExcelClick);
    btnExporter_->setEnabled(true);
    connect(btnExporter_, &QPushButton::clicked, this, [this] { Exporter(OngletHistorique); });

    ChoisirFichier = [this](const DialogueFichier& d) -> QString {
        QFileDialog dialogue(this, d.Titre, QDir::currentPath(), d.Filtre);
        dialogue.setAcceptMode(d.Enregistrer ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialogue.setFileMode(d.Enregistrer ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialogue.setDefaultSuffix(d.Extension);
        dialogue.selectFile(d.NomPropose);
        if (dialogue.exec() != QDialog::Accepted || dialogue.selectedFiles().isEmpty()) return {};
        return dialogue.selectedFiles().constFirst();
    };
    ConfirmerEcrasement = [this](const QString& titre, const QString& texte) {
        QMessageBox boite(QMessageBox::Warning, titre, texte, QMessageBox::Ok | QMessageBox::Cancel, this);
        boite.setDefaultButton(QMessageBox::Cancel);
        return boite.exec() == QMessageBox::Ok;
    };
    AvertirTableur = [this](QMessageBox::Icon icone, const QString& titre, const QString& texte,
                            const QString& detail) {
        QMessageBox boite(icone, titre, texte, QMessageBox::Ok, this);
        boite.setInformativeText(detail);
        boite.exec();
    };
}

// L'export n'a de sens que pour une liste qui a des lignes.
void TFormRejets::actualiserMenuTableur() {
    const ModeleListe* m = modele(OngletCourant());
    entreeExporter_->setEnabled(m && m->rowCount() > 0);
}

void TFormRejets::BtnExcelClick() {
    if (OngletCourant() < 0 || OngletCourant() >= 3) return;
    actualiserMenuTableur();
    menuTableur_->popup(QCursor::pos());
}

// ---------------------------------------------------------------- export

void TFormRejets::Exporter(int onglet) {
    if ((onglet != OngletHistorique && !listeFiltres(onglet)) || !ChoisirFichier) return;
    const QString fichier =
        ChoisirFichier({true, ChaineQ(kExporter), ChaineQ(kFichierExcel) + QStringLiteral(" (*.xlsx)"),
                        QStringLiteral("xlsx"), QStringLiteral("*.xlsx")});
    if (fichier.isEmpty()) return;
    // La liste telle qu'elle est au moment d'écrire : le moteur a pu la changer pendant le dialogue.
    const Grille grille = onglet == OngletHistorique ? GrilleDeHistorique(etat_.Listes.Historique)
                                                     : GrilleDeFiltres(*listeFiltres(onglet));
    Sablier sablier;
    const std::string erreur = EcrireXlsx(fichier, grille);
    sablier.Rendre();
    if (erreur.empty()) return;
    QApplication::beep();
    if (AvertirTableur)
        AvertirTableur(QMessageBox::Warning, QStringLiteral("Tessaron"), ChaineQ(kEchecExport),
                       depuisCp1252(erreur));
}

// ---------------------------------------------------------------- import et insertion

void TFormRejets::ImporterTableur() {
    const int onglet = OngletCourant();
    ListeFiltres* liste = listeFiltres(onglet);
    if (!liste || !ChoisirFichier) return;
    if (!liste->Lignes().empty() &&
        (!ConfirmerEcrasement || !ConfirmerEcrasement(ChaineQ(kTitreImport), ChaineQ(kQuestionEcrasement))))
        return;
    const QString fichier = ChoisirFichier({false, ChaineQ(kTitreOuvrirClasseur),
                                            ChaineQ(kFichierExcel) + QStringLiteral(" (*.xlsx *.xls *.ods)"),
                                            QStringLiteral("xlsx"), QStringLiteral("*.xlsx")});
    if (fichier.isEmpty()) return;
    Sablier sablier;
    const LectureGrille lecture = LireTableur(fichier);
    std::vector<structFiltre> filtres;
    std::string erreur = lecture.Erreur;
    // Une feuille vide viderait la liste : c'est bien plus sûrement une erreur de fichier.
    if (erreur.empty() && lecture.Cellules.empty())
        erreur = MessageTableur(TexteFeuilleVide, {}, CheminMontre(fichier));
    if (erreur.empty()) erreur = FiltresDeGrille(lecture.Cellules, liste->AvecChamp, filtres);
    sablier.Rendre();
    if (!erreur.empty()) {
        if (AvertirTableur)
            AvertirTableur(QMessageBox::Critical, ChaineQ(kTitreErreur), depuisCp1252(erreur), {});
        return;
    }
    remplacerOuAjouter(onglet, std::move(filtres), true);
}

void TFormRejets::InsererCsv(bool amis) {
    const int onglet = OngletCourant();
    ListeFiltres* liste = listeFiltres(onglet);
    if (!liste || !ChoisirFichier) return;
    const QString fichier =
        ChoisirFichier({false, ChaineQ(kTitreInsererCsv), ChaineQ(kFichierCsv) + QStringLiteral(" (*)"),
                        QString(), QStringLiteral("*.*")});
    if (fichier.isEmpty()) return;
    Sablier sablier;
    const LectureTexte lecture = LireTexteCsv(fichier);
    std::vector<structFiltre> filtres;
    const std::string erreur = lecture.Erreur.empty()
                                   ? FiltresDeCsv(lecture.Texte, liste->AvecChamp, amis,
                                                  separateursCsv_[static_cast<std::size_t>(onglet)], filtres)
                                   : lecture.Erreur;
    sablier.Rendre();
    if (!erreur.empty()) {
        if (AvertirTableur)
            AvertirTableur(QMessageBox::Critical, ChaineQ(kTitreErreur), depuisCp1252(erreur), {});
        return;
    }
    remplacerOuAjouter(onglet, std::move(filtres), false);
}

// Les lignes lues remplacent la liste (import) ou s'ajoutent à sa fin (CSV) ; les colonnes de la
// vue gardent leur largeur et leur légende, la liste est marquée modifiée et n'est plus triée.
void TFormRejets::remplacerOuAjouter(int onglet, std::vector<structFiltre> filtres, bool remplacer) {
    ListeFiltres& liste = *listeFiltres(onglet);
    ModeleListeFiltres* m = modelesFiltres_[static_cast<std::size_t>(onglet)];
    QTreeView* vue = Vue(onglet);
    const Colonnes colonnes(*vue);
    m->AvantChangement();
    auto& lignes = liste.Modifier();
    if (remplacer) lignes.clear();
    lignes.insert(lignes.end(), std::make_move_iterator(filtres.begin()),
                  std::make_move_iterator(filtres.end()));
    liste.Modifiee = true;
    m->ApresChangement();
    colonnes.Remettre(*vue);
    tris_[static_cast<std::size_t>(onglet)] = {};
    vue->header()->setSortIndicatorShown(false);
    actualiserBoutons();
    donnerFocusListe();
}
