/*
 * Stands in for the engine's user interface in tests: each call the engine makes is kept as state
 * the test reads afterwards, as text per status panel, counters, flags and lists in call order.
 * Questions and interceptions are answered from fields the test sets beforehand (reponseOui,
 * reponseInterception, erreurBoite). Two hooks let a test act while the engine runs:
 * surAffichageInterrompre fires each time Interrompre is shown, and moteurOccupe is read at
 * interception time.
 */
#pragma once
// Interface du moteur pour les tests : elle retient ce que le moteur lui demande.
#include "moteur/contexte/InterfaceMoteur.h"

#include <functional>
#include <string>
#include <vector>

class InterfaceEnregistree : public InterfaceMoteur {
public:
    // Filled by EcrireStatut for every panel number other than 1 and 2, not only panel 0.
    std::vector<std::string> historique; // panneau 0, dans l'ordre d'écriture
    std::string panneau1;
    std::string panneau2;
    std::vector<std::string> debug;
    int bips = 0;
    int avertissements = 0;
    int listesPerimees = 0; // avis "La liste va être rafraichie"
    bool interrompreVisible = false;
    bool interrompreActif = false;
    std::string bulleInterrompre;
    std::string titreListe;
    std::string bulleTray;
    int sonsJoues = 0;
    bool animation = false;
    int imageTray = -1;
    int verificationsActualites = 0;
    bool listeOccupee = false;
    std::vector<std::string> questions;
    std::vector<DonneesInterception> interceptions;
    std::function<ResultatInterception(const DonneesInterception&)> reponseInterception;
    // When left null, each interception records false in moteurOccupePendantInterception.
    const bool* moteurOccupe = nullptr; // observé pendant l'interception
    bool moteurOccupePendantInterception = false;
    std::vector<std::string> bulles;
    std::vector<std::string> erreurs;
    int changementsHistorique = 0;
    std::vector<std::string> sons;
    bool reponseOui = true;
    int boiteSelectionnee = -1;
    bool boutonOrdreActif = false;
    // Appelé chaque fois que le bouton "Interrompre" est montré (une fois par message parcouru).
    std::function<void()> surAffichageInterrompre;
    // Retour de IconeErreurBoite.
    std::function<bool()> erreurBoite = [] { return false; };

    // Counts history lines that begin with the prefix; with lines "Boîte A", "Boîte B" and "Fin",
    // compter("Boîte") returns 2.
    int compter(const std::string& debutLigne) const {
        int n = 0;
        for (const auto& l : historique)
            n += l.rfind(debutLigne, 0) == 0 ? 1 : 0;
        return n;
    }

    void EcrireStatut(int panneau, const std::string& texte) override {
        if (panneau == 1)
            panneau1 = texte;
        else if (panneau == 2)
            panneau2 = texte;
        else
            historique.push_back(texte);
    }
    // Kept as "number:text", so EcrireDebug(3, "x") stores "3:x".
    void EcrireDebug(int numero, const std::string& texte) override {
        debug.push_back(std::to_string(numero) + ":" + texte);
    }
    // Writing a fixed word into panel 1 lets a test see that the call happened.
    void AfficherEtatFiltres() override { panneau1 = "version"; }
    void AfficherEtatFichierDebug() override {}
    bool IconeErreurBoite() override { return erreurBoite(); }
    void FocaliserBoite(int) override {}
    void ListeMessagesOccupee(bool occupee) override { listeOccupee = occupee; }
    void DonnerFocusListeMessages() override {}
    void AfficherInterrompre(bool visible) override {
        interrompreVisible = visible;
        if (visible && surAffichageInterrompre) surAffichageInterrompre();
    }
    // An empty tooltip keeps the previous one, so bulleInterrompre holds the last non-empty text.
    void ActiverInterrompre(bool actif, const std::string& bulle) override {
        interrompreActif = actif;
        if (!bulle.empty()) bulleInterrompre = bulle;
    }
    void ActiverBoutonVider(bool) override {}
    void MontrerMessage(int) override {}
    void CurseurAttente(bool) override {}
    void Bip() override { ++bips; }
    void Avertir(const std::string&) override { ++avertissements; }
    void TitreDialogueParametres(const std::string&) override {}
    void SignalerListePerimee() override { ++listesPerimees; }
    bool Demander(const std::string& texte, const std::string&) override {
        questions.push_back(texte);
        return reponseOui;
    }
    void SelectionnerBoite(int index) override { boiteSelectionnee = index; }
    void ActiverBoutonOrdre(bool actif) override { boutonOrdreActif = actif; }
    std::string LegendeFenetre() override { return "Tessaron"; }
    void AnimerIconeTray(bool animer) override { animation = animer; }
    void ImageIconeTray(int image) override { imageTray = image; }
    void BulleIconeTray(const std::string& texte) override { bulleTray = texte; }
    void TitreListeMessages(const std::string& texte) override { titreListe = texte; }
    // Records the file name when one is given, otherwise a name for the system sound: the warning
    // sound gives "SystemExclamation" and any other gives "MailBeep".
    void JouerSon(const std::string& fichier, SonSysteme systeme) override {
        ++sonsJoues;
        sons.push_back(!fichier.empty()                       ? fichier
                       : systeme == SonSysteme::Avertissement ? "SystemExclamation"
                                                              : "MailBeep");
    }
    void DemarrerVerificationActualites() override { ++verificationsActualites; }
    // The engine-busy flag is sampled before the answer is computed; with no reponseInterception
    // set, the answer is {5, ResultatModal::Oui}.
    ResultatInterception Intercepter(const DonneesInterception& donnees) override {
        interceptions.push_back(donnees);
        moteurOccupePendantInterception = moteurOccupe && *moteurOccupe;
        return reponseInterception ? reponseInterception(donnees)
                                   : ResultatInterception{5, ResultatModal::Oui};
    }
    // Title and text are joined with "|" so a single string comparison checks both.
    void BulleRejet(const std::string& titre, const std::string& texte) override {
        bulles.push_back(titre + "|" + texte);
    }
    void Erreur(const std::string& texte) override { erreurs.push_back(texte); }
    void HistoriqueChange() override { ++changementsHistorique; }
};
