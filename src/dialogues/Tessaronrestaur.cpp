/*
 * Builds a fixed-size dialog that lists saved backup versions on four tabs and restores the one
 * the user picks. The constructor builds the explanation, the tabs and the buttons, then fills the
 * lists from ListerVersions. Each row stores its index into versions_ so that a selection leads
 * back to its version. Restaurer is enabled only while the current tab has a selected row.
 * Restoring asks through Demander, runs RestaurerVersion, reports through Informer and closes the
 * dialog; done clears every selection so the next showing starts with nothing chosen.
 */
#include "Tessaronrestaur.h"

#include "donnees/Chaines.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Identifier handed to ChaineQ to fetch the confirmation question shown before a restore.
constexpr int kQuestionAvantRestauration = 90550;
constexpr int kLargeurColonne = 140;
constexpr int kLargeurTexte = 470;

const char* const kExplication =
    "Choisissez le fichier à restaurer à la place du fichier actuel. La date est celle à laquelle il a "
    "été sauvegardé. Le nombre de fichiers disponibles est défini dans la fenêtre \"Paramètres\" : "
    "\"Conserver les x dernières versions des fichiers de filtres\". Les fichiers de la liste "
    "\"Paramètres\" contiennent toutes les données d'Tessaron (boîtes, position, couleurs...). Le "
    "fichier actuel prendra le nom de celui restauré.";

struct Onglet {
    const char* legende;
    const char* nomListe;
};
// Tab order matters: the position of a tab is also its index in listes_ and the value of
// VersionSauvegardee::Onglet that sends a version into that list.
constexpr std::array<Onglet, kNbOngletsRestauration> kOnglets{{{"Paramètres", "ListViewParam"},
                                                               {"Filtres expéditeurs", "ListViewExp"},
                                                               {"Filtres sujets", "ListViewSujets"},
                                                               {"Filtres destinataires", "ListViewDest"}}};

// Builds a flat, read-only two-column list. Stretching is off so both columns keep 140 pixels.
// Selection covers one whole row at a time.
QTreeWidget* nouvelleListe(const char* nom) {
    auto* liste = new QTreeWidget;
    liste->setObjectName(QString::fromLatin1(nom));
    liste->setColumnCount(2);
    liste->setHeaderLabels({QStringLiteral("Nom du Fichier"), QStringLiteral("Date d'enregistrement")});
    liste->header()->setStretchLastSection(false);
    liste->setColumnWidth(0, kLargeurColonne);
    liste->setColumnWidth(1, kLargeurColonne);
    liste->setRootIsDecorated(false);
    liste->setSelectionMode(QAbstractItemView::SingleSelection);
    liste->setSelectionBehavior(QAbstractItemView::SelectRows);
    liste->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return liste;
}

} // namespace

TFormRestaur::TFormRestaur(const DossierDonnees& dossier, int nbFicSauv, QWidget* parent)
    : QDialog(parent), dossier_(dossier) {
    setWindowTitle(QStringLiteral("Restauration des filtres et paramètres sauvegardés"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    auto* colonne = new QVBoxLayout(this);
    colonne->setSizeConstraint(QLayout::SetFixedSize);
    construireTexte(colonne);
    construireOnglets(colonne);
    construireBoutons(colonne);
    remplirListes(nbFicSauv);

    // Default confirmation: a warning box whose default button is No, so pressing Enter does not
    // start a restore.
    Demander = [this](const QString& texte) {
        QMessageBox boite(QMessageBox::Warning, QStringLiteral("Tessaron"), texte,
                          QMessageBox::Yes | QMessageBox::No, this);
        boite.setDefaultButton(QMessageBox::No);
        return boite.exec() == QMessageBox::Yes;
    };
    // The box is parented to the dialog while it is shown and to its parent otherwise.
    Informer = [this](const QString& texte) {
        QMessageBox boite(QMessageBox::NoIcon, QStringLiteral("Tessaron"), texte, QMessageBox::Ok,
                          isVisible() ? this : parentWidget());
        boite.exec();
    };
}

void TFormRestaur::construireTexte(QVBoxLayout* colonne) {
    auto* staticText1 = new QLabel(QString::fromUtf8(kExplication), this);
    staticText1->setObjectName(QStringLiteral("StaticText1"));
    staticText1->setTextFormat(Qt::PlainText);
    staticText1->setWordWrap(true);
    staticText1->setFixedWidth(kLargeurTexte);
    colonne->addWidget(staticText1);

    auto* label1 = new QLabel(QStringLiteral("Répertoire de sauvegarde"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    staticTextRep_ = new QLabel(QDir::toNativeSeparators(DossierSauvegarde(dossier_.dossier)) + u'/', this);
    staticTextRep_->setObjectName(QStringLiteral("StaticTextRep"));
    staticTextRep_->setTextFormat(Qt::PlainText);
    staticTextRep_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    staticTextRep_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    staticTextRep_->setToolTip(staticTextRep_->text());
    // Un chemin très long ne doit pas élargir la fenêtre : il est coupé, entier dans la bulle.
    staticTextRep_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* ligne = new QHBoxLayout;
    ligne->addWidget(label1);
    ligne->addWidget(staticTextRep_, 1);
    colonne->addLayout(ligne);
}

void TFormRestaur::construireOnglets(QVBoxLayout* colonne) {
    pageControl1_ = new QTabWidget(this);
    pageControl1_->setObjectName(QStringLiteral("PageControl1"));
    for (std::size_t i = 0; i < kOnglets.size(); ++i) {
        listes_[i] = nouvelleListe(kOnglets[i].nomListe);
        pageControl1_->addTab(listes_[i], QString::fromUtf8(kOnglets[i].legende));
        // versionChoisie reads only the current tab, so both a selection change and a tab switch
        // must re-evaluate the Restaurer button.
        connect(listes_[i], &QTreeWidget::itemSelectionChanged, this, &TFormRestaur::SelectionChange);
    }
    connect(pageControl1_, &QTabWidget::currentChanged, this, &TFormRestaur::SelectionChange);
    colonne->addWidget(pageControl1_);
}

void TFormRestaur::construireBoutons(QVBoxLayout* colonne) {
    btnRestaure_ = new QPushButton(QStringLiteral("&Restaurer"), this);
    btnRestaure_->setObjectName(QStringLiteral("BtnRestaure"));
    // Stays disabled until SelectionChange finds a selected row.
    btnRestaure_->setEnabled(false);
    btnAnnule_ = new QPushButton(QStringLiteral("Annuler"), this);
    btnAnnule_->setObjectName(QStringLiteral("BtnAnnule"));
    bitBtn1_ = new QPushButton(QStringLiteral("&Aide"), this);
    bitBtn1_->setObjectName(QStringLiteral("BitBtn1"));
    // Not auto-default, so having focus does not make Aide the button that Enter presses.
    bitBtn1_->setAutoDefault(false);

    auto* ligne = new QHBoxLayout;
    ligne->addStretch(1);
    ligne->addWidget(btnRestaure_);
    ligne->addWidget(btnAnnule_);
    ligne->addWidget(bitBtn1_);
    colonne->addLayout(ligne);

    connect(btnRestaure_, &QPushButton::clicked, this, &TFormRestaur::BtnRestaureClick);
    connect(btnAnnule_, &QPushButton::clicked, this, &QDialog::reject);
    connect(bitBtn1_, &QPushButton::clicked, this, [this] {
        if (SurAide) SurAide();
    });
}

void TFormRestaur::remplirListes(int nbFicSauv) {
    // Rows keep indexes into versions_, so this vector must not change while the lists are shown.
    versions_ = ListerVersions(dossier_, nbFicSauv);
    for (std::size_t i = 0; i < versions_.size(); ++i) {
        const VersionSauvegardee& v = versions_[i];
        // The row becomes a top-level item of the list chosen by the version's Onglet value.
        auto* ligne = new QTreeWidgetItem(listes_[static_cast<std::size_t>(v.Onglet)], {v.Nom, v.Date});
        ligne->setData(0, Qt::UserRole, static_cast<qulonglong>(i));
    }
}

// Rejects indexes outside 0 to kNbOngletsRestauration - 1, such as -1 when no tab is current.
QTreeWidget* TFormRestaur::Liste(int onglet) const {
    if (onglet < 0 || onglet >= kNbOngletsRestauration) return nullptr;
    return listes_[static_cast<std::size_t>(onglet)];
}

const VersionSauvegardee* TFormRestaur::versionChoisie() const {
    const QTreeWidget* liste = Liste(pageControl1_->currentIndex());
    if (!liste) return nullptr;
    const QList<QTreeWidgetItem*> choisies = liste->selectedItems();
    if (choisies.isEmpty()) return nullptr;
    // The stored index is checked against versions_ before use; any index past the end gives
    // nullptr.
    const auto i = choisies.first()->data(0, Qt::UserRole).toULongLong();
    return i < versions_.size() ? &versions_[i] : nullptr;
}

void TFormRestaur::SelectionChange() {
    btnRestaure_->setEnabled(versionChoisie() != nullptr);
}

void TFormRestaur::BtnRestaureClick() {
    const VersionSauvegardee* version = versionChoisie();
    // Without a Demander callback, or when the answer is No, nothing is restored.
    if (!version || !Demander || !Demander(ChaineQ(kQuestionAvantRestauration))) return;
    const ResultatRestauration resultat = RestaurerVersion(dossier_, *version, Renommer);
    // Informer runs before done, while the dialog is still visible, so its box is parented to the
    // dialog.
    if (Informer) Informer(resultat.Texte);
    const bool reussie = resultat.Issue == IssueRestauration::Reussie;
    // The dialog closes as Accepted only for a Reussie outcome; any other outcome closes it as
    // Rejected. SurReussite then runs after the dialog has already closed.
    done(reussie ? QDialog::Accepted : QDialog::Rejected);
    if (reussie && SurReussite) SurReussite();
}

// Every way of closing passes through here. It clears all four selections and disables Restaurer
// before QDialog closes.
void TFormRestaur::done(int resultat) {
    for (QTreeWidget* liste : listes_)
        liste->clearSelection();
    btnRestaure_->setEnabled(false);
    QDialog::done(resultat);
}
