#pragma once
// Jetons OAuth 2.0 d'une boîte : le jeton d'accès reste en mémoire et se renouvelle par le jeton
// de rafraîchissement peu avant son expiration, ou sur demande après un refus du serveur. Une
// autorisation perdue (révoquée ou expirée) n'est plus redemandée : il faut une nouvelle
// autorisation de l'utilisateur.
#include <functional>
#include <string>

struct ReponseJeton {
    std::string acces;               // vide en cas d'échec
    std::string rafraichissement;    // nouveau jeton de rafraîchissement, quand le serveur en donne un
    long long expireDans = 0;        // secondes ; 0 : durée inconnue
    std::string erreur;              // raison de l'échec (octets Windows-1252)
    bool autorisationPerdue = false; // le serveur refuse le jeton de rafraîchissement (invalid_grant)
    std::string compte;              // adresse du compte autorisé (id_token), quand le serveur la donne
};

// Envoie un formulaire (application/x-www-form-urlencoded) à l'adresse de jeton et rend la
// réponse lue ; ne rend la main qu'avec une réponse, une erreur ou à l'échéance.
using DemandeJeton = std::function<ReponseJeton(const std::string& adresse, const std::string& formulaire)>;

class JetonsOAuth {
public:
    // `horloge` rend l'heure en secondes (monotone).
    // `secret` : secret du client, envoyé quand il n'est pas vide.
    JetonsOAuth(std::string adresseJeton, std::string client, std::string secret,
                std::string rafraichissement, DemandeJeton demande, std::function<long long()> horloge);

    // Un jeton d'accès valable encore au moins une minute, renouvelé au besoin ; `renouveler`
    // impose le renouvellement. Vide en cas d'échec : Erreur() dit pourquoi.
    std::string Acces(bool renouveler);
    const std::string& Erreur() const { return erreur_; }
    bool AutorisationPerdue() const { return perdue_; }
    const std::string& Rafraichissement() const { return rafraichissement_; }

    // Un jeton d'accès obtenu avec l'autorisation de l'utilisateur.
    void Recevoir(const ReponseJeton& reponse);

    // Appelé quand le serveur remplace le jeton de rafraîchissement, pour qu'il soit gardé.
    std::function<void(const std::string&)> SurNouveauRafraichissement;

    // Marge avant l'expiration sous laquelle le jeton d'accès est renouvelé.
    static constexpr long long kMargeSecondes = 60;

private:
    bool renouveler();

    std::string adresseJeton_;
    std::string client_;
    std::string secret_;
    std::string rafraichissement_;
    DemandeJeton demande_;
    std::function<long long()> horloge_;
    std::string acces_;
    long long echeance_ = 0; // heure d'expiration ; 0 : inconnue
    std::string erreur_;
    bool perdue_ = false;
};

// Le formulaire du renouvellement : grant_type=refresh_token, le jeton, l'identifiant du client
// et son secret quand il y en a un, encodés pour un formulaire.
std::string FormulaireRafraichissement(const std::string& rafraichissement, const std::string& client,
                                       const std::string& secret);
