#include "Logo.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Le dessin se fait dans un carré de 100 × 100 unités, mis à l'échelle de l'image.
constexpr qreal kCote = 100.0;

const QColor kBleu(25, 90, 170);
const QColor kBleuFonce(12, 50, 110);
const QColor kVert(20, 150, 60);

// Écusson : haut droit aux coins arrondis, flancs qui se rejoignent en pointe en bas.
void dessinerEcusson(QPainter& p) {
    QPainterPath ecusson;
    ecusson.moveTo(50, 4);
    ecusson.cubicTo(64, 11, 78, 13, 91, 12);
    ecusson.cubicTo(92, 52, 78, 79, 50, 96);
    ecusson.cubicTo(22, 79, 8, 52, 9, 12);
    ecusson.cubicTo(22, 13, 36, 11, 50, 4);
    ecusson.closeSubpath();
    p.setPen(QPen(kBleuFonce, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kBleu);
    p.drawPath(ecusson);
}

// Enveloppe fermée, rabat en V.
void dessinerEnveloppe(QPainter& p) {
    const QRectF corps(22, 30, 56, 38);
    p.setPen(QPen(kBleuFonce, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawRoundedRect(corps, 3, 3);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({corps.topLeft() + QPointF(1.5, 1.5), QPointF(corps.center().x(), 52),
                              corps.topRight() + QPointF(-1.5, 1.5)}));
}

// Pastille verte cochée en bas à droite : le courrier est trié.
void dessinerCoche(QPainter& p) {
    const QRectF pastille(60, 58, 30, 30);
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(kVert);
    p.drawEllipse(pastille);
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(67.5, 73.5), QPointF(73, 79), QPointF(82.5, 67)}));
}

} // namespace

QPixmap LogoTessaron(int taille) {
    if (taille <= 0) return {};
    QPixmap image(taille, taille);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(taille / kCote, taille / kCote);
    dessinerEcusson(p);
    dessinerEnveloppe(p);
    dessinerCoche(p);
    return image;
}
