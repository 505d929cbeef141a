#pragma once
// Lecture d'un classeur dont le format est reconnu à son contenu, pas à son extension : une
// archive zip ("PK\3\4") qui contient "xl/workbook.xml" est un .xlsx, une archive dont la partie
// "mimetype" annonce un classeur OpenDocument est un .ods ; un fichier composé (D0 CF 11 E0 A1 B1
// 1A E1) est un ancien .xls. Tout autre fichier est refusé avec un message clair.
#include "Grille.h"

#include <QString>
#include <string_view>

enum class FormatTableur { Inconnu, Zip, Xls };

// Le format annoncé par les premiers octets d'un fichier.
FormatTableur FormatDapresEntete(std::string_view debut);

// La plage utilisée de la feuille active du classeur, ou l'erreur (chemin compris) à montrer.
LectureGrille LireTableur(const QString& chemin, const BornesLecture& bornes = {});
