#pragma once
// Lecture de la première feuille d'un ancien classeur .xls (format binaire), par freexl.
#include "Grille.h"

#include <QString>

// La signature des fichiers composés qui portent les anciens classeurs.
inline constexpr char kSignatureXls[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

LectureGrille LireXls(const QString& chemin, const BornesLecture& bornes);
