// STLS contre le Dovecot de test (port POP3 ordinaire, qui l'offre) et contre un serveur qui ne
// l'offre pas : une boîte qui demande STLS n'envoie jamais son mot de passe en clair.
#include "Attendre.h"
#include "BancMoteur.h"
#include "ServeurFactice.h"
#include "donnees/Chaines.h"
#include "moteur/pop3/ContexteSsl.h"

#include <QSslCertificate>

using ServeursTest::DeposerMessage;
using ServeursTest::Utilisateur;
using ServeursTest::ViderBoite;

namespace {

bool contient(const std::string& texte, const std::string& morceau) {
    return texte.find(morceau) != std::string::npos;
}

} // namespace

class StlsTest : public BancMoteur {
protected:
    // Une boîte « Stls » qui demande STLS sur ce port.
    void ChargerStls(const std::string& utilisateur, int port) {
        ini_->EcrireBooleen("Stls", "Pop3STLS", true);
        Charger({{.label = "Stls", .utilisateur = utilisateur, .port = port}});
    }
};

TEST_F(StlsTest, InterrogationChiffreeParStls) {
    const std::string u = Utilisateur(85);
    ViderBoite(u);
    DeposerMessage(u, "chiffre", 100);
    ChargerStls(u, ServeursTest::PortPop3());
    ASSERT_TRUE(Client(0).Stls);

    Interroger(0);

    EXPECT_EQ(NbMsg(0), "1") << ui_.panneau1;
    EXPECT_EQ(messages_.Nombre(), 1);
    EXPECT_GE(LigneDuSujet("chiffre"), 0);
}

// Le certificat du serveur n'est pas reconnu : la session échoue, clairement, avant USER.
TEST_F(StlsTest, CertificatNonReconnu) {
    const std::string u = Utilisateur(85);
    etat_.ContexteSsl = QSslConfiguration::defaultConfiguration();
    etat_.ContexteSsl.setCaCertificates(QSslCertificate::fromPath(ServeursTest::FichierAutreCa()));
    ChargerStls(u, ServeursTest::PortPop3());

    Interroger(0);

    EXPECT_EQ(NbMsg(0), Chaine(1013));
    EXPECT_TRUE(contient(ui_.panneau1, "Stls=>" + Chaine(90982))) << ui_.panneau1;
    EXPECT_EQ(ui_.compter(Chaine(1012) + "Stls"), 1);
}

// Un serveur qui n'annonce pas STLS ne reçoit ni USER ni PASS.
TEST_F(StlsTest, ServeurSansStlsNeRecoitRien) {
    ServeurFactice serveur("+OK faux serveur", [](QTcpSocket& connexion, const QByteArray& ligne) {
        if (ligne == "CAPA")
            connexion.write("+OK\r\nTOP\r\nUSER\r\nSASL PLAIN\r\n.\r\n");
        else if (ligne.startsWith("STLS"))
            connexion.write("-ERR inconnu\r\n");
        else
            connexion.write("+OK\r\n");
    });
    ASSERT_TRUE(serveur.ecoute());
    ChargerStls(Utilisateur(86), serveur.port());

    Interroger(0);

    EXPECT_EQ(NbMsg(0), Chaine(1013));
    EXPECT_TRUE(contient(ui_.panneau1, Chaine(90980))) << ui_.panneau1;
    ASSERT_TRUE(Attendre([&] { return serveur.lignesRecues.contains("QUIT"); }, 5000));
    for (const QByteArray& ligne : serveur.lignesRecues) {
        EXPECT_FALSE(ligne.startsWith("USER") || ligne.startsWith("PASS") || ligne.startsWith("APOP") ||
                     ligne.startsWith("AUTH") || ligne.startsWith("STLS"))
            << ligne.toStdString();
    }
}
