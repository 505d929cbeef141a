#pragma once
// Texte d'une valeur de cellule qui n'est pas du texte : nombre, booléen.
#include <string>
#include <string_view>

// Un nombre entier s'écrit sans partie décimale ("12", et non "12.0") ; un autre nombre par le
// texte le plus court qui le redonne, avec un point ("1.5", "1e+20") : une virgule serait
// effacée du fichier de la liste. Rien pour une valeur qui n'est pas un nombre fini.
std::string TexteNombre(double valeur);

// Le même texte pour un nombre écrit dans un classeur ("12.0", "1.2E1", " 7") ; un texte qui
// n'est pas un nombre est rendu tel quel.
std::string TexteNombre(std::string_view ecrit);

// Un booléen comme le montre un tableur en français : "VRAI" ou "FAUX".
std::string TexteBooleen(bool valeur);
