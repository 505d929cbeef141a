#pragma once
// Téléchargement entier d'un message de la liste, en mémoire, pour l'analyse de son contenu :
// connexion sur le client de sa boîte (APOP ou USER/PASS), contrôle de l'identifiant, LIST, RETR
// suivi octet par octet et interruptible, QUIT. Rien n'est retiré du serveur.
//
// Le message est désigné par son identité (identifiant et client de sa boîte) ; sa ligne n'est
// cherchée qu'au départ, pour son numéro sur le serveur.
#include "moteur/contexte/ContexteMoteur.h"
#include "moteur/pop3/ClientPop3.h"
#include "moteur/stock/Messages.h"

#include <functional>
#include <string>

enum class EtatChargement {
    Charge,         // message reçu en entier
    Perime,         // la ligne n'est plus fidèle au serveur (identifiant changé, ligne disparue,
                    // refus du serveur)
    EchecConnexion, // connexion ou authentification impossible
    Occupe,         // le client est pris (interrogation ou connexion en cours) : rien n'a été fait
    TropGrand,      // le message dépasse la taille acceptée : rien n'est gardé
    Arrete,         // arrêté pendant le téléchargement : rien n'est gardé
    Echec           // le téléchargement a échoué (Erreur dit pourquoi) : rien n'est gardé
};

struct ResultatChargement {
    EtatChargement Etat = EtatChargement::Charge;
    std::string Brut;            // le message reçu, chaque ligne suivie de CR LF
    std::string Erreur;          // texte d'erreur du client
    long long Taille = 0;        // taille annoncée par LIST
    QPointer<ClientPop3> Client; // client de la boîte du message

    // La liste n'est plus fidèle au serveur : l'appelant prévient qu'elle va être rafraîchie puis
    // interroge de nouveau la boîte de Client. Un échec de connexion mène au même contrôle
    // d'identifiant manqué.
    bool ListeARafraichir() const {
        return Etat == EtatChargement::Perime || Etat == EtatChargement::EchecConnexion;
    }
};

class ChargementMessage {
public:
    ChargementMessage(ContexteMoteur& contexte, MessageDesigne message);

    // Taille au-delà de laquelle le message n'est pas téléchargé (celle annoncée par LIST, ou
    // atteinte pendant la réception).
    long long TailleMax = static_cast<long long>(ClientPop3::kTailleMaxReponse);
    // Juste avant RETR : la taille annoncée par LIST (0 quand LIST n'a rien donné).
    std::function<void(long long taille)> SurDebutTelechargement;
    // Pendant RETR, par pas d'au moins 64 Kio et à la fin : les octets reçus.
    std::function<void(long long recus)> SurProgression;

    ResultatChargement Executer();
    // Arrête le téléchargement en cours ; sans effet en dehors de lui.
    void Arreter();
    bool Telechargement() const { return telechargement_; }

private:
    bool connecter();
    bool identifiantConforme(int numero);
    void telecharger(int numero, ResultatChargement& resultat);
    void recevoirLigne(ResultatChargement& resultat);
    void quitter();
    std::string erreurClient() const { return client_ ? client_->ErrorMessage : std::string(); }

    ContexteMoteur& contexte_;
    const MessageDesigne message_;
    QPointer<ClientPop3> client_;
    bool telechargement_ = false;
    bool arret_ = false;     // arrêt demandé pendant RETR
    bool tropGrand_ = false; // la réception a dépassé TailleMax
    bool echecEcriture_ = false;
    std::size_t signale_ = 0; // octets reçus au dernier appel de SurProgression
};
