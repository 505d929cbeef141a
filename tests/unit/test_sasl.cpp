// Authentification par jeton d'accès OAuth 2.0 : messages SASL XOAUTH2 et OAUTHBEARER octet pour
// octet, et leur échange par AUTH avec un serveur POP3 ou SMTP scripté (réponse initiale, défi
// d'erreur, défi démesuré).
#include "TransportScripte.h"
#include "donnees/Cp1252.h"
#include "moteur/oauth/MessagesSasl.h"
#include "moteur/pop3/ClientPop3.h"
#include "moteur/smtp/ClientSmtp.h"

#include <gtest/gtest.h>

using namespace sasl;

namespace {

constexpr const char* kJeton = "ya29.vF9dft4q";
// base64 de "user=jean@exemple.fr" ^A "auth=Bearer ya29.vF9dft4q" ^A ^A
constexpr const char* kXoauth2 = "dXNlcj1qZWFuQGV4ZW1wbGUuZnIBYXV0aD1CZWFyZXIgeWEyOS52RjlkZnQ0cQEB";
// base64 de "n,a=jean@exemple.fr," ^A "host=pop.exemple.fr" ^A "port=995" ^A "auth=Bearer ..." ^A ^A
constexpr const char* kOauthbearer = "bixhPWplYW5AZXhlbXBsZS5mciwBaG9zdD1wb3AuZXhlbXBsZS5mcgFwb3J0PTk5NQFhdXR"
                                     "oPUJlYXJlciB5YTI5LnZGOWRmdDRxAQE=";
// Défi d'erreur à la façon de Dovecot : {"status":"401","schemes":"bearer","scope":"mail"}
constexpr const char* kDefi401 = "eyJzdGF0dXMiOiI0MDEiLCJzY2hlbWVzIjoiYmVhcmVyIiwic2NvcGUiOiJtYWlsIn0=";

// Standard padded base64 through Qt, used to build the expected AUTH arguments from the raw
// messages.
std::string base64(const std::string& octets) {
    return QByteArray::fromStdString(octets).toBase64().toStdString();
}

} // namespace

// ------------------------------------------------------------------ messages

TEST(MessagesSasl, ReponsesInitialesOctetPourOctet) {
    // The literals are split after \x01 because a hex escape keeps consuming hex digits, so
    // "\x01auth" would swallow the "a".
    EXPECT_EQ(ReponseXoauth2("jean@exemple.fr", kJeton), std::string("user=jean@exemple.fr\x01"
                                                                     "auth=Bearer ya29.vF9dft4q\x01\x01"));
    EXPECT_EQ(base64(ReponseXoauth2("jean@exemple.fr", kJeton)), kXoauth2);
    EXPECT_EQ(ReponseOauthbearer("jean@exemple.fr", "pop.exemple.fr", "995", kJeton),
              std::string("n,a=jean@exemple.fr,\x01"
                          "host=pop.exemple.fr\x01"
                          "port=995\x01"
                          "auth=Bearer ya29.vF9dft4q\x01\x01"));
    EXPECT_EQ(base64(ReponseOauthbearer("jean@exemple.fr", "pop.exemple.fr", "995", kJeton)), kOauthbearer);
}

// Dans l'en-tête GS2, "," et "=" du nom d'utilisateur sont réservés.
TEST(MessagesSasl, NomUtilisateurEchappeDansLEnTeteGs2) {
    // "," becomes =2C and "=" becomes =3D. The 15 characters compared run from "n" up to and
    // including the first ^A.
    EXPECT_EQ(ReponseOauthbearer("a,b=c", "h", "1", "j").substr(0, 15), "n,a=a=2Cb=3Dc,\x01");
    // XOAUTH2 n'a pas d'en-tête GS2 : le nom part tel quel.
    EXPECT_EQ(ReponseXoauth2("a,b=c", "j").substr(0, 11), "user=a,b=c\x01");
}

// In the exchanges below these become an empty line for XOAUTH2 and "AQ==", the base64 of the
// single ^A, for OAUTHBEARER.
TEST(MessagesSasl, ReponseAuDefiErreur) {
    EXPECT_EQ(ReponseAuDefiErreur(MecanismeOAuth::Xoauth2), "");
    EXPECT_EQ(ReponseAuDefiErreur(MecanismeOAuth::Oauthbearer), "\x01");
}

// OAUTHBEARER is chosen only when it is announced, matched case-insensitively as a whole word, so
// OAUTHBEARER2 does not count. With no announcement at all, XOAUTH2 is used.
TEST(MessagesSasl, ChoixDuMecanisme) {
    const struct {
        std::vector<std::string> annonces;
        MecanismeOAuth attendu;
    } cas[] = {
        {{}, MecanismeOAuth::Xoauth2},
        {{"PLAIN", "XOAUTH2"}, MecanismeOAuth::Xoauth2},
        {{"PLAIN", "XOAUTH2", "OAUTHBEARER"}, MecanismeOAuth::Oauthbearer},
        {{"oauthbearer"}, MecanismeOAuth::Oauthbearer},
        {{"OAUTHBEARER2"}, MecanismeOAuth::Xoauth2},
    };
    for (const auto& c : cas)
        EXPECT_EQ(ChoisirMecanisme(c.annonces), c.attendu);
}

// From JSON only status and error are kept, joined by ", ", and schemes and scope are dropped.
// Plain text keeps its characters: the two-byte UTF-8 letter comes out as one byte, and CR and LF
// each become a space. Invalid base64 or blank input gives an empty summary, and a 200 000-byte
// challenge is cut to 200 characters.
TEST(MessagesSasl, ResumeDuDefiErreur) {
    const std::string enorme = base64(std::string(200'000, 'x'));
    const struct {
        const char* nom;
        std::string defi;
        std::string attendu;
    } cas[] = {
        {"JSON de Dovecot", kDefi401, "status=401"},
        {"JSON avec erreur", base64(R"({"status":"invalid_token","error":"expired"})"),
         "status=invalid_token, error=expired"},
        {"texte", base64("jeton refus\xC3\xA9\r\n"), "jeton refus\xE9  "},
        {"base64 invalide", "%%%", ""},
        {"vide", " ", ""},
        {"démesuré : borné", enorme, std::string(200, 'x')},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(ResumerDefiErreur(c.defi), c.attendu);
    }
}

// ------------------------------------------------------------------ POP3

TEST(AuthPop3OAuth, Echanges) {
    // The 300-character token makes the base64 response too long for the AUTH line. The client
    // then sends a bare AUTH XOAUTH2, waits for "+ " and sends the response on its own line.
    // RefusJeton is set only when the server rejects the response itself, not when it refuses the
    // bare AUTH or cuts the connection. A summary of the error challenge is appended to the
    // server's error line in parentheses.
    const std::string jetonLong(300, 'j');
    const std::string longue = base64(ReponseXoauth2("jean@exemple.fr", jetonLong));
    const struct {
        const char* nom;
        std::string jeton;
        Repliques repliques;
        bool reussit;
        bool refus;
        std::string erreur;
    } cas[] = {
        {"XOAUTH2 en réponse initiale", kJeton,
         RepliquesCapa({"USER", "SASL PLAIN XOAUTH2"}) +
             Repliques{Client(std::string("AUTH XOAUTH2 ") + kXoauth2), Serveur("+OK Logged in.")},
         true, false, ""},
        {"sans SASL annoncé : XOAUTH2", kJeton,
         Repliques{Client("CAPA"), Serveur("-ERR non"), Client(std::string("AUTH XOAUTH2 ") + kXoauth2),
                   Serveur("+OK")},
         true, false, ""},
        {"OAUTHBEARER seul offert", kJeton,
         RepliquesCapa({"sasl OAUTHBEARER"}) +
             Repliques{Client(std::string("AUTH OAUTHBEARER ") + kOauthbearer), Serveur("+OK")},
         true, false, ""},
        {"réponse trop longue pour la ligne d'AUTH", jetonLong,
         RepliquesCapa({"SASL XOAUTH2"}) +
             Repliques{Client("AUTH XOAUTH2"), Serveur("+ "), Client(longue), Serveur("+OK")},
         true, false, ""},
        {"refus direct", kJeton,
         RepliquesCapa({"SASL XOAUTH2"}) + Repliques{Client(std::string("AUTH XOAUTH2 ") + kXoauth2),
                                                     Serveur("-ERR [AUTH] Authentication failed."),
                                                     Client("QUIT")},
         false, true, "-ERR [AUTH] Authentication failed."},
        {"défi d'erreur XOAUTH2 : réponse vide", kJeton,
         RepliquesCapa({"SASL XOAUTH2"}) +
             Repliques{Client(std::string("AUTH XOAUTH2 ") + kXoauth2), Serveur(std::string("+ ") + kDefi401),
                       Client(""), Serveur("-ERR [AUTH] Authentication failed."), Client("QUIT")},
         false, true, "-ERR [AUTH] Authentication failed. (status=401)"},
        {"défi d'erreur OAUTHBEARER : ^A", kJeton,
         RepliquesCapa({"SASL OAUTHBEARER XOAUTH2"}) +
             Repliques{Client(std::string("AUTH OAUTHBEARER ") + kOauthbearer),
                       Serveur(std::string("+ ") + kDefi401), Client("AQ=="), Serveur("-ERR refus"),
                       Client("QUIT")},
         false, true, "-ERR refus (status=401)"},
        {"invitation refusée", jetonLong,
         RepliquesCapa({"SASL XOAUTH2"}) +
             Repliques{Client("AUTH XOAUTH2"), Serveur("-ERR non"), Client("QUIT")},
         false, false, "-ERR non"},
        {"coupure après AUTH", kJeton,
         RepliquesCapa({"SASL XOAUTH2"}) +
             Repliques{Client(std::string("AUTH XOAUTH2 ") + kXoauth2), Fermeture()},
         false, false, ""},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        // The greeting is prepended because ConnectSync reads it, while CAPA is part of the script
        // that AuthOAuthSync plays.
        auto conversation = NouvelleConversation(Repliques{Serveur("+OK pret")} + c.repliques);
        ClientPop3 client(nullptr, FabriquePour(conversation));
        client.Host = "pop.exemple.fr";
        // Host and Port go into the OAUTHBEARER message, which is why kOauthbearer carries
        // host=pop.exemple.fr and port=995.
        client.Port = "995";
        client.UserName = "jean@exemple.fr";
        client.Timeout = 5;
        ASSERT_TRUE(client.ConnectSync());
        EXPECT_EQ(client.AuthOAuthSync(c.jeton), c.reussit);
        // Every failing case either sends QUIT or sees the connection closed, so Connected()
        // follows the result of the authentication.
        EXPECT_EQ(client.Connected(), c.reussit);
        EXPECT_EQ(client.RefusJeton, c.refus);
        if (!c.erreur.empty()) {
            EXPECT_EQ(client.ErrorMessage, c.erreur);
        }
        if (!c.reussit) {
            EXPECT_FALSE(client.ErrorMessage.empty());
        }
        EXPECT_TRUE(ConversationSuivie(*conversation));
    }
}

// Un défi d'erreur de 100 ko : la ligne est coupée à la limite, la session finit en erreur sans
// attendre plus que son délai.
TEST(AuthPop3OAuth, DefiDemesure) {
    // 75 000 bytes become a base64 challenge of 100 000 characters. The client must still answer
    // with an empty line and read the -ERR that follows, so cutting the line must not
    // desynchronise the exchange.
    const std::string defi = "+ " + base64(std::string(75'000, '{'));
    auto conversation =
        NouvelleConversation(Repliques{Serveur("+OK pret")} + RepliquesCapa({"SASL XOAUTH2"}) +
                             Repliques{Client(std::string("AUTH XOAUTH2 ") + kXoauth2), Serveur(defi),
                                       Client(""), Serveur("-ERR non"), Client("QUIT")});
    ClientPop3 client(nullptr, FabriquePour(conversation));
    client.Host = "pop.exemple.fr";
    client.Port = "995";
    client.UserName = "jean@exemple.fr";
    client.Timeout = 5;
    ASSERT_TRUE(client.ConnectSync());
    EXPECT_FALSE(client.AuthOAuthSync(kJeton));
    EXPECT_TRUE(client.RefusJeton);
    // The summary of the cut challenge must keep the error message within 400 characters.
    EXPECT_LE(client.ErrorMessage.size(), 400u);
    // rfind with position 0 tests whether the message starts with "-ERR non", leaving room for an
    // appended summary.
    EXPECT_EQ(client.ErrorMessage.rfind("-ERR non", 0), 0u);
    EXPECT_TRUE(ConversationSuivie(*conversation));
}

// ------------------------------------------------------------------ SMTP

TEST(AuthSmtpOAuth, Echanges) {
    // Built with the SMTP host and port 587, matching the client fields set below, so the
    // OAUTHBEARER line carries them.
    const std::string xoauth2 = base64(ReponseXoauth2("jean@exemple.fr", kJeton));
    const std::string bearer =
        base64(ReponseOauthbearer("jean@exemple.fr", "smtp.exemple.fr", "587", kJeton));
    const Repliques accueil{Serveur("220 smtp.exemple.fr ESMTP"), Client("EHLO localhost")};
    const struct {
        const char* nom;
        Repliques repliques;
        bool reussit;
        bool refus;
        std::string erreur;
    } cas[] = {
        {"XOAUTH2",
         accueil + Repliques{Serveur("250-smtp"), Serveur("250 AUTH PLAIN LOGIN XOAUTH2"),
                             Client("AUTH XOAUTH2 " + xoauth2), Serveur("235 2.7.0 Accepted")},
         true, false, ""},
        {"OAUTHBEARER offert",
         accueil + Repliques{Serveur("250-smtp"), Serveur("250 AUTH XOAUTH2 OAUTHBEARER"),
                             Client("AUTH OAUTHBEARER " + bearer), Serveur("235 ok")},
         true, false, ""},
        {"défi d'erreur puis 535",
         accueil + Repliques{Serveur("250-smtp"), Serveur("250 AUTH XOAUTH2"),
                             Client("AUTH XOAUTH2 " + xoauth2), Serveur(std::string("334 ") + kDefi401),
                             Client(""), Serveur("535 5.7.8 Authentication credentials invalid"),
                             Client("QUIT")},
         false, true, "535 5.7.8 Authentication credentials invalid (status=401)"},
        {"refus direct",
         accueil + Repliques{Serveur("250-smtp"), Serveur("250 AUTH XOAUTH2"),
                             Client("AUTH XOAUTH2 " + xoauth2), Serveur("535 non"), Client("QUIT")},
         false, true, "535 non"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        auto conversation = NouvelleConversation(c.repliques);
        ClientSmtp client(nullptr, FabriquePour(conversation));
        client.Host = "smtp.exemple.fr";
        client.Port = "587";
        client.Username = "jean@exemple.fr";
        // Authentification set to true together with a non-empty JetonAcces makes OpenSync
        // authenticate with the token; every scripted case expects an AUTH XOAUTH2 or AUTH
        // OAUTHBEARER line.
        client.Authentification = true;
        client.JetonAcces = kJeton;
        client.Timeout = 5;
        EXPECT_EQ(client.OpenSync(), c.reussit);
        EXPECT_EQ(client.RefusJeton, c.refus);
        if (!c.erreur.empty()) {
            EXPECT_EQ(client.ErrorMessage, c.erreur);
        }
        EXPECT_TRUE(ConversationSuivie(*conversation));
    }
}
