// Le réglage de sécurité d'une boîte (aucun, TLS implicite ou STLS) : lecture de la section,
// écriture, et client POP3 réglé en conséquence.
#include "donnees/FichierIni.h"
#include "donnees/ParametresBoite.h"
#include "moteur/pop3/ClientPop3.h"
#include "moteur/stock/ChargerBoites.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Fixture giving each test an empty temporary directory; chemin() always names the same file in
// it, so every FichierIni built in one test shares that file.
class ReglagesStlsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dossier_.isValid()); }

    QString chemin() const { return dossier_.filePath(QStringLiteral("Tessaron.ini")); }

    QTemporaryDir dossier_;
};

} // namespace

// Each case uses its own section B0, B1 and so on of the shared file, so keys written by earlier
// cases cannot affect later ones. A null ssl or stls pointer means that key is not written at all.
// When both keys are 1, implicit TLS wins and Stls reads false.
TEST_F(ReglagesStlsTest, LectureDeLaSection) {
    const struct {
        const char* nom;
        const char* ssl;  // nullptr : clé absente
        const char* stls; // nullptr : clé absente
        bool attenduSsl;
        bool attenduStls;
    } cas[] = {
        {"fichier d'avant STLS", "0", nullptr, false, false},
        {"TLS implicite d'avant STLS", "1", nullptr, true, false},
        {"STLS", "0", "1", false, true},
        {"STLS sans clé SSL", nullptr, "1", false, true},
        {"les deux : le TLS implicite l'emporte", "1", "1", true, false},
        {"valeur illisible", "0", "oui", false, false},
    };
    int n = 0;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        const std::string section = "B" + std::to_string(n++);
        FichierIni f(chemin());
        f.EcrireTexte(section, "Pop3ID", "jean");
        if (c.ssl) f.EcrireTexte(section, "Pop3SSL", c.ssl);
        if (c.stls) f.EcrireTexte(section, "Pop3STLS", c.stls);
        // A second FichierIni on the same path is expected to see what f wrote.
        const ParametresBoite p = LireParametresBoite(FichierIni(chemin()), section, nullptr);
        EXPECT_EQ(p.Ssl, c.attenduSsl);
        EXPECT_EQ(p.Stls, c.attenduStls);
    }
}

TEST_F(ReglagesStlsTest, EcritureRelue) {
    // Both values go to the same section B, first true then false. Writing false must therefore
    // replace the earlier true rather than leave it.
    for (const bool stls : {true, false}) {
        ParametresBoite p;
        p.Stls = stls;
        FichierIni f(chemin());
        EcrireConnexionBoite(f, "B", p);
        EXPECT_EQ(LireParametresBoite(FichierIni(chemin()), "B", nullptr).Stls, stls);
    }
}

// Le client d'une boîte STLS vérifie le certificat avec le contexte du programme ; un retour à
// « aucun » retire STLS du client.
TEST_F(ReglagesStlsTest, ClientRegle) {
    // The client must hold this very object, because the checks below compare pointers, not
    // configurations.
    const QSslConfiguration contexte = QSslConfiguration::defaultConfiguration();
    QObject proprietaire;
    ParametresBoite p;
    p.Label = "B";
    p.Pop3Mail = "pop.exemple.test";
    p.Intervalle = 0;
    p.Stls = true;
    ContexteCreationBoite creation;
    creation.proprietaire = &proprietaire;
    creation.contexteSsl = &contexte;
    LigneBoite ligne = CreerLigneBoite(p, creation);
    structBoite& boite = *ligne.Donnees;
    ASSERT_TRUE(boite.Client);
    EXPECT_TRUE(boite.Client->Stls);
    EXPECT_FALSE(boite.Client->SslImplicite);
    EXPECT_EQ(boite.Client->SslContext, &contexte);
    EXPECT_TRUE(ParametresDeLigne(ligne).Stls);

    // ReglerBoite on the existing boite with Stls off must clear both the client's flag and its
    // SSL context pointer, and ParametresDeLigne must read the change back.
    p.Stls = false;
    ReglerBoite(boite, p, &contexte);
    EXPECT_FALSE(boite.Client->Stls);
    EXPECT_EQ(boite.Client->SslContext, nullptr);
    EXPECT_FALSE(ParametresDeLigne(ligne).Stls);
}
