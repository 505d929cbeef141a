/*
 * Builds the client side of the SASL XOAUTH2 and OAUTHBEARER exchanges as raw bytes. It picks the
 * mechanism from the words the server announces and writes the initial responses with their ^A
 * separators. It also produces the reply to the server's error challenge that lets the exchange
 * end, and a short summary of that challenge for a status line. The functions keep no state
 * between calls.
 */
#include "MessagesSasl.h"

#include "donnees/Cp1252.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace sasl {

namespace {

// The ^A byte (0x01) separates the key=value pairs, and two in a row end the message.
constexpr char kSeparateur = '\x01';

// Requires equal lengths and bytes, upper-casing only the ASCII letters of `mot`; `motCle` must
// already be uppercase, so "oauthbearer" matches "OAUTHBEARER" but a lowercase keyword would never
// match.
bool memeMot(std::string_view mot, std::string_view motCle) {
    return std::equal(mot.begin(), mot.end(), motCle.begin(), motCle.end(), [](char a, char b) {
        return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a) == b;
    });
}

// Nom d'utilisateur dans l'en-tête GS2 : "," et "=" y sont réservés.
std::string nomSasl(std::string_view utilisateur) {
    // For example, "a,b=c" becomes "a=2Cb=3Dc".
    std::string nom;
    for (const char c : utilisateur) {
        if (c == ',')
            nom += "=2C";
        else if (c == '=')
            nom += "=3D";
        else
            nom += c;
    }
    return nom;
}

// Texte imprimable sur une ligne : les octets de contrôle deviennent des espaces.
std::string imprimable(std::string texte, std::size_t longueurMax) {
    // Truncation comes before cleaning, so the result never exceeds longueurMax bytes; bytes below
    // 0x20 and DEL become spaces, while bytes 0x80 and above are kept.
    if (texte.size() > longueurMax) texte.resize(longueurMax);
    for (char& c : texte)
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') c = ' ';
    return texte;
}

} // namespace

const char* NomMecanisme(MecanismeOAuth mecanisme) {
    // Any value other than Oauthbearer yields XOAUTH2.
    return mecanisme == MecanismeOAuth::Oauthbearer ? "OAUTHBEARER" : "XOAUTH2";
}

MecanismeOAuth ChoisirMecanisme(const std::vector<std::string>& annonces) {
    const bool bearer = std::any_of(annonces.begin(), annonces.end(),
                                    [](const std::string& m) { return memeMot(m, "OAUTHBEARER"); });
    return bearer ? MecanismeOAuth::Oauthbearer : MecanismeOAuth::Xoauth2;
}

std::string ReponseXoauth2(std::string_view utilisateur, std::string_view jeton) {
    std::string r = "user=";
    r += utilisateur;
    r += kSeparateur;
    r += "auth=Bearer ";
    r += jeton;
    r += kSeparateur;
    r += kSeparateur;
    return r;
}

std::string ReponseOauthbearer(std::string_view utilisateur, std::string_view hote, std::string_view port,
                               std::string_view jeton) {
    // The header "n,a=<user>," asks for no channel binding and carries the escaped user; host,
    // port and token are copied without escaping.
    std::string r = "n,a=" + nomSasl(utilisateur) + ',';
    r += kSeparateur;
    r += "host=";
    r += hote;
    r += kSeparateur;
    r += "port=";
    r += port;
    r += kSeparateur;
    r += "auth=Bearer ";
    r += jeton;
    r += kSeparateur;
    r += kSeparateur;
    return r;
}

std::string ReponseAuDefiErreur(MecanismeOAuth mecanisme) {
    // XOAUTH2 answers with an empty response and OAUTHBEARER with a single ^A.
    return mecanisme == MecanismeOAuth::Oauthbearer ? std::string(1, kSeparateur) : std::string();
}

std::string ResumerDefiErreur(std::string_view defiBase64, std::size_t longueurMax) {
    // Un défi démesuré n'est pas décodé en entier : son début suffit à dire l'erreur.
    constexpr std::size_t kDecodeMax = 4096;
    // Only the first 4096 base64 characters are decoded, which is at most 3072 bytes of payload.
    const QByteArray brut =
        QByteArray(defiBase64.data(), static_cast<qsizetype>(std::min(defiBase64.size(), kDecodeMax)));
    const auto decodage =
        QByteArray::fromBase64Encoding(brut.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    // Invalid base64 is rejected outright because of AbortOnBase64DecodingErrors; that case and an
    // empty payload both give an empty summary.
    if (!decodage || decodage.decoded.isEmpty()) return {};
    const QJsonDocument document = QJsonDocument::fromJson(decodage.decoded);
    // A payload that is not a JSON object is shown as it is, after conversion to Windows-1252 and
    // cleaning.
    if (!document.isObject()) return imprimable(utf8VersCp1252(decodage.decoded.toStdString()), longueurMax);
    const QJsonObject objet = document.object();
    std::string resume;
    // Only status and error are kept, in that order, with strings as they are and numbers through
    // QString::number; {"status":"401","schemes":"bearer"} gives "status=401", and with neither
    // key the whole decoded payload is shown.
    for (const char* cle : {"status", "error"}) {
        const QJsonValue valeur = objet.value(QLatin1String(cle));
        const QString texte = valeur.isString()   ? valeur.toString()
                              : valeur.isDouble() ? QString::number(valeur.toDouble())
                                                  : QString();
        if (texte.isEmpty()) continue;
        if (!resume.empty()) resume += ", ";
        resume += cle + std::string("=") + texte.toStdString();
    }
    return imprimable(utf8VersCp1252(resume.empty() ? decodage.decoded.toStdString() : resume), longueurMax);
}

} // namespace sasl
