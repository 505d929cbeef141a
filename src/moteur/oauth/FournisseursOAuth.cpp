/*
 * Maps the provider names shown in the windows to ranks and back, checks what the user typed for
 * an OAuth setup, and turns the settings into the endpoints, scopes and client credentials for a
 * token request. AdressesDe takes endpoints and scopes from a built-in table for "google" and
 * "microsoft" and from the settings for any other name. The client id and secret always come from
 * the settings. VerifierSaisieOAuth checks the client id first and checks the two endpoints only
 * for a custom provider.
 */
#include "FournisseursOAuth.h"

#include <QString>
#include <QUrl>
#include <algorithm>
#include <iterator>

namespace {

bool adresseAcceptable(const std::string& texte) {
    const QUrl adresse(QString::fromStdString(texte), QUrl::StrictMode);
    if (!adresse.isValid() || adresse.host().isEmpty()) return false;
    if (adresse.scheme() == QStringLiteral("https")) return true;
    return adresse.scheme() == QStringLiteral("http") && adresse.host() == QStringLiteral("127.0.0.1");
}

} // namespace

int IndexFournisseur(const std::string& fournisseur) {
    const auto trouve = std::find_if(std::begin(kFournisseursOAuth), std::end(kFournisseursOAuth),
                                     [&fournisseur](const char* nom) { return fournisseur == nom; });
    // An unknown or empty name falls back to rank 0, which is "google".
    return trouve == std::end(kFournisseursOAuth) ? 0
                                                  : static_cast<int>(trouve - std::begin(kFournisseursOAuth));
}

const char* NomFournisseur(int index) {
    // Out-of-range ranks are clamped, so -1 gives "google" and 7 gives "perso" instead of reading
    // past the array.
    return kFournisseursOAuth[std::clamp(index, 0, kFournisseurPerso)];
}

FauteSaisieOAuth VerifierSaisieOAuth(const std::string& client, bool perso, const std::string& autorisation,
                                     const std::string& jeton) {
    // The client id is checked first, so an empty id is reported even when the custom endpoints
    // are also wrong; presets skip the endpoint checks entirely.
    if (client.empty()) return FauteSaisieOAuth::Client;
    if (!perso) return FauteSaisieOAuth::Aucune;
    if (!adresseAcceptable(autorisation)) return FauteSaisieOAuth::Autorisation;
    if (!adresseAcceptable(jeton)) return FauteSaisieOAuth::Jeton;
    return FauteSaisieOAuth::Aucune;
}

AdressesOAuth AdressesDe(const ReglagesOAuth& reglages) {
    AdressesOAuth a;
    // « openid » et « email » (« profile » chez Microsoft) font joindre un jeton d'identité à la
    // réponse : il nomme le compte autorisé, que les fenêtres montrent.
    if (reglages.Fournisseur == "google") {
        a.Autorisation = "https://accounts.google.com/o/oauth2/v2/auth";
        a.Jeton = "https://oauth2.googleapis.com/token";
        a.Portees = "https://mail.google.com/ openid email";
    } else if (reglages.Fournisseur == "microsoft") {
        a.Autorisation = "https://login.microsoftonline.com/common/oauth2/v2.0/authorize";
        a.Jeton = "https://login.microsoftonline.com/common/oauth2/v2.0/token";
        a.Portees = "https://outlook.office.com/POP.AccessAsUser.All https://outlook.office.com/SMTP.Send "
                    "offline_access openid email profile";
    } else {
        a.Autorisation = reglages.Autorisation;
        a.Jeton = reglages.Jeton;
        a.Portees = reglages.Portees;
    }
    // Aucun identifiant public n'est fourni : celui des réglages sert pour tous.
    a.Client = reglages.Client;
    a.Secret = reglages.Secret;
    return a;
}
