// Création, modification, renommage, suppression et déplacement des boîtes, vérifiés par un
// rechargement du fichier comme au redémarrage suivant.
#include "InterfaceEnregistree.h"
#include "donnees/Chaines.h"
#include "donnees/MotDePasse.h"
#include "donnees/ParametresBoite.h"
#include "moteur/pop3/ClientPop3.h"
#include "moteur/stock/MaintenanceBoites.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The fixture keeps a temporary ini file, the engine stores and a recording interface, and
// rebuilds them all on each simulated restart.
class MaintenanceBoitesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dossier_.isValid());
        chemin_ = dossier_.filePath(QStringLiteral("Tessaron.ini"));
        // The first start finds no ini file yet, so every test begins with no mailbox.
        demarrer();
    }

    // Un « redémarrage » : nouveau fichier, nouvelles listes, boîtes relues.
    void demarrer() {
        // The maintenance object is dropped first, so none is left built on the stores that are
        // about to be replaced.
        maintenance_.reset();
        boites_ = std::make_unique<StockBoites>();
        messages_ = std::make_unique<StockMessages>();
        etat_ = std::make_unique<EtatProgramme>();
        // ui_ is a fixture member that is not rebuilt, so recorded questions, warnings and button
        // states accumulate across restarts.
        contexte_ = std::make_unique<ContexteMoteur>(ContexteMoteur{*etat_, *boites_, *messages_, ui_});
        // The ini file is reopened from the same path, so only what reached the disk survives a
        // restart.
        ini_ = std::make_unique<FichierIni>(chemin_);
        ContexteCreationBoite creation;
        creation.proprietaire = &proprietaire_;
        // The mailbox rows and etat_->SectionsBoites are rebuilt from the file before the new
        // maintenance object is made.
        ChargerBoites(*ini_, nullptr, *boites_, etat_->SectionsBoites, creation);
        maintenance_ = std::make_unique<MaintenanceBoites>(*contexte_, *ini_, creation);
    }

    // Every value comes from the label, so each mailbox can be told apart after a reload. An
    // interval of 120 reloads as a 120000 ms timer.
    static ParametresBoite boite(const std::string& label, int intervalle = 120) {
        ParametresBoite p;
        p.Label = label;
        p.Pop3ID = "id-" + label;
        p.Pop3Mail = "pop." + label + ".test";
        p.PasseClair = "mdp " + label;
        p.Intervalle = intervalle;
        // After a reload this shows in the recipient filter column as "exemple.test,jean,marie".
        p.DestUnique = ConstruireDestUnique("exemple.test", {"jean", "marie"});
        // TypeRejet 1 reloads as column "d" and NatureRejet 5 as "5". TypeRejet 0 reloads as "R"
        // (see ModificationSansRenommage).
        p.TypeRejet = 1;
        p.NatureRejet = 5;
        return p;
    }

    // Returns the captions of the rows in display order.
    std::vector<std::string> labels() const {
        std::vector<std::string> l;
        for (int i = 0; i < boites_->Nombre(); ++i)
            l.push_back(boites_->Ligne(i).Caption());
        return l;
    }

    QTemporaryDir dossier_;
    QString chemin_;
    // Members are destroyed in reverse order, so maintenance_ goes first and dossier_ goes last,
    // after everything that may write into it.
    QObject proprietaire_;
    InterfaceEnregistree ui_;
    std::unique_ptr<StockBoites> boites_;
    std::unique_ptr<StockMessages> messages_;
    std::unique_ptr<EtatProgramme> etat_;
    std::unique_ptr<ContexteMoteur> contexte_;
    std::unique_ptr<FichierIni> ini_;
    std::unique_ptr<MaintenanceBoites> maintenance_;
};

TEST_F(MaintenanceBoitesTest, CreationSurvitAuRedemarrage) {
    ParametresBoite tls = boite("Tls");
    tls.Ssl = true;
    tls.Port = 995;
    tls.Apop = true;
    tls.Demarrage = false;
    tls.AppliqueRejets = false;
    maintenance_->CreerBoite(boite("Perso"));
    maintenance_->CreerBoite(tls);
    // Creating a mailbox selects it. Tls is at row 1.
    EXPECT_EQ(ui_.boiteSelectionnee, 1);
    EXPECT_EQ(boites_->BoiteDeLigne(1)->Client->Timeout, 15) << "délai par défaut jusqu'au redémarrage";
    EXPECT_EQ(etat_->SectionsBoites, (std::vector<std::string>{"Perso", "Tls"}));

    demarrer();
    ASSERT_EQ(labels(), (std::vector<std::string>{"Perso", "Tls"}));
    const structBoite& b = *boites_->BoiteDeLigne(1);
    EXPECT_TRUE(b.Ssl);
    EXPECT_EQ(b.Port, 995);
    // The client holds the port as text, so 995 reloads as "995".
    EXPECT_EQ(b.Client->Port, "995");
    EXPECT_TRUE(b.Client->SslImplicite);
    EXPECT_TRUE(b.Apop);
    EXPECT_FALSE(b.Demarrage);
    EXPECT_FALSE(b.AppliqueRejets);
    EXPECT_EQ(b.PasseClair, "mdp Tls");
    // The interval is in seconds and the timer in milliseconds: 120 gives 120000.
    EXPECT_EQ(b.Timer->interval(), 120000);
    EXPECT_EQ(boites_->Ligne(1).Colonnes[ColFiltreDestinataire], "exemple.test,jean,marie");
    EXPECT_EQ(boites_->Ligne(1).Colonnes[ColTypeRejet], "d");
    EXPECT_EQ(boites_->Ligne(1).Colonnes[ColNatureRejet], "5");
    // AppliqueRejets false gives the unfiltered icon.
    EXPECT_EQ(boites_->Ligne(1).Icone, kIconeBoiteNonFiltree);
}

// Le chiffrement par STLS et la connexion par jeton, posés à la création puis changés par une
// modification, se retrouvent au redémarrage.
TEST_F(MaintenanceBoitesTest, StlsEtJetonSurviventAuRedemarrage) {
    ParametresBoite stls = boite("Stls");
    stls.Stls = true;
    stls.Port = 110;
    ParametresBoite jeton = boite("Jeton");
    jeton.OAuth.Actif = true;
    jeton.OAuth.Fournisseur = "perso";
    jeton.OAuth.Client = "client-essai";
    jeton.OAuth.Autorisation = "https://autorisation.test/auth";
    jeton.OAuth.Jeton = "https://autorisation.test/jeton";
    jeton.OAuth.Portees = "pop";
    maintenance_->CreerBoite(stls);
    maintenance_->CreerBoite(jeton);

    demarrer();
    ASSERT_EQ(labels(), (std::vector<std::string>{"Stls", "Jeton"}));
    const ClientPop3& c0 = *boites_->BoiteDeLigne(0)->Client;
    EXPECT_TRUE(c0.Stls);
    EXPECT_FALSE(c0.SslImplicite);
    EXPECT_EQ(c0.Port, "110");
    // boite() leaves OAuth at its default, so the STLS mailbox reloads with it off.
    EXPECT_FALSE(c0.OAuth.Actif);
    const ClientPop3& c1 = *boites_->BoiteDeLigne(1)->Client;
    EXPECT_FALSE(c1.Stls);
    EXPECT_TRUE(c1.OAuth.Actif);
    EXPECT_EQ(c1.OAuth.Fournisseur, "perso");
    EXPECT_EQ(c1.OAuth.Client, "client-essai");
    EXPECT_EQ(c1.OAuth.Autorisation, "https://autorisation.test/auth");
    EXPECT_EQ(c1.OAuth.Jeton, "https://autorisation.test/jeton");
    EXPECT_EQ(c1.OAuth.Portees, "pop");

    // Modification : STLS retiré d'une boîte, ajouté à l'autre qui revient au mot de passe.
    ParametresBoite sansStls = stls;
    sansStls.Stls = false;
    // Built afresh from boite(), so OAuth returns to its default and the modification replaces the
    // token setup with a password.
    ParametresBoite motDePasse = boite("Jeton");
    motDePasse.Stls = true;
    maintenance_->ModifierBoite(0, "Stls", sansStls);
    maintenance_->ModifierBoite(1, "Jeton", motDePasse);
    demarrer();
    EXPECT_FALSE(boites_->BoiteDeLigne(0)->Client->Stls);
    EXPECT_TRUE(boites_->BoiteDeLigne(1)->Client->Stls);
    EXPECT_FALSE(boites_->BoiteDeLigne(1)->Client->OAuth.Actif);
}

TEST_F(MaintenanceBoitesTest, MotDePasseMasqueQuandLaProtectionEstActive) {
    etat_->MotDePasseDemarrage = "cle";
    maintenance_->CreerBoite(boite("Protegee"));
    const std::string stocke = FichierIni(chemin_).LireTexte("Protegee", "Pop3Mdp", "");
    EXPECT_EQ(DebrouillePasse(MasquePasse(stocke, "cle")), "mdp Protegee");
}

// Mots de passe dont le brouillé commence par CR, LF, NUL ou "." (et les mêmes sous la protection
// au démarrage) : créés, modifiés puis réécrits par l'enregistrement de l'ordre, ils reviennent
// intacts au redémarrage.
TEST_F(MaintenanceBoitesTest, MotsDePasseAuxOctetsDifficilesSurviventAuRedemarrage) {
    // Premier octet b d'un mot de passe de 8 octets : (b XOR 0x80) - 8 donne la cible.
    const auto premier = [](char cible) { return static_cast<char>(((cible + 8) & 0xFF) ^ 0x80); };
    // Each password is one chosen first byte followed by seven characters, eight bytes in all.
    std::vector<std::string> passes;
    for (const char cible : {'\r', '\n', '\0', '.'})
        passes.push_back(premier(cible) + std::string("mdp-xyz"));
    // The same passwords run once without startup protection and once with a startup password.
    for (const std::string& protection : {std::string(), std::string("Cle-Sol9")}) {
        etat_->MotDePasseDemarrage = protection;
        for (std::size_t i = 0; i < passes.size(); ++i) {
            // The first-byte formula in premier holds only for an 8-byte scrambled result, so a
            // different length stops the test.
            ASSERT_EQ(BrouillePasse(passes[i]).size(), 8u);
            ParametresBoite p = boite("P" + std::to_string(i));
            // The mailbox is created with an ordinary password, and the difficult one then goes in
            // through the modification path.
            p.PasseClair = "provisoire";
            maintenance_->CreerBoite(p);
            p.PasseClair = passes[i];
            // Row i is P<i>, because the previous pass deleted every mailbox and P0 to P3 are
            // created in order.
            ASSERT_TRUE(maintenance_->ModifierBoite(static_cast<int>(i), p.Label, p));
        }
        // An extra mailbox is added and the order is then saved, so every section is rewritten
        // once more before the restart.
        maintenance_->CreerBoite(boite("Q"));
        maintenance_->SauverOrdreBoites(false);
        demarrer();
        // demarrer() builds a new state, so the protection has to be set again.
        etat_->MotDePasseDemarrage = protection;
        for (std::size_t i = 0; i < passes.size(); ++i) {
            // Reads straight from a fresh file object, passing the key only when protection is on.
            const ParametresBoite relue = LireParametresBoite(FichierIni(chemin_), "P" + std::to_string(i),
                                                              protection.empty() ? nullptr : &protection);
            EXPECT_EQ(relue.PasseClair, passes[i])
                << "boîte " << i << ", protection « " << protection << " »";
        }
        // Deletes from the last row up, so the remaining rows keep their indices, and the next
        // pass starts with an empty list.
        for (int i = boites_->Nombre() - 1; i >= 0; --i)
            maintenance_->SupprimerBoite(i, boites_->Ligne(i).Caption());
    }
}

TEST_F(MaintenanceBoitesTest, ModificationSansRenommage) {
    maintenance_->CreerBoite(boite("A"));
    ParametresBoite modifiee = boite("A", 45);
    modifiee.Pop3Mail = "autre.test";
    modifiee.PasseClair = "nouveau";
    modifiee.TypeRejet = 0;
    maintenance_->ModifierBoite(0, "A", modifiee);
    EXPECT_EQ(boites_->BoiteDeLigne(0)->Client->Host, "autre.test");
    // The timer is running again after the modification.
    EXPECT_TRUE(boites_->BoiteDeLigne(0)->Timer->isActive());

    demarrer();
    EXPECT_EQ(boites_->BoiteDeLigne(0)->Client->Host, "autre.test");
    EXPECT_EQ(boites_->BoiteDeLigne(0)->PasseClair, "nouveau");
    EXPECT_EQ(boites_->BoiteDeLigne(0)->Timer->interval(), 45000);
    // TypeRejet 0 reloads as "R".
    EXPECT_EQ(boites_->Ligne(0).Colonnes[ColTypeRejet], "R");
}

TEST_F(MaintenanceBoitesTest, RenommageGardeLIntervalleEtEnregistreLesDeplacements) {
    for (const char* l : {"A", "B", "C"})
        maintenance_->CreerBoite(boite(l));
    // Swaps rows 0 and 1 in memory only and enables the save-order button.
    maintenance_->DescendreBoite(0); // B A C, non enregistré
    EXPECT_TRUE(ui_.boutonOrdreActif);
    EXPECT_EQ(labels(), (std::vector<std::string>{"B", "A", "C"}));

    // Renaming row 2 to "Cé" with 77 s asks nothing and turns the button off. After the restart
    // the order is still B A, so the pending order was written as well.
    maintenance_->ModifierBoite(2, "C", boite("Cé", 77));
    EXPECT_FALSE(ui_.boutonOrdreActif);
    EXPECT_TRUE(ui_.questions.empty()) << "le renommage n'a rien demandé";

    demarrer();
    EXPECT_EQ(labels(), (std::vector<std::string>{"B", "A", "Cé"}));
    EXPECT_EQ(boites_->BoiteDeLigne(2)->Timer->interval(), 77000);
    // The section under the old name no longer exists in the file.
    EXPECT_FALSE(FichierIni(chemin_).SectionExiste("C"));
}

TEST_F(MaintenanceBoitesTest, DeplacementsAuxBordsEtOrdreEnregistreSurDemande) {
    for (const char* l : {"A", "B"})
        maintenance_->CreerBoite(boite(l));
    // The button is cleared so the check below shows that MonterBoite(0) enables it even though
    // row 0 cannot move up.
    ui_.boutonOrdreActif = false;
    maintenance_->MonterBoite(0);
    EXPECT_EQ(labels(), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(ui_.boutonOrdreActif) << "le bouton s'active même sans déplacement";
    // Moving the last row down changes nothing either.
    maintenance_->DescendreBoite(1);
    EXPECT_EQ(labels(), (std::vector<std::string>{"A", "B"}));

    // This one really swaps, giving B A.
    maintenance_->MonterBoite(1);
    ui_.reponseOui = false;
    // Saving with true asks for confirmation first.
    maintenance_->SauverOrdreBoites(true);
    EXPECT_EQ(ui_.questions, std::vector<std::string>{Chaine(1071)});
    EXPECT_TRUE(ui_.boutonOrdreActif) << "Non laisse tout comme avant";

    ui_.reponseOui = true;
    maintenance_->SauverOrdreBoites(true);
    EXPECT_FALSE(ui_.boutonOrdreActif);
    demarrer();
    // The accepted order survives the restart, and A's password and recipient filter moved with
    // it.
    EXPECT_EQ(labels(), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(boites_->BoiteDeLigne(1)->PasseClair, "mdp A");
    EXPECT_EQ(boites_->Ligne(1).Colonnes[ColFiltreDestinataire], "exemple.test,jean,marie");
}

TEST_F(MaintenanceBoitesTest, SuppressionEtBoiteQuiADesMessages) {
    for (const char* l : {"A", "B"})
        maintenance_->CreerBoite(boite(l));
    LigneMessage message;
    // The message row points at B's client, so only row 1 has messages.
    message.Client = boites_->BoiteDeLigne(1)->Client;
    messages_->Ajouter(message);
    EXPECT_FALSE(maintenance_->BoiteALesMessages(0));
    EXPECT_TRUE(maintenance_->BoiteALesMessages(1));
    // The two queries together raised one warning.
    EXPECT_EQ(ui_.avertissements, 1);

    ASSERT_TRUE(maintenance_->SupprimerBoite(0, "A"));
    EXPECT_EQ(labels(), std::vector<std::string>{"B"});
    // Deleting A also removes its name from the section list kept in the state.
    EXPECT_EQ(etat_->SectionsBoites, std::vector<std::string>{"B"});
    demarrer();
    EXPECT_EQ(labels(), std::vector<std::string>{"B"});
}

// A non-empty result from RefusLibelleBoite means the label is refused. '=' and ';' are accepted
// inside a label, but ';' is refused as the first character.
TEST(LibelleBoite, NomsRefuses) {
    const struct {
        const char* libelle;
        bool refuse;
    } cas[] = {{"Perso", false}, {"Boîte pro", false}, {"", true},          {"a]b", true},
               {"[a", true},     {";a", true},         {"tessaron", true},  {"JOKERPERSO", true},
               {"a\nb", true},   {" a", true},         {"a ", true},        {"a[b", true},
               {"a\tb", true},   {"a=b", false},       {"Pro;perso", false}};
    for (const auto& c : cas)
        EXPECT_EQ(!RefusLibelleBoite(c.libelle).empty(), c.refuse) << c.libelle;
}

} // namespace
