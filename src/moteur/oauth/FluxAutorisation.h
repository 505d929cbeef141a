#pragma once
// Autorisation OAuth 2.0 par le navigateur de l'utilisateur : flux « authorization code » avec
// PKCE (S256) et retour sur la boucle locale (http://127.0.0.1:PORT/). Le navigateur n'est
// ouvert qu'une fois par flux ; le flux se termine une seule fois, par les jetons obtenus ou par
// une erreur à montrer (réponse refusée, « state » qui ne correspond pas, délai dépassé,
// échange du code en échec). Rien n'est enregistré ici.
#include "FournisseursOAuth.h"
#include "JetonsOAuth.h"

#include <QObject>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <string>

struct ResultatAutorisation {
    bool Reussi = false;
    std::string Erreur;  // octets Windows-1252, pour la fenêtre
    ReponseJeton Jetons; // jeton d'accès, de rafraîchissement et compte autorisé
};

class FluxAutorisation : public QObject {
    Q_OBJECT
public:
    // `indiceCompte` (facultatif) est proposé au serveur comme compte à autoriser.
    FluxAutorisation(AdressesOAuth adresses, std::string indiceCompte, DemandeJeton demande,
                     QObject* parent = nullptr);
    ~FluxAutorisation() override;

    // Ouvre l'adresse d'autorisation dans le navigateur ; faux quand il ne s'ouvre pas.
    std::function<bool(const QUrl&)> OuvrirNavigateur;
    // Appelé une fois, à la fin du flux.
    std::function<void(const ResultatAutorisation&)> SurFin;
    int DelaiSecondes = 300; // attente de la réponse du navigateur

    // Écoute sur la boucle locale puis ouvre le navigateur. Une erreur immédiate (identifiant
    // de client manquant, écoute impossible) termine le flux avant de rendre la main.
    void Lancer();
    // Abandonne le flux sans appeler SurFin.
    void Annuler();
    bool EnCours() const { return enCours_; }
    // Adresse de retour sur la boucle locale (vide avant Lancer).
    QString AdresseRetour() const { return adresseRetour_; }

private:
    QUrl adresseAutorisation() const;
    void accepter();
    void lireRequete(class QTcpSocket* connexion);
    void traiterRetour(const QUrl& adresse);
    void terminer(ResultatAutorisation resultat);
    void echouer(std::string erreur);

    AdressesOAuth adresses_;
    std::string indiceCompte_;
    DemandeJeton demande_;
    QTcpServer ecoute_;
    QTimer delai_;
    QString adresseRetour_;
    std::string verificateur_;
    std::string etat_; // « state » de la demande
    bool enCours_ = false;
};

// Un texte aléatoire de `longueur` caractères non réservés (A-Z a-z 0-9 - . _ ~), pour le
// vérificateur PKCE et le « state ».
std::string TexteAleatoire(int longueur);
// Le défi PKCE S256 d'un vérificateur : base64url sans remplissage de son SHA-256.
std::string DefiPkce(const std::string& verificateur);
