// Liste des boîtes : les six boutons qui l'encadrent et leur état selon la sélection, la
// sélection effacée quand le focus la quitte, et le séparateur qui règle la hauteur du panneau.
#include "Tessaron1.h"
#include "donnees/Chaines.h"
#include "dialogues/Tessaron2.h"
#include "donnees/Cp1252.h"
#include "moteur/stock/ChargerBoites.h"
#include "moteur/stock/MaintenanceBoites.h"
#include "moteur/pop3/ClientPop3.h"

#include <QApplication>
#include <QBoxLayout>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>

#include <array>

namespace {

// Builds one of the six 25×25 list buttons, owned by parent through Qt's parent–child tree; the
// same text is used as tooltip and status tip, so hovering shows it in the status bar too.
QToolButton* boutonBoite(QWidget* parent, QStyle::StandardPixmap image, const QString& bulle) {
    auto* b = new QToolButton(parent);
    b->setIcon(parent->style()->standardIcon(image));
    b->setFixedSize(25, 25);
    b->setToolTip(bulle);
    b->setStatusTip(bulle);
    return b;
}

} // namespace

void TForm1::construireBoutonsBoites(QBoxLayout* gauche, QBoxLayout* droite) {
    // Built before any handler can run: the order, move and edit handlers all reach the boxes
    // through maintenance_.
    maintenance_ = std::make_unique<MaintenanceBoites>(contexte_, ini_, contexteCreationBoite());

    btnOrdre_ =
        boutonBoite(this, QStyle::SP_DialogSaveButton,
                    QStringLiteral("Enregistrer l'ordre actuel des boîtes pour le prochain redémarrage"));
    btnMonter_ = boutonBoite(this, QStyle::SP_ArrowUp, QStringLiteral("Déplace la boîte vers le haut"));
    btnDescendre_ = boutonBoite(this, QStyle::SP_ArrowDown, QStringLiteral("Déplace la boîte vers le bas"));
    btnCreer_ = boutonBoite(this, QStyle::SP_FileIcon, QStringLiteral("Créer une boîte"));
    btnSupprimer_ =
        boutonBoite(this, QStyle::SP_TrashIcon, QStringLiteral("Supprimer la boîte sélectionnée"));
    btnModifier_ = boutonBoite(this, QStyle::SP_FileDialogDetailedView,
                               QStringLiteral("Modifier la boîte sélectionnée"));
    // Create stays enabled because it needs no selection; the other five wait for
    // ActiverBoutonOrdre or for SelectionBoiteChangee.
    for (QToolButton* b : {btnOrdre_, btnMonter_, btnDescendre_, btnSupprimer_, btnModifier_})
        b->setEnabled(false);
    connect(btnOrdre_, &QToolButton::clicked, this, [this] { maintenance_->SauverOrdreBoites(true); });
    // Only the sign reaches deplacerBoite: negative moves up, anything else moves down.
    connect(btnMonter_, &QToolButton::clicked, this, [this] { deplacerBoite(-1); });
    connect(btnDescendre_, &QToolButton::clicked, this, [this] { deplacerBoite(+1); });
    connect(btnCreer_, &QToolButton::clicked, this, [this] { OuvrirEditeurBoite(ModeEditionBoite::Creation); });
    connect(btnSupprimer_, &QToolButton::clicked, this,
            [this] { OuvrirEditeurBoite(ModeEditionBoite::Suppression); });
    connect(btnModifier_, &QToolButton::clicked, this,
            [this] { OuvrirEditeurBoite(ModeEditionBoite::Modification); });
    // Order and move buttons go to the left layout, create/delete/modify to the right one.
    for (QToolButton* b : {btnOrdre_, btnMonter_, btnDescendre_})
        gauche->addWidget(b);
    for (QToolButton* b : {btnCreer_, btnSupprimer_, btnModifier_})
        droite->addWidget(b);
    // Every selection change, including the clearing done below, re-evaluates the button states
    // through SelectionBoiteChangee.
    connect(listeBoites_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { SelectionBoiteChangee(); });
    // Quitter la liste des boîtes efface sa sélection, sauf vers les quatre boutons qui s'en servent
    // (et le menu contextuel, qui agit sur elle).
    sortieListeBoites_ =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* avant, QWidget* apres) {
            // Only a focus change that starts on the box list matters; a change within it, or from
            // any other widget, leaves the selection alone.
            if (avant != listeBoites_ || apres == listeBoites_) return;
            // apres is null when focus leaves the application, and then the selection is cleared;
            // the cast is non-null for a QMenu or a subclass. btnCreer_ and btnOrdre_ are not in
            // the exception list, so focusing them clears the selection.
            if (apres && (QMenu::staticMetaObject.cast(apres) || apres == btnSupprimer_ ||
                          apres == btnModifier_ || apres == btnMonter_ || apres == btnDescendre_))
                return;
            // Clearing emits selectionChanged, which disables delete, modify, up and down.
            listeBoites_->selectionModel()->clearSelection();
        });
}

// With 3 boxes, row 0 enables Down only, row 2 enables Up only, and row 1 enables both; with a
// single box selected, Up and Down keep whatever state they already had.
void TForm1::SelectionBoiteChangee() {
    const int ligne = ligneBoiteSelectionnee();
    btnSupprimer_->setEnabled(ligne >= 0);
    btnModifier_->setEnabled(ligne >= 0);
    if (ligne < 0) {
        btnMonter_->setEnabled(false);
        btnDescendre_->setEnabled(false);
    } else if (boites_.Nombre() > 1) {
        btnMonter_->setEnabled(ligne > 0);
        btnDescendre_->setEnabled(ligne < boites_.Nombre() - 1);
    }
    // Les messages de la boîte sélectionnée changent de couleur.
    listeMessages_->viewport()->update();
}

void TForm1::deplacerBoite(int sens) {
    // The direction is logged before the selection check, so a click with nothing selected is
    // still logged.
    EcrireDebug(3203, sens < 0 ? "D\xE9" "place la bo\xEE" "te vers le haut" : "D\xE9" "place la bo\xEE" "te vers le bas");
    const int ligne = ligneBoiteSelectionnee();
    if (ligne < 0) return;
    if (sens < 0)
        maintenance_->MonterBoite(ligne);
    else
        maintenance_->DescendreBoite(ligne);
}

// Connects the editor's callbacks once; the edit and delete callbacks are set per opening in
// OuvrirEditeurBoite.
void TForm1::creerEditeurBoite() {
    form2_ = new TForm2(this);
    // Le repli sans service de secrets est dit une fois par exécution, par l'éditeur ou le panneau.
    form2_->RepliSecretsSignale = &etat_.RepliSecretsSignale;
    // Captions are read when the editor asks, in the list's current row order, so the editor sees
    // the boxes as they are at that moment.
    form2_->LibellesBoites = [this] {
        std::vector<std::string> libelles;
        for (int i = 0; i < boites_.Nombre(); ++i) libelles.push_back(boites_.Ligne(i).Caption());
        return libelles;
    };
    // A password counts as storable when FormeStockeeMotDePasse, given the startup password,
    // produces a stored form.
    form2_->PasseEnregistrable = [this](const std::string& clair) {
        return FormeStockeeMotDePasse(clair, etat_.MotDePasseDemarrage).has_value();
    };
    // Reports success after CreerBoite without checking its outcome, then refreshes the group
    // caption.
    form2_->SurCreer = [this](const ParametresBoite& valeurs) {
        EcrireDebug(5103, "BtnOkClick : cr\xE9" "er " + valeurs.Label);
        maintenance_->CreerBoite(valeurs);
        legenderGroupeBoites();
        return true;
    };
    form2_->SurAide = [this] { afficherAideEnLigne(QStringLiteral("comment_inscrire")); };
}

// La boîte est désignée par son client, pas par son rang : la liste peut changer pendant que la
// fenêtre d'édition attend l'utilisateur.
bool TForm1::modifierBoite(const QPointer<ClientPop3>& client, const std::string& libelleOrigine,
                           const ParametresBoite& valeurs) {
    EcrireDebug(5101, "BtnOkClick : modifier " + libelleOrigine);
    // A QPointer goes null once its ClientPop3 is destroyed, so a box removed during editing
    // yields -1 and the edit is refused.
    const int ligne = client ? boites_.LigneDeClient(client) : -1;
    // A box that owns messages in the message list is never changed; false reaches the editor
    // unchanged.
    if (ligne < 0 || maintenance_->BoiteALesMessages(ligne)) return false;
    if (!maintenance_->ModifierBoite(ligne, libelleOrigine, valeurs)) return false;
    legenderGroupeBoites();
    return true;
}

// Same lookup and refusals as modifierBoite; the group caption is refreshed only after a
// successful deletion.
bool TForm1::supprimerBoite(const QPointer<ClientPop3>& client, const std::string& libelleOrigine) {
    EcrireDebug(5102, "BtnOkClick : supprimer " + libelleOrigine);
    const int ligne = client ? boites_.LigneDeClient(client) : -1;
    if (ligne < 0 || maintenance_->BoiteALesMessages(ligne)) return false;
    if (!maintenance_->SupprimerBoite(ligne, libelleOrigine)) return false;
    legenderGroupeBoites();
    return true;
}

void TForm1::OuvrirEditeurBoite(ModeEditionBoite mode) {
    EcrireDebug(3202, mode == ModeEditionBoite::Creation       ? "Crerunebote1Click"
                      : mode == ModeEditionBoite::Modification ? "Modifierlabote1Click"
                                                               : "Supprimerlabote1Click");
    // Creation opens the editor without a selection and without touching any box timer.
    if (mode == ModeEditionBoite::Creation) {
        form2_->PreparerCreation();
        form2_->exec();
        return;
    }
    const int ligne = ligneBoiteSelectionnee();
    // No editor opens for a box that owns listed messages or that BoiteOccupee reports busy.
    if (ligne < 0 || maintenance_->BoiteALesMessages(ligne) || maintenance_->BoiteOccupee(ligne)) return;
    listeBoites_->setFocus();
    structBoite* boite = boites_.BoiteDeLigne(ligne);
    // Everything the editor needs is read here, so the rest no longer depends on the selection
    // surviving the focus move to the dialog.
    const QPointer<ClientPop3> client = boite->Client;
    const ParametresBoite valeurs = ParametresDeLigne(boites_.Ligne(ligne));
    if (mode == ModeEditionBoite::Modification)
        form2_->PreparerModification(valeurs, etat_.Parametres.RecenseDemar);
    else
        form2_->PreparerSuppression(valeurs, etat_.Parametres.RecenseDemar);
    form2_->SurModifier = [this, client](const std::string& origine, const ParametresBoite& v) {
        return modifierBoite(client, origine, v);
    };
    form2_->SurSupprimer = [this, client](const std::string& origine) { return supprimerBoite(client, origine); };
    // La boîte ne s'interroge pas d'elle-même tant que la fenêtre est ouverte sur elle.
    boite->Timer->stop();
    const bool fait = form2_->exec() == QDialog::Accepted;
    // Cleared after each opening so a later Creation opening keeps no callback bound to this box's
    // client.
    form2_->SurModifier = {};
    form2_->SurSupprimer = {};
    // Toute sortie autre qu'une modification ou une suppression réussie relance son minuteur.
    const int apres = client ? boites_.LigneDeClient(client) : -1;
    if (!fait && apres >= 0) RelancerMinuteur(*boites_.BoiteDeLigne(apres));
}

void TForm1::ActiverBoutonOrdre(bool actif) {
    // The only place in this file where the order button becomes enabled.
    btnOrdre_->setEnabled(actif);
}

// Le panneau des boîtes ne dépasse pas la hauteur utile moins 100 pixels et ne descend pas sous
// 138 ; la hauteur minimale de la fenêtre suit : panneau + cadre + 100.
void TForm1::SeparateurDeplace() {
    QList<int> tailles = separateur_->sizes();
    // With fewer than two panes there is nothing to balance.
    if (tailles.size() < 2) return;
    const int total = tailles[0] + tailles[1];
    // With the 138 and 100 above and a total of 500, a top of 450 is clamped to 400 and set as
    // {400, 100}, while 50 becomes {138, 362}; below a total of 238 the upper bound falls back to
    // 138.
    const int haut =
        std::clamp(tailles[0], kHauteurMinBoites, std::max(kHauteurMinBoites, total - kHauteurMinMessages));
    if (haut != tailles[0]) separateur_->setSizes({haut, total - haut});
    // horsSeparateur is the window height outside the splitter (frame, bars, buttons), so the
    // minimum keeps the panel plus 100 pixels of messages visible.
    const int horsSeparateur = height() - separateur_->height();
    setMinimumHeight(haut + horsSeparateur + kHauteurMinMessages);
}

// Maps 0–5 to Order, Up, Down, Create, Delete, Modify; for example 4 gives btnSupprimer_, and -1
// or 6 give nullptr.
QToolButton* TForm1::BoutonBoite(int index) const {
    const std::array<QToolButton*, 6> boutons = {btnOrdre_, btnMonter_,    btnDescendre_,
                                                 btnCreer_, btnSupprimer_, btnModifier_};
    return index >= 0 && index < 6 ? boutons[static_cast<std::size_t>(index)] : nullptr;
}
