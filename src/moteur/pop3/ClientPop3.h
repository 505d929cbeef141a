#pragma once
// Client POP3 synchrone : chaque opération attend la réponse du serveur, une erreur ou le
// délai d'attente en faisant tourner une boucle d'événements locale, de sorte que minuteurs
// et clics restent servis pendant une session.
#include "donnees/ParametresBoite.h" // ReglagesOAuth
#include "moteur/reseau/ConnexionLignes.h"

#include <QObject>
#include <QSslConfiguration>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class JetonsOAuth;

namespace sasl {
enum class MecanismeOAuth;
}

class ClientPop3 : public QObject {
    Q_OBJECT
public:
    explicit ClientPop3(QObject* parent = nullptr, FabriqueTransport fabrique = {});
    ~ClientPop3() override;

    // Réglages (textes en octets Windows-1252).
    std::string Host;
    std::string Port = "110"; // en texte décimal
    std::string UserName;
    std::string Password;
    int Timeout = 15;          // secondes d'attente sans rien recevoir
    bool SslImplicite = false; // TLS dès la connexion
    // STLS après l'accueil, sur une connexion ouverte en clair : ConnectSync échoue (sans que
    // rien d'autre parte) quand le serveur ne l'offre pas ou que le passage en TLS échoue.
    bool Stls = false;
    // Authentification OAuth 2.0 de la boîte : ses réglages et ses jetons ; Jetons nul pour
    // l'authentification par mot de passe.
    ReglagesOAuth OAuth;
    std::shared_ptr<JetonsOAuth> Jetons;
    // Contexte TLS partagé du programme (autorités de confiance) ; nul sans TLS.
    const QSslConfiguration* SslContext = nullptr;

    // Résultats.
    std::string ErrorMessage; // vide quand la dernière opération a réussi
    int MsgCount = 0;         // après StatSync
    int MsgNum = 0;           // numéro de message, argument des opérations
    std::string MsgUidl;      // après UidlSync
    long long MsgSize = 0;    // après ListSync
    int MsgLines = 0;         // nombre de lignes de corps pour TopSync
    std::string LastResponse; // dernière ligne reçue (sans CR LF)
    // Appelé pour chaque ligne d'une réponse multiligne (TOP, RETR), LastResponse tenant la ligne.
    std::function<void()> OnMessageLine;

    bool Connected() const;
    // Une session tient le client (de sa préparation à la fin de QUIT), ou une connexion est en
    // cours, de la demande (résolution du nom, TCP, TLS, accueil) jusqu'à sa fermeture : la boîte
    // ne doit alors être ni modifiée, ni supprimée, ni interrogée une seconde fois.
    bool Occupe() const;
    // Posé par la session d'interrogation pendant toute sa durée.
    bool SessionEnCours = false;

    bool ConnectSync(); // connexion, TLS éventuel, accueil du serveur, puis STLS si demandé
    bool ApopSync();    // APOP avec l'horodatage de l'accueil
    bool OpenSync();    // ConnectSync puis USER et PASS
    // AUTH (SASL) par jeton d'accès OAuth 2.0 après ConnectSync : OAUTHBEARER quand CAPA
    // l'annonce, XOAUTH2 sinon. En cas d'échec, la session est abandonnée ; RefusJeton dit
    // alors si c'est le serveur qui a refusé le jeton (un jeton renouvelé peut être essayé
    // sur une nouvelle connexion).
    bool AuthOAuthSync(const std::string& jetonAcces);
    bool RefusJeton = false;
    bool StatSync();
    bool UidlSync(); // identifiant du message MsgNum
    bool TopSync();  // TOP MsgNum MsgLines
    bool ListSync(); // taille du message MsgNum
    bool DeleSync();
    bool RetrSync();
    bool QuitSync();
    void AbortSync(); // ferme la connexion sur-le-champ ; l'opération en attente échoue

    // Demandes anticipées (le serveur annonce PIPELINING). PipeliningSync demande CAPA une fois
    // par connexion et dit si le serveur accepte plusieurs commandes sans attendre leurs
    // réponses. AnnoncerTop envoie d'un coup, pour chaque numéro, « UIDL n » puis « TOP n
    // MsgLines » ; TopSync lit ensuite ces réponses dans l'ordre, chacune contrôlée par
    // l'identifiant qui la précède. Toute autre commande attend d'abord les réponses déjà
    // demandées (gardées en mémoire, dans la limite d'une réponse).
    bool PipeliningSync();
    // Capacités annoncées par CAPA, demandées une fois par connexion (et de nouveau après STLS) ;
    // vide quand le serveur refuse CAPA. Faux quand la connexion est perdue.
    bool CapaSync();
    const std::vector<std::string>& Capacites() const;
    // La connexion en cours est chiffrée (TLS implicite ou STLS).
    bool Chiffre() const;
    bool AnnoncerTop(const std::vector<int>& numeros);
    int TopAnnonces() const;
    // Identifiant du message tiré de la liste UIDL déjà lue sur cette connexion ; vide sinon.
    std::string UidlConnu(int numero) const;

    // Nombre de commandes envoyées au serveur depuis la création du client.
    long long CommandesEnvoyees() const { return connexion_.commandesEnvoyees(); }

    // Taille maximale acceptée d'une ligne reçue et d'une réponse multiligne.
    static constexpr std::size_t kLongueurMaxLigne = 64 * 1024;
    static constexpr std::size_t kTailleMaxReponse = 64 * 1024 * 1024;

private:
    struct Etat;
    struct Liste;
    struct Anticipation;

    // Déroulement d'une opération.
    bool debuterOperation(bool numeroRequis);
    bool echouer(const std::string& message);
    bool envoyer(const std::string& commande);
    bool lireLigne(std::string& ligne);
    bool echanger(const std::string& commande, std::string& ligne);
    bool conclure(const std::string& ligne);
    bool authentifier(const std::string& commande);
    void abandonnerSession();
    bool lireMessage(const std::string& commande);
    bool lireCorps(const std::function<void(const std::string&)>& parLigne);
    bool consulterListe(Liste& liste, const std::string& commande, std::string& valeur);
    bool chargerListe(Liste& liste, const std::string& commande);
    void oublierSession();
    bool passerEnTls();
    bool envoyerReponseSasl(const std::string& commande, const std::string& reponse);
    bool conclureRefusSasl(sasl::MecanismeOAuth mecanisme, const std::string& defi);
    // Demandes anticipées.
    bool lireTopAnnonce();
    bool lireUidlAnnonce(int numero, std::string& refus);
    bool lireTopSuivant(const std::function<void(const std::string&)>& parLigne, std::string& refus);
    bool attendreAnnonces();
    bool rejouerTop();
    bool desynchronise(const std::string& ligne);

    std::unique_ptr<Etat> etat_; // accueil et listes de la connexion en cours
    ConnexionLignes connexion_;
};
