#!/usr/bin/python3
# Fabrique essai.xls, le petit classeur .xls des essais de lecture (python3-xlwt de Debian) :
#  - première feuille (celle qui est lue) : plage utilisée de C3 à G6, textes accentués,
#    nombres entier et décimal, une ligne vide au milieu ;
#  - seconde feuille : un texte qui ne doit pas être lu.
# Usage : /usr/bin/python3 fabriquer_xls.py essai.xls
import sys
import xlwt

classeur = xlwt.Workbook(encoding="utf-8")
feuille = classeur.add_sheet("Filtres")
lignes = [
    ["\u00b6casino", "d", "oa", 12, "R"],
    ["ami@exemple.fr", " ", " ", 1.5, "A"],
    [],
    ["\u00a7prix gratuit \u20ac \u00e9t\u00e9", "g", "N ", "", "R"],
]
for l, valeurs in enumerate(lignes):
    for c, valeur in enumerate(valeurs):
        if valeur != "":
            feuille.write(2 + l, 2 + c, valeur)
classeur.add_sheet("Autre").write(0, 0, "ne pas lire")
classeur.save(sys.argv[1])
