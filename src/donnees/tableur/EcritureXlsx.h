#pragma once
// Écriture d'une grille de textes dans un classeur .xlsx : une feuille, des cellules texte
// seulement, sans ligne d'en-tête, la grille posée à partir de A1.
#include "Grille.h"

#include <QString>
#include <string>

// Le classeur est écrit à côté sous un nom provisoire puis renommé : un échec laisse en place
// un fichier existant du même nom. Rend le message d'erreur (chemin compris), vide en cas de
// succès. Une cellule plus longue que ce qu'un tableur accepte (32 767 caractères) est coupée.
std::string EcrireXlsx(const QString& chemin, const Grille& grille);
