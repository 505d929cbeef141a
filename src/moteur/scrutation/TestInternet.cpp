/*
 * Asks QNetworkInformation whether the network is reachable and decides whether a scheduled check
 * may go ahead. TesterInternet takes the reader as a parameter and turns its answer into yes or
 * no, warning the user when no usable service exists.
 */
#include "TestInternet.h"

#include "donnees/Chaines.h"

#include <QNetworkInformation>

EtatReseau LireEtatReseau() {
    // A backend is loaded only when no instance exists yet, so later calls reuse it.
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return EtatReseau::SansService;
    const QNetworkInformation* information = QNetworkInformation::instance();
    if (!information || !information->supports(QNetworkInformation::Feature::Reachability))
        return EtatReseau::SansJoignabilite;
    // Every reachability other than Disconnected, Unknown included, counts as connected.
    return information->reachability() == QNetworkInformation::Reachability::Disconnected ? EtatReseau::Deconnecte
                                                                                          : EtatReseau::Connecte;
}

bool TesterInternet(ContexteMoteur& contexte, const std::function<EtatReseau()>& lireEtat) {
    if (!contexte.etat.Parametres.TestInternet) return true;
    contexte.ui.EcrireStatut(0, Chaine(1006));
    const EtatReseau etat = lireEtat();
    if (etat == EtatReseau::SansService || etat == EtatReseau::SansJoignabilite) {
        bool& ouvert = contexte.etat.AvertissementInternetOuvert;
        // The flag stays set while the modal warning waits, so a timer firing meanwhile returns
        // false without stacking a second warning.
        if (!ouvert) {
            ouvert = true;
            contexte.ui.Avertir(Chaine(etat == EtatReseau::SansService ? 1058 : 1059));
            ouvert = false;
        }
        return false;
    }
    return etat == EtatReseau::Connecte;
}
