#include "OuvertureSmtp.h"

#include "donnees/Chaines.h"
#include "moteur/contexte/EtatProgramme.h"
#include "moteur/oauth/CoffreJetons.h"
#include "moteur/oauth/JetonRemplace.h"
#include "moteur/oauth/JetonsOAuth.h"
#include "moteur/oauth/RequeteJeton.h"

bool OuvrirSmtpOAuth(ClientSmtp& client, JetonsOAuth& jetons) {
    client.Authentification = true;
    for (int essai = 0; essai < 2; ++essai) {
        client.JetonAcces = jetons.Acces(essai > 0);
        if (client.JetonAcces.empty()) {
            client.ErrorMessage = jetons.AutorisationPerdue() ? Chaine(91021) : jetons.Erreur();
            return false;
        }
        if (client.OpenSync()) return true;
        if (!client.RefusJeton) return false;
    }
    return false;
}

std::shared_ptr<JetonsOAuth> JetonsSmtp(EtatProgramme& etat, int delaiSecondes) {
    if (!etat.JetonsSmtp) {
        ReglagesOAuth reglages = etat.Parametres.SMTPOAuth;
        // Un jeton déjà en mémoire (autorisation du panneau pas encore enregistrée) l'emporte.
        if (reglages.Rafraichissement.empty()) RetrouverRafraichissement(reglages, EntreeCoffreSmtp());
        etat.JetonsSmtp = CreerJetonsOAuth(reglages, delaiSecondes);
        // Un jeton de rafraîchissement remplacé par le serveur est gardé comme le précédent (dans
        // le fichier, brouillé et masqué comme les mots de passe des boîtes).
        etat.JetonsSmtp->SurNouveauRafraichissement = [&etat](const std::string& jeton) {
            GarderJetonRemplace(etat.Parametres.SMTPOAuth, jeton,
                                {etat.CheminParametres, kSectionGlobale, "SMTP", EntreeCoffreSmtp(),
                                 etat.MotDePasseDemarrage});
        };
    }
    return etat.JetonsSmtp;
}
