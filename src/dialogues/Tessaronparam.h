#pragma once
// Fenêtre des paramètres : listes de caractères des jokers, démarrage, protection par mot de
// passe, affichage, délai d'interception, nombre de copies gardées, couleur des listes et les
// trois sons. La couleur et les sons sont changés sur des copies de travail qu'Annuler oublie ;
// les autres réglages passent en mémoire à la validation et n'atteignent le fichier qu'à la
// sortie du programme, sauf les sons et la couleur, écrits aussitôt, et le démarrage avec la
// session, dont l'entrée est écrite ou retirée à la validation.
#include "DemarrageSession.h"

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class FichierIni;
class QCheckBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QVBoxLayout;
struct ParametresGlobaux;

class TFParam : public QDialog {
    Q_OBJECT
public:
    // `parametres` et `ini` doivent survivre au dialogue ; `dossierSauvegarde` est le dossier
    // des copies de sauvegarde (le bouton de restauration n'est actif que s'il existe).
    TFParam(ParametresGlobaux& parametres, FichierIni& ini, QString dossierSauvegarde,
            QWidget* parent = nullptr);

    // Branchements posés par la fenêtre principale ; un rappel vide désactive ce qu'il sert.
    std::function<bool()> EtatProtection;        // protection au démarrage active ?
    std::function<bool()> SurBasculerProtection; // lance la bascule, rend l'état obtenu
    std::function<void()> SurRestaurer, SurJokers, SurAide;
    std::function<void()> SurDelaiChange;          // rafraîchir les libellés de la fenêtre des filtres
    std::function<void(std::uint32_t)> SurCouleur; // appliquer la couleur à toutes les listes
    std::function<void()> SurListesCaracteres;     // reconstruire les tables de correspondance

    // Choix de la couleur (0x00BBGGRR ou couleur système) et d'un fichier son ; par défaut les
    // dialogues du système. Rien (ou un nom vide) quand l'utilisateur annule.
    std::function<std::optional<std::uint32_t>(std::uint32_t actuelle)> ChoisirCouleur;
    std::function<QString(const QString& depart)> ChoisirFichierSon;
    // L'entrée de démarrage avec la session de ce programme (par défaut dans le dossier de
    // démarrage automatique de l'utilisateur).
    DemarrageSession DemarrageAvecSession;

    // Contrôles, dans l'ordre de la tabulation.
    QLineEdit* const EditConsonnes;
    QLineEdit* const EditAlphaNum;
    QCheckBox* const ChkBoxTestInternet;
    QCheckBox* const ChkBoxVerifVersion;
    QCheckBox* const ChkBoxRecenseDemar;
    QCheckBox* const ChkBoxMotDePasse;
    QCheckBox* const ChkBoxDemarrageSession;
    QCheckBox* const ChkBoxMsgAmi;
    QCheckBox* const ChkBoxAlerteVisu;
    QCheckBox* const CheckBoxAfficheAmis;
    QCheckBox* const ChkBoxHistoSuppr;
    QSpinBox* const CSpinEdAttendre;
    QSpinBox* const CSpinEdit1;
    QPushButton* const BitBtn3;
    QPushButton* const Button1;
    QFrame* const Shape1;
    QCheckBox* const ChkBoxAlarmeSon;
    QPushButton* const Button2;
    QLabel* const LblSonNouvMsg;
    QPushButton* const Button3;
    QLabel* const LblSonRejet;
    QPushButton* const Button4;
    QLabel* const LblSonAmi;
    QPushButton* const BitBtn7;
    QPushButton* const BitBtn4;
    QPushButton* const BitBtn1;
    QPushButton* const BitBtn2;

public slots:
    // OK : les listes de caractères sont contrôlées (un refus laisse le dialogue ouvert), puis
    // les réglages passent en mémoire, les sons changés et la couleur sont écrits.
    void BitBtn1Click();
    void accept() override { BitBtn1Click(); }

protected:
    // Chaque ouverture recharge les contrôles depuis les réglages en mémoire.
    void showEvent(QShowEvent* evenement) override;

private:
    // Un son : son bouton, son étiquette, son réglage et sa clé dans le fichier.
    struct Son {
        QPushButton* bouton;
        QLabel* etiquette;
        std::string ParametresGlobaux::*reglage;
        const char* cle;
    };
    static constexpr std::size_t kNbSons = 3;

    void construireListes(QVBoxLayout* colonne);
    void construireCases(QVBoxLayout* colonne);
    void construireNombres(QVBoxLayout* colonne);
    void construireCouleurEtSons(QVBoxLayout* colonne);
    void construireBoutons(QVBoxLayout* colonne);
    void brancher();

    void charger();
    bool listesAcceptees();
    void enregistrerReglages();
    bool enregistrerSons();
    bool enregistrerCouleur();
    void enregistrerDemarrageSession();
    void avertir(const QString& texte, bool erreur = false);
    void afficherSon(std::size_t numero);
    void peindreCouleur();

    void ChkBoxMotDePasseClick();
    void Button1Click();
    void ChoisirSon(std::size_t numero);

    ParametresGlobaux& parametres_;
    FichierIni& ini_;
    const QString dossierSauvegarde_;
    const std::array<Son, kNbSons> sons_;
    // Copies de travail : la couleur et les trois noms de fichiers (octets Windows-1252).
    std::uint32_t couleurTravail_ = 0;
    std::array<std::string, kNbSons> sonsTravail_;
    bool demarrageSessionCharge_ = false; // état de l'entrée de démarrage à l'ouverture
};
