#pragma once
// Saisie d'un joker perso : son libellé et la liste des caractères qu'il représente. Hauteur
// fixe, largeur libre ; la liste des caractères suit la largeur. Les contrôles donnés par le
// gestionnaire des jokers sont faits à la validation par OK : un refus montre son message et
// garde le dialogue ouvert avec la saisie telle quelle.
#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class TFormJokerSaisie : public QDialog {
    Q_OBJECT
public:
    explicit TFormJokerSaisie(QWidget* parent = nullptr);

    // Montre le dialogue, modal, avec ces valeurs ; `libelleModifiable` faux : le libellé est
    // grisé. Vrai quand il est fermé par OK, les valeurs saisies étant alors dans les deux textes.
    bool Saisir(QString& libelle, QString& caracteres, bool libelleModifiable);

    // Contrôles à la validation ; chacun rend le texte du refus, vide pour accepter. Le libellé
    // n'est contrôlé que s'il est modifiable.
    std::function<QString(const QString& libelle)> ControlerLibelle;
    std::function<QString(const QString& caracteres)> ControlerCaracteres;
    // Montre un refus ; par défaut une boîte de message d'avertissement.
    std::function<void(const QString& texte)> Refuser;

    // Contrôles, pour les essais.
    QLineEdit* Libelle() const { return libelle_; }
    QLineEdit* Caracteres() const { return caracteres_; }
    QLabel* EtiquetteLibelle() const { return etiquetteLibelle_; }
    QLabel* EtiquetteCaracteres() const { return etiquetteCaracteres_; }
    QPushButton* BoutonOk() const { return ok_; }
    QPushButton* BoutonAnnuler() const { return annuler_; }

public slots:
    void accept() override;

private:
    // Un refus : message, puis le champ fautif reprend le focus, son texte sélectionné.
    bool refuser(QLineEdit* champ, const QString& refus);

    QLabel* etiquetteLibelle_ = nullptr;
    QLineEdit* libelle_ = nullptr;
    QLabel* etiquetteCaracteres_ = nullptr;
    QLineEdit* caracteres_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* annuler_ = nullptr;
};
