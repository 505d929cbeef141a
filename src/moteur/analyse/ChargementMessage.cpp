/*
 * Downloads a whole message into memory for analysis. The mailbox client is held through a
 * QPointer, which can become null while its synchronous calls run. Executer first checks the line
 * and the client, then connects, checks the UIDL and runs LIST for the size. telecharger then runs
 * RETR, with recevoirLigne appending each line and enforcing the limits. Arreter can cut in during
 * RETR. Every path that reaches the connection step ends with quitter.
 */
#include "ChargementMessage.h"

#include "moteur/pop3/ConnexionBoite.h"

#include <algorithm>
#include <charconv>
#include <new>
#include <utility>

namespace {

constexpr std::size_t kPasProgression = 64 * 1024;
// Marge réservée au-delà de la taille annoncée (lignes de fin, écarts du serveur).
constexpr std::size_t kMargeReserve = 4096;

// Le numéro de la ligne ("N° Msg") ; 0 quand il n'en est pas un.
int numeroMessage(const std::string& caption) {
    int numero = 0;
    const auto [fin, erreur] = std::from_chars(caption.data(), caption.data() + caption.size(), numero);
    // from_chars must consume the whole caption: "12a" and "" both give 0.
    return erreur == std::errc() && fin == caption.data() + caption.size() ? numero : 0;
}

} // namespace

ChargementMessage::ChargementMessage(ContexteMoteur& contexte, MessageDesigne message)
    : contexte_(contexte), message_(std::move(message)), client_(message_.Client) {}

ResultatChargement ChargementMessage::Executer() {
    ResultatChargement resultat;
    resultat.Client = client_;
    const int index = contexte_.messages.Retrouver(message_);
    // The line is gone, the client was destroyed, or the client is no longer in the mailbox list:
    // the caller's list is out of date.
    if (index < 0 || !client_ || contexte_.boites.LigneDeClient(client_.data()) < 0) {
        resultat.Etat = EtatChargement::Perime;
        return resultat;
    }
    // Busy is checked before connecting, so no command is sent and no QUIT is issued.
    if (client_->Occupe()) {
        resultat.Etat = EtatChargement::Occupe;
        return resultat;
    }
    const int numero = numeroMessage(contexte_.messages.Ligne(index).Caption());
    const bool connecte = connecter();
    // The UIDL is checked even when the connection failed, and the check then fails. connecte
    // decides between Perime and EchecConnexion.
    if (!identifiantConforme(numero)) {
        resultat.Etat = connecte ? EtatChargement::Perime : EtatChargement::EchecConnexion;
        resultat.Erreur = erreurClient();
        quitter();
        return resultat;
    }
    client_->MsgNum = numero;
    client_->ListSync();
    // client_ is checked again after the synchronous LIST, because the QPointer can become null
    // during it.
    resultat.Taille = client_ ? client_->MsgSize : 0;
    // A size announced above TailleMax skips RETR entirely.
    if (resultat.Taille > TailleMax)
        resultat.Etat = EtatChargement::TropGrand;
    else if (client_)
        telecharger(numero, resultat);
    quitter();
    return resultat;
}

bool ChargementMessage::connecter() {
    return ConnecterBoite(contexte_, client_);
}

// Vrai quand le serveur donne, pour ce numéro, l'identifiant du message désigné.
bool ChargementMessage::identifiantConforme(int numero) {
    if (!client_) return false;
    client_->MsgNum = numero;
    client_->UidlSync();
    // The pointer is checked again after UidlSync. An error message or a different UIDL means this
    // number no longer designates the message.
    return client_ && client_->ErrorMessage.empty() && client_->MsgUidl == message_.Uidl;
}

void ChargementMessage::telecharger(int numero, ResultatChargement& resultat) {
    // The clamp keeps a negative or oversized LIST value from driving the reservation: a value of
    // -1 reserves only the margin.
    const auto annoncee = static_cast<std::size_t>(std::clamp(resultat.Taille, 0LL, TailleMax));
    resultat.Brut.reserve(annoncee + kMargeReserve);
    if (SurDebutTelechargement) SurDebutTelechargement(resultat.Taille);
    // The flags are reset before each RETR so that a previous download's state cannot mark this
    // one.
    arret_ = tropGrand_ = echecEcriture_ = false;
    signale_ = 0;
    telechargement_ = true;
    // The callback captures resultat by reference. It is cleared right after RETR, so no later
    // line can write into the result.
    client_->OnMessageLine = [this, &resultat] { recevoirLigne(resultat); };
    client_->MsgNum = numero;
    const bool recu = client_->RetrSync();
    telechargement_ = false;
    if (client_) client_->OnMessageLine = nullptr;
    // A final progress report is always sent, including after a failure.
    if (SurProgression) SurProgression(static_cast<long long>(resultat.Brut.size()));
    if (recu && !arret_ && !tropGrand_ && !echecEcriture_) return;
    // When several flags are set, a stop wins over the size limit, and the size limit wins over a
    // plain failure.
    resultat.Etat = arret_       ? EtatChargement::Arrete
                    : tropGrand_ ? EtatChargement::TropGrand
                                 : EtatChargement::Echec;
    // A memory failure leaves Erreur empty, because the client has no error of its own to report.
    if (resultat.Etat == EtatChargement::Echec && !echecEcriture_) resultat.Erreur = erreurClient();
    // On any failure the partial text is dropped and its memory released.
    resultat.Brut = std::string();
}

void ChargementMessage::recevoirLigne(ResultatChargement& resultat) {
    if (!client_) return;
    try {
        resultat.Brut += client_->LastResponse;
        resultat.Brut += "\r\n";
    } catch (const std::bad_alloc&) {
        echecEcriture_ = true;
        client_->AbortSync();
        return;
    }
    // The limit is checked after appending, so Brut can pass TailleMax by at most one line before
    // the abort.
    if (resultat.Brut.size() > static_cast<std::size_t>(TailleMax)) {
        tropGrand_ = true;
        client_->AbortSync();
        return;
    }
    // Progress is reported at most once per 64 KiB. signale_ holds the last count reported.
    if (SurProgression && resultat.Brut.size() - signale_ >= kPasProgression) {
        signale_ = resultat.Brut.size();
        SurProgression(static_cast<long long>(signale_));
    }
}

void ChargementMessage::Arreter() {
    // Outside RETR this does nothing, so a stop asked between downloads has no effect.
    if (!telechargement_) return;
    arret_ = true;
    if (client_) client_->AbortSync();
}

void ChargementMessage::quitter() {
    // QUIT is sent only while the client is still connected.
    if (client_ && client_->Connected()) client_->QuitSync();
}
