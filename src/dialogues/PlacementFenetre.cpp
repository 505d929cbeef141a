#include "PlacementFenetre.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

// Au moins ce carré de la barre de titre doit être sur un écran pour qu'on puisse saisir la fenêtre.
constexpr int kPriseMin = 50;

QList<QRect> ecransUtiles() {
    QList<QRect> zones;
    for (const QScreen* ecran : QGuiApplication::screens()) zones << ecran->availableGeometry();
    if (zones.isEmpty()) zones << QRect(0, 0, 1920, 1080);
    return zones;
}

} // namespace

PlaceFenetre PlaceVisible(const PlaceFenetre& enregistree, const QList<QRect>& ecrans, QSize tailleParDefaut) {
    const QRect principal = ecrans.isEmpty() ? QRect(0, 0, 1920, 1080) : ecrans.first();
    PlaceFenetre p = enregistree;
    const bool tailleAbsurde = p.Width < 100 || p.Height < 80 || p.Width > 4 * principal.width() ||
                               p.Height > 4 * principal.height();
    if (tailleAbsurde) {
        p.Width = tailleParDefaut.width();
        p.Height = tailleParDefaut.height();
    }
    // Le coin haut gauche de la barre de titre (une bande de kPriseMin pixels) doit être visible.
    const QRect prise(p.Left, p.Top, std::min(p.Width, kPriseMin * 4), kPriseMin / 2);
    const auto visible = [&prise](const QRect& ecran) {
        const QRect commun = ecran.intersected(prise);
        return commun.width() >= std::min(kPriseMin, prise.width()) && commun.height() >= prise.height() / 2 &&
               prise.top() >= ecran.top();
    };
    const auto ecran = std::find_if(ecrans.begin(), ecrans.end(), visible);
    const QRect cible = ecran != ecrans.end() ? *ecran : principal;
    if (ecran == ecrans.end()) {
        p.Left = cible.left() + 10;
        p.Top = cible.top() + 10;
    }
    p.Width = std::min(p.Width, cible.width());
    p.Height = std::min(p.Height, cible.height());
    return p;
}

void PlacerFenetre(QWidget& fenetre, const PlaceFenetre& enregistree, QSize tailleParDefaut) {
    const PlaceFenetre p = PlaceVisible(enregistree, ecransUtiles(), tailleParDefaut);
    fenetre.resize(std::max(p.Width, fenetre.minimumWidth()), std::max(p.Height, fenetre.minimumHeight()));
    fenetre.move(p.Left, p.Top); // move() place le cadre, barre de titre comprise
}

PlaceFenetre PlaceNormale(const QWidget& fenetre) {
    const QRect interieur = fenetre.normalGeometry().isValid() ? fenetre.normalGeometry() : fenetre.geometry();
    // Décalage du cadre : nul tant que la fenêtre n'a pas de décoration.
    const QPoint cadre = fenetre.geometry().topLeft() - fenetre.frameGeometry().topLeft();
    return {interieur.left() - cadre.x(), interieur.top() - cadre.y(), interieur.width(), interieur.height()};
}
