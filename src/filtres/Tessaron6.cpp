/*
 * Builds and runs the modal dialog that creates or edits one filter: its pattern, mode, action,
 * reply, inclusion, header field and reject-or-friend choice, with a live test of the pattern
 * against a sample string. ReglerOnglet, ReglerDelai and ReglerTitres adjust the dialog, Appliquer
 * fills the controls from a ChoixEditeur and Choix reads them back. Every change to the pattern,
 * sample or mode goes through Tester, which shows the mode mark and colours the sample by whether
 * the pattern matches it, while appliquerEtats enables and colours groups from the
 * reject-or-friend and action choices. accept runs ValiderMotif, and outside effects go through
 * the replaceable callbacks Bip, Message, SurAide, SurJokers and SurDefaut.
 */
#include "Tessaron6.h"

#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"
#include "donnees/FichierIni.h"
#include "donnees/ParametresGlobaux.h"
#include "moteur/filtrage/Correspondance.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>
#include <algorithm>

namespace {

// Longueur maximale d'un motif : avec sa marque et les autres colonnes, la ligne du fichier
// reste sous la limite de lecture des listes (1021 caractères).
constexpr int kLongueurMaxMotif = 1000;

// Blue and fuchsia colour a link at rest and under the mouse; strong and pale red or green mark
// the chosen and unchosen reject and friend options; green or red show the Oui/Non result and the
// sample background.
const QColor kBleuLien(0, 0, 255);
const QColor kFuchsiaLien(255, 0, 255);
const QColor kRejetChoisi(255, 160, 160);
const QColor kRejetPale(255, 224, 224);
const QColor kAmiChoisi(160, 255, 160);
const QColor kAmiPale(224, 255, 224);
const QColor kOui(0, 128, 0);
const QColor kNon(255, 0, 0);
const QColor kEchantillonOui(128, 255, 128);
const QColor kEchantillonNon(255, 128, 128);

void colorer(QWidget* widget, QPalette::ColorRole role, const QColor& couleur) {
    // palette() returns a copy, so the colour is set on that copy and the whole palette put back
    // with setPalette.
    QPalette palette = widget->palette();
    palette.setColor(role, couleur);
    widget->setPalette(palette);
}

// Tout ce qui est tapé ou collé dans le motif passe en minuscules.
class ValidateurMinuscules : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& texte, int&) const override {
        // Lowercases the text in place and always answers Acceptable, so nothing typed is refused,
        // only changed.
        texte = texte.toLower();
        return Acceptable;
    }
};

// Lien : bleu souligné, fuchsia sous la souris ; un clic gauche appelle SurClic.
class Lien : public QLabel {
public:
    Lien(const QString& texte, QWidget* parent) : QLabel(texte, parent) {
        // Plain text keeps markup characters literal; the Maximum horizontal policy keeps the
        // label no wider than its text, so with the right alignment used below the clickable area
        // sits just under the text.
        setTextFormat(Qt::PlainText);
        QFont police = font();
        police.setUnderline(true);
        setFont(police);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        colorer(this, QPalette::WindowText, kBleuLien);
    }
    std::function<void()> SurClic;

protected:
    void enterEvent(QEnterEvent* evenement) override {
        colorer(this, QPalette::WindowText, kFuchsiaLien);
        QLabel::enterEvent(evenement);
    }
    void leaveEvent(QEvent* evenement) override {
        colorer(this, QPalette::WindowText, kBleuLien);
        QLabel::leaveEvent(evenement);
    }
    void mouseReleaseEvent(QMouseEvent* evenement) override {
        QLabel::mouseReleaseEvent(evenement);
        // The click fires only when the left button is released inside the label, so pressing and
        // dragging off cancels it; without SurClic nothing happens.
        if (evenement->button() == Qt::LeftButton && rect().contains(evenement->position().toPoint()) &&
            SurClic)
            SurClic();
    }
};

// Forme aux coins arrondis peinte de la couleur Window de sa palette, sous un bouton d'option.
class FormeArrondie : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter peintre(this);
        peintre.setRenderHint(QPainter::Antialiasing);
        peintre.setPen(Qt::NoPen);
        peintre.setBrush(palette().color(QPalette::Window));
        // The half-pixel inset keeps the antialiased edge inside the widget so the rounded corners
        // (radius 10) are not clipped.
        peintre.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
};

// Le bouton d'option et sa forme prennent la même couleur.
void colorerOption(QWidget* forme, QRadioButton* bouton, const QColor& couleur) {
    // Window and Button roles are set on both the shape and the button, so the button's filled
    // background blends into the shape around it; update repaints the shape with its new Window
    // colour.
    for (QWidget* widget : {forme, static_cast<QWidget*>(bouton)}) {
        colorer(widget, QPalette::Window, couleur);
        colorer(widget, QPalette::Button, couleur);
    }
    forme->update();
}

QRadioButton* ajouterChoix(QButtonGroup* groupe, QWidget* parent, const QString& texte, int id) {
    auto* bouton = new QRadioButton(texte, parent);
    groupe->addButton(bouton, id);
    return bouton;
}

// Un groupe titré de boutons d'option les uns sous les autres, numérotés depuis 0.
QGroupBox* groupeDeChoix(QWidget* parent, const QString& titre, const QStringList& textes,
                         QButtonGroup*& groupe) {
    auto* cadre = new QGroupBox(titre, parent);
    auto* colonne = new QVBoxLayout(cadre);
    colonne->setSpacing(2);
    // The button group is a child of the frame, which owns it; ids follow the order of `textes`,
    // starting at 0.
    groupe = new QButtonGroup(cadre);
    for (int i = 0; i < textes.size(); ++i)
        colonne->addWidget(ajouterChoix(groupe, cadre, textes[i], i));
    return cadre;
}

// Coche le bouton `id` ; un id sans bouton ne laisse aucun bouton coché.
void cocher(QButtonGroup* groupe, int id) {
    if (QAbstractButton* bouton = groupe->button(id)) {
        bouton->setChecked(true);
        return;
    }
    // In an exclusive group a checked button cannot be unchecked on its own, so exclusivity is
    // lifted for the uncheck and restored; afterwards checkedId returns -1, as after
    // cocher(reponses_, -1).
    groupe->setExclusive(false);
    if (QAbstractButton* coche = groupe->checkedButton()) coche->setChecked(false);
    groupe->setExclusive(true);
}

QRadioButton* bouton(const QButtonGroup* groupe, int id) {
    // Null when the group has no button with this id.
    return qobject_cast<QRadioButton*>(groupe->button(id));
}

// Textes des modes sur chaque onglet ; les exemples sont libres.
QStringList textesModes(int onglet) {
    // Two, three and four texts, one per mode each tab offers; their count sets how many mode
    // buttons disposerModes shows, and & marks each shortcut letter.
    switch (onglet) {
    case kOngletExpediteurs:
        return {QStringLiteral("&Exact ( ex: jean.dupont@exemple.fr ou jean.*@exemple.fr)"),
                QStringLiteral("&Partiel ( ex: @exemple.fr ou promotion)")};
    case kOngletDestinataires:
        return {QStringLiteral("&Exact ( ex: jean.dupont@exemple.fr)"),
                QStringLiteral("&Partiel ( ex: albert)"),
                QStringLiteral("Mo&ts multiples (ex: list mailing)")};
    default:
        return {QStringLiteral("&Exact"), QStringLiteral("&Partiel"), QStringLiteral("Mo&ts multiples"),
                QStringLiteral("Partiel &Mot seulement")};
    }
}

QString texteAction(int index, int delai) {
    // Only the two "ask" actions, indexes 1 and 2, carry the delay; every index other than 0, 1
    // and 2 gets the count-only text.
    switch (index) {
    case 0:
        return QStringLiteral("&Rejeter d'office sans rien demander");
    case 1:
        return QStringLiteral("Demander mais &détruire si pas d'action pendant %1 sec.").arg(delai);
    case 2:
        return QStringLiteral("Demander mais &garder si pas d'action pendant %1 sec.").arg(delai);
    default:
        return QStringLiteral("Comp&tabiliser seulement (pas de rejet)");
    }
}

} // namespace

TForm6::TForm6(const ContexteCorrespondance& correspondance, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      correspondance_(correspondance) {
    // Bip and Message get working defaults that can be replaced; the window flags keep the dialog
    // above other windows with a close button.
    Bip = [] { QApplication::beep(); };
    Message = [this](QMessageBox::Icon icone, const QString& texte) { afficher(icone, texte); };
    setModal(true);
    setWindowTitle(QStringLiteral("Tessaron - Créer un filtre"));

    // Sections are built top to bottom in the order they appear.
    auto* colonne = new QVBoxLayout(this);
    construireMotif(colonne);
    construireModes(colonne);
    construireActions(colonne);
    construireReponse(colonne);
    construireChamp(colonne);
    construireRejetAmi(colonne);
    construireTest(colonne);
    construireBoutons(colonne);

    // The tab is set first so Appliquer finds the mode texts laid out and the field group shown or
    // hidden; the default ChoixEditeur gives a complete starting state.
    ReglerOnglet(kOngletExpediteurs);
    Appliquer(ChoixEditeur{});

    // Les changements ne relancent le test qu'une fois tous les contrôles en place.
    connect(motif_, &QLineEdit::textChanged, this, [this] { Tester(Origine::Motif); });
    connect(echantillon_, &QLineEdit::textChanged, this, [this] { Tester(Origine::Echantillon); });
    // idToggled also fires for the button being unchecked; only the checked one runs the test, so
    // a mode change tests once.
    connect(modes_, &QButtonGroup::idToggled, this, [this](int, bool coche) {
        if (coche) Tester(Origine::Mode);
    });
    // idClicked is emitted on clicks, not by setChecked, so cocher in Appliquer does not run
    // ActionClick.
    connect(actions_, &QButtonGroup::idClicked, this, &TForm6::ActionClick);
    // Choosing a reply re-evaluates whether the inclusion group is enabled.
    connect(reponses_, &QButtonGroup::idClicked, this, [this] { appliquerEtats(); });
    connect(rejeter_, &QRadioButton::clicked, this, &TForm6::RejetAmiClick);
    connect(ami_, &QRadioButton::clicked, this, &TForm6::RejetAmiClick);
}

TForm6::~TForm6() = default;

// ---------------------------------------------------------------- construction

void TForm6::construireMotif(QVBoxLayout* colonne) {
    etiquetteMotif_ = new QLabel(this);
    marque_ = new QLineEdit(this);
    // The mark box only displays the mark that Tester writes; without focus it is skipped by Tab,
    // and its width fits two wide characters plus a margin.
    marque_->setReadOnly(true);
    marque_->setFocusPolicy(Qt::NoFocus);
    marque_->setAlignment(Qt::AlignCenter);
    marque_->setFixedWidth(marque_->fontMetrics().horizontalAdvance(QStringLiteral("MM")) + 10);
    motif_ = new QLineEdit(this);
    motif_->setMaxLength(kLongueurMaxMotif);
    // The validator is parented to the line edit, which deletes it.
    motif_->setValidator(new ValidateurMinuscules(motif_));
    motif_->setMinimumWidth(360);
    // The label's text comes later through ReglerTitres; the buddy makes its shortcut letter focus
    // the pattern.
    etiquetteMotif_->setBuddy(motif_);

    // Sans rappel (gestionnaire des jokers perso absent), le bouton fait seulement entendre un bip.
    btnJokers_ = new QToolButton(this);
    btnJokers_->setText(QStringLiteral("*?"));
    btnJokers_->setToolTip(QStringLiteral("Gestion des jokers perso"));
    connect(btnJokers_, &QToolButton::clicked, this, [this] {
        if (!SurJokers) {
            if (Bip) Bip();
            return;
        }
        SurJokers();
        Tester(Origine::Activation); // les jokers ont pu changer
    });

    // The link opens the "jokers" help page through SurAide and does nothing when SurAide is
    // unset.
    auto* lien = new Lien(QStringLiteral("Aide spécifique sur le fonctionnement des jokers"), this);
    lien->SurClic = [this] {
        if (SurAide) SurAide("jokers");
    };
    lienJokers_ = lien;

    auto* ligne = new QHBoxLayout;
    ligne->setSpacing(2);
    ligne->addWidget(marque_);
    ligne->addWidget(motif_, 1);
    ligne->addWidget(btnJokers_);
    colonne->addWidget(etiquetteMotif_);
    colonne->addLayout(ligne);
    colonne->addWidget(lienJokers_, 0, Qt::AlignRight);
}

void TForm6::construireModes(QVBoxLayout* colonne) {
    groupeModes_ = new QGroupBox(QStringLiteral("Mode de filtrage"), this);
    grilleModes_ = new QGridLayout(groupeModes_);
    grilleModes_->setVerticalSpacing(2);
    modes_ = new QButtonGroup(groupeModes_);
    // All kNbModes buttons exist from the start with empty texts; disposerModes gives them texts
    // and places for the current tab.
    for (int i = 0; i < kNbModes; ++i) {
        QRadioButton* b = ajouterChoix(modes_, groupeModes_, QString(), i);
        // Quand le groupe perd le focus, le test est refait sans reprendre le focus au contrôle
        // qui le reçoit.
        b->installEventFilter(this);
    }
    colonne->addWidget(groupeModes_);
}

void TForm6::construireActions(QVBoxLayout* colonne) {
    QStringList textes;
    for (int i = 0; i < kNbActions; ++i)
        textes << texteAction(i, delai_);
    groupeActions_ =
        groupeDeChoix(this, QStringLiteral("Action à effectuer si le message correspond"), textes, actions_);
    colonne->addWidget(groupeActions_);
}

void TForm6::construireReponse(QVBoxLayout* colonne) {
    groupeReponse_ = new QGroupBox(QStringLiteral("Réponse à l'expéditeur d'un message rejeté"), this);
    // Reply ids 0 to 3 follow the reply letters of the filter lines, 0 meaning no reply; inclusion
    // ids 0 to 3 follow the inclusion letters, 0 meaning nothing included.
    groupeExecuter_ =
        groupeDeChoix(groupeReponse_, QStringLiteral("Exécuter lors du rejet"),
                      {QStringLiteral("&Ne pas répondre"), QStringLiteral("Répondre c&omme Postmaster"),
                       QStringLiteral("Répondre a&vec l'adr. de réception (Déconseillé!)"),
                       QStringLiteral("Répondre avec l'adresse &spécifique")},
                      reponses_);
    groupeInclure_ = groupeDeChoix(groupeReponse_, QStringLiteral("Inclure dans le corps de la réponse"),
                                   {QStringLiteral("Ne rien inclure"),
                                    QStringLiteral("Inclure le destinataire princip&al"),
                                    QStringLiteral("Inclure le destinataire en &copie"),
                                    QStringLiteral("Inclure les deu&x destinataires")},
                                   inclusions_);

    auto* lien = new Lien(QStringLiteral("Explications à propos des options de réponse"), groupeReponse_);
    lien->SurClic = [this] {
        // The text breaks lines with lone \r, which afficher turns into \n before showing it.
        if (Message)
            Message(QMessageBox::Information,
                    QStringLiteral(
                        "Ces paramètres nécéssitent que les options de l'onglet\r\"Réponse\" aient été "
                        "renseignées, en particulier\rles paramètres SMTP et l'adresse correspondant à\r"
                        "l'option \"Répondre avec l'adresse spécifique\""));
    };
    lienReponse_ = lien;

    auto* grille = new QGridLayout(groupeReponse_);
    grille->addWidget(groupeExecuter_, 0, 0);
    grille->addWidget(groupeInclure_, 0, 1);
    // The explanation link spans both columns, aligned right under them.
    grille->addWidget(lienReponse_, 1, 0, 1, 2, Qt::AlignRight);
    colonne->addWidget(groupeReponse_);
}

void TForm6::construireChamp(QVBoxLayout* colonne) {
    // Ids 0 to 2 follow the field letters A, C and L used when a line is written.
    groupeChamp_ = groupeDeChoix(this, QStringLiteral("Champ de l'en-tête du message à tester"),
                                 {QStringLiteral("Champ \"&A\" (destinataire principal)"),
                                  QStringLiteral("Champ \"&Cc\" (destinataire en copie)"),
                                  QStringLiteral("&L'un ou l'autre champ")},
                                 champs_);
    colonne->addWidget(groupeChamp_);
}

void TForm6::construireRejetAmi(QVBoxLayout* colonne) {
    // Each radio button sits centred on its own rounded shape; autoFillBackground makes it paint
    // its Window colour so it merges with the shape.
    const auto option = [this](const QString& texte, QWidget*& forme) {
        forme = new FormeArrondie(this);
        auto* bouton = new QRadioButton(texte, forme);
        bouton->setAutoFillBackground(true);
        auto* disposition = new QHBoxLayout(forme);
        disposition->setContentsMargins(14, 6, 14, 6);
        disposition->addWidget(bouton, 0, Qt::AlignCenter);
        return bouton;
    };
    rejeter_ = option(QStringLiteral("Rejeter (spam)"), formeRejeter_);
    ami_ = option(QStringLiteral("Accepter (ami)"), formeAmi_);
    // Les deux boutons sont sur deux formes distinctes : un groupe les rend exclusifs.
    auto* groupe = new QButtonGroup(this);
    groupe->addButton(rejeter_);
    groupe->addButton(ami_);

    auto* ligne = new QHBoxLayout;
    ligne->addStretch(1);
    ligne->addWidget(formeRejeter_);
    ligne->addSpacing(20);
    ligne->addWidget(formeAmi_);
    ligne->addStretch(1);
    colonne->addLayout(ligne);
}

void TForm6::construireTest(QVBoxLayout* colonne) {
    auto* groupe = new QGroupBox(QStringLiteral("Le filtre correspond-il à la chaine ci-dessous ?"), this);
    echantillon_ = new QLineEdit(groupe);
    // The original palette is kept so an empty sample can get its normal colours back.
    paletteEchantillon_ = echantillon_->palette();
    indicateur_ = new QLabel(groupe);
    indicateur_->setTextFormat(Qt::PlainText);
    indicateur_->setAlignment(Qt::AlignCenter);
    // The width fits "Non" plus a margin so switching between Oui, Non and empty does not shift
    // the layout.
    indicateur_->setMinimumWidth(indicateur_->fontMetrics().horizontalAdvance(QStringLiteral("Non")) + 12);
    QFont gras = indicateur_->font();
    gras.setBold(true);
    indicateur_->setFont(gras);
    auto* ligne = new QHBoxLayout(groupe);
    ligne->addWidget(echantillon_, 1);
    ligne->addWidget(indicateur_);
    colonne->addWidget(groupe);
}

void TForm6::construireBoutons(QVBoxLayout* colonne) {
    aide_ = new QPushButton(QStringLiteral("Aide"), this);
    aide_->setToolTip(QStringLiteral("<F1> = Aide"));
    aide_->setAutoDefault(false);
    defaut_ = new QPushButton(QStringLiteral("Dé&faut"), this);
    defaut_->setToolTip(QStringLiteral(
        "Utilisera à l'avenir les options ci-dessus par défaut (rejets à la volée uniquement)"));
    defaut_->setAutoDefault(false);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    // OK is the default button for Enter; autoDefault is off on the others so focusing them does
    // not take the default role from OK.
    ok_->setDefault(true);
    annuler_ = new QPushButton(QStringLiteral("Annuler"), this);
    annuler_->setAutoDefault(false);

    auto* ligne = new QHBoxLayout;
    ligne->addWidget(aide_);
    ligne->addWidget(defaut_);
    ligne->addStretch(1);
    ligne->addWidget(ok_);
    ligne->addWidget(annuler_);
    colonne->addLayout(ligne);

    connect(aide_, &QPushButton::clicked, this, [this] {
        if (SurAide) SurAide("gestion_filtres");
    });
    connect(defaut_, &QPushButton::clicked, this, &TForm6::BtnDefautClick);
    // accept is overridden below to validate the pattern before closing.
    connect(ok_, &QPushButton::clicked, this, &TForm6::accept);
    connect(annuler_, &QPushButton::clicked, this, &TForm6::reject);
}

// Les modes de l'onglet : une colonne, deux pour les sujets (remplies l'une après l'autre).
void TForm6::disposerModes() {
    const QStringList textes = textesModes(onglet_);
    const int nombre = static_cast<int>(textes.size());
    const int colonnes = onglet_ == kOngletSujets ? 2 : 1;
    // Rows per column are rounded up: on the subjects tab four texts in two columns give 2 rows,
    // so buttons 0 and 1 fill column 0 and buttons 2 and 3 column 1.
    const int parColonne = (nombre + colonnes - 1) / colonnes;
    for (int i = 0; i < kNbModes; ++i) {
        QRadioButton* b = BoutonMode(i);
        // Each button is taken out of the grid before being placed again, and buttons the tab does
        // not use are hidden.
        grilleModes_->removeWidget(b);
        b->setVisible(i < nombre);
        if (i >= nombre) continue;
        b->setText(textes[i]);
        grilleModes_->addWidget(b, i % parColonne, i / parColonne);
    }
}

// ---------------------------------------------------------------- réglages et choix

void TForm6::ReglerOnglet(int onglet) {
    onglet_ = std::clamp(onglet, kOngletExpediteurs, kOngletDestinataires);
    // The mode is read before the buttons are laid out again, so a mode the new tab lacks falls
    // back through ModeSelonOnglet and is checked anew.
    const int mode = ModeSelonOnglet(onglet_, Mode());
    disposerModes();
    cocher(modes_, mode);
    groupeChamp_->setVisible(onglet_ == kOngletDestinataires);
    // A hidden dialog is sized in showEvent instead.
    if (isVisible()) adjustSize();
}

void TForm6::ReglerDelai(int secondes) {
    delai_ = secondes;
    // Only actions 1 and 2 mention the delay.
    for (int i : {1, 2})
        BoutonAction(i)->setText(texteAction(i, delai_));
}

void TForm6::ReglerTitres(const QString& titre, const QString& etiquette) {
    setWindowTitle(titre);
    etiquetteMotif_->setText(etiquette);
}

void TForm6::Appliquer(const ChoixEditeur& choix) {
    // Once the constructor has connected it, setText emits textChanged and the test runs here; the
    // last Tester call runs it again with the activation origin.
    motif_->setText(depuisCp1252(choix.Motif));
    echantillon_->setText(depuisCp1252(choix.Echantillon));
    // The mode is first fitted to the current tab; each id goes through cocher, so an id without a
    // button leaves its group with nothing checked.
    cocher(modes_, ModeSelonOnglet(onglet_, choix.Mode));
    cocher(actions_, choix.Action);
    cocher(reponses_, choix.Reponse);
    cocher(inclusions_, choix.Inclure);
    cocher(champs_, choix.Champ);
    (choix.Ami ? ami_ : rejeter_)->setChecked(true);
    appliquerEtats();
    Tester(Origine::Activation);
}

ChoixEditeur TForm6::Choix() const {
    ChoixEditeur choix;
    choix.Motif = versCp1252(motif_->text());
    choix.Echantillon = versCp1252(echantillon_->text());
    choix.Mode = Mode();
    // A group with nothing checked, such as after cocher with an unknown id, gives -1 here;
    // LigneDeChoix turns such values into its defaults.
    choix.Champ = champs_->checkedId();
    choix.Action = actions_->checkedId();
    choix.Reponse = reponses_->checkedId();
    choix.Inclure = inclusions_->checkedId();
    choix.Ami = Ami();
    return choix;
}

int TForm6::Mode() const {
    return modes_->checkedId();
}
bool TForm6::Ami() const {
    return ami_->isChecked();
}

QRadioButton* TForm6::BoutonMode(int index) const {
    // Each of these returns null for an index without a button.
    return bouton(modes_, index);
}
QRadioButton* TForm6::BoutonAction(int index) const {
    return bouton(actions_, index);
}
QRadioButton* TForm6::BoutonReponse(int index) const {
    return bouton(reponses_, index);
}
QRadioButton* TForm6::BoutonInclure(int index) const {
    return bouton(inclusions_, index);
}
QRadioButton* TForm6::BoutonChamp(int index) const {
    return bouton(champs_, index);
}

// ---------------------------------------------------------------- états et test immédiat

void TForm6::appliquerEtats() {
    const bool ami = Ami();
    // Friend disables the actions; replies need a rejecting action other than count-only, and
    // inclusions also need a reply above 0, so -1 or "no reply" disables them. The chosen option
    // gets the strong colour, the other the pale one.
    const bool repondre = !ami && actions_->checkedId() != kActionComptabiliser;
    groupeActions_->setEnabled(!ami);
    groupeExecuter_->setEnabled(repondre);
    groupeInclure_->setEnabled(repondre && reponses_->checkedId() > 0);
    colorerOption(formeRejeter_, rejeter_, ami ? kRejetPale : kRejetChoisi);
    colorerOption(formeAmi_, ami_, ami ? kAmiChoisi : kAmiPale);
}

void TForm6::RejetAmiClick() {
    appliquerEtats();
}

// "Comptabiliser seulement" ne rejette rien : pas de réponse, rien à inclure.
void TForm6::ActionClick(int index) {
    if (index == kActionComptabiliser) {
        // The groups are reset before appliquerEtats disables them, so Choix reads 0 rather than a
        // stale reply.
        cocher(reponses_, 0);
        cocher(inclusions_, 0);
    }
    appliquerEtats();
}

void TForm6::Tester(Origine origine) {
    const int mode = Mode();
    const std::string marque = MarqueDuMode(mode);
    // The mark box always shows the mark of the checked mode, empty for exact.
    marque_->setText(depuisCp1252(marque));
    const QString motif = motif_->text();
    // OK stays disabled while the pattern is empty, and accept refuses an empty pattern too.
    ok_->setEnabled(!motif.isEmpty());

    const QString echantillon = echantillon_->text();
    // An empty sample gets back the saved palette and loses its Oui/Non.
    if (echantillon.isEmpty()) {
        echantillon_->setPalette(paletteEchantillon_);
        indicateur_->clear();
    } else {
        const std::string complet = marque + versCp1252(motif);
        const std::string texte = versCp1252(echantillon);
        // The test uses the pattern with its mark, as stored in a line; multiple-words mode also
        // tries CorrespondMotsMultiples, and an empty pattern never matches.
        const bool oui =
            !motif.isEmpty() &&
            (Correspond(correspondance_, complet, texte) ||
             (mode == ModeMotsMultiples && CorrespondMotsMultiples(correspondance_, complet, texte)));
        indicateur_->setText(oui ? QStringLiteral("Oui") : QStringLiteral("Non"));
        colorer(indicateur_, QPalette::WindowText, oui ? kOui : kNon);
        QPalette palette = paletteEchantillon_;
        palette.setColor(QPalette::Base, oui ? kEchantillonOui : kEchantillonNon);
        echantillon_->setPalette(palette);
    }

    // While the sample is typed or a mode button loses focus, focus stays where it is; otherwise
    // it returns to the pattern.
    if (origine == Origine::Echantillon || origine == Origine::SortieModes) return;
    motif_->setFocus();
    // For every origin but the pattern itself the cursor goes to the end without selecting; while
    // the user types in the pattern the cursor is left in place.
    if (origine != Origine::Motif) motif_->end(false);
}

bool TForm6::eventFilter(QObject* objet, QEvent* evenement) {
    const auto* b = qobject_cast<QAbstractButton*>(objet);
    // Mode buttons have this filter installed; losing focus reruns the test with SortieModes so
    // focus is not pulled back, and the event is passed on unchanged.
    if (evenement->type() == QEvent::FocusOut && b && b->group() == modes_) Tester(Origine::SortieModes);
    return QDialog::eventFilter(objet, evenement);
}

// ---------------------------------------------------------------- fermeture, défaut, activation

void TForm6::accept() {
    const std::string motif = versCp1252(motif_->text());
    // OK est grisé sans motif ; l'éditeur reste ouvert de toute façon.
    if (motif.empty()) return;
    const ValidationMotif validation = ValiderMotif(motif, Mode());
    // The normalised text is written back even on refusal, so the user sees the text that was
    // checked.
    if (validation.Motif != motif) motif_->setText(depuisCp1252(validation.Motif));
    // A refusal beeps, shows its message and leaves the dialog open; only a valid pattern closes
    // it.
    if (validation.Refus != RefusMotif::Aucun) {
        if (Bip) Bip();
        if (Message) Message(QMessageBox::Warning, depuisCp1252(MessageRefus(validation.Refus)));
        return;
    }
    QDialog::accept();
}

void TForm6::BtnDefautClick() {
    // Stores mode, action, reply and inclusion as defaults; the field and reject-or-friend choice
    // are not written.
    const ChoixEditeur choix = Choix();
    // Without ini_ nothing is written, yet SurDefaut and the confirmation still run.
    if (ini_) {
        LotEcritures lot(*ini_);
        ini_->EcrireEntier(kSectionGlobale, "TypeRejet", choix.Mode);
        ini_->EcrireEntier(kSectionGlobale, "AvantRejet", choix.Action);
        ini_->EcrireEntier(kSectionGlobale, "ReponseRejet", choix.Reponse);
        ini_->EcrireEntier(kSectionGlobale, "ReponseInclure", choix.Inclure);
        // If the batch cannot finish, the error shows string 90003 followed by the file path, and
        // SurDefaut is skipped.
        if (!lot.Terminer()) {
            if (Bip) Bip();
            if (Message) Message(QMessageBox::Critical, ChaineQ(90003) + ini_->chemin());
            return;
        }
    }
    if (SurDefaut) SurDefaut(choix);
    if (Message)
        Message(
            QMessageBox::Information,
            QStringLiteral("Les valeurs par défaut pour la création de rejets ont bien été enregistrées"));
}

void TForm6::afficher(QMessageBox::Icon icone, const QString& texte) {
    QString affiche = texte;
    // CRLF is replaced before lone CR so that one break does not become two.
    affiche.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    // The box is parented to the dialog only while it is visible, otherwise to the dialog's
    // parent.
    QMessageBox boite(icone, QStringLiteral("Tessaron"), affiche, QMessageBox::Ok,
                      isVisible() ? this : parentWidget());
    boite.exec();
}

void TForm6::showEvent(QShowEvent* evenement) {
    // Only a show made by the program resizes and recentres the dialog; a spontaneous show from
    // the window system, such as restoring a minimised window, keeps its place.
    if (!evenement->spontaneous()) {
        adjustSize();
        const QWidget* mere = parentWidget() ? parentWidget()->window() : nullptr;
        QRect cadre;
        // The dialog is centred on the parent's window when that is visible, otherwise on the
        // available area of its screen.
        if (mere && mere->isVisible())
            cadre = mere->frameGeometry();
        else if (const QScreen* ecran = screen())
            cadre = ecran->availableGeometry();
        if (cadre.isValid()) {
            QPoint coin = cadre.center() - rect().center();
            // Centré sur la fenêtre principale, mais jamais hors de l'écran (titre compris).
            if (const QScreen* ecran = screen()) {
                const QRect utile = ecran->availableGeometry();
                // std::max keeps the upper bound at least the lower one, so a dialog wider than
                // the screen is pinned to its left edge; with a usable area 0 to 1919 and a width
                // of 600, an x of 1500 becomes 1319.
                coin.setX(
                    std::clamp(coin.x(), utile.left(), std::max(utile.left(), utile.right() - width())));
                coin.setY(
                    std::clamp(coin.y(), utile.top(), std::max(utile.top(), utile.bottom() - height())));
            }
            move(coin);
        }
    }
    // The base class runs first; states and the test, which moves focus to the pattern, follow
    // only for a program-made show.
    QDialog::showEvent(evenement);
    if (evenement->spontaneous()) return;
    appliquerEtats();
    Tester(Origine::Activation);
}

void TForm6::keyPressEvent(QKeyEvent* evenement) {
    // F1 without modifiers opens the same help page as the Aide button; every other key goes to
    // QDialog, which handles Escape and Enter.
    if (evenement->key() == Qt::Key_F1 && evenement->modifiers() == Qt::NoModifier) {
        if (SurAide) SurAide("gestion_filtres");
        return;
    }
    QDialog::keyPressEvent(evenement);
}
