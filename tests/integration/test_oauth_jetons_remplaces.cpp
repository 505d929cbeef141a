// Jetons de rafraîchissement que le serveur d'autorisation d'essai remplace à chaque
// renouvellement (l'ancien est révoqué) : le nouveau est gardé dans le fichier de réglages, faute
// de service de secrets pendant l'essai, et sert à la prochaine exécution.
#include "BancMoteur.h"
#include "donnees/MotDePasse.h"
#include "moteur/oauth/JetonsOAuth.h"
#include "moteur/oauth/RequeteJeton.h"
#include "moteur/reponse/EnvoyerReponse.h"

using ServeursTest::CompteOAuth;
using ServeursTest::DeposerMessage;
using ServeursTest::ViderBoite;

namespace {

constexpr const char* kClient = "tessaron-essai";

// Un jeton de rafraîchissement valable : il donne un jeton d'accès.
bool jetonValable(const ReglagesOAuth& r) {
    return !CreerJetonsOAuth(r, 10)->Acces(false).empty();
}

} // namespace

class JetonsRemplacesTest : public BancMoteur {
protected:
    void SetUp() override {
        BancMoteur::SetUp();
        if (IsSkipped()) return;
        if (!ServeursTest::OAuthDisponible()) GTEST_SKIP() << "serveurs OAuth 2.0 d'essai absents";
        etat_.CheminParametres = ini_->chemin();
    }

    // Réglages OAuth du serveur d'autorisation d'essai sous ce préfixe, le compte autorisé et son
    // jeton de rafraîchissement dans le fichier ; rend ce jeton.
    std::string autoriser(const std::string& section, const std::string& prefixe, const std::string& compte) {
        const std::string rafraichissement = ServeursTest::AutoriserCompte(compte, kClient);
        EXPECT_FALSE(rafraichissement.empty());
        ini_->EcrireTexte(section, prefixe + "Authentification", "oauth2");
        ini_->EcrireTexte(section, prefixe + "OAuthFournisseur", "perso");
        ini_->EcrireTexte(section, prefixe + "OAuthJeton", ServeursTest::AdresseAutorisation() + "/token");
        ini_->EcrireTexte(section, prefixe + "OAuthClient", kClient);
        ini_->EcrireTexte(section, prefixe + "OAuthSecours", BrouillePasse(rafraichissement));
        EXPECT_TRUE(ServeursTest::CommandeAutorisation("tourner?compte=" + compte));
        return rafraichissement;
    }

    // Interrogation d'une boîte : le jeton remplacé est écrit dans sa section sous le masque en
    // vigueur ; relu, il donne un jeton d'accès, l'ancien non.
    void boiteGardeLeNouveauJeton(int numero, const std::string& masque) {
        const std::string compte = CompteOAuth(numero);
        const std::string label = "Tourne";
        ViderBoite(compte);
        DeposerMessage(compte, "tourne", 100);
        const std::string ancien = autoriser(label, "", compte);
        Charger({{.label = label,
                  .utilisateur = compte,
                  .motDePasse = "inutile",
                  .port = ServeursTest::PortPop3OAuth()}});
        etat_.MotDePasseDemarrage = masque;

        Interroger(0);

        EXPECT_EQ(NbMsg(0), "1") << ui_.panneau1;
        const ParametresBoite relue = LireParametresBoite(FichierIni(ini_->chemin()), label, &masque);
        EXPECT_TRUE(relue.OAuth.RafraichissementDansFichier);
        EXPECT_NE(relue.OAuth.Rafraichissement, ancien);
        EXPECT_EQ(relue.OAuth.Rafraichissement, Client(0).Jetons->Rafraichissement());
        EXPECT_EQ(Client(0).OAuth.Rafraichissement, relue.OAuth.Rafraichissement);
        EXPECT_TRUE(jetonValable(relue.OAuth));
        ReglagesOAuth perime = relue.OAuth;
        perime.Rafraichissement = ancien;
        EXPECT_FALSE(jetonValable(perime));
    }
};

TEST_F(JetonsRemplacesTest, BoiteSansProtection) {
    boiteGardeLeNouveauJeton(9, "");
}

// Protection au démarrage active : le jeton écrit est masqué.
TEST_F(JetonsRemplacesTest, BoiteProtegee) {
    boiteGardeLeNouveauJeton(18, "ouvre-toi");
}

// Réponse SMTP : le jeton remplacé va dans [Tessaron] sous SMTPOAuthSecours.
TEST_F(JetonsRemplacesTest, ReponsesGardentLeNouveauJeton) {
    const std::string compte = CompteOAuth(19);
    const std::string ancien = autoriser(kSectionGlobale, "SMTP", compte);
    etat_.Parametres.SMTPServeur = "localhost";
    etat_.Parametres.SMTPId = compte;
    etat_.Parametres.SMTPOAuth = LireReglagesOAuth(*ini_, kSectionGlobale, "SMTP", nullptr);
    etat_.PortReponseSmtp = ServeursTest::PortSmtpOAuth();
    const std::string spammeur =
        "tourne-" + std::to_string(QDateTime::currentMSecsSinceEpoch()) + "@spam.test";

    EnvoyerReponse(contexte_, "v ", spammeur, "moi@exemple.test", "", "offre");

    EXPECT_TRUE(ui_.erreurs.empty()) << ui_.panneau2;
    EXPECT_EQ(ServeursTest::MessagesSmtpPour(spammeur).size(), 1u);
    const ReglagesOAuth relus =
        LireReglagesOAuth(FichierIni(ini_->chemin()), kSectionGlobale, "SMTP", nullptr);
    EXPECT_NE(relus.Rafraichissement, ancien);
    EXPECT_EQ(relus.Rafraichissement, etat_.Parametres.SMTPOAuth.Rafraichissement);
    EXPECT_TRUE(jetonValable(relus));
}
