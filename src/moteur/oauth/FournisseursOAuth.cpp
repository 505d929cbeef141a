#include "FournisseursOAuth.h"

AdressesOAuth AdressesDe(const ReglagesOAuth& reglages) {
    AdressesOAuth a;
    if (reglages.Fournisseur == "google") {
        a.Autorisation = "https://accounts.google.com/o/oauth2/v2/auth";
        a.Jeton = "https://oauth2.googleapis.com/token";
        a.Portees = "https://mail.google.com/";
    } else if (reglages.Fournisseur == "microsoft") {
        a.Autorisation = "https://login.microsoftonline.com/common/oauth2/v2.0/authorize";
        a.Jeton = "https://login.microsoftonline.com/common/oauth2/v2.0/token";
        a.Portees = "https://outlook.office.com/POP.AccessAsUser.All https://outlook.office.com/SMTP.Send "
                    "offline_access";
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
