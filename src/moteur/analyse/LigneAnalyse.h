#pragma once
// Une ligne de la liste de l'analyse du contenu d'un message : un bloc MIME, une entrée
// d'archive, ou un avis (archive illisible, borne atteinte) qui tient toute la largeur.
#include <string>

struct LigneAnalyse {
    std::string Bloc;    // numéro du bloc ; vide pour une entrée d'archive ou un avis
    std::string Contenu; // type de contenu, "*Dézippé par Tessaron*", ou texte de l'avis
    std::string Type;    // disposition ("attachment", "inline")
    std::string Fichier; // nom du fichier attaché, ou ">" par niveau d'archive, espace et nom d'entrée
    std::string Taille;  // octets, groupés par trois avec "."
    bool Icone = false;  // bloc qui porte un nom de fichier
    bool Avis = false;   // Contenu est un avis à montrer sur toute la largeur de la ligne

    bool operator==(const LigneAnalyse&) const = default;
};

// Un avis : son texte seul, sur toute la largeur.
LigneAnalyse LigneAvis(std::string texte);

// Un nom venu du message ou d'une archive, montrable dans une cellule : chaque caractère de
// contrôle (octets 0 à 31 et 127) devient "?".
std::string NomAffichable(std::string nom);
