#include "ConnexionBoite.h"

#include "ClientPop3.h"

bool ConnecterBoite(ContexteMoteur& contexte, const QPointer<ClientPop3>& client) {
    if (!client) return false;
    const structBoite* boite = contexte.boites.BoiteDeLigne(contexte.boites.LigneDeClient(client.data()));
    if (boite && boite->Apop) {
        if (client->ConnectSync() && client) client->ApopSync();
    } else {
        client->OpenSync();
    }
    return client && client->Connected();
}
