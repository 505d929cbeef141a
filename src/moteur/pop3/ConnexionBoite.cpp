#include "ConnexionBoite.h"

#include "ClientPop3.h"
#include "moteur/oauth/CoffreJetons.h"
#include "moteur/oauth/JetonRemplace.h"
#include "moteur/oauth/JetonsOAuth.h"

#include <memory>

namespace {

// Par jeton d'accès : un jeton refusé par le serveur POP3 est renouvelé une fois, puis essayé
// sur une nouvelle connexion. Sans jeton (autorisation perdue, serveur d'autorisation
// injoignable), rien n'est envoyé au serveur POP3 et la raison devient l'erreur du client.
bool connecterOAuth(const QPointer<ClientPop3>& client) {
    const std::shared_ptr<JetonsOAuth> jetons = client->Jetons;
    for (int essai = 0; essai < 2; ++essai) {
        const std::string jeton = jetons->Acces(essai > 0);
        if (!client) return false;
        if (jeton.empty()) {
            client->ErrorMessage = jetons->Erreur();
            return false;
        }
        if (!client->ConnectSync() || !client) return false;
        if (client->AuthOAuthSync(jeton)) return client && client->Connected();
        if (!client || !client->RefusJeton) return false;
    }
    return false;
}

// Un jeton de rafraîchissement remplacé par le serveur est gardé là où était celui de la boîte,
// sous le nom qu'elle porte au moment de la connexion.
void brancherGardeJetons(ContexteMoteur& contexte, const QPointer<ClientPop3>& client) {
    const int ligne = contexte.boites.LigneDeClient(client.data());
    if (ligne < 0) return;
    const std::string section = contexte.boites.Ligne(ligne).Caption();
    EtatProgramme& etat = contexte.etat;
    client->Jetons->SurNouveauRafraichissement = [&etat, client, section](const std::string& jeton) {
        if (!client) return;
        GarderJetonRemplace(
            client->OAuth, jeton,
            {etat.CheminParametres, section, "", EntreeCoffreBoite(section), etat.MotDePasseDemarrage});
    };
}

} // namespace

bool ConnecterBoite(ContexteMoteur& contexte, const QPointer<ClientPop3>& client) {
    if (!client) return false;
    if (client->Jetons) {
        brancherGardeJetons(contexte, client);
        return connecterOAuth(client);
    }
    const structBoite* boite = contexte.boites.BoiteDeLigne(contexte.boites.LigneDeClient(client.data()));
    if (boite && boite->Apop) {
        if (client->ConnectSync() && client) client->ApopSync();
    } else {
        client->OpenSync();
    }
    return client && client->Connected();
}

std::string JetonGardeDansFichier(const ClientPop3& client) {
    if (!client.OAuth.RafraichissementDansFichier) return {};
    if (client.Jetons && !client.Jetons->Rafraichissement().empty()) return client.Jetons->Rafraichissement();
    return client.OAuth.Rafraichissement;
}
