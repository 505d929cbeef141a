#pragma once
// Client POP3 de comparaison, écrit au plus simple : STAT, puis pour chaque message UIDL n,
// TOP n 0 et LIST n, une commande à la fois, sur des sockets POSIX bloquantes.
#include <cstdint>
#include <string>

struct ResultatLitteral {
    bool ok = false;
    int messages = 0;
    long long commandes = 0;
    double secondes = 0;
    std::string erreur;
};

ResultatLitteral RecenserLitteralement(std::uint16_t port, const std::string& utilisateur,
                                       const std::string& motDePasse);
