// Jetons de rafraîchissement dans le service de secrets du bureau : l'essai lance son propre bus
// de session (sans activation automatique de services), d'abord sans service de secrets (repli
// dans le fichier, à signaler), puis avec son propre gnome-keyring-daemon.
// GLib d'abord : ses en-têtes emploient le mot « signals » que Qt définit.
#include <gio/gio.h>

#include "Attendre.h"
#include "donnees/ParametresBoite.h"
#include "moteur/oauth/CoffreJetons.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Bus de session privé : aucun dossier de services, donc aucun service lancé à la demande.
constexpr const char* kConfigurationBus =
    "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
    "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
    "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
    "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
    "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";

// Chaque démon dans sa propre session : ce qu'il envoie à son groupe de processus en s'arrêtant
// n'atteint pas l'essai.
void aPart(QProcess& processus) {
    processus.setChildProcessModifier([] { ::setsid(); });
}

void arreter(QProcess& processus) {
    if (processus.state() == QProcess::NotRunning) return;
    processus.terminate();
    if (!processus.waitForFinished(5000)) {
        processus.kill();
        processus.waitForFinished(5000);
    }
}

} // namespace

class CoffreJetonsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
            GTEST_SKIP() << "dbus-daemon ou gnome-keyring-daemon absent";
        ASSERT_TRUE(dossier_.isValid());
        QFile configuration(dossier_.filePath(QStringLiteral("bus.conf")));
        ASSERT_TRUE(configuration.open(QIODevice::WriteOnly));
        configuration.write(kConfigurationBus);
        configuration.close();
        aPart(bus_);
        bus_.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + configuration.fileName(),
                    QStringLiteral("--print-address=1"), QStringLiteral("--nofork"),
                    QStringLiteral("--nopidfile")});
        ASSERT_TRUE(bus_.waitForStarted(5000));
        ASSERT_TRUE(Attendre([this] { return bus_.canReadLine(); }, 10'000));
        adresseBus_ = bus_.readLine().trimmed();
        ASSERT_TRUE(adresseBus_.startsWith("unix:"));
        // Avant toute connexion au bus de session dans ce processus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", adresseBus_);
    }

    void TearDown() override {
        arreter(trousseau_);
        // La connexion partagée de GLib au bus de session (celle du service de secrets) ferait
        // lever SIGTERM au processus à la fermeture du bus : elle ne doit plus en dépendre.
        if (GDBusConnection* connexion = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
            g_dbus_connection_set_exit_on_close(connexion, FALSE);
            g_object_unref(connexion);
        }
        arreter(bus_);
    }

    void lancerTrousseau() {
        QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
        environnement.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(adresseBus_));
        for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"})
            environnement.insert(QString::fromLatin1(variable), dossier_.path());
        trousseau_.setProcessEnvironment(environnement);
        aPart(trousseau_);
        trousseau_.start(QStringLiteral("gnome-keyring-daemon"),
                         {QStringLiteral("--foreground"), QStringLiteral("--components=secrets"),
                          QStringLiteral("--unlock")});
        ASSERT_TRUE(trousseau_.waitForStarted(5000));
        trousseau_.write("\n"); // mot de passe vide du trousseau créé
        trousseau_.closeWriteChannel();
    }

    QTemporaryDir dossier_;
    QProcess bus_;
    QProcess trousseau_;
    QByteArray adresseBus_;
};

// Les deux cas dans le même processus : la connexion au bus de session y est unique.
TEST_F(CoffreJetonsTest, SansPuisAvecServiceDeSecrets) {
    const std::string entree = EntreeCoffreBoite("Boîte \xE9t\xE9");
    ReglagesOAuth r;
    r.Actif = true;
    r.Rafraichissement = "rafr-1";

    // Sans service de secrets : repli dans le fichier, à signaler.
    EXPECT_EQ(EcrireJetonCoffre(entree, "x", 5000).etat, EtatCoffre::Indisponible);
    EXPECT_FALSE(GarderRafraichissement(r, entree));
    EXPECT_TRUE(r.RafraichissementDansFichier);
    ReglagesOAuth relus = r;
    relus.Rafraichissement = "du fichier";
    RetrouverRafraichissement(relus, entree);
    EXPECT_EQ(relus.Rafraichissement, "du fichier"); // le fichier fait foi
    // Une boîte renommée sans service de secrets : son jeton ira au fichier avec la section.
    ReglagesOAuth renommeSansCoffre = r;
    renommeSansCoffre.RafraichissementDansFichier = false;
    RenommerJetonCoffre(renommeSansCoffre, entree, EntreeCoffreBoite("Nouveau nom"));
    EXPECT_TRUE(renommeSansCoffre.RafraichissementDansFichier);
    EXPECT_EQ(renommeSansCoffre.Rafraichissement, "rafr-1");

    // Avec le trousseau : le jeton va au service de secrets, pas au fichier.
    lancerTrousseau();
    ASSERT_TRUE(
        Attendre([&] { return EcrireJetonCoffre(entree, "essai", 2000).etat == EtatCoffre::Fait; }, 30'000))
        << trousseau_.readAllStandardError().toStdString();
    EXPECT_TRUE(GarderRafraichissement(r, entree));
    EXPECT_FALSE(r.RafraichissementDansFichier);
    const ResultatCoffre lu = LireJetonCoffre(entree);
    EXPECT_EQ(lu.etat, EtatCoffre::Fait) << lu.erreur;
    EXPECT_EQ(lu.jeton, "rafr-1");
    ReglagesOAuth charges;
    charges.Actif = true;
    RetrouverRafraichissement(charges, entree);
    EXPECT_EQ(charges.Rafraichissement, "rafr-1");
    // Entrées séparées par boîte ; un jeton vide efface l'entrée.
    EXPECT_EQ(LireJetonCoffre(EntreeCoffreBoite("Autre")).etat, EtatCoffre::Absent);
    r.Rafraichissement.clear();
    EXPECT_TRUE(GarderRafraichissement(r, entree));
    EXPECT_EQ(LireJetonCoffre(entree).etat, EtatCoffre::Absent);

    // Renommage : le jeton (pas encore lu) passe à l'entrée du nouveau nom, l'ancienne est
    // effacée ; suppression : l'entrée disparaît.
    r.Rafraichissement = "rafr-2";
    ASSERT_TRUE(GarderRafraichissement(r, entree));
    const std::string renommee = EntreeCoffreBoite("Renomm\xE9"
                                                   "e");
    ReglagesOAuth charge;
    charge.Actif = true;
    RenommerJetonCoffre(charge, entree, renommee);
    EXPECT_FALSE(charge.RafraichissementDansFichier);
    EXPECT_EQ(LireJetonCoffre(renommee).jeton, "rafr-2");
    EXPECT_EQ(LireJetonCoffre(entree).etat, EtatCoffre::Absent);
    OublierJetonCoffre(charge, renommee);
    EXPECT_EQ(LireJetonCoffre(renommee).etat, EtatCoffre::Absent);
}
