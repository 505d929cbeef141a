/*
 * Connects integration tests to external test servers that are described only by environment
 * variables: ports, CA files, a mail root, a DNS server, a captured-SMTP folder and an
 * authorization server. Mailbox helpers act directly on each user's Maildir on disk (new, cur,
 * tmp), so tests drop, remove or locate messages without going through POP3. The OAuth helpers
 * talk to the authorization server over loopback HTTP with a blocking request, running the
 * authorization-code flow with an S256 challenge and reading its request journal.
 */
#include "ServeursTest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QUrlQuery>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace ServeursTest {

namespace {

QString variable(const char* nom) {
    return qEnvironmentVariable(nom);
}

// Each user's mailbox is <TESSARON_MAILDIRS>/<user>/Maildir.
std::filesystem::path maildir(const std::string& utilisateur) {
    return std::filesystem::path(variable("TESSARON_MAILDIRS").toStdString()) / utilisateur / "Maildir";
}

// Builds a Maildir-style name from the seconds, "M" and the microseconds, the process id after
// "P", and, after "Q", a per-process counter that keeps two calls in the same microsecond
// distinct; at 1234567890 µs the name starts "1234.M567890P".
std::string nomUnique() {
    static std::atomic<int> compteur{0};
    const auto maintenant = std::chrono::system_clock::now().time_since_epoch();
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(maintenant).count();
    return std::to_string(us / 1000000) + ".M" + std::to_string(us % 1000000) + "P" +
           std::to_string(getpid()) + "Q" + std::to_string(++compteur) + ".essai";
}

} // namespace

bool Disponibles() {
    return !variable("TESSARON_SERVEURS").isEmpty();
}
int PortPop3() {
    return variable("TESSARON_POP3_PORT").toInt();
}
int PortPop3s() {
    return variable("TESSARON_POP3S_PORT").toInt();
}
QString FichierCa() {
    return variable("TESSARON_CA");
}
QString FichierAutreCa() {
    return variable("TESSARON_AUTRE_CA");
}

// Pads to two digits: 3 gives "u03", 12 gives "u12".
std::string Utilisateur(int numero) {
    return std::string(numero < 10 ? "u0" : "u") + std::to_string(numero);
}

// Passwords are "mdp-" plus the user name; each of the four listed users gets one fixed byte above
// 0x7F put in front, so "ocr" gives that byte followed by "mdp-ocr".
std::string MotDePasse(const std::string& utilisateur) {
    const std::pair<const char*, char> octets[] = {
        {"ocr", '\x95'}, {"olf", '\x92'}, {"opt", '\xB6'}, {"onul", '\x89'}};
    for (const auto& [nom, premier] : octets)
        if (utilisateur == nom) return premier + ("mdp-" + utilisateur);
    return "mdp-" + utilisateur;
}

std::vector<std::string> UtilisateursOctets() {
    return {"ocr", "olf", "opt", "onul"};
}

void ViderBoite(const std::string& utilisateur) {
    for (const char* sous : {"new", "cur", "tmp"}) {
        const auto dossier = maildir(utilisateur) / sous;
        // Errors go into error_code and are ignored, so a missing folder or file is skipped rather
        // than thrown.
        std::error_code erreur;
        for (const auto& entree : std::filesystem::directory_iterator(dossier, erreur))
            std::filesystem::remove(entree.path(), erreur);
    }
    // Les index du serveur sont effacés aussi : la boîte repart de zéro.
    std::error_code erreur;
    // Files in the Maildir root whose names start with the server's index prefix are removed.
    for (const auto& entree : std::filesystem::directory_iterator(maildir(utilisateur), erreur)) {
        if (entree.path().filename().string().rfind("dovecot", 0) == 0)
            std::filesystem::remove(entree.path(), erreur);
    }
}

std::string DeposerBrut(const std::string& utilisateur, const std::string& contenu) {
    const std::string nom = nomUnique();
    const auto temporaire = maildir(utilisateur) / "tmp" / nom;
    {
        // The inner scope closes the file before the permissions change and the rename.
        std::ofstream fichier(temporaire, std::ios::binary);
        fichier << contenu;
    }
    // Le serveur tourne sous un autre utilisateur : le fichier doit lui être lisible.
    std::filesystem::permissions(
        temporaire, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                        std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    // Writing in tmp and then renaming into new means the server never lists a half-written file.
    std::filesystem::rename(temporaire, maildir(utilisateur) / "new" / nom);
    return nom;
}

// Headers and body use CRLF; taillePlus adds a line of that many 'x' to grow the message, so 100
// adds 102 bytes counting its CRLF.
std::string DeposerMessage(const std::string& utilisateur, const std::string& sujet, int taillePlus) {
    return DeposerBrut(utilisateur, "Return-Path: <expediteur@exemple.test>\r\n"
                                    "From: Expediteur <expediteur@exemple.test>\r\n"
                                    "To: " +
                                        utilisateur +
                                        "@exemple.test\r\n"
                                        "Subject: " +
                                        sujet +
                                        "\r\n"
                                        "Date: Fri, 11 Dec 2026 10:00:00 +0100\r\n"
                                        "\r\n"
                                        "Corps du message " +
                                        sujet + "\r\n" +
                                        std::string(static_cast<std::size_t>(taillePlus), 'x') + "\r\n");
}

void RetirerMessage(const std::string& utilisateur, const std::string& nom) {
    // Matched by prefix because a message moved to cur gets a suffix added to its name.
    for (const char* sous : {"new", "cur"}) {
        const auto dossier = maildir(utilisateur) / sous;
        std::error_code erreur;
        for (const auto& entree : std::filesystem::directory_iterator(dossier, erreur))
            if (entree.path().filename().string().rfind(nom, 0) == 0)
                std::filesystem::remove(entree.path(), erreur);
    }
}

bool DansNew(const std::string& utilisateur, const std::string& nom) {
    std::error_code erreur;
    // In new the name is unchanged, so an exact path is enough; DansCur matches by prefix instead.
    return std::filesystem::exists(maildir(utilisateur) / "new" / nom, erreur);
}

bool DansCur(const std::string& utilisateur, const std::string& nom) {
    std::error_code erreur;
    for (const auto& entree : std::filesystem::directory_iterator(maildir(utilisateur) / "cur", erreur))
        if (entree.path().filename().string().rfind(nom, 0) == 0) return true;
    return false;
}

std::string ServeurDns() {
    return variable("TESSARON_DNS").toStdString();
}
int PortSmtp() {
    return variable("TESSARON_SMTP_PORT").toInt();
}

std::vector<MessageSmtp> MessagesSmtpPour(const std::string& destinataire) {
    std::vector<MessageSmtp> messages;
    const QDir dossier(variable("TESSARON_SMTP_DOSSIER"));
    // Files come in pairs sorted by name: x.eml holds the message and x.json the envelope;
    // chopped(4) drops ".eml" to find the pair, and a pair with either half unreadable is skipped.
    for (const QString& nom : dossier.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
        QFile eml(dossier.filePath(nom));
        QFile json(dossier.filePath(nom.chopped(4) + QStringLiteral(".json")));
        if (!eml.open(QIODevice::ReadOnly) || !json.open(QIODevice::ReadOnly)) continue;
        const QJsonObject enveloppe = QJsonDocument::fromJson(json.readAll()).object();
        MessageSmtp m;
        m.expediteur = enveloppe.value(QStringLiteral("mail_from")).toString().toStdString();
        for (const auto& d : enveloppe.value(QStringLiteral("rcpt_tos")).toArray())
            m.destinataires.push_back(d.toString().toStdString());
        m.texte = eml.readAll().toStdString();
        // Only messages whose envelope lists this exact recipient are kept.
        if (std::find(m.destinataires.begin(), m.destinataires.end(), destinataire) != m.destinataires.end())
            messages.push_back(std::move(m));
    }
    return messages;
}

// ------------------------------------------------------------------ OAuth 2.0

namespace {

struct ReponseHttp {
    int statut = 0;
    QByteArray corps;
    QByteArray adresseSuivante; // en-tête Location
};

// Requête HTTP synchrone vers le serveur d'autorisation d'essai (boucle locale, échéance de
// dix secondes).
ReponseHttp requeteHttp(const QByteArray& methode, const QString& chemin, const QByteArray& corps = {}) {
    QNetworkAccessManager reseau;
    QNetworkRequest requete(QUrl(QString::fromStdString(AdresseAutorisation()) + chemin));
    requete.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    // Redirects are not followed, so the Location header, which carries the authorization code,
    // can be read by the caller.
    requete.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    requete.setTransferTimeout(10'000);
    QNetworkReply* reponse = reseau.sendCustomRequest(requete, methode, corps);
    QEventLoop boucle;
    QObject::connect(reponse, &QNetworkReply::finished, &boucle, &QEventLoop::quit);
    // The local loop runs only while the reply is pending, blocking until it finishes or the 10 s
    // transfer timeout ends it.
    if (!reponse->isFinished()) boucle.exec();
    ReponseHttp r;
    r.statut = reponse->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.corps = reponse->readAll();
    r.adresseSuivante = reponse->rawHeader("Location");
    // The reply is deleted once the status, body and Location have been copied out.
    delete reponse;
    return r;
}

// Percent-encodes every byte outside the unreserved set, so "a b&c" becomes "a%20b%26c".
QByteArray pourFormulaire(const std::string& valeur) {
    return QByteArray::fromStdString(valeur).toPercentEncoding();
}

} // namespace

bool OAuthDisponible() {
    return Disponibles() && PortPop3OAuth() > 0;
}
int PortPop3OAuth() {
    return variable("TESSARON_POP3_OAUTH_PORT").toInt();
}
int PortPop3BearerSeul() {
    return variable("TESSARON_POP3_BEARER_PORT").toInt();
}
int PortSmtpOAuth() {
    return variable("TESSARON_SMTP_OAUTH_PORT").toInt();
}
std::string AdresseAutorisation() {
    return "http://127.0.0.1:" + variable("TESSARON_AUTORISATION_PORT").toStdString();
}

std::string CompteOAuth(int numero) {
    return std::string(numero < 10 ? "o0" : "o") + std::to_string(numero);
}

std::string AutoriserCompte(const std::string& compte, const std::string& client, std::string* acces) {
    // The verifier is unique per call, and the prefix plus 30 'v' alone already reach the
    // 43-character minimum that PKCE sets.
    const std::string verificateur = "verificateur-" + nomUnique() + std::string(30, 'v');
    // The challenge is the SHA-256 of the verifier in unpadded base64url, as method S256 expects.
    const QByteArray defi =
        QCryptographicHash::hash(QByteArray::fromStdString(verificateur), QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    // This address is never contacted: requeteHttp does not follow redirects, so the code is read
    // from the Location header of the first reply.
    const std::string retour = "http://127.0.0.1:9/";
    const QString requete =
        QStringLiteral("/authorize?response_type=code&client_id=%1&redirect_uri=%2"
                       "&code_challenge=%3&code_challenge_method=S256&state=e&login_hint=%4")
            .arg(QString::fromLatin1(pourFormulaire(client)), QString::fromLatin1(pourFormulaire(retour)),
                 QString::fromLatin1(defi), QString::fromLatin1(pourFormulaire(compte)));
    const ReponseHttp redirection = requeteHttp("GET", requete);
    const QUrlQuery parametres(QUrl(QString::fromLatin1(redirection.adresseSuivante)).query());
    const QByteArray code = parametres.queryItemValue(QStringLiteral("code")).toLatin1();
    // Without a code in the redirect, an empty refresh token is returned and acces is left
    // untouched.
    if (code.isEmpty()) return {};
    const ReponseHttp jeton = requeteHttp(
        "POST", QStringLiteral("/token"),
        "grant_type=authorization_code&code=" + code + "&client_id=" + pourFormulaire(client) +
            "&redirect_uri=" + pourFormulaire(retour) + "&code_verifier=" + pourFormulaire(verificateur));
    const QJsonObject objet = QJsonDocument::fromJson(jeton.corps).object();
    // acces is optional; when given, it receives the access token, which is empty if the reply has
    // none.
    if (acces) *acces = objet.value(QStringLiteral("access_token")).toString().toStdString();
    return objet.value(QStringLiteral("refresh_token")).toString().toStdString();
}

// Sends a control command to the authorization server under /essai/; the result is true only on
// HTTP 200.
bool CommandeAutorisation(const std::string& commande) {
    return requeteHttp("POST", QStringLiteral("/essai/") + QString::fromStdString(commande)).statut == 200;
}

// Counts journal entries for the account that are token requests with this grant type, so
// "refresh_token" counts refreshes.
int RequetesJeton(const std::string& compte, const std::string& typeDemande) {
    const ReponseHttp journal = requeteHttp("GET", QStringLiteral("/essai/journal?compte=") +
                                                       QString::fromLatin1(pourFormulaire(compte)));
    int nombre = 0;
    for (const QJsonValue entree : QJsonDocument::fromJson(journal.corps).array()) {
        const QJsonObject e = entree.toObject();
        if (e.value(QStringLiteral("requete")).toString() == QStringLiteral("token") &&
            e.value(QStringLiteral("grant_type")).toString().toStdString() == typeDemande)
            ++nombre;
    }
    return nombre;
}

} // namespace ServeursTest
