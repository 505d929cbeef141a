#pragma once
// Page "Exp. inexistant" de la fenêtre des filtres : mise en route de la vérification de
// l'expéditeur, conditions et action du rejet, serveur DNS à utiliser quand celui du système
// n'est pas trouvé, et le test qui dit si cette zone doit être remplie.
//
// Les contrôles sont les réglages vivants : chaque changement est écrit aussitôt dans
// etat.Parametres (RejetInex, ConditionsRejetInex, AvantRejetInex, IPDns), que le moteur lit et
// que la sortie du programme enregistre. La zone DNS n'accepte qu'une adresse IPv4 ou le vide :
// une autre saisie est montrée refusée et IPDns garde sa valeur.
#include "moteur/contexte/ContexteMoteur.h"
#include "moteur/scrutation/TestInternet.h"

#include "moteur/verification/AdresseDns.h"

#include <QPalette>

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class PanneauInexistant : public QWidget {
    Q_OBJECT
public:
    explicit PanneauInexistant(ContexteMoteur& contexte, QWidget* parent = nullptr);

    // RejetInex, ConditionsRejetInex et AvantRejetInex depuis etat.Parametres (un choix hors des
    // trois prend le premier, et etat.Parametres reçoit ce que montrent les contrôles) ; règle
    // d'activation appliquée. Ne prévient pas SurActivation.
    void Charger();
    // La zone DNS reçoit etat.Parametres.IPDns, telle quelle (une valeur illisible est montrée
    // refusée mais reste dans les réglages).
    void ChargerDns();
    // À chaque apparition de l'onglet : le délai d'interception écrit dans les deux actions.
    void Montrer();

    // Règle du port de l'onglet "Réponse", vérifiée par "Fermer" ; faux : la fenêtre reste.
    std::function<bool()> RegleDuPort;
    // Cacher la fenêtre des filtres.
    std::function<void()> SurFermer;
    // Sujet d'aide à ouvrir ("exp_inex").
    std::function<void(const std::string& sujet)> SurAide;
    // La case "Activer..." vient de changer (affichage des compteurs Ex / Inex de la barre d'état).
    std::function<void(bool active)> SurActivation;

    // Crochets d'essai : configuration du résolveur du système, état du réseau, messages (texte
    // tel quel, "\r\n" pour les retours à la ligne ; par défaut une boîte de message).
    std::string FichierResolveur = "/etc/resolv.conf";
    std::function<EtatReseau()> LireEtatReseau = ::LireEtatReseau;
    std::function<void(const QString& texte)> Informer;

    // Commandes.
    void BtnTesterClick();
    void BtnFermerClick();
    void BtnAideClick();

    // Accès pour les essais.
    QCheckBox* CaseActivation() const { return caseRejetInex_; }
    QAbstractButton* ChoixCondition(int valeur) const;
    QAbstractButton* ChoixAction(int valeur) const;
    QGroupBox* GroupeConditions() const { return groupeConditions_; }
    QGroupBox* GroupeAction() const { return groupeAction_; }
    QGroupBox* GroupeDns() const { return groupeDns_; }
    QLineEdit* ChampDns() const { return champDns_; }
    QLabel* AvisDns() const { return avisDns_; }
    QPushButton* BoutonTester() const { return btnTester_; }
    QPushButton* BoutonAide() const { return btnAide_; }
    QPushButton* BoutonFermer() const { return btnFermer_; }

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    QWidget* construireTextes();
    QGroupBox* construireConditions();
    QGroupBox* construireAction();
    QGroupBox* construireDns();
    QWidget* construireBas();
    void appliquerActivation();
    void ChampDnsChange(const QString& texte);
    void marquerDns(const QString& avis);

    ContexteMoteur& contexte_;
    QCheckBox* caseRejetInex_ = nullptr;
    QGroupBox* groupeConditions_ = nullptr;
    QButtonGroup* conditions_ = nullptr;
    QGroupBox* groupeAction_ = nullptr;
    QButtonGroup* actions_ = nullptr;
    QGroupBox* groupeDns_ = nullptr;
    QLineEdit* champDns_ = nullptr;
    QPalette paletteDns_;
    QLabel* avisDns_ = nullptr;
    QPushButton* btnTester_ = nullptr;
    QPushButton* btnAide_ = nullptr;
    QPushButton* btnFermer_ = nullptr;
};
