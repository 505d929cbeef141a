// Fenêtre des filtres : commandes sur les listes — créer, modifier, supprimer, rechercher,
// trouver un filtre, remettre les compteurs à zéro, trier par colonne, aide et fermeture.
#include "Tessaronrejets.h"

#include "ModeleHistorique.h"
#include "ModeleListeFiltres.h"
#include "donnees/Cp1252.h"
#include "moteur/contexte/EtatProgramme.h"

#include <QAction>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>

namespace {

// Une ligne choisie avant une question, retrouvée après : pendant la question, la fenêtre
// d'interception peut avoir ajouté un filtre et décalé les lignes.
struct LigneNotee {
    int position;
    std::string motif;
};

// For each noted line, the saved position is kept if that row still holds the same pattern.
// Otherwise the first row with that pattern that is not already in the result is taken, and the
// line is dropped if none exists. Example: {2, "abc"} is noted, then a filter is inserted at row
// 0, so row 2 now holds another pattern and "abc" is found at row 3, giving 3. The result can be
// shorter than `notees`.
std::vector<int> retrouver(const ListeFiltres& liste, const std::vector<LigneNotee>& notees) {
    std::vector<int> positions;
    const auto& lignes = liste.Lignes();
    for (const LigneNotee& n : notees) {
        const auto p = static_cast<std::size_t>(n.position);
        if (p < lignes.size() && lignes[p].Motif == n.motif) {
            positions.push_back(n.position);
            continue;
        }
        // A row already returned is skipped, so two noted lines with the same pattern get two
        // different rows.
        const auto trouvee = std::find_if(lignes.begin(), lignes.end(), [&](const structFiltre& f) {
            return f.Motif == n.motif &&
                   std::find(positions.begin(), positions.end(), &f - lignes.data()) == positions.end();
        });
        if (trouvee != lignes.end()) positions.push_back(static_cast<int>(trouvee - lignes.begin()));
    }
    return positions;
}

} // namespace

// Yes/No question with No as the default button, so Enter alone never confirms. It returns the
// button chosen in the modal box.
QMessageBox::StandardButton TFormRejets::demander(QMessageBox::Icon icone, const QString& titre,
                                                  const QString& texte) {
    QMessageBox boite(icone, titre, texte, QMessageBox::Yes | QMessageBox::No, this);
    boite.setDefaultButton(QMessageBox::No);
    return static_cast<QMessageBox::StandardButton>(boite.exec());
}

// ---------------------------------------------------------------- créer, modifier

VueListeFiltres TFormRejets::vueEdition(int onglet) {
    // `onglet` must be 0 to 2, because `modelesFiltres_` has only three entries; every caller
    // checks this range first.
    ModeleListeFiltres* m = modelesFiltres_[static_cast<std::size_t>(onglet)];
    QTreeView* vue = Vue(onglet);
    VueListeFiltres v;
    // AvantChangement and ApresChangement bracket the editor's changes to the list, so the model
    // and view follow them.
    v.AvantChangement = [m] { m->AvantChangement(); };
    v.ApresChangement = [this, m, vue, onglet] {
        m->ApresChangement();
        // L'éditeur laisse la liste triée par motif, en ordre croissant.
        tris_[static_cast<std::size_t>(onglet)] = {0, false};
        vue->header()->setSortIndicator(0, Qt::AscendingOrder);
        vue->header()->setSortIndicatorShown(true);
        actualiserBoutons();
    };
    // The row the editor points at becomes the only selected one.
    v.MontrerLigne = [this, vue](int ligne) { selectionnerSeule(vue, ligne); };
    return v;
}

void TFormRejets::BtnCreerClick() {
    // Each command has its own number in the debug log (4101 to 4104 here).
    if (Journal) Journal(4101, "BtnCreerClick");
    const int onglet = OngletCourant();
    // Only the three filter tabs (0 to 2) have an editable list; on the other tabs the button does
    // nothing.
    if (onglet < 0 || onglet >= 3) return;
    // Created from the manager itself with no starting text; the editor's result is not used here.
    edition_->Creer(onglet, OrigineCreation::Gestionnaire, std::string(), vueEdition(onglet));
    actualiserBoutons();
    donnerFocusListe();
}

ResultatEdition TFormRejets::CreerDepuis(int onglet, OrigineCreation origine, const std::string& texte) {
    // Other tabs get a default result, and the window is not shown.
    if (onglet < 0 || onglet >= 3) return {};
    // The window and the tab are shown first, so the list being edited is visible and in front.
    Montrer(onglet);
    const ResultatEdition resultat = edition_->Creer(onglet, origine, texte, vueEdition(onglet));
    actualiserBoutons();
    donnerFocusListe();
    return resultat;
}

void TFormRejets::BtnModifierClick() {
    if (Journal) Journal(4102, "BtnModifierClick");
    const int onglet = OngletCourant();
    if (onglet < 0 || onglet >= 3) return;
    QTreeView* vue = Vue(onglet);
    vue->setFocus();
    const std::vector<int> lignes = lignesSelectionnees(vue);
    if (lignes.empty()) return;
    // Only the first selected row is edited, even when several are selected.
    edition_->Modifier(onglet, lignes.front(), vueEdition(onglet));
    actualiserBoutons();
    donnerFocusListe();
}

// ---------------------------------------------------------------- supprimer

// Plusieurs lignes : une question pour toutes ; "Non" (ou une seule ligne) : une question par
// ligne, dans l'ordre de la liste.
void TFormRejets::BtnSupprimerClick() {
    if (Journal) Journal(4103, "BtnSupprimerClick");
    const int onglet = OngletCourant();
    ListeFiltres* liste = listeFiltres(onglet);
    if (!liste) return;
    QTreeView* vue = Vue(onglet);
    std::vector<LigneNotee> notees;
    // Out-of-range rows are skipped, and each row keeps its pattern so it can be found again after
    // the questions.
    for (int l : lignesSelectionnees(vue))
        if (static_cast<std::size_t>(l) < liste->Lignes().size())
            notees.push_back({l, liste->Lignes()[static_cast<std::size_t>(l)].Motif});
    if (notees.empty()) return;
    const QString titre = QStringLiteral("Suppression d'un filtre");
    std::vector<LigneNotee> aSupprimer;
    // The single question is asked only for more than one row; answering No falls back to one
    // question per row, and a single row goes straight to that question.
    if (notees.size() > 1 &&
        demander(QMessageBox::Warning, titre,
                 QStringLiteral("Supprimer les %1 filtres sélectionnés ?").arg(notees.size())) ==
            QMessageBox::Yes) {
        aSupprimer = notees;
    } else {
        for (const LigneNotee& n : notees)
            if (demander(QMessageBox::Warning, titre,
                         QStringLiteral("Supprimer le filtre '") + depuisCp1252(n.motif) +
                             QStringLiteral("' ?")) == QMessageBox::Yes)
                aSupprimer.push_back(n);
    }
    // If nothing was confirmed, the list and its model are left untouched.
    if (!aSupprimer.empty()) {
        ModeleListeFiltres* m = modelesFiltres_[static_cast<std::size_t>(onglet)];
        m->AvantChangement();
        // Positions are worked out again after the questions, since the list may have shifted
        // meanwhile; lines no longer found are not deleted.
        SupprimerFiltres(*liste, retrouver(*liste, aSupprimer));
        m->ApresChangement();
    }
    actualiserBoutons();
    vue->setFocus();
}

// ---------------------------------------------------------------- rechercher

void TFormRejets::Rechercher(bool demanderTexte) {
    const int onglet = OngletCourant();
    QTreeView* vue = Vue(onglet);
    // Vue is null for tabs 3 and 4, so searching does nothing there, nor in an empty list.
    if (!vue || vue->model()->rowCount() == 0) return;
    // The dialog appears when asked for, or when nothing has been searched yet; F3 with a
    // remembered text goes straight to the search.
    if (demanderTexte || derniereRecherche_.empty()) {
        QString saisie = depuisCp1252(derniereRecherche_);
        // An empty entry asks again; Cancel leaves and keeps the previous search text.
        do {
            bool ok = false;
            saisie =
                QInputDialog::getText(this, QStringLiteral("Tessaron - Rechercher un élément de la liste"),
                                      QStringLiteral("Rechercher dans la liste (F3 rechercher suivant) :"),
                                      QLineEdit::Normal, saisie, &ok);
            if (!ok) return;
        } while (saisie.isEmpty());
        // Kept in CP1252, the encoding used by the lists and by the search.
        derniereRecherche_ = versCp1252(saisie);
    }
    // La recherche part de la ligne qui suit la sélection (la première ligne quand il n'y en a pas).
    std::vector<int> lignes = lignesSelectionnees(vue);
    // With no selection, row 0 is selected and serves as the starting point.
    if (lignes.empty()) {
        selectionnerSeule(vue, 0);
        lignes = {0};
    }
    chercherDepuis(onglet, LigneDepartRecherche(lignes.front(), vue->model()->rowCount()),
                   derniereRecherche_);
}

// Cherche jusqu'à la fin de la liste, sans reprendre au début ; la ligne trouvée devient la
// seule choisie. La liste reçoit le focus dans tous les cas.
bool TFormRejets::chercherDepuis(int onglet, int depart, const std::string& texte) {
    QTreeView* vue = Vue(onglet);
    const TexteCherche cherche(texte);
    // Rows in the view and in the list coincide because the views show the lists in their own
    // order.
    const int trouvee = onglet == OngletHistorique ? RechercherHisto(etat_.Listes.Historique, depart, cherche)
                                                   : RechercherFiltre(*listeFiltres(onglet), depart, cherche);
    // Not found (negative) or beyond the view's rows counts as a failure and leaves the selection
    // unchanged.
    const bool vue_a_la_ligne = trouvee >= 0 && trouvee < vue->model()->rowCount();
    if (vue_a_la_ligne) selectionnerSeule(vue, trouvee);
    vue->setFocus();
    return vue_a_la_ligne;
}

void TFormRejets::TrouverFiltre(int liste, const std::string& motif) {
    if (liste < 0 || liste >= 3) return;
    Montrer(liste);
    // Remembered so F3 then continues with this pattern.
    derniereRecherche_ = motif;
    QTreeView* vue = Vue(liste);
    selectionnerSeule(vue, 0);
    // La recherche commence à la première ligne, comprise.
    if (vue->model()->rowCount() > 0 && chercherDepuis(liste, 0, motif)) return;
    QMessageBox boite(QMessageBox::NoIcon, QStringLiteral("Tessaron"),
                      u'"' + depuisCp1252(motif) + QStringLiteral("\" n'existe plus"), QMessageBox::Ok, this);
    boite.exec();
}

// ---------------------------------------------------------------- compteurs, tri

void TFormRejets::BtnRemiseAZeroClick() {
    const int onglet = OngletCourant();
    ListeFiltres* liste = listeFiltres(onglet);
    // The question is skipped on tabs without a filter list and on an empty list.
    if (!liste || liste->Lignes().empty()) return;
    if (demander(QMessageBox::Warning, QStringLiteral("Effacement des compteurs"),
                 QStringLiteral("Mettre à zéro tous les compteurs de rejets de cette liste ?")) !=
        QMessageBox::Yes)
        return;
    RemettreCompteursAZero(*liste);
    // Only the counter column is redrawn; its index depends on whether the list has a field column
    // (AvecChamp).
    const int colonne = ColonneCompteur(liste->AvecChamp);
    modelesFiltres_[static_cast<std::size_t>(onglet)]->ColonnesChangees(colonne, colonne);
    donnerFocusListe();
}

// Compteur comme un nombre, date comme une date, le reste comme du texte ; un second clic sur
// la même colonne inverse l'ordre.
void TFormRejets::ListView1ColumnClick(int onglet, int colonne) {
    ModeleListe* m = modele(onglet);
    QTreeView* vue = Vue(onglet);
    if (!m || !vue) return;
    // CliquerEnTete updates the sort state of this tab and returns the order; clicking the same
    // column again reverses it.
    const bool decroissant = CliquerEnTete(tris_[static_cast<std::size_t>(onglet)], colonne);
    // The history and the filter lists are sorted in place, through Reordonner, so the model
    // follows the new order.
    if (onglet == OngletHistorique)
        m->Reordonner([&] { return TrierListeHisto(etat_.Listes.Historique, colonne, decroissant); });
    else
        m->Reordonner([&] { return TrierListeFiltres(*listeFiltres(onglet), colonne, decroissant); });
    vue->header()->setSortIndicator(colonne, decroissant ? Qt::DescendingOrder : Qt::AscendingOrder);
    vue->header()->setSortIndicatorShown(true);
    // The first selected row is scrolled back into view after the reordering.
    const std::vector<int> lignes = lignesSelectionnees(vue);
    if (!lignes.empty()) vue->scrollTo(m->index(lignes.front(), 0));
}

void TFormRejets::ouvrirMenuListe(int onglet, const QPoint& position) {
    // Buttons are brought up to date before the modal menu opens at the click point.
    actualiserBoutons();
    menuListe_->exec(Vue(onglet)->viewport()->mapToGlobal(position));
}

// ---------------------------------------------------------------- aide, fermeture

void TFormRejets::BtnAideClick() {
    // The history tab opens its own help topic; every other tab opens the filter manager topic.
    if (SurAide) SurAide(OngletCourant() == OngletHistorique ? "historique" : "gestion_filtres");
}

void TFormRejets::BtnFermerClick() {
    if (Journal) Journal(4104, "BtnFermerClick");
    // Alt held at the moment of the click makes the window save the lists first; without
    // Modificateurs, nothing is saved.
    fermer(Modificateurs && Modificateurs().testFlag(Qt::AltModifier));
}

// Alt : les listes sont enregistrées d'abord. Fermée sur l'historique, la fenêtre l'élague.
void TFormRejets::fermer(bool enregistrer) {
    // The lists are saved before the window is hidden.
    if (enregistrer && SurEnregistrerListes) SurEnregistrerListes();
    hide();
    // The history is pruned only when the window is closed while its tab is showing.
    if (OngletCourant() == OngletHistorique) elaguerALaFermeture();
}
