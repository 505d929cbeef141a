/*
 * Turns mailbox settings into runtime rows and back. ColonnesBoite fills the visible columns,
 * ReglerBoite configures the POP3 client and the record, and creerMinuteur adds the polling timer.
 * ParametresDeLigne rebuilds the settings from a row so that they can be saved. ChargerBoites does
 * this at startup for each INI section in file order. Clients and timers are parented to the
 * context owner, and the record only holds raw pointers to them.
 */
#include "ChargerBoites.h"

#include "donnees/TypeRejet.h"
#include "moteur/oauth/CoffreJetons.h"
#include "moteur/oauth/RequeteJeton.h"
#include "moteur/pop3/ClientPop3.h"

#include <QPointer>
#include <climits>

namespace {

QTimer* creerMinuteur(int secondes, ClientPop3* client, const ContexteCreationBoite& contexte) {
    auto* minuteur = new QTimer(contexte.proprietaire);
    minuteur->setInterval(IntervalleMs(secondes));
    // The QPointer lets a tick that fires after the client is destroyed do nothing. The callback
    // is copied, so the context need not outlive the timer. Using the timer as the connection
    // context ends the connection along with the timer.
    QPointer<ClientPop3> cible(client);
    auto surMinuteur = contexte.surMinuteur;
    QObject::connect(minuteur, &QTimer::timeout, minuteur, [cible, surMinuteur] {
        if (cible && surMinuteur) surMinuteur(cible.data());
    });
    return minuteur;
}

// Entier décimal de tout le texte, sinon le défaut.
int entierOuDefaut(const std::string& texte, int defaut) {
    try {
        // stol accepts leading blanks and a sign, and the fin check rejects trailing text. "12"
        // gives 12 and "12s" gives the default. "" throws and also gives the default. The range
        // check matters where long is wider than int.
        std::size_t fin = 0;
        const long valeur = std::stol(texte, &fin);
        return fin == texte.size() && valeur >= INT_MIN && valeur <= INT_MAX ? static_cast<int>(valeur) : defaut;
    } catch (...) {
        return defaut;
    }
}

} // namespace

int IntervalleMs(int secondes) {
    // 30 s gives 30000 ms. 3000000 s is above INT_MAX/1000 (2147483), so it gives INT_MAX instead
    // of overflowing.
    if (secondes <= 0) return 0;
    if (secondes > INT_MAX / 1000) return INT_MAX;
    return secondes * 1000;
}

void RelancerMinuteur(structBoite& boite) {
    // start() on a running timer restarts its period from zero. A zero interval would fire on each
    // event-loop pass, so the timer is stopped instead.
    if (!boite.Timer) return;
    if (boite.Timer->interval() > 0) boite.Timer->start();
    else boite.Timer->stop();
}

std::array<std::string, NbColonnesBoite> ColonnesBoite(const ParametresBoite& p) {
    // ColNbMsg stays empty. The rejection type is stored as its letter and the nature as decimal
    // text.
    std::array<std::string, NbColonnesBoite> colonnes;
    colonnes[0] = p.Label;
    colonnes[ColIntervalle] = std::to_string(p.Intervalle);
    colonnes[ColIdentifiant] = p.Pop3ID;
    colonnes[ColServeur] = p.Pop3Mail;
    colonnes[ColFiltreDestinataire] = p.DestUnique;
    colonnes[ColTypeRejet] = LettreTypeRejet(p.TypeRejet);
    colonnes[ColNatureRejet] = std::to_string(p.NatureRejet);
    return colonnes;
}

ParametresBoite ParametresDeLigne(const LigneBoite& ligne) {
    // The record is dereferenced without a check. Edited integer columns that are not fully
    // numeric come back as 0. Without a client, TimeOut keeps the ParametresBoite default and Stls
    // is false.
    const structBoite& boite = *ligne.Donnees;
    ParametresBoite p;
    p.Label = ligne.Caption();
    p.Intervalle = entierOuDefaut(ligne.Colonnes[ColIntervalle], 0);
    p.Pop3ID = ligne.Colonnes[ColIdentifiant];
    p.Pop3Mail = ligne.Colonnes[ColServeur];
    p.PasseClair = boite.PasseClair;
    p.TimeOut = boite.Client ? boite.Client->Timeout : p.TimeOut;
    p.Port = boite.Port;
    p.Ssl = boite.Ssl;
    p.Stls = boite.Client && boite.Client->Stls;
    if (boite.Client) {
        p.OAuth = boite.Client->OAuth;
        // Le serveur a pu remplacer le jeton de rafraîchissement depuis le chargement.
        if (boite.Client->Jetons) p.OAuth.Rafraichissement = boite.Client->Jetons->Rafraichissement();
    }
    p.DestUnique = ligne.Colonnes[ColFiltreDestinataire];
    // Only the first character of the type column is read back.
    p.TypeRejet = IndexTypeRejet(ligne.Colonnes[ColTypeRejet].substr(0, 1));
    p.NatureRejet = entierOuDefaut(ligne.Colonnes[ColNatureRejet], 0);
    p.Demarrage = boite.Demarrage;
    p.Apop = boite.Apop;
    p.AppliqueRejets = boite.AppliqueRejets;
    p.AuthServId = boite.AuthServId;
    return p;
}

void ReglerBoite(structBoite& boite, const ParametresBoite& p, const QSslConfiguration* contexteSsl) {
    // Requires a client. STLS is dropped when TLS is implicit.
    ClientPop3& client = *boite.Client;
    client.UserName = p.Pop3ID;
    client.Host = p.Pop3Mail;
    client.Password = p.PasseClair;
    client.Port = std::to_string(p.Port);
    client.SslImplicite = p.Ssl;
    client.Stls = p.Stls && !p.Ssl;
    client.OAuth = p.OAuth;
    // Des réglages qui ne portent pas de jeton de rafraîchissement gardent celui de la boîte.
    if (client.OAuth.Rafraichissement.empty() && client.Jetons)
        client.OAuth.Rafraichissement = client.Jetons->Rafraichissement();
    client.Jetons = p.OAuth.Actif ? CreerJetonsOAuth(client.OAuth, client.Timeout) : nullptr;
    // The shared TLS context is kept only when TLS is used in some form.
    client.SslContext = p.Ssl || p.Stls ? contexteSsl : nullptr;
    boite.PasseClair = p.PasseClair;
    boite.Demarrage = p.Demarrage;
    boite.Apop = p.Apop;
    boite.AppliqueRejets = p.AppliqueRejets;
    boite.Ssl = p.Ssl;
    boite.Port = p.Port;
    boite.AuthServId = p.AuthServId;
}

LigneBoite CreerLigneBoite(const ParametresBoite& p, const ContexteCreationBoite& contexte) {
    LigneBoite ligne;
    // The client's Timeout is set before ReglerBoite, which passes it to CreerJetonsOAuth. The
    // timer gets its interval at creation, and RelancerMinuteur starts it only when that interval
    // is above zero.
    ligne.Donnees = std::make_unique<structBoite>();
    structBoite& boite = *ligne.Donnees;
    boite.Client = new ClientPop3(contexte.proprietaire);
    boite.Client->Timeout = p.TimeOut;
    ReglerBoite(boite, p, contexte.contexteSsl);
    boite.Timer = creerMinuteur(p.Intervalle, boite.Client, contexte);
    ligne.Colonnes = ColonnesBoite(p);
    ligne.Icone = p.AppliqueRejets ? kIconeBoiteFiltree : kIconeBoiteNonFiltree;
    RelancerMinuteur(boite);
    return ligne;
}

void ChargerBoites(const FichierIni& ini, const std::string* motDePasseDemarrage, StockBoites& boites,
                   std::vector<std::string>& sectionsBoites, const ContexteCreationBoite& contexte) {
    // The section list is replaced, not appended to. The refresh token is fetched before the row
    // is built, so CreerJetonsOAuth receives it.
    sectionsBoites = SectionsBoites(ini);
    for (const std::string& section : sectionsBoites) {
        ParametresBoite p = LireParametresBoite(ini, section, motDePasseDemarrage);
        // Le jeton de rafraîchissement d'une boîte OAuth est dans le service de secrets, sauf repli.
        RetrouverRafraichissement(p.OAuth, EntreeCoffreBoite(section));
        boites.Ajouter(CreerLigneBoite(p, contexte));
    }
}
