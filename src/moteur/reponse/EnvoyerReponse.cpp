#include "EnvoyerReponse.h"

#include "donnees/Chaines.h"
#include "moteur/entete/Adresses.h"
#include "moteur/smtp/ClientSmtp.h"
#include "moteur/smtp/OuvertureSmtp.h"

ReponseAEnvoyer PreparerReponse(const std::string& pendant, const std::string& expediteur, const std::string& champA,
                                const std::string& champCc, const std::string& sujet, const std::string& spamTexte,
                                const std::string& adresseSpecifique) {
    ReponseAEnvoyer r;
    // An empty code is read as 'o'. Any first letter other than 's' or 'v' also ends in the
    // Postmaster branch.
    const char reponse = pendant.empty() ? 'o' : pendant[0];
    const std::string reception = ExtraireAdresse(champA);
    if (reponse == 's') r.Expediteur = adresseSpecifique;
    else if (reponse == 'v') r.Expediteur = reception;
    else r.Expediteur = reception.empty() ? "Postmaster" : "Postmaster@" + DomaineAdresse(reception);
    r.Sujet = "Re:" + sujet;
    r.Corps = spamTexte;
    // A one-letter code has no inclusion letter, so the body is only the spam text. With 'x', both
    // the To and the Cc fields are appended, each after its own label string.
    const char inclure = pendant.size() >= 2 ? pendant[1] : ' ';
    if (inclure == 'a' || inclure == 'x') r.Corps += Chaine(90210) + champA;
    if (inclure == 'c' || inclure == 'x') r.Corps += Chaine(90211) + champCc;
    // The envelope recipient is the address extracted from the rejected message's sender field,
    // not the raw field.
    r.Destinataire = ExtraireAdresse(expediteur);
    return r;
}

void EnvoyerReponse(ContexteMoteur& contexte, const std::string& pendant, const std::string& expediteur,
                    const std::string& champA, const std::string& champCc, const std::string& sujet) {
    const ParametresGlobaux& p = contexte.etat.Parametres;
    const ReponseAEnvoyer r = PreparerReponse(pendant, expediteur, champA, champCc, sujet, p.SpamTexte, p.SMTPExped);
    ClientSmtp client;
    client.Host = p.SMTPServeur;
    // A positive PortReponseSmtp wins. Otherwise PortSMTP equal to 1 gives "587", and any other
    // value gives "25".
    client.Port = contexte.etat.PortReponseSmtp > 0 ? std::to_string(contexte.etat.PortReponseSmtp)
                                                   : p.PortSMTP == 1 ? "587" : "25";
    client.Username = p.SMTPId;
    client.Password = p.SMTPMdP;
    client.Authentification = p.SMTPAuth;
    client.SslContext = &contexte.etat.ContexteSsl;
    contexte.ui.EcrireStatut(1, Chaine(90212) + expediteur);
    // Par jeton OAuth 2.0 : une autorisation perdue ne fait plus aucune demande au serveur
    // d'autorisation, et chaque réponse suivante échoue aussitôt avec la même raison.
    const bool ouvert =
        p.SMTPOAuth.Actif ? OuvrirSmtpOAuth(client, *JetonsSmtp(contexte.etat, client.Timeout)) : client.OpenSync();
    // The && chain stops at the first failed step. A failed open sends no command, and a refused
    // MAIL FROM skips RCPT TO and DATA.
    const bool envoye = ouvert && client.MailFromSync(r.Expediteur) && client.RcptToSync(r.Destinataire) &&
                        client.DataSync(ConstruireMessageSmtp(r.Expediteur, r.Sujet, r.Corps));
    // Une ouverture par jeton qui échoue se dit par sa raison (jeton refusé, autorisation perdue).
    const bool sansReponse = p.SMTPOAuth.Actif && !ouvert;
    // In the other cases the status shows LastResponse, which is the server's reply to whichever
    // step ran last, including a failed one.
    contexte.ui.EcrireStatut(2, sansReponse ? client.ErrorMessage : client.LastResponse);
    // QUIT is sent whenever the client is still connected, whether the sending succeeded or not.
    if (client.Connected()) client.QuitSync();
    // The error is raised only after QUIT, so the connection is already closed when it appears.
    if (!envoye) contexte.ui.Erreur(Chaine(90213));
}
