// Téléchargement d'un message pour l'analyse de son contenu, contre le serveur de test : message
// reçu tel que déposé et laissé sur le serveur, APOP, ligne périmée, échec de connexion, client
// occupé, message trop grand refusé avant RETR, arrêt pendant un grand message.
#include "../unit/test_analyse_fabrique.h"
#include "BancMoteur.h"
#include "moteur/analyse/AnalyseContenu.h"
#include "moteur/analyse/ChargementMessage.h"

using ServeursTest::DeposerBrut;
using ServeursTest::RetirerMessage;
using ServeursTest::Utilisateur;
using ServeursTest::ViderBoite;

namespace {

// Headers, a blank line and the body are joined with CR LF, which is the form DeposerBrut expects.
// The default body is a single terminated line, so every message built here is already complete.
std::string message(const std::string& sujet, const std::string& corps = "corps\r\n") {
    return "From: andre@exemple.test\r\nTo: eloise@exemple.test\r\nSubject: " + sujet + "\r\n\r\n" + corps;
}

} // namespace

// noms_ keeps the file names returned by DeposerBrut in deposit order, so noms_[0] names the first
// message deposited. annoncee_ and progression_ collect what the download callbacks report during
// charger.
class AnalyseMessageTest : public BancMoteur {
protected:
    // Dépose les messages, charge une boîte sur le compte et l'interroge.
    void preparer(int compte, const std::vector<std::string>& contenus, bool apop = false) {
        const std::string u = Utilisateur(compte);
        // Emptying the box first makes the message count depend only on contenus, which the
        // assertion below relies on.
        ViderBoite(u);
        for (const std::string& c : contenus)
            noms_.push_back(DeposerBrut(u, c));
        // A single box is loaded, so index 0 in Interroger(0), Client(0) and the result checks
        // always refers to this account.
        Charger({{.label = "Analyse", .utilisateur = u, .apop = apop}});
        Interroger(0);
        // A fatal assertion inside this void helper only leaves preparer. Each test therefore
        // keeps running after a failed count.
        ASSERT_EQ(messages_.Nombre(), static_cast<int>(contenus.size()));
    }

    // The two callbacks are installed before regler runs, so a test can replace them on the same
    // object, as ArretPendantUnGrandMessage does with SurProgression. Execution is synchronous,
    // and the result is returned once the load has ended.
    ResultatChargement charger(int ligne, const std::function<void(ChargementMessage&)>& regler = {}) {
        ChargementMessage chargement(contexte_, messages_.Designer(ligne));
        chargement.SurDebutTelechargement = [this](long long taille) { annoncee_ = taille; };
        chargement.SurProgression = [this](long long recus) { progression_.push_back(recus); };
        if (regler) regler(chargement);
        return chargement.Executer();
    }

    std::vector<std::string> noms_;
    // This value starts at -1 in every test, because each TEST_F gets a new fixture. It stays -1
    // only if SurDebutTelechargement never fired, which MessageTropGrandRefuseAvantRetr uses to
    // show that no RETR was sent.
    long long annoncee_ = -1;
    std::vector<long long> progression_;
};

TEST_F(AnalyseMessageTest, MessageRecuEnEntierEtLaisseSurLeServeur) {
    const std::string zip =
        fabrique::Zip({{"lisez.txt", "l"}, {"dedans.zip", fabrique::Zip({{"b.txt", "bb"}})}});
    // There are three MIME parts, and the third is a zip that holds a nested zip. The analysis
    // below must therefore go two archive levels deep.
    const std::string contenu = fabrique::Multipart({{"Content-Type: text/plain\r\n", "texte\r\n"},
                                                     {"Content-Type: text/html\r\n", "<p>html</p>\r\n"},
                                                     fabrique::BlocZip("pj.zip", zip)});
    preparer(61, {contenu});

    const ResultatChargement r = charger(0);

    ASSERT_EQ(r.Etat, EtatChargement::Charge) << r.Erreur;
    EXPECT_EQ(r.Brut, contenu);
    EXPECT_EQ(r.Taille, static_cast<long long>(contenu.size()));
    EXPECT_EQ(annoncee_, r.Taille);
    ASSERT_FALSE(progression_.empty());
    // The last progress report equals the full size, so the whole message was counted.
    EXPECT_EQ(progression_.back(), r.Taille);
    EXPECT_EQ(r.Client, &Client(0));
    EXPECT_FALSE(Client(0).Connected());
    EXPECT_FALSE(Client(0).OnMessageLine);
    std::vector<std::string> fichiers;
    // Each analysed line is reduced to Bloc + Contenu + Fichier. The three MIME parts come out
    // numbered 1 to 3. The archive entries share the Chaine(8012) prefix plus one ">" per archive
    // level, so b.txt, inside dedans.zip, gets two.
    for (const LigneAnalyse& l : AnalyserContenu(r.Brut, {}))
        fichiers.push_back(l.Bloc + l.Contenu + l.Fichier);
    EXPECT_EQ(fichiers, (std::vector<std::string>{"1text/plain", "2text/html", "3application/zippj.zip",
                                                  Chaine(8012) + "> lisez.txt", Chaine(8012) + "> dedans.zip",
                                                  Chaine(8012) + ">> b.txt"}));
    Interroger(0);
    EXPECT_EQ(messages_.Nombre(), 1) << "rien n'est retiré du serveur";
}

TEST_F(AnalyseMessageTest, BoiteEnApop) {
    preparer(62, {message("apop")}, true);
    const ResultatChargement r = charger(0);
    EXPECT_EQ(r.Etat, EtatChargement::Charge) << r.Erreur;
    EXPECT_EQ(r.Brut, message("apop"));
}

TEST_F(AnalyseMessageTest, LignePerimeeOuDisparue) {
    preparer(63, {message("premier"), message("second")});
    // The designation is taken before the removal and is reused after the re-poll.
    const MessageDesigne premier = messages_.Designer(LigneDuSujet("premier"));
    RetirerMessage(Utilisateur(63), noms_[0]); // un autre client l'a pris : le second devient le 1

    // Both designations now fail in the same way: the result is Perime, a list refresh is
    // requested, there is no content, and the session is closed again.
    for (const char* sujet : {"premier", "second"}) {
        SCOPED_TRACE(sujet);
        const ResultatChargement r = charger(LigneDuSujet(sujet));
        EXPECT_EQ(r.Etat, EtatChargement::Perime);
        EXPECT_TRUE(r.ListeARafraichir());
        EXPECT_TRUE(r.Brut.empty());
        EXPECT_EQ(r.Client, &Client(0));
        EXPECT_FALSE(Client(0).Connected());
    }

    // L'interrogation que l'appelant relance retire la ligne : le message désigné n'est plus
    // cherché sur le serveur.
    Interroger(0);
    ASSERT_EQ(messages_.Retrouver(premier), -1);
    const long long commandes = Client(0).CommandesEnvoyees();
    ChargementMessage disparu(contexte_, premier);
    const ResultatChargement r = disparu.Executer();
    EXPECT_EQ(r.Etat, EtatChargement::Perime);
    EXPECT_EQ(Client(0).CommandesEnvoyees(), commandes);
    // The remaining line, the former second message, loads normally after the refresh.
    EXPECT_EQ(charger(0).Etat, EtatChargement::Charge);
}

TEST_F(AnalyseMessageTest, EchecDeConnexionEtClientOccupe) {
    const std::string u = Utilisateur(64);
    ViderBoite(u);
    DeposerBrut(u, message("occupe"));
    // Both boxes use the same account, but the second has a wrong password, so only connections
    // through Client(1) fail.
    Charger(
        {{.label = "Bonne", .utilisateur = u}, {.label = "Refusée", .utilisateur = u, .motDePasse = "faux"}});
    Interroger(0);
    ASSERT_EQ(messages_.Nombre(), 1);
    LigneMessage refusee = messages_.Ligne(0);
    refusee.Client = &Client(1);
    const int index = messages_.Ajouter(refusee);

    const ResultatChargement echec = charger(index);
    EXPECT_EQ(echec.Etat, EtatChargement::EchecConnexion);
    EXPECT_TRUE(echec.ListeARafraichir());
    EXPECT_FALSE(echec.Erreur.empty());
    EXPECT_EQ(echec.Client, &Client(1));

    // Client(0) is opened beforehand. The load must then return Occupe without sending a command,
    // leave that connection open, and not ask for a refresh.
    ASSERT_TRUE(Client(0).OpenSync());
    const long long commandes = Client(0).CommandesEnvoyees();
    const ResultatChargement occupe = charger(0);
    EXPECT_EQ(occupe.Etat, EtatChargement::Occupe);
    EXPECT_FALSE(occupe.ListeARafraichir());
    EXPECT_EQ(Client(0).CommandesEnvoyees(), commandes);
    EXPECT_TRUE(Client(0).Connected());
    Client(0).QuitSync();
}

TEST_F(AnalyseMessageTest, MessageTropGrandRefuseAvantRetr) {
    // The body alone is 5002 bytes, against a limit of 1000. The size reported before RETR also
    // counts the headers, hence the check for more than 5000.
    preparer(65, {message("gros", std::string(5000, 'x') + "\r\n")});
    const ResultatChargement r = charger(0, [](ChargementMessage& c) { c.TailleMax = 1000; });
    EXPECT_EQ(r.Etat, EtatChargement::TropGrand);
    EXPECT_GT(r.Taille, 5000);
    EXPECT_TRUE(r.Brut.empty());
    EXPECT_EQ(annoncee_, -1) << "pas de RETR";
    EXPECT_FALSE(Client(0).Connected());
    // Without regler, TailleMax defaults to ClientPop3::kTailleMaxReponse.
    EXPECT_EQ(static_cast<std::size_t>(ChargementMessage(contexte_, messages_.Designer(0)).TailleMax),
              ClientPop3::kTailleMaxReponse);
}

TEST_F(AnalyseMessageTest, ArretPendantUnGrandMessage) {
    std::string corps;
    // 50000 lines of 76 letters plus CR LF give 3,900,000 body bytes, with the letters cycling
    // from A to Z.
    for (int i = 0; i < 50000; ++i)
        corps += std::string(76, static_cast<char>('A' + i % 26)) + "\r\n";
    preparer(66, {message("grand", corps)});
    const ResultatChargement r = charger(0);
    ASSERT_EQ(r.Etat, EtatChargement::Charge) << "sans arrêt, le message arrive en entier";

    progression_.clear();
    bool telechargementVu = false;
    const ResultatChargement arrete = charger(0, [&](ChargementMessage& c) {
        // The first progress report stops the load. It also records whether Telechargement() was
        // true inside the callback, which shows the stop came during the transfer.
        c.SurProgression = [&c, &telechargementVu](long long) {
            telechargementVu = telechargementVu || c.Telechargement();
            c.Arreter();
        };
    });
    EXPECT_TRUE(telechargementVu);
    EXPECT_EQ(arrete.Etat, EtatChargement::Arrete);
    // A stopped load returns no content and closes the session. The re-poll and the next load show
    // the client is still usable.
    EXPECT_TRUE(arrete.Brut.empty());
    EXPECT_FALSE(Client(0).Connected());
    EXPECT_FALSE(Client(0).OnMessageLine);
    Interroger(0);
    EXPECT_EQ(messages_.Nombre(), 1);
    EXPECT_EQ(charger(0).Etat, EtatChargement::Charge) << "le client resservira";
}
