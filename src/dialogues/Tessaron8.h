#pragma once
// Analyse du contenu d'un message : le message est téléchargé en entier en mémoire depuis sa
// boîte, découpé en blocs MIME, et ses archives zip jointes sont listées, imbrications comprises.
// Rien n'est écrit sur le disque, rien n'est retiré du serveur. Aucune interrogation ne part
// pendant l'analyse ; la fenêtre refuse de se fermer pendant le téléchargement.
#include "moteur/analyse/AnalyseContenu.h"
#include "moteur/analyse/ChargementMessage.h"
#include "moteur/contexte/ContexteMoteur.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <functional>
#include <vector>

class QLabel;
class QProgressBar;
class QStatusBar;
class QPushButton;
class QToolButton;
class QTreeWidget;

class TForm8 : public QDialog {
    Q_OBJECT
public:
    explicit TForm8(ContexteMoteur& contexte, QWidget* parent = nullptr);
    ~TForm8() override;

    // Montre la fenêtre, modale, sur ce message : expéditeur, sujet et taille de sa ligne, liste
    // et état vides. `aussitot` : l'analyse part dès que la fenêtre est montrée.
    int Ouvrir(const MessageDesigne& message, bool aussitot);
    // Après la fermeture : la boîte dont la liste ne correspond plus au serveur et qui doit être
    // interrogée de nouveau ; nulle sinon.
    QPointer<ClientPop3> BoiteARafraichir() const { return boiteARafraichir_; }

    // Crochets, chacun facultatif.
    std::function<bool()> InterrogationEnCours; // vrai pendant une interrogation
    std::function<void()> SurAide;              // aide de la fenêtre principale
    // Boîte de message (par défaut, celle de Qt).
    std::function<void(QMessageBox::Icon icone, const QString& titre, const QString& texte)> Message;

    // Taille au-delà de laquelle un message n'est pas téléchargé, et bornes de l'analyse.
    long long TailleMax = static_cast<long long>(ClientPop3::kTailleMaxReponse);
    BornesAnalyse Bornes;

    // Contrôles, pour les essais.
    QLabel* LblExpediteur() const { return lblExpediteur_; }
    QLabel* LblSujet() const { return lblSujet_; }
    QLabel* LblTaille() const { return lblTaille_; }
    QLabel* Avertissement() const { return avertissement_; }
    QLabel* Duree() const { return duree_; }
    QPushButton* BoutonAnalyser() const { return boutonAnalyser_; }
    QPushButton* BtnStop() const { return btnStop_; }
    QTreeWidget* ListView1() const { return listView1_; }
    QProgressBar* ProgressBar1() const { return progressBar1_; }
    QStatusBar* StatusBar1() const { return statusBar1_; }
    QString TexteEtat() const;
    QPushButton* Button1() const { return button1_; }
    QToolButton* BtnAide() const { return btnAide_; }
    // Vrai pendant le téléchargement (connexion comprise) : la fenêtre ne se ferme pas.
    bool ChargementEnCours() const { return chargement_ != nullptr; }

public slots:
    void BoutonAnalyserClick();
    void BtnStopClick();
    void reject() override;
    void done(int resultat) override;

protected:
    void showEvent(QShowEvent* evenement) override;
    void keyPressEvent(QKeyEvent* evenement) override;
    void closeEvent(QCloseEvent* evenement) override;

private:
    void construireEntete(class QVBoxLayout* colonne);
    void construireListe(QVBoxLayout* colonne);
    void construireBas(QVBoxLayout* colonne);
    void remplirEntete();
    void ecrireEtat(const QString& texte);
    void commencer();
    void debutTelechargement(long long taille);
    void conclure(ResultatChargement resultat);
    void analyser(std::string brut);
    void finir(bool ligneSiVide);
    void ajouterLignes(const std::vector<LigneAnalyse>& lignes);
    void prendreMoteur();
    void rendreMoteur();
    void montrer(QMessageBox::Icon icone, const QString& titre, const QString& texte);

    ContexteMoteur& contexte_;
    MessageDesigne message_;
    QPointer<ClientPop3> boiteARafraichir_;
    bool aussitot_ = false;
    ChargementMessage* chargement_ = nullptr; // celui en cours, tenu par BoutonAnalyserClick
    bool moteurPris_ = false;
    bool moteurOccupeAvant_ = false;

    QLabel* avertissement_ = nullptr;
    QLabel* duree_ = nullptr;
    QLabel* lblExpediteur_ = nullptr;
    QLabel* lblSujet_ = nullptr;
    QLabel* lblTaille_ = nullptr;
    QPushButton* boutonAnalyser_ = nullptr;
    QPushButton* btnStop_ = nullptr;
    QTreeWidget* listView1_ = nullptr;
    QStatusBar* statusBar1_ = nullptr;
    QLabel* texteEtat_ = nullptr;
    QProgressBar* progressBar1_ = nullptr;
    QPushButton* button1_ = nullptr;
    QToolButton* btnAide_ = nullptr;
};
