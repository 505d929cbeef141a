// Protection au démarrage : les jetons de rafraîchissement gardés dans le fichier sont masqués et
// démasqués avec les mots de passe des boîtes, dans la même écriture.
#include "donnees/FichierIni.h"
#include "donnees/MotDePasse.h"
#include "donnees/ParametresBoite.h"
#include "donnees/ProtectionDemarrage.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr const char* kJeton = "1//0gRafr-aichissement_42";

} // namespace

TEST(ProtectionJetons, MasquesPuisDemasquesAvecLesMotsDePasse) {
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString chemin = dossier.filePath(QStringLiteral("Tessaron.ini"));
    {
        FichierIni ini(chemin);
        ParametresBoite p;
        p.OAuth.Actif = true;
        p.OAuth.Rafraichissement = kJeton;
        p.OAuth.RafraichissementDansFichier = true;
        EcrireConnexionBoite(ini, "Jeton", p);
        EcrireMotDePasse(ini, "Jeton", "Pop3Mdp", "inutile");
        EcrireMotDePasse(ini, "Passe", "Pop3Mdp", "secret");
    }
    const std::vector<PasseBoite> boites = {{"Jeton", "inutile", kJeton}, {"Passe", "secret", ""}};
    const std::string demarrage = "ouvre-toi";
    // Pose, puis retrait : à chaque étape le jeton se relit sous le masque en vigueur.
    for (const std::string& masque : {demarrage, std::string()}) {
        SCOPED_TRACE(masque);
        ASSERT_FALSE(BoiteSansFormeStockee(boites, masque).has_value());
        {
            FichierIni ini(chemin);
            ASSERT_TRUE(EcrireProtection(ini, masque, boites));
        }
        const FichierIni relu(chemin);
        const std::string* cle = masque.empty() ? nullptr : &masque;
        const ParametresBoite jeton = LireParametresBoite(relu, "Jeton", cle);
        EXPECT_EQ(jeton.OAuth.Rafraichissement, kJeton);
        EXPECT_TRUE(jeton.OAuth.RafraichissementDansFichier);
        EXPECT_EQ(jeton.PasseClair, "inutile");
        EXPECT_EQ(relu.LireTexte("Jeton", "OAuthSecours", "").find("Rafr"), std::string::npos);
        // Une boîte sans jeton dans le fichier n'en reçoit pas.
        EXPECT_EQ(relu.LireTexte("Passe", "OAuthSecours", "absent"), "absent");
        EXPECT_EQ(LireParametresBoite(relu, "Passe", cle).PasseClair, "secret");
    }
    // Sous le masque, la forme écrite n'est plus celle sans masque : relue sans lui, elle ne rend
    // pas le jeton.
    {
        FichierIni ini(chemin);
        ASSERT_TRUE(EcrireProtection(ini, demarrage, boites));
    }
    EXPECT_NE(LireParametresBoite(FichierIni(chemin), "Jeton", nullptr).OAuth.Rafraichissement, kJeton);
}

// Un jeton qui ne pourrait pas être relu sous le masque arrête la pose de la protection, comme un
// mot de passe : la boîte est nommée.
TEST(ProtectionJetons, JetonSansFormeStockeeRefuse) {
    const std::string masque = "Secret7";
    std::string impossible(300, 'a');
    impossible[0] = static_cast<char>((('\n' ^ masque[0]) + 300) ^ 0x80);
    ASSERT_FALSE(FormeStockeeMotDePasse(impossible, masque).has_value());
    const std::vector<PasseBoite> boites = {{"Sure", "x", "jeton"}, {"Risquee", "x", impossible}};
    EXPECT_EQ(BoiteSansFormeStockee(boites, masque), std::optional<std::string>("Risquee"));
    EXPECT_FALSE(BoiteSansFormeStockee({{"Sure", "x", "jeton"}}, masque).has_value());
}
