#pragma once
// Boîte « A propos » : version, logo, date de sortie, liens vers le site, le forum et la page
// des dons, et le dossier des données en cours d'usage. Un clic sur un lien ouvre sa cible
// puis ferme la boîte.
#include <QDialog>
#include <QList>
#include <QUrl>
#include <functional>

class QLabel;
class QVBoxLayout;

// Adresses du produit. La page des dons est lue dans la table des textes (AdresseDon).
inline constexpr const char* kAdresseSite = "https://tessaron.fr/";
inline constexpr const char* kAdresseForum = "https://tessaron.fr/forum/";
inline constexpr const char* kAdresseManuel = "https://tessaron.fr/manuel/Tessaron.pdf";
inline constexpr const char* kAdresseAide = "https://tessaron.fr/aide";
QUrl AdresseDon();

class TApropos : public QDialog {
    Q_OBJECT
public:
    // `dossierDonnees` : le dossier des données en cours d'usage, montré dans la boîte.
    explicit TApropos(const QString& dossierDonnees, QWidget* parent = nullptr);

    // Ouvre la cible d'un lien ; par défaut le navigateur ou le logiciel de messagerie du bureau.
    std::function<void(const QUrl&)> OuvrirLien;

protected:
    void showEvent(QShowEvent* evenement) override;

private:
    void construireEntete(QVBoxLayout* colonne);
    void construireLiens(QVBoxLayout* colonne);
    void construireNote(QVBoxLayout* colonne);
    void construireDossier(QVBoxLayout* colonne, const QString& dossierDonnees);
    void construireBoutons(QVBoxLayout* colonne);
    QLabel* ajouterLien(const char* nom, const QString& texte, const QUrl& cible);
    // Lien cliqué (Label3, Label6, Label7, BitBtn1) : ouvre la cible puis ferme la boîte.
    void LienClick(const QUrl& cible);

    QList<QLabel*> liens_;
};
