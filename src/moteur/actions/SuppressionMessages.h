#pragma once
// Suppression à la main, sur les serveurs, des messages choisis dans la liste : confirmation,
// une courte session par boîte concernée (contrôle de l'identifiant, DELE, ligne d'historique),
// fermeture de ces sessions, puis nouvelle interrogation des boîtes pour que les lignes
// supprimées disparaissent et que les autres soient renumérotées.
#include "moteur/contexte/ContexteMoteur.h"
#include "moteur/stock/Messages.h"

#include <vector>

class Scrutation;

struct DemandeSuppression {
    // Les messages choisis, par leur identité : un message qui a quitté la liste entre le choix
    // et la suppression est laissé, jamais remplacé par celui qui a pris son rang.
    std::vector<MessageDesigne> Messages;
    bool SansConfirmation = false;   // bouton de suppression de la visionneuse, Ctrl enfoncé
};

enum class IssueSuppression {
    Rien,     // aucune ligne choisie
    Refusee,  // l'utilisateur a répondu Non : rien n'a été fait
    Occupe,   // le moteur était déjà occupé (autre suppression, compte à rebours, fermeture)
    // Confirmée, mais une boîte est en pleine connexion (interrogation, lecture d'un message) :
    // cette connexion attend forcément plus bas dans la pile d'appels et ne peut pas finir avant
    // que la main lui revienne. Rien n'a été fait ; la demande est à reprendre plus tard, sans
    // nouvelle question.
    Differee,
    Menee     // confirmée et menée ; les compteurs disent ce qu'il en est
};

struct ResultatSuppression {
    IssueSuppression Issue = IssueSuppression::Rien;
    int Effaces = 0;      // messages pour lesquels le serveur a accepté DELE
    int Perimes = 0;      // lignes qui ne correspondaient plus au serveur (signalées)
    int Laisses = 0;      // messages sortis de la liste, ou d'une boîte injoignable, occupée ou disparue
    int BoitesReinterrogees = 0;

    bool Confirmee() const { return Issue == IssueSuppression::Menee; }
};

// Supprime des serveurs les messages `demande.Messages`, ou rend Differee quand une boîte est
// occupée. Pose MoteurOccupe pendant tout le travail et le rabaisse avant de rendre la main. Chaque étape est écrite dans
// l'historique d'état ; une ligne périmée fait appeler InterfaceMoteur::SignalerListePerimee.
ResultatSuppression SupprimerMessages(ContexteMoteur& contexte, Scrutation& scrutation,
                                      const DemandeSuppression& demande);
