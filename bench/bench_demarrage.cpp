// Démarrage et repos de la vraie fenêtre principale (plateforme hors écran) avec 10 boîtes du
// serveur de test : temps du lancement du processus à la fenêtre visible, puis, une fois les
// 2 000 messages des boîtes listés, la mémoire résidente et le temps processeur consommé en
// 20 secondes de repos (minuteurs des boîtes armés, aucune interrogation due). Les serveurs de
// test doivent tourner (scripts/bench s'en charge).
#include "DossierEssai.h"
#include "ServeursTest.h"
#include "donnees/MotDePasse.h"
#include "principal/Tessaron1.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kBoites = 10;
constexpr int kMessagesParBoite = 200;

std::string utilisateur(int i) {
    return "u" + std::to_string(80 + i);
}

// Secondes écoulées depuis le lancement du processus.
double depuisLancement() {
    std::ifstream stat("/proc/self/stat");
    std::string contenu((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream champs(contenu.substr(contenu.rfind(')') + 2));
    std::string champ;
    for (int i = 3; i <= 22; ++i)
        champs >> champ; // le 22e champ : instant du lancement
    const double lancement = std::stod(champ) / static_cast<double>(sysconf(_SC_CLK_TCK));
    std::ifstream uptime("/proc/uptime");
    double maintenant = 0;
    uptime >> maintenant;
    return maintenant - lancement;
}

long residenteKo() {
    std::ifstream status("/proc/self/status");
    std::string ligne;
    while (std::getline(status, ligne))
        if (ligne.rfind("VmRSS:", 0) == 0) return std::stol(ligne.substr(6));
    return -1;
}

double processeurSecondes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

QByteArray ini() {
    QByteArray texte =
        QByteArray("[Tessaron]\r\nRecenseDemar=0\r\nVerifVersionDemar=0\r\nSon=0\r\nVersion=") +
        kVersionProgramme + "\r\n";
    for (int i = 0; i < kBoites; ++i) {
        const std::string u = utilisateur(i);
        texte += "[Boite " + QByteArray::number(i) +
                 "]\r\nPop3Mail=127.0.0.1\r\nPOP3Port=" + QByteArray::number(ServeursTest::PortPop3()) +
                 "\r\nPop3ID=" + QByteArray::fromStdString(u) +
                 "\r\nPop3Mdp=" + QByteArray::fromStdString(BrouillePasse(ServeursTest::MotDePasse(u))) +
                 "\r\nIntervalle=300\r\n";
    }
    return texte;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (!ServeursTest::Disponibles()) {
        std::fprintf(stderr, "Serveurs de test absents : lancer scripts/bench\n");
        return 1;
    }
    // Le démarrage se compte du lancement du processus à la fenêtre visible ; les boîtes sont
    // remplies ensuite.
    QTemporaryDir dossier;
    const QByteArray contenu = ini();
    auto fenetre = std::make_unique<TForm1>(DossierEssai(dossier, contenu));
    fenetre->show();
    if (!QTest::qWaitForWindowExposed(fenetre.get())) std::fprintf(stderr, "fenêtre non exposée\n");
    const double demarrage = depuisLancement();

    for (int i = 0; i < kBoites; ++i) {
        ServeursTest::ViderBoite(utilisateur(i));
        for (int k = 0; k < kMessagesParBoite; ++k)
            ServeursTest::DeposerMessage(utilisateur(i), "repos " + std::to_string(k), 1500);
    }
    fenetre->Moteur().Button1Click();
    const int listes = fenetre->Messages().Nombre();
    QTest::qWait(1000);
    const long memoire = residenteKo();
    const double avant = processeurSecondes();
    // Repos mesuré dans une vraie boucle d'événements : QTest::qWait se réveille toutes les 10 ms
    // et compterait sa propre attente.
    QEventLoop repos20s;
    QTimer::singleShot(20000, &repos20s, &QEventLoop::quit);
    repos20s.exec();
    const double repos = processeurSecondes() - avant;
    std::printf("démarrage jusqu'à la fenêtre visible : %.3f s | %d messages listés dans %d boîtes : mémoire "
                "résidente %.1f Mo | processeur en 20 s de repos : %.3f s\n",
                demarrage, listes, kBoites, static_cast<double>(memoire) / 1024.0, repos);
    return listes == kBoites * kMessagesParBoite ? 0 : 1;
}
