/*
 * Relays loopback TCP connections to a target port and holds the bytes in each direction for a
 * fixed delay before forwarding them, all on one thread driven by poll. Each accepted client is
 * paired with a fresh connection to the target, forming a Paire of two Sens. Every chunk read is
 * queued as a Paquet stamped with its due time, and livrer writes queued packets in order once
 * they are due. End of input is queued as an empty packet, so the half-close reaches the peer
 * after the same delay. The destructor sets fin_ and writes to the pipe so that poll wakes and the
 * loop exits before the descriptors are closed.
 */
#include "RelaisLatence.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Horloge = std::chrono::steady_clock;

// Octets en route dans un sens, avec l'heure où ils arrivent ; un paquet vide porte la fin.
struct Paquet {
    Horloge::time_point arrivee;
    std::string octets;
};

// One direction of a pair: the destination of allers is the source of retours, and the reverse.
// sourceFinie stops polling the source. fini is set once the end is delivered or a write fails.
struct Sens {
    int source = -1, destination = -1;
    std::deque<Paquet> enRoute;
    bool sourceFinie = false;
    bool fini = false;
};

struct Paire {
    Sens allers, retours;
    // A pair is dropped only when both directions are finished, so a half-closed connection keeps
    // relaying the other way.
    bool finie() const { return allers.fini && retours.fini; }
};

// Returns -1 instead of throwing, so a refused target only costs the one client.
int connecterCible(std::uint16_t port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_port = htons(port);
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0) {
        ::close(s);
        return -1;
    }
    const int un = 1;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &un, sizeof un);
    return s;
}

// Does one read per readiness. The due time is read time plus delai: a chunk read at 100 ms with a
// delay of 10 ms is written at 110 ms or later. A return of 0 or an error is treated as end of
// input.
void lire(Sens& sens, std::chrono::milliseconds delai) {
    char tampon[65536];
    const ssize_t lus = ::read(sens.source, tampon, sizeof tampon);
    if (lus <= 0) {
        sens.sourceFinie = true;
        sens.enRoute.push_back({Horloge::now() + delai, {}});
        return;
    }
    sens.enRoute.push_back({Horloge::now() + delai, std::string(tampon, static_cast<std::size_t>(lus))});
}

// Livre ce qui est arrivé ; la fin ferme le sens d'écriture de la destination.
void livrer(Sens& sens) {
    const auto maintenant = Horloge::now();
    // Packets are queued in read order with nondecreasing due times, so stopping at the first one
    // that is not yet due keeps the bytes in order.
    while (!sens.enRoute.empty() && sens.enRoute.front().arrivee <= maintenant) {
        const std::string& octets = sens.enRoute.front().octets;
        if (octets.empty()) {
            ::shutdown(sens.destination, SHUT_WR);
            sens.fini = true;
        } else {
            std::size_t ecrits = 0;
            // Loops over partial writes until the whole chunk is written.
            while (ecrits < octets.size()) {
                const ssize_t n = ::write(sens.destination, octets.data() + ecrits, octets.size() - ecrits);
                if (n <= 0) {
                    sens.fini = true;
                    break;
                }
                ecrits += static_cast<std::size_t>(n);
            }
        }
        sens.enRoute.pop_front();
    }
}

} // namespace

RelaisLatence::RelaisLatence(std::uint16_t portCible, std::chrono::milliseconds delai)
    : portCible_(portCible), delai_(delai) {
    // The port is left at 0 in adresse, so the kernel picks a free one; getsockname reads it back
    // into port_.
    ecoute_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t longueur = sizeof adresse;
    if (::bind(ecoute_, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0 ||
        ::listen(ecoute_, 16) != 0 ||
        ::getsockname(ecoute_, reinterpret_cast<sockaddr*>(&adresse), &longueur) != 0 || ::pipe(reveil_) != 0)
        throw std::runtime_error("relais : écoute impossible");
    port_ = ntohs(adresse.sin_port);
    // The thread starts last, after every member it uses has been set.
    fil_ = std::thread([this] { boucle(); });
}

RelaisLatence::~RelaisLatence() {
    fin_ = true;
    const char c = 0;
    [[maybe_unused]] const ssize_t n = ::write(reveil_[1], &c, 1);
    // The join comes before the closes, so the loop no longer touches these descriptors.
    fil_.join();
    ::close(ecoute_);
    ::close(reveil_[0]);
    ::close(reveil_[1]);
}

void RelaisLatence::boucle() {
    std::vector<std::unique_ptr<Paire>> paires;
    while (!fin_) {
        // Index 0 is the listener and index 1 is the wake pipe; source sockets follow, which is
        // why the read loop starts at 2.
        std::vector<pollfd> attentes{{ecoute_, POLLIN, 0}, {reveil_[0], POLLIN, 0}};
        auto prochaine = Horloge::time_point::max();
        for (const auto& p : paires) {
            for (const Sens* s : {&p->allers, &p->retours}) {
                if (!s->sourceFinie) attentes.push_back({s->source, POLLIN, 0});
                if (!s->enRoute.empty()) prochaine = std::min(prochaine, s->enRoute.front().arrivee);
            }
        }
        // With nothing queued, poll waits without a limit. Otherwise it waits until the earliest
        // due packet, rounded up so it does not wake just before that time and clamped at 0 if
        // already late: 2.3 ms left gives 3.
        int delai = -1;
        if (prochaine != Horloge::time_point::max()) {
            const auto reste = std::chrono::ceil<std::chrono::milliseconds>(prochaine - Horloge::now());
            delai = static_cast<int>(std::max<long long>(0, reste.count()));
        }
        ::poll(attentes.data(), attentes.size(), delai);
        if (attentes[0].revents & POLLIN) {
            const int client = ::accept(ecoute_, nullptr, nullptr);
            const int serveur = client >= 0 ? connecterCible(portCible_) : -1;
            if (serveur >= 0) {
                const int un = 1;
                ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &un, sizeof un);
                auto p = std::make_unique<Paire>();
                // allers carries client to target and retours carries target to client.
                p->allers.source = p->retours.destination = client;
                p->allers.destination = p->retours.source = serveur;
                paires.push_back(std::move(p));
            } else if (client >= 0) {
                ::close(client);
            }
        }
        // A pair accepted on this turn is not in attentes yet, so its sockets are polled from the
        // next turn. POLLHUP and POLLERR also lead to lire, whose read then returns 0 or an error
        // and queues the end.
        for (std::size_t i = 2; i < attentes.size(); ++i) {
            if (!(attentes[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            for (auto& p : paires) {
                for (Sens* s : {&p->allers, &p->retours})
                    if (s->source == attentes[i].fd && !s->sourceFinie) lire(*s, delai_);
            }
        }
        // Delivery runs on every turn, whatever woke poll; packets that are not yet due stay
        // queued.
        for (auto& p : paires) {
            livrer(p->allers);
            livrer(p->retours);
        }
        // Closing the two descriptors of allers closes both sockets, because retours uses the same
        // two descriptors.
        std::erase_if(paires, [](const std::unique_ptr<Paire>& p) {
            if (!p->finie()) return false;
            ::close(p->allers.source);
            ::close(p->allers.destination);
            return true;
        });
    }
    // On shutdown, the remaining pairs are closed without delivering their queued bytes.
    for (auto& p : paires) {
        ::close(p->allers.source);
        ::close(p->allers.destination);
    }
}
