// Découpe MIME de l'analyse du contenu : numérotation des blocs, types, dispositions, noms de
// fichiers décodés, tailles décodées ; messages hostiles (milliers de blocs, imbrications
// extrêmes, multipart sans frontière) et bornes de ce que l'analyseur reçoit.
#include "test_analyse_fabrique.h"

#include "moteur/analyse/PartiesMessage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using Textes = std::vector<std::string>;

struct Decoupe {
    Textes debuts;
    std::vector<PartieMessage> parties;
    DecoupeMessage resultat;
};

// Runs DecouperParties with the given bounds, or a default-constructed BornesMime when none is
// given, and records both callbacks into one Decoupe. The content accessor passed to Fin is
// ignored, so no part is decoded here.
Decoupe decouper(const std::string& brut, const BornesMime& bornes = {}) {
    Decoupe d;
    RappelsParties rappels;
    // Both lambdas capture d by reference. They run only inside DecouperParties, before d is
    // returned, so the reference stays valid for every call.
    rappels.Debut = [&d](const std::string& numero) { d.debuts.push_back(numero); };
    rappels.Fin = [&d](const PartieMessage& partie, const std::function<std::string()>&) {
        d.parties.push_back(partie);
    };
    d.resultat = DecouperParties(brut, rappels, bornes);
    return d;
}

// "numéro type-déclaré-ou-tiret disposition nom taille-ou-C" par bloc.
Textes resume(const std::vector<PartieMessage>& parties) {
    // Builds one line per part from the number, the declared type (or "-" when TypeDeclare is
    // false), the disposition and the file name. It ends with "C" for a container or the decoded
    // size otherwise. An empty field leaves two spaces in a row, so an undeclared body of 8 bytes
    // gives "1 -   8".
    Textes textes;
    for (const PartieMessage& p : parties)
        textes.push_back(p.Numero + ' ' + (p.TypeDeclare ? p.TypeContenu : "-") + ' ' + p.Disposition + ' ' +
                         p.NomFichier + ' ' + (p.Conteneur ? "C" : std::to_string(p.TailleDecodee)));
    return textes;
}

const std::string kEntetes = "From: a@exemple.test\r\nSubject: s\r\nMIME-Version: 1.0\r\n";

// Puts the shared headers, then the case's own headers, then the blank line that opens the body.
// The caller's headers must therefore end with CR LF.
std::string message(const std::string& entetes, const std::string& corps) {
    return kEntetes + entetes + "\r\n" + corps;
}

} // namespace

TEST(PartiesMessage, NumerotationTypesNomsEtTailles) {
    struct Cas {
        const char* quoi;
        std::string brut;
        Textes attendu;
    };
    // Part 1 is a nested multipart/alternative, so its children are numbered 1.1 and 1.2. Part 2
    // carries its name only as an encoded word in Content-Type. Its expected size is 5, the
    // decoded length of the 8 Base64 characters, and the quoted-printable "Caf=E9" counts 4 bytes.
    const std::string texteHtmlZip = fabrique::Multipart(
        {{"Content-Type: multipart/alternative; boundary=\"ALT\"\r\n",
          "--ALT\r\nContent-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: "
          "quoted-printable\r\n"
          "\r\nCaf=E9\r\n--ALT\r\nContent-Type: text/html\r\n\r\n<p>x</p>\r\n--ALT--\r\n"},
         {"Content-Type: application/zip; name=\"=?ISO-8859-1?Q?r=E9sum=E9.zip?=\"\r\n"
          "Content-Disposition: attachment\r\nContent-Transfer-Encoding: base64\r\n",
          "aGVsbG8=\r\n"}});
    // Each message/rfc822 part is a container whose inner parts take the next level of numbering.
    // The first inner part has no headers, so its type shows as "-". The third part keeps its
    // attachment disposition and file name while still being a container, and its plain body
    // becomes 3.1.
    const std::string messagesJoints = fabrique::Multipart(
        {{"Content-Type: text/plain\r\n", "un\r\n"},
         {"Content-Type: message/rfc822\r\n",
          "Subject: joint\r\nContent-Type: multipart/mixed; boundary=\"IN\"\r\n\r\n--IN\r\n\r\ndedans\r\n"
          "--IN\r\nContent-Type: image/png; name=a.png\r\nContent-Transfer-Encoding: "
          "base64\r\n\r\niVBORw==\r\n"
          "--IN--\r\n"},
         {"Content-Type: message/rfc822\r\nContent-Disposition: attachment; filename=\"fwd.eml\"\r\n",
          "Subject: simple\r\n\r\ncorps\r\n"}});
    // The expected sizes count a CR LF at the end of a lone body as one byte: "bonjour\r\n" gives
    // 8 and "abc\r\n" gives 4. A line end that comes right before a boundary is not counted, so
    // "un\r\n" gives 2.
    const Cas cas[] = {
        {"sans MIME : le corps est le bloc 1, sans type déclaré",
         "From: a@exemple.test\r\nSubject: s\r\n\r\nbonjour\r\n",
         {"1 - "
          "  8"}},
        {"un seul bloc déclaré",
         message("Content-Type: text/plain; charset=utf-8\r\n", "abc\r\n"),
         {"1 text/plain   4"}},
        {"texte et HTML en alternative, zip joint au nom en mot codé",
         texteHtmlZip,
         {"1 multipart/alternative   C", "1.1 text/plain   4", "1.2 text/html   8",
          "2 application/zip attachment r\xE9sum\xE9.zip 5"}},
        {"messages joints, multiple et simple",
         messagesJoints,
         {"1 text/plain   2", "2 message/rfc822   C", "2.1 -   6", "2.2 image/png  a.png 4",
          "3 message/rfc822 attachment fwd.eml C", "3.1 -   5"}},
        {"noms RFC 2231 et mot codé UTF-8, nom pris dans Content-Type à défaut",
         fabrique::Multipart({{"Content-Type: text/plain; name*=iso-8859-1''caf%E9.txt\r\n", "x\r\n"},
                              {"Content-Type: application/octet-stream\r\nContent-Disposition: inline; "
                               "filename=\"=?UTF-8?B?w6l0w6kuemlw?=\"\r\n",
                               "y\r\n"}}),
         {"1 text/plain  caf\xE9.txt 1", "2 application/octet-stream inline \xE9t\xE9.zip 1"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        const Decoupe d = decouper(c.brut);
        EXPECT_EQ(resume(d.parties), c.attendu);
        Textes numeros;
        for (const PartieMessage& p : d.parties)
            numeros.push_back(p.Numero);
        // The numbers announced to Debut must match the numbers described to Fin, one for one and
        // in the same order.
        EXPECT_EQ(d.debuts, numeros) << "chaque bloc est annoncé avant d'être décrit";
        EXPECT_FALSE(d.resultat.Coupe);
    }
}

TEST(PartiesMessage, ContenuDecodeDuBloc) {
    std::vector<std::string> contenus;
    RappelsParties rappels;
    // Fin receives a function rather than the bytes, and the content is decoded only when it is
    // called.
    rappels.Fin = [&](const PartieMessage&, const std::function<std::string()>& contenu) {
        contenus.push_back(contenu());
    };
    DecouperParties(fabrique::Multipart({{"Content-Transfer-Encoding: base64\r\n", "AAEC/w==\r\n"},
                                         {"Content-Type: message/rfc822\r\n", "Subject: x\r\n\r\ny\r\n"}}),
                    rappels);
    // The first string is built with an explicit length of 4 so that its leading NUL byte is kept.
    // The rfc822 container yields an empty content, and its child 2.1 yields "y" without the line
    // end that precedes the closing boundary.
    EXPECT_EQ(contenus, (Textes{std::string("\x00\x01\x02\xFF", 4), "", "y"}));
}

TEST(PartiesMessage, MessagesHostiles) {
    using Horloge = std::chrono::steady_clock;
    // Ten thousand identical parts at the top level, which must be numbered flat up to "10000".
    std::vector<std::pair<std::string, std::string>> blocs(10000, {"Content-Type: text/plain\r\n", "x\r\n"});
    // Les en-têtes de chaque niveau suivent la frontière du niveau précédent.
    std::string imbrique = kEntetes;
    std::string fin;
    // Each level's Content-Type comes right after the previous boundary line, so level i is the
    // only part of level i-1. The closing lines are prepended to fin, so the innermost level
    // closes first.
    for (int i = 0; i < 1000; ++i) {
        imbrique += "Content-Type: multipart/mixed; boundary=\"b" + std::to_string(i) + "\"\r\n\r\n--b" +
                    std::to_string(i) + "\r\n";
        fin = "--b" + std::to_string(i) + "--\r\n" + fin;
    }
    imbrique += "Content-Type: text/plain\r\n\r\nau fond\r\n" + fin;
    std::string profond = kEntetes;
    // Five thousand levels all reuse the boundary "p", and none of them is ever closed.
    for (int i = 0; i < 5000; ++i)
        profond += "Content-Type: multipart/mixed; boundary=\"p\"\r\n\r\n--p\r\n";
    std::string joints = kEntetes;
    // Each header block is followed directly by a blank line, so every body is another rfc822
    // message that holds the next one.
    for (int i = 0; i < 5000; ++i)
        joints += "Content-Type: message/rfc822\r\n\r\n";

    const auto dixMille = decouper(fabrique::Multipart(blocs));
    EXPECT_EQ(dixMille.parties.size(), 10000u);
    EXPECT_EQ(dixMille.parties.back().Numero, "10000");

    const auto mille = decouper(imbrique);
    // The message itself is the b0 multipart, so b1 to b999 give 999 containers and the text part
    // is the 1000th. The text part sits 1000 levels deep, which is why its number is "1" followed
    // by 999 ".1".
    ASSERT_EQ(mille.parties.size(), 1000u) << "999 conteneurs imbriqués et le texte";
    std::string numero = "1";
    for (int i = 1; i < 1000; ++i)
        numero += ".1";
    EXPECT_EQ(mille.parties.back().Numero, numero);
    EXPECT_EQ(mille.parties.back().TailleDecodee, 7) << "\"au fond\", sans la fin de ligne de la frontière";

    struct Cas {
        const char* quoi;
        std::string brut;
    };
    const Cas cas[] = {
        {"multipart sans frontière",
         message("Content-Type: multipart/mixed\r\n", "--x\r\n\r\ny\r\n--x--\r\n")},
        {"5 000 multiparts imbriqués, jamais fermés", profond},
        {"5 000 messages joints imbriqués", joints},
        {"pièce jointe coupée en plein Base64",
         fabrique::Multipart({fabrique::BlocZip("a.zip", std::string(3000, 'z'))}).substr(0, 1500)},
        {"octets quelconques", std::string("\x00\xFF--\r\n\r\n:\x01;;=?", 14)},
        {"vide", ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        const auto debut = Horloge::now();
        const Decoupe d = decouper(c.brut);
        // The 20-second limit and the 5001-part ceiling are set by this test for every hostile
        // case. They include the empty input and the Base64 attachment cut after 1500 characters.
        EXPECT_LT(Horloge::now() - debut, std::chrono::seconds(20));
        EXPECT_LE(d.parties.size(), 5001u);
    }
}

TEST(PartiesMessage, BornesDeCeQueLAnalyseurRecoit) {
    struct Cas {
        const char* quoi;
        BornesMime bornes;
        std::string texte;
        // With Frontieres 3 the fourth boundary line is cut, and with Entetes 3 the fourth header
        // line is cut. With Parametres 1 the cut falls at the continuation line that holds the
        // second semicolon.
        std::string coupeAvant; // début de la ligne où le texte est coupé ; vide : pas coupé
    };
    const Cas cas[] = {
        {"frontières", {.Frontieres = 3}, "A: 1\n\n--b\nx\n--b\ny\n--b\nz\n--b--\n", "--b--\n"},
        {"en-têtes", {.Entetes = 3}, "A: 1\nB: 2\nC: 3\nD: 4\n\ncorps\n", "D: 4\n"},
        {"paramètres", {.Parametres = 1}, "From: x\nContent-Type: a/b;\n c=1; d=2\n\n", " c=1; d=2\n"},
        {"les deux-points du corps ne comptent pas",
         {.Entetes = 3},
         "From: x\n\nun: 1\ndeux: 2\ntrois: 3\nquatre: 4\n",
         ""},
        {"ni les points-virgules du corps", {.Parametres = 1}, "From: x\n\n&nbsp;&nbsp;&amp;\n", ""},
        {"le corps d'un message joint est un en-tête",
         {.Entetes = 3},
         "Content-Type: message/rfc822\n\na: 1\nb: 2\nc: 3\n",
         "c: 3\n"},
        {"bloc sans type d'un condensé : message joint",
         {.Entetes = 3},
         "Content-Type: multipart/digest; boundary=b\n\n--b\n\nx: 1\ny: 2\nz: 3\n",
         "z: 3\n"},
        {"bloc d'un type ordinaire : son corps ne compte pas",
         {.Entetes = 3},
         "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n\nx: 1\ny: 2\nz: 3\n",
         ""},
        {"ordinaire", {}, "From: x\nTo: y\nContent-Type: text/plain; charset=utf-8\n\ncorps\n", ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        // An empty coupeAvant expects the whole text. Otherwise the expected length is the offset
        // where that line starts, found with rfind, which returns the last occurrence.
        const std::size_t attendu = c.coupeAvant.empty() ? c.texte.size() : c.texte.rfind(c.coupeAvant);
        EXPECT_EQ(LongueurAnalysable(c.texte, c.bornes), attendu);
    }

    // Un million de lignes d'en-tête (4 Mo) : seules les 100 000 premières vont à l'analyseur.
    std::string entetes = "From: a@b\r\n";
    for (int i = 0; i < 1000000; ++i)
        entetes += "a:b\r\n";
    const Decoupe d = decouper(entetes + "\r\ncorps\r\n");
    EXPECT_TRUE(d.resultat.Coupe);
    // The counted bytes are those after CR LF has become LF. "From: a@b" plus LF is 10 bytes and
    // each "a:b" line is 4. So exactly 1 + 99999 = 100000 header lines reach the parser, and the
    // message still forms a single part.
    EXPECT_EQ(d.resultat.OctetsAnalyses, 10u + 99999u * 4u);
    ASSERT_EQ(d.parties.size(), 1u);
}

TEST(PartiesMessage, FinsDeLigneRameneesALf) {
    const std::pair<std::string, std::string> cas[] = {
        {"a\r\nb\r\n", "a\nb\n"}, {"a\r\r\nb", "a\r\nb"}, {"\r", "\r"}, {"a\nb\r", "a\nb\r"}, {"", ""}};
    // The text is taken by value because FinsDeLigneLf rewrites its argument in place. Only a CR
    // directly before an LF is removed, so "a\r\r\n" keeps one CR and a lone CR is left alone.
    for (auto [texte, attendu] : cas) {
        FinsDeLigneLf(texte);
        EXPECT_EQ(texte, attendu);
    }
}
