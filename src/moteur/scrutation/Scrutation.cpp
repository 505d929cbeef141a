/*
 * Decides which mailbox a polling request targets and runs one SessionPop3 on it. Timer1Timer is
 * the single entry point: the origin chooses the row, then a busy engine or a busy client drops
 * the request. Button1Click walks every row through interrogerLigne, which stores the row in
 * IndexInterrogationGenerale before calling Timer1Timer, with the per-box timers stopped for the
 * whole walk. Recensement runs that walk with RecensementEnCours set. FStartTimer retries every
 * second until the internet test passes, then runs it.
 */
#include "Scrutation.h"

#include "moteur/stock/ChargerBoites.h"
#include "SessionPop3.h"
#include "TestInternet.h"
#include "donnees/Chaines.h"
#include "moteur/pop3/ClientPop3.h"

Scrutation::Scrutation(ContexteMoteur& contexte, QObject* parent) : QObject(parent), contexte_(contexte) {}

void Scrutation::Timer1Timer(OrigineScrutation origine, int ligne, ClientPop3* client) {
    contexte_.ui.EcrireDebug(2101, "Timer1Timer");
    EtatProgramme& etat = contexte_.etat;
    // The request is dropped, not queued, while the engine is busy.
    if (etat.MoteurOccupe) return;
    // The count is read before the session so that BilanFinScrutation can tell whether messages
    // were added.
    const int nombreAvant = contexte_.messages.Nombre();
    switch (origine) {
    case OrigineScrutation::ListeBoites:
        if (ligne < 0) return;
        etat.ArretDepuisInterception = false;
        break;
    case OrigineScrutation::MenuBoite:
        if (ligne < 0) return;
        break;
    case OrigineScrutation::SuppressionManuelle:
        // The given row is not checked here. A row without a box ends at the null check below.
        etat.MoteurOccupe = true;  // rabaissé par l'appelant
        break;
    case OrigineScrutation::InterrogationGenerale:
        // The parameter is ignored here: the row comes from the index that interrogerLigne set
        // just before.
        ligne = etat.IndexInterrogationGenerale;
        break;
    case OrigineScrutation::Minuteur:
        if (!etat.ScrutationActive) {
            contexte_.ui.EcrireStatut(0, Chaine(1010));
            return;
        }
        if (!TesterInternet(contexte_)) {
            contexte_.ui.EcrireStatut(0, Chaine(1091));
            return;
        }
        // The row is the one holding the client whose timer fired.
        ligne = contexte_.boites.LigneDeClient(client);
        break;
    }
    structBoite* boite = contexte_.boites.BoiteDeLigne(ligne);
    // Une seule session par boîte, de la demande de connexion à la fin de QUIT.
    if (!boite || !boite->Client || boite->Client->Occupe()) return;
    SessionPop3(contexte_, *boite->Client, nombreAvant).Executer();
}

void Scrutation::basculerMinuteurs(bool actifs) {
    for (int i = 0; i < contexte_.boites.Nombre(); ++i) {
        structBoite* boite = contexte_.boites.BoiteDeLigne(i);
        if (!boite || !boite->Timer) continue;
        // Boxes without a timer are left alone. Restarting goes through RelancerMinuteur rather
        // than a plain start.
        if (actifs) RelancerMinuteur(*boite);
        else boite->Timer->stop();
    }
}

void Scrutation::Button1Click() {
    contexte_.ui.EcrireDebug(2102, "Button1Click");
    contexte_.ui.CurseurAttente(true);
    contexte_.etat.ArretDepuisInterception = false;
    // The per-box timers stay stopped during the walk and are all restarted afterwards, even for
    // boxes that were skipped.
    basculerMinuteurs(false);
    // Le nombre de lignes est relu à chaque tour : une boîte peut disparaître pendant une attente.
    for (int i = 0; i < contexte_.boites.Nombre(); ++i) interrogerLigne(i);
    basculerMinuteurs(true);
    contexte_.ui.CurseurAttente(false);
}

void Scrutation::interrogerLigne(int ligne) {
    contexte_.etat.IndexInterrogationGenerale = ligne;
    const structBoite* boite = contexte_.boites.BoiteDeLigne(ligne);
    if (!boite) return;
    // During the startup census, only boxes marked Demarrage are polled.
    if (contexte_.etat.RecensementEnCours && !boite->Demarrage) return;
    Timer1Timer(OrigineScrutation::InterrogationGenerale);
}

void Scrutation::Recensement() {
    contexte_.ui.EcrireDebug(2103, "Recensement");
    contexte_.etat.RecensementEnCours = true;
    Button1Click();
    contexte_.etat.RecensementEnCours = false;
}

void Scrutation::CreerMinuteurDemarrage(const std::string& cheminParametres) {
    cheminParametres_ = cheminParametres;
    minuteurDemarrage_ = std::make_unique<QTimer>();
    // A failed internet test leaves the timer running, so FStartTimer tries again one second
    // later.
    minuteurDemarrage_->setInterval(1000);
    connect(minuteurDemarrage_.get(), &QTimer::timeout, this, &Scrutation::FStartTimer);
}

void Scrutation::LancerMinuteurDemarrage() {
    if (minuteurDemarrage_) minuteurDemarrage_->start();
}

void Scrutation::FStartTimer() {
    contexte_.ui.EcrireDebug(2104, "FStartTimer");
    contexte_.ui.TitreDialogueParametres(Chaine(1118) + " (" + cheminParametres_ + ")");
    contexte_.ui.EcrireStatut(0, Chaine(1006));
    if (!TesterInternet(contexte_)) return;
    contexte_.ui.EcrireStatut(0, Chaine(1100));
    // Détruit après le retour au gestionnaire d'événements : on est dans son propre signal.
    if (minuteurDemarrage_) {
        minuteurDemarrage_->stop();
        // release() empties minuteurDemarrage_, so a later LancerMinuteurDemarrage does nothing
        // and the startup sequence runs once.
        minuteurDemarrage_.release()->deleteLater();
    }
    if (contexte_.etat.Parametres.RecenseDemar) Recensement();
    else contexte_.ui.EcrireStatut(0, Chaine(1100));
    contexte_.ui.CurseurAttente(false);
}

void Scrutation::BtnInterrompreClick() {
    contexte_.ui.EcrireDebug(2105, "BtnInterrompreClick");
    // Aborts the client's current operation. DemandeInterruption is what SessionPop3 checks
    // between messages to stop its walk.
    if (contexte_.etat.ClientCourant) contexte_.etat.ClientCourant->AbortSync();
    contexte_.etat.DemandeInterruption = true;
    contexte_.ui.ActiverInterrompre(false, {});
    contexte_.ui.EcrireStatut(0, Chaine(1094));
}
