// Lecture d'un message de la liste sur un vrai serveur, sans le retirer : corps décodé,
// en-tête brut, nombre de lignes, ligne périmée, APOP, échec de connexion, client occupé.
#include "BancMoteur.h"
#include "donnees/Chaines.h"
#include "moteur/entete/FormaterEntier.h"
#include "moteur/actions/VoirMessage.h"

using ServeursTest::DeposerBrut;
using ServeursTest::RetirerMessage;
using ServeursTest::Utilisateur;
using ServeursTest::ViderBoite;

namespace {

using Textes = std::vector<std::string>;

// Un message complet : les en-têtes communs, ceux qui sont donnés, puis le corps.
std::string message(const std::string& sujet, const std::string& entetes, const std::string& corps) {
    return "From: =?ISO-8859-1?Q?Andr=E9?= <andre@exemple.test>\r\n"
           "To: =?UTF-8?B?w4lsb8Ovc2U=?= <eloise@exemple.test>\r\n"
           "Subject: " + sujet + "\r\n"
           "Date: Fri, 11 Dec 2026 10:20:30 +0100\r\n"
           "MIME-Version: 1.0\r\n" + entetes + "\r\n" + corps;
}

std::string taille(const std::string& contenu) {
    // The expected size is the byte count of the raw message as deposited (CRLFs included), passed
    // through FormaterEntier with "." and followed by text 1019.
    return FormaterEntier(static_cast<long long>(contenu.size()), ".") + Chaine(1019);
}

} // namespace

using VoirMessageTest = BancMoteur;

// Each case is a separate message with its own subject, so a failing case is traced by that
// subject. The expected lines show that empty body lines are dropped and that non-ASCII text comes
// out in one single-byte set: the euro sign from UTF-8 and from iso-8859-15 both become byte 0x80,
// the same as the windows-1252 input.
TEST_F(VoirMessageTest, CorpsDecodeSelonSonCodageEtSonJeu) {
    struct Cas {
        const char* sujet;
        std::string entetes;
        std::string corps;
        Textes attendu;
    };
    // In the quoted-printable case, the soft break "=\r\n" joins "cou" and "p=E9e" into one line.
    // The case with no Content-Type passes its bytes through unchanged. In the multipart case, the
    // preamble and the HTML part are skipped, and only the decoded text/plain part is kept.
    const Cas cas[] = {
        {"qp", "Content-Type: text/plain; charset=windows-1252\r\nContent-Transfer-Encoding: quoted-printable\r\n",
         "Caf=E9 cr=E8me =80\r\n\r\nlongue ligne cou=\r\np=E9e\r\n", {"Caf\xE9 cr\xE8me \x80", "longue ligne coup\xE9" "e"}},
        {"base64", "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n",
         "w4l0w6kKCsOgIGJpZW50w7R0Cg==\r\n", {"\xC9t\xE9", "\xE0 bient\xF4t"}},
        {"utf8 8 bits", "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n",
         "No\xC3\xABl co\xC3\xBBte 5 \xE2\x82\xAC\r\n", {"No\xEBl co\xFBte 5 \x80"}},
        {"latin1", "Content-Type: text/plain; charset=ISO-8859-1\r\nContent-Transfer-Encoding: 8bit\r\n",
         "\xE9t\xE9 \xE0 la plage\r\n", {"\xE9t\xE9 \xE0 la plage"}},
        {"sans jeu", "", "brut \xE9\r\n", {"brut \xE9"}},
        {"multipart",
         "Content-Type: multipart/alternative; boundary=\"F\"\r\n",
         "pr\xE9" "ambule\r\n--F\r\nContent-Type: text/html\r\n\r\n<p>html</p>\r\n"
         "--F\r\nContent-Type: text/plain; charset=iso-8859-15\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
         "Prix : 3 =A4\r\n--F--\r\n",
         {"Prix : 3 \x80"}},
    };
    // The mailbox is emptied first so that messages left from an earlier run cannot change the
    // count checked after polling.
    const std::string u = Utilisateur(51);
    ViderBoite(u);
    std::vector<std::string> contenus;
    for (const Cas& c : cas) {
        // The exact deposited text is kept for each case so that its byte size can be compared
        // with r.Taille later.
        contenus.push_back(message(c.sujet, c.entetes, c.corps));
        DeposerBrut(u, contenus.back());
    }
    // One mailbox is loaded and polled, so every row in messages_ belongs to mailbox row 0, which
    // is the LigneBoite value each read must report.
    Charger({{.label = "Lecture", .utilisateur = u}});
    Interroger(0);
    ASSERT_EQ(messages_.Nombre(), static_cast<int>(std::size(cas)));

    for (std::size_t i = 0; i < std::size(cas); ++i) {
        const Cas& c = cas[i];
        SCOPED_TRACE(c.sujet);
        // Rows are looked up by subject rather than assumed to follow deposit order.
        const int index = LigneDuSujet(c.sujet);
        ASSERT_GE(index, 0);
        // History is cleared so that only this read's four entries are compared.
        ui_.historique.clear();
        // The UIDL is taken from the list before reading; r.Uidl must match it, which shows the
        // text came from the same message.
        const std::string uidl = messages_.Ligne(index).Colonnes[ColUidl];

        const ResultatVoir r = VoirMessage(contexte_, index, ModeVoir::Texte, 10);

        EXPECT_EQ(r.Etat, EtatVoir::Ok) << r.Erreur;
        EXPECT_EQ(r.Lignes, c.attendu);
        EXPECT_EQ(r.Uidl, uidl);
        EXPECT_EQ(r.EnvoiDe, "Andr\xE9 <andre@exemple.test>");
        EXPECT_EQ(r.Pour, "\xC9lo\xEFse <eloise@exemple.test>");
        EXPECT_EQ(r.Sujet, c.sujet);
        EXPECT_EQ(r.Date, "11/12/2026 10:20:30");
        EXPECT_EQ(r.Taille, taille(contenus[i]));
        EXPECT_EQ(r.LigneBoite, 0);
        // Bit 0 of Icone is the "read" flag that a text read must set; the other bits are not
        // checked here.
        EXPECT_EQ(messages_.Ligne(index).Icone & 1, 1) << "variante « lu »";
        EXPECT_EQ(ui_.historique, (Textes{Chaine(1011) + "Lecture...", Chaine(1014) + "Lecture", Chaine(1023),
                                          Chaine(1025) + "Lecture"}));
        // Each read leaves the client disconnected and no longer in message-line mode, so the next
        // case starts from a closed session.
        EXPECT_FALSE(Client(0).Connected());
        EXPECT_FALSE(Client(0).OnMessageLine);
    }
    // Rien n'a été retiré du serveur.
    Interroger(0);
    EXPECT_EQ(messages_.Nombre(), static_cast<int>(std::size(cas)));
}

TEST_F(VoirMessageTest, EnteteBrutEtNombreDeLignesDuCorps) {
    const std::string u = Utilisateur(52);
    ViderBoite(u);
    std::string corps;
    // Each text line is followed by an empty line, so the body has 60 lines: "ligne 1", "", "ligne
    // 2", "" and so on.
    for (int i = 1; i <= 30; ++i) corps += "ligne " + std::to_string(i) + "\r\n\r\n";
    const std::string entetes = "Content-Type: text/plain; charset=UTF-8\r\nX-Note: d\xC3\xA9j\xC3\xA0 vu\r\n";
    DeposerBrut(u, message("long", entetes, corps));
    Charger({{.label = "Entête", .utilisateur = u}});
    Interroger(0);
    ASSERT_EQ(messages_.Nombre(), 1);
    // The icon is set to 2, with bit 0 clear, so the test can see whether a read sets the flag:
    // header mode leaves it at 2, text mode makes it 2 | 1 = 3.
    messages_.ChangerIcone(0, 2);

    const ResultatVoir entete = VoirMessage(contexte_, 0, ModeVoir::Entete, 10);
    ASSERT_EQ(entete.Etat, EtatVoir::Ok) << entete.Erreur;
    // Chaque ligne telle que reçue, ligne vide de fin d'en-tête comprise, convertie d'UTF-8.
    const Textes attendu = {"From: =?ISO-8859-1?Q?Andr=E9?= <andre@exemple.test>",
                            "To: =?UTF-8?B?w4lsb8Ovc2U=?= <eloise@exemple.test>",
                            "Subject: long",
                            "Date: Fri, 11 Dec 2026 10:20:30 +0100",
                            "MIME-Version: 1.0",
                            "Content-Type: text/plain; charset=UTF-8",
                            "X-Note: d\xE9j\xE0 vu",
                            ""};
    // Raw header lines keep their encoded words as received; only the UTF-8 bytes of X-Note are
    // converted to single-byte text.
    EXPECT_EQ(entete.Lignes, attendu);
    EXPECT_EQ(entete.Sujet, "long");
    EXPECT_EQ(messages_.Ligne(0).Icone, 2) << "l'en-tête seul ne marque pas le message lu";

    // Dix lignes de corps demandées : cinq lignes de texte, les lignes vides ôtées.
    const ResultatVoir texte = VoirMessage(contexte_, 0, ModeVoir::Texte, 10);
    ASSERT_EQ(texte.Etat, EtatVoir::Ok) << texte.Erreur;
    // The limit counts raw body lines before empty ones are removed: 10 lines give 5 text lines
    // and 5 empties, so five texts remain.
    EXPECT_EQ(texte.Lignes, (Textes{"ligne 1", "ligne 2", "ligne 3", "ligne 4", "ligne 5"}));
    EXPECT_EQ(messages_.Ligne(0).Icone, 3);
    // With a limit of 999, all 60 lines are read, which leaves 30 text lines.
    EXPECT_EQ(VoirMessage(contexte_, 0, ModeVoir::Texte, 999).Lignes.size(), 30u);
}

TEST_F(VoirMessageTest, LignePerimeeQuandLeMessageAQuitteLeServeur) {
    const std::string u = Utilisateur(53);
    ViderBoite(u);
    const std::string premier = DeposerBrut(u, message("premier", "", "un\r\n"));
    DeposerBrut(u, message("second", "", "deux\r\n"));
    Charger({{.label = "Périmée", .utilisateur = u}});
    Interroger(0);
    ASSERT_EQ(messages_.Nombre(), 2);
    // After this, both rows are expected to be stale: the first is gone, and the second is still
    // on the server but under a different number.
    RetirerMessage(u, premier);  // un autre client l'a pris : le second devient le numéro 1

    for (const char* sujet : {"premier", "second"}) {
        SCOPED_TRACE(sujet);
        ui_.historique.clear();
        const int index = LigneDuSujet(sujet);
        const int iconeAvant = messages_.Ligne(index).Icone;

        const ResultatVoir r = VoirMessage(contexte_, index, ModeVoir::Texte, 10);

        EXPECT_EQ(r.Etat, EtatVoir::Perime);
        EXPECT_TRUE(r.ListeARafraichir());
        EXPECT_TRUE(r.Lignes.empty());
        EXPECT_EQ(r.LigneBoite, 0);
        // A stale read leaves the row's icon as it was.
        EXPECT_EQ(messages_.Ligne(index).Icone, iconeAvant);
        EXPECT_EQ(ui_.historique, (Textes{Chaine(1011) + "Périmée...", Chaine(1014) + "Périmée",
                                          Chaine(1009) + "Périmée"}));
        // rfind with position 0 checks that the panel text starts with "label=>".
        EXPECT_EQ(ui_.panneau1.rfind("Périmée=>", 0), 0u) << ui_.panneau1;
        EXPECT_FALSE(Client(0).Connected());
    }

    // L'interrogation que l'appelant relance remet la liste d'accord avec le serveur.
    Interroger(0);
    // Once the list is refreshed, only the second message remains, and reading row 0 returns its
    // body.
    ASSERT_EQ(messages_.Nombre(), 1);
    EXPECT_EQ(VoirMessage(contexte_, 0, ModeVoir::Texte, 10).Lignes, Textes{"deux"});
}

TEST_F(VoirMessageTest, ApopEchecDeConnexionEtClientOccupe) {
    const std::string u = Utilisateur(54);
    ViderBoite(u);
    DeposerBrut(u, message("apop", "", "par APOP\r\n"));
    // Both mailboxes use the same user: the first logs in by APOP, the second uses a wrong
    // password and so cannot log in.
    Charger({{.label = "Apop", .utilisateur = u, .apop = true},
             {.label = "Refusée", .utilisateur = u, .motDePasse = "faux"}});
    Interroger(0);
    ASSERT_EQ(messages_.Nombre(), 1);
    const ResultatVoir apop = VoirMessage(contexte_, 0, ModeVoir::Texte, 10);
    EXPECT_EQ(apop.Etat, EtatVoir::Ok) << apop.Erreur;
    EXPECT_EQ(apop.Lignes, Textes{"par APOP"});

    // La même ligne, rattachée à la boîte au mauvais mot de passe.
    LigneMessage refusee = messages_.Ligne(0);
    // A copy of the row is pointed at the second client, so the read goes through the mailbox that
    // is refused.
    refusee.Client = &Client(1);
    const int index = messages_.Ajouter(refusee);
    ui_.historique.clear();
    const ResultatVoir echec = VoirMessage(contexte_, index, ModeVoir::Texte, 10);
    EXPECT_EQ(echec.Etat, EtatVoir::EchecConnexion);
    EXPECT_TRUE(echec.ListeARafraichir());
    EXPECT_FALSE(echec.Erreur.empty());
    // LigneBoite is 1 because the failed row belongs to the second loaded mailbox.
    EXPECT_EQ(echec.LigneBoite, 1);
    EXPECT_EQ(ui_.compter(Chaine(1012) + "Refusée"), 1);
    EXPECT_EQ(ui_.compter(Chaine(1009) + "Refusée"), 1);
    EXPECT_EQ(ui_.panneau1, "Refusée=>" + echec.Erreur);

    // Une session déjà ouverte sur le client de la boîte : rien n'est fait.
    ASSERT_TRUE(Client(0).OpenSync());
    ui_.historique.clear();
    // The count of commands sent is saved, to prove that the busy case sends nothing at all.
    const long long commandes = Client(0).CommandesEnvoyees();
    const ResultatVoir occupe = VoirMessage(contexte_, 0, ModeVoir::Entete, 10);
    EXPECT_EQ(occupe.Etat, EtatVoir::Occupe);
    EXPECT_FALSE(occupe.ListeARafraichir());
    EXPECT_TRUE(ui_.historique.empty());
    EXPECT_EQ(Client(0).CommandesEnvoyees(), commandes);
    EXPECT_TRUE(Client(0).Connected());
    // The session the test opened is closed here, because VoirMessage never touched it.
    Client(0).QuitSync();
}
