// Compte rendu de l'exécution sans fenêtre : le filtre ou la règle nommé pour chaque décision,
// ce qui a été fait du message, une ligne qui reste une ligne, la ligne de commande et le code
// de sortie.
#include "principal/CompteRenduVerification.h"

#include "donnees/Chaines.h"

#include <gtest/gtest.h>

namespace {

FiltreRetenu filtre(const char* motif, const char* avant, bool ami = false) {
    FiltreRetenu f;
    f.Index = 0;
    f.Filtre = {motif, "", avant, ami ? " " : "N ", "", ami};
    return f;
}

} // namespace

TEST(CompteRenduVerification, CauseDeLaDecision) {
    struct Cas {
        const char* nom;
        ResultatClassement r;
        char inexistant;
        std::string attendu;
    };
    std::vector<Cas> cas;
    {
        ResultatClassement r;
        r.Ami = true;
        r.FiltreSujet = filtre("\xB6[famille]", " ", true);
        cas.push_back({"ami du sujet", r, ' ', "\xB6[famille]"});
    }
    {
        ResultatClassement r;
        cas.push_back({"rien", r, 'r', "-"});
    }
    {
        // L'expéditeur demande de garder, le sujet de détruire : le sujet a décidé.
        ResultatClassement r;
        r.Decision = 'd';
        r.ActionExpediteur = 'g';
        r.FiltreExpediteur = filtre("*@*.bid", "g");
        r.ActionSujet = 'd';
        r.FiltreSujet = filtre("~cialis", "d");
        cas.push_back({"action la plus forte", r, ' ', "~cialis"});
    }
    {
        ResultatClassement r;
        r.Decision = 'r';
        r.ActionDestinataire = 'r';
        r.DestinataireVide = true;
        cas.push_back({"aucun destinataire", r, ' ', Chaine(90952)});
    }
    {
        ResultatClassement r;
        r.Decision = 'r';
        r.ActionDestinataire = 'r';
        cas.push_back({"destinataire sans @", r, ' ', Chaine(90953)});
    }
    {
        // La règle sans @ donnait g, un filtre des destinataires l'a dépassée.
        ResultatClassement r;
        r.Decision = 'd';
        r.ActionDestinataire = 'd';
        r.FiltreDestinataire = filtre("\xB6vieux-compte", "d");
        cas.push_back({"filtre des destinataires", r, ' ', "\xB6vieux-compte"});
    }
    {
        ResultatClassement r;
        r.Decision = 'r';
        r.ActionSujet = 'r';
        cas.push_back({"sujet vide", r, ' ', Chaine(90951)});
    }
    {
        // Un filtre demandait de garder ; l'expéditeur inexistant fait rejeter d'office.
        ResultatClassement r;
        r.Decision = 'r';
        r.ActionSujet = 'g';
        r.FiltreSujet = filtre("\xB6loterie", "g");
        r.ExpediteurInexistant = true;
        cas.push_back({"expéditeur inexistant", r, 'r', Chaine(90956)});
    }
    {
        ResultatClassement r;
        r.Decision = 'r';
        r.ActionExpediteur = 'd';
        r.FiltreExpediteur = filtre("\xB6viagra", "d");
        r.ActionSujet = 'd';
        r.FiltreSujet = filtre("\xB6viagra", "d");
        cas.push_back({"expéditeur et sujet à détruire", r, ' ', "\xB6viagra + \xB6viagra"});
    }
    {
        // Boîte sans rejets : compté, mais c'est le filtre d'office qui l'avait jugé.
        ResultatClassement r;
        r.Decision = 'c';
        r.ActionSujet = 'g';
        r.FiltreSujet = filtre("\xB6loterie", "g");
        r.ActionExpediteur = 'r';
        r.FiltreExpediteur = filtre("\xB6"
                                    "casino",
                                    "R");
        cas.push_back({"boîte sans rejets", r, ' ',
                       "\xB6"
                       "casino"});
    }
    {
        ResultatClassement r;
        r.Decision = 'g';
        r.ActionExclusif = 'g';
        cas.push_back({"destinataires de la boîte", r, ' ', Chaine(90954)});
    }
    for (const Cas& c : cas)
        EXPECT_EQ(CauseDecision(c.r, c.inexistant), c.attendu) << c.nom;
}

TEST(CompteRenduVerification, DecisionEtSort) {
    ResultatClassement r;
    r.Decision = 'd';
    EXPECT_EQ(TexteDecision(r), Chaine(90945));
    r.Ami = true;
    r.Decision = ' ';
    EXPECT_EQ(TexteDecision(r), Chaine(90941));
    // "Sans demander" seulement pour ce qui aurait demandé.
    EXPECT_EQ(TexteSort(SortMessage::Supprime, 'g', true), Chaine(90950));
    EXPECT_EQ(TexteSort(SortMessage::Supprime, 'r', true), Chaine(90949));
    EXPECT_EQ(TexteSort(SortMessage::Supprime, 'd', false), Chaine(90949));
    EXPECT_EQ(TexteSort(SortMessage::Garde, 'd', false), Chaine(90948));
    EXPECT_EQ(TexteSort(SortMessage::AmiCache, ' ', false), Chaine(90947));
}

TEST(CompteRenduVerification, UnMessageFaitUneLigne) {
    // Tabulation, fins de ligne, échappement de terminal et octets sans caractère deviennent
    // des espaces ; les lettres accentuées et la marque de mode restent.
    EXPECT_EQ(LigneChamps({"Bo\xEEte", "a\tb", "c\r\nd\x1B[2J", "\x81\x9D\xB6x"}),
              "Bo\xEEte\ta b\tc  d [2J\t  \xB6x");
}

TEST(CompteRenduVerification, LigneDeCommande) {
    const char* verifier[] = {"Tessaron", "--dossier", "/d", "--verifier"};
    const char* valeurDeDossier[] = {"Tessaron", "--dossier", "--verifier"};
    const char* fenetres[] = {"Tessaron", "/icon"};
    EXPECT_TRUE(VerificationDemandee(4, verifier));
    EXPECT_FALSE(VerificationDemandee(3, valeurDeDossier));
    EXPECT_FALSE(VerificationDemandee(2, fenetres));

    const OptionsVerification bonnes =
        LireOptionsVerification({QStringLiteral("--verifier"), QStringLiteral("--rejeter-sans-demander")});
    EXPECT_TRUE(bonnes.RejeterSansDemander);
    EXPECT_TRUE(bonnes.OptionInconnue.empty());
    const OptionsVerification mauvaises =
        LireOptionsVerification({QStringLiteral("--verifier"), QStringLiteral("--rejeter")});
    EXPECT_FALSE(mauvaises.RejeterSansDemander);
    EXPECT_EQ(mauvaises.OptionInconnue, "--rejeter");
}

TEST(CompteRenduVerification, CodeDeSortie) {
    BilanVerification b;
    b.Compter(SortMessage::Garde);
    EXPECT_EQ(CodeSortie(b), CodeVerification::Reussie) << "un rejet gardé n'est pas une erreur";
    b.BoitesEnErreur = 1;
    EXPECT_EQ(CodeSortie(b), CodeVerification::BoiteEnEchec);
    b.Interrompue = true;
    EXPECT_EQ(CodeSortie(b), CodeVerification::Interrompue);
    b.EnregistrementEchoue = true;
    EXPECT_EQ(CodeSortie(b), CodeVerification::EnregistrementEchoue);
    EXPECT_EQ(Remplir("Erreur sur la bo\xEEte %1 : %2", {"A", "426 Timeout"}),
              "Erreur sur la bo\xEEte A : 426 Timeout");
}
