#include "Tessarondemarrtf.h"

#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

// Les ressources d'une bibliothèque statique doivent être enregistrées à la main.
static void enregistrerRessources() {
    Q_INIT_RESOURCE(ressources);
}

namespace {

const char* const kRessourceNotice = ":/premiere-utilisation.html";
// Repère du texte remplacé par le dossier des données.
const char* const kRepereDossier = "%DOSSIER_DONNEES%";

constexpr int kLargeur = 720;
constexpr int kHauteur = 640;

// Le dossier, lien vers lui (le gestionnaire de fichiers l'ouvre), chemin lisible en texte.
QString lienDossier(const QString& dossier) {
    const QString adresse = QUrl::fromLocalFile(dossier).toString(QUrl::FullyEncoded);
    return QStringLiteral("<a href=\"%1\">%2</a>")
        .arg(adresse.toHtmlEscaped(), QDir::toNativeSeparators(dossier).toHtmlEscaped());
}

} // namespace

QString TPremierLancement::TexteNotice(const QString& dossierDonnees) {
    enregistrerRessources();
    QFile fichier(QString::fromLatin1(kRessourceNotice));
    if (!fichier.open(QIODevice::ReadOnly)) return {};
    QString texte = QString::fromUtf8(fichier.readAll());
    texte.replace(QString::fromLatin1(kRepereDossier), lienDossier(dossierDonnees));
    return texte;
}

TPremierLancement::TPremierLancement(const QString& dossierDonnees, QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Avant d'utiliser Tessaron"));
    richEdit1_ = new QTextBrowser(this);
    richEdit1_->setObjectName(QStringLiteral("RichEdit1"));
    richEdit1_->setOpenExternalLinks(true);
    richEdit1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    richEdit1_->setHtml(TexteNotice(dossierDonnees));
    auto* colonne = new QVBoxLayout(this);
    colonne->setContentsMargins(0, 0, 0, 0);
    colonne->addWidget(richEdit1_);
    resize(kLargeur, kHauteur);
}

void TPremierLancement::showEvent(QShowEvent* evenement) {
    QDialog::showEvent(evenement);
    if (const QScreen* ecran = screen()) {
        const QRect utile = ecran->availableGeometry();
        // Sur un petit écran, la notice tient dans le bureau.
        resize(size().boundedTo(utile.size()));
        move(utile.center() - rect().center());
    }
}
