// Réponses aux expéditeurs rejetés, envoyées par jeton OAuth 2.0 au serveur SMTP d'essai qui
// vérifie les jetons auprès du serveur d'autorisation d'essai.
#include "BancMoteur.h"
#include "donnees/Chaines.h"
#include "moteur/oauth/JetonsOAuth.h"
#include "moteur/reponse/EnvoyerReponse.h"

using ServeursTest::MessagesSmtpPour;
using ServeursTest::RequetesJeton;

namespace {

constexpr const char* kClient = "tessaron-essai";

} // namespace

class OAuthReponsesTest : public BancMoteur {
protected:
    void SetUp() override {
        BancMoteur::SetUp();
        if (IsSkipped()) return;
        if (!ServeursTest::OAuthDisponible()) GTEST_SKIP() << "serveurs OAuth 2.0 d'essai absents";
    }

    // Les réponses partent par jeton vers le serveur SMTP d'essai, le compte autorisé comme par
    // l'utilisateur (jeton de rafraîchissement gardé dans le fichier).
    void autoriserReponses(const std::string& compte) {
        ParametresGlobaux& p = etat_.Parametres;
        p.SMTPServeur = "localhost";
        p.SMTPId = compte;
        p.SMTPOAuth.Actif = true;
        p.SMTPOAuth.Fournisseur = "perso";
        p.SMTPOAuth.Jeton = ServeursTest::AdresseAutorisation() + "/token";
        p.SMTPOAuth.Client = kClient;
        p.SMTPOAuth.Rafraichissement = ServeursTest::AutoriserCompte(compte, kClient);
        p.SMTPOAuth.RafraichissementDansFichier = true;
        ASSERT_FALSE(p.SMTPOAuth.Rafraichissement.empty());
        etat_.PortReponseSmtp = ServeursTest::PortSmtpOAuth();
    }

    void repondre(const std::string& spammeur) {
        EnvoyerReponse(contexte_, "v ", spammeur, "moi@exemple.test", "", "offre");
    }
};

// Deux réponses : elles partent avec le même jeton d'accès, obtenu une seule fois.
TEST_F(OAuthReponsesTest, ReponsesParJeton) {
    const std::string compte = ServeursTest::CompteOAuth(7);
    autoriserReponses(compte);
    const int avant = RequetesJeton(compte, "refresh_token");
    const std::string suffixe = std::to_string(QDateTime::currentMSecsSinceEpoch());
    for (const char* nom : {"premier", "second"}) {
        const std::string spammeur = std::string(nom) + "-" + suffixe + "@spam.test";
        repondre(spammeur);
        EXPECT_TRUE(ui_.erreurs.empty()) << ui_.erreurs.front() << " / " << ui_.panneau2;
        const auto recus = MessagesSmtpPour(spammeur);
        ASSERT_EQ(recus.size(), 1u) << ui_.panneau2;
        EXPECT_NE(recus[0].texte.find("Subject: Re:offre"), std::string::npos);
    }
    EXPECT_EQ(RequetesJeton(compte, "refresh_token"), avant + 1);
}

// Autorisation révoquée après un premier envoi : le jeton gardé est refusé, le renouvellement
// apprend la révocation ; « Erreur SMTP » avec la raison dans la ligne d'état, et les réponses
// suivantes échouent sans redemander de jeton.
TEST_F(OAuthReponsesTest, AutorisationRevoqueeSansBoucle) {
    const std::string compte = ServeursTest::CompteOAuth(8);
    autoriserReponses(compte);
    const std::string suffixe = std::to_string(QDateTime::currentMSecsSinceEpoch());
    repondre("avant-" + suffixe + "@spam.test");
    ASSERT_EQ(MessagesSmtpPour("avant-" + suffixe + "@spam.test").size(), 1u) << ui_.panneau2;
    ASSERT_TRUE(ServeursTest::CommandeAutorisation("revoquer?compte=" + compte));
    const int avant = RequetesJeton(compte, "refresh_token");
    for (int envoi = 0; envoi < 2; ++envoi) {
        SCOPED_TRACE(envoi);
        const std::string spammeur = "apres" + std::to_string(envoi) + "-" + suffixe + "@spam.test";
        ui_.erreurs.clear();
        repondre(spammeur);
        EXPECT_EQ(ui_.erreurs, std::vector<std::string>{Chaine(90213)});
        EXPECT_EQ(ui_.panneau2, Chaine(91021));
        EXPECT_TRUE(MessagesSmtpPour(spammeur).empty());
    }
    EXPECT_EQ(RequetesJeton(compte, "refresh_token"), avant + 1);
    ASSERT_TRUE(etat_.JetonsSmtp);
    EXPECT_TRUE(etat_.JetonsSmtp->AutorisationPerdue());
}
