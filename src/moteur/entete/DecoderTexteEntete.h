#pragma once
// Décodage des mots codés ("=?jeu?lettre?texte?=") d'une valeur d'en-tête.
#include <string>
#include <string_view>

// Le texte avec ses mots codés décodés, en Windows-1252 : B en Base64, Q en quoted-printable
// d'en-tête. Les octets de chaque mot sont convertis depuis le jeu de caractères qu'il déclare
// (ConvertisseurJeux ; nom sans casse, suffixe de langue "*fr" ignoré), ceux des mots voisins d'un
// même jeu ensemble, pour qu'un caractère coupé entre deux mots survive. Le texte hors des mots
// codés est converti d'UTF-8 quand il en est de valide, sinon gardé tel quel (Windows-1252). Un mot
// codé coupé court (pas de lettre de codage, ou pas de "?" après elle) donne pour tout résultat le
// texte qui restait à lire après son "=?", traité comme le texte hors des mots codés.
//
// Base64 invalide : les caractères hors de l'alphabet sont sautés, un "=" termine le groupe
// en cours (les bits déjà complets en octets sont gardés, le reste est perdu) ; ce qui peut être
// décodé l'est, le décodage n'échoue jamais.
std::string DecoderTexteEntete(std::string_view texte);
