#include "ChargementDonnees.h"

#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"
#include "donnees/ParametresBoite.h"
#include "donnees/ParametresGlobaux.h"
#include "moteur/pop3/ContexteSsl.h"
#include "moteur/verification/AdresseDns.h"

#include <QFileInfo>
#include <optional>

namespace {

// Un port valide lu dans une variable d'environnement ; 0 sinon.
int portEnvironnement(const char* variable) {
    const int port = qEnvironmentVariableIntValue(variable);
    return port > 0 && port < 65536 ? port : 0;
}

} // namespace

void PreparerEtat(EtatProgramme& etat, const FichierIni& ini) {
    etat.ContexteSsl = CreerContexteSsl();
    // Port SMTP des sondes d'existence des expéditeurs : 25, sauf pour des essais locaux.
    if (const int port = portEnvironnement("TESSARON_PORT_SONDE_SMTP")) etat.PortSondeSmtp = port;
    if (const int port = portEnvironnement("TESSARON_PORT_REPONSE_SMTP")) etat.PortReponseSmtp = port;
    etat.Parametres = LireParametresGlobaux(ini);
    // Un jeton de rafraîchissement remplacé pendant une session est gardé dans ce fichier, à
    // défaut de service de secrets.
    etat.CheminParametres = ini.chemin();
}

void ChargerBoitesEtJokers(EtatProgramme& etat, const FichierIni& ini, StockBoites& boites,
                           const ContexteCreationBoite& creation) {
    const std::string* masque = etat.MotDePasseDemarrage.empty() ? nullptr : &etat.MotDePasseDemarrage;
    ChargerBoites(ini, masque, boites, etat.SectionsBoites, creation);
    // Le jeton des réponses gardé dans le fichier est masqué comme les mots de passe des boîtes :
    // il ne se lit qu'une fois le mot de passe de démarrage connu.
    if (masque) etat.Parametres.SMTPOAuth = LireReglagesOAuth(ini, kSectionGlobale, "SMTP", masque);
    etat.Jokers.Charger(ini);
    etat.PreparerCorrespondance();
}

void ChargerListesEtDns(EtatProgramme& etat, const DossierDonnees& dossier, InterfaceMoteur& ui,
                        const RappelErreur& erreur) {
    OublierSonsAbsents(etat.Parametres,
                       [](const std::string& chemin) { return QFileInfo::exists(depuisCp1252(chemin)); });
    ChargerListes(
        etat.Listes, dossier.dossier, dossier.nomBase,
        [&ui](const std::string& texte) { ui.EcrireStatut(1, texte); }, erreur);
    // Seule une adresse IPv4 sert de serveur DNS : une autre valeur est ignorée (le résolveur du
    // système la remplace à la première vérification) et l'historique d'état le dit.
    const std::optional<std::string> dns = LireAdresseDns(etat.Parametres.IPDns);
    etat.ServeurDNS = dns.value_or(std::string());
    if (!dns) ui.EcrireStatut(0, Chaine(90749) + etat.Parametres.IPDns);
}
