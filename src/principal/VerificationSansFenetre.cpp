#include "VerificationSansFenetre.h"

#include "ChargementDonnees.h"
#include "InstanceUnique.h"
#include "InterfaceSansFenetre.h"
#include "SignauxFin.h"
#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"
#include "moteur/pop3/ClientPop3.h"
#include "moteur/scrutation/Scrutation.h"
#include "moteur/stock/Messages.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

namespace {

constexpr int kIntervalleCoupureMs = 50;

int code(CodeVerification c) {
    return static_cast<int>(c);
}

// Une vérification : l'état du programme, les deux listes, l'interface sans fenêtre et le moteur.
class Verification {
public:
    Verification(const DossierDonnees& dossier, const OptionsVerification& options)
        : dossier_(dossier), ini_(dossier.fichierIni()),
          ui_(etat_, options.RejeterSansDemander), contexte_{etat_, boites_, messages_, ui_},
          scrutation_(contexte_) {}

    int Executer(SignauxFin& signaux) {
        QObject::connect(&signaux, &SignauxFin::FinDemandee, &proprietaire_, [this](int) { arreter(); });
        QObject::connect(&coupure_, &QTimer::timeout, &proprietaire_, [this] { couper(); });
        ui_.Imprimer(std::string(kVersionProgramme) + " - " + Chaine(90974) + versCp1252(dossier_.dossier));
        if (!charger()) return code(CodeVerification::DonneesInutilisables);
        if (boites_.Nombre() == 0)
            ui_.Imprimer(Chaine(90973));
        else
            ui_.Imprimer(Chaine(90940));
        for (int ligne = 0; ligne < boites_.Nombre() && !arret_; ++ligne)
            interroger(ligne);
        BilanVerification& bilan = ui_.Bilan();
        bilan.Interrompue = arret_;
        bilan.EnregistrementEchoue = !enregistrer();
        ui_.Imprimer(TexteBilan(bilan));
        return code(CodeSortie(bilan));
    }

private:
    // Comme au démarrage à fenêtres ; faux quand les données ne peuvent pas servir sans fenêtre.
    bool charger() {
        PreparerEtat(etat_, ini_);
        // Les mots de passe des boîtes sont masqués par celui du démarrage, qu'on ne peut demander ici.
        if (!etat_.Parametres.Protege.empty()) {
            ui_.Signaler(Chaine(90967));
            return false;
        }
        // Les minuteurs des boîtes ne lancent rien : chaque boîte est interrogée une fois, ici.
        ChargerBoitesEtJokers(etat_, ini_, boites_, {&proprietaire_, &etat_.ContexteSsl, {}});
        bool illisible = false;
        ChargerListesEtDns(etat_, dossier_, ui_,
                           [this, &illisible](const std::string&, const std::string& texte) {
                               ui_.Signaler(texte);
                               illisible = true;
                           });
        // Une liste non lue serait écrasée par l'enregistrement d'un rejet : rien n'est fait.
        if (illisible) ui_.Signaler(Chaine(90968));
        return !illisible;
    }

    void interroger(int ligne) {
        const std::string label = boites_.Ligne(ligne).Caption();
        ui_.DebutBoite(label);
        etat_.IndexInterrogationGenerale = ligne;
        scrutation_.Timer1Timer(OrigineScrutation::InterrogationGenerale);
        std::string erreur = ui_.FinBoite();
        const std::string& nombre = boites_.Ligne(ligne).Colonnes[ColNbMsg];
        if (erreur.empty() && nombre == Chaine(1013)) erreur = nombre;
        BilanVerification& bilan = ui_.Bilan();
        ++bilan.Boites;
        if (!erreur.empty()) {
            ++bilan.BoitesEnErreur;
            ui_.Signaler(Remplir(Chaine(90964), {label, erreur}));
        } else {
            ui_.Imprimer(Remplir(Chaine(90965), {label, nombre.empty() ? "0" : nombre}));
        }
    }

    // Comme l'enregistrement de sortie, sans ce que seules les fenêtres changent (géométrie,
    // réglages) : listes modifiées, historique et copies de sauvegarde.
    bool enregistrer() {
        const bool reussi =
            EnregistrerListes(etat_.Listes, dossier_.dossier, dossier_.nomBase, etat_.Parametres.NbFicSauv,
                              ini_.chemin(), {}, [this](const std::string& texte) { signalerEchec(texte); });
        if (!reussi) ui_.Signaler(Chaine(90969));
        return reussi;
    }

    void couper() {
        if (etat_.ClientCourant) etat_.ClientCourant->AbortSync();
    }

    // Des étapes de l'enregistrement, seuls les échecs (fichier non écrit ou non supprimé) sont dits.
    void signalerEchec(const std::string& texte) {
        for (const int echec : {90104, 90105})
            if (texte.rfind(Chaine(echec), 0) == 0) ui_.Signaler(texte);
    }

    // Premier signal : la session en cours s'arrête au message suivant (QUIT envoyé), aucune
    // autre boîte n'est interrogée. Un second coupe la connexion en cours, et aussi celle qui
    // s'ouvrirait encore (le signal peut tomber juste avant l'ouverture).
    void arreter() {
        if (arret_) {
            couper();
            coupure_.start(kIntervalleCoupureMs);
            return;
        }
        arret_ = true;
        etat_.ArretDepuisInterception = true;
        ui_.Signaler(Chaine(90970));
    }

    QObject proprietaire_; // parent des clients et des minuteurs des boîtes, détruit en dernier
    const DossierDonnees& dossier_;
    FichierIni ini_;
    EtatProgramme etat_;
    StockBoites boites_;
    StockMessages messages_;
    InterfaceSansFenetre ui_;
    ContexteMoteur contexte_;
    Scrutation scrutation_;
    QTimer coupure_; // après le second signal : coupe toute connexion qui s'ouvre
    bool arret_ = false;
};

void signaler(const std::string& texte) {
    std::fprintf(stderr, "%s\n", cp1252VersUtf8(texte).c_str());
}

} // namespace

int ExecuterVerification(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tessaron"));
    SignauxFin signaux;
    const DossierDonnees dossier =
        TrouverDossierDonnees(QCoreApplication::arguments(), QCoreApplication::applicationFilePath());
    const OptionsVerification options = LireOptionsVerification(dossier.argumentsRestants);
    if (!options.OptionInconnue.empty()) {
        signaler(Chaine(90972) + utf8VersCp1252(options.OptionInconnue));
        signaler(Chaine(90971));
        return code(CodeVerification::Usage);
    }
    // Jamais en même temps qu'une copie à fenêtres sur ce dossier, et sans la déranger.
    InstanceUnique verrou(dossier);
    if (!verrou.PrendreSansPrevenir()) {
        signaler(Remplir(Chaine(90966), {versCp1252(verrou.CheminVerrou())}));
        return code(CodeVerification::DossierOccupe);
    }
    Verification verification(dossier, options);
    return verification.Executer(signaux);
}
