// Premier recensement d'une boîte de 2 000 messages nouveaux par la vraie fenêtre principale
// (plateforme hors écran), à travers un relais qui ajoute un temps de parcours (0 et 20 ms
// aller-retour), comparé à un client POP3 écrit au plus simple (une commande à la fois) dans
// la même exécution. Puis une interrogation de la boîte inchangée. Affiche les durées, le
// nombre de commandes et le rapport des durées. Les serveurs de test doivent tourner
// (scripts/bench s'en charge).
#include "ClientLitteral.h"
#include "DossierEssai.h"
#include "RelaisLatence.h"
#include "ServeursTest.h"
#include "donnees/MotDePasse.h"
#include "moteur/pop3/ClientPop3.h"
#include "principal/Tessaron1.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kNombreMessages = 2000;
const char* const kUtilisateur = "u98";

struct Mesure {
    double secondes = 0;
    long long commandes = 0;
    int messages = 0;
};

QByteArray iniBoite(std::uint16_t port) {
    return QByteArray("[Tessaron]\r\nRecenseDemar=0\r\nVerifVersionDemar=0\r\nVersion=") + kVersionProgramme +
           "\r\n[Banc]\r\nPop3Mail=127.0.0.1\r\nPOP3Port=" + QByteArray::number(port) +
           "\r\nPop3ID=" + kUtilisateur +
           "\r\nPop3Mdp=" + QByteArray::fromStdString(BrouillePasse(ServeursTest::MotDePasse(kUtilisateur))) +
           "\r\nIntervalle=0\r\nTimeOut=60\r\n";
}

// Deux interrogations de la boîte par la fenêtre : le recensement, puis la boîte inchangée.
std::pair<Mesure, Mesure> interrogerParLaFenetre(std::uint16_t port) {
    QTemporaryDir dossier;
    TForm1 fenetre(DossierEssai(dossier, iniBoite(port)));
    fenetre.show();
    if (!QTest::qWaitForWindowExposed(&fenetre)) std::fprintf(stderr, "fenêtre non exposée\n");
    const ClientPop3& client = *fenetre.Boites().BoiteDeLigne(0)->Client;
    const auto interroger = [&] {
        Mesure m;
        const long long avant = client.CommandesEnvoyees();
        const auto debut = std::chrono::steady_clock::now();
        fenetre.Moteur().Timer1Timer(OrigineScrutation::MenuBoite, 0);
        m.secondes = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
        m.commandes = client.CommandesEnvoyees() - avant;
        m.messages = fenetre.Messages().Nombre();
        return m;
    };
    const Mesure recensement = interroger();
    const Mesure inchangee = interroger();
    return {recensement, inchangee};
}

void mesurer(int allerRetourMs) {
    RelaisLatence relais(static_cast<std::uint16_t>(ServeursTest::PortPop3()),
                         std::chrono::milliseconds(allerRetourMs / 2));
    const ResultatLitteral litteral =
        RecenserLitteralement(relais.Port(), kUtilisateur, ServeursTest::MotDePasse(kUtilisateur));
    if (!litteral.ok) {
        std::printf("client littéral en échec : %s\n", litteral.erreur.c_str());
        std::exit(1);
    }
    const auto [recensement, inchangee] = interrogerParLaFenetre(relais.Port());
    std::printf(
        "aller-retour %2d ms | littéral %7.2f s, %5lld commandes | Tessaron %7.2f s, %5lld commandes, "
        "%d messages listés | rapport %.3f | boîte inchangée : %.3f s, %lld commandes\n",
        allerRetourMs, litteral.secondes, litteral.commandes, recensement.secondes, recensement.commandes,
        recensement.messages, recensement.secondes / litteral.secondes, inchangee.secondes,
        inchangee.commandes);
    std::fflush(stdout);
    if (recensement.messages != kNombreMessages)
        std::printf("ATTENTION : %d messages attendus\n", kNombreMessages);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (!ServeursTest::Disponibles()) {
        std::fprintf(stderr, "Serveurs de test absents : lancer scripts/bench\n");
        return 1;
    }
    ServeursTest::ViderBoite(kUtilisateur);
    for (int i = 0; i < kNombreMessages; ++i)
        ServeursTest::DeposerMessage(kUtilisateur, "recensement " + std::to_string(i), 1500);
    for (const int allerRetour : {0, 20})
        mesurer(allerRetour);
    return 0;
}
