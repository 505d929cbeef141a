#include "ClientLitteral.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace {

class Connexion {
public:
    // Nagle is turned off so that each short command leaves at once instead of waiting to be
    // merged with later data.
    explicit Connexion(std::uint16_t port) {
        s_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in adresse{};
        adresse.sin_family = AF_INET;
        adresse.sin_port = htons(port);
        adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(s_, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0)
            throw std::runtime_error("connexion impossible");
        const int un = 1;
        ::setsockopt(s_, IPPROTO_TCP, TCP_NODELAY, &un, sizeof un);
    }
    ~Connexion() { ::close(s_); }
    Connexion(const Connexion&) = delete;
    Connexion& operator=(const Connexion&) = delete;

    // Reads up to 64 KiB at a time until a CRLF is buffered, then returns the line without it.
    // Bytes after the line stay in recu_ for the next call: with "+OK 3\r\n+OK" buffered, it
    // returns "+OK 3" and keeps "+OK". End of stream or a read error throws.
    std::string ligne() {
        for (;;) {
            const std::size_t fin = recu_.find("\r\n");
            if (fin != std::string::npos) {
                std::string l = recu_.substr(0, fin);
                recu_.erase(0, fin + 2);
                return l;
            }
            char tampon[65536];
            const ssize_t n = ::read(s_, tampon, sizeof tampon);
            if (n <= 0) throw std::runtime_error("connexion fermée");
            recu_.append(tampon, static_cast<std::size_t>(n));
        }
    }

    // The count is incremented before sending, so a command that fails still counts. A write that
    // sends less than the whole line throws.
    std::string commande(const std::string& texte) {
        ++commandes;
        const std::string envoi = texte + "\r\n";
        if (::write(s_, envoi.data(), envoi.size()) != static_cast<ssize_t>(envoi.size()))
            throw std::runtime_error("envoi impossible");
        std::string reponse = ligne();
        if (!reponse.starts_with("+OK")) throw std::runtime_error("refus : " + reponse);
        return reponse;
    }

    // Discards body lines until the lone ".". A dot-stuffed line such as "..x" is not equal to "."
    // and does not end the body.
    void corps() {
        while (ligne() != ".") {
        }
    }

    long long commandes = 0;

private:
    int s_ = -1;
    std::string recu_;
};

} // namespace

ResultatLitteral RecenserLitteralement(std::uint16_t port, const std::string& utilisateur,
                                       const std::string& motDePasse) {
    ResultatLitteral r;
    const auto debut = std::chrono::steady_clock::now();
    try {
        Connexion c(port);
        // The greeting must be +OK before USER is sent.
        if (!c.ligne().starts_with("+OK")) throw std::runtime_error("accueil");
        c.commande("USER " + utilisateur);
        c.commande("PASS " + motDePasse);
        const std::string stat = c.commande("STAT");
        // Parses a reply shaped "+OK count size": substr(4) skips "+OK ", and stoi stops at the
        // space. For "+OK 2000 3000000" this gives 2000.
        r.messages = std::stoi(stat.substr(4));
        for (int n = 1; n <= r.messages; ++n) {
            c.commande("UIDL " + std::to_string(n));
            c.commande("TOP " + std::to_string(n) + " 0");
            // The multi-line answer to TOP must be drained here; otherwise the next commande would
            // read a header line as its status.
            c.corps();
            c.commande("LIST " + std::to_string(n));
        }
        c.commande("QUIT");
        // This is copied only on success; after a throw r.commandes stays 0.
        r.commandes = c.commandes;
        r.ok = true;
    } catch (const std::exception& e) {
        r.erreur = e.what();
    }
    // This runs outside the try, so failed sessions also report their elapsed time.
    r.secondes = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    return r;
}
