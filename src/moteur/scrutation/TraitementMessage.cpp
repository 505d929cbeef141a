/*
 * Classifies a newly found message and routes it. Decisions r, d and g go to TraiterRejet. Any
 * other decision lists the message, and decision c first counts the filter hits. The helpers copy
 * the global settings into ReglesClassement, read the session box's own rules from its row, and
 * choose the list icon.
 */
#include "TraitementMessage.h"

#include "TraitementRejet.h"
#include "moteur/entete/DecoderTexteEntete.h"
#include "moteur/entete/FormaterEntier.h"
#include "moteur/pop3/ClientPop3.h"
#include "moteur/verification/VerificateurExpediteur.h"

#include <climits>
#include <cstdlib>

namespace {

BoiteAClasser boiteAClasser(const ContexteMoteur& contexte, int ligneBoite) {
    BoiteAClasser boite;
    // A row outside the table, such as -1 when the client has no row any more, gives a default
    // BoiteAClasser.
    if (ligneBoite < 0 || ligneBoite >= contexte.boites.Nombre()) return boite;
    const LigneBoite& ligne = contexte.boites.Ligne(ligneBoite);
    boite.DestUnique = ligne.Colonnes[ColFiltreDestinataire];
    boite.TypeRejet = ligne.Colonnes[ColTypeRejet];
    char* fin = nullptr;
    // Only a whole decimal number that fits in an int is kept. For example, "12" gives 12, while
    // "12a", "-3" or a value above INT_MAX give 0.
    const long bits = std::strtol(ligne.Colonnes[ColNatureRejet].c_str(), &fin, 10);
    boite.NatureRejet = (fin && *fin == '\0' && bits >= 0 && bits <= INT_MAX) ? static_cast<int>(bits) : 0;
    // A row without Donnees applies rejections.
    boite.AppliqueRejets = ligne.Donnees ? ligne.Donnees->AppliqueRejets : true;
    return boite;
}

ReglesClassement regles(const ParametresGlobaux& p) {
    ReglesClassement r;
    r.SujetVide = p.SujetVide;
    r.DestAVide = p.DestAVide;
    r.DestPasArobase = p.DestPasArobase;
    r.RejetDmarc = p.RejetDmarc;
    r.ExpEtSujetDetruire = p.ExpEtSujetDetruire;
    r.RejetInex = p.RejetInex;
    r.AvantRejetInex = p.AvantRejetInex;
    r.FiltresActifs = p.FiltresActifs;
    return r;
}

int iconeDuMessage(const ContexteMoteur& contexte, const structMessage& message,
                   const ResultatClassement& c) {
    // The base icon is 6 for multipart and 0 otherwise. A friend becomes 4 only when
    // IconeListeBlanche is set, and otherwise keeps the base. A non-friend with any present filter
    // gets 2, even if multipart.
    int icone = message.Multipart ? 6 : 0;
    if (c.Ami) {
        if (contexte.etat.Parametres.IconeListeBlanche) icone = 4;
    } else if (c.FiltreExpediteur.Present() || c.FiltreSujet.Present() || c.FiltreDestinataire.Present()) {
        icone = 2;
    }
    return icone;
}

} // namespace

void TraiterNouveauMessage(ContexteMoteur& contexte, ClientPop3& client, const std::string& label,
                           structMessage& message, int& supprimes) {
    const ReglesClassement r = regles(contexte.etat.Parametres);
    VerificateurExpediteur verification(contexte);
    ContexteClassement classement{contexte.etat.Listes, r, contexte.etat.Correspondance, &verification, {}};
    // The classification journal writes through the UI debug output only in debug mode.
    classement.journal.actif = contexte.etat.Parametres.ModeDebug;
    classement.index = &contexte.etat.IndexListes;
    classement.journal.ecrire = [&contexte](int numero, const std::string& texte) {
        contexte.ui.EcrireDebug(numero, texte);
    };
    // Number passed to TraiterRejet for deletion. For example, NumeroMsg 3 after 2 deletions in
    // this session gives 5.
    const int numeroServeur = message.NumeroMsg + supprimes;
    const ResultatClassement resultat =
        Classer(message, boiteAClasser(contexte, contexte.boites.LigneDeClient(&client)), classement);
    if (resultat.Decision == 'r' || resultat.Decision == 'd' || resultat.Decision == 'g') {
        // The outcome is judged by whether TraiterRejet increased the counter: Supprime if it did,
        // otherwise Garde, where TraiterRejet has already listed the message.
        const int supprimesAvant = supprimes;
        TraiterRejet(contexte, client, label, message, resultat, numeroServeur, supprimes);
        contexte.ui.MessageTraite(label, message, resultat,
                                  supprimes > supprimesAvant ? SortMessage::Supprime : SortMessage::Garde);
        return;
    }
    // Only decision c counts filter hits here. Other decisions reaching this point are listed
    // without touching any counter.
    if (resultat.Decision == 'c') {
        CompterFiltres(contexte.etat.Listes, resultat);
        contexte.ui.CompteursFiltresChanges();
    }
    ListerMessage(contexte, client, label, message, resultat);
    // For a hidden friend, ListerMessage adds no line, but the UI is still told with AmiCache.
    const bool cache = resultat.Ami && contexte.etat.Parametres.AfficheAmis;
    contexte.ui.MessageTraite(label, message, resultat, cache ? SortMessage::AmiCache : SortMessage::Liste);
}

void ListerMessage(ContexteMoteur& contexte, ClientPop3& client, const std::string& label,
                   const structMessage& message, const ResultatClassement& c) {
    const ParametresGlobaux& p = contexte.etat.Parametres;
    if (c.Ami && p.AfficheAmis) return;
    LigneMessage ligne;
    ligne.Client = &client;
    ligne.Colonnes[0] = std::to_string(message.NumeroMsg);
    ligne.Colonnes[ColExpediteur] = message.ExpediteurTeste + c.MarquesFiltres[MarqueExpediteur];
    ligne.Colonnes[ColSujet] = message.SujetDecode + c.MarquesFiltres[MarqueSujet];
    ligne.Colonnes[ColDate] = message.DateAffichee;
    ligne.Colonnes[ColTaille] = FormaterEntier(message.Taille, ".");
    ligne.Colonnes[ColBoiteOrigine] = label;
    ligne.Colonnes[ColTypeContenu] = message.TypeContenu;
    ligne.Colonnes[ColUidl] = message.Uidl;
    // Only the To field is decoded here; Cc is shown as stored.
    ligne.Colonnes[ColDestinataireA] = DecoderTexteEntete(message.ChampA) + c.MarquesFiltres[MarqueA];
    ligne.Colonnes[ColDestinataireCc] = message.ChampCc + c.MarquesFiltres[MarqueCc];
    ligne.Icone = iconeDuMessage(contexte, message, c);
    const Verdict verdict = message.Authentification.Global();
    // The overall verdict becomes 1 for passed, -1 for failed and 0 for anything else.
    ligne.Authentification = verdict == Verdict::Reussi ? 1 : verdict == Verdict::Echoue ? -1 : 0;
    ligne.TexteAuthentification = TexteAuthentification(message.Authentification);
    // The friend sound needs both sound enabled and a friend sound set. It plays before the line
    // is added.
    if (c.Ami && !p.SonAmi.empty() && p.Son) contexte.ui.JouerSon(p.SonAmi, SonSysteme::NouveauMessage);
    // Ajouter returns the new line's index, which MontrerMessage uses to show it.
    const int index = contexte.messages.Ajouter(std::move(ligne));
    contexte.ui.MontrerMessage(index);
}
