// Fenêtres modales ouvertes depuis la liste des boîtes et le logo : paramètres, restauration,
// « A propos » ; le premier lancement ; la fin sans enregistrement après une restauration.
#include "Tessaron1.h"
#include "dialogues/Tessaron4.h"
#include "dialogues/Tessaron8.h"
#include "dialogues/Tessarondemarrtf.h"
#include "dialogues/Tessaronparam.h"
#include "dialogues/Tessaronrestaur.h"
#include "donnees/Chaines.h"
#include "donnees/ListesParDefaut.h"
#include "donnees/Sauvegardes.h"
#include "filtres/Tessaronrejets.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTreeView>

void TForm1::creerDialogues() {
    creerFenetreParametres();
    formRestaur_ = new TFormRestaur(dossier_, etat_.Parametres.NbFicSauv, this);
    formRestaur_->SurAide = [this] { afficherAideEnLigne(QStringLiteral("restauration")); };
    apropos_ = new TApropos(dossier_.dossier, this);
    form8_ = new TForm8(contexte_, this);
    form8_->SurAide = [this] { afficherAideEnLigne(QStringLiteral("principal")); };
    // La liste des messages est désactivée pendant une interrogation.
    form8_->InterrogationEnCours = [this] { return !listeMessages_->isEnabled(); };
}

void TForm1::creerFenetreParametres() {
    formParam_ = new TFParam(etat_.Parametres, ini_, DossierSauvegarde(dossier_.dossier), this);
    formParam_->EtatProtection = [this] { return !etat_.MotDePasseDemarrage.empty(); };
    formParam_->SurBasculerProtection = [this] { return Protegerparmotdepasse(); };
    formParam_->SurRestaurer = [this] { OuvrirRestauration(); };
    formParam_->SurJokers = [this] { OuvrirJokers(); };
    formParam_->SurAide = [this] { afficherAideEnLigne(QStringLiteral("parametres")); };
    formParam_->SurDelaiChange = [this] { formRejets_->DelaiChange(); };
    formParam_->SurCouleur = [this](std::uint32_t couleur) { AppliquerCouleurListes(couleur); };
    formParam_->SurListesCaracteres = [this] { etat_.PreparerCorrespondance(); };
}

void TForm1::OuvrirParametres() {
    EcrireDebug(5501, "Param\xE8" "tres");
    formParam_->exec();
}

void TForm1::OuvrirRestauration() {
    EcrireDebug(5601, "Restauration");
    if (formRestaur_->exec() == QDialog::Accepted) TerminerSansEnregistrer();
}

void TForm1::OuvrirAnalyse(bool aussitot) {
    EcrireDebug(5401, "Analyse du contenu");
    const int ligne = ligneMessageSelectionnee();
    if (ligne < 0) return;
    form8_->Ouvrir(messages_.Designer(ligne), aussitot);
    // La boîte est désignée par son client : sa ligne a pu bouger pendant l'analyse.
    const QPointer<ClientPop3> client = form8_->BoiteARafraichir();
    const int boite = client ? boites_.LigneDeClient(client) : -1;
    if (boite >= 0) scrutation_->Timer1Timer(OrigineScrutation::MenuBoite, boite);
    DonnerFocusListeMessages();
}

void TForm1::OuvrirAPropos() {
    EcrireDebug(5902, "A propos");
    apropos_->exec();
}

// Le fichier restauré ne doit pas être écrasé par ce que le programme tient en mémoire : ni
// enregistrement de sortie, ni interrogation d'ici la fin.
void TForm1::TerminerSansEnregistrer() {
    EcrireDebug(5602, "Fin apr\xE8" "s restauration, sans enregistrement");
    fermetureFaite_ = true;
    etat_.MoteurOccupe = true;
    quitter_ = true;
    QuitterApplication();
}

// Premier lancement, ou premier lancement d'une nouvelle version : la notice, les filtres de
// départ quand aucune liste n'existe encore, et la création d'une boîte quand il n'y en a pas.
// Aucune interrogation ne part pendant ce temps ; une erreur n'arrête pas le démarrage.
void TForm1::premierLancement() {
    EcrireDebug(5901, "Premier lancement");
    etat_.MoteurOccupe = true;
    try {
        TPremierLancement notice(dossier_.dossier, this);
        notice.exec();
        const bool listes = QFileInfo::exists(dossier_.fichier(QStringLiteral(".rej"))) ||
                            QFileInfo::exists(dossier_.fichier(QStringLiteral(".rjs")));
        if (!listes && Demander(Chaine(1103), "Tessaron - " + Chaine(1102)))
            InstallerListesParDefaut(dossier_.dossier, dossier_.nomBase);
        if (boites_.Nombre() == 0) OuvrirEditeurBoite(ModeEditionBoite::Creation);
    } catch (...) {
    }
    etat_.MoteurOccupe = false;
}
