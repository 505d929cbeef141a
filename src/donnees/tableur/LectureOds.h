#pragma once
// Lecture de la feuille active d'un classeur OpenDocument .ods (zip + XML), tel que l'écrit un
// tableur libre : lignes et cellules répétées, textes en paragraphes, nombres, booléens, dates,
// cellules en erreur (vides).
#include "ArchiveZip.h"
#include "Grille.h"

// Le type déclaré par la partie "mimetype" d'un classeur OpenDocument.
inline constexpr char kTypeOds[] = "application/vnd.oasis.opendocument.spreadsheet";

LectureGrille LireOds(ArchiveZip& archive, const BornesLecture& bornes);
