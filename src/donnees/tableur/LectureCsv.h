#pragma once
// Lecture d'un fichier CSV : texte en Windows-1252 (UTF-8 reconnu, avec ou sans BOM), lignes,
// choix du séparateur, découpe d'une ligne en champs.
#include <QString>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct BornesCsv {
    std::size_t TailleFichier = std::size_t{16} << 20; // octets du fichier
    std::size_t LongueurLigne = 65536;                 // octets d'une ligne
    std::size_t Lignes = 100000;                       // lignes gardées
};

struct LectureTexte {
    std::string Texte;  // en Windows-1252
    std::string Erreur; // vide quand la lecture a réussi ; sinon le message, chemin compris
};

// Le fichier entier. Il est converti depuis l'UTF-8 quand il commence par le BOM UTF-8 ou quand
// il est de l'UTF-8 valide de bout en bout, depuis l'UTF-16 quand il commence par un BOM UTF-16 ;
// sinon il est pris tel quel, en Windows-1252.
LectureTexte LireTexteCsv(const QString& chemin, const BornesCsv& bornes = {});

// Les octets d'un fichier texte en Windows-1252, selon la même règle.
std::string TexteEnCp1252(std::string_view octets);

// Les lignes d'un texte, une à une, sans leur fin : CR LF, LF ou CR seul.
class LignesTexte {
public:
    explicit LignesTexte(std::string_view texte) : reste_(texte) {}
    // Faux quand il n'y a plus de ligne ; un texte qui finit par une fin de ligne n'a pas de
    // ligne vide après elle.
    bool Suivante(std::string_view& ligne);

private:
    std::string_view reste_;
};

// Séparateurs candidats, dans l'ordre de préférence.
inline constexpr std::string_view kSeparateursCsv = ",;#\t|";

// Le séparateur d'un fichier d'après ses deux premières lignes : parmi les candidats, celui qui
// paraît autant de fois, au moins une fois, dans l'une et dans l'autre ; le plus fréquent
// l'emporte, le premier des candidats à égalité. Aucun (un fichier d'une seule ligne, par
// exemple) : la virgule.
char ChoisirSeparateur(std::string_view premiere, std::string_view seconde);

// Les champs d'une ligne, au plus `nombreMax`. Un champ qui commence par un guillemet court
// jusqu'au guillemet suivant (un guillemet doublé n'échappe rien) et perd ses guillemets ; ce
// qui suit le guillemet fermant, jusqu'au séparateur, lui est ajouté tel quel. Un guillemet
// jamais fermé court jusqu'au bout de la ligne. Les autres champs courent jusqu'au séparateur
// suivant ; un séparateur tout au bout de la ligne n'ajoute pas de champ vide.
std::vector<std::string> ChampsCsv(std::string_view ligne, char separateur, std::size_t nombreMax);
