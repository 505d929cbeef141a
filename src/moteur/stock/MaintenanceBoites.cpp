/*
 * Applies the user's mailbox edits both to the INI file and to the runtime row store: create,
 * modify, delete, move, and save the order. File writes are grouped in LotEcritures batches. A
 * failed write is only reported on the status line, and the runtime rows are updated anyway.
 * etat.SectionsBoites mirrors the section names of the rows. Modify and delete are refused while
 * the mailbox's client is busy. A rename goes through SauverOrdreBoites, which rewrites every
 * section in row order.
 */
#include "MaintenanceBoites.h"

#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"
#include "donnees/TypeRejet.h"
#include "moteur/oauth/CoffreJetons.h"
#include "moteur/pop3/ClientPop3.h"

#include <QTimer>

namespace {

// Les retours à la ligne d'un "Filtre destinataire" sont écrits comme deux octets 0xB6.
std::string sansRetours(const std::string& texte) {
    // Only CR LF pairs are replaced, and a lone CR or LF is kept. For example, "a\r\nb" becomes
    // "a", 0xB6, 0xB6, "b".
    std::string resultat;
    for (std::size_t i = 0; i < texte.size(); ++i) {
        if (texte[i] == '\r' && i + 1 < texte.size() && texte[i + 1] == '\n') {
            resultat += "\xB6\xB6";
            ++i;
        } else {
            resultat += texte[i];
        }
    }
    return resultat;
}

} // namespace

MaintenanceBoites::MaintenanceBoites(ContexteMoteur& contexte, FichierIni& ini, ContexteCreationBoite creation)
    : contexte_(contexte), ini_(ini), creation_(std::move(creation)) {}

void MaintenanceBoites::ecrirePasse(const std::string& section, const std::string& clair) {
    // The password is written under the Pop3Mdp key, and the startup password is passed along with
    // it.
    EcrireMotDePasse(ini_, section, "Pop3Mdp", clair, contexte_.etat.MotDePasseDemarrage);
}

void MaintenanceBoites::CreerBoite(const ParametresBoite& valeurs) {
    contexte_.ui.EcrireDebug(1601, "CreerBoite " + valeurs.Label);
    ParametresBoite p = valeurs;
    p.TimeOut = 15;  // le délai du client reste celui par défaut jusqu'au prochain démarrage
    // The label is the section name. The section is written before the row exists, and the row is
    // still created if the write fails.
    const std::string& s = p.Label;
    {
        LotEcritures lot(ini_);
        ini_.EcrireTexte(s, "Pop3ID", p.Pop3ID);
        ini_.EcrireTexte(s, "Pop3Mail", p.Pop3Mail);
        ecrirePasse(s, p.PasseClair);
        ini_.EcrireEntier(s, "Intervalle", p.Intervalle);
        ini_.EcrireTexte(s, "DestUnique", sansRetours(p.DestUnique));
        ini_.EcrireEntier(s, "TypeRejet", p.TypeRejet);
        ini_.EcrireEntier(s, "NatureRejet", p.NatureRejet);
        ini_.EcrireBooleen(s, "AppliqueRejets", p.AppliqueRejets);
        ini_.EcrireBooleen(s, "Pop3Demar", p.Demarrage);
        ini_.EcrireBooleen(s, "Pop3APOP", p.Apop);
        ini_.EcrireBooleen(s, "Pop3SSL", p.Ssl);
        EcrireConnexionBoite(ini_, s, p, contexte_.etat.MotDePasseDemarrage);
        ini_.EcrireEntier(s, "Pop3Port", p.Port);
        ini_.EcrireTexte(s, "AuthServId", p.AuthServId);
        if (!lot.Terminer()) contexte_.ui.EcrireStatut(0, Chaine(90002) + s);
    }
    contexte_.etat.SectionsBoites.push_back(s);
    const int ligne = contexte_.boites.Ajouter(CreerLigneBoite(p, creation_));
    contexte_.ui.SelectionnerBoite(ligne);
}

void MaintenanceBoites::remplirColonnes(int ligne, const ParametresBoite& p) {
    // Column 0 is left alone; ModifierBoite sets it only on a rename.
    const auto colonnes = ColonnesBoite(p);
    for (int c = ColIntervalle; c < NbColonnesBoite; ++c)
        contexte_.boites.ChangerColonne(ligne, c, colonnes[static_cast<std::size_t>(c)]);
    contexte_.boites.ChangerIcone(ligne, p.AppliqueRejets ? kIconeBoiteFiltree : kIconeBoiteNonFiltree);
}

bool MaintenanceBoites::ModifierBoite(int ligne, const std::string& libelleOrigine, const ParametresBoite& p) {
    contexte_.ui.EcrireDebug(1602, "ModifierBoite " + libelleOrigine + " -> " + p.Label);
    structBoite* boite = contexte_.boites.BoiteDeLigne(ligne);
    // Returns false with nothing changed when there is no record or the client is busy;
    // BoiteOccupee shows the warning in that case.
    if (!boite || BoiteOccupee(ligne)) return false;
    remplirColonnes(ligne, p);
    // The timer is stopped before its interval changes and restarted at the end, so its period
    // starts from zero even when the interval is unchanged.
    boite->Timer->stop();
    boite->Timer->setInterval(IntervalleMs(p.Intervalle));
    // The client is configured before the rename, so RenommerJetonCoffre sees the new OAuth
    // settings.
    ReglerBoite(*boite, p, creation_.contexteSsl);
    if (p.Label != libelleOrigine) {
        // Le jeton suit la boîte ; faute de service de secrets, il va au fichier avec la section.
        RenommerJetonCoffre(boite->Client->OAuth, EntreeCoffreBoite(libelleOrigine), EntreeCoffreBoite(p.Label));
        // The caption must change before SauverOrdreBoites, which takes the section names from the
        // captions. That call erases every listed section, including the old name, and rewrites
        // them all.
        contexte_.boites.ChangerColonne(ligne, 0, p.Label);
        SauverOrdreBoites(false);
    } else {
        ecrireSection(p);
    }
    RelancerMinuteur(*boite);
    contexte_.ui.SelectionnerBoite(ligne);
    return true;
}

// Toutes les clés de la section d'une boîte, en une seule écriture du fichier.
void MaintenanceBoites::ecrireSection(const ParametresBoite& p) {
    const std::string& s = p.Label;
    // This write is not run through sansRetours, unlike the write in CreerBoite.
    LotEcritures lot(ini_);
    ecrirePasse(s, p.PasseClair);
    ini_.EcrireEntier(s, "Intervalle", p.Intervalle);
    ini_.EcrireTexte(s, "Pop3ID", p.Pop3ID);
    ini_.EcrireTexte(s, "Pop3Mail", p.Pop3Mail);
    ini_.EcrireBooleen(s, "Pop3Demar", p.Demarrage);
    ini_.EcrireBooleen(s, "Pop3APOP", p.Apop);
    ini_.EcrireBooleen(s, "Pop3SSL", p.Ssl);
    EcrireConnexionBoite(ini_, s, p, contexte_.etat.MotDePasseDemarrage);
    ini_.EcrireEntier(s, "Pop3Port", p.Port);
    ini_.EcrireBooleen(s, "AppliqueRejets", p.AppliqueRejets);
    ini_.EcrireTexte(s, "DestUnique", p.DestUnique);
    ini_.EcrireEntier(s, "TypeRejet", p.TypeRejet);
    ini_.EcrireEntier(s, "NatureRejet", p.NatureRejet);
    ini_.EcrireTexte(s, "AuthServId", p.AuthServId);
    if (!lot.Terminer()) contexte_.ui.EcrireStatut(0, Chaine(90002) + s);
}

bool MaintenanceBoites::SupprimerBoite(int ligne, const std::string& libelleOrigine) {
    contexte_.ui.EcrireDebug(1603, "SupprimerBoite " + libelleOrigine);
    structBoite* boite = contexte_.boites.BoiteDeLigne(ligne);
    if (!boite || BoiteOccupee(ligne)) return false;
    // The order of steps is section, then vault token, then name list, then row. A failed section
    // erase is only reported.
    if (!ini_.EffacerSection(libelleOrigine)) contexte_.ui.EcrireStatut(0, Chaine(90002) + libelleOrigine);
    OublierJetonCoffre(boite->Client->OAuth, EntreeCoffreBoite(libelleOrigine));
    std::erase(contexte_.etat.SectionsBoites, libelleOrigine);
    // The unique_ptr frees the record when the function returns. The timer and client, which are
    // parented to the owner, stay alive until deleteLater runs. AbortSync makes any pending
    // operation of the client fail.
    LigneBoite retiree = contexte_.boites.Retirer(ligne);
    // Détruits au retour à la boucle d'événements : un signal en cours peut encore les tenir.
    retiree.Donnees->Timer->stop();
    retiree.Donnees->Timer->deleteLater();
    retiree.Donnees->Client->AbortSync();
    retiree.Donnees->Client->deleteLater();
    return true;
}

bool MaintenanceBoites::BoiteALesMessages(int ligne) {
    // The raw client pointer is compared with each message row's QPointer. The first match shows
    // warning 1069 and returns true.
    const structBoite* boite = contexte_.boites.BoiteDeLigne(ligne);
    if (!boite) return false;
    for (int i = 0; i < contexte_.messages.Nombre(); ++i) {
        if (contexte_.messages.Ligne(i).Client.data() == boite->Client) {
            contexte_.ui.Avertir(Chaine(1069));
            return true;
        }
    }
    return false;
}

bool MaintenanceBoites::BoiteOccupee(int ligne) {
    // A missing record counts as not busy. The warning is shown only when the client is busy.
    const structBoite* boite = contexte_.boites.BoiteDeLigne(ligne);
    if (!boite || !boite->Client->Occupe()) return false;
    contexte_.ui.Avertir(Chaine(8001));
    return true;
}

void MaintenanceBoites::deplacer(int ligne, int vers) {
    // An out-of-range move, such as MonterBoite on row 0 giving -1, leaves the rows unchanged. The
    // order button is enabled in both cases.
    if (ligne >= 0 && ligne < contexte_.boites.Nombre() && vers >= 0 && vers < contexte_.boites.Nombre()) {
        contexte_.boites.Deplacer(ligne, vers);
        contexte_.ui.SelectionnerBoite(vers);
    }
    contexte_.ui.ActiverBoutonOrdre(true);
}

void MaintenanceBoites::MonterBoite(int ligne) {
    contexte_.ui.EcrireDebug(1604, "MonterBoite"); deplacer(ligne, ligne - 1); }

void MaintenanceBoites::DescendreBoite(int ligne) {
    contexte_.ui.EcrireDebug(1605, "DescendreBoite"); deplacer(ligne, ligne + 1); }

void MaintenanceBoites::SauverOrdreBoites(bool demander) {
    contexte_.ui.EcrireDebug(1606, "SauverOrdreBoites");
    // demander asks for confirmation first; ModifierBoite passes false to skip that question.
    if (demander && !contexte_.ui.Demander(Chaine(1071), Chaine(1072))) return;
    std::vector<std::string>& sections = contexte_.etat.SectionsBoites;
    LotEcritures lot(ini_);
    // Every known section is erased, then each row is written back in its current order. This
    // rebuilds SectionsBoites to match the rows, all in one batch. Rows built by CreerLigneBoite
    // always have the record that ParametresDeLigne needs.
    for (const std::string& section : sections) ini_.EffacerSection(section);
    sections.clear();
    for (int i = 0; i < contexte_.boites.Nombre(); ++i) {
        ecrireSection(ParametresDeLigne(contexte_.boites.Ligne(i)));
        sections.push_back(contexte_.boites.Ligne(i).Caption());
    }
    // On failure the status line shows the file path converted to Windows-1252. The order button
    // is disabled either way.
    if (!lot.Terminer()) contexte_.ui.EcrireStatut(0, Chaine(90003) + versCp1252(ini_.chemin()));
    contexte_.ui.ActiverBoutonOrdre(false);
}
