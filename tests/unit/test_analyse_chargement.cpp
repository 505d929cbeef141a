// Téléchargement d'un message pour l'analyse, face à un serveur qui faillit : RETR refusé,
// connexion coupée pendant RETR, taille annoncée par LIST mensongère, LIST refusé, identifiant
// changé. Rien n'est gardé d'un téléchargement manqué.
#include "InterfaceEnregistree.h"
#include "ServeurFactice.h"
#include "moteur/analyse/ChargementMessage.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// Une boîte dont le client parle au serveur factice, et la ligne de son message 1 ("U1").
struct Banc {
    // The client points at the local fake server with a 5-second timeout. One mailbox row and one
    // message row (number 1, UIDL "U1") both refer to that client.
    explicit Banc(quint16 port) {
        client->Host = "127.0.0.1";
        client->Port = std::to_string(port);
        client->UserName = "bob";
        client->Password = "secret";
        client->Timeout = 5;
        LigneBoite boite;
        boite.Colonnes[0] = "Boite";
        boite.Donnees = std::make_unique<structBoite>();
        boite.Donnees->Client = client.get();
        boites.Ajouter(std::move(boite));
        LigneMessage ligne;
        ligne.Colonnes[0] = "1";
        ligne.Colonnes[ColUidl] = "U1";
        ligne.Client = client.get();
        messages.Ajouter(std::move(ligne));
    }

    // Declared first, so the client already exists when the constructor body gives its address to
    // the rows.
    std::unique_ptr<ClientPop3> client = std::make_unique<ClientPop3>();
    EtatProgramme etat;
    StockBoites boites;
    StockMessages messages;
    InterfaceEnregistree ui;
    // Built from the members above it, so it must stay declared after them.
    ContexteMoteur contexte{etat, boites, messages, ui};
};

// The default replies describe a successful exchange: a matching UIDL, a 12-byte LIST, and a RETR
// whose dot line ends the message.
struct Reponses {
    QByteArray uidl = "+OK\r\n1 U1\r\n.\r\n";
    QByteArray list = "+OK\r\n1 12\r\n.\r\n";
    std::function<void(QTcpSocket&)> retr = [](QTcpSocket& s) { s.write("+OK\r\na\r\nb\r\n.\r\n"); };
};

// The bare UIDL and LIST commands get the scripted replies, and any argument gets -ERR, so the
// loader has to ask for whole lists. Other commands get no reply.
void repondre(const Reponses& r, QTcpSocket& s, const QByteArray& ligne) {
    if (ligne.startsWith("USER ") || ligne.startsWith("PASS "))
        s.write("+OK\r\n");
    else if (ligne.startsWith("UIDL"))
        s.write(ligne == "UIDL" ? r.uidl : "-ERR\r\n");
    else if (ligne.startsWith("LIST"))
        s.write(ligne == "LIST" ? r.list : "-ERR\r\n");
    else if (ligne == "RETR 1")
        r.retr(s);
    else if (ligne == "QUIT") {
        // Closing after the farewell lets the client see the end of the session.
        s.write("+OK bye\r\n");
        s.disconnectFromHost();
    }
}

} // namespace

TEST(ChargementMessage, ServeurQuiFaillit) {
    struct Cas {
        const char* quoi;
        Reponses reponses;
        long long tailleMax;
        EtatChargement attendu;
        std::string brut;
        bool quitte; // QUIT envoyé à la fin
    };
    // A single 3000-byte line, well above the 1000-byte limit, even though LIST announces 12
    // bytes.
    const std::string longues(3000, 'x');
    // QUIT is expected only where the exchange is still in order. After a cut connection or an
    // overlong message no QUIT is the last line. When LIST fails, the message is fetched without a
    // size check, and the raw text keeps its lines without the final dot line.
    const Cas cas[] = {
        {"RETR refusé",
         {.retr = [](QTcpSocket& s) { s.write("-ERR message verrouill\xE9\r\n"); }},
         1000,
         EtatChargement::Echec,
         "",
         true},
        {"connexion coupée pendant RETR",
         {.retr =
              [](QTcpSocket& s) {
                  s.write("+OK\r\nligne 1\r\nligne 2 inacheve");
                  s.disconnectFromHost();
              }},
         1000,
         EtatChargement::Echec,
         "",
         false},
        {"LIST annonce peu, le message dépasse la taille acceptée",
         {.retr =
              [&longues](QTcpSocket& s) { s.write(QByteArray("+OK\r\n") + longues.c_str() + "\r\n.\r\n"); }},
         1000,
         EtatChargement::TropGrand,
         "",
         false},
        {"LIST annonce trop : refusé avant RETR",
         {.list = "+OK\r\n1 5000\r\n.\r\n"},
         1000,
         EtatChargement::TropGrand,
         "",
         true},
        {"LIST refusé : téléchargé quand même",
         {.list = "-ERR\r\n"},
         1000,
         EtatChargement::Charge,
         "a\r\nb\r\n",
         true},
        {"identifiant changé", {.uidl = "+OK\r\n1 AUTRE\r\n.\r\n"}, 1000, EtatChargement::Perime, "", true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        // The server is declared after this copy, so it is destroyed first while its lambda still
        // refers to the copy.
        const Reponses reponses = c.reponses;
        ServeurFactice serveur("+OK pret",
                               [&reponses](QTcpSocket& s, const QByteArray& l) { repondre(reponses, s, l); });
        ASSERT_TRUE(serveur.ecoute());
        Banc banc(serveur.port());
        ChargementMessage chargement(banc.contexte, banc.messages.Designer(0));
        // Every case uses 1000 bytes, so only the announced size or the real size decides whether
        // a message is too large.
        chargement.TailleMax = c.tailleMax;

        const ResultatChargement r = chargement.Executer();

        EXPECT_EQ(r.Etat, c.attendu) << r.Erreur;
        EXPECT_EQ(r.Brut, c.brut);
        // An error text is expected exactly when the outcome is Echec.
        EXPECT_EQ(r.Erreur.empty(), c.attendu != EtatChargement::Echec) << r.Erreur;
        EXPECT_EQ(!serveur.lignesRecues.isEmpty() && serveur.lignesRecues.back() == "QUIT", c.quitte)
            << serveur.lignesRecues.join(' ').toStdString();
        // RETR must be absent when the identifier changed or LIST already announced too much. The
        // second case is found by the words "avant RETR" in its description, so renaming that case
        // changes what is expected.
        EXPECT_EQ(serveur.lignesRecues.contains("RETR 1"),
                  c.attendu != EtatChargement::Perime &&
                      std::string(c.quoi).find("avant RETR") == std::string::npos);
        // Whatever the outcome, the loader must leave the client disconnected, clear its line
        // callback and release the engine.
        EXPECT_FALSE(banc.client->Connected());
        EXPECT_FALSE(banc.client->OnMessageLine);
        EXPECT_FALSE(banc.etat.MoteurOccupe);
    }
}
