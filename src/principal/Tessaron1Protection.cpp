// Protection par mot de passe au démarrage : pose et retrait depuis la fenêtre des paramètres,
// et contrôle du mot de passe enregistré avant de le demander.
#include "Demarrage.h"
#include "Tessaron1.h"
#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"
#include "donnees/ProtectionDemarrage.h"
#include "moteur/pop3/ClientPop3.h"
#include "moteur/pop3/ConnexionBoite.h"

#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace {

void informer(QWidget* parent, const QString& texte) {
    QMessageBox boite(QMessageBox::NoIcon, QStringLiteral("Tessaron"), texte, QMessageBox::Ok, parent);
    boite.exec();
}

QWidget* parentInvite(QWidget* fenetre) {
    QWidget* modale = QApplication::activeModalWidget();
    return modale ? modale : fenetre;
}

} // namespace

// Invite masquée ; rien quand elle est annulée.
std::optional<QString> TForm1::saisirMotDePasse(int titre, int texte) {
    bool ok = false;
    const QString saisi = QInputDialog::getText(parentInvite(this), ChaineQ(titre), ChaineQ(texte),
                                                QLineEdit::Password, QString(), &ok);
    if (!ok) return std::nullopt;
    return saisi;
}

bool TForm1::Protegerparmotdepasse() {
    EcrireDebug(5701, "Protegerparmotdepasse");
    if (etat_.MotDePasseDemarrage.empty())
        poserProtection();
    else
        retirerProtection();
    return !etat_.MotDePasseDemarrage.empty();
}

void TForm1::retirerProtection() {
    const std::optional<QString> saisi = saisirMotDePasse(1060, 1061);
    if (!saisi) return;
    if (versCp1252(*saisi) != etat_.MotDePasseDemarrage || saisi->isEmpty()) {
        QApplication::beep();
        return;
    }
    if (ecrireProtection(std::string())) informer(parentInvite(this), ChaineQ(1062));
}

void TForm1::poserProtection() {
    const std::optional<QString> saisi = saisirMotDePasse(1001, 1063);
    if (!saisi) return;
    if (!MotDePasseDemarrageValide(*saisi)) {
        informer(parentInvite(this), ChaineQ(1064));
        return;
    }
    const std::optional<QString> confirme = saisirMotDePasse(1001, 1065);
    if (!confirme) return;
    if (*confirme != *saisi) {
        informer(parentInvite(this), ChaineQ(1066));
        return;
    }
    ecrireProtection(versCp1252(*saisi));
}

// `Protege` et tous les mots de passe des boîtes d'un coup, puis l'état en mémoire ; rien ne change
// quand un mot de passe ne pourrait pas être relu sous ce masque ou que le fichier refuse l'écriture.
bool TForm1::ecrireProtection(const std::string& motDePasse) {
    std::vector<PasseBoite> passes;
    for (int i = 0; i < boites_.Nombre(); ++i)
        passes.push_back({boites_.Ligne(i).Caption(), boites_.Ligne(i).Donnees->PasseClair,
                          JetonGardeDansFichier(*boites_.Ligne(i).Donnees->Client)});
    if (const std::optional<std::string> boite = BoiteSansFormeStockee(passes, motDePasse)) {
        QMessageBox::warning(parentInvite(this), QStringLiteral("Tessaron"),
                             ChaineQ(90658).replace(QStringLiteral("%1"), depuisCp1252(*boite)));
        return false;
    }
    // Le jeton des réponses est pris tel que le fichier le garde (une autorisation du panneau pas
    // encore enregistrée ne l'a pas remplacé).
    const std::string jetonSmtp = JetonSmtpDansFichier(ini_, etat_.MotDePasseDemarrage);
    if (!jetonSmtp.empty() && !FormeStockeeMotDePasse(jetonSmtp, motDePasse)) {
        QMessageBox::warning(parentInvite(this), QStringLiteral("Tessaron"), ChaineQ(91041));
        return false;
    }
    if (!EcrireProtection(ini_, motDePasse, passes, jetonSmtp)) {
        QMessageBox::critical(parentInvite(this), QStringLiteral("Tessaron"), ChaineQ(90003) + ini_.chemin());
        return false;
    }
    etat_.MotDePasseDemarrage = motDePasse;
    etat_.Parametres.Protege = motDePasse;
    entreeReduireProtege_->setEnabled(!motDePasse.empty());
    return true;
}

// Un mot de passe enregistré qu'aucun clavier ne peut taper : le dire et s'arrêter sans rien
// toucher, plutôt que démarrer sans protection avec des mots de passe de boîtes illisibles.
bool TForm1::motDePasseDemarrageLisible() {
    if (MotDePasseDemarrageLisible(etat_.MotDePasseDemarrage)) return true;
    MessageDemarrage(versCp1252(ChaineQ(90659).replace(QStringLiteral("%1"), ini_.chemin())), true);
    return false;
}
