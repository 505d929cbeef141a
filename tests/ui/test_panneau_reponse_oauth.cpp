// Panneau des réponses hors écran : authentification OAuth 2.0 (méthode, fournisseur,
// « Se connecter… », enregistrement des clés qui ont changé) et « Tester » contre le serveur SMTP
// d'essai qui vérifie les jetons auprès du serveur d'autorisation d'essai, dont l'essai joue le
// navigateur.
#include "Attendre.h"
#include "NavigateurEssai.h"
#include "ServeursTest.h"
#include "dialogues/ChampsOAuth.h"
#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"
#include "donnees/MotDePasse.h"
#include "filtres/PanneauReponse.h"
#include "moteur/contexte/EtatProgramme.h"
#include "moteur/pop3/ContexteSsl.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

namespace {

constexpr const char* kTessaron = "Tessaron";

} // namespace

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

    // Le panneau sur les réglages déjà posés dans m.etat, le serveur SMTP par jeton comme
    // destination, chaque message noté et chaque essai vers une adresse nouvelle.
    static void monterPanneau(Montage& m) {
        m.etat.Parametres.SMTPServeur = "localhost";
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

    // Un panneau sur un fichier sans réglage OAuth ; le service de secrets est simulé (absent) :
    // l'essai ne touche pas celui du bureau.
    static void preparerSansOAuth(Montage& m, std::vector<std::string>& entrees) {
        m.etat.Parametres.SMTPId.clear();
        monterPanneau(m);
        m.panneau->DelaiAutorisation = 10;
        m.panneau->GarderJeton = [&entrees](ReglagesOAuth& r, const std::string& entree) {
            entrees.push_back(entree);
            r.RafraichissementDansFichier = true;
            return false;
        };
    }

    // Méthode OAuth 2.0, fournisseur personnalisé vers le serveur d'autorisation d'essai.
    static void choisirOAuthPerso(PanneauReponse& p) {
        const QString adresse = QString::fromStdString(ServeursTest::AdresseAutorisation());
        p.OAuth->Methode->setCurrentIndex(1);
        p.OAuth->Fournisseur->setCurrentIndex(2);
        p.OAuth->Client->setText(QStringLiteral("tessaron-essai"));
        p.OAuth->Autorisation->setText(adresse + QStringLiteral("/authorize"));
        p.OAuth->Jeton->setText(adresse + QStringLiteral("/token"));
    }

    // Un panneau réglé pour le serveur SMTP par jeton, le compte autorisé comme par
    // l'utilisateur (jeton de rafraîchissement gardé dans le fichier).
    static void preparer(Montage& m, const std::string& compte) {
        ParametresGlobaux& p = m.etat.Parametres;
        p.SMTPId = compte;
        p.SMTPOAuth.Actif = true;
        p.SMTPOAuth.Fournisseur = "perso";
        p.SMTPOAuth.Jeton = ServeursTest::AdresseAutorisation() + "/token";
        p.SMTPOAuth.Client = "tessaron-essai";
        p.SMTPOAuth.Rafraichissement = ServeursTest::AutoriserCompte(compte, "tessaron-essai");
        p.SMTPOAuth.RafraichissementDansFichier = true;
        monterPanneau(m);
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

    // « Se connecter… » : le compte autorisé s'affiche et devient l'identifiant ; « Tester » part
    // aussitôt avec le jeton obtenu ; « Enregistrer » écrit les clés qui ont changé et, sans
    // service de secrets, le jeton brouillé dans le fichier (et masqué sous la protection au
    // démarrage), ce qui n'est dit qu'une fois.
    void seConnecterPuisEnregistrer_data() {
        QTest::addColumn<QString>("demarrage");
        QTest::newRow("sans protection") << QString();
        QTest::newRow("protection au démarrage") << QStringLiteral("Cle-Sol9");
    }

    void seConnecterPuisEnregistrer() {
        QFETCH(QString, demarrage);
        Montage m;
        std::vector<std::string> entrees;
        preparerSansOAuth(m, entrees);
        const std::string masque = versCp1252(demarrage);
        m.etat.MotDePasseDemarrage = masque;
        Navigateur navigateur;
        m.panneau->OuvrirNavigateur = [&navigateur](const QUrl& a) { return navigateur.ouvrir(a); };
        choisirOAuthPerso(*m.panneau);
        const std::string compte = ServeursTest::CompteOAuth(17);
        m.panneau->ChampIdentifiant->setText(QString::fromStdString(compte));
        QVERIFY(!m.panneau->ChampMotDePasse->isEnabled());
        for (int fois = 0; fois < 2; ++fois) {
            QTest::mouseClick(m.panneau->OAuth->SeConnecter, Qt::LeftButton);
            QVERIFY(Attendre([&m] { return !m.panneau->AutorisationEnCours(); }, 30'000));
            QVERIFY2(
                m.panneau->OAuth->Etat->text().startsWith(ChaineQ(91013) + QString::fromStdString(compte)),
                qPrintable(m.panneau->OAuth->Etat->text()));
            if (fois == 0) {
                const int renouvellements = ServeursTest::RequetesJeton(compte, "refresh_token");
                m.panneau->BtnTesterClick();
                QCOMPARE(m.messages, QStringList{ChaineQ(90705)});
                // Le jeton d'accès de l'autorisation a suffi.
                QCOMPARE(ServeursTest::RequetesJeton(compte, "refresh_token"), renouvellements);
                m.messages.clear();
            }
            m.panneau->BtnEnregistrerClick();
        }
        QCOMPARE(navigateur.ouvertures, 2);
        QCOMPARE(m.messages, QStringList{ChaineQ(91023)});
        QCOMPARE(entrees, (std::vector<std::string>{"smtp", "smtp"}));
        QVERIFY(m.panneau->OAuth->Etat->text().contains(ChaineQ(91023)));
        const FichierIni relu(m.ini.chemin());
        QCOMPARE(relu.LireTexte(kTessaron, "SMTPAuthentification", ""), std::string("oauth2"));
        QCOMPARE(relu.LireTexte(kTessaron, "SMTPOAuthFournisseur", ""), std::string("perso"));
        QCOMPARE(relu.LireTexte(kTessaron, "SMTPOAuthClient", ""), std::string("tessaron-essai"));
        QCOMPARE(relu.LireTexte(kTessaron, "SMTPOAuthJeton", ""),
                 ServeursTest::AdresseAutorisation() + "/token");
        QCOMPARE(relu.LireTexte(kTessaron, "SMTPOAuthPortees", "absent"), std::string("absent"));
        const ReglagesOAuth r =
            LireReglagesOAuth(relu, kTessaron, "SMTP", masque.empty() ? nullptr : &masque);
        QVERIFY(r.RafraichissementDansFichier);
        QCOMPARE(r.Rafraichissement, m.etat.Parametres.SMTPOAuth.Rafraichissement);
        if (!masque.empty())
            QVERIFY(LireReglagesOAuth(relu, kTessaron, "SMTP", nullptr).Rafraichissement !=
                    r.Rafraichissement);
        QVERIFY(relu.LireTexte(kTessaron, "SMTPOAuthSecours", "").find("rafr") == std::string::npos);
    }

    // « Enregistrer » n'écrit que ce qui a changé : une méthode essayée puis remise n'ajoute
    // aucune clé ; revenir au mot de passe écrit « motdepasse » et garde les autres clés.
    void enregistrerSeulementCeQuiAChange() {
        Montage m;
        std::vector<std::string> entrees;
        preparerSansOAuth(m, entrees);
        m.panneau->OAuth->Methode->setCurrentIndex(1);
        m.panneau->OAuth->Methode->setCurrentIndex(0);
        m.panneau->BtnEnregistrerClick();
        QCOMPARE(m.ini.LireTexte(kTessaron, "SMTPAuthentification", "absent"), std::string("absent"));
        QCOMPARE(m.ini.LireTexte(kTessaron, "SMTPOAuthFournisseur", "absent"), std::string("absent"));
        choisirOAuthPerso(*m.panneau);
        m.panneau->BtnEnregistrerClick();
        QCOMPARE(m.ini.LireTexte(kTessaron, "SMTPAuthentification", ""), std::string("oauth2"));
        m.panneau->OAuth->Methode->setCurrentIndex(0);
        m.panneau->BtnEnregistrerClick();
        QCOMPARE(m.ini.LireTexte(kTessaron, "SMTPAuthentification", ""), std::string("motdepasse"));
        QCOMPARE(m.ini.LireTexte(kTessaron, "SMTPOAuthClient", ""), std::string("tessaron-essai"));
        QVERIFY(entrees.empty());
        QVERIFY(m.messages.isEmpty());
    }

    // Le secret du client, facultatif : aucune clé tant qu'il est vide, brouillé dans le fichier
    // une fois saisi, retiré quand il est effacé ; caché avec le mot de passe.
    void secretDuClient() {
        Montage m;
        std::vector<std::string> entrees;
        preparerSansOAuth(m, entrees);
        choisirOAuthPerso(*m.panneau);
        QVERIFY(!m.panneau->OAuth->Secret->isHidden());
        m.panneau->BtnEnregistrerClick();
        QCOMPARE(m.ini.LireTexte(kTessaron, "SMTPOAuthSecret", "absent"), std::string("absent"));
        m.panneau->OAuth->Secret->setText(QStringLiteral("GOCSPX-secret"));
        QCOMPARE(m.etat.Parametres.SMTPOAuth.Secret, std::string("GOCSPX-secret"));
        m.panneau->BtnEnregistrerClick();
        {
            const FichierIni relu(m.ini.chemin());
            const std::string stocke = relu.LireTexte(kTessaron, "SMTPOAuthSecret", "");
            QVERIFY(!stocke.empty() && stocke.find("GOCSPX") == std::string::npos);
            QCOMPARE(LireReglagesOAuth(relu, kTessaron, "SMTP", nullptr).Secret,
                     std::string("GOCSPX-secret"));
        }
        m.panneau->OAuth->Secret->clear();
        m.panneau->BtnEnregistrerClick();
        QCOMPARE(LireReglagesOAuth(FichierIni(m.ini.chemin()), kTessaron, "SMTP", nullptr).Secret,
                 std::string());
        m.panneau->OAuth->Methode->setCurrentIndex(0);
        QVERIFY(m.panneau->OAuth->Secret->isHidden());
        QVERIFY(m.messages.isEmpty());
    }

    // Sans identifiant de client, ni « Se connecter… » ni « Enregistrer » : le manque est dit.
    void identifiantDeClientExige() {
        Montage m;
        std::vector<std::string> entrees;
        preparerSansOAuth(m, entrees);
        Navigateur navigateur;
        m.panneau->OuvrirNavigateur = [&navigateur](const QUrl& a) { return navigateur.ouvrir(a); };
        m.panneau->OAuth->Methode->setCurrentIndex(1);
        QCOMPARE(m.panneau->OAuth->Etat->text(), ChaineQ(91016));
        m.panneau->BtnSeConnecterClick();
        m.panneau->BtnEnregistrerClick();
        QCOMPARE(m.messages, (QStringList{ChaineQ(91016), ChaineQ(91016)}));
        QCOMPARE(navigateur.ouvertures, 0);
        QCOMPARE(m.ini.LireTexte(kTessaron, "SMTPAuthentification", "absent"), std::string("absent"));
    }
};

QTEST_MAIN(TestPanneauReponseOAuth)
#include "test_panneau_reponse_oauth.moc"
