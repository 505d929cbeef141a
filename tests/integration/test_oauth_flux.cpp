// Autorisation par le navigateur contre le serveur d'autorisation d'essai : l'essai joue le
// navigateur (il suit l'adresse d'autorisation puis la redirection vers la boucle locale). Un
// serveur qui refuse, redirige ailleurs, rend un « state » faux, une réponse de jeton illisible,
// démesurée ou jamais finie donne un message clair, sans jetons et sans rouvrir le navigateur.
#include "Attendre.h"
#include "NavigateurEssai.h"
#include "ServeursTest.h"
#include "donnees/Chaines.h"
#include "moteur/oauth/FluxAutorisation.h"
#include "moteur/oauth/RequeteJeton.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <optional>

namespace {

constexpr const char* kClient = "tessaron-essai";

struct Issue {
    ResultatAutorisation resultat;
    int fins = 0;
};

class FluxAutorisationTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ServeursTest::OAuthDisponible()) GTEST_SKIP() << "serveurs OAuth 2.0 d'essai absents";
    }
    void TearDown() override {
        if (!IsSkipped()) ServeursTest::CommandeAutorisation("mode?valeur=normal");
    }

    // Déroule un flux pour ce compte jusqu'à sa fin (ou l'échéance de l'essai).
    Issue derouler(const std::string& compte, int delaiNavigateur = 30, int delaiJeton = 10,
                   const std::string& client = kClient) {
        AdressesOAuth adresses;
        adresses.Autorisation = ServeursTest::AdresseAutorisation() + "/authorize";
        adresses.Jeton = ServeursTest::AdresseAutorisation() + "/token";
        adresses.Portees = "mail";
        adresses.Client = client;
        FluxAutorisation* courant = nullptr;
        const DemandeJeton http = DemandeJetonHttp(delaiJeton);
        // Au besoin, l'échange du code attend d'abord que le navigateur ait fermé sa connexion
        // et que le flux l'ait libérée, comme quand le vrai navigateur est plus prompt que le
        // serveur des jetons.
        const DemandeJeton demande = [this, &courant, http](const std::string& adresse,
                                                            const std::string& corps) {
            if (attendreFermeture_) attendreLiberation(*courant);
            return http(adresse, corps);
        };
        FluxAutorisation flux(adresses, compte, demande);
        courant = &flux;
        flux.DelaiSecondes = delaiNavigateur;
        flux.OuvrirNavigateur = [this](const QUrl& adresse) { return navigateur_.ouvrir(adresse); };
        Issue issue;
        flux.SurFin = [&issue](const ResultatAutorisation& r) {
            issue.resultat = r;
            ++issue.fins;
        };
        flux.Lancer();
        if (attendreFermeture_) suivreLectures(flux);
        EXPECT_TRUE(Attendre([&issue] { return issue.fins > 0; }, 60'000));
        EXPECT_FALSE(flux.EnCours());
        return issue;
    }

    // Une boucle d'événements imbriquée, comme celle de l'échange par HTTP, jusqu'à ce que la
    // connexion du navigateur soit libérée.
    void attendreLiberation(FluxAutorisation& flux) {
        const QList<QTcpSocket*> connexions = flux.findChildren<QTcpSocket*>();
        if (connexions.isEmpty()) return;
        QEventLoop boucle;
        QObject::connect(connexions.first(), &QObject::destroyed, &boucle, [this, &boucle] {
            fermetureVue_ = true;
            boucle.quit();
        });
        QTimer::singleShot(10'000, &boucle, &QEventLoop::quit);
        boucle.exec();
    }

    // Chaque connexion reçue par le flux est suivie après lui : sa lecture n'arrive jusqu'ici
    // que si le flux n'a pas libéré la connexion pendant qu'elle la lui signalait.
    void suivreLectures(FluxAutorisation& flux) {
        QTcpServer* ecoute = flux.findChild<QTcpServer*>();
        ASSERT_NE(ecoute, nullptr);
        QObject::connect(ecoute, &QTcpServer::newConnection, ecoute, [this, ecoute] {
            for (QTcpSocket* connexion : ecoute->findChildren<QTcpSocket*>()) {
                if (connexion->property("suivie").toBool()) continue;
                connexion->setProperty("suivie", true);
                QObject::connect(connexion, &QTcpSocket::readyRead, connexion, [this] { ++lecturesFinies_; });
            }
        });
    }

    Navigateur navigateur_;
    bool attendreFermeture_ = false;
    bool fermetureVue_ = false;
    int lecturesFinies_ = 0;
};

} // namespace

TEST_F(FluxAutorisationTest, AutorisationObtenue) {
    const std::string compte = ServeursTest::CompteOAuth(10);
    const int avant = ServeursTest::RequetesJeton(compte, "authorization_code"); // journal du serveur
    const Issue issue = derouler(compte);
    ASSERT_TRUE(issue.resultat.Reussi) << issue.resultat.Erreur;
    EXPECT_EQ(issue.fins, 1);
    EXPECT_EQ(navigateur_.ouvertures, 1);
    EXPECT_FALSE(issue.resultat.Jetons.acces.empty());
    EXPECT_FALSE(issue.resultat.Jetons.rafraichissement.empty());
    EXPECT_EQ(issue.resultat.Jetons.compte, compte);
    const QUrlQuery demande(navigateur_.premiere);
    EXPECT_EQ(demande.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
    EXPECT_TRUE(demande.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded)
                    .startsWith(QStringLiteral("http://127.0.0.1:")));
    EXPECT_EQ(ServeursTest::RequetesJeton(compte, "authorization_code"), avant + 1);
}

// Le navigateur ferme sa connexion dès la page reçue, pendant l'échange du code : la connexion
// est libérée sans que le flux y touche encore, et l'autorisation aboutit.
TEST_F(FluxAutorisationTest, NavigateurFermePendantLEchange) {
    attendreFermeture_ = true;
    const Issue issue = derouler(ServeursTest::CompteOAuth(10));
    EXPECT_TRUE(fermetureVue_);
    EXPECT_GE(lecturesFinies_, 1);
    ASSERT_TRUE(issue.resultat.Reussi) << issue.resultat.Erreur;
    EXPECT_EQ(issue.fins, 1);
}

TEST_F(FluxAutorisationTest, ServeurHostile) {
    const struct {
        const char* mode;
        std::string debutErreur;
    } cas[] = {
        {"erreur", Chaine(90992) + "access_denied"},
        {"state", Chaine(90993)},
        {"autreport", Chaine(90994)},
        {"nonjson", Chaine(90995) + Chaine(90987)},
        {"enorme", Chaine(90995) + Chaine(90988)},
        {"muet", Chaine(90995) + Chaine(90989)},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.mode);
        ASSERT_TRUE(ServeursTest::CommandeAutorisation(std::string("mode?valeur=") + c.mode));
        navigateur_.ouvertures = 0;
        const Issue issue = derouler(ServeursTest::CompteOAuth(11), 3, 2);
        EXPECT_FALSE(issue.resultat.Reussi);
        EXPECT_EQ(issue.resultat.Erreur.rfind(c.debutErreur, 0), 0u) << issue.resultat.Erreur;
        EXPECT_TRUE(issue.resultat.Jetons.rafraichissement.empty());
        EXPECT_EQ(issue.fins, 1);
        EXPECT_EQ(navigateur_.ouvertures, 1);
    }
}

// Sans identifiant de client, le navigateur ne s'ouvre pas.
TEST_F(FluxAutorisationTest, IdentifiantDeClientManquant) {
    const Issue issue = derouler(ServeursTest::CompteOAuth(12), 30, 10, "");
    EXPECT_FALSE(issue.resultat.Reussi);
    EXPECT_EQ(issue.resultat.Erreur, Chaine(90997));
    EXPECT_EQ(navigateur_.ouvertures, 0);
}
