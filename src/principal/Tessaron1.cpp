/*
 * Main window that implements the engine interface with Qt widgets. It owns the program state, the
 * mailbox and message stores, and the polling object. The constructor's order matters.
 * construireBarreEtat creates the debug journal whose label construireListes places.
 * chargerDonnees sizes columns of lists that must already exist, and may stop early if the startup
 * password is refused. Two ModeleTableau models observe the stores. During a poll,
 * ListeMessagesOccupee switches message appends and filter refreshes to batches. FermerProgramme
 * saves the settings once, and the destructor detaches the models before the stores go away.
 */
#include "Tessaron1.h"

#include "BarreEtat.h"
#include "ChargementDonnees.h"
#include "IconeTray.h"
#include "JournalDebug.h"
#include "ModeleTableau.h"
#include "TriMessages.h"
#include "dialogues/PlacementFenetre.h"
#include "dialogues/Tessaron3.h"
#include "dialogues/Tessaron7.h"
#include "dialogues/Tessaron8.h"
#include "dialogues/Tessaronparam.h"
#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"
#include "donnees/FichiersListes.h"
#include "filtres/PanneauInexistant.h"
#include "filtres/Tessaronrejets.h"
#include "moteur/actions/SuppressionsDifferees.h"
#include "moteur/actions/VoirMessage.h"
#include "moteur/pop3/ClientPop3.h"
#include "moteur/stock/ChargerBoites.h"
#include "moteur/stock/MaintenanceBoites.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <utility>

namespace {

QTreeView* creerVueListe(QWidget* parent, ModeleTableau* modele) {
    // Every list is flat and read-only. Uniform row heights let the view skip measuring each row.
    auto* vue = new QTreeView(parent);
    vue->setRootIsDecorated(false);
    vue->setUniformRowHeights(true);
    vue->setAllColumnsShowFocus(true);
    vue->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vue->setModel(modele);
    return vue;
}

// Largeurs de conception des colonnes ; -1 garde la largeur par défaut.
void appliquerLargeurs(QTreeView* vue, std::initializer_list<int> largeurs) {
    // With {150, 70, 65, -1, -1, 100}, columns 0, 1, 2 and 5 get those widths and columns 3 and 4
    // keep their defaults.
    int colonne = 0;
    for (int largeur : largeurs) {
        if (largeur >= 0) vue->setColumnWidth(colonne, largeur);
        ++colonne;
    }
}

} // namespace

TForm1::TForm1(DossierDonnees dossier, QWidget* parent)
    : QMainWindow(parent), dossier_(std::move(dossier)),
      ini_(dossier_.fichierIni()), contexte_{etat_, boites_, messages_, *this} {
    setWindowTitle(QStringLiteral("Tessaron"));
    // The state is prepared from the ini file before anything reads its settings.
    PreparerEtat(etat_, ini_);
    scrutation_ = std::make_unique<Scrutation>(contexte_);
    suppressions_ = new SuppressionsDifferees(contexte_, *scrutation_, this);
    construireBarreEtat();
    construireListes();
    construireRaccourcis();
    chargerDonnees();
    creerVisionneuse();
    creerEditeurBoite();
    creerDialogues();
    creerFenetreInterception();
    creerGestionnaireFiltres();
    construireTray();
    appliquerEtatScrutation();
    // When no tray icon is available, a notice is written to status panel 0.
    if (!IconeTray::Disponible()) EcrireStatut(0, Chaine(90402));
    // Ctrl enfoncé au démarrage : pas de vérification des actualités pendant cette exécution.
    if (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) etat_.VerifActualitesFaite = true;
    // Closing the last window does not quit, so the program can keep running with only its tray
    // icon.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TForm1::creerVisionneuse() {
    form3_ = new TForm3(etat_.Parametres.NbLigMsg, this);
    form3_->UtiliserFichierIni(&ini_);
    // A new default line count set in the viewer is written back into the settings.
    form3_->SurDefaut = [this](int nbLignes) { etat_.Parametres.NbLigMsg = nbLignes; };
    form3_->SurAide = [this] { afficherAideEnLigne(QStringLiteral("principal")); };
    form3_->SurVoir = [this](int nbLignes) { lireMessage(false, nbLignes, true); };
    form3_->SurSupprimer = [this](bool sansConfirmation) { SupprimerMessagesSelectionnes(sansConfirmation); };
    form3_->SurAnalyser = [this] { OuvrirAnalyse(true); };
    // Lets the viewer check that the message it shows is still the only selected row, by comparing
    // the uidl column.
    form3_->SelectionEstLeMessage = [this](const std::string& uidl) {
        const QModelIndexList selection = listeMessages_->selectionModel()->selectedRows();
        return selection.size() == 1 && messages_.Ligne(selection.first().row()).Colonnes[ColUidl] == uidl;
    };
}

int TForm1::ligneMessageSelectionnee() const {
    const QModelIndexList selection = listeMessages_->selectionModel()->selectedRows();
    // Returns -1 both for no selection and for several rows, because viewing works on exactly one
    // message.
    return selection.size() == 1 ? selection.first().row() : -1;
}

void TForm1::VoirMessageSelectionne(bool entete) {
    EcrireDebug(3408, entete ? "Affiche l'ent\xEA"
                               "te du message"
                             : "Affiche le d\xE9"
                               "but du message");
    if (ligneMessageSelectionnee() < 0) return;
    lireMessage(entete, form3_->NbLignes(), false);
}

// Lecture puis affichage ; une ligne qui n'est plus fidèle au serveur fait prévenir et
// interroger de nouveau sa boîte.
bool TForm1::lireMessage(bool entete, int nbLignes, bool relecture) {
    const int ligne = ligneMessageSelectionnee();
    if (ligne < 0) return false;
    const ResultatVoir r =
        VoirMessage(contexte_, ligne, entete ? ModeVoir::Entete : ModeVoir::Texte, nbLignes);
    // A busy engine gives no result and nothing is shown.
    if (r.Etat == EtatVoir::Occupe) return false;
    // A row that no longer matches the server triggers a warning, then an immediate poll of the
    // row's box (r.LigneBoite), as if started from the box menu.
    if (r.ListeARafraichir()) {
        SignalerListePerimee();
        scrutation_->Timer1Timer(OrigineScrutation::MenuBoite, r.LigneBoite);
        return false;
    }
    // A re-read refills the viewer that is already open with the new line count; a first view
    // opens it.
    if (relecture)
        form3_->Remplir(r);
    else
        form3_->Montrer(r);
    // Focus goes back to the list so that keyboard browsing carries on.
    DonnerFocusListeMessages();
    return true;
}

void TForm1::creerFenetreInterception() {
    // The interception window gets the delay setting for its reject/keep decision.
    form7_ = new TForm7(etat_.Parametres.DelaiRejeterGarder, this);
    form7_->SurInterrompre = [this] {
        EcrireDebug(5203, "Interrompre depuis la fen\xEAtre d'interception");
        scrutation_->BtnInterrompreClick();
    };
    // Le bouton d'arrêt fait exactement ce que fait la bascule de la fenêtre ; enfoncé, il arrête
    // en plus l'examen des messages de l'interrogation en cours.
    form7_->SurArretScrutation = [this](bool enfonce) {
        EcrireDebug(5202, "SpeedButtonOffClick");
        // A pressed button turns polling off. The flag stops Intercepter from releasing the button
        // during this poll.
        BasculerScrutation(!enfonce);
        etat_.ArretDepuisInterception = enfonce;
    };
}

TForm1::~TForm1() {
    disconnect(sortieListeBoites_);
    // Les vues et leurs modèles lisent les listes : ils partent avant elles (les enfants Qt
    // ne seraient détruits qu'après les membres).
    qApp->removeEventFilter(this);
    // The stores stop notifying the models before the models are deleted below, so no store calls
    // a deleted model.
    boites_.RetirerObservateur(modeleBoites_);
    messages_.RetirerObservateur(modeleMessages_);
    delete formRejets_;
    delete form7_;
    // The order follows the existing comments. The dialogues go first, then the central widget
    // with its views, then the models that the views use.
    delete form8_; // il rend l'état du programme, membre de cette fenêtre
    delete takeCentralWidget();
    delete modeleBoites_;
    delete modeleMessages_;
}

QVariant TForm1::styleMessage(int ligne, int colonne, int role) const {
    const LigneMessage& m = messages_.Ligne(ligne);
    switch (role) {
    case Qt::TextAlignmentRole:
        // Only the size column is right-aligned.
        return colonne == ColTaille ? QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case Qt::DecorationRole:
        // The sender column shows an authentication icon when Authentification is non-zero, with
        // its sign choosing the icon. Column 0 shows the message icon.
        if (colonne == ColExpediteur && m.Authentification != 0)
            return icones_.Authentification(m.Authentification > 0);
        return colonne == 0 ? QVariant(icones_.Message(m.Icone)) : QVariant();
    case Qt::ToolTipRole:
        return colonne == ColExpediteur ? QVariant(depuisCp1252(m.TexteAuthentification)) : QVariant();
    case Qt::BackgroundRole:
        // Odd rows get a light yellow background, which gives alternating bands.
        return ligne % 2 == 1 ? QVariant(QColor(248, 248, 187)) : QVariant();
    case Qt::ForegroundRole:
    case Qt::FontRole: {
        // Les messages de la boîte sélectionnée dans la liste des boîtes : violet et gras.
        const int boite = ligneBoiteSelectionnee();
        // With no box selected, or a message from another box, the role keeps its default.
        if (boite < 0 || m.Colonnes[ColBoiteOrigine] != boites_.Ligne(boite).Caption()) return {};
        if (role == Qt::ForegroundRole) return QColor(128, 0, 128);
        QFont gras = QApplication::font();
        gras.setBold(true);
        return gras;
    }
    default:
        return {};
    }
}

void TForm1::trierMessages(int colonne) {
    EcrireDebug(3302, "Tri de la liste des messages");
    // Columns that ColonneTriable refuses for the current message count are left unsorted.
    if (!ColonneTriable(colonne, messages_.Nombre())) return;
    // Clicking the same column again flips the order, and a new column starts ascending. For
    // example, two clicks on column 3 give ascending, then descending.
    ordreDecroissant_ = colonne == colonneTri_ ? !ordreDecroissant_ : false;
    colonneTri_ = colonne;
    const bool decroissant = ordreDecroissant_;
    // Descending order swaps the arguments instead of negating the test, so the comparator stays a
    // strict ordering. The store's reorder goes through the model's reorganisation hooks, which
    // keep the selection on the same messages.
    messages_.Trier([colonne, decroissant](const LigneMessage& a, const LigneMessage& b) {
        return decroissant ? AvantDansColonne(b, a, colonne) : AvantDansColonne(a, b, colonne);
    });
    listeMessages_->header()->setSortIndicator(colonne,
                                               decroissant ? Qt::DescendingOrder : Qt::AscendingOrder);
    listeMessages_->header()->setSortIndicatorShown(true);
}

void TForm1::AppliquerCouleurListes(std::uint32_t couleur) {
    // Une couleur système (0xFF0000nn) laisse les couleurs du thème ; sinon 0x00BBGGRR.
    QColor fond;
    // For example, 0x00336699 gives red 0x99, green 0x66 and blue 0x33. A system colour leaves
    // fond invalid, so each view goes back to the application palette, which undoes any earlier
    // custom colour.
    if ((couleur & 0xFF000000u) == 0)
        fond = QColor(static_cast<int>(couleur & 0xFF), static_cast<int>((couleur >> 8) & 0xFF),
                      static_cast<int>((couleur >> 16) & 0xFF));
    for (QTreeView* vue : {listeBoites_, listeMessages_}) {
        QPalette palette = QApplication::palette(vue);
        if (fond.isValid()) palette.setColor(QPalette::Base, fond);
        vue->setPalette(palette);
    }
    formRejets_->AppliquerCouleur(fond);
}

QStringList TForm1::entetesMessages() const {
    QStringList entetes;
    for (int k = 0; k < NbColonnesMessage; ++k)
        entetes << ChaineQ(k == 1 ? (etat_.Parametres.FromReturnPath == 0 ? 10011 : 10012) : 10000 + k);
    return entetes;
}

QStringList TForm1::entetesBoites() const {
    QStringList entetes;
    for (int k = 0; k < NbColonnesBoite; ++k)
        entetes << (k < 6 ? ChaineQ(20000 + k) : QString());
    return entetes;
}

void TForm1::construireListes() {
    // Style rules for the box list. The interval and count columns are right-aligned, and column 0
    // gets the box icon. The whole list is greyed while polling is off. Boxes whose Donnees has
    // Demarrage set are in bold. The count column is red when it holds string 1013 and has a light
    // background for any other non-empty value.
    modeleBoites_ = new ModeleTableau(
        {[this] { return boites_.Nombre(); },
         [this](int l, int c) -> const std::string& {
             return boites_.Ligne(l).Colonnes[static_cast<std::size_t>(c)];
         },
         [this](int l, int c, int role) -> QVariant {
             if (role == Qt::TextAlignmentRole && (c == ColIntervalle || c == ColNbMsg))
                 return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
             if (role == Qt::DecorationRole && c == 0) return icones_.Boite(boites_.Ligne(l).Icone);
             // Relève coupée : toute la liste en gris, sans style par ligne.
             if (!etat_.ScrutationActive)
                 return role == Qt::ForegroundRole
                            ? QVariant(QApplication::palette().color(QPalette::Disabled, QPalette::Text))
                            : QVariant();
             const LigneBoite& ligne = boites_.Ligne(l);
             if (role == Qt::FontRole && ligne.Donnees && ligne.Donnees->Demarrage) {
                 QFont gras = QApplication::font();
                 gras.setBold(true);
                 return gras;
             }
             if (c != ColNbMsg || ligne.Colonnes[ColNbMsg].empty()) return {};
             if (role == Qt::ForegroundRole && ligne.Colonnes[ColNbMsg] == Chaine(1013))
                 return QColor(Qt::red);
             if (role == Qt::BackgroundRole && ligne.Colonnes[ColNbMsg] != Chaine(1013))
                 return QColor(255, 238, 255);
             return {};
         }},
        entetesBoites(), this);
    // The model registers as an observer only once it exists, and before any later change to the
    // store.
    boites_.AjouterObservateur(modeleBoites_);
    modeleMessages_ =
        new ModeleTableau({[this] { return messages_.Nombre(); },
                           [this](int l, int c) -> const std::string& {
                               return messages_.Ligne(l).Colonnes[static_cast<std::size_t>(c)];
                           },
                           [this](int l, int c, int role) -> QVariant { return styleMessage(l, c, role); }},
                          entetesMessages(), this);
    messages_.AjouterObservateur(modeleMessages_);
    // Pendant une interrogation, la liste se met à jour par paquets (ListeMessagesOccupee) et
    // défile sur la dernière ligne demandée une fois le paquet montré.
    modeleMessages_->apresPublication = [this] { montrerLigneDemandee(); };
    // A single-shot timer with the same interval as message publication; rafraichirFiltres uses it
    // to batch filter-window refreshes.
    rafraichissementFiltres_.setSingleShot(true);
    rafraichissementFiltres_.setInterval(kIntervallePublicationMs);
    connect(&rafraichissementFiltres_, &QTimer::timeout, this, [this] { formRejets_->Rafraichir(); });

    auto* central = new QWidget(this);
    auto* disposition = new QVBoxLayout(central);
    separateur_ = new QSplitter(Qt::Vertical, central);
    auto* separateur = separateur_;
    auto* groupe = new QGroupBox(separateur);
    groupeBoites_ = groupe;
    auto* dispositionBoites = new QHBoxLayout(groupe);
    button1_ = new QPushButton(QStringLiteral("Interroger"), groupe);
    button1_->setToolTip(QStringLiteral("Interroge toutes les boîtes immédiatement <F5>"));
    // The button polls every box at once through the polling object.
    connect(button1_, &QPushButton::clicked, this, [this] { scrutation_->Button1Click(); });
    listeBoites_ = creerVueListe(groupe, modeleBoites_);
    appliquerLargeurs(listeBoites_, {150, 70, 65, -1, -1, 100});
    listeBoites_->setColumnHidden(ColTypeRejet, true);
    listeBoites_->setColumnHidden(ColNatureRejet, true);
    // A double-click polls the selected box right away.
    connect(listeBoites_, &QTreeView::doubleClicked, this,
            [this] { scrutation_->Timer1Timer(OrigineScrutation::ListeBoites, ligneBoiteSelectionnee()); });
    auto* commandes = new QGridLayout;
    commandes->setSpacing(2);
    commandes->addWidget(button1_, 0, 0, 1, 3);
    construireCommandes(commandes);
    construireLogo(dispositionBoites);
    dispositionBoites->addLayout(commandes);
    auto* boutonsGauche = new QVBoxLayout;
    auto* colonneDebug = new QVBoxLayout;
    construireBoutonsBoites(boutonsGauche, colonneDebug);
    boutonsGauche->addStretch();
    // Putting the journal's label into this layout gives it a parent; this is why
    // construireBarreEtat has to run first.
    colonneDebug->addWidget(journal_->Etiquette());
    colonneDebug->addStretch();
    dispositionBoites->addLayout(boutonsGauche);
    dispositionBoites->addWidget(listeBoites_);
    dispositionBoites->addLayout(colonneDebug);

    // Le panneau des boîtes ne descend pas sous 138 pixels, la zone des messages garde au moins 100.
    groupe->setMinimumHeight(kHauteurMinBoites);
    // Keeping children from collapsing makes the splitter respect both minimum heights.
    separateur->setChildrenCollapsible(false);
    connect(separateur, &QSplitter::splitterMoved, this, [this] { SeparateurDeplace(); });
    auto* basse = new QWidget(separateur);
    basse->setMinimumHeight(kHauteurMinMessages);
    auto* dispositionMessages = new QVBoxLayout(basse);
    dispositionMessages->setContentsMargins(0, 0, 0, 0);
    titreMessages_ = new QLabel(basse);
    listeMessages_ = creerVueListe(basse, modeleMessages_);
    listeMessages_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    appliquerLargeurs(listeMessages_, {54, 150, 240, 120, -1, 200, 200, -1, 100, 100});
    listeMessages_->setColumnHidden(ColUidl, true);
    listeMessages_->header()->setSectionsClickable(true);
    // The header only reports the click; trierMessages reorders the store itself.
    connect(listeMessages_->header(), &QHeaderView::sectionClicked, this, &TForm1::trierMessages);
    connect(listeMessages_, &QTreeView::doubleClicked, this, [this] { VoirMessageSelectionne(false); });
    construireRaccourcisMessages();
    listeBoites_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(listeBoites_, &QTreeView::customContextMenuRequested, this, &TForm1::ouvrirMenuBoites);
    // Entrée : début du message ; Ctrl+E : son en-tête (quand la liste a le focus).
    for (const auto& [touches, entete] :
         {std::pair{QKeySequence(Qt::Key_Return), false}, std::pair{QKeySequence(Qt::Key_Enter), false},
          std::pair{QKeySequence(Qt::CTRL | Qt::Key_E), true}}) {
        // WidgetShortcut makes the keys act only while the message list has focus. entete is
        // copied because a C++17 lambda cannot capture a structured binding.
        auto* raccourci = new QShortcut(touches, listeMessages_);
        raccourci->setContext(Qt::WidgetShortcut);
        const bool modeEntete = entete;
        connect(raccourci, &QShortcut::activated, this,
                [this, modeEntete] { VoirMessageSelectionne(modeEntete); });
    }
    // Un clic dans la liste arrête l'animation de l'icône (sans examen des erreurs).
    connect(listeMessages_, &QTreeView::clicked, this, [this] {
        tray_->Animer(false);
        // The image depends on whether polling is on and whether any messages are listed.
        tray_->Image(etat_.ScrutationActive ? (messages_.Nombre() > 0 ? 1 : 0) : 2);
    });
    dispositionMessages->addWidget(titreMessages_);
    dispositionMessages->addWidget(listeMessages_);
    disposition->addWidget(separateur);
    setCentralWidget(central);
}

void TForm1::construireBarreEtat() {
    barre_ = new BarreEtat(this);
    setStatusBar(barre_);
    barre_->SetNbEvenements(etat_.Parametres.NbEvenements);
    // The status bar reads the existing and non-existent address counts when it needs them, so it
    // always shows the current sizes.
    barre_->CompteursDns = [this] {
        return std::pair{etat_.AdressesExistantes.size(), etat_.AdressesInexistantes.size()};
    };
    barre_->SurLigneHistorique = [this](const std::string& texte) { journal_->EchoStatut(texte); };
    connect(barre_->BtnInterrompre(), &QPushButton::clicked, this,
            [this] { scrutation_->BtnInterrompreClick(); });
    journal_ = new JournalDebug(etat_.Parametres.ModeDebug,
                                dossier_.dossier + QStringLiteral("/TessaronDebug.txt"), this);
    journal_->SurBulleTray = [this](const std::string& texte) { BulleIconeTray(texte); };
    journal_->SurTexteFichier = [this](const std::string& texte) { EcrireStatut(1, texte); };
    journal_->SurFinModeFichier = [this] { AfficherEtatFiltres(); };
    // Les bulles d'aide longues s'affichent dans le panneau 0 ; la barre revient une seconde après.
    minuteurAide_ = new QTimer(this);
    minuteurAide_->setInterval(1000);
    // The handler stops the timer, so it fires only once for each start.
    connect(minuteurAide_, &QTimer::timeout, this, [this] {
        minuteurAide_->stop();
        barre_->RetablirApresAide();
    });
}

bool TForm1::event(QEvent* evenement) {
    // StatusTip events are consumed here instead of being passed to QMainWindow, and they are
    // shown through afficherAide.
    if (evenement->type() == QEvent::StatusTip) {
        afficherAide(static_cast<QStatusTipEvent*>(evenement)->tip());
        return true;
    }
    return QMainWindow::event(evenement);
}

void TForm1::afficherAide(const QString& aide) {
    // Empty tips and the flag button's own tip leave the bar alone. Restarting the timer makes the
    // bar come back one second after the last tip.
    if (aide.isEmpty() || aide == barre_->BtnDrapeau()->toolTip()) return;
    barre_->AfficherAide(aide);
    minuteurAide_->start();
}

// Ce que chaque boîte créée reçoit : la fenêtre pour parent de son client et de son minuteur,
// le contexte TLS du programme et l'interrogation à chaque tic.
ContexteCreationBoite TForm1::contexteCreationBoite() {
    ContexteCreationBoite creation;
    creation.proprietaire = this;
    creation.contexteSsl = &etat_.ContexteSsl;
    // Each box timer starts a poll with no row index, passing its own client.
    creation.surMinuteur = [this](ClientPop3* client) {
        scrutation_->Timer1Timer(OrigineScrutation::Minuteur, -1, client);
    };
    return creation;
}

void TForm1::chargerDonnees() {
    etat_.MotDePasseDemarrage = etat_.Parametres.Protege;
    // Only a non-empty stored password asks for a password. A password that cannot be read, or a
    // refused prompt, both count as refusal.
    if (!etat_.MotDePasseDemarrage.empty() &&
        (!motDePasseDemarrageLisible() || !demanderMotDePasse(1003, nullptr))) {
        // Refus : le programme s'arrête sans rien charger ni enregistrer.
        refuse_ = true;
        // fermetureFaite_ makes FermerProgramme skip saving, so settings are never written after a
        // refusal.
        fermetureFaite_ = true;
        return;
    }
    ChargerBoitesEtJokers(etat_, ini_, boites_, contexteCreationBoite());
    // La commande du client de messagerie réglée dans le fichier passe avant celle du bureau.
    commandeMessagerie_ = etat_.Parametres.Messager;
    legenderGroupeBoites();
    appliquerParametres();
    AfficherEtatFiltres();
}

// "%d boîte aux lettres" ou "%d boîtes aux lettres", puis l'invitation au clic droit.
void TForm1::legenderGroupeBoites() {
    const int n = boites_.Nombre();
    // Any count other than more than one uses the singular string. For example, 3 boxes puts "3"
    // in place of "%d" in string 1593.
    QString format = ChaineQ(n > 1 ? 1593 : 1592);
    format.replace(QStringLiteral("%d"), QString::number(n));
    groupeBoites_->setTitle(format + ChaineQ(1005));
}

void TForm1::appliquerParametres() {
    const ParametresGlobaux& p = etat_.Parametres;
    // Une place absurde ou hors de tout écran ne doit pas rendre la fenêtre inaccessible.
    PlacerFenetre(*this, {p.Left, p.Top, p.Width, p.Height}, QSize(640, 478));
    for (int n = 0; n < NbColonnesMessage; ++n) {
        const int largeur = p.Col[static_cast<std::size_t>(n)];
        // La colonne des identifiants reste cachée quelle que soit la largeur enregistrée.
        if (n != ColUidl && largeur >= 0) listeMessages_->setColumnWidth(n, std::min(largeur, 2000));
    }
    for (int n = 0; n < NbColonnesBoite; ++n) {
        // Box column widths are stored after the message columns, from Col[10] on.
        const int largeur = p.Col[static_cast<std::size_t>(n + 10)];
        if (largeur >= 0 && n != ColTypeRejet && n != ColNatureRejet)
            listeBoites_->setColumnWidth(n, std::min(largeur, 2000));
    }
    // The top pane gets at least 138 pixels and the bottom the rest of the height, but at least
    // 100. For example, Height 478 with HauteurBoites 100 gives {138, 378}.
    separateur_->setSizes({std::max(p.HauteurBoites, 138), std::max(p.Height - p.HauteurBoites, 100)});
}

// Les valeurs que la fenêtre tient elle-même, relues avant l'enregistrement.
void TForm1::relireDisposition() {
    ParametresGlobaux& p = etat_.Parametres;
    // The normal, unmaximized geometry is saved, so a maximized window gets its earlier size back;
    // maximization is stored apart in PleinEcran.
    const PlaceFenetre normale = PlaceNormale(*this);
    p.PleinEcran = isMaximized();
    p.Top = normale.Top;
    p.Left = normale.Left;
    p.Width = normale.Width;
    p.Height = normale.Height;
    for (int n = 0; n < NbColonnesMessage; ++n)
        p.Col[static_cast<std::size_t>(n)] = listeMessages_->columnWidth(n);
    for (int n = 0; n < NbColonnesBoite; ++n)
        p.Col[static_cast<std::size_t>(n + 10)] = listeBoites_->columnWidth(n);
    const QList<int> tailles = separateur_->sizes();
    // An empty size list leaves the stored height unchanged.
    if (!tailles.isEmpty()) p.HauteurBoites = tailles.first();
    formRejets_->MemoriserGeometrie();
}

void TForm1::SauverParametres() {
    EcrireDebug(3104, "SauverParametres");
    relireDisposition();
    // A failed save is reported in panel 0 with the ini path, and the lists are still saved
    // afterwards.
    if (!SauverParametresGlobaux(ini_, etat_.Parametres, kVersionProgramme))
        EcrireStatut(0, Chaine(90003) + versCp1252(ini_.chemin()));
    enregistrerListes();
}

// Listes modifiées et copies de sauvegarde ; la géométrie de la fenêtre des filtres n'est
// écrite que si elle a été montrée pendant cette exécution.
void TForm1::enregistrerListes() {
    const auto geometrie = [this] { SauverGeometrieFiltres(ini_, etat_.Parametres); };
    EnregistrerListes(etat_.Listes, dossier_.dossier, dossier_.nomBase, etat_.Parametres.NbFicSauv,
                      ini_.chemin(),
                      formRejets_->AEteMontree() ? std::function<void()>(geometrie) : std::function<void()>(),
                      [this](const std::string& texte) { EcrireStatut(1, texte); });
}

void TForm1::FermerProgramme() {
    EcrireDebug(3103, "FermerProgramme");
    // The guard makes saving happen at most once, even if closing is asked for again.
    if (fermetureFaite_) return;
    fermetureFaite_ = true;
    etat_.MoteurOccupe = true;
    // Holding Shift while closing skips all saving.
    if (!(QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier)) SauverParametres();
}

void TForm1::DemarrageSuite() {
    EcrireDebug(3102, "DemarrageSuite");
    // Premier argument contenant "icon" (sans égard à la casse) : démarrage dans la zone de notification.
    if (!dossier_.argumentsRestants.isEmpty() &&
        dossier_.argumentsRestants.first().toLower().contains(QStringLiteral("icon")))
        Reduire(false);
    else if (etat_.Parametres.PleinEcran)
        showMaximized();
    // A saved version different from this program's version runs the first-launch steps.
    if (etat_.Parametres.Version != kVersionProgramme) premierLancement();
    EcrireStatut(0, Chaine(1008));
    CurseurAttente(true);
    // Errors while loading lists show as critical message boxes.
    ChargerListesEtDns(etat_, dossier_, *this, [this](const std::string& titre, const std::string& texte) {
        QMessageBox::critical(this, depuisCp1252(titre), depuisCp1252(texte));
    });
    formRejets_->ListesChargees();
    formRejets_->Inexistant()->ChargerDns();
    // Avec la vérification des expéditeurs active, les compteurs Ex/Inex s'affichent d'emblée.
    if (etat_.Parametres.RejetInex && !barre_->AfficheStatsDns()) barre_->BasculerStatsDns();
    BasculerFiltres(etat_.Parametres.FiltresActifs);
    AppliquerCouleurListes(etat_.Parametres.CouleurListes);
    SeparateurDeplace(); // hauteur minimale de la fenêtre selon le panneau des boîtes
    // The startup timer is created with the ini path and then started, after the lists, filters
    // and colours are in place.
    scrutation_->CreerMinuteurDemarrage(versCp1252(ini_.chemin()));
    scrutation_->LancerMinuteurDemarrage();
}

QComboBox* TForm1::HistoriqueEtat() const {
    return barre_->Historique();
}
QPushButton* TForm1::BtnInterrompre() const {
    return barre_->BtnInterrompre();
}
QString TForm1::TextePanneau(int numero) const {
    return barre_->TextePanneau(numero);
}

int TForm1::ligneBoiteSelectionnee() const {
    const QModelIndexList selection = listeBoites_->selectionModel()->selectedRows();
    // Returns the first selected row, even if several are selected.
    return selection.isEmpty() ? -1 : selection.first().row();
}

void TForm1::EcrireStatut(int panneau, const std::string& texte) {
    barre_->EcrireStatut(panneau, texte);
}

void TForm1::EcrireDebug(int numero, const std::string& texte) {
    journal_->EcrireDebug(numero, texte);
}

void TForm1::AfficherEtatFiltres() {
    // With filters on, panel 1 shows the program version; otherwise it shows string 1104.
    EcrireStatut(1, etat_.Parametres.FiltresActifs ? std::string(kVersionProgramme) : Chaine(1104));
}

void TForm1::AfficherEtatFichierDebug() {
    if (journal_->ModeFichier()) EcrireStatut(1, journal_->TexteTailleFichier());
}

bool TForm1::IconeErreurBoite() {
    for (int i = 0; i < boites_.Nombre(); ++i) {
        // The first box whose count column holds string 1013 stops the animation, sets an error
        // image chosen by whether messages are listed, and returns true.
        if (boites_.Ligne(i).Colonnes[ColNbMsg] != Chaine(1013)) continue;
        tray_->Animer(false);
        tray_->Image(messages_.Nombre() > 0 ? 4 : 3);
        return true;
    }
    return false;
}

void TForm1::FocaliserBoite(int index) {
    // Does nothing while the window is hidden.
    if (!isVisible()) return;
    if (index >= 0 && index < boites_.Nombre())
        listeBoites_->selectionModel()->setCurrentIndex(modeleBoites_->index(index, 0),
                                                        QItemSelectionModel::NoUpdate);
    if (listeMessages_->isEnabled()) listeMessages_->setFocus();
}

void TForm1::ListeMessagesOccupee(bool occupee) {
    // Turning deferral off with 0 publishes any waiting rows at once, and a waiting filter refresh
    // runs right away.
    modeleMessages_->differerAjouts(occupee ? kIntervallePublicationMs : 0);
    if (!occupee && rafraichissementFiltres_.isActive()) {
        rafraichissementFiltres_.stop();
        formRejets_->Rafraichir();
    }
    if (occupee)
        listeMessages_->setCursor(Qt::BusyCursor);
    else
        listeMessages_->unsetCursor();
    // While disabled, the list also serves rafraichirFiltres as the sign that a poll is running.
    listeMessages_->setEnabled(!occupee);
}

void TForm1::DonnerFocusListeMessages() {
    if (listeMessages_->isEnabled() && listeMessages_->isVisible()) listeMessages_->setFocus();
}

void TForm1::AfficherInterrompre(bool visible) {
    barre_->BtnInterrompre()->setVisible(visible);
}

void TForm1::ActiverInterrompre(bool actif, const std::string& bulle) {
    barre_->BtnInterrompre()->setEnabled(actif);
    if (!bulle.empty()) barre_->BtnInterrompre()->setToolTip(depuisCp1252(bulle));
}

void TForm1::ActiverBoutonVider(bool actif) {
    boutonVider_->setEnabled(actif);
}

void TForm1::MontrerMessage(int index) {
    ligneAMontrer_ = index;
    // If rows are waiting, apresPublication scrolls after the next batch instead of now.
    if (!modeleMessages_->enAttente()) montrerLigneDemandee();
}

void TForm1::montrerLigneDemandee() {
    // A row not shown yet keeps its request, so a later publication can still scroll to it.
    // std::exchange clears the request once it is used.
    if (ligneAMontrer_ < 0 || ligneAMontrer_ >= modeleMessages_->rowCount()) return;
    listeMessages_->scrollTo(modeleMessages_->index(std::exchange(ligneAMontrer_, -1), 0));
}

void TForm1::CurseurAttente(bool attente) {
    if (attente) {
        // Only one override cursor is pushed, and clearing pops every level, including any pushed
        // elsewhere.
        if (!QApplication::overrideCursor()) QApplication::setOverrideCursor(Qt::BusyCursor);
    } else {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
}

void TForm1::Bip() {
    QApplication::beep();
}

void TForm1::Avertir(const std::string& texte) {
    QMessageBox::warning(this, windowTitle(), depuisCp1252(texte));
}

void TForm1::TitreDialogueParametres(const std::string& texte) {
    formParam_->setWindowTitle(depuisCp1252(texte));
}

bool TForm1::Demander(const std::string& texte, const std::string& titre) {
    QMessageBox question(QMessageBox::Question, depuisCp1252(titre), depuisCp1252(texte),
                         QMessageBox::Yes | QMessageBox::No, this);
    // No is the default, so Enter answers no.
    question.setDefaultButton(QMessageBox::No);
    // Assez large pour que le gestionnaire de fenêtres montre le titre en entier.
    if (auto* grille = qobject_cast<QGridLayout*>(question.layout())) {
        // The spacer widens the dialog to the title's width plus 140 pixels.
        const int largeur = question.fontMetrics().horizontalAdvance(question.windowTitle()) + 140;
        grille->addItem(new QSpacerItem(largeur, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                        grille->rowCount(), 0, 1, grille->columnCount());
    }
    return question.exec() == QMessageBox::Yes;
}

void TForm1::SelectionnerBoite(int index) {
    if (index < 0 || index >= boites_.Nombre()) return;
    const QModelIndex cible = modeleBoites_->index(index, 0);
    // The box becomes both current and the only selected row, is scrolled into view and gets
    // focus.
    listeBoites_->selectionModel()->setCurrentIndex(cible, QItemSelectionModel::ClearAndSelect |
                                                               QItemSelectionModel::Rows);
    listeBoites_->scrollTo(cible);
    listeBoites_->setFocus();
}

std::string TForm1::LegendeFenetre() {
    return versCp1252(windowTitle());
}

void TForm1::AnimerIconeTray(bool animer) {
    tray_->Animer(animer);
}
void TForm1::ImageIconeTray(int image) {
    tray_->Image(image);
}
void TForm1::BulleIconeTray(const std::string& texte) {
    tray_->Bulle(depuisCp1252(texte));
}

void TForm1::TitreListeMessages(const std::string& texte) {
    titreMessages_->setText(depuisCp1252(texte));
}

void TForm1::JouerSon(const std::string& fichier, SonSysteme systeme) {
    const int code = sons_.Jouer(fichier, systeme);
    // A sound that fails is only written to the debug trace with the library's error text.
    if (code != 0) EcrireDebug(3590, "Son " + fichier + " : " + Sons::TexteErreur(code));
}

void TForm1::DemarrerVerificationActualites() {}

ResultatInterception TForm1::Intercepter(const DonneesInterception& donnees) {
    EcrireDebug(5201, "Fen\xEA"
                      "tre d'interception");
    // L'interrogation générale et le double clic relâchent le bouton d'arrêt de la fenêtre.
    if (!etat_.ArretDepuisInterception) form7_->RelacherArret();
    // Waiting rows are published so the list is complete while the interception dialog is open.
    modeleMessages_->publier();
    return form7_->Intercepter(donnees);
}

void TForm1::BulleRejet(const std::string& titre, const std::string& texte) {
    tray_->Message(depuisCp1252(titre), depuisCp1252(texte));
}

void TForm1::Erreur(const std::string& texte) {
    QMessageBox::critical(this, windowTitle(), depuisCp1252(texte));
}

// Pendant une interrogation, la fenêtre des filtres n'est rafraîchie qu'une fois par paquet de
// rejets (et à la fin) ; hors interrogation, tout de suite.
void TForm1::HistoriqueChange() {
    rafraichirFiltres();
}
void TForm1::CompteursFiltresChanges() {
    rafraichirFiltres();
}

void TForm1::rafraichirFiltres() {
    // A disabled message list means a poll is running. In that case the timer starts only if it is
    // not already running, so refreshes happen at most once per interval. Otherwise any waiting
    // timer is cancelled and the window refreshes now.
    if (!listeMessages_->isEnabled()) {
        if (!rafraichissementFiltres_.isActive()) rafraichissementFiltres_.start();
        return;
    }
    rafraichissementFiltres_.stop();
    formRejets_->Rafraichir();
}
