// Déclenchement des interrogations : minuteur d'une boîte, minuteur de démarrage et recensement,
// et serveurs qui se taisent ou répondent n'importe quoi.
#include "Attendre.h"
#include "BancMoteur.h"
#include "donnees/Chaines.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>

using ServeursTest::DeposerMessage;
using ServeursTest::Utilisateur;
using ServeursTest::ViderBoite;

namespace {

// Serveur local qui accepte les connexions puis envoie `accueil` (rien quand il est vide).
class ServeurMuet : public QObject {
public:
    // The server listens on an OS-chosen local port and writes `accueil` once to each new
    // connection. It never reads what the client sends, so every later command goes unanswered and
    // the engine has to give up by its own timeout.
    explicit ServeurMuet(QByteArray accueil) : accueil_(std::move(accueil)) {
        serveur_.listen(QHostAddress::LocalHost, 0);
        connect(&serveur_, &QTcpServer::newConnection, this, [this] {
            // A single newConnection signal can cover several queued clients, so the loop drains
            // them all. The accepted sockets stay parented to the QTcpServer.
            while (QTcpSocket* socket = serveur_.nextPendingConnection()) {
                if (!accueil_.isEmpty()) socket->write(accueil_);
            }
        });
    }
    // The test builds the box's port from this value, so the engine connects here rather than to
    // Dovecot.
    int port() const { return serveur_.serverPort(); }

private:
    QTcpServer serveur_;
    QByteArray accueil_;
};

// Relais local vers le Dovecot de test qui retient ce que le serveur envoie (son accueil d'abord)
// jusqu'à `Liberer` : le client reste entre la connexion TCP et l'accueil aussi longtemps qu'on
// veut. Compte les connexions reçues.
class RelaisRetenu : public QObject {
public:
    RelaisRetenu() {
        entree_.listen(QHostAddress::LocalHost, 0);
        connect(&entree_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* client = entree_.nextPendingConnection()) brancher(client);
        });
    }
    int port() const { return entree_.serverPort(); }
    int connexions() const { return connexions_; }
    // The flag is set before the flush so later server data goes straight through. The loop then
    // pushes out whatever each upstream socket has buffered so far, the greeting first.
    void Liberer() {
        libere_ = true;
        for (auto& [client, serveur] : paires_) transmettre(serveur, client);
    }

private:
    // Each accepted client gets an upstream socket to the Dovecot POP3 port. Client-to-server data
    // is always forwarded, but server-to-client data stays in the upstream socket's read buffer
    // until `Liberer`. A disconnect on either side closes the other.
    void brancher(QTcpSocket* client) {
        ++connexions_;
        // The upstream socket is a child of the client socket, so it is deleted with it.
        auto* serveur = new QTcpSocket(client);
        paires_.emplace_back(client, serveur);
        connect(client, &QTcpSocket::readyRead, serveur, [client, serveur] { serveur->write(client->readAll()); });
        connect(serveur, &QTcpSocket::readyRead, client, [this, client, serveur] {
            if (libere_) transmettre(serveur, client);
        });
        connect(client, &QTcpSocket::disconnected, serveur, &QTcpSocket::disconnectFromHost);
        connect(serveur, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        serveur->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(ServeursTest::PortPop3()));
    }
    // `readAll` empties the source buffer, so calling this again forwards only new data.
    static void transmettre(QTcpSocket* de, QTcpSocket* vers) {
        if (de && vers) vers->write(de->readAll());
    }

    QTcpServer entree_;
    // Pairs are never removed, so `Liberer` also walks pairs whose sockets have closed.
    std::vector<std::pair<QTcpSocket*, QTcpSocket*>> paires_;
    int connexions_ = 0;
    bool libere_ = false;
};

} // namespace

class ScrutationTest : public BancMoteur {};

// Une boîte qui attend encore l'accueil de son serveur est occupée : ni son minuteur, ni un
// double clic, ni l'interrogation générale n'ouvrent une seconde session qui couperait la
// première ; celle-ci aboutit ensuite, sans erreur.
TEST_F(ScrutationTest, BoiteEnTrainDeSeConnecterNEstPasInterrogeeDeuxFois) {
    const std::string u = Utilisateur(59);
    ViderBoite(u);
    DeposerMessage(u, "attendu");
    RelaisRetenu relais;
    Charger({{.label = "Lente", .utilisateur = u, .port = relais.port()}});
    bool tentatives = false, occupee = false;
    // Dès que le relais a la connexion (le client attend l'accueil), dans l'attente de la session.
    QTimer guet;
    // Polls every 10 ms until the relay has accepted the TCP connection. At that point the client
    // is waiting for a greeting that the relay is holding back, and all three triggers fire inside
    // that window.
    QObject::connect(&guet, &QTimer::timeout, [&] {
        if (relais.connexions() == 0) return;
        guet.stop();
        occupee = Client(0).Occupe();
        scrutation_->Timer1Timer(OrigineScrutation::Minuteur, -1, &Client(0));
        scrutation_->Timer1Timer(OrigineScrutation::ListeBoites, 0);
        scrutation_->Timer1Timer(OrigineScrutation::InterrogationGenerale);
        tentatives = true;
        // Release comes only after the three attempts, so each of them hits the box while it is
        // still busy.
        relais.Liberer();
    });
    guet.start(10);
    Interroger(0);
    EXPECT_TRUE(occupee);
    // Proves the poll actually ran before the checks below; otherwise `occupee` and the connection
    // count would prove nothing.
    EXPECT_TRUE(tentatives);
    // A second session from any trigger would have gone through the relay and raised this count to
    // 2.
    EXPECT_EQ(relais.connexions(), 1);
    EXPECT_EQ(NbMsg(0), "1");
    // Chaine(1012) starts the error line that the failing-server test expects once per failed box.
    // Here it must not appear at all.
    EXPECT_EQ(ui_.compter(Chaine(1012)), 0);
    EXPECT_EQ(messages_.Nombre(), 1);
    EXPECT_FALSE(Client(0).Occupe());
}

TEST_F(ScrutationTest, LeMinuteurDUneBoiteLInterrogeToutSeul) {
    const std::string u = Utilisateur(21);
    ViderBoite(u);
    DeposerMessage(u, "minuté");
    // With a one-unit interval, only the box's own timer can query it; the test never calls
    // Interroger.
    Charger({{.label = "Minutée", .utilisateur = u, .intervalle = 1}});

    ASSERT_TRUE(Attendre([&] { return NbMsg(0) == "1"; })) << "le minuteur n'a pas interrogé la boîte";
    EXPECT_EQ(messages_.Nombre(), 1);
}

TEST_F(ScrutationTest, MinuteurDeDemarrageFaitLeRecensementPuisDisparait) {
    const std::string u1 = Utilisateur(22), u2 = Utilisateur(23);
    ViderBoite(u1);
    ViderBoite(u2);
    DeposerMessage(u1, "au démarrage");
    DeposerMessage(u2, "plus tard");
    // `demarrage = false` keeps the second box out of the startup census, so its count must stay
    // empty.
    Charger({{.label = "Recensée", .utilisateur = u1}, {.label = "Hors recensement", .utilisateur = u2,
                                                        .demarrage = false}});
    scrutation_->CreerMinuteurDemarrage("/tmp/Tessaron.ini");
    scrutation_->LancerMinuteurDemarrage();

    ASSERT_TRUE(Attendre([&] { return ui_.compter(Chaine(1038)) == 1; }));
    EXPECT_EQ(ui_.historique.front(), Chaine(1006));
    EXPECT_EQ(ui_.compter(Chaine(1100)), 1);
    EXPECT_EQ(NbMsg(0), "1");
    EXPECT_EQ(NbMsg(1), "");
    EXPECT_FALSE(etat_.RecensementEnCours);

    // Le minuteur ne revient plus.
    const auto lignes = ui_.historique.size();
    // The predicate is always false, so this simply waits 1500 ms, and the unchanged history size
    // shows the startup timer did not fire again.
    Attendre([] { return false; }, 1500);
    EXPECT_EQ(ui_.historique.size(), lignes);
}

TEST_F(ScrutationTest, SansRecensementLeDemarrageDitDeuxFoisPret) {
    const std::string u = Utilisateur(24);
    ViderBoite(u);
    DeposerMessage(u, "attendra");
    Charger({{.label = "Calme", .utilisateur = u}});
    etat_.Parametres.RecenseDemar = false;
    scrutation_->CreerMinuteurDemarrage("/tmp/Tessaron.ini");
    scrutation_->LancerMinuteurDemarrage();

    ASSERT_TRUE(Attendre([&] { return ui_.compter(Chaine(1100)) == 2; }));
    EXPECT_EQ(messages_.Nombre(), 0);
    EXPECT_EQ(NbMsg(0), "");
}

struct CasServeurDefaillant {
    const char* nom;
    QByteArray accueil;
    std::string erreurAttendue;  // début du texte d'erreur ; vide : n'importe lequel
    // Lets gtest print the case by its name instead of dumping the struct's bytes.
    friend void PrintTo(const CasServeurDefaillant& cas, std::ostream* sortie) { *sortie << cas.nom; }
};

class ServeurDefaillantTest : public BancMoteur, public ::testing::WithParamInterface<CasServeurDefaillant> {};

TEST_P(ServeurDefaillantTest, LaBoitePasseEnErreurSansBloquer) {
    const CasServeurDefaillant& cas = GetParam();
    ServeurMuet serveur(cas.accueil);
    // A timeout of 1 keeps the silent case short. The user name never reaches an authentication
    // step, since these servers never answer commands.
    Charger({{.label = "Panne", .utilisateur = "x", .timeout = 1, .port = serveur.port()}});

    Interroger(0);

    EXPECT_EQ(NbMsg(0), Chaine(1013));
    // `rfind(..., 0) == 0` tests for a prefix. With an empty `erreurAttendue`, any text after
    // "Panne=>" passes.
    EXPECT_EQ(ui_.panneau1.rfind("Panne=>" + cas.erreurAttendue, 0), 0u) << ui_.panneau1;
    EXPECT_EQ(ui_.compter(Chaine(1012) + "Panne"), 1);
    EXPECT_FALSE(Client(0).Connected());
    EXPECT_FALSE(ui_.listeOccupee);
}

// The name generator uses `nom`, so each case shows in results as, for example,
// Pop3/ServeurDefaillantTest.LaBoitePasseEnErreurSansBloquer/Silence.
INSTANTIATE_TEST_SUITE_P(
    Pop3, ServeurDefaillantTest,
    ::testing::Values(CasServeurDefaillant{"Silence", "", "426 Timeout"},
                      CasServeurDefaillant{"Dechets", "\x01\x02 bonjour\r\n", ""},
                      CasServeurDefaillant{"AccueilSansFinDeLigne", QByteArray(70000, 'x'), ""},
                      CasServeurDefaillant{"RefusDEntree", "-ERR trop de monde\r\n", "-ERR trop de monde"}),
    [](const ::testing::TestParamInfo<CasServeurDefaillant>& p) { return std::string(p.param.nom); });
