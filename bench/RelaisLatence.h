#pragma once
// Relais TCP sur la boucle locale qui retarde chaque sens d'un délai fixe : un serveur local
// y prend le temps de parcours d'un serveur lointain. Un fil à lui, des sockets POSIX.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

class RelaisLatence {
public:
    // Relaie vers 127.0.0.1:portCible ; chaque octet met `delai` à passer, dans chaque sens.
    RelaisLatence(std::uint16_t portCible, std::chrono::milliseconds delai);
    ~RelaisLatence();
    RelaisLatence(const RelaisLatence&) = delete;
    RelaisLatence& operator=(const RelaisLatence&) = delete;

    std::uint16_t Port() const { return port_; }

private:
    void boucle();

    std::uint16_t portCible_;
    std::chrono::milliseconds delai_;
    int ecoute_ = -1;
    int reveil_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    std::atomic<bool> fin_{false};
    std::thread fil_;
};
