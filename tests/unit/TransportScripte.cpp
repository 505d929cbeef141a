/*
 * Plays a conversation written in advance, standing in for a network transport in tests. A shared
 * Conversation holds the script and the index of the next exchange, and every TransportScripte
 * made by FabriquePour moves that same index forward, so a client that reconnects carries on where
 * the last transport stopped. Client writes are cut at CR LF and each line must match the next
 * Client entry; any mismatch is stored in ecarts and the connection is cut. planifier and livrer
 * deliver the server entries one per event-loop turn, until a Client, Chiffrement or Pause entry
 * stops delivery. ConversationSuivie then reports the first gap, or the entry where the script
 * stopped.
 */
#include "TransportScripte.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <algorithm>

Replique Client(std::string ligne) {
    return {Replique::Genre::Client, std::move(ligne)};
}

Replique Serveur(std::string ligne) {
    return {Replique::Genre::Serveur, std::move(ligne)};
}

// With repetitions 3, livrer appends the same bytes on three separate turns before the script
// moves on.
Replique Brut(std::string octets, int repetitions) {
    return {Replique::Genre::Brut, std::move(octets), repetitions};
}

Replique Fermeture() {
    return {Replique::Genre::Fermeture, {}};
}

Replique Pause() {
    return {Replique::Genre::Pause, {}};
}

Replique Chiffrement() {
    return {Replique::Genre::Chiffrement, "(passage en TLS)"};
}

// actif is a QPointer, so once the last transport is destroyed this call does nothing.
void Conversation::reprendre() {
    if (actif) actif->reprendre();
}

std::shared_ptr<Conversation> NouvelleConversation(std::vector<Replique> repliques) {
    auto conversation = std::make_shared<Conversation>();
    conversation->repliques = std::move(repliques);
    return conversation;
}

FabriqueTransport FabriquePour(const std::shared_ptr<Conversation>& conversation) {
    return [conversation]() -> std::unique_ptr<Transport> {
        // Counted on every call, so a test can check how many times the client reconnected.
        ++conversation->transportsCrees;
        return std::make_unique<TransportScripte>(conversation);
    };
}

TransportScripte::TransportScripte(std::shared_ptr<Conversation> conversation)
    : conversation_(std::move(conversation)) {}

TransportScripte::~TransportScripte() {
    // Bytes still waiting here never formed a complete CR LF line, so they were never checked
    // against the script.
    if (!ecrit_.isEmpty())
        conversation_->ecarts.push_back("écrit sans fin de ligne : " + ecrit_.toStdString());
}

void TransportScripte::connecter(const QString&, quint16, bool, const QSslConfiguration&) {
    // actif is set before the refusal check, so even a refused transport becomes the one that
    // reprendre reaches.
    conversation_->actif = this;
    if (!conversation_->refus.isEmpty()) {
        // The error is sent on a later turn and ouvert_ stays false, so connecte is never emitted
        // and any write is logged as a write after closing.
        QTimer::singleShot(0, this, [this] { emit erreur(conversation_->refus); });
        return;
    }
    ouvert_ = true;
    QTimer::singleShot(0, this, [this] {
        // fermer may run before this turn comes, and a closed transport must not announce a
        // connection.
        if (!ouvert_) return;
        etabli_ = true;
        emit connecte();
        planifier();
    });
}

// Une conversation qui marque le passage en TLS exige qu'il ait lieu à cet endroit ; sans
// repère, le passage est accepté à tout moment.
void TransportScripte::demarrerTls(const QSslConfiguration&) {
    Conversation& c = *conversation_;
    const auto estRepere = [](const Replique& r) { return r.genre == Replique::Genre::Chiffrement; };
    // A Chiffrement entry that comes next is consumed. Otherwise, a script that has such an entry
    // anywhere treats TLS at this point as a gap. A script without one accepts TLS at any time.
    if (!c.terminee() && estRepere(c.repliques[c.suivante])) {
        ++c.suivante;
    } else if (std::any_of(c.repliques.begin(), c.repliques.end(), estRepere)) {
        const std::string prevue = c.terminee() ? "(fin)" : c.repliques[c.suivante].texte;
        couper("réplique " + std::to_string(c.suivante) + " : attendu « " + prevue + " », passage en TLS");
        return;
    }
    QTimer::singleShot(0, this, [this] {
        if (!ouvert_) return;
        if (!conversation_->refusTls.isEmpty()) {
            emit erreur(conversation_->refusTls);
            return;
        }
        emit chiffre();
        planifier();
    });
}

void TransportScripte::ecrire(const QByteArray& donnees) {
    if (!ouvert_) {
        conversation_->ecarts.push_back("écrit après la fermeture : " + donnees.toStdString());
        return;
    }
    ecrit_ += donnees;
    Conversation& c = *conversation_;
    // Several lines can arrive in one write. Writing "USER a\r\nPA" checks "USER a" and leaves
    // "PA" in ecrit_ until the next CR LF arrives.
    for (qsizetype fin = ecrit_.indexOf("\r\n"); fin >= 0; fin = ecrit_.indexOf("\r\n")) {
        const std::string ligne = ecrit_.left(fin).toStdString();
        ecrit_.remove(0, fin + 2);
        const bool attendue = !c.terminee() && c.repliques[c.suivante].genre == Replique::Genre::Client &&
                              c.repliques[c.suivante].texte == ligne;
        if (!attendue) {
            const std::string prevue = c.terminee() ? "(fin)" : c.repliques[c.suivante].texte;
            couper("réplique " + std::to_string(c.suivante) + " : attendu « " + prevue + " », reçu « " +
                   ligne + " »");
            // Checking stops at the first wrong line, and any bytes after it stay in ecrit_.
            return;
        }
        ++c.suivante;
    }
    planifier();
}

QByteArray TransportScripte::lire() {
    // Each call returns the bytes delivered so far and empties the buffer.
    return std::exchange(aLire_, {});
}

void TransportScripte::fermer() {
    ouvert_ = etabli_ = false;
    aLire_.clear();
    // A talkative transport sends its stray signals both during fermer and one turn later, and
    // each burst adds 4 to signauxTardifs.
    if (!conversation_->bavard) return;
    emettreTardifs();
    QTimer::singleShot(0, this, [this] { emettreTardifs(); });
}

bool TransportScripte::estConnecte() const {
    return ouvert_ && etabli_;
}

void TransportScripte::reprendre() {
    if (!enPause_) return;
    enPause_ = false;
    // Skips the Pause entry that livrer stopped on, then resumes delivery.
    ++conversation_->suivante;
    planifier();
}

void TransportScripte::planifier() {
    // The flag keeps at most one delivery timer pending, however many writes or resumes happen in
    // one turn.
    if (livraisonPrevue_) return;
    livraisonPrevue_ = true;
    QTimer::singleShot(0, this, [this] { livrer(); });
}

// Livre la réplique serveur suivante, puis programme la prochaine au tour d'après.
void TransportScripte::livrer() {
    livraisonPrevue_ = false;
    Conversation& c = *conversation_;
    // Delivery also stops at a Client or Chiffrement entry, which waits for the client to write or
    // to switch to TLS.
    if (!ouvert_ || enPause_ || c.terminee()) return;
    const Replique& r = c.repliques[c.suivante];
    switch (r.genre) {
    case Replique::Genre::Client:
    case Replique::Genre::Chiffrement:
        return;
    case Replique::Genre::Pause:
        enPause_ = true;
        return;
    case Replique::Genre::Fermeture:
        ++c.suivante;
        ouvert_ = etabli_ = false;
        emit deconnecte();
        return;
    case Replique::Genre::Serveur:
        aLire_ += QByteArray::fromStdString(r.texte + "\r\n");
        ++c.suivante;
        break;
    case Replique::Genre::Brut:
        aLire_ += QByteArray::fromStdString(r.texte);
        if (++livraisons_ >= r.repetitions) {
            livraisons_ = 0;
            ++c.suivante;
        }
        break;
    }
    emit donneesRecues();
    planifier();
}

void TransportScripte::couper(const std::string& ecart) {
    conversation_->ecarts.push_back(ecart);
    ouvert_ = etabli_ = false;
    // As with a real socket, the disconnection is reported on a later turn, after the write that
    // caused it has returned.
    QTimer::singleShot(0, this, [this] { emit deconnecte(); });
}

void TransportScripte::emettreTardifs() {
    conversation_->signauxTardifs += 4;
    emit donneesRecues();
    emit connecte();
    emit erreur(QStringLiteral("bruit après fermeture"));
    emit deconnecte();
}

testing::AssertionResult ConversationSuivie(const Conversation& c) {
    // Only the first gap is reported, because later ones usually follow from it.
    if (!c.ecarts.empty()) return testing::AssertionFailure() << c.ecarts.front();
    if (!c.terminee())
        return testing::AssertionFailure() << "conversation arrêtée à la réplique " << c.suivante << " « "
                                           << c.repliques[c.suivante].texte.substr(0, 80) << " »";
    return testing::AssertionSuccess();
}

bool AttendreQue(const std::function<bool()>& condition, int delaiMs) {
    const QDeadlineTimer limite(delaiMs);
    QTimer reveil; // relit la condition même sans autre événement
    reveil.start(20);
    while (!condition() && !limite.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return condition();
}

Repliques operator+(Repliques debut, const Repliques& suite) {
    debut.insert(debut.end(), suite.begin(), suite.end());
    return debut;
}

// For {"SASL", "UIDL"} this gives Client CAPA, Serveur +OK, SASL, UIDL, and a final ".".
Repliques RepliquesCapa(const std::vector<std::string>& capacites) {
    Repliques r{Client("CAPA"), Serveur("+OK")};
    for (const std::string& c : capacites)
        r.push_back(Serveur(c));
    r.push_back(Serveur("."));
    return r;
}
