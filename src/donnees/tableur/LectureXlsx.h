#pragma once
// Lecture de la feuille active d'un classeur .xlsx (zip + XML) : table des chaînes partagées,
// chaînes en ligne, nombres, booléens, cellules en erreur (vides), références comme "AA12".
#include "ArchiveZip.h"
#include "Grille.h"

// L'archive contient "xl/workbook.xml".
LectureGrille LireXlsx(ArchiveZip& archive, const BornesLecture& bornes);

// Les échappements d'un texte de classeur : "_x000D_" est le caractère 0x0D.
QString DesechapperTexteXlsx(QStringView texte);
