/*
 * Builds the About dialog as one fixed-size column, filled by five builders in a set order:
 * header, help and donation links, the mailing-list note, the data folder and the close button.
 * Clickable texts are EtiquetteLien labels made by ajouterLien, which routes their clicks to
 * LienClick and records them in liens_. LienClick calls the replaceable OuvrirLien and then
 * accepts the dialog, so following a link always closes it. On each show, showEvent resets the
 * link colours and centres the box on its screen.
 */
#include "Tessaron4.h"

#include "Logo.h"
#include "donnees/Chaines.h"
#include "moteur/contexte/EtatProgramme.h"

#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QEnterEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Textes de la table.
constexpr int kFormatDate = 4007;
// Read by AdresseDon, so the donation page comes from the text table and not from the header's
// address constants.
constexpr int kAdresseDon = 4008;
constexpr int kAuteur = 90600;
constexpr int kNoteListeDiffusion = 90601;
constexpr int kLibelleDossier = 90602;

// Date de sortie de cette version.
constexpr int kJourSortie = 13;
constexpr int kMoisSortie = 10;
constexpr int kAnneeSortie = 2012;

// Pixel size requested from LogoTessaron for Image1.
constexpr int kTailleLogo = 96;
// Side of the square pixmap drawn by iconeDon, and the icon size of the donation button; the
// heart's path coordinates assume this 32-pixel square.
constexpr int kTailleIconeDon = 32;
// Multiplied by the font's average character width to give the version label's minimum width,
// which in turn sets the width of the whole fixed-size box.
constexpr int kLargeurEnCaracteres = 70;

const QColor kCouleurLien(0, 0, 255);
const QColor kCouleurSurvol(255, 0, 255);

// Étiquette qui se comporte en lien : bleue et soulignée, main au survol, magenta tant que la
// souris est dessus ; un clic gauche (ou Entrée, Espace) la fait suivre.
class EtiquetteLien : public QLabel {
public:
    // An empty target gets no tooltip, and suivre then does nothing.
    EtiquetteLien(const QString& texte, QUrl cible, QWidget* parent)
        : QLabel(texte, parent), cible_(std::move(cible)) {
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignCenter);
        setCursor(Qt::PointingHandCursor);
        // Without mouse tracking, mouseMoveEvent would only arrive while a button is held, and the
        // hover colour could not come back after showEvent resets it.
        setMouseTracking(true);
        setFocusPolicy(Qt::TabFocus);
        QFont police = font();
        police.setUnderline(true);
        setFont(police);
        if (!cible_.isEmpty()) setToolTip(cible_.toString());
        Colorer(kCouleurLien);
    }

    // Set by ajouterLien; left empty on Label4, so that label never follows anything.
    std::function<void(const QUrl&)> SurClic;

    void Colorer(const QColor& couleur) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, couleur);
        setPalette(palette);
    }

protected:
    void enterEvent(QEnterEvent* evenement) override {
        Colorer(kCouleurSurvol);
        QLabel::enterEvent(evenement);
    }
    void mouseMoveEvent(QMouseEvent* evenement) override {
        Colorer(kCouleurSurvol);
        QLabel::mouseMoveEvent(evenement);
    }
    void leaveEvent(QEvent* evenement) override {
        Colorer(kCouleurLien);
        QLabel::leaveEvent(evenement);
    }
    void mouseReleaseEvent(QMouseEvent* evenement) override {
        // Following only on a left release inside the label lets a press dragged outside be
        // cancelled.
        if (evenement->button() == Qt::LeftButton && rect().contains(evenement->position().toPoint()))
            suivre();
        else
            QLabel::mouseReleaseEvent(evenement);
    }
    void keyPressEvent(QKeyEvent* evenement) override {
        const int touche = evenement->key();
        if (touche == Qt::Key_Return || touche == Qt::Key_Enter || touche == Qt::Key_Space)
            suivre();
        else
            QLabel::keyPressEvent(evenement);
    }

private:
    void suivre() {
        if (!cible_.isEmpty() && SurClic) SurClic(cible_);
    }

    QUrl cible_;
};

// Plain text so table texts containing "<" or "&" show as written; the object name lets code find
// the label by name.
QLabel* etiquette(const QString& texte, const char* nom, QWidget* parent) {
    auto* resultat = new QLabel(texte, parent);
    resultat->setObjectName(QString::fromLatin1(nom));
    resultat->setTextFormat(Qt::PlainText);
    resultat->setAlignment(Qt::AlignCenter);
    resultat->setWordWrap(true);
    return resultat;
}

// Cœur rouge du bouton des dons.
QIcon iconeDon() {
    // The path below is drawn in the kTailleIconeDon square, with the heart's point at (16, 28)
    // and its two lobes peaking near y = 5.
    QPixmap image(kTailleIconeDon, kTailleIconeDon);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath coeur;
    coeur.moveTo(16, 28);
    coeur.cubicTo(2, 18, 2, 6, 10, 5);
    coeur.cubicTo(13, 5, 15, 7, 16, 10);
    coeur.cubicTo(17, 7, 19, 5, 22, 5);
    coeur.cubicTo(30, 6, 30, 18, 16, 28);
    p.setPen(QPen(QColor(140, 0, 20), 1.5));
    p.setBrush(QColor(215, 20, 40));
    p.drawPath(coeur);
    return QIcon(image);
}

// Texte de Label2 : le crédit de l'auteur, " - ", puis la date de sortie, avec des noms de
// mois français quelle que soit la langue du système.
QString texteAuteurEtDate() {
    const QDate sortie(kAnneeSortie, kMoisSortie, kJourSortie);
    // The format string comes from the table (kFormatDate) while the locale is fixed to French, so
    // both the order of the fields and the month names stay the same on any system.
    const QString date = QLocale(QLocale::French, QLocale::France).toString(sortie, ChaineQ(kFormatDate));
    return ChaineQ(kAuteur) + QStringLiteral(" - ") + date;
}

} // namespace

// Built again from the text table on each call.
QUrl AdresseDon() {
    return QUrl(ChaineQ(kAdresseDon));
}

TApropos::TApropos(const QString& dossierDonnees, QWidget* parent) : QDialog(parent) {
    // Bord de dialogue, sans bouton dans la barre de titre : on ferme par "Fermer" ou Échap.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("A propos de Tessaron"));
    // Replaceable before the box is shown, for example to catch the URL instead of opening it.
    OuvrirLien = [](const QUrl& cible) { QDesktopServices::openUrl(cible); };

    auto* colonne = new QVBoxLayout(this);
    // The dialog takes the layout's size and cannot be resized by the user.
    colonne->setSizeConstraint(QLayout::SetFixedSize);
    construireEntete(colonne);
    construireLiens(colonne);
    construireNote(colonne);
    construireDossier(colonne, dossierDonnees);
    construireBoutons(colonne);
}

void TApropos::construireEntete(QVBoxLayout* colonne) {
    QLabel* version = etiquette(QString::fromLatin1(kVersionProgramme), "LabelVersion", this);
    QFont police = version->font();
    police.setBold(true);
    // 1.3 times the default point size, e.g. 9 pt becomes 11.7 pt.
    police.setPointSizeF(police.pointSizeF() * 1.3);
    version->setFont(police);
    // Largeur de la boîte : assez pour que les phrases ne s'empilent pas mot à mot.
    version->setMinimumWidth(fontMetrics().averageCharWidth() * kLargeurEnCaracteres);
    colonne->addWidget(version);

    auto* image1 = new QLabel(this);
    image1->setObjectName(QStringLiteral("Image1"));
    image1->setPixmap(LogoTessaron(kTailleLogo));
    image1->setAlignment(Qt::AlignCenter);
    colonne->addWidget(image1);

    colonne->addWidget(etiquette(texteAuteurEtDate(), "Label2", this));
    colonne->addWidget(ajouterLien("Label3", QString::fromLatin1(kAdresseSite), QUrl(kAdresseSite)));
}

void TApropos::construireLiens(QVBoxLayout* colonne) {
    colonne->addSpacing(8);
    colonne->addWidget(etiquette(QStringLiteral("Besoin d'aide ?  Donner votre avis ?"), "Label8", this));
    colonne->addWidget(
        ajouterLien("Label6", QStringLiteral("Accéder au Forum Tessaron"), QUrl(kAdresseForum)));
    QLabel* manuel = ajouterLien("Label7", QStringLiteral("Télécharger le manuel de référence (PDF)"),
                                 QUrl(kAdresseManuel));
    // Hidden but still created through ajouterLien, so it stays in liens_ and is recoloured on
    // each show like the other links.
    manuel->hide();
    colonne->addWidget(manuel);

    colonne->addSpacing(8);
    auto* textes = new QVBoxLayout;
    textes->addWidget(etiquette(
        QStringLiteral("Tessaron est bien un gratuiciel mais participer financièrement à son évolution même "
                       "modestement"),
        "Label9", this));
    textes->addWidget(etiquette(QStringLiteral("ou contribuer à son développement constitue une aide très "
                                               "appréciée de l'équipe de développement"),
                                "Label10", this));
    // A plain button rather than an EtiquetteLien, so it is not in liens_; it still goes through
    // LienClick and closes the box.
    auto* bitBtn1 = new QPushButton(this);
    bitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    bitBtn1->setIcon(iconeDon());
    bitBtn1->setIconSize(QSize(kTailleIconeDon, kTailleIconeDon));
    bitBtn1->setToolTip(QStringLiteral("Aider au développement d'Tessaron (CB, PayPal, chèque ou virement)"));
    bitBtn1->setAccessibleName(bitBtn1->toolTip());
    // Keeps this button from becoming the default when it has focus, so Enter still reaches
    // Fermer.
    bitBtn1->setAutoDefault(false);
    bitBtn1->setCursor(Qt::PointingHandCursor);
    connect(bitBtn1, &QPushButton::clicked, this, [this] { LienClick(AdresseDon()); });

    auto* ligne = new QHBoxLayout;
    // Stretch factor 1 gives the extra width to the two texts, while the button keeps its own
    // size.
    ligne->addLayout(textes, 1);
    ligne->addWidget(bitBtn1, 0, Qt::AlignVCenter);
    colonne->addLayout(ligne);
}

void TApropos::construireNote(QVBoxLayout* colonne) {
    auto* panel1 = new QFrame(this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    panel1->setFrameShape(QFrame::StyledPanel);
    panel1->setFrameShadow(QFrame::Sunken);
    auto* dedans = new QVBoxLayout(panel1);
    QLabel* note = etiquette(ChaineQ(kNoteListeDiffusion), "LabelNote", panel1);
    dedans->addWidget(note);
    // Lien d'abonnement sans cible : la liste n'existe plus.
    auto* label4 =
        new EtiquetteLien(QStringLiteral("Abonnement à la liste de diffusion Tessaron"), QUrl(), panel1);
    label4->setObjectName(QStringLiteral("Label4"));
    // Disabled and left out of liens_, so neither clicks nor keys reach it, and showEvent never
    // recolours it.
    label4->setEnabled(false);
    dedans->addWidget(label4);
    QLabel* label5 = etiquette(QStringLiteral("Confidentialité assurée. Aucun contact commercial ou autre."),
                               "Label5", panel1);
    label5->setEnabled(false);
    dedans->addWidget(label5);
    colonne->addSpacing(8);
    colonne->addWidget(panel1);
}

void TApropos::construireDossier(QVBoxLayout* colonne, const QString& dossierDonnees) {
    auto* libelle = new QLabel(ChaineQ(kLibelleDossier), this);
    libelle->setTextFormat(Qt::PlainText);
    // Champ en lecture seule : un long chemin défile au lieu d'élargir la boîte, et se copie.
    auto* chemin = new QLineEdit(QDir::toNativeSeparators(dossierDonnees), this);
    chemin->setObjectName(QStringLiteral("EditDossier"));
    chemin->setReadOnly(true);
    // Shows the start of a long path rather than its end.
    chemin->setCursorPosition(0);
    // If the table text carries a mnemonic, it moves focus to the path field.
    libelle->setBuddy(chemin);
    auto* ligne = new QHBoxLayout;
    ligne->addWidget(libelle);
    ligne->addWidget(chemin, 1);
    colonne->addLayout(ligne);
}

void TApropos::construireBoutons(QVBoxLayout* colonne) {
    auto* button1 = new QPushButton(QStringLiteral("Fermer"), this);
    button1->setObjectName(QStringLiteral("Button1"));
    // Enter closes the box through this button.
    button1->setDefault(true);
    // Échap ferme aussi la boîte (rejet du dialogue) : "Fermer" est le bouton d'annulation.
    connect(button1, &QPushButton::clicked, this, &QDialog::reject);
    auto* ligne = new QHBoxLayout;
    ligne->addStretch(1);
    ligne->addWidget(button1);
    ligne->addStretch(1);
    colonne->addLayout(ligne);
}

// Creates the link, names it, wires its click to LienClick and registers it in liens_; the caller
// still has to place it in a layout.
QLabel* TApropos::ajouterLien(const char* nom, const QString& texte, const QUrl& cible) {
    auto* lien = new EtiquetteLien(texte, cible, this);
    lien->setObjectName(QString::fromLatin1(nom));
    lien->SurClic = [this](const QUrl& c) { LienClick(c); };
    liens_.append(lien);
    return lien;
}

// Calls accept even when OuvrirLien is empty, so following a link ends with Accepted and Fermer
// ends with Rejected.
void TApropos::LienClick(const QUrl& cible) {
    if (OuvrirLien) OuvrirLien(cible);
    accept();
}

void TApropos::showEvent(QShowEvent* evenement) {
    // La boîte est réutilisée : un lien survolé au moment d'un clic redevient bleu.
    for (QLabel* lien : liens_)
        static_cast<EtiquetteLien*>(lien)->Colorer(kCouleurLien);
    QDialog::showEvent(evenement);
    // Moves the box so its centre lands on the centre of the screen's available area, e.g. a
    // 600x400 box on a 1920x1040 area gets its top-left corner at (959 - 299, 519 - 199) = (660,
    // 320); without a screen the box stays where it is.
    if (const QScreen* ecran = screen()) move(ecran->availableGeometry().center() - rect().center());
}
