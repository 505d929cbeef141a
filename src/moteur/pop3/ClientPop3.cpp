/*
 * Runs a blocking POP3 client over ConnexionLignes. ConnectSync reads the greeting and can upgrade
 * with STLS, then login uses USER/PASS or APOP, followed by STAT, UIDL, LIST, TOP, RETR, DELE and
 * QUIT. Each operation reads its inputs from public fields such as MsgNum, MsgLines and UserName
 * and leaves its results in others such as MsgCount, MsgUidl, MsgSize, ErrorMessage and
 * LastResponse. Apop, Stat, Uidl, List, Top, Retr, Dele and Quit all start with debuterOperation,
 * which requires the greeting. Per-connection state in Etat (greeting, capabilities, cached UIDL
 * and LIST tables, TOP requests already sent) is wiped by oublierSession when the connection
 * closes.
 */
#include "ClientPop3.h"
#include "ClientPop3Etat.h"

#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"

#include <QCryptographicHash>
#include <algorithm>
#include <charconv>
#include <climits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

using namespace reponses_pop3;

namespace {

// Messages (écrits ici en UTF-8, rendus en octets Windows-1252).
constexpr const char* kNonConnecte = "Non connecté";
constexpr const char* kNumeroInvalide = "Numéro de message invalide : ";
constexpr const char* kLignesInvalides = "Nombre de lignes invalide : ";
constexpr const char* kInterrompue = "Connexion interrompue";
// The APOP timestamp is the <...> part of the greeting; without it ApopSync fails before sending
// anything.
constexpr const char* kSansHorodatage = "Le serveur n'accepte pas APOP (pas d'horodatage dans l'accueil)";

// Au-delà, les lignes d'une liste UIDL ou LIST ne sont plus retenues : les numéros
// manquants sont alors demandés un par un.
constexpr std::size_t kEntreesMaxListe = 1'000'000;

// Over-long lines are cut rather than rejected, each reply is capped at kTailleMaxReponse, and a
// timeout is reported with the text "426 Timeout".
constexpr ConnexionLignes::Reglages kReglagesConnexion{
    .longueurMaxLigne = ClientPop3::kLongueurMaxLigne,
    .lignesLongues = TamponLignes::LignesLongues::Coupees,
    .tailleMaxReponse = ClientPop3::kTailleMaxReponse,
    .motifDelaiDepasse = "426 Timeout",
    .delaiParDefaut = 15,
};

} // namespace

// The connection calls oublierSession when it closes, so the cached greeting and lists never
// outlive their session.
ClientPop3::ClientPop3(QObject* parent, FabriqueTransport fabrique)
    : QObject(parent), etat_(std::make_unique<Etat>()),
      connexion_(kReglagesConnexion, std::move(fabrique), Timeout, [this] { oublierSession(); }) {}

ClientPop3::~ClientPop3() {
    // Interrupting in the destructor stops any session still open before Etat is freed.
    AbortSync();
}

bool ClientPop3::Connected() const {
    return connexion_.accueillie();
}

bool ClientPop3::Occupe() const {
    // The client counts as busy while a session is in progress or the socket is open, even before
    // the greeting has been read.
    return SessionEnCours || connexion_.ouverte();
}

// ---------------------------------------------------------------- opérations

bool ClientPop3::ConnectSync() {
    ErrorMessage.clear();
    const QSslConfiguration configuration =
        SslContext ? *SslContext : QSslConfiguration::defaultConfiguration();
    // SslImplicite makes the connection encrypted from the start; a failed open takes the
    // connection's own failure text.
    if (!connexion_.ouvrir(Host, Port, SslImplicite, configuration)) return echouer(connexion_.echec());
    std::string ligne;
    if (!lireLigne(ligne)) return false;
    // Any greeting other than +OK, including -ERR, is kept whole as the error and the connection
    // is closed.
    if (!ligne.starts_with("+OK")) {
        ErrorMessage = ligne;
        connexion_.terminer();
        return false;
    }
    // The greeting is kept for APOP, which takes its timestamp from it.
    etat_->accueil = ligne;
    connexion_.noterAccueil();
    // STLS is only attempted on a plain connection; with implicit TLS the Stls flag has no effect.
    return Stls && !SslImplicite ? passerEnTls() : true;
}

// STLS : le serveur doit l'annoncer dans CAPA. Quand il ne l'annonce pas, le refuse ou que la
// négociation échoue, la connexion est fermée avant que rien d'autre ne parte : ni identifiant,
// ni mot de passe, ni jeton ne circulent jamais en clair.
bool ClientPop3::passerEnTls() {
    // When CAPA cannot be read, the connection is interrupted rather than closed with QUIT.
    if (!CapaSync()) {
        connexion_.interrompre();
        return false;
    }
    const std::vector<std::string>& capacites = etat_->capacites;
    const bool offert = std::any_of(capacites.begin(), capacites.end(), [](const std::string& c) {
        const std::vector<std::string_view> mots = Mots(c);
        // A capability line counts only when its first word is STLS.
        return !mots.empty() && MotCle(mots[0], "STLS");
    });
    // A server that does not offer STLS is sent QUIT, then the connection is closed and nothing
    // else is sent.
    if (!offert) {
        ErrorMessage = Chaine(90980);
        abandonnerSession();
        return false;
    }
    std::string ligne;
    if (!envoyer("STLS") || !lireLigne(ligne)) {
        connexion_.interrompre();
        return false;
    }
    if (!ligne.starts_with("+OK")) {
        ErrorMessage = Chaine(90981) + ligne.substr(0, 200);
        abandonnerSession();
        return false;
    }
    const QSslConfiguration configuration =
        SslContext ? *SslContext : QSslConfiguration::defaultConfiguration();
    // The TLS settings are chosen the same way as in ConnectSync, so both paths use the same
    // configuration.
    if (!connexion_.passerEnTls(configuration)) {
        ErrorMessage = Chaine(90982) + connexion_.echec();
        connexion_.interrompre();
        return false;
    }
    // Les capacités annoncées en clair ne valent plus : CAPA sera redemandé.
    etat_->capaLue = false;
    // A capability list read in clear is dropped so it is not trusted after the upgrade, and TOP
    // requests sent ahead are dropped with it.
    etat_->capacites.clear();
    etat_->anticipation.oublier();
    return true;
}

bool ClientPop3::Chiffre() const {
    // With implicit TLS the socket was encrypted from the start; otherwise it depends on whether
    // STLS succeeded.
    return Connected() && (SslImplicite || connexion_.chiffree());
}

bool ClientPop3::ApopSync() {
    if (!debuterOperation(false)) return false;
    const std::string& accueil = etat_->accueil;
    // The timestamp runs from the first '<' to the first '>' after it, brackets included: greeting
    // "+OK ready <1.2@host>" with password "pw" hashes "<1.2@host>pw" with MD5 and sends the
    // lower-case hex digest.
    const std::size_t debut = accueil.find('<');
    const std::size_t fin = debut == std::string::npos ? debut : accueil.find('>', debut);
    if (fin == std::string::npos) {
        ErrorMessage = EnCp1252(kSansHorodatage);
        abandonnerSession();
        return false;
    }
    const QByteArray secret = QByteArray::fromStdString(accueil.substr(debut, fin - debut + 1) + Password);
    const QByteArray empreinte = QCryptographicHash::hash(secret, QCryptographicHash::Md5).toHex();
    return authentifier("APOP " + UserName + ' ' + empreinte.toStdString());
}

bool ClientPop3::OpenSync() {
    if (!ConnectSync()) return false;
    // USER and PASS go out only after a successful connect, including any STLS upgrade; a refusal
    // of either sends QUIT and ends the session.
    return authentifier("USER " + UserName) && authentifier("PASS " + Password);
}

bool ClientPop3::StatSync() {
    MsgCount = 0;
    std::string ligne;
    if (!debuterOperation(false) || !echanger("STAT", ligne)) return false;
    // The first word after "+OK" is the message count; a count that does not parse or exceeds
    // INT_MAX leaves MsgCount at 0 while STAT still succeeds.
    const std::vector<std::string_view> champs = Mots(std::string_view(ligne).substr(3));
    const std::optional<long long> nombreMessages = champs.empty() ? std::nullopt : Nombre(champs[0]);
    if (nombreMessages && *nombreMessages <= INT_MAX) MsgCount = static_cast<int>(*nombreMessages);
    return true;
}

bool ClientPop3::UidlSync() {
    MsgUidl.clear();
    std::string valeur;
    // UIDL goes through the per-connection cache, so the full list is fetched at most once per
    // connection.
    if (!debuterOperation(true) || !consulterListe(etat_->uidl, "UIDL", valeur)) return false;
    MsgUidl = valeur;
    return true;
}

bool ClientPop3::ListSync() {
    MsgSize = 0;
    std::string valeur;
    if (!debuterOperation(true) || !consulterListe(etat_->tailles, "LIST", valeur)) return false;
    // A size that does not parse as a number becomes 0.
    MsgSize = Nombre(valeur).value_or(0);
    return true;
}

bool ClientPop3::TopSync() {
    if (!debuterOperation(true)) return false;
    // A negative line count is refused before anything is sent; 0 asks for the headers only.
    if (MsgLines < 0) return echouer(EnCp1252(kLignesInvalides) + std::to_string(MsgLines));
    const auto& annonces = etat_->anticipation.annonces;
    // When the oldest TOP already sent matches this (MsgNum, MsgLines) pair, its reply is on the
    // way and is read directly.
    if (!annonces.empty() && annonces.front() == std::pair(MsgNum, MsgLines)) return lireTopAnnonce();
    if (!attendreAnnonces()) return false;
    // When rejouerTop handles the request, success is judged by whether it left ErrorMessage
    // empty; otherwise a fresh TOP is sent.
    if (rejouerTop()) return ErrorMessage.empty();
    return lireMessage("TOP " + std::to_string(MsgNum) + ' ' + std::to_string(MsgLines));
}

bool ClientPop3::RetrSync() {
    return debuterOperation(true) && lireMessage("RETR " + std::to_string(MsgNum));
}

bool ClientPop3::DeleSync() {
    std::string ligne;
    // A deleted message is dropped from both cached lists, so a later lookup for that number asks
    // the server instead of reusing the old value.
    if (!debuterOperation(true) || !echanger("DELE " + std::to_string(MsgNum), ligne)) return false;
    etat_->uidl.valeurs.erase(MsgNum);
    etat_->tailles.valeurs.erase(MsgNum);
    return true;
}

bool ClientPop3::QuitSync() {
    if (!debuterOperation(false)) return false;
    // The session counter is compared after the exchange, so terminer only runs if the session
    // that sent QUIT is still the current one.
    const unsigned session = connexion_.session();
    std::string ligne;
    const bool lue = envoyer("QUIT") && lireLigne(ligne);
    if (connexion_.session() == session) connexion_.terminer();
    if (!lue) return false;
    if (ligne.starts_with("+OK")) return true;
    // A reply that is neither +OK nor -ERR is quoted with Citation instead of being copied as it
    // is.
    ErrorMessage = ligne.starts_with("-ERR") ? ligne : Citation(ligne);
    return false;
}

void ClientPop3::AbortSync() {
    connexion_.interrompre();
}

// ---------------------------------------------------------------- déroulement

bool ClientPop3::debuterOperation(bool numeroRequis) {
    ErrorMessage.clear();
    if (!Connected()) return echouer(EnCp1252(kNonConnecte));
    // Message numbers start at 1; 0 and negative numbers fail before anything is sent.
    if (numeroRequis && MsgNum <= 0) return echouer(EnCp1252(kNumeroInvalide) + std::to_string(MsgNum));
    return true;
}

// Échec de l'opération ; un message déjà posé est gardé.
bool ClientPop3::echouer(const std::string& message) {
    if (ErrorMessage.empty()) ErrorMessage = message;
    return false;
}

// Les réponses déjà demandées passent avant : elles arrivent avant celle de cette commande.
bool ClientPop3::envoyer(const std::string& commande) {
    if (!attendreAnnonces()) return false;
    // A send failure records the connection's failure text unless an error is already set.
    return connexion_.envoyerLigne(commande) || echouer(connexion_.echec());
}

bool ClientPop3::lireLigne(std::string& ligne) {
    if (!connexion_.lireLigne(ligne)) return echouer(connexion_.echec());
    LastResponse = ligne;
    return true;
}

// Commande à réponse d'une ligne : vrai sur « +OK ».
bool ClientPop3::echanger(const std::string& commande, std::string& ligne) {
    // Short-circuit evaluation: the reply is read only if the send worked, and judged only if a
    // line came back.
    return envoyer(commande) && lireLigne(ligne) && conclure(ligne);
}

bool ClientPop3::conclure(const std::string& ligne) {
    if (ligne.starts_with("+OK")) return true;
    if (ligne.starts_with("-ERR")) {
        ErrorMessage = ligne;
        return false;
    }
    // Ni « +OK » ni « -ERR » : le dialogue est décalé, on ne peut plus s'y fier.
    ErrorMessage = Citation(ligne);
    // Closing here keeps later commands from reading this out-of-step reply as their own.
    connexion_.fermer(ErrorMessage);
    return false;
}

// USER, PASS ou APOP : tout autre chose que « +OK » met fin à la session.
bool ClientPop3::authentifier(const std::string& commande) {
    // A failed send and any reply other than +OK both end the session with QUIT; a failed read
    // only records the error.
    if (!envoyer(commande)) {
        abandonnerSession();
        return false;
    }
    std::string ligne;
    if (!lireLigne(ligne)) return false;
    if (ligne.starts_with("+OK")) return true;
    ErrorMessage = ligne;
    abandonnerSession();
    return false;
}

// QUIT sans attendre la réponse, puis fermeture.
void ClientPop3::abandonnerSession() {
    connexion_.abandonner("QUIT");
}

bool ClientPop3::lireMessage(const std::string& commande) {
    std::string ligne;
    if (!echanger(commande, ligne)) return false;
    // lireCorps leaves each line in LastResponse before the callback runs, which is where
    // OnMessageLine finds it.
    return lireCorps([this](const std::string&) {
        // Copie : le rappel peut remplacer OnMessageLine pendant son propre appel.
        const std::function<void()> rappel = OnMessageLine;
        if (rappel) rappel();
    });
}

// Lignes d'une réponse multiligne jusqu'au « . » final, points doublés retirés.
bool ClientPop3::lireCorps(const std::function<void(const std::string&)>& parLigne) {
    // The session number is taken before the loop, so a callback that closes or reopens the
    // connection stops the read with an interruption error.
    const unsigned session = connexion_.session();
    std::string ligne;
    for (;;) {
        if (!lireLigne(ligne)) return false;
        // A lone "." ends the reply, and a line starting with ".." loses one dot: "..sig" becomes
        // ".sig" and "..." becomes "..".
        if (ligne == ".") return true;
        if (ligne.starts_with("..")) ligne.erase(0, 1);
        LastResponse = ligne;
        parLigne(ligne);
        if (connexion_.session() != session) return echouer(EnCp1252(kInterrompue));
    }
}

// Valeur du message MsgNum : tirée de la liste complète, demandée une fois par connexion,
// ou à défaut demandée pour ce seul numéro.
bool ClientPop3::consulterListe(Liste& liste, const std::string& commande, std::string& valeur) {
    // A list refused with -ERR is never asked for again on this connection; the per-number form
    // below is used instead.
    if (!liste.chargee && !liste.refusee && !chargerListe(liste, commande)) return false;
    if (const auto trouvee = liste.valeurs.find(MsgNum); trouvee != liste.valeurs.end()) {
        valeur = trouvee->second;
        return true;
    }
    std::string ligne;
    if (!echanger(commande + ' ' + std::to_string(MsgNum), ligne)) return false;
    // The reply after "+OK" must name MsgNum itself; a reply for another number, or one the list
    // rejects, is quoted as the error while the connection stays open.
    const auto entree = EntreeListe(std::string_view(ligne).substr(3), liste.valide);
    if (!entree || entree->first != MsgNum) return echouer(Citation(ligne));
    valeur = entree->second;
    // The single answer is cached so the same number is not asked twice.
    liste.valeurs[MsgNum] = valeur;
    return true;
}

bool ClientPop3::chargerListe(Liste& liste, const std::string& commande) {
    std::string ligne;
    if (!envoyer(commande) || !lireLigne(ligne)) return false;
    // -ERR here is not a failure: the list is marked as refused and the caller falls back to
    // per-number queries.
    if (ligne.starts_with("-ERR")) {
        liste.refusee = true;
        return true;
    }
    if (!conclure(ligne)) return false;
    std::unordered_map<int, std::string> valeurs;
    const bool lue = lireCorps([&valeurs, &liste](const std::string& entreeLue) {
        // Past kEntreesMaxListe entries, lines are still read up to the final dot but not kept,
        // and emplace keeps the first value of a repeated number.
        if (valeurs.size() >= kEntreesMaxListe) return;
        if (auto entree = EntreeListe(entreeLue, liste.valide)) valeurs.emplace(std::move(*entree));
    });
    if (!lue) return false;
    // The cache is replaced only after the whole list was read, so an interrupted read leaves the
    // previous state as it was.
    liste.valeurs = std::move(valeurs);
    liste.chargee = true;
    return true;
}

// La connexion s'est fermée : son accueil et ses listes ne valent plus.
void ClientPop3::oublierSession() {
    // The next connection rereads the greeting, CAPA and both lists from the server.
    etat_->accueil.clear();
    etat_->capaLue = false;
    etat_->capacites.clear();
    etat_->uidl.oublier();
    etat_->tailles.oublier();
    etat_->anticipation.oublier();
}
