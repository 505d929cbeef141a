// Jetons OAuth 2.0 d'une boîte : renouvellement du jeton d'accès (à l'approche de l'expiration,
// après un refus, une seule fois), autorisation perdue, réponses du serveur d'autorisation
// (illisibles, démesurées, muettes), connexion POP3 par jeton et réglages du fichier.
#include "InterfaceEnregistree.h"
#include "ServeurFactice.h"
#include "TransportScripte.h"
#include "donnees/Chaines.h"
#include "donnees/FichierIni.h"
#include "donnees/ParametresBoite.h"
#include "moteur/oauth/FluxAutorisation.h"
#include "moteur/oauth/JetonsOAuth.h"
#include "moteur/oauth/MessagesSasl.h"
#include "moteur/oauth/RequeteJeton.h"
#include "moteur/pop3/ClientPop3.h"
#include "moteur/pop3/ConnexionBoite.h"
#include "moteur/smtp/OuvertureSmtp.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

// Serveur d'autorisation simulé : rend les réponses prévues, dans l'ordre, et note les
// formulaires reçus.
struct AutorisationFactice {
    // Queued replies, handed out in order: the Nth request gets reponses[N-1]. Tests fill this
    // before the first call to Acces.
    std::vector<ReponseJeton> reponses;
    // Every form body received, in arrival order. Its size doubles as the request counter and as
    // the index of the next reply.
    std::vector<std::string> formulaires;
    // Clock in seconds that JetonsOAuth reads through the lambda given in jetons(). Tests move it
    // forward to make a token age without waiting.
    long long maintenant = 1000;

    // The returned callable captures this, so this object must outlive any JetonsOAuth built from
    // it. Every request must target the same token address that jetons() passes to the
    // constructor.
    DemandeJeton demande() {
        return [this](const std::string& adresse, const std::string& formulaire) {
            EXPECT_EQ(adresse, "https://auth.exemple.fr/token");
            formulaires.push_back(formulaire);
            // Once the queue is used up, each extra request gets a default-constructed
            // ReponseJeton. With two queued replies, the third request makes the size 3, which is
            // greater than 2.
            if (formulaires.size() > reponses.size()) return ReponseJeton{};
            // The form was pushed just above, so the first request reads index 0, the second index
            // 1, and so on.
            return reponses[formulaires.size() - 1];
        };
    }
    // The client id contains a space so that tests can check it is sent percent-encoded as
    // client%20id. Passing an empty refresh token builds an instance that has nothing to renew
    // with.
    std::unique_ptr<JetonsOAuth> jetons(const std::string& rafraichissement = "R1") {
        return std::make_unique<JetonsOAuth>("https://auth.exemple.fr/token", "client id", "",
                                             rafraichissement, demande(), [this] { return maintenant; });
    }
};

// Builds a successful reply. A duration of 0 is used below to stand for a lifetime the server did
// not give.
ReponseJeton acces(const std::string& jeton, long long duree, const std::string& rafraichissement = {}) {
    ReponseJeton r;
    r.acces = jeton;
    r.expireDans = duree;
    r.rafraichissement = rafraichissement;
    return r;
}

// Content-Length is computed from the body so the client can tell where the reply ends without
// waiting for the connection to close.
QByteArray reponseHttp(const QByteArray& corps) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(corps.size()) + "\r\n\r\n" + corps;
}

// Base64 of the raw bytes, used to build the exact argument the scripted server expects after AUTH
// XOAUTH2.
std::string base64(const std::string& octets) {
    return QByteArray::fromStdString(octets).toBase64().toStdString();
}

} // namespace

// ------------------------------------------------------------------ renouvellement

TEST(JetonsOAuth, RenouvellementALApprocheDeLExpiration) {
    AutorisationFactice serveur;
    serveur.reponses = {acces("A1", 3600), acces("A2", 3600)};
    auto jetons = serveur.jetons();
    // Nothing is cached yet, so the first call sends one refresh form. The empty third constructor
    // argument adds no field after client_id.
    EXPECT_EQ(jetons->Acces(false), "A1");
    EXPECT_EQ(serveur.formulaires,
              std::vector<std::string>{"grant_type=refresh_token&refresh_token=R1&client_id=client%20id"});
    // A1 expires at 1000 + 3600 = 4600. At 4600 - kMargeSecondes - 1 it still has more than the
    // margin left, so no request is made.
    serveur.maintenant += 3600 - JetonsOAuth::kMargeSecondes - 1;
    EXPECT_EQ(jetons->Acces(false), "A1"); // encore valable plus d'une minute
    // Now the remaining lifetime equals kMargeSecondes exactly. That is already close enough to
    // expiry to trigger renewal.
    serveur.maintenant += 1;
    EXPECT_EQ(jetons->Acces(false), "A2");
    // Exactly two requests in total: the cached A1 was served without contacting the server.
    EXPECT_EQ(serveur.formulaires.size(), 2u);
}

TEST(JetonsOAuth, RenouvellementImposeEtJetonDeRafraichissementRemplace) {
    AutorisationFactice serveur;
    // The second reply has no lifetime (0) and carries a replacement refresh token R2. The first
    // reply carries no refresh token.
    serveur.reponses = {acces("A1", 3600), acces("A2", 0, "R2"), acces("A3", 3600)};
    auto jetons = serveur.jetons();
    std::vector<std::string> gardes;
    // The callback lets the caller keep a new refresh token. It should fire only when a reply
    // actually brings one.
    jetons->SurNouveauRafraichissement = [&gardes](const std::string& r) { gardes.push_back(r); };
    EXPECT_EQ(jetons->Acces(false), "A1");
    // Passing true forces a renewal even though A1 is still well within its lifetime.
    EXPECT_EQ(jetons->Acces(true), "A2");
    // One call only, with R2: the first reply had no refresh token, so it did not trigger the
    // callback.
    EXPECT_EQ(gardes, std::vector<std::string>{"R2"});
    EXPECT_EQ(jetons->Rafraichissement(), "R2");
    // Durée inconnue : une heure supposée.
    serveur.maintenant += 3000;
    // A2 came with no lifetime and is treated as lasting one hour, so 3000 seconds later it is
    // still served from the cache.
    EXPECT_EQ(jetons->Acces(false), "A2");
    EXPECT_EQ(jetons->Acces(true), "A3");
    // The forced renewal must send the replacement token R2, not the original R1.
    EXPECT_NE(serveur.formulaires.back().find("refresh_token=R2"), std::string::npos);
}

// Une autorisation perdue n'est plus redemandée au serveur : il faut une nouvelle autorisation.
TEST(JetonsOAuth, AutorisationPerdue) {
    AutorisationFactice serveur;
    ReponseJeton perdue;
    // A reply marked as lost authorization, like the one LireReponseJeton produces for
    // invalid_grant.
    perdue.autorisationPerdue = true;
    perdue.erreur = "invalid_grant";
    serveur.reponses = {perdue};
    auto jetons = serveur.jetons();
    // The first call is normal and the next two are forced. None of them may contact the server
    // again once the authorization is known to be lost.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(jetons->Acces(i > 0), "");
        EXPECT_TRUE(jetons->AutorisationPerdue());
        // The reported error is table entry 90985, not the server's own error text.
        EXPECT_EQ(jetons->Erreur(), Chaine(90985));
    }
    // A single request across all three calls: the lost state sticks to the instance.
    EXPECT_EQ(serveur.formulaires.size(), 1u);
    // Sans jeton de rafraîchissement, rien n'est demandé.
    AutorisationFactice vide;
    // With an empty refresh token, Acces returns an empty string with error entry 90990 and sends
    // nothing.
    auto sans = vide.jetons("");
    EXPECT_EQ(sans->Acces(false), "");
    EXPECT_EQ(sans->Erreur(), Chaine(90990));
    EXPECT_TRUE(vide.formulaires.empty());
}

// Un échec passager (serveur injoignable) se réessaie à la demande suivante.
TEST(JetonsOAuth, EchecPassager) {
    AutorisationFactice serveur;
    ReponseJeton injoignable;
    // Only an error text is set, and autorisationPerdue stays false. This is how a transport
    // failure looks, as opposed to a refused grant.
    injoignable.erreur = "hors ligne";
    serveur.reponses = {injoignable, acces("A1", 3600)};
    auto jetons = serveur.jetons();
    EXPECT_EQ(jetons->Acces(false), "");
    // The error is entry 90986 followed by the server's text.
    EXPECT_EQ(jetons->Erreur(), Chaine(90986) + "hors ligne");
    EXPECT_FALSE(jetons->AutorisationPerdue());
    // A transient failure is not remembered, so the next call asks again and gets A1.
    EXPECT_EQ(jetons->Acces(false), "A1");
}

// ------------------------------------------------------------------ réponses du serveur

TEST(ReponseJeton, Lecture) {
    // Each case gives an HTTP status and body, then the expected token, lifetime, lost flag and
    // error text. A lifetime sent as a JSON string is accepted. Only invalid_grant marks the
    // authorization as lost, and its description is joined with " : ". A non-JSON error body is
    // reported by its HTTP status. A 200 reply that is not JSON, has no access_token, or has a
    // token containing CR LF gives entry 90987. A body longer than kTailleMaxReponseJeton gives
    // 90988 even when it is only spaces.
    const struct {
        const char* nom;
        int statut;
        QByteArray corps;
        std::string acces;
        long long duree;
        bool perdue;
        std::string erreur;
    } cas[] = {
        {"jeton", 200, R"({"access_token":"A","expires_in":3599,"refresh_token":"R"})", "A", 3599, false, ""},
        {"durée en texte", 200, R"({"access_token":"A","expires_in":"60"})", "A", 60, false, ""},
        {"invalid_grant", 400, R"({"error":"invalid_grant","error_description":"Token has been revoked."})",
         "", 0, true, Chaine(90991) + "invalid_grant : Token has been revoked."},
        {"autre erreur", 401, R"({"error":"invalid_client"})", "", 0, false,
         Chaine(90991) + "invalid_client"},
        {"erreur non JSON", 502, "<html>Bad gateway</html>", "", 0, false, Chaine(90991) + "HTTP 502"},
        {"pas du JSON", 200, "<html>bonjour</html>", "", 0, false, Chaine(90987)},
        {"sans jeton", 200, R"({"token_type":"Bearer"})", "", 0, false, Chaine(90987)},
        {"jeton sur deux lignes", 200, R"({"access_token":"A\r\nQUIT"})", "", 0, false, Chaine(90987)},
        {"démesuré", 200, QByteArray(kTailleMaxReponseJeton + 1, ' '), "", 0, false, Chaine(90988)},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        // The status is passed separately from the body, so error replies and non-JSON bodies are
        // judged by both.
        const ReponseJeton r = LireReponseJeton(c.statut, c.corps);
        EXPECT_EQ(r.acces, c.acces);
        EXPECT_EQ(r.expireDans, c.duree);
        EXPECT_EQ(r.autorisationPerdue, c.perdue);
        EXPECT_EQ(r.erreur, c.erreur);
    }
}

// Le compte autorisé se lit dans la charge de l'id_token (sans vérification de signature : il
// n'est que montré).
TEST(ReponseJeton, CompteDuJetonIdentite) {
    // The account is taken from the second dot-separated segment of id_token, which uses base64url
    // characters. The second case expects an 8-bit string containing the byte \xE9. A segment that
    // is not base64, a token with no dots, and an empty token all give an empty account.
    const struct {
        const char* idToken;
        std::string compte;
    } cas[] = {
        {"e30.eyJlbWFpbCI6ICJqZWFuQGV4ZW1wbGUuZnIifQ.sig", "jean@exemple.fr"},
        {"e30.eyJwcmVmZXJyZWRfdXNlcm5hbWUiOiAiem_DqUBleGVtcGxlLmZyIn0.sig", "zo\xE9@exemple.fr"},
        {"e30.pas-du-base64!.sig", ""},
        {"sans-points", ""},
        {"", ""},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.idToken);
        // The id_token is spliced into a JSON body that also has an access_token, so the reply is
        // otherwise valid.
        const QByteArray corps =
            QByteArray(R"({"access_token":"A","id_token":")") + c.idToken + QByteArray(R"("})");
        EXPECT_EQ(LireReponseJeton(200, corps).compte, c.compte);
    }
}

// Vecteur de l'exemple de la RFC 7636 ; vérificateurs aléatoires de l'alphabet permis.
TEST(Pkce, DefiEtVerificateur) {
    // A well-known verifier/challenge pair for the S256 method: the challenge is the unpadded
    // base64url SHA-256 of the verifier.
    EXPECT_EQ(DefiPkce("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    // A 64-character verifier may contain only unreserved characters. Two draws being different is
    // a probabilistic check.
    const std::string a = TexteAleatoire(64);
    EXPECT_EQ(a.size(), 64u);
    EXPECT_EQ(a.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~"),
              std::string::npos);
    EXPECT_NE(a, TexteAleatoire(64));
}

// Par HTTP : réponse bornée en taille, serveur muet abandonné à l'échéance.
TEST(ReponseJeton, ParHttp) {
    // 10 MiB, far above the size limit on a token reply.
    const QByteArray enorme(10 * 1024 * 1024, 'x');
    const struct {
        const char* nom;
        // An empty reply means the fake server never writes anything, so the client has to give up
        // on its own.
        QByteArray reponse; // vide : le serveur se tait
        std::string acces;
        std::string erreur;
    } cas[] = {
        {"jeton", reponseHttp(R"({"access_token":"A","expires_in":60})"), "A", ""},
        {"10 Mo", reponseHttp(enorme), "", Chaine(90988)},
        {"muet", "", "", Chaine(90989)},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        ServeurFactice serveur({}, [&c](QTcpSocket& connexion, const QByteArray& ligne) {
            // An empty line marks the end of the request headers. Only then is the whole canned
            // reply written.
            if (ligne.isEmpty() && !c.reponse.isEmpty()) connexion.write(c.reponse);
        });
        ASSERT_TRUE(serveur.ecoute());
        QElapsedTimer chrono;
        chrono.start();
        const ReponseJeton r =
            DemandeJetonHttp(1)("http://127.0.0.1:" + std::to_string(serveur.port()) + "/token",
                                "grant_type=refresh_token&refresh_token=R");
        EXPECT_EQ(r.acces, c.acces);
        EXPECT_EQ(r.erreur, c.erreur);
        // The 20-second bound makes sure the silent case ends by timing out rather than hanging
        // the test.
        EXPECT_LT(chrono.elapsed(), 20'000);
        ASSERT_FALSE(serveur.lignesRecues.isEmpty());
        // The request line carries the path from the URL and uses POST.
        EXPECT_EQ(serveur.lignesRecues.front(), "POST /token HTTP/1.1");
    }
}

// ------------------------------------------------------------------ secret du client

// Le secret du client accompagne l'identifiant dans le corps de l'échange du code et du
// renouvellement quand il est réglé ; sans lui, rien de plus que PKCE.
const struct {
    const char* nom;
    std::string secret;
    // With a secret, its & and = are percent-encoded, as %26 and %3D. With no secret, nothing at
    // all follows client_id.
    std::string champ; // ce qui suit client_id dans le corps
} kCasSecret[] = {
    {"sans secret", "", ""},
    {"avec secret", "GOCSPX-s3cr&t=", "&client_secret=GOCSPX-s3cr%26t%3D"},
};

// Renouvellement par HTTP, depuis les réglages d'une boîte : le corps reçu par le serveur.
TEST(SecretClient, CorpsDuRenouvellement) {
    for (const auto& c : kCasSecret) {
        SCOPED_TRACE(c.nom);
        QByteArray corps;
        // There is no line handler: the form body has no line ending, so it arrives through
        // surOctetsSansFinDeLigne.
        ServeurFactice serveur({}, nullptr);
        // Body bytes are accumulated, and the reply is written only once their count reaches the
        // Content-Length header value. mid(15) skips the 15 characters of "content-length:", so
        // "Content-Length: 63" gives 63.
        serveur.surOctetsSansFinDeLigne = [&corps, &serveur](QTcpSocket& connexion) {
            corps += connexion.readAll();
            for (const QByteArray& ligne : serveur.lignesRecues)
                if (ligne.toLower().startsWith("content-length:") &&
                    corps.size() >= ligne.mid(15).trimmed().toLongLong())
                    connexion.write(reponseHttp(R"({"access_token":"A","expires_in":3600})"));
        };
        ASSERT_TRUE(serveur.ecoute());
        // Settings as a mailbox stores them, with the local fake server as token endpoint.
        ReglagesOAuth r;
        r.Actif = true;
        r.Fournisseur = "perso";
        r.Jeton = "http://127.0.0.1:" + std::to_string(serveur.port()) + "/token";
        r.Client = "client id";
        r.Secret = c.secret;
        r.Rafraichissement = "R1";
        EXPECT_EQ(CreerJetonsOAuth(r, 5)->Acces(false), "A");
        // The expected body is the refresh form plus the case's secret field, placed after
        // client_id.
        EXPECT_EQ(corps.toStdString(),
                  "grant_type=refresh_token&refresh_token=R1&client_id=client%20id" + c.champ);
    }
}

// Échange du code : le navigateur revient sur la boucle locale avec le code et le « state ».
TEST(SecretClient, CorpsDeLEchangeDuCode) {
    for (const auto& c : kCasSecret) {
        SCOPED_TRACE(c.nom);
        std::vector<std::string> formulaires;
        AdressesOAuth adresses;
        adresses.Autorisation = "https://auth.exemple.fr/authorize";
        adresses.Jeton = "https://auth.exemple.fr/token";
        adresses.Client = "client id";
        adresses.Secret = c.secret;
        // The token request is replaced by one that records the form and always succeeds with
        // access A and refresh R.
        FluxAutorisation flux(adresses, "",
                              [&formulaires](const std::string&, const std::string& formulaire) {
                                  formulaires.push_back(formulaire);
                                  return acces("A", 3600, "R");
                              });
        QTcpSocket navigateur;
        // Stands in for the browser. It copies the state value from the authorization URL, so the
        // flow's state check passes, then connects to the loopback port of AdresseRetour and sends
        // the redirect carrying code C1.
        flux.OuvrirNavigateur = [&navigateur, &flux](const QUrl& adresse) {
            const QString etat = QUrlQuery(adresse).queryItemValue(QStringLiteral("state"));
            navigateur.connectToHost(QHostAddress::LocalHost,
                                     static_cast<quint16>(QUrl(flux.AdresseRetour()).port()));
            navigateur.write("GET /?code=C1&state=" + etat.toLatin1() +
                             " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
            return true;
        };
        int fins = 0;
        // Counts completions so the wait below knows when the flow has finished. A failure prints
        // its error.
        flux.SurFin = [&fins](const ResultatAutorisation& r) {
            EXPECT_TRUE(r.Reussi) << r.Erreur;
            ++fins;
        };
        flux.Lancer();
        // The flow only ends after the loopback request has been received and the code exchanged.
        ASSERT_TRUE(AttendreQue([&fins] { return fins > 0; }));
        ASSERT_EQ(formulaires.size(), 1u);
        // The redirect URI appears percent-encoded in the form and must match the one the flow
        // listened on.
        const std::string retour = QUrl::toPercentEncoding(flux.AdresseRetour()).toStdString();
        const std::string debut = "grant_type=authorization_code&code=C1&redirect_uri=" + retour +
                                  "&client_id=client%20id" + c.champ + "&code_verifier=";
        EXPECT_EQ(formulaires[0].substr(0, debut.size()), debut);
        // Exactly 64 characters follow code_verifier=, so the verifier is the last field and the
        // secret, when set, sits between client_id and code_verifier.
        EXPECT_EQ(formulaires[0].size(), debut.size() + 64); // le vérificateur, rien après
    }
}

// ------------------------------------------------------------------ connexion d'une boîte

class ConnexionOAuthTest : public ::testing::Test {
protected:
    // Un client POP3 scripté, authentifié par les jetons de `autorisation`.
    bool connecter(const Repliques& repliques) {
        // The script is stored in conversation_ so that tests can inspect it after the connection
        // attempt.
        conversation_ = NouvelleConversation(repliques);
        client_ = new ClientPop3(nullptr, FabriquePour(conversation_));
        client_->Host = "pop.exemple.fr";
        client_->Port = "995";
        client_->UserName = "jean@exemple.fr";
        client_->Timeout = 5;
        // Tokens come from the fake authorization server in autorisation_, with R1 as refresh
        // token.
        client_->Jetons = autorisation_.jetons();
        const bool connecte = ConnecterBoite(contexte_, client_);
        return connecte;
    }
    // client_ is a QPointer, so data() is null if the client has already been destroyed, and
    // deleting null does nothing.
    void TearDown() override { delete client_.data(); }

    // One POP3 attempt: greeting, CAPA with a multi-line answer ending in ".", AUTH XOAUTH2 with
    // the base64 SASL reply for the token, then the verdict. Scripts are concatenated with + to
    // describe a retry on a new connection.
    static Repliques essai(const std::string& jeton, const std::string& verdict) {
        Repliques r{Serveur("+OK pret"),
                    Client("CAPA"),
                    Serveur("+OK"),
                    Serveur("SASL XOAUTH2"),
                    Serveur("."),
                    Client("AUTH XOAUTH2 " + base64(sasl::ReponseXoauth2("jean@exemple.fr", jeton))),
                    Serveur(verdict)};
        // After a refusal the client is expected to send QUIT before trying again.
        if (verdict.starts_with("-ERR")) r.push_back(Client("QUIT"));
        return r;
    }

    AutorisationFactice autorisation_;
    std::shared_ptr<Conversation> conversation_;
    QPointer<ClientPop3> client_;
    EtatProgramme etat_;
    StockBoites boites_;
    StockMessages messages_;
    InterfaceEnregistree ui_;
    // Built from the members above it. Members are initialized in declaration order, so this one
    // must stay after etat_, boites_, messages_ and ui_.
    ContexteMoteur contexte_{etat_, boites_, messages_, ui_};
};

TEST_F(ConnexionOAuthTest, JetonNeuf) {
    autorisation_.reponses = {acces("A1", 3600)};
    EXPECT_TRUE(connecter(essai("A1", "+OK")));
    // The test expects every scripted exchange to have taken place.
    EXPECT_TRUE(ConversationSuivie(*conversation_));
    // One token request: the first token was accepted.
    EXPECT_EQ(autorisation_.formulaires.size(), 1u);
}

// Jeton d'accès refusé (expiré côté serveur) : un seul renouvellement, une nouvelle connexion.
TEST_F(ConnexionOAuthTest, JetonRefuseRenouveleUneFois) {
    autorisation_.reponses = {acces("A1", 3600), acces("A2", 3600)};
    // The refused first session ends with QUIT, and a second connection is made with the renewed
    // token A2.
    EXPECT_TRUE(connecter(essai("A1", "-ERR [AUTH] Authentication failed.") + essai("A2", "+OK")));
    EXPECT_TRUE(ConversationSuivie(*conversation_));
    // Two token requests: the initial fetch and a single forced renewal.
    EXPECT_EQ(autorisation_.formulaires.size(), 2u);
}

TEST_F(ConnexionOAuthTest, JetonRenouveleRefuseAussi) {
    autorisation_.reponses = {acces("A1", 3600), acces("A2", 3600)};
    // The renewed token is refused too. There is no third attempt, and the connection fails.
    EXPECT_FALSE(connecter(essai("A1", "-ERR non") + essai("A2", "-ERR toujours non")));
    // The message shown is the server's last refusal line.
    EXPECT_EQ(client_->ErrorMessage, "-ERR toujours non");
    EXPECT_TRUE(ConversationSuivie(*conversation_));
    EXPECT_EQ(autorisation_.formulaires.size(), 2u);
}

// Autorisation révoquée : le serveur POP3 n'est même pas contacté, l'erreur le dit.
TEST_F(ConnexionOAuthTest, AutorisationRevoquee) {
    ReponseJeton perdue;
    perdue.autorisationPerdue = true;
    autorisation_.reponses = {perdue};
    // An empty script: if any transport were created, there would be nothing for it to follow.
    EXPECT_FALSE(connecter({}));
    EXPECT_EQ(client_->ErrorMessage, Chaine(90985));
    // Zero transports created shows the POP3 server was never contacted.
    EXPECT_EQ(conversation_->transportsCrees, 0);
}

// ------------------------------------------------------------------ session SMTP

namespace {

Repliques sessionSmtp(const std::string& jeton, const std::string& verdict) {
    Repliques r{Serveur("220 smtp.exemple.fr ESMTP"),
                Client("EHLO localhost"),
                Serveur("250-smtp"),
                Serveur("250 AUTH XOAUTH2"),
                Client("AUTH XOAUTH2 " + base64(sasl::ReponseXoauth2("jean@exemple.fr", jeton))),
                Serveur(verdict)};
    // Any verdict other than 235 is a failure, and the client is expected to send QUIT.
    if (!verdict.starts_with("235")) r.push_back(Client("QUIT"));
    return r;
}

} // namespace

TEST(OuvertureSmtp, JetonRefuseRenouveleUneFois) {
    // demandes is the expected number of token requests. A lost authorization gives entry 91021,
    // not the 90985 seen on the POP3 side, after one request and with no session.
    const struct {
        const char* nom;
        std::vector<ReponseJeton> jetons;
        Repliques repliques;
        bool reussit;
        std::size_t demandes;
        std::string erreur;
    } cas[] = {
        {"jeton accepté", {acces("A1", 3600)}, sessionSmtp("A1", "235 ok"), true, 1, ""},
        {"refusé puis renouvelé",
         {acces("A1", 3600), acces("A2", 3600)},
         sessionSmtp("A1", "535 non") + sessionSmtp("A2", "235 ok"),
         true,
         2,
         ""},
        {"refusé deux fois",
         {acces("A1", 3600), acces("A2", 3600)},
         sessionSmtp("A1", "535 non") + sessionSmtp("A2", "535 toujours"),
         false,
         2,
         "535 toujours"},
        {"autorisation perdue : aucune session",
         {ReponseJeton{.autorisationPerdue = true}},
         {},
         false,
         1,
         Chaine(91021)},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        AutorisationFactice serveur;
        serveur.reponses = c.jetons;
        auto jetons = serveur.jetons();
        auto conversation = NouvelleConversation(c.repliques);
        ClientSmtp client(nullptr, FabriquePour(conversation));
        client.Host = "smtp.exemple.fr";
        client.Username = "jean@exemple.fr";
        client.Timeout = 5;
        // The same one-renewal rule as POP3: a refused token is renewed once, and a second refusal
        // fails with the server's line.
        EXPECT_EQ(OuvrirSmtpOAuth(client, *jetons), c.reussit);
        EXPECT_EQ(serveur.formulaires.size(), c.demandes);
        // The error message is checked only for cases that expect one.
        if (!c.erreur.empty()) {
            EXPECT_EQ(client.ErrorMessage, c.erreur);
        }
        EXPECT_TRUE(ConversationSuivie(*conversation));
    }
}

// ------------------------------------------------------------------ réglages

TEST(ReglagesOAuth, FichierRelu) {
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    // A fresh INI file in a temporary folder, removed with it.
    const QString chemin = dossier.filePath(QStringLiteral("Tessaron.ini"));
    {
        // Une boîte d'avant OAuth : mot de passe, aucune clé ajoutée à l'écriture.
        FichierIni ini(chemin);
        // A mailbox with only a POP3 id and no OAuth key, as written before OAuth existed.
        ini.EcrireTexte("Ancienne", "Pop3ID", "jean");
        const ParametresBoite ancienne = LireParametresBoite(FichierIni(chemin), "Ancienne", nullptr);
        EXPECT_FALSE(ancienne.OAuth.Actif);
        // Writing such a mailbox back must not add any OAuth key. The "absent" default shows that
        // the key is missing.
        EcrireConnexionBoite(ini, "Ancienne", ancienne);
        EXPECT_EQ(ini.LireTexte("Ancienne", "Authentification", "absent"), "absent");
        EXPECT_EQ(ini.LireTexte("Ancienne", "OAuthFournisseur", "absent"), "absent");
        EXPECT_EQ(ini.LireTexte("Ancienne", "OAuthSecret", "absent"), "absent");
    }
    // The same string is given when writing and when reading. Reading it back depends on it.
    const std::string demarrage = "ouvre-toi";
    // Runs once with the refresh token kept in the file and once without.
    for (const bool dansFichier : {true, false}) {
        SCOPED_TRACE(dansFichier);
        ParametresBoite p;
        p.OAuth.Actif = true;
        p.OAuth.Fournisseur = "perso";
        p.OAuth.Autorisation = "https://auth.exemple.fr/authorize";
        p.OAuth.Jeton = "https://auth.exemple.fr/token";
        p.OAuth.Portees = "pop smtp";
        p.OAuth.Client = "tessaron";
        p.OAuth.Secret = "GOCSPX-secret";
        p.OAuth.Rafraichissement = "rafr-1//0gAbC=";
        p.OAuth.RafraichissementDansFichier = dansFichier;
        FichierIni ini(chemin);
        EcrireConnexionBoite(ini, "B", p, demarrage);
        const std::string stocke = ini.LireTexte("B", "OAuthSecours", "");
        // Whatever is stored under OAuthSecours must not contain the refresh token in readable
        // form.
        EXPECT_EQ(stocke.find("rafr"), std::string::npos); // jamais en clair
        const std::string secret = ini.LireTexte("B", "OAuthSecret", "");
        EXPECT_FALSE(secret.empty());
        // The client secret is stored, but not as its plain text.
        EXPECT_EQ(secret.find("GOCSPX"), std::string::npos);
        const ParametresBoite relue = LireParametresBoite(FichierIni(chemin), "B", &demarrage);
        EXPECT_TRUE(relue.OAuth.Actif);
        EXPECT_EQ(relue.OAuth.Fournisseur, "perso");
        EXPECT_EQ(relue.OAuth.Autorisation, p.OAuth.Autorisation);
        EXPECT_EQ(relue.OAuth.Jeton, p.OAuth.Jeton);
        EXPECT_EQ(relue.OAuth.Portees, p.OAuth.Portees);
        EXPECT_EQ(relue.OAuth.Client, p.OAuth.Client);
        EXPECT_EQ(relue.OAuth.Secret, p.OAuth.Secret);
        EXPECT_EQ(relue.OAuth.RafraichissementDansFichier, dansFichier);
        // The refresh token is read back only when it was kept in the file. Otherwise it comes
        // back empty.
        EXPECT_EQ(relue.OAuth.Rafraichissement, dansFichier ? p.OAuth.Rafraichissement : "");
    }
    {
        // Un secret retiré ne reste pas dans le fichier.
        FichierIni ini(chemin);
        ParametresBoite p = LireParametresBoite(ini, "B", &demarrage);
        // Clearing the secret and writing again must remove it, so it reads back empty.
        p.OAuth.Secret.clear();
        EcrireConnexionBoite(ini, "B", p, demarrage);
        EXPECT_EQ(LireParametresBoite(FichierIni(chemin), "B", &demarrage).OAuth.Secret, "");
    }
}

TEST(ReglagesOAuth, ValeursDuFichier) {
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString chemin = dossier.filePath(QStringLiteral("Tessaron.ini"));
    // The Authentification value matches OAuth2 in any letter case, and the provider name is
    // stored in lower case. An unknown provider falls back to google. A provider is read even when
    // OAuth is off.
    const struct {
        const char* authentification;
        const char* fournisseur;
        bool actif;
        const char* attendu;
    } cas[] = {
        {"OAuth2", "Microsoft", true, "microsoft"},
        {"motdepasse", "google", false, "google"},
        {"inconnue", "inconnu", false, "google"},
        {"oauth2", "PERSO", true, "perso"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.authentification);
        {
            FichierIni ini(chemin);
            ini.EcrireTexte("Tessaron", "SMTPAuthentification", c.authentification);
            ini.EcrireTexte("Tessaron", "SMTPOAuthFournisseur", c.fournisseur);
        }
        // The "SMTP" prefix makes the reader use the keys SMTPAuthentification and
        // SMTPOAuthFournisseur in the Tessaron section.
        const ReglagesOAuth r = LireReglagesOAuth(FichierIni(chemin), "Tessaron", "SMTP", nullptr);
        EXPECT_EQ(r.Actif, c.actif);
        EXPECT_EQ(r.Fournisseur, c.attendu);
    }
}
