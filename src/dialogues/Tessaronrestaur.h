#pragma once
// Fenêtre de restauration : liste, un onglet par fichier, les versions numérotées gardées dans
// le dossier des copies et met celle que l'utilisateur choisit à la place du fichier en service.
// Les listes sont remplies une fois, à la création de la fenêtre.
#include "donnees/DossierDonnees.h"
#include "donnees/Restauration.h"

#include <QDialog>

#include <array>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;

class TFormRestaur : public QDialog {
    Q_OBJECT
public:
    TFormRestaur(const DossierDonnees& dossier, int nbFicSauv, QWidget* parent = nullptr);

    // Bouton d'aide.
    std::function<void()> SurAide;
    // Après une restauration réussie, une fois la fenêtre fermée : le programme doit finir
    // sans l'enregistrement de sortie, qui écraserait le fichier restauré.
    std::function<void()> SurReussite;
    // Question Oui/Non (Non par défaut) ; vrai pour Oui. Par défaut, une boîte de message.
    std::function<bool(const QString& texte)> Demander;
    // Message simple. Par défaut, une boîte de message.
    std::function<void(const QString& texte)> Informer;

    // Renommage utilisé par la restauration ; les essais peuvent le remplacer.
    Renommage Renommer = RenommerSansEcraser;

    QTabWidget* Onglets() const { return pageControl1_; }
    QTreeWidget* Liste(int onglet) const;
    QLabel* Repertoire() const { return staticTextRep_; }
    QPushButton* BoutonRestaure() const { return btnRestaure_; }
    QPushButton* BoutonAnnule() const { return btnAnnule_; }
    QPushButton* BoutonAide() const { return bitBtn1_; }

public slots:
    // Toute fermeture passe ici : plus de sélection, le bouton de restauration est grisé.
    void done(int resultat) override;

private:
    void construireTexte(class QVBoxLayout* colonne);
    void construireOnglets(class QVBoxLayout* colonne);
    void construireBoutons(class QVBoxLayout* colonne);
    void remplirListes(int nbFicSauv);
    // Version choisie dans la liste visible ; nulle sans ligne sélectionnée.
    const VersionSauvegardee* versionChoisie() const;
    void SelectionChange();
    void BtnRestaureClick();

    DossierDonnees dossier_;
    std::vector<VersionSauvegardee> versions_;

    QLabel* staticTextRep_ = nullptr;
    QTabWidget* pageControl1_ = nullptr;
    std::array<QTreeWidget*, kNbOngletsRestauration> listes_{};
    QPushButton* btnRestaure_ = nullptr;
    QPushButton* btnAnnule_ = nullptr;
    QPushButton* bitBtn1_ = nullptr;
};
