#pragma once
// Gestionnaire des jokers perso : choisir un caractère proposé pour en faire un joker, avec un
// libellé et la liste des caractères qu'il représente ; changer cette liste ; supprimer un joker
// qu'aucun filtre n'utilise ; copier un caractère proposé dans le presse-papier. Créé une fois,
// ouvert en modal ; chaque ouverture et chaque commande le remettent à zéro (rien de choisi).
//
// Les jokers sont ceux de etat.Jokers : chaque ajout, changement ou retrait est écrit aussitôt
// dans le fichier de paramètres et les tables de la correspondance sont refaites tout de suite.
#include <QDialog>
#include <QMessageBox>
#include <functional>
#include <string>

class FichierIni;
class QLabel;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class TFormJokerSaisie;
struct EtatProgramme;

class TFormJoker : public QDialog {
    Q_OBJECT
public:
    // Les caractères proposés sont lus ici, une fois, dans la clé ListeJokers du fichier.
    TFormJoker(EtatProgramme& etat, FichierIni& ini, QWidget* parent = nullptr);
    ~TFormJoker() override;

    // Sujet d'aide à ouvrir : "joker_perso" (bouton Aide), "principal" (F1).
    std::function<void(const std::string& sujet)> SurAide;
    // Premier panneau de la barre d'état (texte en octets Windows-1252).
    std::function<void(const std::string& texte)> EcrireStatut;
    // Boîte de message ; par défaut une QMessageBox modale titrée "Tessaron".
    std::function<void(QMessageBox::Icon icone, const QString& texte)> Message;
    // Question Oui/Non, icône d'avertissement, Non par défaut ; vrai pour Oui.
    std::function<bool(const QString& titre, const QString& texte)> Confirmer;

    // Commandes des boutons.
    void BtnCopierClick();
    void BtnAjouterClick();
    void BtnModifierClick();
    void BtnSupprimerClick();

    // Caractère proposé choisi dans la grille (octet Windows-1252) ; 0 quand il n'y en a pas.
    char CandidatChoisi() const;
    // Les caractères proposés, dans l'ordre des cases.
    const std::string& Candidats() const { return candidats_; }

    // Contrôles, pour les essais.
    QLabel* Note() const { return note_; }
    QLabel* EtiquetteGrille() const { return etiquetteGrille_; }
    QTableWidget* Grille() const { return grille_; }
    QTreeWidget* Liste() const { return liste_; }
    QPushButton* BoutonCopier() const { return btnCopier_; }
    QPushButton* BoutonAjouter() const { return btnAjouter_; }
    QPushButton* BoutonModifier() const { return btnModifier_; }
    QPushButton* BoutonSupprimer() const { return btnSupprimer_; }
    QPushButton* BoutonFermer() const { return btnFermer_; }
    QPushButton* BoutonAide() const { return btnAide_; }
    TFormJokerSaisie& Saisie() const { return *saisie_; }

protected:
    void showEvent(QShowEvent* evenement) override;
    void resizeEvent(QResizeEvent* evenement) override;

private:
    QWidget* construireHaut();
    QWidget* construireBoutons();
    void construireListe();
    void remplirGrille();
    void brancher();

    // Rien de choisi, les quatre commandes grisées, les lignes refaites depuis etat.Jokers.
    void Reinitialiser();
    void remplirListe();
    void GrilleSelection();
    void ListeSelection();
    // Index du joker de la ligne choisie ; -1 sans ligne choisie.
    int jokerChoisi() const;
    // Après un changement des jokers : tables de la correspondance refaites, échec d'écriture signalé.
    void apresChangement(bool ecrit);
    void afficher(QMessageBox::Icon icone, const QString& texte);

    EtatProgramme& etat_;
    FichierIni& ini_;
    std::string candidats_;
    int candidat_ = -1; // case choisie dans la grille

    QLabel* note_ = nullptr;
    QLabel* etiquetteGrille_ = nullptr;
    QTableWidget* grille_ = nullptr;
    QTreeWidget* liste_ = nullptr;
    QPushButton* btnCopier_ = nullptr;
    QPushButton* btnAjouter_ = nullptr;
    QPushButton* btnModifier_ = nullptr;
    QPushButton* btnSupprimer_ = nullptr;
    QPushButton* btnFermer_ = nullptr;
    QPushButton* btnAide_ = nullptr;
    TFormJokerSaisie* saisie_ = nullptr;
};
