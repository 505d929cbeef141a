#pragma once
// L'interface du moteur pour l'exécution sans fenêtre : rien ne s'affiche. Chaque message
// nouveau traité devient une ligne sur la sortie standard, les erreurs vont sur la sortie
// d'erreur, et la fenêtre d'interception répond d'elle-même : garder le message, sauf quand
// l'utilisateur a demandé de rejeter sans demander.
#include "CompteRenduVerification.h"
#include "moteur/contexte/EtatProgramme.h"
#include "moteur/contexte/InterfaceMoteur.h"

#include <cstdio>
#include <string>
#include <vector>

class InterfaceSansFenetre : public InterfaceMoteur {
public:
    InterfaceSansFenetre(const EtatProgramme& etat, bool rejeterSansDemander, std::FILE* sortie = stdout,
                         std::FILE* erreurs = stderr);

    // Une ligne (octets Windows-1252) écrite en UTF-8 sur la sortie standard, ou d'erreur.
    void Imprimer(const std::string& texte);
    void Signaler(const std::string& texte);

    // Interrogation de la boîte `label` : FinBoite rend l'erreur qui a arrêté sa session
    // (connexion, identification, commande refusée), vide quand il n'y en a pas eu.
    void DebutBoite(const std::string& label);
    std::string FinBoite();

    BilanVerification& Bilan() { return bilan_; }

    void EcrireStatut(int panneau, const std::string& texte) override;
    void EcrireDebug(int, const std::string&) override {}
    void AfficherEtatFiltres() override {}
    void AfficherEtatFichierDebug() override {}
    bool IconeErreurBoite() override { return false; }
    void FocaliserBoite(int) override {}
    void ListeMessagesOccupee(bool) override {}
    void DonnerFocusListeMessages() override {}
    void AfficherInterrompre(bool) override {}
    void ActiverInterrompre(bool, const std::string&) override {}
    void ActiverBoutonVider(bool) override {}
    void MontrerMessage(int) override {}
    void CurseurAttente(bool) override {}
    void Bip() override {}
    void Avertir(const std::string& texte) override;
    void TitreDialogueParametres(const std::string&) override {}
    // Aucune question ne trouve de réponse sans fenêtre : Non, le choix par défaut.
    bool Demander(const std::string& texte, const std::string& titre) override;
    void SelectionnerBoite(int) override {}
    void ActiverBoutonOrdre(bool) override {}
    std::string LegendeFenetre() override { return "Tessaron"; }
    void AnimerIconeTray(bool) override {}
    void ImageIconeTray(int) override {}
    void BulleIconeTray(const std::string&) override {}
    void TitreListeMessages(const std::string&) override {}
    void JouerSon(const std::string&, SonSysteme) override {}
    ResultatInterception Intercepter(const DonneesInterception& donnees) override;
    void BulleRejet(const std::string&, const std::string&) override {}
    void Erreur(const std::string& texte) override;
    void HistoriqueChange() override {}
    void DemarrerVerificationActualites() override {}
    void MessageTraite(const std::string& boite, const structMessage& message,
                       const ResultatClassement& classement, SortMessage sort) override;

private:
    void ecrire(std::FILE* flux, const std::string& texte);

    const EtatProgramme& etat_;
    bool rejeterSansDemander_;
    std::FILE* sortie_;
    std::FILE* erreurs_;
    std::string boiteCourante_;
    std::string erreurBoite_;
    // Ce qui est arrivé pendant le traitement du message en cours : réponse à l'expéditeur
    // (adresse, échec), avertissements.
    std::string reponse_;
    bool reponseEchouee_ = false;
    std::vector<std::string> notes_;
    BilanVerification bilan_;
};
