// Panneau des réponses hors écran : « Tester » avec l'authentification OAuth 2.0 contre le
// serveur SMTP d'essai qui vérifie les jetons auprès du serveur d'autorisation d'essai.
#include "ServeursTest.h"
#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"
#include "filtres/PanneauReponse.h"
#include "moteur/contexte/EtatProgramme.h"
#include "moteur/pop3/ContexteSsl.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

class TestPanneauReponseOAuth : public QObject {
    Q_OBJECT

private:
    struct Montage {
        QTemporaryDir dossier;
        FichierIni ini{dossier.filePath(QStringLiteral("Tessaron.ini"))};
        EtatProgramme etat;
        std::unique_ptr<PanneauReponse> panneau;
        QStringList messages;
    };

    // Un panneau réglé pour le serveur SMTP par jeton, le compte autorisé comme par
    // l'utilisateur (jeton de rafraîchissement gardé dans le fichier).
    static void preparer(Montage& m, const std::string& compte) {
        ParametresGlobaux& p = m.etat.Parametres;
        p.SMTPServeur = "localhost";
        p.SMTPId = compte;
        p.SMTPOAuth.Actif = true;
        p.SMTPOAuth.Fournisseur = "perso";
        p.SMTPOAuth.Jeton = ServeursTest::AdresseAutorisation() + "/token";
        p.SMTPOAuth.Client = "tessaron-essai";
        p.SMTPOAuth.Rafraichissement = ServeursTest::AutoriserCompte(compte, "tessaron-essai");
        p.SMTPOAuth.RafraichissementDansFichier = true;
        m.etat.PortReponseSmtp = ServeursTest::PortSmtpOAuth();
        m.etat.ContexteSsl = QSslConfiguration::defaultConfiguration();
        AjouterAutorites(m.etat.ContexteSsl, ServeursTest::FichierCa());
        m.panneau = std::make_unique<PanneauReponse>(m.etat, m.ini);
        m.panneau->Avertir = [&m](const QString& texte) { m.messages << texte; };
        m.panneau->DemanderDestinataire = [] {
            return QStringLiteral("oauth-") + QUuid::createUuid().toString(QUuid::WithoutBraces) +
                   QStringLiteral("@exemple.test");
        };
        m.panneau->DelaiSmtp = 15;
    }

private slots:
    void init() {
        if (!ServeursTest::OAuthDisponible()) QSKIP("serveurs OAuth 2.0 d'essai absents");
    }

    void essaiParJeton() {
        Montage m;
        preparer(m, ServeursTest::CompteOAuth(15));
        m.panneau->BtnTesterClick();
        QCOMPARE(m.messages, QStringList{ChaineQ(90705)});
        const QString reponses = m.panneau->ZoneReponseServeur->toPlainText();
        QVERIFY2(reponses.startsWith(QStringLiteral("235")), qPrintable(reponses));
    }

    // Autorisation révoquée : « Erreur SMTP » et la raison dans la zone des réponses.
    void autorisationRevoquee() {
        Montage m;
        const std::string compte = ServeursTest::CompteOAuth(16);
        preparer(m, compte);
        QVERIFY(ServeursTest::CommandeAutorisation("revoquer?compte=" + compte));
        m.panneau->BtnTesterClick();
        QCOMPARE(m.messages, QStringList{ChaineQ(90213)});
        QCOMPARE(m.panneau->ZoneReponseServeur->toPlainText(), ChaineQ(91021));
    }
};

QTEST_MAIN(TestPanneauReponseOAuth)
#include "test_panneau_reponse_oauth.moc"
