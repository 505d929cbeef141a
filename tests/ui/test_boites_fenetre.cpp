// Boîtes créées, modifiées et supprimées par la fenêtre d'édition depuis la vraie fenêtre
// principale : ligne, section, minuteur ; refus pendant une connexion ; puis, contre le Dovecot
// de test, une boîte créée à la main qui s'interroge avant et après un redémarrage, et la
// protection par mot de passe au démarrage posée puis retirée.
#include "AutomateModales.h"
#include "DossierEssai.h"
#include "ServeursTest.h"
#include "dialogues/Tessaron2.h"
#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"
#include "donnees/FichierIni.h"
#include "donnees/MotDePasse.h"
#include "moteur/pop3/ClientPop3.h"
#include "principal/Tessaron1.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <functional>

namespace {

struct SaisieBoite {
    QString libelle, serveur, port, utilisateur, passe, intervalle = QStringLiteral("300");
};

void remplir(TForm2* f, const SaisieBoite& s) {
    f->EditLibelleBoite->setText(s.libelle);
    f->Edit1->setText(s.serveur);
    f->Edit2->setText(s.utilisateur);
    f->Edit3->setText(s.passe);
    f->Edit4->setText(s.passe);
    f->Edit5->setText(s.intervalle);
    if (!s.port.isEmpty()) f->EditPortSSL->setText(s.port);
}

} // namespace

class TestBoitesFenetre : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dossier_;
    std::unique_ptr<TForm1> fenetre_;

    void ouvrir(const QByteArray& ini = QByteArray()) {
        fenetre_.reset();
        fenetre_ = std::make_unique<TForm1>(DossierEssai(*dossier_, ini));
        fenetre_->show();
        QVERIFY(QTest::qWaitForWindowExposed(fenetre_.get()));
    }

    void selectionner(int ligne) {
        QTreeView* vue = fenetre_->ListeBoites();
        vue->selectionModel()->select(vue->model()->index(ligne, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    QStringList libelles() const {
        QStringList l;
        for (int i = 0; i < fenetre_->Boites().Nombre(); ++i)
            l << depuisCp1252(fenetre_->Boites().Ligne(i).Caption());
        return l;
    }

    QStringList sectionsFichier() const {
        QStringList l;
        for (const std::string& s : FichierIni(dossier_->filePath(QStringLiteral("Tessaron.ini"))).Sections())
            l << depuisCp1252(s);
        return l;
    }

    std::string lire(const std::string& section, const std::string& cle) const {
        return FichierIni(dossier_->filePath(QStringLiteral("Tessaron.ini"))).LireTexte(section, cle, "?");
    }

    // Réponse aux fenêtres modales de la protection au démarrage : `motDePasse` dans chaque invite,
    // et le texte de chaque boîte de message noté dans `messages`.
    static std::function<bool(QWidget*)> repondreMotDePasse(const QString& motDePasse,
                                                            QStringList& messages) {
        return [&messages, motDePasse](QWidget* modale) {
            if (auto* invite = qobject_cast<QInputDialog*>(modale)) {
                invite->setTextValue(motDePasse);
                invite->accept();
                return true;
            }
            auto* boite = qobject_cast<QMessageBox*>(modale);
            if (!boite) return false;
            messages << boite->text();
            boite->accept();
            return true;
        };
    }

    QTimer* minuteur(int ligne) const { return fenetre_->Boites().BoiteDeLigne(ligne)->Timer; }

    // Ouvre la fenêtre d'édition dans ce mode ; `agir` la remplit et la ferme.
    void editer(ModeEditionBoite mode, const std::function<void(TForm2*)>& agir,
                QStringList* autres = nullptr) {
        Automate automate;
        bool vue = false;
        automate.repondre = [&](QWidget* modale) {
            auto* f = qobject_cast<TForm2*>(modale);
            if (!f) return false;
            vue = true;
            agir(f);
            if (f->isVisible()) f->reject();
            return true;
        };
        fenetre_->OuvrirEditeurBoite(mode);
        if (autres)
            *autres = automate.inattendues;
        else
            QCOMPARE(automate.inattendues, QStringList());
        if (!autres) QVERIFY(vue);
    }

    // Interroge la boîte de la ligne (menu de la liste) et rend sa colonne "Nb. Msg.".
    QString interroger(int ligne) {
        fenetre_->Moteur().Timer1Timer(OrigineScrutation::MenuBoite, ligne);
        return depuisCp1252(fenetre_->Boites().Ligne(ligne).Colonnes[ColNbMsg]);
    }

private slots:
    void init() { dossier_ = std::make_unique<QTemporaryDir>(); }
    void cleanup() {
        fenetre_.reset();
        dossier_.reset();
    }

    void creationLigneSectionMinuteur() {
        ouvrir("[Tessaron]\r\nRecenseDemar=0\r\n");
        editer(ModeEditionBoite::Creation, [](TForm2* f) {
            remplir(f, {QStringLiteral("Perso"),
                        QStringLiteral("pop.exemple.test"),
                        {},
                        QStringLiteral("jean"),
                        QStringLiteral("secret"),
                        QStringLiteral("120")});
            f->BtnOkClick();
        });
        QCOMPARE(libelles(), QStringList{QStringLiteral("Perso")});
        const LigneBoite& l = fenetre_->Boites().Ligne(0);
        QCOMPARE(l.Colonnes[ColIntervalle], std::string("120"));
        QCOMPARE(l.Colonnes[ColServeur], std::string("pop.exemple.test"));
        QCOMPARE(l.Colonnes[ColIdentifiant], std::string("jean"));
        QVERIFY(minuteur(0)->isActive());
        QCOMPARE(minuteur(0)->interval(), 120000);
        QCOMPARE(lire("Perso", "Intervalle"), std::string("120"));
        QCOMPARE(lire("Perso", "Pop3Port"), std::string("110"));
        QCOMPARE(DebrouillePasse(lire("Perso", "Pop3Mdp")), std::string("secret"));
        QCOMPARE(fenetre_->Etat().SectionsBoites, std::vector<std::string>{"Perso"});
        QVERIFY(
            fenetre_->findChildren<QGroupBox*>().first()->title().startsWith(QStringLiteral("1 boîte aux")));
    }

    void modificationAvecRenommageGardeIntervalleEtOrdre() {
        ouvrir("[Tessaron]\r\nRecenseDemar=0\r\n[A]\r\nIntervalle=10\r\n[B]\r\nIntervalle=20\r\n"
               "[C]\r\nIntervalle=30\r\n");
        // Un déplacement non enregistré est enregistré avec le renommage.
        selectionner(2);
        fenetre_->BoutonBoite(1)->click();
        QCOMPARE(libelles(), (QStringList{"A", "C", "B"}));
        selectionner(2);
        editer(ModeEditionBoite::Modification, [this](TForm2* f) {
            QVERIFY(!minuteur(2)->isActive());
            f->EditLibelleBoite->setText(QStringLiteral("Bé"));
            f->Edit5->setText(QStringLiteral("77"));
            f->BtnOkClick();
        });
        QCOMPARE(libelles(), (QStringList{"A", "C", "Bé"}));
        QCOMPARE(sectionsFichier(), (QStringList{"Tessaron", "A", "C", "Bé"}));
        QCOMPARE(lire("B\xE9", "Intervalle"), std::string("77"));
        QCOMPARE(lire("C", "Intervalle"), std::string("30"));
        QVERIFY(minuteur(2)->isActive());
        QCOMPARE(minuteur(2)->interval(), 77000);
        // Après un redémarrage : même ordre, même intervalle.
        ouvrir();
        QCOMPARE(libelles(), (QStringList{"A", "C", "Bé"}));
        QCOMPARE(minuteur(2)->interval(), 77000);
    }

    void suppression() {
        ouvrir("[Tessaron]\r\nRecenseDemar=0\r\n[A]\r\nIntervalle=10\r\n[B]\r\nIntervalle=20\r\n");
        selectionner(0);
        editer(ModeEditionBoite::Suppression, [](TForm2* f) { f->BtnOkClick(); });
        QCOMPARE(libelles(), QStringList{QStringLiteral("B")});
        QCOMPARE(sectionsFichier(), (QStringList{"Tessaron", "B"}));
        QVERIFY(
            fenetre_->findChildren<QGroupBox*>().first()->title().startsWith(QStringLiteral("1 boîte aux")));
    }

    void annulerRelanceLeMinuteur() {
        for (const ModeEditionBoite mode : {ModeEditionBoite::Modification, ModeEditionBoite::Suppression}) {
            ouvrir("[Tessaron]\r\nRecenseDemar=0\r\n[A]\r\nIntervalle=10\r\n");
            selectionner(0);
            bool arreteePendant = false;
            editer(mode, [&](TForm2* f) {
                arreteePendant = !minuteur(0)->isActive();
                f->close(); // bouton de fermeture de la barre de titre
            });
            QVERIFY(arreteePendant);
            QVERIFY(minuteur(0)->isActive());
            QCOMPARE(libelles(), QStringList{QStringLiteral("A")});
        }
    }

    // Une boîte qui se connecte encore (le serveur ne salue pas) ne s'ouvre ni en modification ni
    // en suppression.
    void refusPendantLaConnexion() {
        QTcpServer muet;
        QVERIFY(muet.listen(QHostAddress::LocalHost));
        ouvrir("[Tessaron]\r\nRecenseDemar=0\r\n[A]\r\nPop3Mail=127.0.0.1\r\nPOP3Port=" +
               QByteArray::number(muet.serverPort()) + "\r\nTimeOut=20\r\nIntervalle=0\r\n");
        ClientPop3* client = fenetre_->Boites().BoiteDeLigne(0)->Client;
        QStringList vues;
        bool occupe = false, connecte = true, fini = false;
        // Pendant l'attente de l'accueil (dans la boucle de l'interrogation), les deux ouvertures.
        const auto essayer = [&] {
            occupe = client->Occupe();
            connecte = client->Connected();
            Automate automate;
            automate.repondre = [&](QWidget* modale) {
                auto* boite = qobject_cast<QMessageBox*>(modale);
                if (!boite) return false;
                vues << boite->text();
                boite->accept();
                return true;
            };
            for (const ModeEditionBoite mode :
                 {ModeEditionBoite::Modification, ModeEditionBoite::Suppression}) {
                selectionner(0);
                fenetre_->OuvrirEditeurBoite(mode);
            }
            vues << automate.inattendues;
            client->AbortSync();
            fini = true;
        };
        // La connexion TCP est acceptée par le serveur muet : le client attend son accueil.
        QTimer guet;
        connect(&guet, &QTimer::timeout, this, [&] {
            if (!muet.hasPendingConnections()) return;
            guet.stop();
            essayer();
        });
        guet.start(10);
        QTimer::singleShot(0, this, [&] { fenetre_->Moteur().Timer1Timer(OrigineScrutation::MenuBoite, 0); });
        QTRY_VERIFY_WITH_TIMEOUT(fini, 30000);
        QVERIFY(occupe);
        QVERIFY(!connecte);
        QCOMPARE(vues, (QStringList{ChaineQ(8001), ChaineQ(8001)}));
        QTRY_VERIFY(!client->Occupe());
        QCOMPARE(libelles(), QStringList{QStringLiteral("A")});
    }

    // Saisie à la main d'une boîte du Dovecot de test : elle s'interroge, puis de nouveau après
    // un redémarrage avec le mot de passe enregistré.
    void creeeParLEditeurPuisRedemarree() {
        if (!ServeursTest::Disponibles()) QSKIP("serveurs de test non lancés (TESSARON_SERVEURS)");
        const std::string u = ServeursTest::Utilisateur(27);
        ServeursTest::ViderBoite(u);
        ServeursTest::DeposerMessage(u, "premier");
        ServeursTest::DeposerMessage(u, "second");
        ouvrir("[Tessaron]\r\nRecenseDemar=0\r\nFiltresActifs=0\r\n");
        editer(ModeEditionBoite::Creation, [&](TForm2* f) {
            remplir(f, {QStringLiteral("Essai"), QStringLiteral("127.0.0.1"),
                        QString::number(ServeursTest::PortPop3()), QString::fromStdString(u),
                        QString::fromStdString(ServeursTest::MotDePasse(u)), QStringLiteral("0")});
            f->BtnOkClick();
        });
        QCOMPARE(interroger(0), QStringLiteral("2"));
        ouvrir();
        QCOMPARE(interroger(0), QStringLiteral("2"));
    }

    // Protection au démarrage sur des mots de passe dont le brouillé commence par CR, LF, "."
    // ou NUL : posée, les mots de passe enregistrés changent, l'invite vient au démarrage et les
    // boîtes s'ouvrent encore ; retirée, le fichier reprend les brouillés non masqués.
    void protectionPoseePuisRetiree() {
        if (!ServeursTest::Disponibles()) QSKIP("serveurs de test non lancés (TESSARON_SERVEURS)");
        const std::vector<std::string> comptes = ServeursTest::UtilisateursOctets();
        {
            FichierIni ini(dossier_->filePath(QStringLiteral("Tessaron.ini")));
            ini.EcrireEntier("Tessaron", "RecenseDemar", 0);
            for (const std::string& u : comptes) {
                ServeursTest::ViderBoite(u);
                ServeursTest::DeposerMessage(u, "protection");
                ini.EcrireTexte(u, "Pop3ID", u);
                ini.EcrireTexte(u, "Pop3Mail", "127.0.0.1");
                ini.EcrireEntier(u, "POP3Port", ServeursTest::PortPop3());
                ini.EcrireEntier(u, "Intervalle", 0);
                EcrireMotDePasse(ini, u, "Pop3Mdp", ServeursTest::MotDePasse(u));
            }
        }
        ouvrir();
        for (int i = 0; i < 4; ++i)
            QCOMPARE(interroger(i), QStringLiteral("1"));
        std::vector<std::string> avant;
        for (const std::string& u : comptes)
            avant.push_back(lire(u, "Pop3Mdp"));

        // Un mot de passe de démarrage sous lequel le mot de passe de « opt » ne se relirait pas
        // (son brouillé commence par ".", et sa forme en clair masquée porterait un CR) : refusé,
        // rien n'est écrit.
        QStringList refus;
        const auto poser = [&](const QString& motDePasse) {
            Automate automate;
            automate.repondre = repondreMotDePasse(motDePasse, refus);
            const bool protege = fenetre_->Protegerparmotdepasse();
            [&] { QCOMPARE(automate.inattendues, QStringList()); }();
            return protege;
        };
        QVERIFY(!poser(QStringLiteral("Porte 7!")));
        QCOMPARE(refus, QStringList{ChaineQ(90658).replace(QStringLiteral("%1"), QStringLiteral("opt"))});
        QCOMPARE(lire("Tessaron", "Protege"), std::string("?"));
        for (std::size_t i = 0; i < comptes.size(); ++i)
            QCOMPARE(lire(comptes[i], "Pop3Mdp"), avant[i]);

        // Pose : deux saisies identiques.
        const QString motDePasse = QStringLiteral("Cle-Sol9");
        refus.clear();
        QVERIFY(poser(motDePasse));
        QCOMPARE(refus, QStringList());
        QVERIFY(fenetre_->MenuFermeture()->actions().at(1)->isEnabled()); // Réduire avec mot de passe
        QVERIFY(!lire("Tessaron", "Protege").empty());
        for (std::size_t i = 0; i < comptes.size(); ++i) {
            const std::string stocke = lire(comptes[i], "Pop3Mdp");
            QVERIFY(stocke != avant[i]);
            QCOMPARE(DebrouillePasse(MasquePasse(stocke, versCp1252(motDePasse))),
                     ServeursTest::MotDePasse(comptes[i]));
        }

        // Redémarrage : l'invite vient avant tout, puis les boîtes s'ouvrent.
        fenetre_.reset();
        QStringList invites;
        {
            Automate demarrage;
            demarrage.repondre = [&](QWidget* modale) {
                auto* invite = qobject_cast<QInputDialog*>(modale);
                if (!invite) return false;
                invites << invite->windowTitle();
                invite->setTextValue(motDePasse);
                invite->accept();
                return true;
            };
            ouvrir();
            QCOMPARE(demarrage.inattendues, QStringList());
        }
        QCOMPARE(invites, QStringList{ChaineQ(1001)});
        QVERIFY(fenetre_->Accepte());
        for (int i = 0; i < 4; ++i)
            QCOMPARE(interroger(i), QStringLiteral("1"));

        // Retrait : le mot de passe actuel, puis le message de confirmation.
        QStringList messages;
        Automate retrait;
        retrait.repondre = repondreMotDePasse(motDePasse, messages);
        QVERIFY(!fenetre_->Protegerparmotdepasse());
        QTRY_COMPARE(messages, QStringList{ChaineQ(1062)});
        QCOMPARE(lire("Tessaron", "Protege"), std::string());
        QVERIFY(!fenetre_->MenuFermeture()->actions().at(1)->isEnabled());
        for (std::size_t i = 0; i < comptes.size(); ++i)
            QCOMPARE(LireMotDePasse(FichierIni(dossier_->filePath(QStringLiteral("Tessaron.ini"))),
                                    comptes[i], "Pop3Mdp", "?"),
                     ServeursTest::MotDePasse(comptes[i]));
        ouvrir();
        for (int i = 0; i < 4; ++i)
            QCOMPARE(interroger(i), QStringLiteral("1"));
    }

    // Le jeton des réponses SMTP gardé dans le fichier suit la protection : masqué à la pose, lu
    // après l'invite du démarrage, démasqué au retrait. Un jeton qui ne se relirait pas sous le
    // masque arrête la pose, qui n'écrit rien.
    void protectionJetonDesReponses() {
        const QString chemin = dossier_->filePath(QStringLiteral("Tessaron.ini"));
        const auto preparer = [&](const std::string& jeton) {
            fenetre_.reset();
            QFile::remove(chemin);
            FichierIni ini(chemin);
            ini.EcrireEntier("Tessaron", "RecenseDemar", 0);
            ini.EcrireTexte("Tessaron", "SMTPAuthentification", "oauth2");
            EcrireMotDePasse(ini, "Tessaron", "SMTPOAuthSecours", jeton);
            ini.EcrireEntier("A", "Intervalle", 0);
            EcrireMotDePasse(ini, "A", "Pop3Mdp", "clair");
        };
        const QString motDePasse = QStringLiteral("Secret7");
        const std::string masque = versCp1252(motDePasse);
        const auto lu = [&](const std::string* cle) {
            return LireReglagesOAuth(FichierIni(chemin), "Tessaron", "SMTP", cle).Rafraichissement;
        };

        // Refus : sous ce masque, le brouillé et la forme en clair commencent par un LF ; sans
        // masque, la forme en clair se relit.
        const std::string impossible = "o" + std::string(149, 'a');
        QVERIFY(FormeStockeeMotDePasse(impossible, {}).has_value());
        QVERIFY(!FormeStockeeMotDePasse(impossible, masque).has_value());
        preparer(impossible);
        ouvrir();
        const std::string avant = lire("Tessaron", "SMTPOAuthSecours");
        QStringList messages;
        {
            Automate automate;
            automate.repondre = repondreMotDePasse(motDePasse, messages);
            QVERIFY(!fenetre_->Protegerparmotdepasse());
            QCOMPARE(automate.inattendues, QStringList());
        }
        QCOMPARE(messages, QStringList{ChaineQ(91041)});
        QCOMPARE(lire("Tessaron", "Protege"), std::string("?"));
        QCOMPARE(lire("Tessaron", "SMTPOAuthSecours"), avant);

        // Pose : le fichier ne garde que la forme masquée.
        const std::string jeton = "1//0gReponses-SMTP_7";
        preparer(jeton);
        ouvrir();
        messages.clear();
        {
            Automate automate;
            automate.repondre = repondreMotDePasse(motDePasse, messages);
            QVERIFY(fenetre_->Protegerparmotdepasse());
            QCOMPARE(automate.inattendues, QStringList());
        }
        QCOMPARE(messages, QStringList());
        QCOMPARE(lu(&masque), jeton);
        QVERIFY(lu(nullptr) != jeton);

        // Redémarrage : après l'invite, le jeton en mémoire est le bon.
        fenetre_.reset();
        {
            Automate demarrage;
            demarrage.repondre = repondreMotDePasse(motDePasse, messages);
            ouvrir();
            QCOMPARE(demarrage.inattendues, QStringList());
        }
        QVERIFY(fenetre_->Accepte());
        QCOMPARE(fenetre_->Etat().Parametres.SMTPOAuth.Rafraichissement, jeton);
        QVERIFY(fenetre_->Etat().Parametres.SMTPOAuth.RafraichissementDansFichier);

        // Retrait : le jeton revient à sa forme sans masque.
        {
            Automate retrait;
            retrait.repondre = repondreMotDePasse(motDePasse, messages);
            QVERIFY(!fenetre_->Protegerparmotdepasse());
            QCOMPARE(retrait.inattendues, QStringList());
        }
        QTRY_COMPARE(messages, QStringList{ChaineQ(1062)});
        QCOMPARE(lu(nullptr), jeton);
    }

    // Saisies refusées : mot de passe vide ou accentué, confirmation différente ; rien n'est écrit.
    void protectionRefusee() {
        ouvrir("[Tessaron]\r\nRecenseDemar=0\r\n[A]\r\nIntervalle=0\r\nPop3Mdp=.clair\r\n");
        const struct {
            QStringList saisies;
            int message;
        } cas[] = {{{QString()}, 1064},
                   {{QStringLiteral("entrée")}, 1064},
                   {{QStringLiteral("a\tb")}, 1064},
                   {{QStringLiteral("abc"), QStringLiteral("abd")}, 1066}};
        for (const auto& c : cas) {
            QStringList reste = c.saisies, messages;
            Automate automate;
            automate.repondre = [&](QWidget* modale) {
                if (auto* invite = qobject_cast<QInputDialog*>(modale)) {
                    invite->setTextValue(reste.isEmpty() ? QString() : reste.takeFirst());
                    invite->accept();
                    return true;
                }
                auto* boite = qobject_cast<QMessageBox*>(modale);
                if (!boite) return false;
                messages << boite->text();
                boite->accept();
                return true;
            };
            QVERIFY(!fenetre_->Protegerparmotdepasse());
            QTRY_COMPARE(messages, QStringList{ChaineQ(c.message)});
            QCOMPARE(lire("Tessaron", "Protege"), std::string("?"));
            QCOMPARE(lire("A", "Pop3Mdp"), std::string(".clair"));
        }
    }
};

QTEST_MAIN(TestBoitesFenetre)
#include "test_boites_fenetre.moc"
