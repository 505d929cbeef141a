// Interrogation de boîtes authentifiées par OAuth 2.0 contre les serveurs d'essai : Dovecot dont
// les jetons sont vérifiés par le serveur d'autorisation d'essai, qui émet, fait expirer et
// révoque les jetons et note ses requêtes ; réponses SMTP par jeton.
#include "BancMoteur.h"
#include "donnees/Chaines.h"
#include "donnees/MotDePasse.h"
#include "moteur/smtp/ClientSmtp.h"

#include <QSslCertificate>

using ServeursTest::CompteOAuth;
using ServeursTest::DeposerMessage;
using ServeursTest::RequetesJeton;
using ServeursTest::ViderBoite;

namespace {

constexpr const char* kClient = "tessaron-essai";

bool contient(const std::string& texte, const std::string& morceau) {
    return texte.find(morceau) != std::string::npos;
}

} // namespace

class OAuthTest : public BancMoteur {
protected:
    void SetUp() override {
        BancMoteur::SetUp();
        if (IsSkipped()) return;
        if (!ServeursTest::OAuthDisponible()) GTEST_SKIP() << "serveurs OAuth 2.0 d'essai absents";
    }

    // Une boîte du compte, autorisée comme par l'utilisateur (jeton de rafraîchissement gardé
    // dans le fichier), sur ce port.
    DefinitionBoite boiteOAuth(const std::string& label, const std::string& compte, int port) {
        const std::string rafraichissement = ServeursTest::AutoriserCompte(compte, kClient);
        EXPECT_FALSE(rafraichissement.empty());
        ini_->EcrireTexte(label, "Authentification", "oauth2");
        ini_->EcrireTexte(label, "OAuthFournisseur", "perso");
        ini_->EcrireTexte(label, "OAuthJeton", ServeursTest::AdresseAutorisation() + "/token");
        ini_->EcrireTexte(label, "OAuthClient", kClient);
        ini_->EcrireTexte(label, "OAuthSecours", BrouillePasse(rafraichissement));
        return {.label = label, .utilisateur = compte, .motDePasse = "inutile", .port = port};
    }
};

TEST_F(OAuthTest, JetonNeuf) {
    const std::string compte = CompteOAuth(1);
    ViderBoite(compte);
    DeposerMessage(compte, "par jeton", 100);
    Charger({boiteOAuth("Jetons", compte, ServeursTest::PortPop3OAuth())});
    const int avant = RequetesJeton(compte, "refresh_token"); // le journal dure autant que le serveur

    Interroger(0);

    EXPECT_EQ(NbMsg(0), "1") << ui_.panneau1;
    EXPECT_GE(LigneDuSujet("par jeton"), 0);
    EXPECT_EQ(RequetesJeton(compte, "refresh_token"), avant + 1);
    // Le jeton d'accès reste en mémoire : la deuxième interrogation ne le redemande pas.
    Interroger(0);
    EXPECT_EQ(NbMsg(0), "1") << ui_.panneau1;
    EXPECT_EQ(RequetesJeton(compte, "refresh_token"), avant + 1);
}

// Le serveur fait expirer le jeton d'accès : un seul renouvellement, l'interrogation aboutit.
TEST_F(OAuthTest, JetonExpireRenouveleUneFois) {
    const std::string compte = CompteOAuth(2);
    ViderBoite(compte);
    DeposerMessage(compte, "avant expiration", 100);
    Charger({boiteOAuth("Expire", compte, ServeursTest::PortPop3OAuth())});
    const int avant = RequetesJeton(compte, "refresh_token");
    Interroger(0);
    ASSERT_EQ(NbMsg(0), "1") << ui_.panneau1;
    ASSERT_TRUE(ServeursTest::CommandeAutorisation("expirer?compte=" + compte));
    DeposerMessage(compte, "apres expiration", 100);

    Interroger(0);

    EXPECT_EQ(NbMsg(0), "2") << ui_.panneau1;
    EXPECT_GE(LigneDuSujet("apres expiration"), 0);
    EXPECT_EQ(RequetesJeton(compte, "refresh_token"), avant + 2);
}

// Autorisation révoquée : erreur claire sur la boîte, sans nouvelle demande à chaque
// interrogation, et les autres boîtes restent interrogées.
TEST_F(OAuthTest, AutorisationRevoquee) {
    const std::string compte = CompteOAuth(3);
    const std::string autre = CompteOAuth(4);
    ViderBoite(autre);
    DeposerMessage(autre, "autre boite", 100);
    Charger({boiteOAuth("Revoquee", compte, ServeursTest::PortPop3OAuth()),
             boiteOAuth("Autre", autre, ServeursTest::PortPop3OAuth())});
    ASSERT_TRUE(ServeursTest::CommandeAutorisation("revoquer?compte=" + compte));
    const int avant = RequetesJeton(compte, "refresh_token");

    Interroger(0);
    EXPECT_EQ(NbMsg(0), Chaine(1013));
    EXPECT_TRUE(contient(ui_.panneau1, "Revoquee=>" + Chaine(90985))) << ui_.panneau1;
    Interroger(0);
    EXPECT_EQ(NbMsg(0), Chaine(1013));
    EXPECT_EQ(RequetesJeton(compte, "refresh_token"), avant + 1);

    Interroger(1);
    EXPECT_EQ(NbMsg(1), "1") << ui_.panneau1;
}

TEST_F(OAuthTest, ServeurQuiNOffreQueOauthbearer) {
    const std::string compte = CompteOAuth(5);
    ViderBoite(compte);
    DeposerMessage(compte, "oauthbearer", 100);
    Charger({boiteOAuth("Bearer", compte, ServeursTest::PortPop3BearerSeul())});

    Interroger(0);

    EXPECT_EQ(NbMsg(0), "1") << ui_.panneau1;
    EXPECT_GE(LigneDuSujet("oauthbearer"), 0);
}

// Réponse SMTP par jeton (STARTTLS exigé par le serveur) ; un jeton inconnu est refusé avec la
// raison du défi d'erreur.
TEST_F(OAuthTest, SmtpParJeton) {
    const std::string compte = CompteOAuth(6);
    std::string acces;
    ASSERT_FALSE(ServeursTest::AutoriserCompte(compte, kClient, &acces).empty());
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(QSslCertificate::fromPath(ServeursTest::FichierCa()));
    for (const bool bon : {true, false}) {
        SCOPED_TRACE(bon);
        ClientSmtp client;
        client.Host = "127.0.0.1";
        client.Port = std::to_string(ServeursTest::PortSmtpOAuth());
        client.SslContext = &tls;
        client.Timeout = 10;
        client.Authentification = true;
        client.Username = compte;
        client.JetonAcces = bon ? acces : "jeton-inconnu";
        const std::string destinataire = "oauth-" + std::string(bon ? "bon" : "mauvais") + "@exemple.test";
        const bool envoye = client.OpenSync() && client.MailFromSync(compte + "@exemple.test") &&
                            client.RcptToSync(destinataire) &&
                            client.DataSync("Subject: jeton\r\n\r\ncorps\r\n");
        EXPECT_EQ(envoye, bon) << client.ErrorMessage;
        EXPECT_EQ(client.RefusJeton, !bon);
        if (!bon) {
            EXPECT_TRUE(contient(client.ErrorMessage, "535")) << client.ErrorMessage;
            EXPECT_TRUE(contient(client.ErrorMessage, "status=401")) << client.ErrorMessage;
        }
        client.QuitSync();
    }
}
