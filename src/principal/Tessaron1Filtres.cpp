// Ce que la fenêtre principale demande à la fenêtre des filtres : l'ouvrir sur un onglet,
// y retrouver le filtre d'une cellule, et créer un filtre depuis un message de la liste
// (expéditeur ou sujet à rejeter, expéditeur ami) ou depuis la fenêtre d'interception.
#include "ModeleTableau.h"
#include "Tessaron1.h"
#include "dialogues/Tessaron7.h"
#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"
#include "filtres/PanneauInexistant.h"
#include "filtres/Tessaronjoker.h"
#include "filtres/Tessaronrejets.h"
#include "moteur/actions/ActionsMessages.h"
#include "moteur/actions/SuppressionsDifferees.h"
#include "principal/BarreEtat.h"

#include <QHeaderView>
#include <QTreeView>
#include <algorithm>

void TForm1::creerGestionnaireFiltres() {
    formRejets_ = new TFormRejets(etat_, ini_, this);
    formRejets_->LegendeColonneExpediteur = [this] {
        return modeleMessages_->headerData(ColExpediteur, Qt::Horizontal, Qt::DisplayRole).toString();
    };
    formRejets_->SurChampExpediteur = [this](int champ) {
        modeleMessages_->changerEntete(ColExpediteur, ChaineQ(champ == 0 ? 10011 : 10012));
    };
    formRejets_->SurEnregistrerListes = [this] { enregistrerListes(); };
    formRejets_->Journal = [this](int numero, const std::string& texte) { EcrireDebug(numero, texte); };
    formRejets_->SurAide = [this](const std::string& sujet) {
        afficherAideEnLigne(QString::fromStdString(sujet));
    };
    form7_->SurAmi = [this](const std::string& expediteur) {
        EcrireDebug(5204, "Ami depuis la fen\xEAtre d'interception");
        formRejets_->CreerDepuis(ListeIndexExpediteurs, OrigineCreation::Ami, expediteur);
    };
    // Le champ de l'expéditeur lu au démarrage donne la légende de la colonne des messages.
    formRejets_->RelireOptions();
    auto* inexistant = new PanneauInexistant(contexte_);
    // Le compteur " Ex= / Inex=" de la barre d'état suit la vérification des expéditeurs.
    inexistant->SurActivation = [this](bool active) {
        if (active != barre_->AfficheStatsDns()) barre_->BasculerStatsDns();
    };
    formRejets_->PoserPanneauInexistant(inexistant);
    formJoker_ = new TFormJoker(etat_, ini_, this);
    formJoker_->SurAide = [this](const std::string& sujet) {
        afficherAideEnLigne(QString::fromStdString(sujet));
    };
    formJoker_->EcrireStatut = [this](const std::string& texte) { EcrireStatut(0, texte); };
    formRejets_->SurJokers = [this] { OuvrirJokers(); };
}

void TForm1::OuvrirJokers() {
    EcrireDebug(4601, "Jokers Perso");
    formJoker_->exec();
}

void TForm1::ouvrirGestionnaireFiltres(int onglet) {
    EcrireDebug(3507, "Fen\xEA"
                      "tre des filtres, onglet " +
                          std::to_string(onglet));
    formRejets_->Montrer(onglet);
}

void TForm1::trouverFiltre(int liste, const std::string& motif) {
    formRejets_->TrouverFiltre(liste, motif);
}

// Ajoute l'expéditeur ou le sujet du message sélectionné aux filtres ; quand l'éditeur est quitté
// sur « Rejeter », le message est supprimé du serveur (après la question), et le filtre créé
// compte ce premier rejet. L'éditeur et la suppression attendent l'utilisateur et le réseau :
// le message y est désigné par son identité et le filtre par son motif, jamais par leur rang.
void TForm1::ajouterFiltreDuMessage(bool sujet) {
    EcrireDebug(3410, sujet ? "Ajoute le sujet aux filtres"
                            : "Ajoute l'exp\xE9"
                              "diteur aux filtres");
    const std::vector<int> lignes = lignesMessagesSelectionnees();
    if (lignes.size() != 1) return;
    const MessageDesigne message = messages_.Designer(lignes.front());
    const LigneMessage& ligne = messages_.Ligne(lignes.front());
    const int onglet = sujet ? ListeIndexSujets : ListeIndexExpediteurs;
    const std::string texte = SansMarqueFiltre(ligne.Colonnes[sujet ? ColSujet : ColExpediteur]);
    const ResultatEdition r = formRejets_->CreerDepuis(
        onglet, sujet ? OrigineCreation::AjoutSujet : OrigineCreation::AjoutExpediteur, texte);
    if (!r.Rejeter) return;
    ListeFiltres& liste = sujet ? etat_.Listes.ListeSujets : etat_.Listes.ListeExpediteurs;
    const bool cree = r.Ligne >= 0 && r.Ligne < static_cast<int>(liste.Lignes().size());
    const std::string motif = cree ? liste.Lignes()[static_cast<std::size_t>(r.Ligne)].Motif : std::string();
    DemandeSuppression demande;
    demande.Messages = {message};
    suppressions_->Lancer(std::move(demande),
                          [this, sujet, cree, motif](const ResultatSuppression& suppression) {
                              if (cree && suppression.Confirmee() && suppression.Effaces > 0)
                                  compterPremierRejet(sujet, motif);
                          });
}

// Le filtre créé compte le rejet qu'il vient de faire ; il est retrouvé par son motif, la liste
// ayant pu être triée de nouveau pendant la suppression.
void TForm1::compterPremierRejet(bool sujet, const std::string& motif) {
    ListeFiltres& liste = sujet ? etat_.Listes.ListeSujets : etat_.Listes.ListeExpediteurs;
    const auto& lignes = liste.Lignes();
    const auto filtre = std::find_if(lignes.begin(), lignes.end(),
                                     [&motif](const structFiltre& f) { return f.Motif == motif; });
    if (filtre == lignes.end()) return;
    liste.ChangerEffectues(static_cast<std::size_t>(filtre - lignes.begin()), "1");
    liste.Modifiee = true;
    formRejets_->Rafraichir();
}

// L'adresse nue de l'expéditeur du message sélectionné devient un filtre ami ; rien n'est supprimé.
void TForm1::faireAmiDuMessage() {
    EcrireDebug(3411, "Fait de l'exp\xE9"
                      "diteur un ami");
    const std::vector<int> lignes = lignesMessagesSelectionnees();
    if (lignes.size() != 1) return;
    formRejets_->CreerDepuis(ListeIndexExpediteurs, OrigineCreation::Ami,
                             SansMarqueFiltre(messages_.Ligne(lignes.front()).Colonnes[ColExpediteur]));
}
