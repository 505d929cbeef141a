#pragma once
// Page « Réponse » de la fenêtre des filtres : le texte de la réponse aux expéditeurs rejetés et
// les réglages SMTP qui servent à l'envoyer, avec un essai qui envoie un vrai message.
//
// Les champs sont les réglages vivants : chaque modification passe aussitôt dans
// etat.Parametres, où la réponse les lit au moment d'envoyer. Rien n'est écrit dans le fichier
// de paramètres sauf par « Enregistrer ».
#include "donnees/ParametresBoite.h" // ReglagesOAuth

#include <QString>
#include <QWidget>
#include <functional>
#include <string>

class FichierIni;
class QUrl;
struct ResultatAutorisation;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
struct EtatProgramme;

class PanneauReponse : public QWidget {
    Q_OBJECT
public:
    // `etat` et `ini` doivent survivre au panneau.
    PanneauReponse(EtatProgramme& etat, FichierIni& ini, QWidget* parent = nullptr);
    ~PanneauReponse() override;

    // Met dans les champs les valeurs de etat.Parametres (à la création de la fenêtre des
    // filtres) ; le port revient à 25 sans authentification, et etat.Parametres reçoit ce que
    // montrent les champs. Aucun champ n'est plus « modifié ».
    void Charger();

    // Port 587 avec un mot de passe vide : message, focus sur le mot de passe, et faux (l'action
    // demandée est refusée).
    bool RegleDuPort();

    // Commandes des boutons. Fermer sert aussi au panneau de l'expéditeur inexistant.
    void BtnTesterClick();
    void BtnEnregistrerClick();
    void BtnFermerClick();
    void BtnAideClick();

    // Branchements posés par la fenêtre des filtres.
    std::function<void()> SurFermer;                       // cacher la fenêtre des filtres
    std::function<void(const std::string& sujet)> SurAide; // "comment_repondre"
    // Journal de débogage (numéro, texte) ; vide : rien n'est noté.
    std::function<void(int numero, const std::string& texte)> Journal;
    // Adresse du destinataire de l'essai ; vide : l'essai est abandonné. Par défaut une boîte
    // de saisie.
    std::function<QString()> DemanderDestinataire;
    // Message à l'utilisateur ; par défaut une boîte de message.
    std::function<void(const QString& texte)> Avertir;

    // Secondes d'attente du serveur SMTP pendant l'essai, sans rien recevoir.
    int DelaiSmtp = 30;

    // Contrôles, dans l'ordre de la tabulation.
    QPlainTextEdit* const ChampTexte;
    QLineEdit* const ChampServeur;
    QCheckBox* const CaseAuthentification;
    QComboBox* const ListePort; // "25", "587" ; l'index est la valeur de PortSMTP
    QLineEdit* const ChampIdentifiant;
    QLabel* const EtiquetteMotDePasse;
    QLineEdit* const ChampMotDePasse;
    QLineEdit* const ChampExpediteur;
    QCheckBox* const CaseRepondreAuthentifies;
    QPlainTextEdit* const ZoneReponseServeur; // réponses du serveur pendant l'essai
    QPushButton* const BoutonTester;
    QPushButton* const BoutonEnregistrer;
    QPushButton* const BoutonAide;
    QPushButton* const BoutonFermer;

    // Un essai est en cours (la fenêtre reste utilisable pendant qu'il attend le serveur).
    bool EssaiEnCours() const { return essaiEnCours_; }

    // Authentification des réponses : mot de passe ou OAuth 2.0 (fournisseur, identifiant de
    // client, adresses et portées d'un fournisseur personnalisé), autorisation par le navigateur
    // et compte autorisé. Écrits par « Enregistrer » (clés SMTPAuthentification, SMTPOAuth...),
    // le jeton de rafraîchissement allant au service de secrets.
    class ChampsOAuth* OAuth = nullptr; // dans la grille des paramètres SMTP
    void BtnSeConnecterClick();
    bool AutorisationEnCours() const;
    // Ouverture du navigateur (par défaut celui du bureau), attente de l'autorisation en secondes,
    // et garde du jeton (par défaut le service de secrets) : remplaçables pour les essais.
    std::function<bool(const QUrl&)> OuvrirNavigateur;
    int DelaiAutorisation = 300;
    std::function<bool(ReglagesOAuth& reglages, const std::string& entree)> GarderJeton;

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;
    void keyPressEvent(QKeyEvent* evenement) override;

private:
    QWidget* construireTexte();
    QWidget* construireSmtp();
    QWidget* construireExpediteur();
    QWidget* construireReponseServeur();
    QWidget* construireBoutons();
    void brancher();

    // Champs -> etat.Parametres.
    void publierTexte();
    void publierChamps();
    void CheckBoxAuthClick(bool coche);
    void ComboPortChange(int index);

    bool champsEnregistrables();
    void ecrireChamps();

    void lancerEssai(const std::string& destinataire);
    bool ouvrirParJeton(class ClientSmtp& client);
    void montrerReponse(const std::string& reponse);
    void avertir(const QString& texte);

    void construireOAuth(class QGridLayout* grille, int premierRang);
    void chargerOAuth();
    void afficherOAuth();
    void publierOAuth();
    void montrerEtatOAuth(const QString& texte, bool erreur);
    bool verifierOAuth();
    void finAutorisation(const ResultatAutorisation& resultat);
    bool garderJetonOAuth();
    void ecrireOAuth();
    bool oauthChoisi() const;
    ReglagesOAuth reglagesAffiches() const;

    EtatProgramme& etat_;
    FichierIni& ini_;
    bool essaiEnCours_ = false;
    // Réglages OAuth tels que le fichier les a (chargés ou enregistrés en dernier) : seules les
    // différences sont écrites.
    ReglagesOAuth oauthEnregistre_;
    bool nouveauJeton_ = false; // autorisation obtenue, pas encore gardée
    std::string compteOAuth_;
};
