/*
 * Keeps a debug trace made of three parts. The first is a small label that shows the last trace
 * number. The second is a file that, in file mode, gets timestamped lines appended. The third is a
 * set of callbacks the owner sets to echo the trace into the tray bubble and the status bar. File
 * mode is switched by a left double-click on the label, which also turns the label's text red. A
 * right click opens the file with the desktop's default handler. Outside debug mode the label
 * stays blank, no event filter is installed, and EcrireDebug and EchoStatut do nothing.
 */
#include "JournalDebug.h"

#include "moteur/entete/FormaterEntier.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QUrl>

#include <cstdio>

namespace {

// Right-aligns the number in four columns so that file lines and captions line up. For example, 42
// becomes "  42", and a number wider than four digits is written in full.
std::string numeroSurQuatre(int numero) {
    char tampon[16];
    std::snprintf(tampon, sizeof tampon, "%4d", numero);
    return tampon;
}

// Changes only the window-text role of a copy of the label's palette, so the label's other colours
// stay as they were.
void colorerEtiquette(QLabel& etiquette, const QColor& couleur) {
    QPalette palette = etiquette.palette();
    palette.setColor(QPalette::WindowText, couleur);
    etiquette.setPalette(palette);
}

} // namespace

// Builds one file line from the number, " : ", the moment and, only when the text is not empty, a
// comma and the text, ending in CRLF. The C locale keeps the date format fixed whatever the user's
// locale is. For example, number 7 with text "x" gives "   7 : dd/MM/yyyy HH:mm:ss,x\r\n" with the
// date filled in.
std::string LigneDebug(int numero, const QDateTime& moment, const std::string& texte) {
    std::string ligne = numeroSurQuatre(numero) + " : ";
    ligne += QLocale::c().toString(moment, QStringLiteral("dd/MM/yyyy HH:mm:ss")).toStdString();
    if (!texte.empty()) ligne += "," + texte;
    return ligne + "\r\n";
}

// The label is created without a parent and sized for a small two-line caption in 9-pixel type. It
// only gets a parent when the owner puts it into a layout.
JournalDebug::JournalDebug(bool modeDebug, QString cheminFichier, QObject* parent)
    : QObject(parent), modeDebug_(modeDebug), cheminFichier_(std::move(cheminFichier)), etiquette_(new QLabel) {
    etiquette_->setFixedSize(27, 22);
    etiquette_->setWordWrap(true);
    etiquette_->setAlignment(Qt::AlignCenter);
    QFont police = etiquette_->font();
    police.setPixelSize(9);
    etiquette_->setFont(police);
    // Outside debug mode the label keeps its size but gets no text, no tooltip and no click
    // handling.
    if (!modeDebug_) return;
    etiquette_->setText(QStringLiteral("Debug"));
    etiquette_->setToolTip(
        QStringLiteral("- Double-clic pour débuguer dans fichier (devient rouge)\n- Clic droit pour ouvrir le fichier"));
    etiquette_->installEventFilter(this);
}

JournalDebug::~JournalDebug() {
    // The label is deleted here only while it has no parent; once it sits in a layout, its parent
    // widget deletes it.
    if (etiquette_ && !etiquette_->parent()) delete etiquette_.data();
}

void JournalDebug::EcrireDebug(int numero, const std::string& texte) {
    if (!modeDebug_) return;
    const std::string legende = "Debug " + numeroSurQuatre(numero);
    if (etiquette_) {
        etiquette_->setText(QString::fromLatin1(legende));
        // repaint draws at once, so the new number shows even while a long task keeps the event
        // loop busy.
        etiquette_->repaint();
    }
    if (modeFichier_) AjouterAuFichier(LigneDebug(numero, QDateTime::currentDateTime(), texte));
    if (SurBulleTray) SurBulleTray(legende);
}

void JournalDebug::EchoStatut(const std::string& texte) {
    // Status lines go into the file with a leading space and no number or date, which sets them
    // apart from numbered trace lines.
    if (modeDebug_ && modeFichier_) AjouterAuFichier(" " + texte + "\r\n");
}

std::string JournalDebug::TexteTailleFichier() const {
    const QFileInfo fichier(cheminFichier_);
    // A file that does not exist yet counts as 0 bytes.
    const long long taille = fichier.exists() ? fichier.size() : 0;
    return "Debug File -> TessaronDebug.txt de taille actuelle: " + FormaterEntier(taille, ".") + " octets";
}

// Ouvert, écrit et refermé à chaque ligne ; un fichier qu'on ne peut pas ouvrir est ignoré.
void JournalDebug::AjouterAuFichier(const std::string& ligne) const {
    QFile fichier(cheminFichier_);
    // Append mode keeps earlier lines, and the QFile closes when it goes out of scope.
    if (!fichier.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    fichier.write(ligne.data(), static_cast<qint64>(ligne.size()));
}

void JournalDebug::BasculerModeFichier() {
    modeFichier_ = !modeFichier_;
    if (etiquette_) colorerEtiquette(*etiquette_, modeFichier_ ? QColor(255, 0, 0) : QColor(Qt::black));
    if (modeFichier_) {
        if (SurTexteFichier) SurTexteFichier(TexteTailleFichier());
    } else if (SurFinModeFichier) {
        SurFinModeFichier();
    }
}

bool JournalDebug::eventFilter(QObject* objet, QEvent* evenement) {
    // Le type d'abord : l'étiquette en cours de destruction reçoit encore des événements, jamais de clic.
    const QEvent::Type type = evenement->type();
    if ((type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonPress) || objet != etiquette_)
        return QObject::eventFilter(objet, evenement);
    const Qt::MouseButton bouton = static_cast<QMouseEvent*>(evenement)->button();
    if (type == QEvent::MouseButtonDblClick && bouton == Qt::LeftButton) {
        BasculerModeFichier();
        return true;
    }
    if (type == QEvent::MouseButtonPress && bouton == Qt::RightButton) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(cheminFichier_));
        return true;
    }
    return QObject::eventFilter(objet, evenement);
}
