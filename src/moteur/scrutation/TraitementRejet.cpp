/*
 * Carries out a rejection decision for one message. For d and g the interception window is shown
 * first. Then the filter hits are counted, and a kept message is listed. A destroyed one is
 * recorded in the history, deleted on the server, taken off its box's count, followed by history
 * pruning, and can trigger the filter's reply and a balloon. Helpers build the interception data
 * and the history entry from the message and its ResultatClassement. CompterFiltres also serves
 * TraiterNouveauMessage for decision c.
 */
#include "TraitementRejet.h"

#include "TraitementMessage.h"
#include "donnees/Casse1252.h"
#include "donnees/Chaines.h"
#include "donnees/FichiersListes.h"
#include "donnees/Historique.h"
#include "moteur/entete/FormaterEntier.h"
#include "moteur/pop3/ClientPop3.h"
#include "moteur/reponse/EnvoyerReponse.h"

#include <algorithm>
#include <ctime>
#include <limits>
#include <optional>

namespace {

// La ligne retenue dans sa liste : à sa place si elle y est encore, sinon la première ligne
// de rejet de même motif (la liste a pu être triée ou changée pendant l'interception).
std::optional<std::size_t> ligneRetenue(const ListeFiltres& liste, const FiltreRetenu& retenu) {
    // Absent results and friend filters are never counted.
    if (!retenu.Present() || retenu.Filtre.Ami) return std::nullopt;
    const auto& lignes = liste.Lignes();
    const auto index = static_cast<std::size_t>(retenu.Index);
    const auto memeFiltre = [&retenu](const structFiltre& f) {
        return f.Motif == retenu.Filtre.Motif && !f.Ami;
    };
    // The stored index is used only while it still points to a non-friend line with the same
    // pattern. Otherwise the first matching line is taken, so among duplicates the first one is
    // counted.
    if (index < lignes.size() && memeFiltre(lignes[index])) return index;
    const auto trouvee = std::find_if(lignes.begin(), lignes.end(), memeFiltre);
    if (trouvee == lignes.end()) return std::nullopt;
    return static_cast<std::size_t>(trouvee - lignes.begin());
}

std::string libelleFiltre(const ResultatClassement& c) {
    // The recipient filter is named only when ActionExclusif is not a space. Otherwise the subject
    // filter comes first, then the sender.
    if (c.FiltreDestinataire.Present() && c.ActionExclusif != ' ') return c.FiltreDestinataire.Filtre.Motif;
    if (c.FiltreSujet.Present()) return c.FiltreSujet.Filtre.Motif;
    if (c.FiltreExpediteur.Present()) return c.FiltreExpediteur.Filtre.Motif;
    return {};
}

std::string champOuVide(const std::string& champ, const std::string& marque, bool vide) {
    // When the classification found an empty recipient, To and Cc both show a fixed text instead
    // of the field and its mark.
    return vide ? Chaine(1097) : champ + marque;
}

ResultatInterception intercepter(ContexteMoteur& contexte, const std::string& label, const structMessage& m,
                                 const ResultatClassement& c) {
    const ParametresGlobaux& p = contexte.etat.Parametres;
    DonneesInterception d;
    d.Titre = Chaine(7001) + label;
    // The reason is the explicit interception reason when it is non-zero, else the
    // nonexistent-sender text, else empty.
    d.Raison = c.RaisonInterception     ? Chaine(c.RaisonInterception)
               : c.ExpediteurInexistant ? Chaine(1088)
                                        : std::string();
    d.Filtre = libelleFiltre(c);
    d.Expediteur = AnsiLowerCase(m.ExpediteurTeste) + c.MarquesFiltres[MarqueExpediteur];
    d.Sujet = m.SujetTeste + c.MarquesFiltres[MarqueSujet];
    d.Destinataires = champOuVide(m.ChampA, c.MarquesFiltres[MarqueA], c.DestinataireVide);
    d.Copie = champOuVide(m.ChampCc, c.MarquesFiltres[MarqueCc], c.DestinataireVide);
    d.Taille = FormaterEntier(m.Taille, ".") + Chaine(1019);
    d.Date = Chaine(1020) + m.DateAffichee;
    d.Authentification = TexteAuthentification(m.Authentification);
    d.RougeAuthentification = m.Authentification.Dmarc == Verdict::Echoue;
    d.RougeExpediteur = c.Causes[MarqueExpediteur];
    d.RougeSujet = c.Causes[MarqueSujet];
    d.RougeDestinataires = c.Causes[MarqueA];
    d.RougeCopie = c.Causes[MarqueCc];
    d.Action = c.Decision;
    d.Delai = p.DelaiRejeterGarder;
    d.DelaiAvantRejeterActif = p.DelaiAvantRejeterActif;
    // MoteurOccupe is true only while the modal window is open.
    contexte.etat.MoteurOccupe = true;
    const ResultatInterception resultat = contexte.ui.Intercepter(d);
    contexte.etat.MoteurOccupe = false;
    return resultat;
}

RejetAHistoriser rejetAHistoriser(const std::string& label, const structMessage& m,
                                  const ResultatClassement& c) {
    RejetAHistoriser r;
    r.ExpediteurTeste = m.ExpediteurTeste;
    r.SujetTeste = m.SujetTeste;
    // True when the tested subject equals the fixed empty-subject text followed by a non-breaking
    // space.
    r.SujetVideAvecAction = m.SujetTeste == Chaine(1093) + kEspaceInsecable;
    r.ChampA = m.ChampA;
    r.ChampCc = m.ChampCc;
    r.Boite = label;
    r.MarqueExpediteur = c.MarquesFiltres[MarqueExpediteur];
    r.MarqueSujet = c.MarquesFiltres[MarqueSujet];
    r.MarqueA = c.MarquesFiltres[MarqueA];
    r.MarqueCc = c.MarquesFiltres[MarqueCc];
    r.ExpediteurInexistant = c.ExpediteurInexistant;
    // Any ActionDmarc other than a space marks DMARC as failed.
    r.DmarcEchoue = c.ActionDmarc != ' ';
    r.FiltreExpediteur = c.FiltreExpediteur.Present() && !c.FiltreExpediteur.Filtre.Ami;
    r.FiltreSujet = c.FiltreSujet.Present() && !c.FiltreSujet.Filtre.Ami;
    r.ResultatExclusif = c.ResultatExclusif;
    r.ChampsRejetes = c.ChampsRejetes;
    return r;
}

void historiser(ContexteMoteur& contexte, const std::string& label, const structMessage& m,
                const ResultatClassement& c) {
    ListeHisto& historique = contexte.etat.Listes.Historique;
    const std::time_t maintenant = std::time(nullptr);
    // The newest rejection goes first, stamped with the current time.
    historique.Lignes.insert(historique.Lignes.begin(),
                             LigneRejet(rejetAHistoriser(label, m, c), maintenant));
    historique.Modifiee = true;
    contexte.ui.HistoriqueChange();
}

// Un message de moins sur le serveur de la boîte de ce client (sa ligne actuelle).
void decompterBoite(ContexteMoteur& contexte, const ClientPop3& client) {
    const int ligneBoite = contexte.boites.LigneDeClient(&client);
    if (ligneBoite < 0) return;
    // A missing or non-numeric count reads as 0 and stays at 0. For example, "5" becomes "4", and
    // "1" becomes an empty column.
    const int restants =
        std::max(0, std::atoi(contexte.boites.Ligne(ligneBoite).Colonnes[ColNbMsg].c_str()) - 1);
    contexte.boites.ChangerColonne(ligneBoite, ColNbMsg, restants > 0 ? std::to_string(restants) : "");
}

void elaguer(ContexteMoteur& contexte) {
    const ParametresGlobaux& p = contexte.etat.Parametres;
    ReglagesHistorique reglages;
    reglages.HistoNbLigSav = p.HistoNbLigSav;
    reglages.NbHisto = p.NbHisto;
    reglages.HistoDateSav = p.HistoDateSav;
    reglages.NbHistoDate = p.NbHistoDate;
    // Pruning runs after every insertion, by line count and by age, against the current time.
    ElaguerHistorique(contexte.etat.Listes.Historique, reglages, std::time(nullptr));
    contexte.etat.Listes.Historique.Modifiee = true;
    contexte.ui.HistoriqueChange();
}

void supprimer(ContexteMoteur& contexte, ClientPop3& client, const std::string& label, const structMessage& m,
               const ResultatClassement& c, int numeroServeur) {
    contexte.ui.EcrireDebug(2611, "Message de " + m.AdresseExpediteur + " d'UIDL : " + m.Uidl +
                                      " inscrit dans l'historique");
    historiser(contexte, label, m, c);
    // The server number is set on the client before DELE, and the history entry is written before
    // it.
    client.MsgNum = numeroServeur;
    client.DeleSync();
    contexte.ui.EcrireDebug(2612, "Message de \"" + m.AdresseExpediteur + "\" pour A: \"" + m.ChampA +
                                      "\" pour Cc: \"" + m.ChampCc + "\" d'UIDL : " + m.Uidl +
                                      " supprim\xE9 du serveur");
}

// La réponse que le filtre demande ; avec « ne répondre qu'aux expéditeurs authentifiés », un
// expéditeur sans verdict qui passe n'en reçoit pas : l'adresse a pu être usurpée.
void repondre(ContexteMoteur& contexte, const std::string& pendant, const structMessage& m) {
    // With RepondreAuthentifies, an unauthenticated sender gets a status line and a debug line
    // instead of a reply.
    if (contexte.etat.Parametres.RepondreAuthentifies && !m.Authentification.Authentifie()) {
        contexte.ui.EcrireStatut(0, Chaine(90663) + m.ExpediteurTeste + Chaine(90664));
        contexte.ui.EcrireDebug(2701, "R\xE9"
                                      "ponse supprim\xE9"
                                      "e : " +
                                          TexteAuthentification(m.Authentification));
        return;
    }
    EnvoyerReponse(contexte, pendant, m.ExpediteurTeste, m.ChampA, m.ChampCc, m.SujetDecode);
}

} // namespace

std::string TexteAuthentification(const VerdictAuthentification& v) {
    const std::string methode = v.Methode();
    // The method is followed by a space only when it is not empty.
    return Chaine(90665) + (methode.empty() ? std::string() : methode + " ") + v.Texte();
}

std::string CompterFiltres(ListesFiltres& listes, const ResultatClassement& classement) {
    std::string pendant;
    const std::pair<ListeFiltres*, const FiltreRetenu*> retenus[] = {
        {&listes.ListeExpediteurs, &classement.FiltreExpediteur},
        {&listes.ListeSujets, &classement.FiltreSujet},
        {&listes.ListeDestinataires, &classement.FiltreDestinataire}};
    // Each of the up to three retained lines is incremented on its own, and each marks its list as
    // modified.
    for (const auto& [liste, retenu] : retenus) {
        const std::optional<std::size_t> ligne = ligneRetenue(*liste, *retenu);
        if (!ligne) continue;
        const structFiltre& f = liste->Lignes()[*ligne];
        const std::optional<int> compteur = LireCompteur(f.Effectues);
        // Un compteur au plus grand entier y reste : il ne repasse jamais en négatif.
        const int suivant =
            !compteur ? 1 : (*compteur == std::numeric_limits<int>::max() ? *compteur : *compteur + 1);
        pendant = f.Pendant;
        liste->ChangerEffectues(*ligne, std::to_string(suivant));
        liste->Modifiee = true;
    }
    return pendant;
}

void TraiterRejet(ContexteMoteur& contexte, ClientPop3& client, const std::string& label,
                  const structMessage& m, const ResultatClassement& c, int numeroServeur, int& supprimes) {
    const ParametresGlobaux& p = contexte.etat.Parametres;
    contexte.ui.EcrireDebug(2601,
                            "Message de " + m.AdresseExpediteur + " d'UIDL : " + m.Uidl + " bon pour rejet");
    if (p.Son) contexte.ui.JouerSon(p.SonRejet, SonSysteme::Avertissement);
    // Decision r shows no window and is always destroyed, with SecondesRestantes left at -1.
    ResultatInterception interception{-1, ResultatModal::Ok};
    bool detruire = true;
    if (c.Decision != 'r') {
        interception = intercepter(contexte, label, m, c);
        // For d, the message is destroyed unless seconds remained when the window closed: with 5
        // seconds left it is kept. For g, it is destroyed only on Ok.
        detruire = c.Decision == 'd' ? interception.SecondesRestantes <= 0
                                     : interception.Resultat == ResultatModal::Ok;
    }
    // Counters are updated whether the message is kept or destroyed.
    const std::string pendant = CompterFiltres(contexte.etat.Listes, c);
    contexte.ui.CompteursFiltresChanges();
    if (!detruire) {
        // The debug line appears only when seconds remained, so a keep at 0 seconds logs nothing.
        if (interception.SecondesRestantes > 0)
            contexte.ui.EcrireDebug(2602, "Clic sur \"Garder\" pour Msg d'UIDL : " + m.Uidl);
        ListerMessage(contexte, client, label, m, c);
        return;
    }
    supprimer(contexte, client, label, m, c, numeroServeur);
    // The counter rises only after DELE, which shifts the server numbers computed for later
    // messages of the session.
    ++supprimes;
    decompterBoite(contexte, client);
    elaguer(contexte);
    // A reply is sent only when the filter's Pendant is not empty and does not start with 'N'.
    if (!pendant.empty() && pendant[0] != 'N') repondre(contexte, pendant, m);
    // With AlerteVisuelleRejet, r always shows the balloon, d only when the interception returned
    // -1 seconds, and g never does.
    if (p.AlerteVisuelleRejet &&
        (c.Decision == 'r' || (c.Decision == 'd' && interception.SecondesRestantes == -1)))
        contexte.ui.BulleRejet(Chaine(1030) + FormaterDateHeure(std::time(nullptr)),
                               Chaine(1032) + m.ExpediteurTeste + Chaine(1033) + m.SujetTeste);
}
