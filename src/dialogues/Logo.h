#pragma once
// Logo de Tessaron, dessiné par le programme : une enveloppe blanche sur un écusson bleu,
// marquée d'une coche verte. Lisible de 48 à 96 pixels et au-delà.
#include <QPixmap>

// Le logo dans un carré de `taille` pixels (fond transparent) ; une taille nulle ou négative
// donne une image vide.
QPixmap LogoTessaron(int taille);
