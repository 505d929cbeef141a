// Authentification POP3 par jeton d'accès OAuth 2.0 : commande AUTH avec XOAUTH2 ou
// OAUTHBEARER, réponse initiale quand elle tient sur la ligne de commande.
#include "ClientPop3.h"
#include "ClientPop3Etat.h"
#include "ReponsesPop3.h"

#include "donnees/Cp1252.h"
#include "moteur/oauth/MessagesSasl.h"

#include <QByteArray>

using namespace reponses_pop3;

namespace {

// Une ligne de commande POP3 tient en 255 octets, fin de ligne comprise : au-delà, la réponse
// initiale part sur sa propre ligne, après l'invitation « + » du serveur.
constexpr std::size_t kLongueurMaxCommande = 255 - 2;

std::string base64(const std::string& octets) {
    return QByteArray::fromStdString(octets).toBase64().toStdString();
}

// Les mécanismes de la ligne « SASL ... » de CAPA.
std::vector<std::string> mecanismesAnnonces(const std::vector<std::string>& capacites) {
    std::vector<std::string> mecanismes;
    for (const std::string& ligne : capacites) {
        const std::vector<std::string_view> mots = Mots(ligne);
        if (mots.empty() || !MotCle(mots[0], "SASL")) continue;
        for (std::size_t i = 1; i < mots.size(); ++i)
            mecanismes.emplace_back(mots[i]);
    }
    return mecanismes;
}

} // namespace

bool ClientPop3::AuthOAuthSync(const std::string& jetonAcces) {
    RefusJeton = false;
    if (!debuterOperation(false)) return false;
    if (!CapaSync()) return false;
    const sasl::MecanismeOAuth mecanisme = sasl::ChoisirMecanisme(mecanismesAnnonces(etat_->capacites));
    const std::string utilisateur = cp1252VersUtf8(UserName);
    const std::string reponse = mecanisme == sasl::MecanismeOAuth::Oauthbearer
                                    ? sasl::ReponseOauthbearer(utilisateur, Host, Port, jetonAcces)
                                    : sasl::ReponseXoauth2(utilisateur, jetonAcces);
    const std::string commande = std::string("AUTH ") + sasl::NomMecanisme(mecanisme);
    if (!envoyerReponseSasl(commande, base64(reponse))) return false;
    std::string ligne;
    if (!lireLigne(ligne)) return false;
    if (ligne.starts_with("+OK")) return true;
    if (ligne.starts_with("-ERR")) {
        RefusJeton = true;
        ErrorMessage = ligne.substr(0, 300);
        abandonnerSession();
        return false;
    }
    if (ligne.starts_with("+")) return conclureRefusSasl(mecanisme, ligne.substr(1));
    conclure(ligne);
    return false;
}

// La réponse initiale sur la ligne d'AUTH quand elle y tient, sinon après l'invitation vide.
bool ClientPop3::envoyerReponseSasl(const std::string& commande, const std::string& reponse) {
    if (commande.size() + 1 + reponse.size() <= kLongueurMaxCommande) {
        if (envoyer(commande + ' ' + reponse)) return true;
        abandonnerSession();
        return false;
    }
    std::string ligne;
    if (!envoyer(commande) || !lireLigne(ligne)) return false;
    if (!ligne.starts_with("+") || ligne.starts_with("+OK")) {
        if (ligne.starts_with("-ERR"))
            ErrorMessage = ligne.substr(0, 300);
        else
            conclure(ligne);
        abandonnerSession();
        return false;
    }
    if (envoyer(reponse)) return true;
    abandonnerSession();
    return false;
}

// Défi d'erreur : le serveur a refusé le jeton et attend la réponse qui clôt l'échange avant
// son « -ERR ». La raison lisible du défi complète la ligne d'état.
bool ClientPop3::conclureRefusSasl(sasl::MecanismeOAuth mecanisme, const std::string& defi) {
    RefusJeton = true;
    const std::string raison = sasl::ResumerDefiErreur(defi);
    std::string ligne;
    if (envoyer(base64(sasl::ReponseAuDefiErreur(mecanisme))) && lireLigne(ligne)) {
        if (ligne.starts_with("+OK")) {
            RefusJeton = false;
            return true;
        }
        ErrorMessage = ligne.starts_with("-ERR") ? ligne.substr(0, 300) : Citation(ligne);
    }
    if (!raison.empty()) ErrorMessage += " (" + raison + ")";
    abandonnerSession();
    return false;
}
