/*
 * Keeps an OAuth access token in memory and refreshes it by posting a refresh_token form through
 * the injected request function. Acces returns the cached token while the injected clock is still
 * more than kMargeSecondes before its expiry. Otherwise it calls renouveler, which passes a
 * successful reply to Recevoir. Recevoir stores the token and its expiry, and when the server
 * sends a different refresh token it keeps it and fires SurNouveauRafraichissement. A lost
 * authorisation latches perdue_, so no further request is sent until Recevoir clears it.
 */
#include "JetonsOAuth.h"

#include "donnees/Chaines.h"

#include <QByteArray>
#include <utility>

namespace {

// Durée supposée d'un jeton d'accès dont le serveur ne dit pas la durée de vie.
constexpr long long kDureeParDefaut = 3600;

std::string encoder(const std::string& valeur) {
    return QByteArray::fromStdString(valeur).toPercentEncoding().toStdString();
}

} // namespace

std::string FormulaireRafraichissement(const std::string& rafraichissement, const std::string& client,
                                       const std::string& secret) {
    // Each value is percent-encoded, and client_id and client_secret are appended only when
    // non-empty; refresh token "a b" with client "c" and no secret gives
    // "grant_type=refresh_token&refresh_token=a%20b&client_id=c".
    std::string formulaire = "grant_type=refresh_token&refresh_token=" + encoder(rafraichissement);
    if (!client.empty()) formulaire += "&client_id=" + encoder(client);
    if (!secret.empty()) formulaire += "&client_secret=" + encoder(secret);
    return formulaire;
}

JetonsOAuth::JetonsOAuth(std::string adresseJeton, std::string client, std::string secret,
                         std::string rafraichissement, DemandeJeton demande,
                         std::function<long long()> horloge)
    : adresseJeton_(std::move(adresseJeton)), client_(std::move(client)), secret_(std::move(secret)),
      rafraichissement_(std::move(rafraichissement)), demande_(std::move(demande)),
      horloge_(std::move(horloge)) {}

std::string JetonsOAuth::Acces(bool renouveler) {
    // Valid means a token is held and now + 60 is still before the expiry: with echeance_ at 1000,
    // the cached token is reused up to clock 939 and refreshed from 940.
    const bool valable = !acces_.empty() && horloge_() + kMargeSecondes < echeance_;
    if (valable && !renouveler) return acces_;
    // Cleared before the attempt, so a failed refresh leaves no stale token for the next call.
    acces_.clear();
    if (!this->renouveler()) return {};
    return acces_;
}

bool JetonsOAuth::renouveler() {
    // Once the authorisation is lost, or when there is no refresh token at all, nothing is sent to
    // the server; the two cases set different error texts.
    if (perdue_ || rafraichissement_.empty()) {
        perdue_ = true;
        erreur_ = Chaine(rafraichissement_.empty() ? 90990 : 90985);
        return false;
    }
    const ReponseJeton reponse =
        demande_(adresseJeton_, FormulaireRafraichissement(rafraichissement_, client_, secret_));
    if (reponse.autorisationPerdue) {
        perdue_ = true;
        erreur_ = Chaine(90985);
        return false;
    }
    // A plain failure such as a network error, timeout or bad reply leaves perdue_ as it was, so
    // the next call tries again.
    if (reponse.acces.empty()) {
        erreur_ = Chaine(90986) + reponse.erreur;
        return false;
    }
    Recevoir(reponse);
    return true;
}

void JetonsOAuth::Recevoir(const ReponseJeton& reponse) {
    acces_ = reponse.acces;
    // An expires_in of 0 or less means an unknown lifetime and counts as 3600 seconds.
    echeance_ = horloge_() + (reponse.expireDans > 0 ? reponse.expireDans : kDureeParDefaut);
    erreur_.clear();
    perdue_ = false;
    if (!reponse.rafraichissement.empty() && reponse.rafraichissement != rafraichissement_) {
        rafraichissement_ = reponse.rafraichissement;
        if (SurNouveauRafraichissement) SurNouveauRafraichissement(rafraichissement_);
    }
}
