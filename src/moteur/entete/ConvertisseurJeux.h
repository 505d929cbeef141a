#pragma once
// Octets écrits dans un jeu de caractères nommé -> octets Windows-1252.
#include <QStringDecoder>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Garde un décodeur par jeu rencontré : un objet sert le temps d'un texte à décoder, et chaque
// jeu n'y est cherché qu'une fois.
class ConvertisseurJeux {
public:
    // Les octets, lus dans le jeu nommé (nom comparé sans casse), en Windows-1252 ; "?" pour un
    // caractère que Windows-1252 ne tient pas et pour une séquence invalide du jeu.
    // - UTF-8 : converti par Utf8VersAnsi ;
    // - Windows-1252, ISO-8859-1 et US-ASCII (et leurs autres noms) : octets tels quels. Du
    //   Windows-1252 arrive bien souvent sous les deux autres noms (les "€" et "’" des octets 0x80
    //   à 0x9F), que le lire ainsi garde ;
    // - tout autre jeu connu de Qt (ICU) : décodé puis converti ; une séquence inachevée à la fin
    //   des octets est perdue (le décodeur la compte en erreur sans rien en écrire) ;
    // - jeu inconnu, nom vide, trop long ou fait d'autres caractères que lettres, chiffres et
    //   "-_.:+" : octets tels quels.
    std::string VersAnsi(std::string_view jeu, std::string_view octets);

private:
    enum class Genre { Inconnu, Utf8, Ansi, Decodeur };

    struct Jeu {
        std::string nom;  // en capitales ASCII
        Genre genre = Genre::Inconnu;
        // Construit à sa place et jamais déplacé : le décodeur ICU garde l'adresse de son état.
        std::unique_ptr<QStringDecoder> decodeur;
    };

    Jeu& trouver(std::string_view jeu);

    std::vector<Jeu> jeux_;
};
