// Premier lancement du vrai programme sur un dossier de données vide : la notice, la question
// des filtres de départ, puis la fenêtre de création d'une boîte, dans cet ordre ; rien de tout
// cela au lancement suivant, une fois la version enregistrée.
#include "LanceurTessaron.h"

#include <QFile>
#include <QRegularExpression>
#include <csignal>

namespace {

const QStringList kFenetresAuto{QStringLiteral("TESSARON_FENETRES_AUTOMATIQUES=1")};

// Les titres des fenêtres modales annoncées par la copie, dans l'ordre.
QStringList fenetres(const QString& sortie) {
    QStringList titres;
    const QRegularExpression ligne(QStringLiteral("^Fenêtre : (.*)$"), QRegularExpression::MultilineOption);
    for (auto it = ligne.globalMatch(sortie); it.hasNext();) titres << it.next().captured(1);
    return titres;
}

class PremierLancement : public LanceurTessaron {};

TEST_F(PremierLancement, NoticeQuestionPuisCreationDUneBoite) {
    ASSERT_TRUE(QFile::remove(Donnees(QStringLiteral("Tessaron.ini"))));
    QProcess& copie = Lancer({}, kFenetresAuto);
    const QStringList attendues{QStringLiteral("Avant d'utiliser Tessaron"), QStringLiteral("Tessaron - Premier lancement"),
                                QStringLiteral("Tessaron - Créer une boîte")};
    ASSERT_TRUE(Attendre([&] { return fenetres(Erreurs(copie)).size() >= 3; })) << Erreurs(copie).toStdString();
    EXPECT_EQ(fenetres(Erreurs(copie)), attendues);
    // Non à la question : aucune liste de départ n'est copiée.
    EXPECT_FALSE(QFile::exists(Donnees(QStringLiteral("Tessaron.rej"))));
    EXPECT_FALSE(QFile::exists(Donnees(QStringLiteral("Tessaron.rjs"))));

    ASSERT_EQ(AttendreVerrou(), copie.processId());
    ::kill(static_cast<pid_t>(copie.processId()), SIGTERM);
    ASSERT_TRUE(AttendreFin(copie)) << Erreurs(copie).toStdString();
    EXPECT_TRUE(LignesIni().contains(QStringLiteral("Version=Tessaron V 3.9.1.11")));

    QProcess& suivante = Lancer({}, kFenetresAuto);
    ASSERT_EQ(AttendreVerrou(), suivante.processId());
    ::kill(static_cast<pid_t>(suivante.processId()), SIGTERM);
    ASSERT_TRUE(AttendreFin(suivante));
    EXPECT_EQ(fenetres(Erreurs(suivante)), QStringList()) << Erreurs(suivante).toStdString();
}

} // namespace

namespace {

// Un mot de passe de démarrage enregistré qu'aucun clavier ne peut saisir : le programme le dit
// et s'arrête sans rien modifier.
TEST_F(PremierLancement, MotDePasseIllisibleArreteSansRienModifier) {
    QFile fichier(Donnees(QStringLiteral("Tessaron.ini")));
    ASSERT_TRUE(fichier.open(QIODevice::Append));
    fichier.write("Protege=.\x01secret\r\n[Perso]\r\nPop3Mdp=xyz\r\n");
    fichier.close();
    const QStringList avant = LignesIni();
    QProcess& copie = Lancer({}, kFenetresAuto);
    ASSERT_TRUE(AttendreFin(copie)) << Erreurs(copie).toStdString();
    EXPECT_TRUE(Erreurs(copie).contains(QStringLiteral("illisible"))) << Erreurs(copie).toStdString();
    EXPECT_EQ(fenetres(Erreurs(copie)), QStringList());
    EXPECT_EQ(LignesIni(), avant);
}

} // namespace
