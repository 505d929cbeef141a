// Fenêtre d'édition d'une boîte hors écran : authentification OAuth 2.0 (méthode, fournisseur,
// identifiant de client, adresses personnalisées) et « Se connecter… » contre le serveur
// d'autorisation d'essai, dont l'essai joue le navigateur.
#include "Attendre.h"
#include "NavigateurEssai.h"
#include "ServeursTest.h"
#include "dialogues/ChampsOAuth.h"
#include "dialogues/Tessaron2.h"
#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"
#include "donnees/FichierIni.h"
#include "donnees/ParametresBoite.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

class TestEditeurBoiteOAuth : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm2> f_;
    std::optional<ParametresBoite> modifie_;
    QStringList avertissements_;
    Navigateur navigateur_;
    bool coffreDisponible_ = true;
    std::vector<std::string> entreesGardees_;

    // Une boîte OAuth « perso » vers le serveur d'autorisation d'essai, ouverte en modification.
    void ouvrir(const ParametresBoite& p) {
        f_ = std::make_unique<TForm2>();
        f_->LibellesBoites = [] { return std::vector<std::string>{}; };
        f_->Avertir = [this](const QString&, const QString& texte) { avertissements_ << texte; };
        f_->SurModifier = [this](const std::string&, const ParametresBoite& valeurs) {
            modifie_ = valeurs;
            return true;
        };
        f_->OuvrirNavigateur = [this](const QUrl& adresse) { return navigateur_.ouvrir(adresse); };
        // Le service de secrets est simulé : l'essai ne touche pas celui du bureau.
        f_->GarderJeton = [this](ReglagesOAuth& r, const std::string& entree) {
            entreesGardees_.push_back(entree);
            r.RafraichissementDansFichier = !coffreDisponible_;
            return coffreDisponible_;
        };
        f_->DelaiAutorisation = 5;
        f_->show();
        f_->PreparerModification(p, true);
    }

    static ParametresBoite boite(const std::string& compte) {
        ParametresBoite p;
        p.Label = "Jetons";
        p.Pop3ID = compte;
        p.Pop3Mail = "127.0.0.1";
        p.OAuth.Actif = true;
        p.OAuth.Fournisseur = "perso";
        p.OAuth.Client = "tessaron-essai";
        p.OAuth.Autorisation = ServeursTest::AdresseAutorisation() + "/authorize";
        p.OAuth.Jeton = ServeursTest::AdresseAutorisation() + "/token";
        p.OAuth.Portees = "mail";
        return p;
    }

    bool serveurs() const { return ServeursTest::OAuthDisponible(); }

private slots:
    void init() {
        modifie_.reset();
        avertissements_.clear();
        navigateur_.ouvertures = 0;
        coffreDisponible_ = true;
        entreesGardees_.clear();
    }
    void cleanup() {
        if (serveurs()) ServeursTest::CommandeAutorisation("mode?valeur=normal");
    }

    // OAuth : pas de mot de passe ni d'APOP ; les adresses ne se saisissent que pour
    // « Personnalisé » ; une boîte sans mot de passe s'enregistre.
    void methodeEtChamps() {
        ParametresBoite p = boite("o14");
        p.OAuth.Fournisseur = "google";
        ouvrir(p);
        QVERIFY(!f_->Edit3->isEnabled() && !f_->Edit4->isEnabled() && !f_->CheckBoxAPOP->isEnabled());
        QVERIFY(f_->OAuth->Client->isVisible());
        QVERIFY(!f_->OAuth->Autorisation->isVisible());
        f_->OAuth->Fournisseur->setCurrentIndex(2);
        QVERIFY(f_->OAuth->Autorisation->isVisible() && f_->OAuth->Jeton->isVisible());
        QCOMPARE(f_->OAuth->Etat->text(), ChaineQ(91015));
        QTest::mouseClick(f_->BtnOk, Qt::LeftButton);
        QVERIFY(modifie_);
        QVERIFY(modifie_->OAuth.Actif);
        QCOMPARE(modifie_->OAuth.Fournisseur, std::string("perso"));
        QVERIFY(modifie_->PasseClair.empty());
        f_->OAuth->Methode->setCurrentIndex(0);
        QVERIFY(f_->Edit3->isEnabled() && f_->CheckBoxAPOP->isEnabled());
        QVERIFY(!f_->OAuth->Client->isVisible());
    }

    // Le secret du client, facultatif, se montre avec OAuth sous l'identifiant ; OK le transmet
    // et il se relit du fichier ; la fenêtre garde la place de tous les champs montrés.
    void secretDuClient() {
        ParametresBoite p = boite("o14");
        p.OAuth.Secret = "GOCSPX-ancien";
        ouvrir(p);
        QVERIFY(f_->OAuth->Secret->isVisible());
        QCOMPARE(f_->OAuth->Secret->text(), QStringLiteral("GOCSPX-ancien"));
        QVERIFY(f_->height() >= f_->minimumSizeHint().height());
        QVERIFY(f_->OAuth->Portees->height() >= f_->OAuth->Portees->minimumSizeHint().height());
        f_->OAuth->Secret->setText(QStringLiteral(" GOCSPX-nouveau "));
        QTest::mouseClick(f_->BtnOk, Qt::LeftButton);
        QVERIFY(modifie_);
        QCOMPARE(modifie_->OAuth.Secret, std::string("GOCSPX-nouveau"));
        QTemporaryDir dossier;
        QVERIFY(dossier.isValid());
        const QString chemin = dossier.filePath(QStringLiteral("Tessaron.ini"));
        FichierIni ini(chemin);
        EcrireConnexionBoite(ini, modifie_->Label, *modifie_);
        QCOMPARE(LireParametresBoite(FichierIni(chemin), modifie_->Label, nullptr).OAuth.Secret,
                 std::string("GOCSPX-nouveau"));
        f_->OAuth->Methode->setCurrentIndex(0);
        QVERIFY(!f_->OAuth->Secret->isVisible());
    }

    // Champs qui empêchent OK et « Se connecter… » : identifiant de client absent, adresse
    // personnalisée qui n'est ni HTTPS ni sur la boucle locale.
    void saisiesRefusees() {
        const struct {
            const char* client;
            const char* autorisation;
            int texte;
        } cas[] = {
            {"", "https://auth.exemple.fr/authorize", 91016},
            {"c", "http://auth.exemple.fr/authorize", 91018},
            {"c", "pas une adresse", 91018},
        };
        for (const auto& c : cas) {
            ParametresBoite p = boite("o14");
            p.OAuth.Client = c.client;
            p.OAuth.Autorisation = c.autorisation;
            p.OAuth.Jeton = "https://auth.exemple.fr/token";
            p.PasseClair = "x";
            ouvrir(p);
            avertissements_.clear();
            QTest::mouseClick(f_->BtnOk, Qt::LeftButton);
            QVERIFY(!modifie_);
            QTest::mouseClick(f_->OAuth->SeConnecter, Qt::LeftButton);
            QCOMPARE(avertissements_.size(), 2);
            QVERIFY2(avertissements_.front().startsWith(ChaineQ(c.texte).left(20)),
                     qPrintable(avertissements_.front()));
            QCOMPARE(navigateur_.ouvertures, 0);
        }
    }

    // « Se connecter… » : le compte autorisé s'affiche et OK transmet le jeton de
    // rafraîchissement obtenu.
    void seConnecter() {
        if (!serveurs()) QSKIP("serveurs OAuth 2.0 d'essai absents");
        ParametresBoite p = boite("o13");
        p.Pop3ID.clear(); // l'identifiant sera celui du compte autorisé
        ouvrir(p);
        f_->Edit2->setText(QStringLiteral("o13"));
        QTest::mouseClick(f_->OAuth->SeConnecter, Qt::LeftButton);
        QVERIFY(Attendre([this] { return !f_->AutorisationEnCours(); }, 30'000));
        QCOMPARE(f_->OAuth->Etat->text(), ChaineQ(91013) + QStringLiteral("o13"));
        QCOMPARE(navigateur_.ouvertures, 1);
        QTest::mouseClick(f_->BtnOk, Qt::LeftButton);
        QVERIFY(modifie_);
        QVERIFY(!modifie_->OAuth.Rafraichissement.empty());
        QCOMPARE(modifie_->OAuth.Client, std::string("tessaron-essai"));
        QVERIFY(!modifie_->OAuth.RafraichissementDansFichier);
        QCOMPARE(entreesGardees_, std::vector<std::string>{"boite:Jetons"});
        QVERIFY(avertissements_.isEmpty());
    }

    // Sans service de secrets : le jeton ira dans le fichier, ce qui est dit une fois (pas à
    // chaque OK) et reste écrit dans la fenêtre.
    void repliSansServiceDeSecrets() {
        if (!serveurs()) QSKIP("serveurs OAuth 2.0 d'essai absents");
        coffreDisponible_ = false;
        ouvrir(boite("o13"));
        f_->SurModifier = [this](const std::string&, const ParametresBoite& valeurs) {
            modifie_ = valeurs;
            return false; // la fenêtre reste ouverte
        };
        for (int fois = 0; fois < 2; ++fois) {
            QTest::mouseClick(f_->OAuth->SeConnecter, Qt::LeftButton);
            QVERIFY(Attendre([this] { return !f_->AutorisationEnCours(); }, 30'000));
            QTest::mouseClick(f_->BtnOk, Qt::LeftButton);
            QVERIFY(modifie_ && modifie_->OAuth.RafraichissementDansFichier);
        }
        QCOMPARE(avertissements_, QStringList{ChaineQ(91020)});
        QVERIFY(f_->OAuth->Etat->text().contains(ChaineQ(91020)));
        // Le compte et le risque, sur plusieurs lignes, tiennent dans la fenêtre (amenés à la vue
        // quand l'écran, moins haut que les champs, les fait défiler).
        QLabel* etat = f_->OAuth->Etat;
        auto* defilement = f_->findChild<QScrollArea*>();
        QVERIFY(defilement);
        defilement->ensureWidgetVisible(etat, 0, 0);
        QTRY_VERIFY2(
            etat->height() >= etat->heightForWidth(etat->width()),
            qPrintable(
                QStringLiteral("%1 < %2").arg(etat->height()).arg(etat->heightForWidth(etat->width()))));
        QTRY_VERIFY(f_->rect().contains(QRect(etat->mapTo(f_.get(), QPoint(0, 0)), etat->size())));
    }

    // Déjà dit pendant l'exécution (par une autre fenêtre) : l'état du programme le sait, la
    // fenêtre ne le redit pas, mais le risque reste écrit.
    void repliDejaSignaleDansLExecution() {
        if (!serveurs()) QSKIP("serveurs OAuth 2.0 d'essai absents");
        coffreDisponible_ = false;
        bool signale = true;
        ouvrir(boite("o13"));
        f_->RepliSecretsSignale = &signale;
        f_->SurModifier = [this](const std::string&, const ParametresBoite& valeurs) {
            modifie_ = valeurs;
            return false;
        };
        QTest::mouseClick(f_->OAuth->SeConnecter, Qt::LeftButton);
        QVERIFY(Attendre([this] { return !f_->AutorisationEnCours(); }, 30'000));
        QTest::mouseClick(f_->BtnOk, Qt::LeftButton);
        QVERIFY(modifie_ && modifie_->OAuth.RafraichissementDansFichier);
        QVERIFY(avertissements_.isEmpty());
        QVERIFY(f_->OAuth->Etat->text().contains(ChaineQ(91020)));
    }

    // Une autorisation qui échoue laisse un message dans la fenêtre et garde l'autorisation
    // précédente : rien de nouveau n'est enregistré.
    void autorisationEnEchec() {
        if (!serveurs()) QSKIP("serveurs OAuth 2.0 d'essai absents");
        QVERIFY(ServeursTest::CommandeAutorisation("mode?valeur=state"));
        ParametresBoite p = boite("o13");
        p.OAuth.Rafraichissement = "precedent";
        ouvrir(p);
        QTest::mouseClick(f_->OAuth->SeConnecter, Qt::LeftButton);
        QVERIFY(Attendre([this] { return !f_->AutorisationEnCours(); }, 30'000));
        QCOMPARE(f_->OAuth->Etat->text(), ChaineQ(90993));
        QCOMPARE(navigateur_.ouvertures, 1);
        QVERIFY(f_->OAuth->SeConnecter->isEnabled());
        QTest::mouseClick(f_->BtnOk, Qt::LeftButton);
        QVERIFY(modifie_);
        QCOMPARE(modifie_->OAuth.Rafraichissement, std::string("precedent"));
    }
};

QTEST_MAIN(TestEditeurBoiteOAuth)
#include "test_editeur_boite_oauth.moc"
