#include "OuvertureSmtp.h"

#include "moteur/oauth/JetonsOAuth.h"

bool OuvrirSmtpOAuth(ClientSmtp& client, JetonsOAuth& jetons) {
    client.Authentification = true;
    for (int essai = 0; essai < 2; ++essai) {
        client.JetonAcces = jetons.Acces(essai > 0);
        if (client.JetonAcces.empty()) {
            client.ErrorMessage = jetons.Erreur();
            return false;
        }
        if (client.OpenSync()) return true;
        if (!client.RefusJeton) return false;
    }
    return false;
}
