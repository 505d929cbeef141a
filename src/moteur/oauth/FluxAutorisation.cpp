/*
 * Runs the OAuth authorization-code flow with PKCE. `Lancer` listens on a random loopback port,
 * draws the verifier and the state, starts the delay and opens the browser. Each browser
 * connection reaches `lireRequete`, which replies with a short HTML page and defers
 * `traiterRetour` through a zero-delay timer. `traiterRetour` checks the state, stops the delay
 * and the listener, then exchanges the code synchronously through `demande_`. Every ending goes
 * through `terminer`, which calls `SurFin` only while `enCours_` is true and clears it first, so
 * `SurFin` runs at most once per flow.
 */
#include "FluxAutorisation.h"

#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"

#include <QCryptographicHash>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QUrlQuery>
#include <utility>
#include <vector>

namespace {

// Taille maximale lue d'une requête du navigateur (ligne de requête et en-têtes).
constexpr qsizetype kTailleMaxRequete = 16 * 1024;

// `fromStdString` reads the bytes as UTF-8.
QString q(const std::string& texte) {
    return QString::fromStdString(texte);
}

// `disconnectFromHost` lets the pending write go out before closing; the `disconnected` signal
// then deletes the socket.
void repondre(QTcpSocket* connexion, const QByteArray& statut, const QByteArray& corps) {
    connexion->write("HTTP/1.1 " + statut + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                     QByteArray::number(corps.size()) + "\r\nConnection: close\r\n\r\n" + corps);
    connexion->disconnectFromHost();
}

// Builds a form body: names are inserted as they are and values are percent-encoded, e.g.
// {"code","a b"},{"client_id","x"} gives "code=a%20b&client_id=x".
std::string formulaire(const std::vector<std::pair<const char*, std::string>>& champs) {
    std::string texte;
    for (const auto& [nom, valeur] : champs) {
        if (!texte.empty()) texte += '&';
        texte += nom;
        texte += '=';
        texte += QByteArray::fromStdString(valeur).toPercentEncoding().toStdString();
    }
    return texte;
}

} // namespace

// Each character is an index drawn from the system generator in [0, 66) over the alphabet below.
std::string TexteAleatoire(int longueur) {
    constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    std::string texte;
    for (int i = 0; i < longueur; ++i)
        texte += kAlphabet[QRandomGenerator::system()->bounded(static_cast<quint32>(kAlphabet.size()))];
    return texte;
}

// A SHA-256 digest is 32 bytes, which gives 43 base64url characters once the padding is omitted.
std::string DefiPkce(const std::string& verificateur) {
    return QCryptographicHash::hash(QByteArray::fromStdString(verificateur), QCryptographicHash::Sha256)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        .toStdString();
}

FluxAutorisation::FluxAutorisation(AdressesOAuth adresses, std::string indiceCompte, DemandeJeton demande,
                                   QObject* parent)
    : QObject(parent), adresses_(std::move(adresses)), indiceCompte_(std::move(indiceCompte)),
      demande_(std::move(demande)) {
    // L'écoute et ses connexions sont des enfants du flux.
    ecoute_.setParent(this);
    delai_.setSingleShot(true);
    // The delay covers only the wait for the browser; `traiterRetour` stops it before the code
    // exchange.
    connect(&delai_, &QTimer::timeout, this, [this] { echouer(Chaine(90994)); });
    connect(&ecoute_, &QTcpServer::newConnection, this, &FluxAutorisation::accepter);
}

FluxAutorisation::~FluxAutorisation() = default;

void FluxAutorisation::Lancer() {
    // `enCours_` is set before the first failure path so that `echouer` passes the check in
    // `terminer` and `SurFin` is called; a second `Lancer` during a flow does nothing.
    if (enCours_) return;
    enCours_ = true;
    if (adresses_.Client.empty()) return echouer(Chaine(90997));
    if (!ecoute_.listen(QHostAddress::LocalHost, 0))
        return echouer(Chaine(90996) + utf8VersCp1252(ecoute_.errorString().toStdString()));
    // This exact string, trailing slash included, is sent in both the authorization request and
    // the code exchange.
    adresseRetour_ = QStringLiteral("http://127.0.0.1:%1/").arg(ecoute_.serverPort());
    verificateur_ = TexteAleatoire(64);
    etat_ = TexteAleatoire(32);
    delai_.start(DelaiSecondes * 1000);
    // The delay is already running here; `terminer` stops it through `Annuler`.
    if (!OuvrirNavigateur || !OuvrirNavigateur(adresseAutorisation())) echouer(Chaine(90998));
}

void FluxAutorisation::Annuler() {
    // Open connections stay open, but their next read sees `enCours_` false and is aborted.
    enCours_ = false;
    delai_.stop();
    ecoute_.close();
}

QUrl FluxAutorisation::adresseAutorisation() const {
    QUrl adresse(q(adresses_.Autorisation));
    QUrlQuery parametres(adresse);
    parametres.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    parametres.addQueryItem(QStringLiteral("client_id"), q(adresses_.Client));
    parametres.addQueryItem(QStringLiteral("redirect_uri"), adresseRetour_);
    parametres.addQueryItem(QStringLiteral("scope"), q(adresses_.Portees));
    parametres.addQueryItem(QStringLiteral("code_challenge"), q(DefiPkce(verificateur_)));
    parametres.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    parametres.addQueryItem(QStringLiteral("state"), q(etat_));
    if (!indiceCompte_.empty())
        parametres.addQueryItem(QStringLiteral("login_hint"), q(cp1252VersUtf8(indiceCompte_)));
    // Demande un jeton de rafraîchissement aux serveurs qui ne le donnent qu'ainsi.
    parametres.addQueryItem(QStringLiteral("access_type"), QStringLiteral("offline"));
    parametres.addQueryItem(QStringLiteral("prompt"), QStringLiteral("consent"));
    // Each value is read fully decoded, then encoded with `QUrl::toPercentEncoding`, which leaves
    // only unreserved characters as they are; a scope "mail offline" becomes "mail%20offline".
    // Items already in the query of `adresses_.Autorisation` are kept.
    QUrlQuery encodee;
    for (const auto& [nom, valeur] : parametres.queryItems(QUrl::FullyDecoded))
        encodee.addQueryItem(nom, QString::fromLatin1(QUrl::toPercentEncoding(valeur)));
    adresse.setQuery(encodee);
    return adresse;
}

void FluxAutorisation::accepter() {
    // Drains every pending connection, not just one per signal.
    while (QTcpSocket* connexion = ecoute_.nextPendingConnection()) {
        connect(connexion, &QTcpSocket::disconnected, connexion, &QObject::deleteLater);
        connect(connexion, &QTcpSocket::readyRead, this, [this, connexion] { lireRequete(connexion); });
    }
}

// Une requête du navigateur : seule la ligne de requête compte ; une requête démesurée est
// refusée sans terminer le flux.
void FluxAutorisation::lireRequete(QTcpSocket* connexion) {
    if (!enCours_) return connexion->abort();
    // Refuses the request but leaves the flow running, so a later valid request can still arrive.
    if (connexion->bytesAvailable() > kTailleMaxRequete) return repondre(connexion, "431 Too Large", {});
    // `peek` leaves the bytes in the socket, so a request split across several `readyRead` signals
    // builds up until the blank line arrives.
    const QByteArray recu = connexion->peek(kTailleMaxRequete);
    if (!recu.contains("\r\n\r\n")) return;
    connexion->readAll();
    // For "GET /?code=abc&state=xyz HTTP/1.1", `mots[1]` is "/?code=abc&state=xyz".
    const QList<QByteArray> mots = recu.left(recu.indexOf("\r\n")).split(' ');
    if (mots.size() < 2 || mots[0] != "GET") return repondre(connexion, "405 Method Not Allowed", {});
    // `chopped(1)` drops the trailing slash of the return address, so the request target rebuilds
    // a full URL; "/favicon.ico" gets a 404.
    const QUrl adresse(adresseRetour_.chopped(1) + QString::fromLatin1(mots[1]));
    if (adresse.path() != QStringLiteral("/")) return repondre(connexion, "404 Not Found", {});
    const QByteArray page = ChaineQ(90999).toHtmlEscaped().toUtf8();
    repondre(connexion, "200 OK", "<!DOCTYPE html><html><body><p>" + page + "</p></body></html>");
    // La suite (échange du code, avec sa propre boucle d'attente, puis la fin du flux) ne se fait
    // pas pendant que la connexion signale sa lecture : fermée entre-temps par le navigateur, elle
    // serait libérée sous ses propres pieds.
    QTimer::singleShot(0, this, [this, adresse] { traiterRetour(adresse); });
}

void FluxAutorisation::traiterRetour(const QUrl& adresse) {
    // Un second retour du navigateur, une fois le code reçu ou le flux fini, est sans effet.
    if (!enCours_ || !ecoute_.isListening()) return;
    const QUrlQuery parametres(adresse);
    const auto valeur = [&parametres](const char* nom) {
        return parametres.queryItemValue(QLatin1String(nom), QUrl::FullyDecoded).toStdString();
    };
    // Checked first, so even an error response carrying the wrong state fails with the state
    // message.
    if (valeur("state") != etat_) return echouer(Chaine(90993));
    const std::string erreur = valeur("error");
    if (!erreur.empty()) {
        std::string raison =
            erreur + (valeur("error_description").empty() ? "" : " : " + valeur("error_description"));
        // The reason is limited to 200 UTF-8 bytes before conversion.
        if (raison.size() > 200) raison.resize(200);
        return echouer(Chaine(90992) + utf8VersCp1252(raison));
    }
    const std::string code = valeur("code");
    if (code.empty()) return echouer(Chaine(90992));
    // Plus rien n'est attendu du navigateur : l'échange du code a son propre délai.
    delai_.stop();
    ecoute_.close();
    // `demande_` can run an event loop, during which the flow may be destroyed or cancelled;
    // `garde` becomes null in the first case.
    QPointer<FluxAutorisation> garde(this);
    std::vector<std::pair<const char*, std::string>> champs = {{"grant_type", "authorization_code"},
                                                               {"code", code},
                                                               {"redirect_uri", adresseRetour_.toStdString()},
                                                               {"client_id", adresses_.Client}};
    // The client secret is sent only when one is configured.
    if (!adresses_.Secret.empty()) champs.emplace_back("client_secret", adresses_.Secret);
    champs.emplace_back("code_verifier", verificateur_);
    const ReponseJeton jetons = demande_(adresses_.Jeton, formulaire(champs));
    if (!garde || !enCours_) return;
    // A response without an access token counts as a failure, with the exchange error appended.
    if (jetons.acces.empty()) return echouer(Chaine(90995) + jetons.erreur);
    ResultatAutorisation resultat;
    resultat.Reussi = true;
    resultat.Jetons = jetons;
    terminer(std::move(resultat));
}

void FluxAutorisation::echouer(std::string erreur) {
    ResultatAutorisation resultat;
    resultat.Erreur = std::move(erreur);
    terminer(std::move(resultat));
}

void FluxAutorisation::terminer(ResultatAutorisation resultat) {
    if (!enCours_) return;
    // `enCours_` is cleared before `SurFin` runs, so a later delay expiry, browser request or
    // `echouer` does nothing.
    Annuler();
    if (SurFin) SurFin(resultat);
}
