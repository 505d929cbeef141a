// Restauration depuis la vraie fenêtre principale : trois enregistrements de sortie, la version 2
// du fichier de paramètres remise en service, le programme qui s'arrête sans rien enregistrer, et
// au redémarrage le contenu restauré en service, le remplacé gardé sous le numéro 2. Un renommage
// qui échoue laisse le fichier en service à sa place et le programme continue.
#include "AutomateModales.h"
#include "DossierEssai.h"
#include "dialogues/Tessaronrestaur.h"
#include "donnees/Chaines.h"
#include "donnees/FichierIni.h"
#include "principal/Tessaron1.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

class TestRestaurationProgramme : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dossier_;

    QString ini() const { return dossier_->filePath(QStringLiteral("Tessaron.ini")); }
    int delai(const QString& chemin) const { return FichierIni(chemin).LireEntier("Tessaron", "DelaiRejeterGarder", -1); }

    // Une exécution qui change le délai puis s'arrête avec son enregistrement de sortie.
    void executer(int valeur) {
        TForm1 fenetre(DossierEssai(*dossier_, QByteArray()));
        fenetre.Etat().Parametres.DelaiRejeterGarder = valeur;
        fenetre.DemarrageSuite();
        fenetre.FermerProgramme();
    }

    // Ouvre la restauration, choisit `nom` dans l'onglet des paramètres et confirme.
    QStringList restaurer(TForm1& fenetre, const QString& nom, const Renommage& renommer = RenommerSansEcraser) {
        QStringList messages;
        Automate automate;
        automate.repondre = [&](QWidget* modale) {
            auto* f = qobject_cast<TFormRestaur*>(modale);
            if (!f) return false;
            f->Demander = [](const QString&) { return true; };
            f->Informer = [&](const QString& texte) { messages << texte; };
            f->Renommer = renommer;
            const QList<QTreeWidgetItem*> lignes = f->Liste(0)->findItems(nom, Qt::MatchExactly);
            if (lignes.size() == 1) f->Liste(0)->setCurrentItem(lignes.first());
            f->BoutonRestaure()->click();
            if (f->isVisible()) f->reject();
            return true;
        };
        fenetre.OuvrirRestauration();
        [&] { QCOMPARE(automate.inattendues, QStringList()); }();
        return messages;
    }

private slots:
    void init() {
        dossier_ = std::make_unique<QTemporaryDir>();
        FichierIni(ini()).EcrireTexte("Tessaron", "Version", kVersionProgramme);
        FichierIni(ini()).EcrireEntier("Tessaron", "RecenseDemar", 0);
    }
    // Une restauration réussie fait sortir toutes les boucles d'événements (fin du programme) :
    // un passage par la boucle principale les remet en marche pour l'essai suivant.
    void cleanup() {
        dossier_.reset();
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    void versionDeuxRemiseEnService() {
        for (int valeur : {11, 12, 13}) executer(valeur);
        const QString version2 = dossier_->filePath(QStringLiteral("sauv/Tessaron.ini2"));
        QCOMPARE(delai(ini()), 13);
        QCOMPARE(delai(version2), 11);
        {
            TForm1 fenetre(DossierEssai(*dossier_, QByteArray()));
            fenetre.DemarrageSuite();
            fenetre.Etat().Parametres.DelaiRejeterGarder = 99; // jamais enregistré
            QCOMPARE(restaurer(fenetre, QStringLiteral("sauv/Tessaron.ini2")), QStringList{ChaineQ(9502)});
            // La fermeture qui suit n'enregistre rien.
            fenetre.FermerProgramme();
        }
        QCOMPARE(delai(ini()), 11);
        QCOMPARE(delai(version2), 13);
        QVERIFY(!QFile::exists(dossier_->filePath(QStringLiteral("Tessaron.sauv"))));
        TForm1 relance(DossierEssai(*dossier_, QByteArray()));
        QCOMPARE(relance.Etat().Parametres.DelaiRejeterGarder, 11);
    }

    void renommageEnEchecLaisseLeFichierEnService() {
        for (int valeur : {21, 22, 23}) executer(valeur);
        TForm1 fenetre(DossierEssai(*dossier_, QByteArray()));
        fenetre.DemarrageSuite();
        int appels = 0;
        // Le deuxième renommage (la version vers le fichier en service) échoue.
        const Renommage renommer = [&](const QString& ancien, const QString& nouveau) {
            return ++appels != 2 && RenommerSansEcraser(ancien, nouveau);
        };
        const QStringList messages = restaurer(fenetre, QStringLiteral("sauv/Tessaron.ini2"), renommer);
        QCOMPARE(messages, QStringList{ChaineQ(9503)});
        QCOMPARE(delai(ini()), 23);
        QCOMPARE(delai(dossier_->filePath(QStringLiteral("sauv/Tessaron.ini2"))), 21);
        QVERIFY(!QFile::exists(dossier_->filePath(QStringLiteral("Tessaron.sauv"))));
        // Le programme continue et enregistre normalement à la fermeture.
        QVERIFY(!fenetre.Etat().MoteurOccupe);
        fenetre.Etat().Parametres.DelaiRejeterGarder = 24;
        fenetre.FermerProgramme();
        QCOMPARE(delai(ini()), 24);
    }
};

QTEST_MAIN(TestRestaurationProgramme)
#include "test_restauration_programme.moc"
