// Choix du dossier des données : option, dossier de l'exécutable, repli XDG.
#include "donnees/DossierDonnees.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(DossierDonnees, OptionDossierPuisExecutablePuisXdg) {
    QTemporaryDir racine;
    ASSERT_TRUE(racine.isValid());
    const QString executable = racine.filePath(QStringLiteral("bin/Courrier"));
    QDir().mkpath(racine.filePath(QStringLiteral("bin")));
    qputenv("XDG_DATA_HOME", racine.filePath(QStringLiteral("xdg")).toUtf8());

    const DossierDonnees explicite = TrouverDossierDonnees(
        {QStringLiteral("Courrier"), QStringLiteral("/icon"), QStringLiteral("--dossier"), racine.filePath(QStringLiteral("d"))},
        executable);
    EXPECT_EQ(explicite.dossier, racine.filePath(QStringLiteral("d")));
    EXPECT_TRUE(QDir(explicite.dossier).exists());
    EXPECT_EQ(explicite.argumentsRestants, QStringList{QStringLiteral("/icon")});
    EXPECT_EQ(explicite.fichierIni(), racine.filePath(QStringLiteral("d/Courrier.ini")));

    // Dossier de l'exécutable inscriptible mais sans fichier de paramètres : le dossier XDG, et
    // rien n'est créé à côté de l'exécutable.
    const DossierDonnees neuf = TrouverDossierDonnees({QStringLiteral("Courrier")}, executable);
    EXPECT_EQ(neuf.dossier, racine.filePath(QStringLiteral("xdg/Courrier")));
    EXPECT_TRUE(QDir(neuf.dossier).exists());
    EXPECT_FALSE(QFile::exists(racine.filePath(QStringLiteral("bin/Courrier.ini"))));

    // Copie portable : le fichier de paramètres est déjà à côté de l'exécutable.
    QFile ini(racine.filePath(QStringLiteral("bin/Courrier.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.close();
    const DossierDonnees aCote = TrouverDossierDonnees({QStringLiteral("Courrier")}, executable);
    EXPECT_EQ(aCote.dossier, racine.filePath(QStringLiteral("bin")));
    EXPECT_EQ(aCote.fichier(QStringLiteral(".his")), racine.filePath(QStringLiteral("bin/Courrier.his")));
    // Le fichier d'un autre nom d'exécutable ne compte pas.
    const DossierDonnees autreNom =
        TrouverDossierDonnees({QStringLiteral("Tessaron")}, racine.filePath(QStringLiteral("bin/Tessaron")));
    EXPECT_EQ(autreNom.dossier, racine.filePath(QStringLiteral("xdg/Tessaron")));

    // Un dossier qui porterait le nom du fichier de paramètres n'en fait pas une copie portable.
    QDir().mkpath(racine.filePath(QStringLiteral("autre/Courrier.ini")));
    const DossierDonnees repli = TrouverDossierDonnees({QStringLiteral("Courrier")},
                                                       racine.filePath(QStringLiteral("autre/Courrier")));
    EXPECT_EQ(repli.dossier, racine.filePath(QStringLiteral("xdg/Courrier")));
    qunsetenv("XDG_DATA_HOME");
}
