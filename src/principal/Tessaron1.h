#pragma once
// Fenêtre principale : la liste des boîtes, la liste des messages et la barre d'état.
// Elle détient l'état du programme et les deux listes, et sert d'interface au moteur.
#include "dialogues/Tessaron2.h"
#include "donnees/DossierDonnees.h"
#include "donnees/FichierIni.h"
#include "filtres/EditionFiltre.h"
#include "moteur/actions/ActionsMessages.h"
#include "moteur/contexte/ContexteMoteur.h"
#include "moteur/contexte/EtatProgramme.h"
#include "moteur/contexte/InterfaceMoteur.h"
#include "moteur/scrutation/Scrutation.h"
#include "moteur/stock/Boites.h"
#include "moteur/stock/Messages.h"
#include "principal/ClientMessagerie.h"
#include "principal/Icones.h"
#include "principal/Sons.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <optional>

class BarreEtat;
class JournalDebug;
class IconeTray;
class QAction;
class QMenu;
class QToolButton;
class Veille;
class TApropos;
class TFParam;
class TFormRestaur;
class TForm2;
class TForm3;
class TForm7;
class TForm8;
class TFormRejets;
class ModeleTableau;
class QComboBox;
class QTimer;
class QLabel;
class QPushButton;
class QTreeView;

class TForm1 : public QMainWindow, public InterfaceMoteur {
    Q_OBJECT
public:
    explicit TForm1(DossierDonnees dossier, QWidget* parent = nullptr);
    ~TForm1() override;

    EtatProgramme& Etat() { return etat_; }
    StockBoites& Boites() { return boites_; }
    StockMessages& Messages() { return messages_; }
    Scrutation& Moteur() { return *scrutation_; }
    QTreeView* ListeBoites() const { return listeBoites_; }
    QTreeView* ListeMessages() const { return listeMessages_; }
    QComboBox* HistoriqueEtat() const;
    QPushButton* BtnInterrompre() const;
    BarreEtat* Barre() const { return barre_; }
    JournalDebug* Journal() const { return journal_; }
    // Texte d'un panneau de la barre d'état (" " + texte écrit).
    QString TextePanneau(int numero) const;
    TForm7* FenetreInterception() const { return form7_; }
    TFormRejets* GestionnaireFiltres() const { return formRejets_; }

    // Seconde phase du démarrage : minuteur de démarrage et recensement.
    void DemarrageSuite();

    // InterfaceMoteur
    void EcrireStatut(int panneau, const std::string& texte) override;
    void EcrireDebug(int numero, const std::string& texte) override;
    void AfficherEtatFiltres() override;
    void AfficherEtatFichierDebug() override;
    bool IconeErreurBoite() override;
    void FocaliserBoite(int index) override;
    void ListeMessagesOccupee(bool occupee) override;
    void DonnerFocusListeMessages() override;
    void AfficherInterrompre(bool visible) override;
    void ActiverInterrompre(bool actif, const std::string& bulle) override;
    void ActiverBoutonVider(bool actif) override;
    void MontrerMessage(int index) override;
    void CurseurAttente(bool attente) override;
    void Bip() override;
    void Avertir(const std::string& texte) override;
    void TitreDialogueParametres(const std::string& texte) override;
    bool Demander(const std::string& texte, const std::string& titre) override;
    void SelectionnerBoite(int index) override;
    void ActiverBoutonOrdre(bool actif) override;

    // Séquence de fermeture : une seule fois, même si la fin de session et la fermeture arrivent
    // toutes deux ; Maj enfoncée au moment de fermer saute tout l'enregistrement.
    void FermerProgramme();
    // Faux quand le mot de passe de démarrage a été refusé : le programme doit s'arrêter.
    bool Accepte() const { return !refuse_; }

    // Un autre exemplaire du programme a été lancé : la fenêtre revient, ou la relève reprend.
    void AutreInstance();
    // Client de messagerie trouvé auprès du bureau (exécutable et icône) ; `Messager` du
    // fichier de paramètres passe avant lui.
    void DefinirClientMessagerie(const ClientMessagerie& client);
    const std::string& CommandeMessagerie() const { return commandeMessagerie_; }

    // Commandes de la fenêtre.
    void Reduire(bool avecMotDePasse);
    void Restaurer();
    void PleinEcran();
    void BasculerScrutation(bool active);
    bool ScrutationActive() const { return etat_.ScrutationActive; }
    void BasculerFiltres(bool actifs);
    void ActualiserIconeTray();
    void ViderListe();
    // Fond de toutes les listes : couleur système (0xFF0000nn) ou RGB (0x00BBGGRR).
    void AppliquerCouleurListes(std::uint32_t couleur);
    void LancerClientMessagerie();
    // Affiche le début (texte) ou l'en-tête du message sélectionné, sans le retirer du serveur.
    void VoirMessageSelectionne(bool entete);
    // Supprime sur les serveurs les messages sélectionnés (question sauf `sansConfirmation`).
    void SupprimerMessagesSelectionnes(bool sansConfirmation);
    void SignalerListePerimee() override;
    TForm3* Visionneuse() const { return form3_; }
    // Analyse du contenu du message sélectionné (`aussitot` : elle part dès l'ouverture), puis
    // nouvelle interrogation de sa boîte quand la liste s'est révélée périmée.
    void OuvrirAnalyse(bool aussitot);
    TForm8* FenetreAnalyse() const { return form8_; }
    TForm2* EditeurBoite() const { return form2_; }
    // Fenêtre d'édition des boîtes dans ce mode, sur la boîte sélectionnée hors création.
    void OuvrirEditeurBoite(ModeEditionBoite mode);
    // Bascule de la protection par mot de passe au démarrage ; rend l'état obtenu.
    bool Protegerparmotdepasse();
    // Fenêtres modales de la liste des boîtes et du logo.
    void OuvrirParametres();
    void OuvrirRestauration();
    void OuvrirAPropos();
    void OuvrirJokers();
    TFParam* FenetreParametres() const { return formParam_; }
    TFormRestaur* FenetreRestauration() const { return formRestaur_; }
    TApropos* FenetreAPropos() const { return apropos_; }
    // Fin immédiate sans l'enregistrement de sortie (après une restauration réussie).
    void TerminerSansEnregistrer();
    // Ferme les menus et les fenêtres modales ouverts puis fait sortir toutes les boucles
    // d'événements : le programme se termine.
    void QuitterApplication();
    IconeTray* Tray() const { return tray_; }
    QAction* EntreeScrutation() const { return entreeScrutation_; }
    QToolButton* BoutonScrutation() const { return boutonScrutation_; }
    QToolButton* BoutonFiltres() const { return boutonFiltres_; }
    QMenu* MenuFermeture() const { return menuFermeture_; }
    QToolButton* Logo() const { return logo_; }
    bool ReduitProtege() const { return reduitProtege_; }
    void ChangementVeille(bool miseEnVeille);
    // Sélection de la liste des boîtes changée : boutons de la liste, couleur des messages.
    void SelectionBoiteChangee();
    // Un pas du séparateur des deux listes.
    void SeparateurDeplace();
    QToolButton*
    BoutonBoite(int index) const; // 0 ordre, 1 monter, 2 descendre, 3 créer, 4 supprimer, 5 modifier

    std::string LegendeFenetre() override;
    void AnimerIconeTray(bool animer) override;
    void ImageIconeTray(int image) override;
    void BulleIconeTray(const std::string& texte) override;
    void TitreListeMessages(const std::string& texte) override;
    void JouerSon(const std::string& fichier, SonSysteme systeme) override;
    void DemarrerVerificationActualites() override;
    ResultatInterception Intercepter(const DonneesInterception& donnees) override;
    void BulleRejet(const std::string& titre, const std::string& texte) override;
    void Erreur(const std::string& texte) override;
    void HistoriqueChange() override;
    void CompteursFiltresChanges() override;

protected:
    void closeEvent(QCloseEvent* evenement) override;
    bool event(QEvent* evenement) override;
    void changeEvent(QEvent* evenement) override;
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    void construireListes();
    void construireBarreEtat();
    void afficherAide(const QString& aide);
    void construireRaccourcis();
    void construireBoutonsBoites(class QBoxLayout* gauche, class QBoxLayout* droite);
    void deplacerBoite(int sens);
    void creerEditeurBoite();
    void creerDialogues();
    void creerFenetreParametres();
    void premierLancement();
    void construireLogo(class QBoxLayout* disposition);
    bool modifierBoite(const QPointer<ClientPop3>& client, const std::string& libelleOrigine,
                       const ParametresBoite& valeurs);
    bool supprimerBoite(const QPointer<ClientPop3>& client, const std::string& libelleOrigine);
    void retirerProtection();
    void poserProtection();
    bool ecrireProtection(const std::string& motDePasse);
    std::optional<QString> saisirMotDePasse(int titre, int texte);
    bool motDePasseDemarrageLisible();
    void construireCommandes(class QGridLayout* disposition);
    void construireTray();
    void construireMenuFermeture();
    void appliquerEtatScrutation();
    void ouvrirGestionnaireFiltres(int onglet);
    void creerGestionnaireFiltres();
    void trouverFiltre(int liste, const std::string& motif);
    void ajouterFiltreDuMessage(bool sujet);
    void faireAmiDuMessage();
    void compterPremierRejet(bool sujet, const std::string& motif);
    void enregistrerListes();
    // L'aide en ligne, à la rubrique donnée (vide : la page d'accueil de l'aide).
    void afficherAideEnLigne(const QString& sujet = {});
    bool demanderMotDePasse(int texte, QWidget* parent);
    struct ContexteCreationBoite contexteCreationBoite();
    void chargerDonnees();
    void creerFenetreInterception();
    void creerVisionneuse();
    bool lireMessage(bool entete, int nbLignes, bool relecture);
    int ligneMessageSelectionnee() const;
    std::vector<int> lignesMessagesSelectionnees() const;
    void construireRaccourcisMessages();
    void montrerLigneDemandee();
    void rafraichirFiltres();
    void ouvrirMenuMessages(const QPoint& position);
    void ouvrirMenuBoites(const QPoint& position);
    void copierCellule(EntreeCopie quoi);
    void repondre();
    void appliquerParametres();
    void legenderGroupeBoites();
    void relireDisposition();
    void SauverParametres();
    QStringList entetesMessages() const;
    QVariant styleMessage(int ligne, int colonne, int role) const;
    void trierMessages(int colonne);
    QStringList entetesBoites() const;
    int ligneBoiteSelectionnee() const;

    DossierDonnees dossier_;
    FichierIni ini_;
    EtatProgramme etat_;
    StockBoites boites_;
    StockMessages messages_;
    ContexteMoteur contexte_;
    std::unique_ptr<Scrutation> scrutation_;
    class SuppressionsDifferees* suppressions_ = nullptr;

    QTreeView* listeBoites_ = nullptr;
    QTreeView* listeMessages_ = nullptr;
    QLabel* titreMessages_ = nullptr;
    QPushButton* button1_ = nullptr;
    class QGroupBox* groupeBoites_ = nullptr;
    BarreEtat* barre_ = nullptr;
    JournalDebug* journal_ = nullptr;
    QTimer* minuteurAide_ = nullptr;
    ModeleTableau* modeleBoites_ = nullptr;
    ModeleTableau* modeleMessages_ = nullptr;
    int ligneAMontrer_ = -1;         // ligne de message à faire défiler jusqu'à la vue, une fois montrée
    QTimer rafraichissementFiltres_; // rafraîchissement de la fenêtre des filtres en attente
    static constexpr int kIntervallePublicationMs = 40;
    class QSplitter* separateur_ = nullptr;
    bool fermetureFaite_ = false;
    TForm7* form7_ = nullptr;
    TForm3* form3_ = nullptr;
    TForm8* form8_ = nullptr;
    TForm2* form2_ = nullptr;
    TFParam* formParam_ = nullptr;
    TFormRestaur* formRestaur_ = nullptr;
    TApropos* apropos_ = nullptr;
    class TFormJoker* formJoker_ = nullptr;
    Sons sons_;
    TFormRejets* formRejets_ = nullptr;
    IconeTray* tray_ = nullptr;
    QMenu* menuTray_ = nullptr;
    QMenu* menuFermeture_ = nullptr;
    QAction* entreeScrutation_ = nullptr;
    QAction* entreeReduireProtege_ = nullptr;
    QToolButton* boutonScrutation_ = nullptr;
    QToolButton* boutonFiltres_ = nullptr;
    QToolButton* boutonVider_ = nullptr;
    QToolButton* logo_ = nullptr;
    QLabel* etiquetteLogo_ = nullptr;
    Veille* veille_ = nullptr;
    bool reduitProtege_ = false;
    bool inviteRestauration_ = false; // l'invite du mot de passe de restauration est ouverte
    bool refuse_ = false;
    bool quitter_ = false; // fermeture demandée pour de bon (Quitter, Alt, fin de session)
    std::string commandeMessagerie_;
    ClientMessagerie clientBureau_;
    JeuIcones icones_;
    QMetaObject::Connection sortieListeBoites_;
    std::unique_ptr<class MaintenanceBoites> maintenance_;
    QToolButton* btnOrdre_ = nullptr;
    QToolButton* btnMonter_ = nullptr;
    QToolButton* btnDescendre_ = nullptr;
    QToolButton* btnCreer_ = nullptr;
    QToolButton* btnSupprimer_ = nullptr;
    QToolButton* btnModifier_ = nullptr;
    static constexpr int kHauteurMinBoites = 138;
    static constexpr int kHauteurMinMessages = 100;
    int colonneTri_ = -1;
    bool ordreDecroissant_ = false;
};
