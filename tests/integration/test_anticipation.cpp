// En-têtes demandés d'avance (PIPELINING) : un recensement avec des rejets immédiats au milieu
// des fenêtres contre Dovecot, puis des serveurs qui annoncent PIPELINING et répondent mal
// (dans le désordre, coupure au milieu d'une fenêtre, silence, ligne de 100 ko) : la session
// finit en erreur ou comme sans anticipation, aucun message n'est supprimé à tort et
// l'interrogation suivante repart proprement.
#include "BancMoteur.h"
#include "ServeurFactice.h"
#include "donnees/Chaines.h"

#include <QTcpSocket>
#include <algorithm>

using ServeursTest::DeposerBrut;
using ServeursTest::Utilisateur;
using ServeursTest::ViderBoite;

namespace {

std::string message(const std::string& sujet) {
    return "From: a@exemple.test\r\nTo: moi@ici.test\r\nSubject: " + sujet +
           "\r\nDate: Wed, 9 Dec 2026 23:55:04 +0100\r\n\r\ncorps\r\n";
}

structFiltre rejetImmediat(const std::string& motif) {
    return {motif, "", "R", "N ", "", false};
}

// Serveur POP3 de quatre messages ; le troisième a pour sujet "promo". `panne` dit comment il
// se conduit mal pendant les demandes anticipées ; sans panne, il se conduit bien.
enum class Panne { Aucune, Desordre, Coupure, Silence, LigneGeante, SansCapa };

class ServeurPop3 {
public:
    explicit ServeurPop3(Panne panne)
        : panne_(panne),
          serveur_("+OK pret", [this](QTcpSocket& c, const QByteArray& l) { repondre(c, l); }) {}

    quint16 port() const { return serveur_.port(); }
    const QList<QByteArray>& recues() const { return serveur_.lignesRecues; }
    void reparer() { panne_ = Panne::Aucune; }

private:
    static std::string sujet(int n) { return n == 3 ? "promo" : "message " + std::to_string(n); }

    void repondre(QTcpSocket& c, const QByteArray& ligne) {
        const QList<QByteArray> mots = ligne.split(' ');
        const QByteArray& commande = mots[0];
        const int n = mots.size() > 1 ? mots[1].toInt() : 0;
        if (commande == "CAPA" && panne_ == Panne::SansCapa) return ecrire(c, "-ERR commande inconnue");
        if (commande == "CAPA") return ecrire(c, "+OK\r\nUSER\r\nUIDL\r\nTOP\r\nPIPELINING\r\n.");
        if (commande == "STAT") return ecrire(c, "+OK 4 400");
        if (commande == "UIDL" && n == 0) return ecrire(c, "+OK\r\n1 u1\r\n2 u2\r\n3 u3\r\n4 u4\r\n.");
        if (commande == "LIST" && n == 0) return ecrire(c, "+OK\r\n1 100\r\n2 100\r\n3 100\r\n4 100\r\n.");
        if (commande == "UIDL") return uidl(c, n);
        if (commande == "TOP") return top(c, n);
        if (commande == "QUIT") {
            ecrire(c, "+OK");
            c.disconnectFromHost();
            return;
        }
        ecrire(c, "+OK"); // USER, PASS, DELE
    }

    void uidl(QTcpSocket& c, int n) {
        if (panne_ == Panne::Coupure && n == 3) return c.disconnectFromHost();
        if (panne_ == Panne::Silence && n == 3) return;
        // Dans le désordre : les réponses des messages 2 et 3 échangées.
        if (panne_ == Panne::Desordre && (n == 2 || n == 3)) n = 5 - n;
        ecrire(c, "+OK " + QByteArray::number(n) + " u" + QByteArray::number(n));
    }

    void top(QTcpSocket& c, int n) {
        if ((panne_ == Panne::Silence || panne_ == Panne::Coupure) && n >= 3) return;
        if (panne_ == Panne::Desordre && (n == 2 || n == 3)) n = 5 - n;
        QByteArray entete = QByteArray::fromStdString(message(sujet(n)));
        entete.truncate(entete.indexOf("\r\n\r\n"));
        if (panne_ == Panne::LigneGeante && n == 2) entete += "\r\nX-Long: " + QByteArray(100 * 1024, 'x');
        ecrire(c, "+OK\r\n" + entete + "\r\n\r\n.");
    }

    static void ecrire(QTcpSocket& c, const QByteArray& reponse) { c.write(reponse + "\r\n"); }

    Panne panne_;
    ServeurFactice serveur_;
};

struct CasPanne {
    const char* nom;
    Panne panne;
    // "numéro:uidl:boîte" après l'interrogation en panne : ces lignes, ou seulement les
    // `auMoins` premières quand une réponse arrivée avec la fermeture n'a pas pu être lue.
    std::vector<std::string> listesApresPanne;
    std::size_t auMoins;
    bool erreur; // la boîte passe en erreur
    friend void PrintTo(const CasPanne& cas, std::ostream* sortie) { *sortie << cas.nom; }
};

} // namespace

class AnticipationTest : public BancMoteur {
protected:
    void SetUp() override {
        BancMoteur::SetUp();
        if (IsSkipped()) return;
        etat_.PreparerCorrespondance();
        etat_.Listes.ListeSujets.Modifier() = {rejetImmediat("\xB6promo")};
    }

    std::vector<std::string> sujets() const {
        std::vector<std::string> s;
        for (int i = 0; i < messages_.Nombre(); ++i)
            s.push_back(messages_.Ligne(i).Caption() + ":" + messages_.Ligne(i).Colonnes[ColSujet]);
        return s;
    }
};

// Cent cinquante messages nouveaux, un sur sept rejeté sur-le-champ : chaque suppression
// attend les réponses déjà demandées, et c'est bien le message rejeté qui disparaît.
TEST_F(AnticipationTest, RecensementAvecRejetsAuMilieuDesFenetres) {
    const std::string u = Utilisateur(90);
    ViderBoite(u);
    std::vector<std::string> gardes;
    for (int i = 1; i <= 150; ++i) {
        const bool promo = i % 7 == 0;
        const std::string sujet = (promo ? "promo " : "lettre ") + std::to_string(i);
        DeposerBrut(u, message(sujet));
        if (!promo) gardes.push_back(std::to_string(gardes.size() + 1) + ":" + sujet);
    }
    Charger({{.label = "Grande", .utilisateur = u}});

    Interroger(0);

    EXPECT_EQ(sujets(), gardes);
    EXPECT_EQ(NbMsg(0), std::to_string(gardes.size()));
    EXPECT_EQ(etat_.Listes.Historique.Lignes.size(), 150u - gardes.size());
    // Sur le serveur ne restent que les messages gardés, dans le même ordre.
    messages_.Vider();
    Interroger(0);
    EXPECT_EQ(sujets(), gardes);
    EXPECT_EQ(etat_.Listes.Historique.Lignes.size(), 150u - gardes.size()) << "aucun nouveau rejet";
}

class PanneAnticipationTest : public AnticipationTest, public ::testing::WithParamInterface<CasPanne> {};

TEST_P(PanneAnticipationTest, AucuneSuppressionATortEtReprisePropre) {
    const CasPanne& cas = GetParam();
    ServeurPop3 serveur(cas.panne);
    Charger(
        {{.label = "Panne", .utilisateur = "x", .motDePasse = "y", .timeout = 1, .port = serveur.port()}});

    Interroger(0);

    EXPECT_TRUE(serveur.recues().contains("CAPA"));
    const std::vector<std::string> listees = Lignes();
    EXPECT_GE(listees.size(), cas.auMoins);
    ASSERT_LE(listees.size(), cas.listesApresPanne.size());
    EXPECT_TRUE(std::equal(listees.begin(), listees.end(), cas.listesApresPanne.begin()));
    EXPECT_EQ(NbMsg(0) == Chaine(1013) || ui_.panneau1.rfind("Panne=>", 0) == 0, cas.erreur) << ui_.panneau1;
    if (cas.panne != Panne::LigneGeante) {
        EXPECT_FALSE(serveur.recues().contains("DELE 3")) << "le rejet n'a pas eu lieu";
        EXPECT_FALSE(serveur.recues().contains("DELE 2")) << "l'en-tête du 3 n'a pas été pris pour le 2";
    }
    EXPECT_FALSE(Client(0).Connected());

    // L'interrogation suivante, le serveur réparé : tout est recensé, seul le 3 est supprimé.
    serveur.reparer();
    Interroger(0);
    EXPECT_EQ(Lignes(), (std::vector<std::string>{"1:u1:Panne", "2:u2:Panne", "3:u4:Panne"}));
    EXPECT_TRUE(serveur.recues().contains("DELE 3"));
    EXPECT_FALSE(serveur.recues().contains("DELE 2"));
}

INSTANTIATE_TEST_SUITE_P(
    Pop3, PanneAnticipationTest,
    ::testing::Values(
        CasPanne{"Desordre", Panne::Desordre, {"1:u1:Panne"}, 1, true},
        CasPanne{"Coupure", Panne::Coupure, {"1:u1:Panne", "2:u2:Panne"}, 1, true},
        CasPanne{"Silence", Panne::Silence, {"1:u1:Panne", "2:u2:Panne"}, 2, true},
        CasPanne{"LigneGeante", Panne::LigneGeante, {"1:u1:Panne", "2:u2:Panne", "3:u4:Panne"}, 3, false}),
    [](const ::testing::TestParamInfo<CasPanne>& p) { return std::string(p.param.nom); });

// Un serveur sans CAPA : une commande à la fois, comme avant, et le rejet a lieu.
TEST_F(AnticipationTest, SansPipeliningUneCommandeALaFois) {
    ServeurPop3 serveur(Panne::SansCapa);
    Charger(
        {{.label = "Simple", .utilisateur = "x", .motDePasse = "y", .timeout = 1, .port = serveur.port()}});

    Interroger(0);

    EXPECT_EQ(Lignes(), (std::vector<std::string>{"1:u1:Simple", "2:u2:Simple", "3:u4:Simple"}));
    EXPECT_TRUE(serveur.recues().contains("DELE 3"));
    for (const QByteArray& ligne : serveur.recues())
        EXPECT_FALSE(ligne.startsWith("UIDL ")) << ligne.constData();
}
