#include "SuppressionsDifferees.h"

#include "donnees/Chaines.h"

SuppressionsDifferees::SuppressionsDifferees(ContexteMoteur& contexte, Scrutation& scrutation, QObject* parent)
    : QObject(parent), contexte_(contexte), scrutation_(scrutation) {
    connect(&minuteur_, &QTimer::timeout, this, &SuppressionsDifferees::reprendre);
}

void SuppressionsDifferees::Lancer(DemandeSuppression demande, Suite suite) {
    const ResultatSuppression r = SupprimerMessages(contexte_, scrutation_, demande);
    if (r.Issue != IssueSuppression::Differee) {
        if (suite) suite(r);
        return;
    }
    contexte_.ui.EcrireStatut(0, Chaine(90660));
    contexte_.ui.EcrireDebug(3404, "Suppression différée : une boîte est occupée");
    demande.SansConfirmation = true; // l'utilisateur a déjà répondu
    attente_.push_back({std::move(demande), std::move(suite), QDeadlineTimer(LimiteMs)});
    minuteur_.start(PasMs);
}

// Vrai quand la demande est réglée (menée, refusée ou abandonnée).
bool SuppressionsDifferees::tenter(Demande& d) {
    const ResultatSuppression r = SupprimerMessages(contexte_, scrutation_, d.demande);
    const bool encoreOccupe = r.Issue == IssueSuppression::Differee || r.Issue == IssueSuppression::Occupe;
    if (encoreOccupe && !d.limite.hasExpired()) return false;
    if (encoreOccupe) contexte_.ui.Avertir(Chaine(90661));
    if (d.suite) d.suite(r);
    return true;
}

// Une tentative à la fois : une suppression menée fait tourner des boucles d'attente, où ce
// minuteur peut se déclencher de nouveau.
void SuppressionsDifferees::reprendre() {
    if (enCours_ || attente_.empty()) return;
    enCours_ = true;
    Demande d = std::move(attente_.front());
    attente_.erase(attente_.begin());
    if (!tenter(d)) attente_.push_back(std::move(d));
    enCours_ = false;
    if (attente_.empty()) minuteur_.stop();
}
