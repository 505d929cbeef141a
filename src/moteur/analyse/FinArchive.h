#pragma once
// Lecture, avant toute ouverture, du nombre d'entrées qu'annonce la fin d'une archive zip : libzip
// réserve la mémoire de tout le répertoire d'après ce nombre (quelques centaines d'octets par
// entrée), si courtes que soient les entrées.
#include <cstdint>
#include <string_view>

// Le plus grand nombre d'entrées annoncé par un enregistrement de fin de répertoire
// ("PK\5\6", zip64 compris par son localisateur "PK\6\7") dans les 64 Kio de la fin de l'archive ;
// 0 quand il n'y en a pas.
std::uint64_t EntreesAnnoncees(std::string_view octets);
