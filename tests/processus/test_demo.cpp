// La démonstration (scripts/run --demo) sans écran, avec l'exécutable de cette construction :
// ses serveurs privés tournent à côté des serveurs d'essai, le compte rendu de la vérification
// donne le bilan attendu des messages d'exemple, et un second lancement repart du même état.
// Les serveurs de la démonstration demandent root (Dovecot, DNS sur le port 53).
#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"
#include "principal/CompteRenduVerification.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

struct Execution {
    int code = -1;
    QString sortie;
};

// Lance la démonstration sans écran ; `xdg` tient lieu de dossier des données de l'utilisateur.
Execution lancerDemo(const QString& xdg) {
    QProcess demo;
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    environnement.remove(QStringLiteral("DISPLAY"));
    environnement.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environnement.insert(QStringLiteral("TESSARON_DEMO_EXECUTABLE"), QStringLiteral(TESSARON_EXECUTABLE));
    environnement.insert(QStringLiteral("XDG_DATA_HOME"), xdg);
    demo.setProcessEnvironment(environnement);
    demo.setProcessChannelMode(QProcess::MergedChannels);
    demo.setStandardInputFile(QProcess::nullDevice());
    demo.start(QStringLiteral(TESSARON_RACINE "/scripts/run"), {QStringLiteral("--demo")});
    Execution e;
    if (!demo.waitForFinished(150000)) {
        demo.kill();
        demo.waitForFinished(10000);
    }
    e.sortie = QString::fromUtf8(demo.readAll());
    if (demo.exitStatus() == QProcess::NormalExit) e.code = demo.exitCode();
    return e;
}

// Le dossier de données que la vérification a nommé sur sa première ligne.
QString dossierDonnees(const QString& sortie) {
    const QString marque = ChaineQ(90974);
    for (const QString& ligne : sortie.split(u'\n'))
        if (ligne.contains(marque)) return ligne.section(marque, 1).trimmed();
    return {};
}

QString ligneBilan(int numero, int valeur) {
    return ChaineQ(numero) + QString::number(valeur);
}

TEST(Demonstration, SansEcranImprimeLeBilanEtRepartDeZero) {
    if (getuid() != 0) GTEST_SKIP() << "les serveurs de la démonstration demandent root";
    if (QStandardPaths::findExecutable(QStringLiteral("dovecot")).isEmpty() &&
        !QFileInfo::exists(QStringLiteral("/usr/sbin/dovecot")))
        GTEST_SKIP() << "Dovecot n'est pas installé";
    QTemporaryDir xdg;
    ASSERT_TRUE(xdg.isValid());

    QString dossierPrecedent;
    for (int lancement = 1; lancement <= 2; ++lancement) {
        const Execution e = lancerDemo(xdg.path());
        const std::string trace = "lancement " + std::to_string(lancement) + "\n" + e.sortie.toStdString();
        ASSERT_EQ(e.code, 0) << trace;
        // Quarante messages d'exemple : amis, courrier ordinaire et lettres restent, les rejets
        // d'office partent, ceux qui demandent d'abord attendent l'utilisateur.
        EXPECT_TRUE(e.sortie.contains(ligneBilan(90960, 40))) << trace;
        EXPECT_TRUE(e.sortie.contains(ligneBilan(90961, 23))) << trace;
        EXPECT_TRUE(e.sortie.contains(ligneBilan(90962, 11))) << trace;
        EXPECT_TRUE(e.sortie.contains(ligneBilan(90963, 6))) << trace;
        EXPECT_TRUE(e.sortie.contains(ligneBilan(90959, 0))) << trace;
        // Le DNS et le serveur SMTP de la démonstration ont servi.
        EXPECT_TRUE(e.sortie.contains(ChaineQ(90956))) << trace;
        EXPECT_TRUE(
            e.sortie.contains(depuisCp1252(Remplir(Chaine(90976), {"commandes@papeterie-centrale.example"}))))
            << trace;
        // Un dossier neuf à chaque lancement, effacé à la fin.
        const QString dossier = dossierDonnees(e.sortie);
        ASSERT_FALSE(dossier.isEmpty()) << trace;
        EXPECT_NE(dossier, dossierPrecedent);
        EXPECT_FALSE(QFileInfo::exists(dossier)) << dossier.toStdString();
        dossierPrecedent = dossier;
    }
    // Le dossier de données de l'utilisateur n'a pas été touché.
    EXPECT_TRUE(QDir(xdg.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

} // namespace
