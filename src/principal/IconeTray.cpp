/*
 * System tray envelope icon with five state images and a two-frame blinking animation. While the
 * animation runs it overrides the state image; the last requested state is remembered and restored
 * when it stops. Trigger and double-click activations become the Clic signal. Tooltip, menu and
 * balloon calls pass straight to QSystemTrayIcon. All images are drawn once at construction, at
 * several sizes each.
 */
#include "IconeTray.h"

#include <QMenu>
#include <QPainter>
#include <QPixmap>

namespace {

// Une enveloppe dessinée sur une grille de 16 × 16 : fond, rabat, et une pastille quand des
// messages attendent. Chaque taille courante de zone de notification a sa propre image, dessinée
// à sa mesure, pour rester nette sur un écran à forte densité.
void dessinerEnveloppe(QPainter& p, const QColor& fond, const QColor& pastille) {
    // Coordinates are on the 16-unit grid: the body rectangle comes first, then the two flap lines
    // meeting at (8, 9).
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(fond);
    p.drawRect(QRectF(1.5, 3.5, 13, 10));
    p.drawLine(QPointF(1.5, 3.5), QPointF(8, 9));
    p.drawLine(QPointF(14.5, 3.5), QPointF(8, 9));
    // A default-constructed QColor is invalid, and that is how the "no badge" images skip the
    // top-right dot.
    if (pastille.isValid()) {
        p.setBrush(pastille);
        p.drawEllipse(QRectF(9, 0.5, 6.5, 6.5));
    }
}

QIcon enveloppe(const QColor& fond, const QColor& pastille) {
    QIcon icone;
    for (const int taille : {16, 22, 24, 32, 48, 64}) {
        QPixmap image(taille, taille);
        image.fill(Qt::transparent);
        QPainter p(&image);
        // Scaling keeps the grid the same at every size. At 48 px the factor is 3, so the 13-unit
        // body becomes 39 px wide.
        p.scale(taille / 16.0, taille / 16.0);
        dessinerEnveloppe(p, fond, pastille);
        p.end();
        // One pixmap per size lets QIcon pick the closest size for the tray, instead of stretching
        // a single image.
        icone.addPixmap(image);
    }
    return icone;
}

// The order is the state index used directly by Image: 0 to 4.
std::array<QIcon, 5> imagesEtat() {
    return {
        enveloppe(QColor(200, 220, 255), QColor()),            // relève active, liste vide
        enveloppe(QColor(200, 220, 255), QColor(255, 200, 0)), // messages en attente
        enveloppe(QColor(190, 190, 190), QColor()),            // relève coupée
        enveloppe(QColor(255, 170, 170), QColor()),            // boîte en erreur
        enveloppe(QColor(255, 170, 170), QColor(255, 200, 0)), // erreur et messages
    };
}

std::array<QIcon, 2> imagesAnimation() {
    return {enveloppe(QColor(255, 240, 120), QColor(255, 80, 0)),
            enveloppe(QColor(255, 255, 255), QColor(255, 200, 0))};
}

} // namespace

IconeTray::IconeTray(QObject* parent) : QObject(parent), etats_(imagesEtat()), trames_(imagesAnimation()) {
    icone_.setIcon(etats_[0]);
    icone_.setToolTip(QStringLiteral("Tessaron"));
    // Each tick flips the frame, so each frame stays for 800 ms.
    animation_.setInterval(800);
    connect(&animation_, &QTimer::timeout, this, [this] {
        // trame_ alternates between 0 and 1 and indexes the two animation frames.
        trame_ = 1 - trame_;
        icone_.setIcon(trames_[static_cast<std::size_t>(trame_)]);
    });
    connect(&icone_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason raison) {
        // Other activation reasons, such as the context-menu request, emit nothing.
        if (raison == QSystemTrayIcon::Trigger || raison == QSystemTrayIcon::DoubleClick) emit Clic();
    });
}

bool IconeTray::Disponible() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void IconeTray::Montrer() {
    icone_.show();
}

void IconeTray::DefinirMenu(QMenu* menu) {
    icone_.setContextMenu(menu);
}

void IconeTray::Image(int image) {
    // Out-of-range values are clamped: Image(7) shows state 4 and Image(-1) shows state 0. During
    // animation the value is only stored, for Animer(false) to restore.
    image_ = std::clamp(image, 0, 4);
    if (!animation_.isActive()) icone_.setIcon(etats_[static_cast<std::size_t>(image_)]);
}

void IconeTray::Animer(bool animer) {
    // Repeating the current state does nothing, so a running animation is not reset to frame 0.
    if (animer == animation_.isActive()) return;
    if (animer) {
        trame_ = 0;
        icone_.setIcon(trames_[0]);
        animation_.start();
    } else {
        animation_.stop();
        icone_.setIcon(etats_[static_cast<std::size_t>(image_)]);
    }
}

void IconeTray::Bulle(const QString& texte) {
    icone_.setToolTip(texte);
}

QString IconeTray::BulleCourante() const {
    return icone_.toolTip();
}

void IconeTray::Message(const QString& titre, const QString& texte) {
    // The 10000 ms duration is a display hint to the tray.
    icone_.showMessage(titre, texte, QSystemTrayIcon::Information, 10000);
}
