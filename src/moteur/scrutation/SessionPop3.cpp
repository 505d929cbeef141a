/*
 * Runs one POP3 session on one mailbox. It connects, sends STAT, then for each message number
 * reads UIDL, skips messages already listed, and fetches headers with TOP and the size with LIST
 * for new ones, which go to TraiterNouveauMessage. It ends with QUIT, drops this box's rows whose
 * UIDL the server no longer reported, and reports. client_ can become null during any wait, so it
 * is retested after every call that may wait. tamponEntete_ collects the TOP lines through the
 * OnMessageLine callback set in preparer. When pipelining is accepted, TOP commands for later new
 * messages are sent ahead in windows.
 */
#include "SessionPop3.h"

#include "BilanScrutation.h"
#include "TraitementMessage.h"
#include "donnees/Chaines.h"
#include "moteur/entete/ConstruireMessage.h"
#include "moteur/pop3/ClientPop3.h"
#include "moteur/pop3/ConnexionBoite.h"

#include <QCoreApplication>
#include <algorithm>

SessionPop3::SessionPop3(ContexteMoteur& contexte, ClientPop3& client, int nombreAvant)
    : contexte_(contexte), client_(&client), nombreAvant_(nombreAvant) {
    const int ligne = ligneBoite();
    // A client not found in the box list leaves label_ empty.
    if (ligne >= 0) label_ = contexte_.boites.Ligne(ligne).Caption();
}

int SessionPop3::ligneBoite() const {
    return contexte_.boites.LigneDeClient(client_.data());
}

bool SessionPop3::interruptionDemandee() const {
    return contexte_.etat.DemandeInterruption || contexte_.etat.ArretDepuisInterception;
}

namespace {

// En-têtes demandés d'avance quand le serveur le permet ; une nouvelle fenêtre part quand il
// en reste moins de la moitié à lire.
constexpr int kFenetreAnticipation = 50;

// Le client est tenu par la session du début à la fin, attentes comprises.
class TenueSession {
public:
    // The flag marks the client as busy for the whole session. The guarded pointer in the
    // destructor avoids writing to a client deleted meanwhile.
    explicit TenueSession(ClientPop3* client) : client_(client) { client_->SessionEnCours = true; }
    ~TenueSession() {
        if (client_) client_->SessionEnCours = false;
    }
    TenueSession(const TenueSession&) = delete;
    TenueSession& operator=(const TenueSession&) = delete;

private:
    QPointer<ClientPop3> client_;
};

} // namespace

void SessionPop3::Executer() {
    const TenueSession tenue(client_.data());
    preparer();
    authentifier();
    // Both a failed authentication and a client deleted during the connection take this path.
    if (!client_ || !client_->Connected()) {
        echecConnexion();
        terminer(false);
        return;
    }
    uidlSession_.clear();
    contexte_.ui.EcrireStatut(0, Chaine(1014) + label_);
    client_->MsgNum = 0;
    client_->StatSync();
    const int nombre = client_->MsgCount;
    nombre_ = nombre;
    prochainAnnonce_ = 1;
    anticipationEssayee_ = anticipationActive_ = false;
    // The interrupt button and ClientCourant are set only when there are messages. Resetting
    // DemandeInterruption keeps an earlier click from stopping this session.
    if (nombre > 0) {
        contexte_.etat.ClientCourant = client_;
        contexte_.ui.ActiverInterrompre(true, Chaine(1015) + label_);
        contexte_.etat.DemandeInterruption = false;
    }
    // A mailbox with no messages shows an empty cell rather than 0.
    contexte_.boites.ChangerColonne(ligneBoite(), ColNbMsg, nombre > 0 ? std::to_string(nombre) : "");
    contexte_.ui.FocaliserBoite(ligneBoite());
    parcourirMessages(nombre);
    if (client_) client_->QuitSync();
    // reconcilier relies on uidlSession_, which is filled by traiterMessage for each message it
    // reached.
    reconcilier();
    BilanFinScrutation(contexte_, label_, nombreAvant_);
    contexte_.ui.IconeErreurBoite();
    contexte_.ui.ActiverBoutonVider(contexte_.messages.Nombre() > 0);
    terminer(true);
}

void SessionPop3::preparer() {
    contexte_.ui.EcrireDebug(2201, "Début traitement boîte: " + label_);
    contexte_.etat.ClientCourant = client_;
    contexte_.ui.ListeMessagesOccupee(true);
    QCoreApplication::processEvents();
    if (!client_) return;
    // The callback captures this, which is why terminer clears it. Each line gets its CRLF back.
    client_->OnMessageLine = [this] {
        if (client_) tamponEntete_ += client_->LastResponse + "\r\n";
    };
    contexte_.ui.EcrireStatut(0, Chaine(1011) + label_ + "...");
}

void SessionPop3::authentifier() {
    if (!client_) return;
    ConnecterBoite(contexte_, client_);
    if (!client_) return;
    // Only the error is reported here. Executer decides from Connected() whether to go on.
    if (!client_->ErrorMessage.empty()) {
        signalerErreurConnexion();
        return;
    }
    contexte_.ui.AfficherEtatFiltres();
    contexte_.ui.AfficherEtatFichierDebug();
}

void SessionPop3::signalerErreurConnexion() {
    contexte_.ui.EcrireStatut(1, label_ + "=>" + client_->ErrorMessage);
    contexte_.ui.EcrireDebug(2202, "Erreur POP3 : \"" + client_->ErrorMessage);
}

void SessionPop3::echecConnexion() {
    contexte_.ui.EcrireStatut(0, Chaine(1012) + label_);
    contexte_.ui.EcrireStatut(1, label_ + "=>" + (client_ ? client_->ErrorMessage : std::string()));
    contexte_.ui.Bip();
    contexte_.ui.ListeMessagesOccupee(false);
    contexte_.ui.AfficherInterrompre(false);
    contexte_.boites.ChangerColonne(ligneBoite(), ColNbMsg, Chaine(1013));
    contexte_.ui.FocaliserBoite(ligneBoite());
    contexte_.ui.FocaliserBoite(ligneBoite());
    contexte_.ui.IconeErreurBoite();
}

void SessionPop3::parcourirMessages(int nombre) {
    int supprimes = 0;
    // supprimes is passed to TraiterNouveauMessage by reference and counts the messages removed
    // during this walk. The list shows numero - supprimes, so message 7 after two removals appears
    // as 5.
    for (int numero = 1; numero <= nombre; ++numero) {
        if (!client_ || !traiterMessage(numero, supprimes)) return;
    }
}

// Un message du serveur ; faux quand le parcours doit s'arrêter.
bool SessionPop3::traiterMessage(int numero, int& supprimes) {
    contexte_.ui.AfficherInterrompre(true);
    client_->MsgNum = numero;
    if (!client_->UidlSync()) {
        if (client_) signalerErreurServeur({});
        return false;
    }
    const std::string uidl = client_->MsgUidl;
    uidlSession_.insert(uidl);
    const int connue = contexte_.messages.TrouverMessage(uidl, *client_);
    // A known message only gets its number column updated; no TOP or LIST is sent for it.
    if (connue >= 0) {
        contexte_.messages.ChangerColonne(connue, 0, std::to_string(numero - supprimes));
        return true;
    }
    // Les réponses demandées d'avance peuvent être toutes là : l'interface est servie entre deux
    // messages, pour qu'un clic sur "Interrompre" arrête le parcours au message suivant.
    QCoreApplication::processEvents();
    if (!client_ || interruptionDemandee()) return false;

    // The window starts at this message's own number, so its TOP can already be among the commands
    // sent ahead.
    anticiper(numero);
    if (!client_) return false;
    tamponEntete_.clear();
    client_->MsgNum = numero;
    client_->MsgLines = 0;
    client_->TopSync();
    if (!client_) return false;
    if (!client_->ErrorMessage.empty()) {
        signalerErreurServeur("\" avec message d'UIDL : " + uidl);
        return false;
    }
    const structBoite* boite = contexte_.boites.BoiteDeLigne(ligneBoite());
    // The From handling follows FromReturnPath == 1. The box's AuthServId is passed, or an empty
    // string when the box is gone.
    structMessage message = ConstruireMessage(tamponEntete_, contexte_.etat.Parametres.FromReturnPath == 1,
                                              boite ? boite->AuthServId : std::string());
    tamponEntete_.clear();
    message.Uidl = uidl;
    message.NumeroMsg = numero - supprimes;
    client_->MsgNum = numero;
    client_->ListSync();
    if (!client_) return false;
    message.Taille = client_->MsgSize;
    TraiterNouveauMessage(contexte_, *client_, label_, message, supprimes);
    return true;
}

// Un message du serveur absent de la liste, d'après la liste UIDL déjà lue.
bool SessionPop3::nouveau(int numero) const {
    // A number with no UIDL in the list already read counts as not new.
    const std::string uidl = client_->UidlConnu(numero);
    return !uidl.empty() && contexte_.messages.TrouverMessage(uidl, *client_) < 0;
}

// Jusqu'à `combien` numéros de messages nouveaux à partir de `depuis`.
std::vector<int> SessionPop3::nouveauxSuivants(int depuis, int combien) const {
    std::vector<int> numeros;
    // Known messages are skipped without counting toward `combien`. For example, with depuis=4 and
    // combien=2, where 4 is known and 5 and 6 are new, the result is {5, 6}.
    for (int j = depuis; j <= nombre_ && static_cast<int>(numeros.size()) < combien; ++j) {
        if (client_->UidlConnu(j).empty()) break; // liste UIDL refusée : un message à la fois
        if (nouveau(j)) numeros.push_back(j);
    }
    return numeros;
}

// Avant l'en-tête du message `numero` (nouveau) : demande d'avance ceux des messages nouveaux
// qui suivent, quand le serveur accepte plusieurs commandes à la fois. Les tailles viennent de
// la liste LIST, lue une fois avant la première fenêtre. Un seul message nouveau ne coûte
// aucune commande de plus.
void SessionPop3::anticiper(int numero) {
    if (!anticipationEssayee_) {
        anticipationEssayee_ = true;
        // On the first call only, at least one later new message is required before PIPELINING or
        // LIST is sent. Because anticipationEssayee_ is already set, a refusal turns anticipation
        // off for the rest of the session.
        if (nouveauxSuivants(numero + 1, 1).empty()) return;
        const bool accepte = client_->PipeliningSync();
        if (!client_ || !accepte) return;
        client_->MsgNum = numero;
        client_->ListSync();
        if (!client_ || !client_->ErrorMessage.empty()) return;
        anticipationActive_ = true;
    }
    // A window is refilled only when at most 25 TOPs are pending. For example, 20 pending allows
    // up to 30 more.
    if (!anticipationActive_ || client_->TopAnnonces() > kFenetreAnticipation / 2) return;
    const int depuis = std::max(numero, prochainAnnonce_);
    const std::vector<int> numeros = nouveauxSuivants(depuis, kFenetreAnticipation - client_->TopAnnonces());
    // Moving prochainAnnonce_ past the last number sent, or past the end when none was found,
    // keeps later calls from announcing a message twice.
    prochainAnnonce_ = numeros.empty() ? nombre_ + 1 : numeros.back() + 1;
    client_->MsgLines = 0;
    if (!numeros.empty()) client_->AnnoncerTop(numeros);
}

void SessionPop3::signalerErreurServeur(const std::string& detail) {
    contexte_.ui.EcrireStatut(1, label_ + "=>" + client_->ErrorMessage);
    contexte_.ui.EcrireDebug(2203, "Erreur POP3 : \"" + client_->ErrorMessage + detail);
}

void SessionPop3::reconcilier() {
    const std::string& label = label_;
    const auto& presents = uidlSession_;
    contexte_.messages.RetirerSi([&label, &presents](const LigneMessage& ligne) {
        // Only rows whose origin column matches this box's label are candidates for removal.
        return ligne.Colonnes[ColBoiteOrigine] == label && !presents.contains(ligne.Colonnes[ColUidl]);
    });
    uidlSession_.clear();
}

void SessionPop3::terminer(bool finNormale) {
    // A client still connected here is aborted first, then QUIT is attempted.
    if (client_ && client_->Connected()) {
        client_->AbortSync();
        client_->QuitSync();
    }
    if (client_) client_->OnMessageLine = nullptr;
    contexte_.ui.ListeMessagesOccupee(false);
    contexte_.ui.AfficherInterrompre(false);
    contexte_.ui.DonnerFocusListeMessages();
    EtatProgramme& etat = contexte_.etat;
    // The news check starts once per program run, at the end of the first session, when the
    // setting asks for it.
    if (etat.Parametres.VerifVersionDemar && !etat.VerifActualitesFaite) {
        etat.VerifActualitesFaite = true;
        contexte_.ui.DemarrerVerificationActualites();
    }
    if (finNormale) contexte_.ui.EcrireDebug(2204, "Fin traitement boîte: " + label_);
}
