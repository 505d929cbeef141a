#pragma once
// Adresse du serveur DNS donnée par l'utilisateur : seule une adresse IPv4 écrite en entier sert.
#include <optional>
#include <string>

// Le texte de la zone DNS lu comme adresse de serveur : vide quand il n'y a que des espaces ;
// l'adresse IPv4 écrite sans espaces ni zéros initiaux quand il en est une (quatre nombres
// décimaux de 0 à 255 séparés par des points, espaces autour permis) ; rien sinon. Les formes
// abrégées ou octales qu'acceptent d'autres lecteurs ("127.1", "010.0.0.1") sont refusées.
std::optional<std::string> LireAdresseDns(const std::string& texte);
