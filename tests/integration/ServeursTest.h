#pragma once
// Accès aux serveurs de test lancés sur la boucle locale par scripts/test.
#include <QString>
#include <string>
#include <vector>

namespace ServeursTest {

// Faux quand les serveurs ne sont pas lancés (les tests concernés sont alors ignorés).
bool Disponibles();
int PortPop3();
int PortPop3s();
QString FichierCa();      // autorité qui a signé le certificat du serveur
QString FichierAutreCa(); // autorité sans rapport

// Compte "uNN" (1..99), mot de passe "mdp-uNN" ; le compte "apop" a le mot de passe "mdp-apop".
std::string Utilisateur(int numero);
std::string MotDePasse(const std::string& utilisateur);
// Comptes dont le mot de passe (octets Windows-1252) se brouille en commençant par CR, LF, "."
// ou NUL : ocr, olf, opt, onul.
std::vector<std::string> UtilisateursOctets();

// Boîte du compte : vide, ou garnie de messages (fichiers déposés dans Maildir/new).
void ViderBoite(const std::string& utilisateur);
// Dépose un message ; rend son nom de fichier (sans le suffixe d'état que le serveur ajoute).
std::string DeposerMessage(const std::string& utilisateur, const std::string& sujet, int taillePlus = 0);
// Dépose un message tel quel (en-têtes et corps, lignes terminées par CR LF).
std::string DeposerBrut(const std::string& utilisateur, const std::string& contenu);
// Retire du serveur, comme un autre client, le message déposé sous ce nom.
void RetirerMessage(const std::string& utilisateur, const std::string& nom);
// Le message déposé sous ce nom est encore dans Maildir/new (aucune session ne l'a vu), ou dans
// Maildir/cur (vu par une session ; le serveur ajoute un suffixe d'état au nom).
bool DansNew(const std::string& utilisateur, const std::string& nom);
bool DansCur(const std::string& utilisateur, const std::string& nom);

// Serveur DNS de test (MX de example.test, pref100.test, deux.test ; sansmx.test sans MX).
std::string ServeurDns();
int PortSmtp();

// Un message reçu par le serveur SMTP de test : enveloppe et texte brut.
struct MessageSmtp {
    std::string expediteur;
    std::vector<std::string> destinataires;
    std::string texte;
};
// Les messages reçus dont un destinataire de l'enveloppe est `destinataire`, dans l'ordre d'arrivée.
std::vector<MessageSmtp> MessagesSmtpPour(const std::string& destinataire);

// Serveurs OAuth 2.0 d'essai : serveur d'autorisation, Dovecot à authentification par jeton
// (XOAUTH2 et OAUTHBEARER, ou OAUTHBEARER seul) et SMTP à authentification par jeton. Faux quand
// ils ne sont pas lancés (les tests concernés sont alors ignorés).
bool OAuthDisponible();
int PortPop3OAuth();
int PortPop3BearerSeul();
int PortSmtpOAuth();
std::string AdresseAutorisation(); // "http://127.0.0.1:PORT"
// Compte "oNN" (1..20) des instances OAuth ; ses messages se déposent comme ceux des "uNN".
std::string CompteOAuth(int numero);
// Ce que ferait l'utilisateur dans son navigateur (code d'autorisation avec PKCE) puis
// l'échange du code : le jeton de rafraîchissement du compte, vide en cas d'échec ; le jeton
// d'accès est rendu dans `acces` quand il est demandé.
std::string AutoriserCompte(const std::string& compte, const std::string& client,
                            std::string* acces = nullptr);
// Commande d'essai du serveur d'autorisation, par exemple "expirer?compte=o05".
bool CommandeAutorisation(const std::string& commande);
// Requêtes reçues par /token pour ce compte avec ce grant_type.
int RequetesJeton(const std::string& compte, const std::string& typeDemande);

} // namespace ServeursTest
