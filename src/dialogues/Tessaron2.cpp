/*
 * Implements the dialog that creates, modifies or deletes a POP3 box. The constructor builds a
 * scrolling column with the main fields, the OAuth group, the advanced recipient restriction group
 * and the trusted authentication server group, above a row of buttons. The Preparer methods set
 * the mode, then clear or fill the fields; BtnOkClick runs verifier's checks in order and passes
 * Valeurs to the SurCreer, SurModifier or SurSupprimer callbacks, accepting only when they
 * succeed. ajusterHauteur recomputes the height whenever the advanced part is toggled or the width
 * changes. The label seen at opening tells a kept name from a duplicate.
 */
#include "Tessaron2.h"

#include "ChampsOAuth.h"
#include "ControleSaisie.h"
#include "donnees/Casse1252.h"
#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"
#include "donnees/TypeRejet.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <climits>
#include <optional>

namespace {

// Hauteurs utiles de la fenêtre sans et avec la partie avancée (au moins).
constexpr int kHauteurSimple = 280;
constexpr int kHauteurAvancee = 587;
// Plus grand intervalle dont les millisecondes tiennent dans un minuteur.
constexpr long kIntervalleMax = INT_MAX / 1000;

// The buddy lets the label's mnemonic move focus to its companion.
QLabel* etiquette(const QString& texte, QWidget* compagnon, QWidget* parent) {
    auto* l = new QLabel(texte, parent);
    l->setBuddy(compagnon);
    return l;
}

QLabel* note(const QString& texte, QWidget* parent) {
    auto* l = new QLabel(texte, parent);
    // Disabled only to show the note greyed out.
    l->setEnabled(false);
    return l;
}

// Entier décimal signé, tout le texte ; rien sinon.
std::optional<long> entier(const QString& texte) {
    // Parses the trimmed text, then refuses when trimming changed anything, so " 300" and "300 "
    // fail; "-5" parses and is left to the caller's range checks, and an empty text fails.
    bool ok = false;
    const long valeur = texte.trimmed().toLong(&ok);
    if (!ok || texte.trimmed() != texte) return std::nullopt;
    return valeur;
}

// Passe le texte d'une zone en minuscules en gardant le curseur.
void forcerMinuscules(QLineEdit* zone) {
    // textEdited fires only for user edits, not for setText, so the setText below does not call
    // this handler again.
    QObject::connect(zone, &QLineEdit::textEdited, zone, [zone](const QString& texte) {
        const QString bas = texte.toLower();
        if (bas == texte) return;
        const int curseur = zone->cursorPosition();
        zone->setText(bas);
        // The cursor is put back because setText moves it to the end.
        zone->setCursorPosition(curseur);
    });
}

QGroupBox* groupeCouleur(const QString& titre, const QColor& couleur, QWidget* parent) {
    auto* g = new QGroupBox(titre, parent);
    QPalette palette = g->palette();
    // WindowText colours the group's title.
    palette.setColor(QPalette::WindowText, couleur);
    g->setPalette(palette);
    return g;
}

} // namespace

TForm2::TForm2(QWidget* parent) : QDialog(parent) {
    setModal(true);
    auto* colonne = new QVBoxLayout(this);
    // Les champs défilent au-dessus des boutons quand l'écran est moins haut qu'eux (partie
    // avancée et connexion par jeton ensemble).
    contenu_ = new QWidget;
    // No margins, so the grid and the groups line up with the dialog's own margins.
    corps_ = new QVBoxLayout(contenu_);
    corps_->setContentsMargins(0, 0, 0, 0);
    auto* grille = new QGridLayout;
    // Groups are built before being added, so each group exists when the body takes it; the order
    // here is the order on screen.
    construireChamps(grille);
    corps_->addLayout(grille);
    construireOAuth();
    corps_->addWidget(GroupeOAuth);
    construireAvance();
    corps_->addWidget(GroupBox2);
    construireAuthentification();
    corps_->addWidget(GroupeAuthentification);
    corps_->addStretch();
    defilement_ = new QScrollArea(this);
    defilement_->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width; with the horizontal bar off, ajusterHauteur sets a
    // minimum width instead so nothing is cut.
    defilement_->setWidgetResizable(true);
    defilement_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    defilement_->setWidget(contenu_);
    colonne->addWidget(defilement_);
    boutons_ = new QHBoxLayout;
    construireBoutons(boutons_);
    colonne->addLayout(boutons_);
    // The filters block square brackets in the label and turn Enter in the address zone into an
    // add.
    EditLibelleBoite->installEventFilter(this);
    EditAdresseExcl->installEventFilter(this);
}

void TForm2::construireChamps(QGridLayout* grille) {
    EditLibelleBoite = new QLineEdit(this);
    Edit1 = new QLineEdit(this);
    Edit2 = new QLineEdit(this);
    Edit3 = new QLineEdit(this);
    Edit3->setEchoMode(QLineEdit::Password);
    Edit4 = new QLineEdit(this);
    Edit4->setEchoMode(QLineEdit::Password);
    Edit5 = new QLineEdit(QStringLiteral("300"), this);
    Edit5->setMaximumWidth(90);
    const struct {
        const char* texte;
        QLineEdit* zone;
        const char* remarque;
    } lignes[] = {{"&Libellé :", EditLibelleBoite, "à votre choix"},
                  {"&Serveur POP3 :", Edit1, "exemple : pop.exemple.fr"},
                  {"&Identifiant de messagerie :", Edit2, "exemple : jean.dupont"},
                  {"&Mot de Passe :", Edit3, "de messagerie"},
                  {"&Confirmer le mot de passe :", Edit4, ""}};
    int rang = 0;
    for (const auto& l : lignes) {
        // The literals are UTF-8 source text, hence fromUtf8.
        grille->addWidget(etiquette(QString::fromUtf8(l.texte), l.zone, this), rang, 0);
        grille->addWidget(l.zone, rang, 1);
        grille->addWidget(note(QString::fromUtf8(l.remarque), this), rang, 2);
        ++rang;
    }
    auto* intervalle = new QHBoxLayout;
    intervalle->addWidget(Edit5);
    // Both labels of the interval row point at Edit5, so either mnemonic focuses it.
    intervalle->addWidget(etiquette(QStringLiteral("sec&ondes  (0 = pas d'interrogation)"), Edit5, this));
    intervalle->addStretch();
    grille->addWidget(etiquette(QStringLiteral("Interroger &toutes les :"), Edit5, this), rang, 0);
    grille->addLayout(intervalle, rang++, 1, 1, 2);

    CheckBoxAPOP = new QCheckBox(QStringLiteral("APOP"), this);
    CheckBoxAPOP->setToolTip(QStringLiteral("Connexion sécurisée"));
    CheckBoxSsl = new QCheckBox(QStringLiteral("SSL"), this);
    EditPortSSL = new QLineEdit(QStringLiteral("995"), this);
    EditPortSSL->setMaximumWidth(70);
    // clicked fires only on user clicks, not on setChecked, so these handlers never run while the
    // dialog is being filled.
    connect(CheckBoxSsl, &QCheckBox::clicked, this, [this] { CheckBoxSslClick(); });
    CheckBoxStls = new QCheckBox(ChaineQ(90983), this);
    CheckBoxStls->setToolTip(ChaineQ(90984));
    connect(CheckBoxStls, &QCheckBox::clicked, this, [this] { CheckBoxStlsClick(); });
    auto* connexion = new QHBoxLayout;
    connexion->addWidget(CheckBoxAPOP);
    connexion->addSpacing(16);
    connexion->addWidget(CheckBoxSsl);
    connexion->addWidget(CheckBoxStls);
    connexion->addWidget(etiquette(QStringLiteral("Port :"), EditPortSSL, this));
    connexion->addWidget(EditPortSSL);
    connexion->addStretch();
    grille->addLayout(connexion, rang++, 1, 1, 2);

    CheckBox1 = new QCheckBox(QStringLiteral("Interroger au &Démarrage"), this);
    CheckBox1->setToolTip(
        QStringLiteral("Interroge cette boîte si le paramètre global \"Recenser les boîtes au "
                       "lancement\" est coché"));
    CheckBoxAppliqueRejets = new QCheckBox(QStringLiteral("Appliquer les &Rejets"), this);
    CheckBoxAppliqueRejets->setToolTip(QStringLiteral("Les filtres de rejet s'appliquent à cette boîte"));
    IconeFiltre = new QLabel(this);
    // toggled also fires for setChecked, so the icon follows programmatic changes as well.
    connect(CheckBoxAppliqueRejets, &QCheckBox::toggled, this, [this] { afficherIconeFiltre(); });
    auto* cases = new QHBoxLayout;
    cases->addWidget(CheckBox1);
    cases->addSpacing(16);
    cases->addWidget(CheckBoxAppliqueRejets);
    cases->addWidget(IconeFiltre);
    cases->addStretch();
    grille->addLayout(cases, rang, 1, 1, 2);
}

void TForm2::construireAvance() {
    GroupBox2 =
        new QGroupBox(QStringLiteral("Pour les messages à destination de cette &boîte uniquement"), this);
    // Without autoFillBackground the Window colour of the palette would not be painted.
    GroupBox2->setAutoFillBackground(true);
    QPalette jaune = GroupBox2->palette();
    jaune.setColor(QPalette::Window, QColor(255, 255, 225));
    GroupBox2->setPalette(jaune);
    auto* grille = new QGridLayout(GroupBox2);

    EditDomaine = new QLineEdit(GroupBox2);
    forcerMinuscules(EditDomaine);
    // Every change, user or program, reruns domaineChange, which strips an "@" and updates the
    // dependent controls.
    connect(EditDomaine, &QLineEdit::textChanged, this, [this] { domaineChange(); });
    grille->addWidget(etiquette(QStringLiteral("&et pour le domaine : @"), EditDomaine, GroupBox2), 0, 0);
    grille->addWidget(EditDomaine, 0, 1, 1, 2);

    EditAdresseExcl = new QLineEdit(GroupBox2);
    forcerMinuscules(EditAdresseExcl);
    connect(EditAdresseExcl, &QLineEdit::textChanged, this, [this] { adresseChange(); });
    BitBtn1 = new QToolButton(GroupBox2);
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    BitBtn1->setToolTip(QStringLiteral("Ajouter à la liste l'adresse ci-dessus"));
    // Stays disabled until adresseChange sees a non-empty, enabled address zone.
    BitBtn1->setEnabled(false);
    connect(BitBtn1, &QToolButton::clicked, this, [this] { BitBtn1Click(); });
    grille->addWidget(etiquette(QStringLiteral("&Adresse à ajouter à la liste"), EditAdresseExcl, GroupBox2),
                      1, 0);
    grille->addWidget(EditAdresseExcl, 1, 1);
    grille->addWidget(BitBtn1, 1, 2);

    ListBoxAdresseExcl = new QListWidget(GroupBox2);
    // Sorted, so added entries land in alphabetical order and Valeurs reads them in that order.
    ListBoxAdresseExcl->setSortingEnabled(true);
    ListBoxAdresseExcl->setMinimumHeight(70);
    connect(ListBoxAdresseExcl, &QListWidget::itemSelectionChanged, this,
            [this] { BitBtn2->setEnabled(!ListBoxAdresseExcl->selectedItems().isEmpty()); });
    BitBtn2 = new QToolButton(GroupBox2);
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    BitBtn2->setToolTip(QStringLiteral("Supprimer de la liste la ligne sélectionnée"));
    BitBtn2->setEnabled(false);
    connect(BitBtn2, &QToolButton::clicked, this, [this] { BitBtn2Click(); });
    grille->addWidget(etiquette(QStringLiteral("&Destinataires autorisés"), ListBoxAdresseExcl, GroupBox2), 2,
                      0, Qt::AlignTop);
    grille->addWidget(ListBoxAdresseExcl, 2, 1);
    grille->addWidget(BitBtn2, 2, 2, Qt::AlignTop);

    ComboBoxTypeRej = new QComboBox(GroupBox2);
    // The item order is the stored TypeRejet value, 0 to 2.
    ComboBoxTypeRej->addItems({QStringLiteral("Rejeter d'office"), QStringLiteral("Détruire au bout de 30s"),
                               QStringLiteral("Garder au bout de 30s")});
    grille->addWidget(
        etiquette(QStringLiteral("&Pour les autres destinataires (n'appartenant pas à la liste) :"),
                  ComboBoxTypeRej, GroupBox2),
        3, 0, 1, 3);
    grille->addWidget(ComboBoxTypeRej, 4, 0, 1, 3);

    Panel2 = groupeCouleur(QStringLiteral("Apparaîtra en bleu dans l'historique"), Qt::blue, GroupBox2);
    CheckBoxExcl1 =
        new QCheckBox(QStringLiteral("dès &qu'une autre adresse que les miennes est trouvée"), Panel2);
    RB1MemeDomaine = new QRadioButton(QStringLiteral("Pour le domaine"), Panel2);
    RB1AutreDomaine = new QRadioButton(QStringLiteral("Quel que soit le domaine"), Panel2);
    Panel3 =
        groupeCouleur(QStringLiteral("Apparaîtra en vert dans l'historique"), QColor(0, 128, 0), GroupBox2);
    CheckBoxExcl2 =
        new QCheckBox(QStringLiteral("si aucune de mes adresses n'est trouvée (copie cac&hée)"), Panel3);
    RB2MemeDomaine = new QRadioButton(QStringLiteral("Pour le domaine"), Panel3);
    RB2AutreDomaine = new QRadioButton(QStringLiteral("Quel que soit le domaine"), Panel3);
    const std::pair<QGroupBox*, std::array<QWidget*, 3>> panneaux[] = {
        {Panel2, {CheckBoxExcl1, RB1MemeDomaine, RB1AutreDomaine}},
        {Panel3, {CheckBoxExcl2, RB2MemeDomaine, RB2AutreDomaine}}};
    // The two colour panels take rows 5 and 6, below the combo on row 4.
    int rang = 5;
    for (const auto& [panneau, controles] : panneaux) {
        auto* disposition = new QGridLayout(panneau);
        disposition->addWidget(controles[0], 0, 0, 1, 2);
        disposition->addWidget(controles[1], 1, 0);
        disposition->addWidget(controles[2], 1, 1);
        grille->addWidget(panneau, rang++, 0, 1, 3);
    }
    connect(CheckBoxExcl1, &QCheckBox::clicked, this, [this] { regleCliquee(CheckBoxExcl1); });
    connect(CheckBoxExcl2, &QCheckBox::clicked, this, [this] { regleCliquee(CheckBoxExcl2); });
}

// Partie avancée : le serveur du fournisseur dont l'en-tête Authentication-Results est cru.
void TForm2::construireAuthentification() {
    GroupeAuthentification = new QGroupBox(QStringLiteral("Authentification des expéditeurs"), this);
    auto* grille = new QGridLayout(GroupeAuthentification);
    EditAuthServId = new QLineEdit(GroupeAuthentification);
    EditAuthServId->setPlaceholderText(QStringLiteral("exemple : mx.fournisseur.fr (vide : aucun)"));
    EditAuthServId->setToolTip(QStringLiteral(
        "Le nom que le serveur de votre fournisseur écrit en tête de l'en-tête Authentication-Results "
        "des messages reçus.\nSeul cet en-tête est cru : un autre peut avoir été écrit par l'expéditeur."));
    grille->addWidget(etiquette(QStringLiteral("Serveur d'a&uthentification de confiance :"), EditAuthServId,
                                GroupeAuthentification),
                      0, 0);
    grille->addWidget(EditAuthServId, 0, 1);
}

void TForm2::construireBoutons(QHBoxLayout* ligne) {
    BtnAvance = new QPushButton(ChaineQ(2012), this);
    BtnAvance->setToolTip(QStringLiteral("Paramètres avancés à utiliser avec précaution - consulter l'aide"));
    // Not auto-default, so Enter never toggles the advanced part.
    BtnAvance->setAutoDefault(false);
    connect(BtnAvance, &QPushButton::clicked, this, [this] { BtnAvanceClick(); });
    BtnOk = new QPushButton(QStringLiteral("&Ok"), this);
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    BtnCancel = new QPushButton(QStringLiteral("Annuler"), this);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    BtnAide = new QPushButton(QStringLiteral("Aide"), this);
    BtnAide->setToolTip(QStringLiteral("<F1> = Aide"));
    BtnAide->setAutoDefault(false);
    connect(BtnAide, &QPushButton::clicked, this, [this] {
        if (SurAide) SurAide();
    });
    ligne->addWidget(BtnAvance);
    ligne->addStretch();
    ligne->addWidget(BtnOk);
    ligne->addWidget(BtnCancel);
    ligne->addWidget(BtnAide);
}

// ---------------------------------------------------------------- ouverture

void TForm2::PreparerCreation() {
    // The mode is set first because adresseChange, reached through domaineChange, reads it.
    mode_ = ModeEditionBoite::Creation;
    remplirOAuth({});
    setWindowTitle(ChaineQ(1039));
    BtnOk->setText(ChaineQ(1040));
    // Made editable before the reset, since rendreModifiable also sets the default button.
    rendreModifiable(true);
    for (QLineEdit* zone :
         {EditLibelleBoite, Edit1, Edit2, Edit3, Edit4, EditDomaine, EditAdresseExcl, EditAuthServId})
        zone->clear();
    Edit5->setText(QStringLiteral("300"));
    CheckBox1->setChecked(true);
    CheckBoxAppliqueRejets->setChecked(true);
    CheckBoxAPOP->setChecked(false);
    CheckBoxSsl->setChecked(false);
    CheckBoxStls->setChecked(false);
    // Port 110 goes with neither SSL nor STLS ticked.
    EditPortSSL->setText(QStringLiteral("110"));
    ListBoxAdresseExcl->clear();
    // Index 2 is the third choice of the reject type combo.
    ComboBoxTypeRej->setCurrentIndex(2);
    CheckBoxExcl1->setChecked(true);
    CheckBoxExcl2->setChecked(false);
    RB1MemeDomaine->setChecked(true);
    RB2MemeDomaine->setChecked(true);
    // With an empty domain this disables the address zone, the add button and the rule controls.
    domaineChange();
    basculerAvance(false);
    BitBtn2->setEnabled(false);
}

void TForm2::PreparerModification(const ParametresBoite& p, bool recenseDemar) {
    mode_ = ModeEditionBoite::Modification;
    setWindowTitle(ChaineQ(1041));
    BtnOk->setText(ChaineQ(1042));
    rendreModifiable(true);
    // Same filling as deletion, but with fields editable.
    remplir(p, recenseDemar, true);
}

void TForm2::PreparerSuppression(const ParametresBoite& p, bool recenseDemar) {
    mode_ = ModeEditionBoite::Suppression;
    setWindowTitle(ChaineQ(1043));
    BtnOk->setText(ChaineQ(1044));
    // Deletion shows the same fields read-only, with Cancel as the default button.
    rendreModifiable(false);
    remplir(p, recenseDemar, false);
}

// Remplissage commun à la modification et à la suppression.
void TForm2::remplir(const ParametresBoite& p, bool recenseDemar, bool modifiable) {
    remplirOAuth(p.OAuth);
    EditLibelleBoite->setText(depuisCp1252(p.Label));
    Edit2->setText(depuisCp1252(p.Pop3ID));
    Edit1->setText(depuisCp1252(p.Pop3Mail));
    Edit3->setText(depuisCp1252(p.PasseClair));
    Edit4->setText(depuisCp1252(p.PasseClair));
    Edit5->setText(QString::number(p.Intervalle));
    CheckBoxSsl->setChecked(p.Ssl);
    // STLS is shown only when SSL is off, keeping the two choices exclusive.
    CheckBoxStls->setChecked(p.Stls && !p.Ssl);
    EditPortSSL->setText(QString::number(p.Port));
    EditAdresseExcl->clear();
    ListBoxAdresseExcl->clear();
    EditAuthServId->setText(depuisCp1252(p.AuthServId));
    // "domaine,partie,partie..." : le domaine, puis une entrée de la liste par partie.
    const QStringList morceaux = depuisCp1252(p.DestUnique).split(u',');
    // An empty DestUnique gives an empty domain; empty parts are skipped, so "ex.fr,jean,,marie"
    // gives domain ex.fr and entries jean and marie.
    EditDomaine->setText(morceaux.value(0));
    for (qsizetype i = 1; i < morceaux.size(); ++i)
        if (!morceaux[i].isEmpty()) ListBoxAdresseExcl->addItem(morceaux[i]);
    // An out-of-range stored type is brought back into 0 to 2.
    ComboBoxTypeRej->setCurrentIndex(std::clamp(p.TypeRejet, 0, 2));
    // Bits: 1 first rule, 2 first rule for any domain, 4 second rule, 8 second rule for any
    // domain; 0 reads as 1. For example, 6 leaves the first rule unticked with any domain and
    // ticks the second for its own domain.
    const int bits = p.NatureRejet == 0 ? 1 : p.NatureRejet;
    CheckBoxExcl1->setChecked(bits & 1);
    (bits & 2 ? RB1AutreDomaine : RB1MemeDomaine)->setChecked(true);
    CheckBoxExcl2->setChecked(bits & 4);
    (bits & 8 ? RB2AutreDomaine : RB2MemeDomaine)->setChecked(true);
    CheckBox1->setChecked(p.Demarrage);
    // The start-up box is editable only when the global census at launch is on and the dialog is
    // not in deletion mode.
    CheckBox1->setEnabled(recenseDemar && modifiable);
    CheckBoxAPOP->setChecked(p.Apop);
    CheckBoxAppliqueRejets->setChecked(p.AppliqueRejets);
    // Without any listed recipient the reject type falls back to index 2.
    if (ListBoxAdresseExcl->count() == 0) ComboBoxTypeRej->setCurrentIndex(2);
    domaineChange();
    // The advanced part opens when either of its fields holds a value.
    basculerAvance(!EditDomaine->text().isEmpty() || !EditAuthServId->text().isEmpty());
    // Nothing is selected after a refill, so the remove button starts disabled.
    BitBtn2->setEnabled(false);
}

// En suppression, tout est en lecture seule et Annuler est le bouton par défaut.
void TForm2::rendreModifiable(bool modifiable) {
    for (QLineEdit* zone : {EditLibelleBoite, Edit1, Edit2, Edit3, Edit4, Edit5, EditPortSSL, EditDomaine,
                            EditAdresseExcl, EditAuthServId}) {
        zone->setReadOnly(!modifiable);
        QPalette palette = zone->palette();
        // Read-only zones take the window colour as background so they look inert.
        palette.setColor(QPalette::Base, modifiable ? QApplication::palette().color(QPalette::Base)
                                                    : QApplication::palette().color(QPalette::Window));
        zone->setPalette(palette);
    }
    for (QWidget* controle :
         std::initializer_list<QWidget*>{CheckBox1, CheckBoxAPOP, CheckBoxAppliqueRejets, CheckBoxSsl,
                                         CheckBoxStls, GroupBox2, GroupeAuthentification, GroupeOAuth})
        controle->setEnabled(modifiable);
    if (modifiable) afficherOAuth(); // mot de passe et APOP n'ont pas cours avec OAuth
    // Editable modes make OK the default button; deletion makes Cancel the default, so Enter does
    // not delete.
    BtnOk->setDefault(modifiable);
    BtnCancel->setDefault(!modifiable);
    BtnOk->setAutoDefault(modifiable);
    BtnCancel->setAutoDefault(!modifiable);
}

void TForm2::showEvent(QShowEvent* evenement) {
    QDialog::showEvent(evenement);
    // Taken at show time, after a Preparer call has filled the label; verifier and the callbacks
    // use it as the box's current name.
    libelleOuverture_ = versCp1252(EditLibelleBoite->text());
    EditLibelleBoite->setFocus();
    afficherIconeFiltre();
}

// La hauteur suit la largeur : un texte replié sur plus ou moins de lignes la change.
void TForm2::resizeEvent(QResizeEvent* evenement) {
    // Only width changes queue a new height, so the height set by ajusterHauteur does not queue
    // another round.
    QDialog::resizeEvent(evenement);
    // Hors de l'événement : une taille changée pendant son traitement ne serait pas redisposée.
    if (evenement->oldSize().width() != evenement->size().width())
        QMetaObject::invokeMethod(
            this, [this] { ajusterHauteur(); }, Qt::QueuedConnection);
}

void TForm2::afficherIconeFiltre() {
    const QStyle::StandardPixmap image =
        CheckBoxAppliqueRejets->isChecked() ? QStyle::SP_DialogApplyButton : QStyle::SP_DialogCancelButton;
    // The icon reflects whether reject filters apply to this box.
    IconeFiltre->setPixmap(style()->standardIcon(image).pixmap(16, 16));
    IconeFiltre->setToolTip(CheckBoxAppliqueRejets->isChecked() ? QStringLiteral("Filtres de rejet appliqués")
                                                                : QStringLiteral("Filtres de rejet ignorés"));
}

// ---------------------------------------------------------------- partie avancée

void TForm2::BtnAvanceClick() {
    // avanceSuivant_ always holds the opposite of the current state.
    basculerAvance(avanceSuivant_);
}

void TForm2::basculerAvance(bool montrer) {
    GroupBox2->setVisible(montrer);
    GroupeAuthentification->setVisible(montrer);
    BtnAvance->setText(ChaineQ(montrer ? 2013 : 2012));
    avanceSuivant_ = !montrer;
    ajusterHauteur();
}

// Hauteur de la fenêtre selon la partie avancée, agrandie quand les champs montrés (connexion
// par jeton comprise) demandent plus de place, sans dépasser l'écran : le reste défile.
void TForm2::ajusterHauteur() {
    // Returns until the button row and the advanced group exist.
    if (!boutons_ || !GroupBox2) return; // fenêtre encore en construction
    // La hauteur que le groupe de connexion demande pour cette largeur a pu changer avec le texte
    // de son état : elle est recalculée, pas reprise du calcul précédent.
    if (GroupeOAuth) GroupeOAuth->updateGeometry();
    corps_->invalidate();
    // Invalidate then activate forces the body's sizes to be recomputed now rather than at the
    // next event.
    corps_->activate();
    // Aussi large que les champs montrés le demandent, place de la barre de défilement comprise :
    // rien n'est coupé en largeur, qu'elle paraisse ou non.
    const int barre = style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * defilement_->frameWidth();
    // The scroll area must hold the content's preferred width plus a scroll bar and both frame
    // edges.
    defilement_->setMinimumWidth(contenu_->sizeHint().width() + barre);
    layout()->activate(); // la largeur minimale de la fenêtre suit
    // Avant l'ouverture, la largeur est celle que la fenêtre aura ; ouverte, elle ne descend pas
    // sous le minimum : la hauteur en dépend.
    if (!isVisible())
        resize(sizeHint().width(), height());
    else if (width() < minimumWidth())
        resize(minimumWidth(), height());
    const QScreen* ecran = screen();
    const int titre = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    // Example: an available height of 1040 and a 30-pixel title bar give a ceiling of 980; with no
    // screen there is no ceiling.
    const int plafond = ecran ? ecran->availableGeometry().height() - 2 * titre : QWIDGETSIZE_MAX;
    // With the advanced part shown and fields needing 650, the height becomes min(max(587, 650),
    // 980) = 650; anything beyond the ceiling scrolls.
    const int voulue = std::max(AvanceVisible() ? kHauteurAvancee : kHauteurSimple, hauteurVoulue(barre));
    setFixedHeight(std::min(voulue, plafond));
}

// Les champs à la largeur qu'ils ont (barre de défilement ôtée), puis les boutons.
int TForm2::hauteurVoulue(int barre) const {
    const QMargins marges = layout()->contentsMargins();
    // The width the fields actually get: the dialog's width minus its side margins and the scroll
    // bar's space.
    const int largeur = width() - marges.left() - marges.right() - barre;
    // Height-for-width accounts for wrapped texts; otherwise the plain minimum height is used.
    const int champs = corps_->hasHeightForWidth() ? corps_->totalMinimumHeightForWidth(largeur)
                                                   : corps_->totalMinimumSize().height();
    return marges.top() + champs + layout()->spacing() + boutons_->sizeHint().height() + marges.bottom();
}

bool TForm2::AvanceVisible() const {
    // isHidden, unlike isVisible, gives the right answer before the dialog is shown.
    return !GroupBox2->isHidden();
}

void TForm2::domaineChange() {
    const QString texte = EditDomaine->text();
    const qsizetype arobase = texte.indexOf(u'@');
    if (arobase >= 0) {
        EditDomaine->setText(texte.mid(arobase + 1)); // rappelle ce gestionnaire
        return;
    }
    // An address can be added only once a domain is given.
    EditAdresseExcl->setEnabled(!texte.isEmpty());
    adresseChange();
    activerRegles();
    for (QRadioButton* radio : {RB1MemeDomaine, RB2MemeDomaine})
        radio->setText(ChaineQ(2014) + texte);
}

void TForm2::adresseChange() {
    const bool actif = EditAdresseExcl->isEnabled() && !EditAdresseExcl->text().isEmpty();
    BitBtn1->setEnabled(actif);
    // Tant que l'ajout est possible, Entrée ajoute l'adresse au lieu de valider la fenêtre.
    if (mode_ != ModeEditionBoite::Suppression) BtnOk->setDefault(!actif);
}

void TForm2::activerRegles() {
    // The rules matter only when both a domain and at least one listed recipient exist.
    const bool actif = ListBoxAdresseExcl->count() > 0 && !EditDomaine->text().isEmpty();
    for (QWidget* controle : std::initializer_list<QWidget*>{ComboBoxTypeRej, Panel2, Panel3})
        controle->setEnabled(actif);
}

void TForm2::BitBtn1Click() {
    QString adresse = EditAdresseExcl->text();
    EditAdresseExcl->setFocus();
    const qsizetype arobase = adresse.indexOf(u'@');
    if (arobase >= 0) adresse = adresse.left(arobase);
    if (adresse.isEmpty()) return;
    // Comma, "@" and any blank are refused because the parts are joined with commas after the
    // domain in DestUnique.
    const std::string refus = RefusSaisie(adresse, QStringLiteral("Adresse"), QStringLiteral(", @"));
    if (!refus.empty()) {
        refuserTexte(refus, EditAdresseExcl);
        return;
    }
    // An exact, case-sensitive duplicate only beeps and is not added.
    if (!ListBoxAdresseExcl->findItems(adresse, Qt::MatchFixedString | Qt::MatchCaseSensitive).isEmpty()) {
        QApplication::beep();
        return;
    }
    ListBoxAdresseExcl->addItem(adresse);
    EditAdresseExcl->clear();
    activerRegles();
}

void TForm2::BitBtn2Click() {
    const QList<QListWidgetItem*> choix = ListBoxAdresseExcl->selectedItems();
    if (choix.isEmpty()) return;
    // The removed entry goes back into the address zone so it can be edited and added again; only
    // the first selected entry is removed.
    EditAdresseExcl->setText(choix.first()->text());
    // Deleting the item also removes it from the list widget.
    delete choix.first();
    activerRegles();
    BitBtn2->setEnabled(false);
}

// Au moins une des deux règles reste cochée : décocher la dernière coche l'autre.
void TForm2::regleCliquee(QCheckBox* cliquee) {
    // Runs only from user clicks, so a filled pair of unticked rules is not corrected here.
    if (CheckBoxExcl1->isChecked() || CheckBoxExcl2->isChecked()) return;
    (cliquee == CheckBoxExcl1 ? CheckBoxExcl2 : CheckBoxExcl1)->setChecked(true);
}

// Trois choix de sécurité : aucun, TLS implicite (SSL, port 995) ou STLS (port 110) ; les deux
// cases s'excluent.
void TForm2::CheckBoxSslClick() {
    if (CheckBoxSsl->isChecked()) {
        CheckBoxStls->setChecked(false);
        EditPortSSL->setText(QStringLiteral("995"));
        // The message text is stored with \r\n line ends, which are turned into \n for the dialog.
        avertir(ChaineQ(2019), ChaineQ(2020).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    } else {
        EditPortSSL->setText(QStringLiteral("110"));
    }
}

void TForm2::CheckBoxStlsClick() {
    if (CheckBoxStls->isChecked()) CheckBoxSsl->setChecked(false);
    // STLS uses port 110 whether it is being ticked or unticked.
    EditPortSSL->setText(QStringLiteral("110"));
}

// ---------------------------------------------------------------- clavier

// "[" et "]" ne peuvent pas être tapés dans le nom : il serait un nom de section illisible.
// Entrée dans la zone d'adresse ajoute l'adresse quand c'est possible, sans valider la fenêtre.
bool TForm2::eventFilter(QObject* objet, QEvent* evenement) {
    // Everything other than key presses goes straight to the base filter.
    if (evenement->type() != QEvent::KeyPress) return QDialog::eventFilter(objet, evenement);
    const auto* touche = static_cast<QKeyEvent*>(evenement);
    // The check is on the produced text, so it catches the brackets whatever the keyboard layout.
    if (objet == EditLibelleBoite &&
        (touche->text() == QStringLiteral("[") || touche->text() == QStringLiteral("]"))) {
        QApplication::beep();
        return true;
    }
    const bool entree = touche->key() == Qt::Key_Return || touche->key() == Qt::Key_Enter;
    // When the add button is disabled, Enter goes on to the dialog and its default button.
    if (objet == EditAdresseExcl && entree && BitBtn1->isEnabled()) {
        BitBtn1Click();
        return true;
    }
    return QDialog::eventFilter(objet, evenement);
}

void TForm2::keyPressEvent(QKeyEvent* evenement) {
    // F1 opens help exactly like the help button.
    if (evenement->key() == Qt::Key_F1) {
        if (SurAide) SurAide();
        return;
    }
    QDialog::keyPressEvent(evenement);
}

// ---------------------------------------------------------------- validation

void TForm2::avertir(const QString& titre, const QString& texte) {
    // The Avertir callback, when set, replaces the message box.
    if (Avertir)
        Avertir(titre, texte);
    else
        QMessageBox::warning(this, titre, texte);
}

bool TForm2::refuser(int texte, int titre, QWidget* focus) {
    // Always returns false, so callers can return its result as a failed check.
    return refuserTexte(Chaine(texte), focus, titre);
}

bool TForm2::refuserTexte(const std::string& texte, QWidget* focus, int titre) {
    avertir(ChaineQ(titre), depuisCp1252(texte));
    if (focus) {
        // A field inside the hidden advanced part is shown first, otherwise it could not take the
        // focus.
        if (GroupBox2->isAncestorOf(focus) && !AvanceVisible()) basculerAvance(true);
        focus->setFocus();
    }
    return false;
}

void TForm2::BtnOkClick() {
    if (mode_ == ModeEditionBoite::Suppression) {
        // Without a callback deletion is accepted; the callback receives the label from opening
        // time.
        if (!SurSupprimer || SurSupprimer(libelleOuverture_)) accept();
        return;
    }
    if (!verifier()) return;
    ParametresBoite valeurs = Valeurs();
    garderJetonOAuth(valeurs);
    const bool fait = mode_ == ModeEditionBoite::Creation
                          ? (!SurCreer || SurCreer(valeurs))
                          : (!SurModifier || SurModifier(libelleOuverture_, valeurs));
    if (fait) accept();
}

// Les contrôles de OK, dans l'ordre ; chaque refus garde la fenêtre ouverte.
bool TForm2::verifier() {
    const std::string libelle = versCp1252(EditLibelleBoite->text());
    // The reserved name is refused in any letter case.
    if (AnsiLowerCase(libelle) == "tessaron") return refuser(2018, 2005, EditLibelleBoite);
    for (const std::string& existant : LibellesBoites ? LibellesBoites() : std::vector<std::string>{}) {
        // The comparison is skipped when the label has not changed since opening, so a box is
        // never found to clash with its own entry.
        if (libelle == libelleOuverture_ || !MemeTexteSansCasse(libelle, existant)) continue;
        refuserTexte(Chaine(2003) + libelle + Chaine(2004), nullptr);
        // On a clash the label goes back to its opening value, selected for retyping.
        EditLibelleBoite->setText(depuisCp1252(libelleOuverture_));
        EditLibelleBoite->selectAll();
        EditLibelleBoite->setFocus();
        return false;
    }
    // Password and confirmation must match before the empty-field check.
    if (Edit3->text() != Edit4->text()) return refuser(2006, 2005, Edit3);
    // Une boîte authentifiée par OAuth 2.0 n'a pas de mot de passe.
    const bool sansPasse = OAuth->OAuthChoisi();
    // Every listed zone must be filled, except the two password zones when OAuth is chosen.
    for (const QLineEdit* zone : {EditLibelleBoite, Edit1, Edit2, Edit3, Edit4, Edit5})
        if (zone->text().isEmpty() && !(sansPasse && (zone == Edit3 || zone == Edit4)))
            return refuser(2007, 2005, nullptr);
    // The checks short-circuit, so only the first failure shows its message.
    return verifierChamps() && verifierNombres() && verifierDestinataires() && verifierOAuth();
}

// Ce que le fichier de paramètres et le serveur doivent recevoir tel quel.
bool TForm2::verifierChamps() {
    // The server forbids blanks; the trusted authentication server forbids blanks and semicolons;
    // the other fields only take the common checks.
    const struct {
        QLineEdit* zone;
        const char* nom;
        const char* interdits;
    } champs[] = {{EditLibelleBoite, "Libellé", ""},
                  {Edit1, "Serveur POP3", " "},
                  {Edit2, "Identifiant de messagerie", ""},
                  {Edit3, "Mot de Passe", ""},
                  {EditAuthServId, "Serveur d'authentification de confiance", " ;"}};
    for (const auto& c : champs) {
        const std::string refus =
            RefusSaisie(c.zone->text(), QString::fromUtf8(c.nom), QString::fromUtf8(c.interdits));
        if (!refus.empty()) return refuserTexte(refus, c.zone);
    }
    const std::string refusLibelle = RefusLibelleBoite(versCp1252(EditLibelleBoite->text()));
    if (!refusLibelle.empty()) return refuserTexte(refusLibelle, EditLibelleBoite);
    // The optional callback decides whether the password can be stored.
    if (PasseEnregistrable && !PasseEnregistrable(versCp1252(Edit3->text())))
        return refuser(90657, 2005, Edit3);
    return true;
}

bool TForm2::verifierNombres() {
    const std::optional<long> intervalle = entier(Edit5->text());
    if (!intervalle) return refuser(2008, 2005, Edit5);
    // With a 32-bit int the maximum is 2147483 seconds, whose milliseconds still fit; 0 means no
    // polling.
    if (*intervalle < 0 || *intervalle > kIntervalleMax) return refuser(90653, 2005, Edit5);
    const std::optional<long> port = entier(EditPortSSL->text());
    // A missing, malformed or out-of-range port all give the same refusal.
    if (!port || *port < 1 || *port > 65535) return refuser(90654, 2005, EditPortSSL);
    return true;
}

bool TForm2::verifierDestinataires() {
    const bool domaine = !EditDomaine->text().isEmpty();
    const bool liste = ListBoxAdresseExcl->count() > 0;
    // Domain and recipient list go together: one without the other is refused.
    if (domaine && !liste) return refuser(2017, 1076, EditAdresseExcl);
    if (!domaine && liste) return refuser(2016, 1076, EditDomaine);
    const std::string refus =
        RefusSaisie(EditDomaine->text(), QStringLiteral("Domaine"), QStringLiteral(", @"));
    if (!refus.empty()) return refuserTexte(refus, EditDomaine, 1076);
    return true;
}

ParametresBoite TForm2::Valeurs() const {
    ParametresBoite p;
    p.OAuth = oauth_;
    completerOAuth(p.OAuth);
    p.Label = versCp1252(EditLibelleBoite->text());
    p.Pop3Mail = versCp1252(Edit1->text());
    p.Pop3ID = versCp1252(Edit2->text());
    p.PasseClair = versCp1252(Edit3->text());
    p.Intervalle = static_cast<int>(entier(Edit5->text()).value_or(0));
    // The fallbacks apply only to unparsable text, which verifier refuses before OK reaches here.
    p.Port = static_cast<int>(entier(EditPortSSL->text()).value_or(110));
    p.Demarrage = CheckBox1->isChecked();
    p.Apop = CheckBoxAPOP->isChecked();
    p.AppliqueRejets = CheckBoxAppliqueRejets->isChecked();
    p.Ssl = CheckBoxSsl->isChecked();
    // STLS is stored only when SSL is off, as remplir reads it back.
    p.Stls = CheckBoxStls->isChecked() && !p.Ssl;
    std::vector<std::string> parties;
    for (int i = 0; i < ListBoxAdresseExcl->count(); ++i)
        parties.push_back(versCp1252(ListBoxAdresseExcl->item(i)->text()));
    p.DestUnique = ConstruireDestUnique(versCp1252(EditDomaine->text()), parties);
    p.TypeRejet = ComboBoxTypeRej->currentIndex();
    p.AuthServId = versCp1252(EditAuthServId->text().trimmed());
    p.NatureRejet = (CheckBoxExcl1->isChecked() ? 1 : 0) + (RB1AutreDomaine->isChecked() ? 2 : 0) +
                    (CheckBoxExcl2->isChecked() ? 4 : 0) + (RB2AutreDomaine->isChecked() ? 8 : 0);
    return p;
}
