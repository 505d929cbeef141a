/*
 * Sends a form to a token endpoint with Qt networking and turns the JSON reply into a
 * ReponseJeton. DemandeJetonHttp returns a blocking callable that runs a local event loop until
 * the reply ends, the idle timer fires or the body grows past kTailleMaxReponseJeton. It then
 * passes the status and body to LireReponseJeton. LireReponseJeton separates oversized bodies,
 * non-JSON bodies, server errors (marking invalid_grant as a lost authorisation) and successes,
 * whose access token must be printable. CreerJetonsOAuth builds a JetonsOAuth from the endpoint
 * given by AdressesDe and a steady clock counted in seconds.
 */
#include "RequeteJeton.h"

#include "FournisseursOAuth.h"

#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <chrono>

namespace {

// A missing or non-string value yields an empty string.
std::string texte(const QJsonObject& objet, const char* cle) {
    return objet.value(QLatin1String(cle)).toString().toStdString();
}

// Texte d'erreur du serveur pour la ligne d'état : « error » et sa description, bornés.
std::string raisonDuServeur(const QJsonObject& objet, int statutHttp) {
    // Joins error and error_description with " : " and falls back to "HTTP <status>" when both are
    // empty. It keeps at most 200 bytes and turns control bytes into spaces before the
    // Windows-1252 conversion; error "invalid_grant" with description "Token expired" gives
    // "invalid_grant : Token expired".
    std::string raison = texte(objet, "error");
    const std::string description = texte(objet, "error_description");
    if (!description.empty()) raison += (raison.empty() ? "" : " : ") + description;
    if (raison.empty()) raison = "HTTP " + std::to_string(statutHttp);
    if (raison.size() > 200) raison.resize(200);
    for (char& c : raison)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return Chaine(90991) + utf8VersCp1252(raison);
}

// Le compte nommé par la charge (JSON en base64url) de l'id_token, sans vérifier sa signature :
// il ne sert qu'à montrer quel compte a été autorisé.
std::string compteDuJetonIdentite(const std::string& idToken) {
    // The token has the form header.payload.signature, and the payload is the text between the
    // first two dots; with fewer than two dots there is no account.
    const std::size_t debut = idToken.find('.');
    const std::size_t fin = debut == std::string::npos ? debut : idToken.find('.', debut + 1);
    if (fin == std::string::npos) return {};
    const auto charge =
        QByteArray::fromBase64Encoding(QByteArray::fromStdString(idToken.substr(debut + 1, fin - debut - 1)),
                                       QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    // Invalid base64url gives no account; a payload that is not a JSON object gives an empty
    // object, so every lookup below comes back empty.
    if (!charge) return {};
    const QJsonObject objet = QJsonDocument::fromJson(charge.decoded).object();
    // The first usable claim wins, in the order email, preferred_username, upn; values over 320
    // bytes or holding control bytes are skipped.
    for (const char* cle : {"email", "preferred_username", "upn"}) {
        std::string compte = texte(objet, cle);
        if (compte.empty() || compte.size() > 320) continue;
        if (std::any_of(compte.begin(), compte.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
            continue;
        return utf8VersCp1252(compte);
    }
    return {};
}

} // namespace

ReponseJeton LireReponseJeton(int statutHttp, const QByteArray& corps) {
    ReponseJeton reponse;
    // The size check comes first, so an oversized body is never parsed.
    if (corps.size() > kTailleMaxReponseJeton) {
        reponse.erreur = Chaine(90988);
        return reponse;
    }
    const QJsonDocument document = QJsonDocument::fromJson(corps);
    if (!document.isObject()) {
        // A non-JSON body counts as a server error when the status is 400 or above, and otherwise
        // as an unreadable success reply.
        reponse.erreur = statutHttp >= 400 ? raisonDuServeur({}, statutHttp) : Chaine(90987);
        return reponse;
    }
    const QJsonObject objet = document.object();
    if (statutHttp >= 400 || objet.contains(QLatin1String("error"))) {
        // Only the exact error "invalid_grant" marks the authorisation as lost; JetonsOAuth keeps
        // retrying after any other error code.
        reponse.autorisationPerdue = texte(objet, "error") == "invalid_grant";
        reponse.erreur = raisonDuServeur(objet, statutHttp);
        return reponse;
    }
    reponse.acces = texte(objet, "access_token");
    reponse.rafraichissement = texte(objet, "refresh_token");
    reponse.compte = compteDuJetonIdentite(texte(objet, "id_token"));
    const QJsonValue duree = objet.value(QLatin1String("expires_in"));
    // expires_in is read whether it arrives as a number or as a string such as "3600"; a missing
    // value gives 0, which JetonsOAuth treats as unknown.
    reponse.expireDans =
        duree.isString() ? duree.toString().toLongLong() : static_cast<long long>(duree.toDouble());
    // Un jeton doit tenir sur une ligne de commande et rester imprimable.
    const bool lisible =
        std::all_of(reponse.acces.begin(), reponse.acces.end(), [](char c) { return c > 0x20 && c < 0x7F; });
    // A rejected access token is cleared, so callers see the failure through the empty token,
    // while the refresh token, lifetime and account stay filled.
    if (reponse.acces.empty() || !lisible || reponse.acces.size() > 16 * 1024) {
        reponse.acces.clear();
        reponse.erreur = Chaine(90987);
    }
    return reponse;
}

DemandeJeton DemandeJetonHttp(int delaiSecondes) {
    return [delaiSecondes](const std::string& adresse, const std::string& formulaire) {
        // Each call builds its own network manager and event loop on the stack, so the call blocks
        // its thread until it returns.
        QNetworkAccessManager reseau;
        QNetworkRequest requete(QUrl(QString::fromStdString(adresse)));
        requete.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("application/x-www-form-urlencoded"));
        requete.setRawHeader("Accept", "application/json");
        // Redirects are not followed: a 3xx reply reaches LireReponseJeton with its own status.
        requete.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* reponse = reseau.post(requete, QByteArray::fromStdString(formulaire));
        QByteArray corps;
        bool tropGrand = false;
        QEventLoop boucle;
        QTimer delai;
        delai.setSingleShot(true);
        // The timer measures idle time, not the total: with 30 seconds, a reply that sends a chunk
        // every 20 seconds is never cut.
        delai.setInterval(delaiSecondes * 1000);
        // Le délai repart à chaque arrivée : un serveur lent mais vivant n'est pas coupé.
        QObject::connect(reponse, &QNetworkReply::readyRead, &boucle, [&] {
            corps += reponse->readAll();
            delai.start();
            // Aborting finishes the reply, and the flag makes the size error win over the finished
            // state tested below.
            if (corps.size() > kTailleMaxReponseJeton) {
                tropGrand = true;
                reponse->abort();
            }
        });
        QObject::connect(reponse, &QNetworkReply::finished, &boucle, &QEventLoop::quit);
        QObject::connect(&delai, &QTimer::timeout, &boucle, &QEventLoop::quit);
        delai.start();
        // The loop is skipped when the reply has already finished, since finished would not fire
        // again and the loop would wait for the timer.
        if (!reponse->isFinished()) boucle.exec();
        ReponseJeton resultat;
        // The order matters: an oversized reply has also finished, so it is tested before the
        // timeout and normal cases.
        if (tropGrand) {
            resultat.erreur = Chaine(90988);
        } else if (!reponse->isFinished()) {
            reponse->abort();
            resultat.erreur = Chaine(90989);
        } else {
            // Data that arrived after the last readyRead is collected here.
            corps += reponse->readAll();
            const int statut = reponse->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // A status of 0 means no HTTP reply arrived at all, so Qt's error text is used instead
            // of a parsed body.
            if (statut == 0)
                resultat.erreur = utf8VersCp1252(reponse->errorString().toStdString());
            else
                resultat = LireReponseJeton(statut, corps);
        }
        // The reply is deleted while the manager that created it is still alive.
        delete reponse;
        return resultat;
    };
}

std::shared_ptr<JetonsOAuth> CreerJetonsOAuth(const ReglagesOAuth& reglages, int delaiSecondes) {
    const AdressesOAuth adresses = AdressesDe(reglages);
    return std::make_shared<JetonsOAuth>(
        adresses.Jeton, adresses.Client, adresses.Secret, reglages.Rafraichissement,
        DemandeJetonHttp(delaiSecondes), [] {
            // steady_clock does not jump when the wall clock changes, as JetonsOAuth expects; its
            // epoch is arbitrary, which does not matter because only differences are compared.
            const auto maintenant = std::chrono::steady_clock::now();
            return static_cast<long long>(
                std::chrono::duration_cast<std::chrono::seconds>(maintenant.time_since_epoch()).count());
        });
}
