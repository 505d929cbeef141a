// Fenêtre des filtres : construction, onglets et panneaux, géométrie, boutons actifs, touches.
#include "Tessaronrejets.h"

#include "dialogues/PlacementFenetre.h"
#include "filtres/PanneauInexistant.h"
#include "filtres/PanneauReponse.h"
#include "filtres/Tessaron6.h"

#include "ModeleHistorique.h"
#include "ModeleListeFiltres.h"
#include "moteur/contexte/EtatProgramme.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Largeurs de conception des colonnes : motif, [À / Cc,] Avant, Pendant, Effectués ; la dernière
// colonne ("Rejeté/Accepté") est cachée.
constexpr int kLargeurMotif = 380;
// Width of each one-letter column: the À / Cc column when the list has one, and the Avant column.
constexpr int kLargeurLettre = 50;
constexpr int kLargeurPendant = 60;
constexpr int kLargeurEffectues = 65;

// A boxed, centred cell 18 pixels wide showing one code letter, with a tooltip that explains it.
QLabel* caseLettre(QWidget* parent, const QString& lettre, const QString& bulle) {
    auto* c = new QLabel(lettre, parent);
    c->setFrameShape(QFrame::Box);
    c->setAlignment(Qt::AlignCenter);
    c->setFixedWidth(18);
    c->setToolTip(bulle);
    return c;
}

// Une suite "Légende :" puis une case par lettre, chacune avec sa bulle.
void ajouterLettres(QHBoxLayout* ligne, QWidget* parent, const QString& legende,
                    std::initializer_list<std::pair<const char*, const char*>> lettres) {
    // An empty legend adds no label, so a group of letters can continue the previous group.
    if (!legende.isEmpty()) ligne->addWidget(new QLabel(legende, parent));
    for (const auto& [lettre, bulle] : lettres)
        ligne->addWidget(caseLettre(parent, QString::fromUtf8(lettre), QString::fromUtf8(bulle)));
}

QLabel* legendeCouleur(QWidget* parent, const QString& texte, const QColor& couleur) {
    // Plain text keeps the quotes in the legend from being read as markup; only the text colour of
    // the palette is changed.
    auto* l = new QLabel(texte, parent);
    l->setTextFormat(Qt::PlainText);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, couleur);
    l->setPalette(palette);
    return l;
}

QPushButton* bouton(QWidget* parent, const QString& texte, const QString& bulle) {
    auto* b = new QPushButton(texte, parent);
    b->setToolTip(bulle);
    b->setAutoDefault(false);
    // Jamais plus étroit que son texte, mais plus étroit que la largeur ordinaire d'un bouton
    // quand il le faut : la rangée entière tient dans la largeur minimale de la fenêtre.
    QString visible = texte;
    // Mnemonic markers are removed so they are not measured; a text 60 pixels wide gives a minimum
    // of 74.
    visible.remove(u'&');
    b->setMinimumWidth(b->fontMetrics().horizontalAdvance(visible) + 14);
    // A fixed vertical policy keeps the button row at one height when the window is resized.
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return b;
}

} // namespace

// edition_ is created in the initialiser list because the lambdas below install themselves on its
// dialogue. The models must exist before the pages are built, since construirePageFiltres reads
// modelesFiltres_, and every panel must exist before the final TabControl1Change, which shows or
// hides them.
TFormRejets::TFormRejets(EtatProgramme& etat, FichierIni& ini, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), etat_(etat),
      edition_(std::make_unique<EditionFiltre>(etat, ini, this)) {
    setWindowTitle(QStringLiteral("Tessaron - Gestion des filtres"));
    setMinimumSize(640, 480);
    // Source of the pressed modifier keys, read from the system at call time; it can be replaced.
    Modificateurs = [] { return QGuiApplication::queryKeyboardModifiers(); };
    // L'aide de l'éditeur passe par celle de la fenêtre.
    edition_->Dialogue().SurAide = [this](const std::string& sujet) {
        if (SurAide) SurAide(sujet);
    };
    // Without a SurJokers handler the request only produces a beep, when the dialogue has one.
    edition_->Dialogue().SurJokers = [this] {
        if (SurJokers)
            SurJokers();
        else if (edition_->Dialogue().Bip)
            edition_->Dialogue().Bip();
    };

    ListesFiltres& listes = etat_.Listes;
    ListeFiltres* filtres[] = {&listes.ListeExpediteurs, &listes.ListeSujets, &listes.ListeDestinataires};
    // k is both the model's index and its tab: senders, subjects, then recipients, in the same
    // order as the first three tabs below.
    for (int k = 0; k < 3; ++k)
        modelesFiltres_[static_cast<std::size_t>(k)] = new ModeleListeFiltres(*filtres[k], k, this);
    modeleHisto_ = new ModeleHistorique(listes.Historique, this);

    auto* disposition = new QVBoxLayout(this);
    onglets_ = new QTabBar(this);
    // Tabs and pages are added in the same order because TabControl1Change uses one index for
    // both.
    for (const char* titre :
         {"Par expéditeur", "Par sujet", "Par destinataire", "Réponse", "Exp. inexistant", "Historique"})
        onglets_->addTab(QString::fromUtf8(titre));
    onglets_->setExpanding(false);
    disposition->addWidget(onglets_);
    disposition->addWidget(construirePanneauLettres());
    disposition->addWidget(construirePanneauHistorique());
    pages_ = new QStackedWidget(this);
    for (int k = 0; k < 3; ++k)
        pages_->addWidget(construirePageFiltres(k));
    pages_->addWidget(construirePageReponse(ini));
    // La page de l'expéditeur inexistant est posée par PoserPanneauInexistant.
    pages_->addWidget(new QWidget(pages_));
    pages_->addWidget(construirePageHistorique());
    disposition->addWidget(pages_, 1);
    disposition->addWidget(construirePanneauBas());
    construireMenuListe();
    construireMenuTableur();
    construireRaccourcis();
    RelireOptions();

    // currentChanged for the first tab was already emitted when it was added, before this
    // connection, so the initial setup is called directly.
    connect(onglets_, &QTabBar::currentChanged, this, &TFormRejets::TabControl1Change);
    TabControl1Change(0);
}

TFormRejets::~TFormRejets() = default;

// La page de l'expéditeur inexistant vient de la fenêtre principale, qui a le moteur ; sa
// fermeture passe par la règle du port de l'onglet Réponse.
void TFormRejets::PoserPanneauInexistant(PanneauInexistant* panneau) {
    QWidget* ancienne = pages_->widget(OngletInexistant);
    // Inserting at the index pushes the old page one place further; removing and deleting it
    // afterwards leaves the new panel at OngletInexistant. removeWidget does not delete, hence the
    // explicit delete. This works both for the placeholder and for a panel posed earlier.
    pages_->insertWidget(OngletInexistant, panneau);
    pages_->removeWidget(ancienne);
    delete ancienne;
    panneauInexistant_ = panneau;
    // panneauReponse_ already exists here, since the constructor built the Réponse page.
    panneau->RegleDuPort = [this] { return panneauReponse_->RegleDuPort(); };
    panneau->SurFermer = [this] { fermer(false); };
    panneau->SurAide = [this](const std::string& sujet) {
        if (SurAide) SurAide(sujet);
    };
    panneau->Charger();
    // When this tab is already showing, the change handler is rerun so the new panel gets its
    // Montrer call.
    if (OngletCourant() == OngletInexistant) TabControl1Change(OngletInexistant);
}

QWidget* TFormRejets::construirePageReponse(FichierIni& ini) {
    panneauReponse_ = new PanneauReponse(etat_, ini, pages_);
    panneauReponse_->SurFermer = [this] { fermer(false); };
    panneauReponse_->SurAide = [this](const std::string& sujet) {
        if (SurAide) SurAide(sujet);
    };
    panneauReponse_->Journal = [this](int numero, const std::string& texte) {
        if (Journal) Journal(numero, texte);
    };
    // Avec la connexion par jeton, le panneau a plus de rangées que la fenêtre à sa taille
    // minimale n'en montre : il défile au lieu d'écraser ses champs.
    auto* defilement = new QScrollArea(pages_);
    defilement->setFrameShape(QFrame::NoFrame);
    defilement->setWidgetResizable(true);
    // setWidget reparents the panel into the scroll area; with a resizable widget it follows the
    // viewport width and scrolls only vertically when rows overflow.
    defilement->setWidget(panneauReponse_);
    return defilement;
}

QTreeView* TFormRejets::creerVue(ModeleListe* modele, bool plusieurs) {
    auto* vue = new QTreeView(this);
    vue->setRootIsDecorated(false);
    vue->setUniformRowHeights(true);
    vue->setAllColumnsShowFocus(true);
    // Items are never edited in place; changes go through Modifier, which a double-click also
    // triggers.
    vue->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vue->setSelectionBehavior(QAbstractItemView::SelectRows);
    vue->setSelectionMode(plusieurs ? QAbstractItemView::ExtendedSelection
                                    : QAbstractItemView::SingleSelection);
    vue->setModel(modele);
    // Headers are clickable, but sorting is done by ListView1ColumnClick through sectionClicked
    // rather than by the view itself.
    vue->header()->setStretchLastSection(false);
    vue->header()->setSectionsClickable(true);
    vue->setContextMenuPolicy(Qt::CustomContextMenu);
    // A selection model exists only once a model is set, so this connection has to follow
    // setModel.
    connect(vue->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { actualiserBoutons(); });
    return vue;
}

QWidget* TFormRejets::construirePageFiltres(int onglet) {
    auto* page = new QWidget(this);
    auto* disposition = new QVBoxLayout(page);
    disposition->setContentsMargins(0, 0, 0, 0);
    ModeleListeFiltres* modele = modelesFiltres_[static_cast<std::size_t>(onglet)];
    QTreeView* vue = creerVue(modele, true);
    vuesFiltres_[static_cast<std::size_t>(onglet)] = vue;
    const bool avecChamp = modele->Liste().AvecChamp;
    // With an À / Cc column the widths are 380, 50, 50, 60, 65; without it they are 380, 50, 60,
    // 65.
    std::vector<int> largeurs = {kLargeurMotif};
    if (avecChamp) largeurs.push_back(kLargeurLettre);
    largeurs.insert(largeurs.end(), {kLargeurLettre, kLargeurPendant, kLargeurEffectues});
    for (std::size_t c = 0; c < largeurs.size(); ++c)
        vue->setColumnWidth(static_cast<int>(c), largeurs[c]);
    // The model's last column is hidden whatever the column count.
    vue->setColumnHidden(modele->columnCount() - 1, true);
    connect(vue->header(), &QHeaderView::sectionClicked, this,
            [this, onglet](int colonne) { ListView1ColumnClick(onglet, colonne); });
    connect(vue, &QTreeView::doubleClicked, this, [this] { BtnModifierClick(); });
    connect(vue, &QTreeView::customContextMenuRequested, this,
            [this, onglet](const QPoint& position) { ouvrirMenuListe(onglet, position); });
    disposition->addWidget(vue, 1);
    // Any tab other than senders or subjects gets the recipients' options.
    QWidget* options = onglet == OngletExpediteurs ? construireOptionsExpediteur()
                       : onglet == OngletSujets    ? construireOptionsSujet()
                                                   : construireOptionsDestinataires();
    disposition->addWidget(options);
    return page;
}

QWidget* TFormRejets::construirePanneauLettres() {
    panneauLettres_ = new QWidget(this);
    auto* disposition = new QVBoxLayout(panneauLettres_);
    disposition->setContentsMargins(0, 0, 0, 0);
    auto* lettres = new QHBoxLayout;
    ajouterLettres(lettres, panneauLettres_, QStringLiteral("Avant :"),
                   {{"R", "Rejeter d'office sans rien demander"},
                    {"d", "Demander avant mais détruire si pas d'action"},
                    {"g", "Demander avant mais garder si pas d'action"},
                    {"c", "Comptabiliser seulement. Pas de rejet."}});
    lettres->addSpacing(12);
    ajouterLettres(lettres, panneauLettres_, QStringLiteral("Pendant :"),
                   {{"N", "Ne pas répondre"},
                    {"o", "Répondre en tant que PostMaster"},
                    {"v", "Répondre avec l'adresse de réception"},
                    {"s", "Répondre avec l'adresse spécifique"}});
    lettres->addSpacing(6);
    ajouterLettres(lettres, panneauLettres_, QString(),
                   {{"a", "Inclure le destinataire principal dans la réponse"},
                    {"c", "Inclure le destinataire en copie dans la réponse"},
                    {"x", "Inclure tous les destinataires dans la réponse"}});
    // A separate widget lets TabControl1Change show the À / Cc letters only on the recipients tab.
    lettresDestinataires_ = new QWidget(panneauLettres_);
    auto* champs = new QHBoxLayout(lettresDestinataires_);
    champs->setContentsMargins(12, 0, 0, 0);
    ajouterLettres(champs, lettresDestinataires_, QStringLiteral("A / Cc :"),
                   {{"A", "Destinataire principal"},
                    {"C", "Destinataire en copie"},
                    {"L", "L'un ou l'autre des destinataires"}});
    lettres->addWidget(lettresDestinataires_);
    lettres->addStretch();
    disposition->addLayout(lettres);
    disposition->addWidget(
        legendeCouleur(panneauLettres_, QStringLiteral("  Les libellés en pourpre sont de type \"partiel\""),
                       ModeleListeFiltres::CouleurMotif(std::string(1, kMarquePartiel))));
    // Kept as a member so it can be hidden on the senders tab.
    legendeMotsMultiples_ = legendeCouleur(
        panneauLettres_, QStringLiteral("Les libellés en bleu sont de type \"mots multiples\""),
        ModeleListeFiltres::CouleurMotif(std::string(1, kMarqueMotsMultiples)));
    disposition->addWidget(legendeMotsMultiples_);
    return panneauLettres_;
}

QWidget* TFormRejets::construirePanneauBas() {
    panneauBas_ = new QWidget(this);
    auto* d = new QHBoxLayout(panneauBas_);
    d->setContentsMargins(0, 0, 0, 0);
    d->setSpacing(4);
    btnCreer_ = bouton(panneauBas_, QStringLiteral("Créer"), QStringLiteral("Créer"));
    btnModifier_ = bouton(panneauBas_, QStringLiteral("Modifier"), QStringLiteral("Modifier"));
    btnSupprimer_ = bouton(panneauBas_, QStringLiteral("Supprimer"), QStringLiteral("Supprimer"));
    btnExcel_ = bouton(panneauBas_, QStringLiteral("Excel"), QStringLiteral("Import/Export Excel"));
    btnRechercher_ = bouton(panneauBas_, QStringLiteral("Chercher"),
                            QStringLiteral("Recherche un élément dans la liste <F3>"));
    btnImprimer_ = bouton(panneauBas_, QStringLiteral("Imprimer"),
                          QStringLiteral("Imprime la liste sur l'imprimante par défaut"));
    btnRaz_ = bouton(panneauBas_, QStringLiteral("Zéro"),
                     QStringLiteral("Met à zéro les compteurs de rejets effectués"));
    btnAide_ = bouton(panneauBas_, QStringLiteral("Aide"), QStringLiteral("<F1> = Aide"));
    btnFermer_ = bouton(panneauBas_, QStringLiteral("Fermer"),
                        QStringLiteral("Si <Alt> , sauvegarde les listes sur disque immédiatement"));
    // Seven buttons sit on the left; after the stretch, Aide and Fermer sit on the right.
    for (QPushButton* b :
         {btnCreer_, btnModifier_, btnSupprimer_, btnExcel_, btnRechercher_, btnImprimer_, btnRaz_})
        d->addWidget(b);
    d->addStretch();
    d->addWidget(btnAide_);
    d->addWidget(btnFermer_);
    connect(btnCreer_, &QPushButton::clicked, this, &TFormRejets::BtnCreerClick);
    connect(btnModifier_, &QPushButton::clicked, this, &TFormRejets::BtnModifierClick);
    connect(btnSupprimer_, &QPushButton::clicked, this, &TFormRejets::BtnSupprimerClick);
    connect(btnRechercher_, &QPushButton::clicked, this, [this] { Rechercher(true); });
    connect(btnImprimer_, &QPushButton::clicked, this, &TFormRejets::BtnImprimerClick);
    connect(btnRaz_, &QPushButton::clicked, this, &TFormRejets::BtnRemiseAZeroClick);
    connect(btnAide_, &QPushButton::clicked, this, &TFormRejets::BtnAideClick);
    connect(btnFermer_, &QPushButton::clicked, this, &TFormRejets::BtnFermerClick);
    return panneauBas_;
}

void TFormRejets::construireMenuListe() {
    menuListe_ = new QMenu(this);
    // Les touches sont montrées dans le menu ; ce sont les raccourcis de la fenêtre qui agissent.
    const auto entree = [this](const QString& texte, QKeySequence touche, void (TFormRejets::*commande)()) {
        // The tab character separates the label from the key text shown on the right of the entry;
        // no shortcut is set on the action itself, so the key is not registered twice.
        QAction* a = menuListe_->addAction(texte + u'\t' + touche.toString(QKeySequence::NativeText));
        connect(a, &QAction::triggered, this, commande);
        return a;
    };
    entreeCreer_ = entree(QStringLiteral("Créer"), QKeySequence(Qt::Key_Insert), &TFormRejets::BtnCreerClick);
    entreeSupprimer_ =
        entree(QStringLiteral("Supprimer"), QKeySequence(Qt::Key_Delete), &TFormRejets::BtnSupprimerClick);
    entreeModifier_ =
        entree(QStringLiteral("Modifier"), QKeySequence(Qt::Key_Return), &TFormRejets::BtnModifierClick);
}

void TFormRejets::construireRaccourcis() {
    // Les touches de la fenêtre passent avant celles des listes (Ctrl+Pg.préc. n'y fait pas défiler).
    const auto raccourci = [this](QKeySequence touches, auto action) {
        auto* r = new QShortcut(touches, this);
        // A window context makes the keys work whichever child has the focus.
        r->setContext(Qt::WindowShortcut);
        connect(r, &QShortcut::activated, this, action);
        return r;
    };
    raccourci(QKeySequence(Qt::CTRL | Qt::Key_PageUp), [this] { OngletVoisin(-1); });
    raccourci(QKeySequence(Qt::CTRL | Qt::Key_PageDown), [this] { OngletVoisin(1); });
    raccourci(QKeySequence(Qt::Key_F3), [this] { Rechercher(false); });
    raccourci(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { Rechercher(true); });
    raccourci(QKeySequence(Qt::Key_F1), [this] {
        if (SurAide) SurAide("gestion_filtres");
    });
    // Escape goes through the same path as the Fermer button.
    raccourci(QKeySequence(Qt::Key_Escape), [this] { BtnFermerClick(); });
    // These four are kept so TabControl1Change can disable them outside the filter tabs; Return
    // and Enter both open Modifier.
    raccourcisFiltres_ = {raccourci(QKeySequence(Qt::Key_Insert), [this] { BtnCreerClick(); }),
                          raccourci(QKeySequence(Qt::Key_Delete), [this] { BtnSupprimerClick(); }),
                          raccourci(QKeySequence(Qt::Key_Return), [this] { BtnModifierClick(); }),
                          raccourci(QKeySequence(Qt::Key_Enter), [this] { BtnModifierClick(); })};
}

// ---------------------------------------------------------------- montrer, géométrie

void TFormRejets::Montrer(int onglet) {
    if (Journal) Journal(4105, "Montrer");
    appliquerGeometrieInitiale();
    // An out-of-range index is brought back within range: -1 becomes 0.
    onglet = std::clamp(onglet, 0, NbOnglets - 1);
    // Même onglet : il est tout de même remis en place (légendes selon le délai, boutons).
    if (onglets_->currentIndex() != onglet)
        onglets_->setCurrentIndex(onglet);
    else
        TabControl1Change(onglet);
    // A minimised window is restored rather than only shown.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
    // The focus is given last because donnerFocusListe acts only once the window is visible.
    donnerFocusListe();
}

void TFormRejets::showEvent(QShowEvent* evenement) {
    // Covers show() calls that do not go through Montrer; montree_ ensures the placement happens
    // only once.
    appliquerGeometrieInitiale();
    QWidget::showEvent(evenement);
}

// À la première apparition : position et taille enregistrées, ramenées sur un écran visible
// quand elles sont absurdes (fenêtre hors de tout écran, taille nulle ou démesurée).
void TFormRejets::appliquerGeometrieInitiale() {
    if (montree_) return;
    montree_ = true;
    const ParametresGlobaux& p = etat_.Parametres;
    PlacerFenetre(*this, {p.RejLeft, p.RejTop, p.RejWidth, p.RejHeight}, QSize(640, 478));
}

void TFormRejets::MemoriserGeometrie() {
    ParametresGlobaux& p = etat_.Parametres;
    // Geometry is written back only after the window has been placed once, so a window never shown
    // does not overwrite the saved values with its default size.
    if (montree_) {
        const PlaceFenetre normale = PlaceNormale(*this);
        p.RejTop = normale.Top;
        p.RejLeft = normale.Left;
        p.RejHeight = normale.Height;
        p.RejWidth = normale.Width;
    }
    // One width is stored per ColHist entry, whether or not the window was shown.
    for (std::size_t k = 0; k < p.ColHist.size(); ++k)
        p.ColHist[k] = vueHisto_->columnWidth(static_cast<int>(k));
}

void TFormRejets::closeEvent(QCloseEvent* evenement) {
    // La case de fermeture fait comme "Fermer", sans l'enregistrement immédiat.
    evenement->ignore();
    fermer(false);
}

// ---------------------------------------------------------------- onglets

int TFormRejets::OngletCourant() const {
    return onglets_->currentIndex();
}

QTreeView* TFormRejets::Vue(int onglet) const {
    // Tabs 0 to 2 return their filter view and the history tab returns its view; the Réponse and
    // Inexistant tabs return null.
    if (onglet >= 0 && onglet < 3) return vuesFiltres_[static_cast<std::size_t>(onglet)];
    return onglet == OngletHistorique ? vueHisto_ : nullptr;
}

ModeleListe* TFormRejets::modele(int onglet) const {
    if (onglet >= 0 && onglet < 3) return modelesFiltres_[static_cast<std::size_t>(onglet)];
    return onglet == OngletHistorique ? modeleHisto_ : nullptr;
}

ListeFiltres* TFormRejets::listeFiltres(int onglet) const {
    if (onglet < 0 || onglet >= 3) return nullptr;
    return &modelesFiltres_[static_cast<std::size_t>(onglet)]->Liste();
}

void TFormRejets::OngletVoisin(int pas) {
    // Adding NbOnglets keeps the left operand non-negative, because % on a negative number gives a
    // negative result in C++: from tab 0 with a step of -1 the result is the last tab.
    onglets_->setCurrentIndex((OngletCourant() + pas + NbOnglets) % NbOnglets);
}

void TFormRejets::TabControl1Change(int onglet) {
    pages_->setCurrentIndex(onglet);
    const bool filtres = onglet >= 0 && onglet < 3;
    const bool historique = onglet == OngletHistorique;
    panneauLettres_->setVisible(filtres);
    lettresDestinataires_->setVisible(onglet == OngletDestinataires);
    legendeMotsMultiples_->setVisible(onglet == OngletSujets || onglet == OngletDestinataires);
    panneauHisto_->setVisible(historique);
    // The bottom row is shown only for the filter lists and the history.
    panneauBas_->setVisible(filtres || historique);
    // L'historique n'a ni filtres à créer ou modifier, ni compteurs, ni échange avec un tableur.
    for (QPushButton* b : {btnCreer_, btnModifier_, btnSupprimer_, btnExcel_, btnRaz_})
        b->setVisible(filtres);
    // Disabled elsewhere, so Insert, Delete and Return do nothing on the history or the other
    // panels.
    for (QShortcut* r : raccourcisFiltres_)
        r->setEnabled(filtres);
    if (onglet == OngletExpediteurs) relibellerExpEtSujet();
    if (onglet == OngletSujets || onglet == OngletDestinataires) relibellerActions();
    if (onglet == OngletInexistant && panneauInexistant_) panneauInexistant_->Montrer();
    actualiserBoutons();
    donnerFocusListe();
}

void TFormRejets::donnerFocusListe() {
    QTreeView* vue = vueVisible();
    // Focus is set only when the window is visible; during construction this does nothing.
    if (vue && isVisible()) vue->setFocus();
}

// ---------------------------------------------------------------- état des commandes

void TFormRejets::actualiserBoutons() {
    const int onglet = OngletCourant();
    const ModeleListe* m = modele(onglet);
    const bool lignes = m && m->rowCount() > 0;
    // These are enabled as soon as the current list has rows; a null model (Réponse or Inexistant
    // tab) disables them.
    for (QPushButton* b : {btnRechercher_, btnImprimer_, btnRaz_})
        b->setEnabled(lignes);
    btnVider_->setEnabled(modeleHisto_->rowCount() > 0);
    // Sélection comptée par plages, sans parcourir toutes les lignes choisies.
    int choisies = 0;
    // Negative indices have no model and indices from 3 upward are skipped, so choisies stays 0
    // outside the filter tabs.
    if (onglet < 3 && m) {
        for (const QItemSelectionRange& plage : Vue(onglet)->selectionModel()->selection()) {
            choisies += plage.height();
            // Only 0, 1 or more matters: with ranges of 1 and then 3 rows, the count reaches 4 and
            // the loop stops.
            if (choisies > 1) break;
        }
    }
    btnSupprimer_->setEnabled(choisies >= 1);
    entreeSupprimer_->setEnabled(choisies >= 1);
    // Modifier needs exactly one selected row; Supprimer needs at least one.
    btnModifier_->setEnabled(choisies == 1);
    entreeModifier_->setEnabled(choisies == 1);
    actualiserNombreRejets();
}

QAbstractButton* TFormRejets::Bouton(Commande commande) const {
    switch (commande) {
    case Commande::Creer:
        return btnCreer_;
    case Commande::Modifier:
        return btnModifier_;
    case Commande::Supprimer:
        return btnSupprimer_;
    case Commande::ImportExport:
        return btnExcel_;
    case Commande::Rechercher:
        return btnRechercher_;
    case Commande::Imprimer:
        return btnImprimer_;
    case Commande::RemiseAZero:
        return btnRaz_;
    case Commande::Vider:
        return btnVider_;
    case Commande::Exporter:
        return btnExporter_;
    case Commande::Aide:
        return btnAide_;
    case Commande::Fermer:
        return btnFermer_;
    }
    // Reached only for a value outside the enumerators listed.
    return nullptr;
}

QAction* TFormRejets::EntreeMenuListe(Commande commande) const {
    switch (commande) {
    case Commande::Creer:
        return entreeCreer_;
    case Commande::Supprimer:
        return entreeSupprimer_;
    case Commande::Modifier:
        return entreeModifier_;
    default:
        // Only Créer, Supprimer and Modifier have a context-menu entry.
        return nullptr;
    }
}

// ---------------------------------------------------------------- listes

void TFormRejets::ListesChargees() {
    for (ModeleListeFiltres* m : modelesFiltres_)
        m->Recharger();
    modeleHisto_->Recharger();
    // The previous sort no longer applies to reloaded lists, so the stored sort state and the
    // header arrows are cleared.
    tris_ = {};
    for (QTreeView* vue : {vuesFiltres_[0], vuesFiltres_[1], vuesFiltres_[2], vueHisto_})
        vue->header()->setSortIndicatorShown(false);
    actualiserBoutons();
}

void TFormRejets::Rafraichir() {
    for (ModeleListeFiltres* m : modelesFiltres_)
        m->Actualiser();
    modeleHisto_->Actualiser();
    actualiserBoutons();
}

void TFormRejets::AppliquerCouleur(const QColor& fond) {
    // Une couleur invalide rend le fond du thème.
    for (QTreeView* vue : {vuesFiltres_[0], vuesFiltres_[1], vuesFiltres_[2], vueHisto_}) {
        // Each time, the view starts from the application's palette, so an invalid colour brings
        // back the theme instead of keeping an earlier custom colour.
        QPalette palette = QApplication::palette(vue);
        if (fond.isValid()) palette.setColor(QPalette::Base, fond);
        vue->setPalette(palette);
    }
}

std::vector<int> TFormRejets::lignesSelectionnees(const QTreeView* vue) const {
    std::vector<int> lignes;
    if (!vue) return lignes;
    for (const QItemSelectionRange& plage : vue->selectionModel()->selection())
        for (int l = plage.top(); l <= plage.bottom(); ++l)
            lignes.push_back(l);
    std::sort(lignes.begin(), lignes.end());
    lignes.erase(std::unique(lignes.begin(), lignes.end()), lignes.end());
    return lignes;
}

void TFormRejets::selectionnerSeule(QTreeView* vue, int ligne) {
    // An out-of-range row or a null view leaves the selection unchanged.
    if (!vue || ligne < 0 || ligne >= vue->model()->rowCount()) return;
    const QModelIndex cible = vue->model()->index(ligne, 0);
    // ClearAndSelect with Rows drops every other selected row and makes the target both current
    // and fully selected; scrollTo then brings it into view.
    vue->selectionModel()->setCurrentIndex(cible,
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    vue->scrollTo(cible);
}
