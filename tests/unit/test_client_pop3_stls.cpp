// STLS sur une connexion POP3 ouverte en clair : rien d'autre que CAPA et STLS ne part avant
// le chiffrement, et la session s'arrête quand il n'a pas lieu.
#include "TransportScripte.h"
#include "donnees/Chaines.h"
#include "moteur/pop3/ClientPop3.h"

#include <gtest/gtest.h>

// Each row is one scripted session: the replies the fake server plays and the client lines it
// expects, a refusal text for the TLS handshake, whether opening must succeed, and the prefix the
// error message must start with.
TEST(ClientPop3Stls, RienNePartEnClairSansChiffrement) {
    const Repliques accueil{Serveur("+OK POP3 pret")};
    const Repliques authentification{Client("USER bob"), Serveur("+OK"), Client("PASS secret"),
                                     Serveur("+OK")};
    const struct {
        const char* nom;
        Repliques repliques;
        QString refusTls;
        bool reussit;
        std::string debutMessage;
    } cas[] = {
        {"STLS offert et négocié",
         accueil + RepliquesCapa({"TOP", "STLS", "USER"}) +
             Repliques{Client("STLS"), Serveur("+OK Begin TLS"), Chiffrement()} + authentification,
         {},
         true,
         ""},
        {"mot-clé en minuscules",
         accueil + RepliquesCapa({"stls"}) + Repliques{Client("STLS"), Serveur("+OK"), Chiffrement()} +
             authentification,
         {},
         true,
         ""},
        {"STLS absent de CAPA",
         accueil + RepliquesCapa({"TOP", "USER", "SASL PLAIN"}) + Repliques{Client("QUIT")},
         {},
         false,
         Chaine(90980)},
        {"CAPA refusé",
         accueil + Repliques{Client("CAPA"), Serveur("-ERR inconnu"), Client("QUIT")},
         {},
         false,
         Chaine(90980)},
        {"STLS refusé",
         accueil + RepliquesCapa({"STLS"}) + Repliques{Client("STLS"), Serveur("-ERR non"), Client("QUIT")},
         {},
         false,
         Chaine(90981) + "-ERR non"},
        {"négociation en échec",
         accueil + RepliquesCapa({"STLS"}) + Repliques{Client("STLS"), Serveur("+OK")},
         QStringLiteral("certificat non reconnu"), false, Chaine(90982)},
        {"coupure pendant CAPA",
         accueil + Repliques{Client("CAPA"), Serveur("+OK"), Fermeture()},
         {},
         false,
         ""},
    };
    // In the two passing rows USER and PASS come only after Chiffrement. In every failing row the
    // script ends with QUIT or a close, before any login line.
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        // A fresh conversation for each row, so no script or refusal text carries over from one
        // row to the next.
        auto conversation = NouvelleConversation(c.repliques);
        // Only the failing-negotiation row sets a non-empty refusal. Its script stops after the
        // server's +OK, with no Chiffrement step.
        conversation->refusTls = c.refusTls;
        ClientPop3 client(nullptr, FabriquePour(conversation));
        client.Host = "pop.exemple.fr";
        client.UserName = "bob";
        client.Password = "secret";
        client.Timeout = 5;
        client.Stls = true;
        // The reussit flag drives three checks. A passing row must be opened, connected and
        // encrypted all at once, and a failing row must be none of these.
        EXPECT_EQ(client.OpenSync(), c.reussit);
        EXPECT_EQ(client.Connected(), c.reussit);
        EXPECT_EQ(client.Chiffre(), c.reussit);
        // rfind(prefix, 0) == 0 means ErrorMessage starts with the prefix. An empty prefix matches
        // anything, so for the cut during CAPA only the non-empty check below constrains the
        // message.
        EXPECT_EQ(client.ErrorMessage.rfind(c.debutMessage, 0), 0u) << client.ErrorMessage;
        if (!c.reussit) {
            EXPECT_FALSE(client.ErrorMessage.empty());
        }
        EXPECT_TRUE(ConversationSuivie(*conversation));
    }
}

// Les capacités annoncées en clair ne valent plus une fois chiffré : CAPA est redemandé.
TEST(ClientPop3Stls, CapaRedemandeApresChiffrement) {
    auto conversation = NouvelleConversation(
        Repliques{Serveur("+OK pret")} + RepliquesCapa({"STLS"}) +
        Repliques{Client("STLS"), Serveur("+OK"), Chiffrement()} +
        Repliques{Client("USER bob"), Serveur("+OK"), Client("PASS secret"), Serveur("+OK")} +
        RepliquesCapa({"PIPELINING", "SASL XOAUTH2"}));
    ClientPop3 client(nullptr, FabriquePour(conversation));
    client.Host = "pop.exemple.fr";
    client.UserName = "bob";
    client.Password = "secret";
    client.Stls = true;
    ASSERT_TRUE(client.OpenSync()) << client.ErrorMessage;
    // PIPELINING appears only in the CAPA answered after login, so this passes only if that second
    // answer was read.
    EXPECT_TRUE(client.PipeliningSync());
    // The result is exactly the second list, without STLS: the clear-text capabilities are
    // replaced, not merged.
    EXPECT_EQ(client.Capacites(), (std::vector<std::string>{"PIPELINING", "SASL XOAUTH2"}));
    EXPECT_TRUE(ConversationSuivie(*conversation));
}
