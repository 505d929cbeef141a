#pragma once
// Place d'une fenêtre enregistrée dans le fichier de paramètres : le haut et la gauche sont ceux
// du cadre (barre de titre comprise), la largeur et la hauteur celles de l'intérieur. Une place
// hors de tout écran (écran débranché) ou une taille absurde est ramenée sur un écran visible.
#include <QRect>

class QWidget;

struct PlaceFenetre {
    int Left = 10, Top = 10, Width = 640, Height = 478;
};

// La place à donner, d'après la place enregistrée et les écrans disponibles (zones utiles) ;
// `tailleParDefaut` remplace une taille nulle, négative ou démesurée.
PlaceFenetre PlaceVisible(const PlaceFenetre& enregistree, const QList<QRect>& ecrans, QSize tailleParDefaut);

// Donne à la fenêtre (pas encore montrée, ou montrée) cette place, cadre en haut à gauche.
void PlacerFenetre(QWidget& fenetre, const PlaceFenetre& enregistree, QSize tailleParDefaut);

// La place normale (hors plein écran) de la fenêtre, à enregistrer.
PlaceFenetre PlaceNormale(const QWidget& fenetre);
