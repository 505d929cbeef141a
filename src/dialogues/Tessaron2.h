#pragma once
// Fenêtre d'édition d'une boîte aux lettres : création, modification ou suppression, avec ses
// contrôles de saisie et la partie avancée des destinataires exclusifs.
#include "donnees/ParametresBoite.h"

#include <QDialog>
#include <QUrl>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;
struct ResultatAutorisation;

enum class ModeEditionBoite { Creation, Modification, Suppression };

class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    // Ouverture en création : champs vides, valeurs proposées.
    void PreparerCreation();
    // Ouverture en modification ou en suppression sur les réglages d'une boîte ;
    // `recenseDemar` : le recensement au lancement est actif (la case "Interroger au Démarrage"
    // n'est modifiable qu'alors).
    void PreparerModification(const ParametresBoite& p, bool recenseDemar);
    void PreparerSuppression(const ParametresBoite& p, bool recenseDemar);
    ModeEditionBoite Mode() const { return mode_; }

    // Les noms des boîtes existantes, pour refuser un doublon.
    std::function<std::vector<std::string>()> LibellesBoites;
    // Vrai quand ce mot de passe peut être enregistré (protection au démarrage comprise).
    std::function<bool(const std::string& clair)> PasseEnregistrable;
    // Appelés par OK une fois la saisie validée ; faux : l'opération a été refusée (l'utilisateur
    // en a été averti) et la fenêtre reste ouverte.
    std::function<bool(const ParametresBoite& valeurs)> SurCreer;
    std::function<bool(const std::string& libelleOrigine, const ParametresBoite& valeurs)> SurModifier;
    std::function<bool(const std::string& libelleOrigine)> SurSupprimer;
    std::function<void()> SurAide;
    // Crochet d'essai : boîte de message (titre, texte) ; par défaut un avertissement modal.
    std::function<void(const QString& titre, const QString& texte)> Avertir;

    // Les valeurs saisies, telles que OK les transmet.
    ParametresBoite Valeurs() const;
    bool AvanceVisible() const;

    // Contrôles, pour les essais.
    QLineEdit* EditLibelleBoite = nullptr;
    QLineEdit* Edit1 = nullptr; // serveur POP3
    QLineEdit* Edit2 = nullptr; // identifiant
    QLineEdit* Edit3 = nullptr; // mot de passe
    QLineEdit* Edit4 = nullptr; // confirmation
    QLineEdit* Edit5 = nullptr; // intervalle
    QCheckBox* CheckBoxAPOP = nullptr;
    QCheckBox* CheckBoxSsl = nullptr;
    QCheckBox* CheckBoxStls = nullptr; // STLS sur le port ordinaire
    // Authentification de la boîte : mot de passe ou OAuth 2.0 (fournisseur, client, adresses,
    // « Se connecter… » et état de l'autorisation) ; enfant de GroupeOAuth.
    class ChampsOAuth* OAuth = nullptr;
    QLineEdit* EditPortSSL = nullptr;
    QCheckBox* CheckBox1 = nullptr; // interroger au démarrage
    QCheckBox* CheckBoxAppliqueRejets = nullptr;
    QLabel* IconeFiltre = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLineEdit* EditDomaine = nullptr;
    QLineEdit* EditAdresseExcl = nullptr;
    QToolButton* BitBtn1 = nullptr; // ajouter
    QListWidget* ListBoxAdresseExcl = nullptr;
    QToolButton* BitBtn2 = nullptr; // retirer
    QComboBox* ComboBoxTypeRej = nullptr;
    QGroupBox* Panel2 = nullptr;
    QCheckBox* CheckBoxExcl1 = nullptr;
    QRadioButton* RB1MemeDomaine = nullptr;
    QRadioButton* RB1AutreDomaine = nullptr;
    QGroupBox* Panel3 = nullptr;
    QCheckBox* CheckBoxExcl2 = nullptr;
    QRadioButton* RB2MemeDomaine = nullptr;
    QRadioButton* RB2AutreDomaine = nullptr;
    QGroupBox* GroupeAuthentification = nullptr;
    QLineEdit* EditAuthServId = nullptr; // serveur dont l'en-tête Authentication-Results fait foi
    QPushButton* BtnAvance = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;
    QPushButton* BtnAide = nullptr;

    // Gestionnaires, appelés aussi par les essais.
    void BtnOkClick();
    void BtnAvanceClick();
    void BitBtn1Click();
    void BitBtn2Click();
    void CheckBoxSslClick();
    void CheckBoxStlsClick();
    // Lance l'autorisation OAuth 2.0 dans le navigateur ; son issue s'affiche sous le bouton et,
    // réussie, sera enregistrée par OK.
    void BtnSeConnecterClick();
    bool AutorisationEnCours() const;
    // Crochets d'essai : ouverture du navigateur (par défaut celui du bureau) et délai d'attente
    // de l'autorisation, en secondes.
    std::function<bool(const QUrl&)> OuvrirNavigateur;
    int DelaiAutorisation = 300;
    // Garde le jeton de rafraîchissement obtenu (service de secrets, sinon repli dans le fichier :
    // faux) ; par défaut GarderRafraichissement. Appelé par OK après une nouvelle autorisation.
    std::function<bool(ReglagesOAuth& reglages, const std::string& entree)> GarderJeton;
    // L'absence de service de secrets n'est dite qu'une fois par exécution : l'indicateur de
    // l'état du programme (EtatProgramme::RepliSecretsSignale) ; nul : celui de la fenêtre.
    bool* RepliSecretsSignale = nullptr;

protected:
    void showEvent(QShowEvent* evenement) override;
    void resizeEvent(QResizeEvent* evenement) override;
    void keyPressEvent(QKeyEvent* evenement) override;
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    // Réglages OAuth 2.0 de la boîte éditée (jeton de rafraîchissement compris), complétés par
    // les champs de la fenêtre dans Valeurs().
    ReglagesOAuth oauth_;
    std::string compteOAuth_;   // compte montré comme autorisé
    bool nouveauJeton_ = false; // autorisation obtenue dans cette fenêtre, à garder par OK
    bool repliSignale_ = false; // le repli dans le fichier a déjà été signalé
    QGroupBox* GroupeOAuth = nullptr;
    QWidget* contenu_ = nullptr;         // champs et groupes, dans la zone de défilement
    class QVBoxLayout* corps_ = nullptr; // disposition de contenu_
    class QScrollArea* defilement_ = nullptr;
    class QHBoxLayout* boutons_ = nullptr; // Avancé, OK, Annuler, Aide, sous la zone de défilement

    void construireOAuth();
    void afficherOAuth();
    void remplirOAuth(const ReglagesOAuth& r);
    void completerOAuth(ReglagesOAuth& r) const;
    bool verifierOAuth();
    void garderJetonOAuth(ParametresBoite& valeurs);
    void finAutorisation(const ResultatAutorisation& resultat);
    void montrerEtatOAuth(const QString& texte, bool erreur);

    void construireChamps(class QGridLayout* grille);
    void construireAvance();
    void construireAuthentification();
    void construireBoutons(class QHBoxLayout* ligne);
    void remplir(const ParametresBoite& p, bool recenseDemar, bool modifiable);
    void rendreModifiable(bool modifiable);
    void basculerAvance(bool montrer);
    void ajusterHauteur();
    int hauteurVoulue(int barre) const;
    void domaineChange();
    void adresseChange();
    void activerRegles();
    void regleCliquee(QCheckBox* cliquee);
    void afficherIconeFiltre();
    bool verifier();
    bool refuser(int texte, int titre, QWidget* focus);
    bool refuserTexte(const std::string& texte, QWidget* focus, int titre = 2005);
    bool verifierChamps();
    bool verifierNombres();
    bool verifierDestinataires();
    void avertir(const QString& titre, const QString& texte);

    ModeEditionBoite mode_ = ModeEditionBoite::Creation;
    std::string libelleOuverture_;
    bool avanceSuivant_ = true; // ce que fera le prochain clic sur "Avancé" : montrer
};
