#pragma once
// Champs de la connexion OAuth 2.0, communs à l'éditeur des boîtes et au panneau des réponses :
// méthode, fournisseur, identifiant et secret du client, adresses et portées du fournisseur
// personnalisé, bouton « Se connecter… » et état de l'autorisation (compte autorisé, attente,
// erreur), avec le flux d'autorisation par le navigateur qu'il lance.
#include "donnees/ParametresBoite.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class FluxAutorisation;
struct ResultatAutorisation;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QUrl;
class QWidget;

class ChampsOAuth : public QObject {
public:
    // Les zones sont des enfants de `parent` ; le premier choix de la méthode (mot de passe) porte
    // le texte numéro `texteMotDePasse`.
    ChampsOAuth(int texteMotDePasse, QWidget* parent);
    ~ChampsOAuth() override;

    // Ajoute les rangées à `grille` à partir de `premierRang` : l'étiquette en première colonne,
    // la zone sur `colonnes` colonnes à partir de la deuxième.
    void Placer(QGridLayout* grille, int premierRang, int colonnes);

    QComboBox* Methode = nullptr; // 0 : mot de passe, 1 : OAuth 2.0
    QComboBox* Fournisseur = nullptr;
    QLineEdit* Client = nullptr;
    QLineEdit* Secret = nullptr; // facultatif
    QLineEdit* Autorisation = nullptr;
    QLineEdit* Jeton = nullptr;
    QLineEdit* Portees = nullptr;
    QPushButton* SeConnecter = nullptr;
    QLabel* Etat = nullptr;

    // Appelé quand l'utilisateur change la méthode, le fournisseur ou un champ.
    std::function<void()> SurChangement;

    bool OAuthChoisi() const;
    // Met les réglages dans les champs, sans appeler SurChangement, et abandonne l'autorisation
    // en cours.
    void Remplir(const ReglagesOAuth& r);
    // Ce que montrent les champs : méthode, fournisseur, client, secret, adresses et portées.
    void Completer(ReglagesOAuth& r) const;
    // Rangées utiles au choix (rien de plus que la méthode pour le mot de passe ; les adresses
    // seulement pour un fournisseur personnalisé) et bouton actif hors autorisation en cours.
    void Montrer();
    void MontrerEtat(const QString& texte, bool erreur);

    // Le champ à corriger avant d'autoriser ou d'enregistrer, avec le numéro du texte qui le dit ;
    // rien quand la saisie convient ou que la méthode est le mot de passe.
    struct Faute {
        QLineEdit* champ;
        int texte;
    };
    std::optional<Faute> FauteSaisie() const;

    // Lance l'autorisation de `reglages` dans le navigateur (celui du bureau quand `navigateur` est
    // vide), `compte` proposé au serveur ; l'attente est dite sous le bouton, désactivé jusqu'à
    // la fin, que reçoit `surFin`.
    void Autoriser(const ReglagesOAuth& reglages, const std::string& compte, int delaiSecondes,
                   const std::function<bool(const QUrl&)>& navigateur,
                   std::function<void(const ResultatAutorisation&)> surFin);
    bool EnCours() const;

private:
    std::vector<QWidget*> lignes_;   // étiquettes et zones sous la méthode, bouton et état compris
    std::vector<QWidget*> adresses_; // celles du fournisseur personnalisé
    QPointer<FluxAutorisation> flux_;
};
