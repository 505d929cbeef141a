// Exécution sans fenêtre (« --verifier ») du vrai programme contre le Dovecot de test : une
// ligne par message nouveau, seul ce qui est dit supprimé disparaît du serveur, l'historique
// et les compteurs sont enregistrés, les rejets qui demandent d'abord restent sur le serveur
// (sauf avec --rejeter-sans-demander), une boîte en échec donne un code non nul, et une copie
// à fenêtres qui tient le dossier fait refuser la vérification. La plate-forme graphique
// donnée n'existe pas : une application à fenêtres ne pourrait même pas démarrer.
#include "LanceurTessaron.h"
#include "ServeursTest.h"
#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"
#include "donnees/FichierIni.h"
#include "principal/CompteRenduVerification.h"

#include <QFile>
#include <QTcpServer>
#include <algorithm>
#include <map>
#include <signal.h>

using ServeursTest::DeposerBrut;
using ServeursTest::Utilisateur;
using ServeursTest::ViderBoite;

namespace {

// Le message déposé sous ce nom est encore sur le serveur.
bool surServeur(const std::string& utilisateur, const std::string& nom) {
    return ServeursTest::DansNew(utilisateur, nom) || ServeursTest::DansCur(utilisateur, nom);
}

std::string message(const std::string& expediteur, const std::string& destinataire,
                    const std::string& sujet) {
    return "From: <" + expediteur + ">\r\nTo: " + destinataire + "\r\nSubject: " + sujet +
           "\r\nDate: Fri, 11 Dec 2026 10:00:00 +0100\r\n\r\nCorps\r\n";
}

// Une ligne du compte rendu : boîte, expéditeur, sujet, décision, filtre, fait.
using Ligne = QStringList;

class Verifier : public LanceurTessaron {
protected:
    void SetUp() override {
        if (!ServeursTest::Disponibles()) GTEST_SKIP() << "serveurs de test non lancés (TESSARON_SERVEURS)";
        LanceurTessaron::SetUp();
    }

    void DefinirBoite(const std::string& utilisateur, const std::string& motDePasse) {
        FichierIni ini(Donnees(QStringLiteral("Tessaron.ini")));
        const std::string section = "Boite " + utilisateur;
        ini.EcrireTexte(section, "Pop3ID", utilisateur);
        ini.EcrireTexte(section, "Pop3Mail", "127.0.0.1");
        ini.EcrireTexte(section, "Pop3Mdp", "." + motDePasse);
        ini.EcrireEntier(section, "POP3Port", ServeursTest::PortPop3());
        // Une heure : le minuteur de la boîte ne compte pour rien pendant l'essai.
        ini.EcrireEntier(section, "Intervalle", 3600);
        ini.EcrireEntier(section, "TimeOut", 10);
    }

    // Listes de filtres au format des fichiers (octets Windows-1252).
    void EcrireListe(const char* extension, const std::string& lignes) {
        QFile fichier(Donnees(QStringLiteral("Tessaron") + QLatin1String(extension)));
        ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
        fichier.write(lignes.data(), static_cast<qint64>(lignes.size()));
    }

    std::string LireDonnees(const char* nom) const {
        QFile fichier(Donnees(QString::fromLatin1(nom)));
        return fichier.open(QIODevice::ReadOnly) ? fichier.readAll().toStdString() : std::string();
    }

    // Lance la vérification sans écran et attend sa fin ; rend son code de sortie (-1 au délai).
    int Verification(const QStringList& options, QString& sortie, const QStringList& environnement = {}) {
        QProcess& copie = Lancer(QStringList{QStringLiteral("--verifier")} + options,
                                 QStringList{QStringLiteral("QT_QPA_PLATFORM=aucun-ecran"),
                                             QStringLiteral("DISPLAY="), QStringLiteral("WAYLAND_DISPLAY=")} +
                                     environnement);
        const bool fini = AttendreFin(copie, 60000);
        sortie = Erreurs(copie);
        return fini && copie.exitStatus() == QProcess::NormalExit ? copie.exitCode() : -1;
    }

    // Les lignes de messages du compte rendu, par sujet.
    static std::map<QString, Ligne> LignesParSujet(const QString& sortie) {
        std::map<QString, Ligne> lignes;
        for (const QString& ligne : sortie.split(u'\n')) {
            const QStringList champs = ligne.split(u'\t');
            if (champs.size() == 6) lignes[champs[2]] = champs;
        }
        return lignes;
    }
};

TEST_F(Verifier, ClasseSupprimeCeQuIlDitEtGardeCeQuiDemande) {
    const std::string u = Utilisateur(76);
    ViderBoite(u);
    DefinirBoite(u, ServeursTest::MotDePasse(u));
    {
        // Réponses aux rejets envoyées au serveur SMTP de test.
        FichierIni ini(Donnees(QStringLiteral("Tessaron.ini")));
        ini.EcrireTexte("Tessaron", "SMTPServeur", "127.0.0.1");
    }
    EcrireListe(".rej", "\xB6"
                        "casino,R,o ,,R\r\nami-u76@exemple.test, , ,,A\r\n");
    EcrireListe(".rjs", "\xB6gagnez,d,N ,,R\r\n\xB6loterie,g,N ,,R\r\n\xB6promo,c,N ,4,R\r\n");
    const std::string dest = u + "@exemple.test";
    const std::map<std::string, std::string> deposes = {
        {"Jouez u76", DeposerBrut(u, message("casino-u76@exemple.test", dest, "Jouez u76"))},
        {"Bonjour u76", DeposerBrut(u, message("ami-u76@exemple.test", dest, "Bonjour u76"))},
        {"Gagnez u76", DeposerBrut(u, message("autre@exemple.test", dest, "Gagnez u76"))},
        {"Loterie u76", DeposerBrut(u, message("autre@exemple.test", dest, "Loterie u76"))},
        {"Promo u76", DeposerBrut(u, message("autre@exemple.test", dest, "Promo u76"))},
        {"Reunion u76", DeposerBrut(u, message("autre@exemple.test", dest, "Reunion u76"))}};

    // Le serveur SMTP de test garde les messages des exécutions précédentes.
    const std::size_t reponsesAvant = ServeursTest::MessagesSmtpPour("casino-u76@exemple.test").size();
    QString sortie;
    ASSERT_EQ(Verification({}, sortie,
                           {QStringLiteral("TESSARON_PORT_REPONSE_SMTP=") +
                            QString::number(ServeursTest::PortSmtp())}),
              0)
        << sortie.toStdString();
    const std::map<QString, Ligne> lignes = LignesParSujet(sortie);
    const struct {
        const char* sujet;
        int decision;
        const char* filtre;
        int fait;
    } attendus[] = {{"Jouez u76", 90946,
                     "\xB6"
                     "casino",
                     90949},
                    {"Bonjour u76", 90941, "ami-u76@exemple.test", 90947},
                    {"Gagnez u76", 90945, "\xB6gagnez", 90948},
                    {"Loterie u76", 90944, "\xB6loterie", 90948},
                    {"Promo u76", 90943, "\xB6promo", 90947},
                    {"Reunion u76", 90942, "-", 90947}};
    for (const auto& a : attendus) {
        const auto ligne = lignes.find(QString::fromLatin1(a.sujet));
        ASSERT_NE(ligne, lignes.end()) << a.sujet << "\n" << sortie.toStdString();
        const Ligne& champs = ligne->second;
        EXPECT_EQ(champs[0], QStringLiteral("Boite u76"));
        EXPECT_EQ(champs[3], ChaineQ(a.decision)) << a.sujet;
        EXPECT_EQ(champs[4], depuisCp1252(a.filtre)) << a.sujet;
        EXPECT_TRUE(champs[5].startsWith(ChaineQ(a.fait))) << a.sujet << " : " << champs[5].toStdString();
        // Seul ce qui est dit supprimé a quitté le serveur.
        EXPECT_EQ(surServeur(u, deposes.at(a.sujet)), a.fait != 90949) << a.sujet;
    }
    EXPECT_TRUE(lignes.at(QStringLiteral("Jouez u76"))[5].contains(
        depuisCp1252(Remplir(Chaine(90976), {"casino-u76@exemple.test"}))))
        << lignes.at(QStringLiteral("Jouez u76"))[5].toStdString();
    EXPECT_EQ(ServeursTest::MessagesSmtpPour("casino-u76@exemple.test").size(), reponsesAvant + 1);
    EXPECT_TRUE(sortie.contains(ChaineQ(90962) + u'1')) << sortie.toStdString();
    EXPECT_TRUE(sortie.contains(ChaineQ(90963) + u'2')) << sortie.toStdString();

    // Historique : le seul message supprimé. Compteurs : chaque filtre de rejet qui a jugé.
    const std::string historique = LireDonnees("Tessaron.his");
    EXPECT_NE(historique.find("casino-u76@exemple.test"), std::string::npos) << historique;
    EXPECT_EQ(std::count(historique.begin(), historique.end(), '\n'), 1) << historique;
    const std::string sujets = LireDonnees("Tessaron.rjs");
    for (const char* compte : {"\xB6gagnez,d,N ,1,R", "\xB6loterie,g,N ,1,R", "\xB6promo,c,N ,5,R"})
        EXPECT_NE(sujets.find(compte), std::string::npos) << compte << "\n" << sujets;
    EXPECT_NE(LireDonnees("Tessaron.rej")
                  .find("\xB6"
                        "casino,R,o ,1,R"),
              std::string::npos);
}

TEST_F(Verifier, RejeterSansDemanderSupprimeLesRejetsQuiDemandent) {
    const std::string u = Utilisateur(78);
    ViderBoite(u);
    DefinirBoite(u, ServeursTest::MotDePasse(u));
    EcrireListe(".rjs", "\xB6gagnez,d,N ,,R\r\n\xB6loterie,g,N ,,R\r\n");
    const std::string dest = u + "@exemple.test";
    const std::string gagnez = DeposerBrut(u, message("autre@exemple.test", dest, "Gagnez u78"));
    const std::string loterie = DeposerBrut(u, message("autre@exemple.test", dest, "Loterie u78"));
    const std::string reunion = DeposerBrut(u, message("autre@exemple.test", dest, "Reunion u78"));

    QString sortie;
    ASSERT_EQ(Verification({QStringLiteral("--rejeter-sans-demander")}, sortie), 0) << sortie.toStdString();
    const std::map<QString, Ligne> lignes = LignesParSujet(sortie);
    for (const char* sujet : {"Gagnez u78", "Loterie u78"}) {
        ASSERT_TRUE(lignes.contains(QString::fromLatin1(sujet))) << sortie.toStdString();
        EXPECT_EQ(lignes.at(QString::fromLatin1(sujet))[5], ChaineQ(90950)) << sujet;
    }
    EXPECT_FALSE(surServeur(u, gagnez));
    EXPECT_FALSE(surServeur(u, loterie));
    EXPECT_TRUE(surServeur(u, reunion));
    const std::string historique = LireDonnees("Tessaron.his");
    EXPECT_EQ(std::count(historique.begin(), historique.end(), '\n'), 2) << historique;
}

TEST_F(Verifier, BoiteEnEchecDonneUnCodeNonNulEtLesAutresSontInterrogees) {
    const std::string mauvaise = Utilisateur(77);
    const std::string bonne = Utilisateur(79);
    ViderBoite(bonne);
    DefinirBoite(mauvaise, "pas-le-bon");
    DefinirBoite(bonne, ServeursTest::MotDePasse(bonne));
    const std::string nom =
        DeposerBrut(bonne, message("autre@exemple.test", bonne + "@exemple.test", "Reunion u79"));

    QString sortie;
    EXPECT_EQ(Verification({}, sortie), 1) << sortie.toStdString();
    EXPECT_TRUE(sortie.contains(depuisCp1252(Remplir(Chaine(90964), {"Boite u77", ""}))))
        << sortie.toStdString();
    EXPECT_TRUE(LignesParSujet(sortie).contains(QStringLiteral("Reunion u79"))) << sortie.toStdString();
    EXPECT_TRUE(sortie.contains(ChaineQ(90959) + u'1')) << sortie.toStdString();
    EXPECT_TRUE(surServeur(bonne, nom));
}

// Pas de serveur ici : la vérification s'arrête avant toute boîte.
class VerifierSansServeur : public LanceurTessaron {};

TEST_F(VerifierSansServeur, RefuseQuandUneCopieAFenetresTientLeDossier) {
    QProcess& fenetres = Lancer();
    ASSERT_NE(AttendreVerrou(), 0) << Erreurs(fenetres).toStdString();
    QProcess& verification =
        Lancer({QStringLiteral("--verifier")}, {QStringLiteral("QT_QPA_PLATFORM=aucun-ecran")});
    ASSERT_TRUE(AttendreFin(verification));
    EXPECT_EQ(verification.exitCode(), 3) << Erreurs(verification).toStdString();
    EXPECT_TRUE(Erreurs(verification).contains(QStringLiteral("Une autre copie de Tessaron")))
        << Erreurs(verification).toStdString();
    // La copie à fenêtres tourne toujours.
    EXPECT_EQ(fenetres.state(), QProcess::Running);
}

// Ce qui fait refuser la vérification avant toute boîte : rien n'est interrogé ni écrit, et le
// code de sortie dit pourquoi.
TEST_F(VerifierSansServeur, RefusAvantToutAvecSonCode) {
    const struct {
        const char* cas;
        QStringList options;
        const char* protege; // mot de passe de démarrage ("" : aucun)
        int code;
        int texte;
    } cas[] = {
        {"option inconnue", {QStringLiteral("--rejeter")}, "", 2, 90971},
        // Les mots de passe des boîtes sont masqués par celui du démarrage.
        {"mot de passe de démarrage", {}, ".secret", 4, 90967},
    };
    for (const auto& c : cas) {
        {
            FichierIni ini(Donnees(QStringLiteral("Tessaron.ini")));
            ini.EcrireTexte("Tessaron", "Protege", c.protege);
            ini.EcrireTexte("Boite u76", "Pop3ID", Utilisateur(76));
            ini.EcrireTexte("Boite u76", "Pop3Mail", "127.0.0.1");
        }
        const QStringList avant = LignesIni();
        QProcess& verification = Lancer(QStringList{QStringLiteral("--verifier")} + c.options,
                                        {QStringLiteral("QT_QPA_PLATFORM=aucun-ecran")});
        ASSERT_TRUE(AttendreFin(verification)) << c.cas;
        const QString erreurs = Erreurs(verification);
        EXPECT_EQ(verification.exitCode(), c.code) << c.cas << "\n" << erreurs.toStdString();
        EXPECT_TRUE(erreurs.contains(ChaineQ(c.texte))) << c.cas << "\n" << erreurs.toStdString();
        EXPECT_FALSE(erreurs.contains(ChaineQ(90957))) << c.cas << " : aucun bilan attendu";
        EXPECT_EQ(LignesIni(), avant) << c.cas;
        EXPECT_FALSE(QFile::exists(Donnees(QStringLiteral("Tessaron.his")))) << c.cas;
    }
}

// Un serveur qui accepte la connexion et ne dit jamais rien : le premier signal attend la fin de
// la boîte en cours, le second coupe la connexion sans attendre le délai de la boîte, et le code
// de sortie dit l'interruption.
TEST_F(VerifierSansServeur, SecondSignalCoupeUnServeurMuet) {
    QTcpServer muet;
    ASSERT_TRUE(muet.listen(QHostAddress::LocalHost));
    {
        FichierIni ini(Donnees(QStringLiteral("Tessaron.ini")));
        ini.EcrireTexte("Muette", "Pop3ID", "muet");
        ini.EcrireTexte("Muette", "Pop3Mail", "127.0.0.1");
        ini.EcrireTexte("Muette", "Pop3Mdp", ".muet");
        ini.EcrireEntier("Muette", "POP3Port", muet.serverPort());
        ini.EcrireEntier("Muette", "Intervalle", 3600);
        ini.EcrireEntier("Muette", "TimeOut", 120);
    }
    QProcess& verification =
        Lancer({QStringLiteral("--verifier")}, {QStringLiteral("QT_QPA_PLATFORM=aucun-ecran")});
    ASSERT_TRUE(Attendre([&muet] { return muet.hasPendingConnections(); })) << "aucune connexion";
    ::kill(static_cast<pid_t>(verification.processId()), SIGTERM);
    ASSERT_TRUE(Attendre([&] { return Erreurs(verification).contains(ChaineQ(90970)); }))
        << Erreurs(verification).toStdString();
    ::kill(static_cast<pid_t>(verification.processId()), SIGTERM);
    // Bien avant les deux minutes du délai de la boîte.
    ASSERT_TRUE(AttendreFin(verification, 20000)) << Erreurs(verification).toStdString();
    EXPECT_EQ(verification.exitCode(), 6) << Erreurs(verification).toStdString();
    EXPECT_TRUE(Erreurs(verification).contains(ChaineQ(90975))) << Erreurs(verification).toStdString();
}

} // namespace
