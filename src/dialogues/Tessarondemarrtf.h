#pragma once
// Notice du premier lancement : ce que fait le programme, comment marchent les filtres, où
// vivent les données et comment commencer. Le texte vient des ressources ; le dossier des
// données réel y est inséré.
#include <QDialog>

class QTextBrowser;

class TPremierLancement : public QDialog {
    Q_OBJECT
public:
    // `dossierDonnees` : le dossier des données en cours d'usage, cité et lié dans la notice.
    // La notice se montre modalement par exec().
    explicit TPremierLancement(const QString& dossierDonnees, QWidget* parent = nullptr);

    // Le texte de la notice (HTML) pour ce dossier.
    static QString TexteNotice(const QString& dossierDonnees);

    QTextBrowser* Texte() const { return richEdit1_; }

protected:
    void showEvent(QShowEvent* evenement) override;

private:
    QTextBrowser* richEdit1_ = nullptr;
};
