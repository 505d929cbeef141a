// Rejets de bout en bout contre les vrais serveurs : suppression sur le serveur POP3,
// compteurs, historique, renumérotation, fenêtre d'interception, réponse SMTP et
// vérification de l'existence des expéditeurs (DNS puis sonde SMTP).
#include "BancMoteur.h"
#include "donnees/Casse1252.h"
#include "donnees/Chaines.h"
#include "moteur/entete/Adresses.h"
#include "moteur/entete/DecoderTexteEntete.h"
#include "moteur/entete/EnteteMessage.h"

#include <QHostAddress>
#include <QUdpSocket>
#include <unistd.h>

using ServeursTest::DeposerBrut;
using ServeursTest::MessagesSmtpPour;
using ServeursTest::Utilisateur;
using ServeursTest::ViderBoite;

namespace {

// Single byte that the engine places around the filter annotation in the history and message-list
// columns; the expectations splice it in so they can compare those columns byte for byte.
const std::string kNbsp = "\xA0";

// Builds a raw CRLF message for the POP3 box, ending with the one-line body "corps". The Cc line
// appears only when cc is non-empty. An empty a still writes an empty To header, which the
// interception test uses to get empty To and Cc. The fixed Date header is what the interception
// window later shows.
std::string message(const std::string& from, const std::string& sujet, const std::string& a = "moi@ici.test",
                    const std::string& cc = "") {
    // Return-Path carries only the bare address taken from from, so a display-name sender still
    // yields a plain envelope address.
    return "Return-Path: <" + ExtraireAdresse(from) + ">\r\nFrom: " + from + "\r\nTo: " + a + "\r\n" +
           (cc.empty() ? "" : "Cc: " + cc + "\r\n") + "Subject: " + sujet +
           "\r\nDate: Wed, 9 Dec 2026 23:55:04 +0100\r\n\r\ncorps\r\n";
}

// Le corps d'un message reçu, décodé s'il est en quoted-printable.
std::string corpsDecode(const std::string& texte, const EnteteMessage& entete) {
    // The body starts after the first blank line. A message with no blank line gives an empty body
    // rather than the whole text.
    const std::size_t debut = texte.find("\r\n\r\n");
    std::string corps = debut == std::string::npos ? std::string() : texte.substr(debut + 4);
    // The encoding name is compared in lower case. Any other transfer encoding returns the body
    // untouched.
    if (AnsiLowerCase(entete.EncodageTransfert) != "quoted-printable") return corps;
    std::string decode;
    for (std::size_t i = 0; i < corps.size(); ++i) {
        // A soft line break "=\r\n" is dropped: i += 2 plus the loop's ++i skips all three bytes,
        // so "ab=\r\ncd" becomes "abcd".
        if (corps[i] == '=' && i + 2 < corps.size() && corps[i + 1] == '\r' && corps[i + 2] == '\n') {
            i += 2;
        } else if (corps[i] == '=' && i + 2 < corps.size()) {
            // The two bytes after '=' are read as a hexadecimal value, e.g. "=41" gives 65, the
            // byte 'A'. The following i += 2 skips both digits.
            decode += static_cast<char>(std::stoi(corps.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decode += corps[i];
        }
    }
    return decode;
}

// Aggregate-initializes a filter line in declaration order. Only the pattern, the header field,
// and the two action strings vary across these tests; the fifth member stays empty and the last
// false.
structFiltre rejet(const std::string& motif, const std::string& avant, const std::string& pendant = "N ",
                   const std::string& champ = "") {
    return {motif, champ, avant, pendant, "", false};
}

} // namespace

// Fixture for rejection tests: besides the POP3 bench, it points every network check (DNS, SMTP
// probe, and optionally replies) at the test servers.
class RejetsTest : public BancMoteur {
protected:
    void SetUp() override {
        BancMoteur::SetUp();
        if (IsSkipped()) return;
        // Lets the test UI read the engine's busy flag while an interception window is open, as
        // InterceptionTest checks.
        ui_.moteurOccupe = &etat_.MoteurOccupe;
        etat_.Parametres.SMTPServeur = "127.0.0.1";
        etat_.Parametres.PortSMTP = 0;
        // Existence checks query the test DNS server and probe the test SMTP server instead of
        // real ones.
        etat_.ServeurDNS = ServeursTest::ServeurDns();
        etat_.PortSondeSmtp = ServeursTest::PortSmtp();
        etat_.PreparerCorrespondance();
    }
    // Le port 25 de la réponse est remplacé par celui du serveur de test.
    void reponsesVersLeServeurDeTest() { etat_.PortReponseSmtp = ServeursTest::PortSmtp(); }

    // One "caption:subject" string per listed message, so a single comparison checks both which
    // messages remain and how the rows were renumbered, e.g. "2:trois" after message two was
    // rejected.
    std::vector<std::string> sujets() const {
        std::vector<std::string> s;
        for (int i = 0; i < messages_.Nombre(); ++i)
            s.push_back(messages_.Ligne(i).Caption() + ":" + messages_.Ligne(i).Colonnes[ColSujet]);
        return s;
    }
};

// Five messages, of which the second (sender) and the fourth (subject) must be rejected in the
// same poll.
TEST_F(RejetsTest, DeuxRejetsDansUneInterrogationSuppressionHistoriqueEtRenumerotation) {
    const std::string u = Utilisateur(30);
    ViderBoite(u);
    DeposerBrut(u, message("a@ok.test", "un"));
    DeposerBrut(u, message("vendeur@spam.test", "deux"));
    DeposerBrut(u, message("a@ok.test", "trois"));
    DeposerBrut(u, message("x@y.test", "promo quatre"));
    DeposerBrut(u, message("a@ok.test", "cinq"));
    etat_.Listes.ListeExpediteurs.Modifier() = {rejet("\xB6spam.test", "R"), rejet("\xB6spam", "g")};
    etat_.Listes.ListeSujets.Modifier() = {rejet("\xB6promo", "r")};
    // Preset counter, to show that a match increments the existing value: "4" becomes "5".
    etat_.Listes.ListeSujets.Modifier()[0].Effectues = "4";
    Charger({{.label = "Rejets", .utilisateur = u}});

    Interroger(0);

    EXPECT_EQ(sujets(), (std::vector<std::string>{"1:un", "2:trois", "3:cinq"}));
    EXPECT_EQ(NbMsg(0), "3");
    EXPECT_EQ(etat_.Listes.ListeExpediteurs.Lignes()[0].Effectues, "1");
    EXPECT_EQ(etat_.Listes.ListeExpediteurs.Lignes()[1].Effectues, "") << "seule la ligne retenue compte";
    EXPECT_EQ(etat_.Listes.ListeSujets.Lignes()[0].Effectues, "5");
    ASSERT_EQ(etat_.Listes.Historique.Lignes.size(), 2u);
    const structHisto& dernier = etat_.Listes.Historique.Lignes[0];
    // History index 0 holds the later reject (message four), so the newest entry comes first.
    EXPECT_EQ(dernier.Sujet, "promo quatre" + kNbsp + "(\xB6promo)" + kNbsp + kNbsp);
    EXPECT_EQ(dernier.Boite, "Rejets");
    EXPECT_EQ(etat_.Listes.Historique.Lignes[1].Expediteur.rfind(
                  "vendeur@spam.test" + kNbsp + "(\xB6spam.test)", 0),
              0u);
    EXPECT_TRUE(etat_.Listes.Historique.Modifiee);
    // Both filter actions here, 'R' and 'r', reject at once without a window; each produces one
    // bubble.
    EXPECT_EQ(ui_.bulles.size(), 2u) << "une bulle par rejet immédiat";
    EXPECT_TRUE(ui_.interceptions.empty());

    // Les messages rejetés ne sont plus sur le serveur.
    messages_.Vider();
    // After the list is cleared, a fresh poll lists only the three kept messages, proving the
    // rejected ones were deleted on the server.
    Interroger(0);
    EXPECT_EQ(sujets(), (std::vector<std::string>{"1:un", "2:trois", "3:cinq"}));
}

// One interception scenario: the filter's action letter, the scripted window result, and whether
// the message should be deleted and a bubble shown.
struct CasInterception {
    const char* nom;
    char action;
    ResultatInterception fin;
    bool supprime;
    bool bulle;
    friend void PrintTo(const CasInterception& c, std::ostream* s) { *s << c.nom; }
};

class InterceptionTest : public RejetsTest, public ::testing::WithParamInterface<CasInterception> {};

TEST_P(InterceptionTest, IssueSelonLaFaconDeFermer) {
    const CasInterception& cas = GetParam();
    const std::string u = Utilisateur(31);
    ViderBoite(u);
    // Empty To and Cc are passed so that the window's recipient field falls back to Chaine(1097).
    DeposerBrut(u, message("x@y.test", "douteux", "", ""));
    etat_.Listes.ListeSujets.Modifier() = {rejet("\xB6"
                                                 "douteux",
                                                 std::string(1, cas.action))};
    // This delay setting is passed through unchanged as d.Delai.
    etat_.Parametres.DelaiRejeterGarder = 12;
    // The window is not shown; the callback returns the scripted result immediately.
    ui_.reponseInterception = [&cas](const DonneesInterception&) { return cas.fin; };
    Charger({{.label = "Boite", .utilisateur = u}});

    Interroger(0);

    ASSERT_EQ(ui_.interceptions.size(), 1u);
    const DonneesInterception& d = ui_.interceptions[0];
    // The busy flag is set while the window is open and cleared once the poll ends.
    EXPECT_TRUE(ui_.moteurOccupePendantInterception);
    EXPECT_FALSE(etat_.MoteurOccupe);
    EXPECT_EQ(d.Titre, Chaine(7001) + "Boite");
    EXPECT_EQ(d.Raison, Chaine(1017));
    EXPECT_EQ(d.Filtre, "\xB6"
                        "douteux");
    EXPECT_EQ(d.Action, cas.action);
    EXPECT_EQ(d.Delai, 12);
    EXPECT_TRUE(d.RougeSujet);
    EXPECT_FALSE(d.RougeExpediteur);
    EXPECT_EQ(d.Destinataires, Chaine(1097)) << "À et Cc vides";
    EXPECT_EQ(d.Sujet, "douteux" + kNbsp +
                           "(\xB6"
                           "douteux)" +
                           kNbsp);
    EXPECT_EQ(d.Date, Chaine(1020) + "09/12/2026 23:55:04");
    EXPECT_EQ(etat_.Listes.ListeSujets.Lignes()[0].Effectues, "1") << "compté quelle que soit l'issue";
    // A deletion removes the row and writes one history line; a kept message stays listed with
    // neither.
    EXPECT_EQ(messages_.Nombre(), cas.supprime ? 0 : 1);
    EXPECT_EQ(etat_.Listes.Historique.Lignes.size(), cas.supprime ? 1u : 0u);
    EXPECT_EQ(ui_.bulles.size(), cas.bulle ? 1u : 0u);
    if (!cas.supprime) {
        ASSERT_EQ(messages_.Nombre(), 1);
        // A kept message remains in the list with icon value 2.
        EXPECT_EQ(messages_.Ligne(0).Icone, 2);
    }
}

// Per the table, {0, Ok} deletes for both letters and any result starting with 9 keeps for both.
// {-1, Annuler} deletes with a bubble under 'd' but keeps under 'g'. Case names become test names,
// so each must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rejets, InterceptionTest,
    ::testing::Values(CasInterception{"d_Rejeter", 'd', {0, ResultatModal::Ok}, true, false},
                      CasInterception{"d_Delai", 'd', {-1, ResultatModal::Annuler}, true, true},
                      CasInterception{"d_Garder", 'd', {9, ResultatModal::Oui}, false, false},
                      CasInterception{"d_Fermer", 'd', {9, ResultatModal::Annuler}, false, false},
                      CasInterception{"g_Rejeter", 'g', {0, ResultatModal::Ok}, true, false},
                      CasInterception{"g_Delai", 'g', {-1, ResultatModal::Annuler}, false, false},
                      CasInterception{"g_Garder", 'g', {9, ResultatModal::Oui}, false, false},
                      CasInterception{"g_Fermer", 'g', {9, ResultatModal::Annuler}, false, false}),
    [](const ::testing::TestParamInfo<CasInterception>& p) { return std::string(p.param.nom); });

// Les boîtes déplacées par l'utilisateur pendant la fenêtre d'interception : le message gardé et
// la ligne d'historique du rejet nomment la boîte de la session, et c'est elle qui perd un message
// dans "Nb. Msg.".
TEST_F(RejetsTest, BoitesDeplaceesPendantLInterception) {
    // Alpha holds one harmless message; Beta holds two that the 'd' subject filter sends to
    // interception.
    const std::string ua = Utilisateur(40), ub = Utilisateur(41);
    ViderBoite(ua);
    ViderBoite(ub);
    DeposerBrut(ua, message("ami@ok.test", "tranquille"));
    DeposerBrut(ub, message("x@y.test", "douteux rejete"));
    DeposerBrut(ub, message("x@y.test", "douteux garde"));
    etat_.Listes.ListeSujets.Modifier() = {rejet("\xB6"
                                                 "douteux",
                                                 "d")};
    Charger({{.label = "Alpha", .utilisateur = ua}, {.label = "Beta", .utilisateur = ub}});
    Interroger(0);
    // Polling Alpha first lists its message, so a wrongly attributed loss would show up in Alpha's
    // count.
    ASSERT_EQ(NbMsg(0), "1");
    int interceptions = 0;
    // Every interception swaps rows 0 and 1 of the box list. The first window answers with a
    // deletion, the second with a keep.
    ui_.reponseInterception = [&](const DonneesInterception&) {
        boites_.Deplacer(0, 1); // l'utilisateur intervertit les deux boîtes
        return ++interceptions == 1 ? ResultatInterception{0, ResultatModal::Ok}
                                    : ResultatInterception{9, ResultatModal::Oui};
    };
    // Beta is at row 1 when the poll starts and back at row 1 after two swaps, while the session
    // keeps acting on Beta in between.
    Interroger(1);
    ASSERT_EQ(interceptions, 2);
    // Deux échanges : Beta est revenue à la ligne 1.
    ASSERT_EQ(boites_.Ligne(1).Caption(), "Beta");
    EXPECT_EQ(NbMsg(0), "1") << "Alpha n'a rien perdu";
    EXPECT_EQ(NbMsg(1), "1") << "Beta : deux messages, un supprimé";
    ASSERT_EQ(etat_.Listes.Historique.Lignes.size(), 1u);
    EXPECT_EQ(etat_.Listes.Historique.Lignes[0].Boite, "Beta");
    std::vector<std::string> origines;
    for (int i = 0; i < messages_.Nombre(); ++i)
        if (messages_.Ligne(i).Colonnes[ColSujet].starts_with("douteux garde"))
            origines.push_back(messages_.Ligne(i).Colonnes[ColBoiteOrigine]);
    EXPECT_EQ(origines, std::vector<std::string>{"Beta"});
}

// Sounds and animation depend on whether a row was added. A poll that only rejects plays the
// exclamation sound alone; a later poll with a kept message plays the new-mail sound and starts
// the animation.
TEST_F(RejetsTest, SonsEtAnimationSelonCeQuiAEteListe) {
    const std::string u = Utilisateur(32);
    ViderBoite(u);
    DeposerBrut(u, message("x@spam.test", "rejeté"));
    etat_.Listes.ListeExpediteurs.Modifier() = {rejet("\xB6spam", "r")};
    Charger({{.label = "Sons", .utilisateur = u}});

    Interroger(0);
    EXPECT_EQ(ui_.sons, std::vector<std::string>{"SystemExclamation"})
        << "pas de son de nouveau message sans ligne ajoutée";
    EXPECT_FALSE(ui_.animation);

    // The rejected message is no longer on the server, so this second poll sees only the new kept
    // message.
    DeposerBrut(u, message("x@ok.test", "gardé"));
    ui_.sons.clear();
    Interroger(0);
    EXPECT_EQ(ui_.sons, std::vector<std::string>{"MailBeep"});
    EXPECT_TRUE(ui_.animation);
}

// Messages du Dovecot de test porteurs d'en-têtes Authentication-Results : celui du serveur de
// confiance de la boîte (le plus haut), un autre plus bas ou d'un autre serveur, non crus.
class AuthentificationTest : public RejetsTest {
protected:
    // The headers are placed above Return-Path, so an Authentication-Results line ends up topmost
    // in the message.
    static std::string authentifie(const std::string& from, const std::string& sujet,
                                   const std::string& entetes) {
        return entetes + message(from, sujet);
    }
    // Three messages: a pass verdict from the trusted server split over two lines, a trusted fail
    // placed above a trusted pass, and a pass from another server. The suffix keeps sender
    // addresses distinct between runs.
    void deposer(const std::string& u, const std::string& suffixe) {
        ViderBoite(u);
        DeposerBrut(u,
                    authentifie("passe-" + suffixe + "@bon.test", "offre bon",
                                "Authentication-Results: mx.confiance.test;\r\n spf=pass; dmarc=pass\r\n"));
        DeposerBrut(u, authentifie("echec-" + suffixe + "@usurpe.test", "offre usurpe",
                                   "Authentication-Results: mx.confiance.test; dmarc=fail (p=reject)\r\n"
                                   "Authentication-Results: mx.confiance.test; dmarc=pass\r\n"));
        DeposerBrut(u, authentifie("inconnu-" + suffixe + "@ailleurs.test", "offre inconnue",
                                   "Authentication-Results: autre.test; dmarc=pass\r\n"));
    }
    // Returns the first row whose subject starts with the prefix, or -1. Prefix matching is used
    // because the subject column can carry more text than the original subject.
    int ligneDe(const std::string& sujetDebut) const {
        for (int i = 0; i < messages_.Nombre(); ++i)
            if (messages_.Ligne(i).Colonnes[ColSujet].starts_with(sujetDebut)) return i;
        return -1;
    }
};

TEST_F(AuthentificationTest, VerdictsMontresEtRegleDmarc) {
    const std::string u = Utilisateur(42);
    deposer(u, std::to_string(getpid()));
    etat_.Parametres.RejetDmarc = 0; // rejeter d'office
    // The trusted server id is written in a different case from the headers, so this test also
    // requires the match to ignore case.
    Charger({{.label = "Auth", .utilisateur = u, .authServId = "MX.Confiance.Test"}});

    Interroger(0);

    // Seul le message dont le serveur de confiance dit que DMARC échoue est rejeté.
    EXPECT_EQ(messages_.Nombre(), 2);
    ASSERT_EQ(etat_.Listes.Historique.Lignes.size(), 1u);
    const structHisto& rejete = etat_.Listes.Historique.Lignes[0];
    EXPECT_TRUE(rejete.Expediteur.starts_with("echec-")) << rejete.Expediteur;
    // The rejected sender in the history ends with the DMARC mark.
    EXPECT_EQ(rejete.Expediteur.back(), kMarqueDmarc);
    const int bon = ligneDe("offre bon"), inconnu = ligneDe("offre inconnue");
    ASSERT_GE(bon, 0);
    ASSERT_GE(inconnu, 0);
    EXPECT_EQ(messages_.Ligne(bon).Authentification, 1);
    EXPECT_EQ(messages_.Ligne(bon).TexteAuthentification, Chaine(90665) + "DMARC pass");
    // The verdict from the other server is not believed: value 0 and "none", even though that
    // header says pass.
    EXPECT_EQ(messages_.Ligne(inconnu).Authentification, 0);
    EXPECT_EQ(messages_.Ligne(inconnu).TexteAuthentification, Chaine(90665) + "none");
}

// Sans serveur de confiance pour la boîte, aucun verdict : la règle ne touche à rien.
TEST_F(AuthentificationTest, SansServeurDeConfianceRienNEstCru) {
    const std::string u = Utilisateur(50);
    deposer(u, std::to_string(getpid()));
    etat_.Parametres.RejetDmarc = 0;
    Charger({{.label = "Sans", .utilisateur = u}});
    Interroger(0);
    // With no trusted server set, all three messages remain and nothing is written to the history.
    EXPECT_EQ(messages_.Nombre(), 3);
    EXPECT_TRUE(etat_.Listes.Historique.Lignes.empty());
}

// « Ne répondre qu'aux expéditeurs authentifiés » : la réponse part vers l'expéditeur dont le
// verdict passe, jamais vers celui qui échoue ni vers celui qui n'en a pas.
TEST_F(AuthentificationTest, ReponseReserveeAuxExpediteursAuthentifies) {
    const std::string u = Utilisateur(43);
    const std::string suffixe = std::to_string(getpid());
    deposer(u, suffixe);
    // "offre" matches all three subjects with 'R' and reply mode "oa", so every message is
    // rejected. With RepondreAuthentifies set, only the sender whose verdict passes gets a reply.
    etat_.Listes.ListeSujets.Modifier() = {rejet("\xB6offre", "R", "oa")};
    etat_.Parametres.RepondreAuthentifies = true;
    reponsesVersLeServeurDeTest();
    Charger({{.label = "Rep", .utilisateur = u, .authServId = "mx.confiance.test"}});

    Interroger(0);

    EXPECT_TRUE(ui_.erreurs.empty());
    EXPECT_EQ(messages_.Nombre(), 0);
    EXPECT_EQ(MessagesSmtpPour("passe-" + suffixe + "@bon.test").size(), 1u);
    EXPECT_TRUE(MessagesSmtpPour("echec-" + suffixe + "@usurpe.test").empty());
    EXPECT_TRUE(MessagesSmtpPour("inconnu-" + suffixe + "@ailleurs.test").empty());
    // Chaine(90663) appears twice, against one reply sent out of three rejects.
    EXPECT_EQ(ui_.compter(Chaine(90663)), 2);
}

// One reply scenario: the reply mode of the filter, the specific sender setting, the expected
// reply sender (empty for an empty envelope), and text the decoded body must or must not contain.
struct CasReponse {
    const char* nom;
    std::string pendant;
    std::string specifique;
    std::string expediteurAttendu;
    std::vector<std::string> lignesAttendues; // présentes dans le corps
    std::vector<std::string> lignesAbsentes;
    friend void PrintTo(const CasReponse& c, std::ostream* s) { *s << c.nom; }
};

class ReponseTest : public RejetsTest, public ::testing::WithParamInterface<CasReponse> {};

TEST_P(ReponseTest, MessageRecuParLeServeur) {
    const CasReponse& cas = GetParam();
    const std::string u = Utilisateur(33);
    ViderBoite(u);
    // Adresse propre à cette exécution : le serveur garde les messages des exécutions passées.
    const std::string spammeur =
        std::string("spammeur-") + cas.nom + "-" + std::to_string(getpid()) + "@exemple.test";
    // Display names, an encoded-word subject, two To addresses and one Cc give the reply every
    // part it may quote or derive a sender from.
    DeposerBrut(u, message("Vendeur <" + spammeur + ">", "Offre =?ISO-8859-1?Q?sp=E9ciale?=",
                           "Moi <moi@ici.test>, autre@ailleurs.test", "copie@ici.test"));
    etat_.Listes.ListeExpediteurs.Modifier() = {rejet("\xB6"
                                                      "exemple.test",
                                                      "R", cas.pendant)};
    // The specific sender comes from the case, and FromReturnPath is set to 0 for every case.
    etat_.Parametres.SMTPExped = cas.specifique;
    etat_.Parametres.FromReturnPath = 0;
    reponsesVersLeServeurDeTest();
    Charger({{.label = "Rep", .utilisateur = u}});

    Interroger(0);

    ASSERT_TRUE(ui_.erreurs.empty()) << ui_.erreurs.front();
    const auto recus = MessagesSmtpPour(spammeur);
    ASSERT_EQ(recus.size(), 1u);
    // Le serveur note "<>" pour un expéditeur d'enveloppe vide.
    EXPECT_EQ(recus[0].expediteur, cas.expediteurAttendu.empty() ? "<>" : cas.expediteurAttendu);
    const EnteteMessage entete = AnalyserEntete(recus[0].texte);
    EXPECT_EQ(ExtraireAdresse(entete.From), AnsiLowerCase(cas.expediteurAttendu)) << recus[0].texte;
    // The decoded subject is prefixed with "Re:" with no space after the colon.
    EXPECT_EQ(DecoderTexteEntete(entete.Subject), "Re:Offre sp\xE9"
                                                  "ciale")
        << recus[0].texte;
    EXPECT_EQ(recus[0].texte.find("\r\nTo:"), std::string::npos) << "la réponse ne porte pas d'en-tête To";
    // Decoding first means the line checks below do not depend on the transfer encoding chosen for
    // the reply.
    const std::string texte = corpsDecode(recus[0].texte, entete);
    EXPECT_NE(texte.find("Votre message a \xE9t\xE9 refus\xE9 par le destinataire \r\n"), std::string::npos)
        << texte;
    for (const auto& l : cas.lignesAttendues)
        EXPECT_NE(texte.find(l), std::string::npos) << l << "\n" << texte;
    for (const auto& l : cas.lignesAbsentes)
        EXPECT_EQ(texte.find(l), std::string::npos) << l;
}

// The mode changes both the reply sender and the recipient lines. "oa" sends from a Postmaster
// address at the second To domain and lists the To line; "vc" sends from that To address and lists
// Cc. "sx" uses the specific sender and lists both lines. "s " with no specific sender gives an
// empty envelope; "v" gives that To address; neither lists recipients.
INSTANTIATE_TEST_SUITE_P(
    Rejets, ReponseTest,
    ::testing::Values(
        CasReponse{"oa",
                   "oa",
                   "",
                   "Postmaster@ailleurs.test",
                   {"\r\nDestinataire(s) de votre message: Moi <moi@ici.test>, autre@ailleurs.test"},
                   {"en copie de votre message"}},
        CasReponse{"vc",
                   "vc",
                   "",
                   "autre@ailleurs.test",
                   {"\r\nDestinataire(s) en copie de votre message: copie@ici.test"},
                   {"Destinataire(s) de votre message"}},
        CasReponse{"sx",
                   "sx",
                   "robot@moi.test",
                   "robot@moi.test",
                   {"Destinataire(s) de votre message: ",
                    "Destinataire(s) en copie de votre message: copie@ici.test"},
                   {}},
        CasReponse{"s_vide", "s ", "", "", {}, {"Destinataire(s)"}},
        CasReponse{"v_seul", "v", "", "autre@ailleurs.test", {}, {"Destinataire(s)"}}),
    [](const ::testing::TestParamInfo<CasReponse>& p) { return std::string(p.param.nom); });

// The SMTP failure is reported as an error while the reject stands: the message is deleted, logged
// in the history and counted.
TEST_F(RejetsTest, EchecSmtpMontreErreurSmtpEtNeDefaitRien) {
    const std::string u = Utilisateur(34);
    ViderBoite(u);
    // La réponse part vers l'expéditeur, que le serveur SMTP refuse (550).
    DeposerBrut(u, message("inconnu-rep@exemple.test", "refus"));
    etat_.Listes.ListeExpediteurs.Modifier() = {rejet("\xB6inconnu-rep", "R", "oa")};
    reponsesVersLeServeurDeTest();
    Charger({{.label = "Echec", .utilisateur = u}});

    Interroger(0);

    EXPECT_EQ(ui_.erreurs, std::vector<std::string>{Chaine(90213)});
    EXPECT_EQ(messages_.Nombre(), 0) << "le rejet reste fait";
    EXPECT_EQ(etat_.Listes.Historique.Lignes.size(), 1u);
    EXPECT_EQ(etat_.Listes.ListeExpediteurs.Lignes()[0].Effectues, "1");
    // The first status panel names the sender whose reply failed.
    EXPECT_EQ(ui_.panneau1, Chaine(90212) + "inconnu-rep@exemple.test");
}

TEST_F(RejetsTest, DestinataireNonReponseQuandLaLigneDestinataireDitN) {
    const std::string u = Utilisateur(35);
    ViderBoite(u);
    const std::string quelquun = "quelquun-" + std::to_string(getpid()) + "@exemple.test";
    DeposerBrut(u, message(quelquun, "sujet", "liste@ici.test"));
    etat_.Listes.ListeExpediteurs.Modifier() = {rejet("\xB6quelquun", "R", "oa")};
    // A recipient-list line on field "A" matching liste@ with mode "N " suppresses the reply that
    // the sender line would otherwise send, and reports no error.
    etat_.Listes.ListeDestinataires.Modifier() = {rejet("\xB6liste@", "c", "N ", "A")};
    reponsesVersLeServeurDeTest();
    Charger({{.label = "N", .utilisateur = u}});
    Interroger(0);
    EXPECT_TRUE(MessagesSmtpPour(quelquun).empty());
    EXPECT_TRUE(ui_.erreurs.empty());
}

// One existence-check scenario: ConditionsRejetInex and AvantRejetInex values, whether the message
// stays listed, and the verdict shown in the second status panel.
struct CasVerification {
    const char* nom;
    std::string expediteur;
    int conditions;
    int action;
    bool listeAttendu; // le message reste dans la liste
    std::string verdict;
    friend void PrintTo(const CasVerification& c, std::ostream* s) { *s << c.nom; }
};

class VerificationTest : public RejetsTest, public ::testing::WithParamInterface<CasVerification> {};

TEST_P(VerificationTest, DecisionSelonLaReponse) {
    const CasVerification& cas = GetParam();
    const std::string u = Utilisateur(36);
    ViderBoite(u);
    DeposerBrut(u, message(cas.expediteur, "verif"));
    etat_.Parametres.RejetInex = true;
    etat_.Parametres.ConditionsRejetInex = cas.conditions;
    etat_.Parametres.AvantRejetInex = cas.action;
    etat_.Parametres.FromReturnPath = 0;
    // Any window that opens is answered with {-1, Annuler}. In the table, action 1 then deletes
    // and action 2 keeps, like the d_Delai and g_Delai cases above.
    ui_.reponseInterception = [](const DonneesInterception&) {
        return ResultatInterception{-1, ResultatModal::Annuler};
    };
    Charger({{.label = "Verif", .utilisateur = u}});

    Interroger(0);

    EXPECT_EQ(messages_.Nombre(), cas.listeAttendu ? 1 : 0);
    EXPECT_EQ(ui_.panneau2, cas.verdict);
}

// An unknown address is rejected under condition 0, kept under 1, and under 2 depends on the
// action. The unverified verdict is kept for occupe, mauvais and pref100 under condition 0, but
// rejected for pref100 under condition 1 and sansmx under condition 2.
INSTANTIATE_TEST_SUITE_P(
    Rejets, VerificationTest,
    ::testing::Values(
        CasVerification{"existe", "qui@example.test", 2, 0, true, "Adresse OK"},
        CasVerification{"inconnu_cond0_R", "inconnu@example.test", 0, 0, false, "Adresse FAUSSE"},
        CasVerification{"inconnu_cond1", "inconnu@example.test", 1, 0, true, "Adresse FAUSSE"},
        CasVerification{"inconnu_cond2_d", "inconnu@example.test", 2, 1, false, "Adresse FAUSSE"},
        CasVerification{"inconnu_cond2_g_delai", "inconnu@example.test", 2, 2, true, "Adresse FAUSSE"},
        CasVerification{"occupe_450", "occupe@example.test", 2, 0, true,
                        "Adresse non v\xE9rifi\xE9"
                        "e"},
        CasVerification{"mauvais_553", "mauvais@example.test", 2, 0, true,
                        "Adresse non v\xE9rifi\xE9"
                        "e"},
        CasVerification{"pref100_cond1", "x@pref100.test", 1, 0, false,
                        "Adresse non v\xE9rifi\xE9"
                        "e"},
        CasVerification{"pref100_cond0", "x@pref100.test", 0, 0, true,
                        "Adresse non v\xE9rifi\xE9"
                        "e"},
        CasVerification{"sansmx_cond2", "x@sansmx.test", 2, 0, false,
                        "Adresse non v\xE9rifi\xE9"
                        "e"}),
    [](const ::testing::TestParamInfo<CasVerification>& p) { return std::string(p.param.nom); });

TEST_F(RejetsTest, AdresseRefuseeUneFoisLEstEnsuiteSansReseau) {
    const std::string u = Utilisateur(37);
    ViderBoite(u);
    DeposerBrut(u, message("inconnu@example.test", "premier"));
    etat_.Parametres.RejetInex = true;
    Charger({{.label = "Memoire", .utilisateur = u}});
    Interroger(0);
    // The first rejection records the refused address in memory, and its history line ends with
    // the non-existent-sender mark.
    ASSERT_EQ(etat_.AdressesInexistantes, std::vector<std::string>{"inconnu@example.test"});
    EXPECT_EQ(etat_.Listes.Historique.Lignes.at(0).Expediteur.back(), '\xB7')
        << "marque de l'expéditeur inexistant";

    // Plus de serveur DNS : la deuxième occurrence est jugée de mémoire.
    etat_.ServeurDNS = "127.0.0.9";
    // The upper-case variant is rejected from memory without adding a second entry, so the
    // remembered addresses are matched ignoring case.
    DeposerBrut(u, message("INCONNU@example.test", "second"));
    Interroger(0);
    EXPECT_EQ(messages_.Nombre(), 0);
    EXPECT_EQ(etat_.AdressesInexistantes.size(), 1u);
    EXPECT_EQ(etat_.Listes.Historique.Lignes.size(), 2u);
}

TEST_F(RejetsTest, ServeurDnsMuetDonnePasDeServeurApresLAttente) {
    QUdpSocket muet;
    ASSERT_TRUE(muet.bind(QHostAddress(QStringLiteral("127.0.0.3")), 53));
    const std::string u = Utilisateur(38);
    ViderBoite(u);
    DeposerBrut(u, message("x@example.test", "attente"));
    etat_.Parametres.RejetInex = true;
    etat_.Parametres.ConditionsRejetInex = 1;
    etat_.ServeurDNS = "127.0.0.3";
    // A short DNS wait keeps the unanswered query from slowing the test.
    etat_.AttenteDnsMs = 700;
    Charger({{.label = "Muet", .utilisateur = u}});

    Interroger(0);

    // After the wait, condition 1 rejects the message and shows the same verdict text as the
    // occupe_450 and pref100 cases.
    EXPECT_EQ(messages_.Nombre(), 0) << "domaine sans serveur : rejet sous la condition 1";
    EXPECT_EQ(ui_.panneau2, "Adresse non v\xE9rifi\xE9"
                            "e");
}
