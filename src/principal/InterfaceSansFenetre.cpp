#include "InterfaceSansFenetre.h"

#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"
#include "moteur/entete/Adresses.h"

#include <algorithm>
#include <utility>

namespace {

bool commencePar(const std::string& texte, const std::string& debut) {
    return !debut.empty() && texte.compare(0, debut.size(), debut) == 0;
}

// Le sujet montré : tel que décodé, "<Vide>" quand il n'y en a pas.
std::string sujetMontre(const structMessage& m) {
    return m.SujetDecode.empty() ? Chaine(1093) : m.SujetDecode;
}

} // namespace

InterfaceSansFenetre::InterfaceSansFenetre(const EtatProgramme& etat, bool rejeterSansDemander,
                                           std::FILE* sortie, std::FILE* erreurs)
    : etat_(etat), rejeterSansDemander_(rejeterSansDemander), sortie_(sortie), erreurs_(erreurs) {}

void InterfaceSansFenetre::ecrire(std::FILE* flux, const std::string& texte) {
    const std::string utf8 = cp1252VersUtf8(texte) + "\n";
    std::fwrite(utf8.data(), 1, utf8.size(), flux);
    // Ligne par ligne : une vérification longue se suit pendant qu'elle avance.
    std::fflush(flux);
}

void InterfaceSansFenetre::Imprimer(const std::string& texte) {
    ecrire(sortie_, texte);
}
void InterfaceSansFenetre::Signaler(const std::string& texte) {
    ecrire(erreurs_, texte);
}

void InterfaceSansFenetre::DebutBoite(const std::string& label) {
    boiteCourante_ = label;
    erreurBoite_.clear();
    reponse_.clear();
    reponseEchouee_ = false;
    notes_.clear();
}

std::string InterfaceSansFenetre::FinBoite() {
    boiteCourante_.clear();
    return std::exchange(erreurBoite_, {});
}

// La session écrit ses erreurs au panneau 1 sous la forme "boîte=>erreur" ; une réponse aux
// expéditeurs s'annonce au panneau 1, une réponse retenue à l'historique d'état.
void InterfaceSansFenetre::EcrireStatut(int panneau, const std::string& texte) {
    if (panneau == 1 && !boiteCourante_.empty() && commencePar(texte, boiteCourante_ + "=>")) {
        const std::string erreur = texte.substr(boiteCourante_.size() + 2);
        erreurBoite_ = erreur.empty() ? Chaine(1013) : erreur;
    } else if (panneau == 1 && commencePar(texte, Chaine(90212))) {
        // L'adresse à laquelle la réponse part, sans le nom qui peut l'accompagner.
        reponse_ = ExtraireAdresse(texte.substr(Chaine(90212).size()));
        reponseEchouee_ = false;
    } else if (panneau == 0 && commencePar(texte, Chaine(90663))) {
        notes_.push_back(texte);
    }
}

void InterfaceSansFenetre::Avertir(const std::string& texte) {
    notes_.push_back(texte);
    Signaler(texte);
}

void InterfaceSansFenetre::Erreur(const std::string& texte) {
    Signaler(texte);
    // L'échec d'une réponse est dit avec elle.
    if (!reponse_.empty() && texte == Chaine(90213))
        reponseEchouee_ = true;
    else
        notes_.push_back(texte);
}

bool InterfaceSansFenetre::Demander(const std::string& texte, const std::string& titre) {
    Signaler(titre + " : " + texte);
    return false;
}

// Garder : il reste des secondes et la fenêtre a été annulée. Rejeter : "&Rejeter" pressé.
ResultatInterception InterfaceSansFenetre::Intercepter(const DonneesInterception& donnees) {
    if (rejeterSansDemander_) return {0, ResultatModal::Ok};
    return {std::max(1, donnees.Delai), ResultatModal::Annuler};
}

void InterfaceSansFenetre::MessageTraite(const std::string& boite, const structMessage& message,
                                         const ResultatClassement& classement, SortMessage sort) {
    const char inexistant = LettreAction(etat_.Parametres.AvantRejetInex, ' ');
    std::string fait = TexteSort(sort, classement.Decision, rejeterSansDemander_);
    if (!reponse_.empty()) fait += " ; " + Remplir(Chaine(reponseEchouee_ ? 90977 : 90976), {reponse_});
    for (const std::string& note : notes_)
        fait += " ; " + note;
    reponse_.clear();
    reponseEchouee_ = false;
    notes_.clear();
    Imprimer(LigneChamps({boite, message.ExpediteurTeste, sujetMontre(message), TexteDecision(classement),
                          CauseDecision(classement, inexistant), fait}));
    bilan_.Compter(sort);
}
