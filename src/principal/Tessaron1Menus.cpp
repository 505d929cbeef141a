// Menu contextuel de la liste des messages : lecture, suppression sur le serveur, copies,
// réponse, filtre d'une cellule, client de messagerie, vidage et sélection complète.
#include "IconeTray.h"
#include "Tessaron1.h"
#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"
#include "filtres/MenuMotifRouge.h"
#include "moteur/actions/ActionsMessages.h"
#include "moteur/actions/SuppressionsDifferees.h"
#include "moteur/pop3/ClientPop3.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QShortcut>
#include <QStyle>
#include <QTreeView>
#include <QUrl>

namespace {

// Une entrée avec son raccourci et, sauf SP_CustomBase, une image prise parmi celles du style.
QAction* entree(QMenu& menu, const QString& texte, const QKeySequence& touches, bool actif,
                QStyle::StandardPixmap image = QStyle::SP_CustomBase) {
    // The menu owns the new action, so it is destroyed along with the menu. SP_CustomBase marks an
    // entry with no image, which is why leaving out the last argument gives an entry without an
    // icon.
    QAction* action = menu.addAction(texte);
    if (image != QStyle::SP_CustomBase) action->setIcon(menu.style()->standardIcon(image));
    action->setShortcut(touches);
    action->setEnabled(actif);
    return action;
}

} // namespace

// `selectedRows()` returns one index per row whose columns are all selected. That row count is
// what the copy and reply actions check.
std::vector<int> TForm1::lignesMessagesSelectionnees() const {
    std::vector<int> lignes;
    for (const QModelIndex& index : listeMessages_->selectionModel()->selectedRows())
        lignes.push_back(index.row());
    // The selection model lists rows in the order they were selected. Sorting puts them in list
    // order, so clicking row 7 and then row 3 gives {3, 7}.
    std::sort(lignes.begin(), lignes.end());
    return lignes;
}

// Each key becomes a QShortcut child of `listeMessages_`, which lets it work without opening the
// menu. Right-clicks are also routed here to `ouvrirMenuMessages`.
void TForm1::construireRaccourcisMessages() {
    const auto raccourci = [this](QKeySequence touches, auto action) {
        auto* r = new QShortcut(touches, listeMessages_);
        // The WidgetShortcut context limits the key to when the list has focus. Under the default
        // window context, keys such as Ctrl+C or Delete would act on the messages even while the
        // user types in another field of the window.
        r->setContext(Qt::WidgetShortcut);
        connect(r, &QShortcut::activated, this, action);
    };
    // Delete passes false, the same value the menu's delete entry passes.
    raccourci(QKeySequence(Qt::Key_Delete), [this] { SupprimerMessagesSelectionnes(false); });
    raccourci(QKeySequence(Qt::CTRL | Qt::Key_C), [this] { copierCellule(EntreeCopie::Expediteur); });
    raccourci(QKeySequence(Qt::CTRL | Qt::Key_S), [this] { copierCellule(EntreeCopie::Sujet); });
    raccourci(QKeySequence(Qt::CTRL | Qt::Key_P),
              [this] { copierCellule(EntreeCopie::DestinatairePrincipal); });
    raccourci(QKeySequence(Qt::CTRL | Qt::Key_I), [this] { copierCellule(EntreeCopie::DestinataireCopie); });
    raccourci(QKeySequence(Qt::CTRL | Qt::Key_R), [this] { repondre(); });
    raccourci(QKeySequence(Qt::CTRL | Qt::Key_J), [this] { ajouterFiltreDuMessage(false); });
    raccourci(QKeySequence(Qt::CTRL | Qt::Key_A), [this] { faireAmiDuMessage(); });
    raccourci(QKeySequence(Qt::CTRL | Qt::Key_K), [this] { ajouterFiltreDuMessage(true); });
    raccourci(QKeySequence(Qt::CTRL | Qt::Key_N), [this] { OuvrirAnalyse(false); });
    // In CustomContextMenu mode the view emits `customContextMenuRequested` with a position in
    // viewport coordinates. `ouvrirMenuMessages` relies on this for `indexAt` and for the final
    // mapping to the screen.
    listeMessages_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(listeMessages_, &QTreeView::customContextMenuRequested, this, &TForm1::ouvrirMenuMessages);
}

// Builds a single request holding one `messages_.Designer` result per selected row, in ascending
// row order. The request is then moved to `suppressions_` via `Lancer`.
void TForm1::SupprimerMessagesSelectionnes(bool sansConfirmation) {
    EcrireDebug(3409, "Supprime les messages choisis");
    DemandeSuppression demande;
    for (const int ligne : lignesMessagesSelectionnees()) demande.Messages.push_back(messages_.Designer(ligne));
    demande.SansConfirmation = sansConfirmation;
    suppressions_->Lancer(std::move(demande));
}

void TForm1::copierCellule(EntreeCopie quoi) {
    EcrireDebug(3413, "Copie d'une cellule");
    const std::vector<int> lignes = lignesMessagesSelectionnees();
    // Copying needs exactly one selected row. With none or several, the function returns and the
    // clipboard keeps its content.
    if (lignes.size() != 1) return;
    const std::string texte = TexteCopie(messages_.Ligne(lignes.front()), quoi);
    // For the sender, an empty text still replaces the clipboard. For the subject or a recipient,
    // an empty cell leaves the clipboard untouched: copying an empty subject keeps the previous
    // text, while copying an empty sender empties it.
    if (!texte.empty() || quoi == EntreeCopie::Expediteur)
        QApplication::clipboard()->setText(depuisCp1252(texte));
}

void TForm1::repondre() {
    EcrireDebug(3412, "R\xE9" "pondre");
    const std::vector<int> lignes = lignesMessagesSelectionnees();
    // Like copying, replying needs exactly one selected row.
    if (lignes.size() != 1) return;
    // The string from `LienReponse` is read as UTF-8 by `fromStdString` and handed to the desktop.
    // The desktop opens it with the program registered for that kind of link.
    QDesktopServices::openUrl(QUrl(QString::fromStdString(LienReponse(messages_.Ligne(lignes.front())))));
}

void TForm1::ouvrirMenuMessages(const QPoint& position) {
    EcrireDebug(3303, "Menu de la liste des messages");
    ActualiserIconeTray();
    const std::vector<int> lignes = lignesMessagesSelectionnees();
    // `EtatMenu` reads the message list, the sorted selected rows and the ToutSelectionner
    // setting. From these it decides every enabled flag, the delete caption and whether the
    // select-all entry appears. The entries below only read `e`.
    const EtatMenuMessages e = EtatMenu(messages_, lignes, etat_.Parametres.ToutSelectionner);
    MenuMotifRouge menu(this);
    QAction* voir = entree(menu, QStringLiteral("&Affiche le début du message"), QKeySequence(Qt::Key_Return),
                           e.VoirTexte, QStyle::SP_FileDialogContentsView);
    menu.setDefaultAction(voir);
    connect(voir, &QAction::triggered, this, [this] { VoirMessageSelectionne(false); });
    connect(entree(menu, QStringLiteral("Affiche l'&entête du message"), QKeySequence(Qt::CTRL | Qt::Key_E),
                   e.VoirEntete, QStyle::SP_FileDialogInfoView),
            &QAction::triggered, this, [this] { VoirMessageSelectionne(true); });
    connect(entree(menu, QStringLiteral("Analyse ce message (pièces jointes)"),
                   QKeySequence(Qt::CTRL | Qt::Key_N), e.Analyser, QStyle::SP_FileDialogDetailedView),
            &QAction::triggered, this, [this] { OuvrirAnalyse(false); });
    connect(entree(menu, ChaineQ(e.LegendeSupprimer), QKeySequence(Qt::Key_Delete), e.Supprimer,
                   QStyle::SP_TrashIcon),
            &QAction::triggered, this, [this] { SupprimerMessagesSelectionnes(false); });
    menu.addSeparator();
    QMenu* copie = menu.addMenu(QStringLiteral("Copie dans le Presse-Papier"));
    copie->setEnabled(e.Copie);
    // This table drives the copy submenu. The sender entry uses `e.Copie`, the same flag that
    // enables the whole submenu, so it is enabled exactly when the submenu is.
    const struct {
        const char* texte;
        QKeySequence touches;
        bool actif;
        EntreeCopie quoi;
    } copies[] = {{"L'expéditeur", QKeySequence(Qt::CTRL | Qt::Key_C), e.Copie, EntreeCopie::Expediteur},
                  {"Le sujet", QKeySequence(Qt::CTRL | Qt::Key_S), e.CopieSujet, EntreeCopie::Sujet},
                  {"Le destinataire principal", QKeySequence(Qt::CTRL | Qt::Key_P), e.CopieDestinataire,
                   EntreeCopie::DestinatairePrincipal},
                  {"Le destinataire en copie", QKeySequence(Qt::CTRL | Qt::Key_I), e.CopieCopie,
                   EntreeCopie::DestinataireCopie}};
    for (const auto& c : copies) {
        // The kind is copied into a local so that each lambda captures its own value.
        const EntreeCopie quoi = c.quoi;
        connect(entree(*copie, QString::fromUtf8(c.texte), c.touches, c.actif), &QAction::triggered, this,
                [this, quoi] { copierCellule(quoi); });
    }
    connect(entree(menu, QStringLiteral("&Répond à l'expéditeur du message"),
                   QKeySequence(Qt::CTRL | Qt::Key_R), e.Repondre, QStyle::SP_ArrowBack),
            &QAction::triggered, this, [this] { repondre(); });
    connect(entree(menu, QStringLiteral("A&joute l'expéditeur à la liste des filtres"),
                   QKeySequence(Qt::CTRL | Qt::Key_J), e.AjouterExpediteur, QStyle::SP_DialogNoButton),
            &QAction::triggered, this, [this] { ajouterFiltreDuMessage(false); });
    connect(entree(menu, QStringLiteral("Faire de cet expéditeur un Ami"), QKeySequence(Qt::CTRL | Qt::Key_A),
                   e.FaireAmi, QStyle::SP_DialogYesButton),
            &QAction::triggered, this, [this] { faireAmiDuMessage(); });
    connect(entree(menu, QStringLiteral("Ajoute le sujet à la liste des filtres"),
                   QKeySequence(Qt::CTRL | Qt::Key_K), e.AjouterSujet, QStyle::SP_DialogNoButton),
            &QAction::triggered, this, [this] { ajouterFiltreDuMessage(true); });
    // `indexAt` takes viewport coordinates, which is what `position` already is. A right-click on
    // empty space gives an invalid index, and the menu then has no pattern entry.
    const QModelIndex cellule = listeMessages_->indexAt(position);
    if (cellule.isValid()) {
        // `MotifDeCellule` receives the text of the clicked cell and its column number. The column
        // is cast to size_t to index `Colonnes`.
        const auto motif = MotifDeCellule(
            messages_.Ligne(cellule.row()).Colonnes[static_cast<std::size_t>(cellule.column())],
            cellule.column());
        if (motif) {
            QAction* trouver = menu.AjouterEntreeMotif(ChaineQ(1108), depuisCp1252(motif->Motif));
            const int liste = motif->Liste;
            // The list and the pattern are copied because `motif` lives only inside this `if`
            // block. That block ends before `exec` runs, so the lambda cannot refer to `motif`
            // when the entry is triggered.
            const std::string texte = motif->Motif;
            connect(trouver, &QAction::triggered, this,
                    [this, liste, texte] { trouverFiltre(liste, texte); });
        }
    }
    menu.addSeparator();
    connect(entree(menu, QStringLiteral("&Lance le client de messagerie"), QKeySequence(Qt::CTRL | Qt::Key_L),
                   e.LancerClient, QStyle::SP_ComputerIcon),
            &QAction::triggered, this, [this] { LancerClientMessagerie(); });
    menu.addSeparator();
    connect(entree(menu, QStringLiteral("&Vide la liste"), QKeySequence(Qt::CTRL | Qt::Key_V), e.Vider,
                   QStyle::SP_DialogResetButton),
            &QAction::triggered, this, [this] { ViderListe(); });
    // The select-all entry exists only when `EtatMenu` allows it. It shows no key, and when
    // triggered it selects every row of the view.
    if (e.ToutSelectionnerVisible)
        connect(entree(menu, QStringLiteral("Tout sélectionner"), QKeySequence(), e.ToutSelectionner),
                &QAction::triggered, this, [this] { listeMessages_->selectAll(); });
    // `exec` blocks until the menu closes. The triggered lambdas run before it returns, while the
    // menu and its actions still exist. The position is mapped from the viewport, not the view, to
    // match the coordinates of the signal.
    menu.exec(listeMessages_->viewport()->mapToGlobal(position));
}

void TForm1::SignalerListePerimee() {
    QMessageBox::warning(this, ChaineQ(1076), ChaineQ(1075));
}

// Menu de la liste des boîtes.
void TForm1::ouvrirMenuBoites(const QPoint& position) {
    EcrireDebug(3201, "Menu de la liste des bo\xEE" "tes");
    // A negative row means no box is selected. In that case the entries acting on one box (poll,
    // delete, modify) are disabled.
    const int ligne = ligneBoiteSelectionnee();
    QMenu menu(this);
    QAction* interroger =
        entree(menu, QStringLiteral("Interroger cette boîte"), {}, ligne >= 0, QStyle::SP_BrowserReload);
    menu.setDefaultAction(interroger);
    // La boîte est désignée par son client : le menu attend l'utilisateur.
    const QPointer<ClientPop3> client = ligne >= 0 ? boites_.BoiteDeLigne(ligne)->Client : nullptr;
    // The `QPointer` becomes null if the client object is destroyed while the menu is open. The
    // row is then looked up again when the entry is triggered, so a moved box is polled at its
    // current row.
    connect(interroger, &QAction::triggered, this, [this, client] {
        const int actuelle = client ? boites_.LigneDeClient(client) : -1;
        // A row of -1 (no client, or a client no longer listed) means nothing is polled.
        if (actuelle >= 0) scrutation_->Timer1Timer(OrigineScrutation::MenuBoite, actuelle);
    });
    QMenu* filtres = menu.addMenu(QStringLiteral("Gérer les filtres"));
    // Each entry opens the filter manager on the tab whose index is given here. The "Réponse" and
    // "Expéditeur Inexistant" entries have no key.
    const struct {
        const char* texte;
        QKeySequence touches;
        int onglet;
    } onglets[] = {{"Par expéditeur", QKeySequence(Qt::Key_F2), 0},
                   {"Par sujet", QKeySequence(Qt::SHIFT | Qt::Key_F2), 1},
                   {"Par destinataire", QKeySequence(Qt::CTRL | Qt::Key_F2), 2},
                   {"Réponse", QKeySequence(), 3},
                   {"Expéditeur Inexistant", QKeySequence(), 4},
                   {"Historique", QKeySequence(Qt::Key_F9), 5}};
    for (const auto& o : onglets) {
        const int onglet = o.onglet;
        connect(entree(*filtres, QString::fromUtf8(o.texte), o.touches, true), &QAction::triggered, this,
                [this, onglet] { ouvrirGestionnaireFiltres(onglet); });
    }
    connect(entree(menu, QStringLiteral("Paramètres"), {}, true, QStyle::SP_FileDialogDetailedView),
            &QAction::triggered, this, [this] { OuvrirParametres(); });
    // The status tip appears in the window's status bar while the entry is hovered.
    QAction* restauration = entree(menu, QStringLiteral("Restauration"), {}, true, QStyle::SP_DialogResetButton);
    restauration->setStatusTip(QStringLiteral("Restaurer d'anciennes versions de fichiers"));
    connect(restauration, &QAction::triggered, this, [this] { OuvrirRestauration(); });
    connect(entree(menu, QStringLiteral("Jokers Perso"), {}, true, QStyle::SP_CustomBase), &QAction::triggered, this,
            [this] { OuvrirJokers(); });
    menu.addSeparator();
    // Creation is always enabled. Deletion and modification require a selected row, but
    // `OuvrirEditeurBoite` receives only the mode.
    connect(entree(menu, QStringLiteral("Créer une boîte"), {}, true, QStyle::SP_FileIcon),
            &QAction::triggered, this, [this] { OuvrirEditeurBoite(ModeEditionBoite::Creation); });
    connect(entree(menu, QStringLiteral("Supprimer cette boîte"), {}, ligne >= 0, QStyle::SP_TrashIcon),
            &QAction::triggered, this, [this] { OuvrirEditeurBoite(ModeEditionBoite::Suppression); });
    connect(entree(menu, QStringLiteral("Modifier cette boîte"), {}, ligne >= 0,
                   QStyle::SP_FileDialogContentsView),
            &QAction::triggered, this, [this] { OuvrirEditeurBoite(ModeEditionBoite::Modification); });
    menu.addSeparator();
    QAction* apropos = entree(menu, QStringLiteral("A propos d'Tessaron"), {}, true, QStyle::SP_MessageBoxInformation);
    apropos->setStatusTip(QStringLiteral("Informations sur Tessaron"));
    connect(apropos, &QAction::triggered, this, [this] { OuvrirAPropos(); });
    // The position is mapped from the box list's viewport, for the same reason as in the message
    // menu.
    menu.exec(listeBoites_->viewport()->mapToGlobal(position));
}
