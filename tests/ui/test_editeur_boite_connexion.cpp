// Fenêtre d'édition d'une boîte hors écran : le réglage de sécurité de la connexion (aucun,
// SSL ou STLS) et ce que OK en transmet.
#include "dialogues/Tessaron2.h"
#include "donnees/Cp1252.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <optional>

// Drives a TForm2 mailbox editor through Qt Test clicks to check how the SSL and STLS checkboxes
// exclude each other, which port text they leave, and what OK passes to the creation or
// modification callback. ouvrir builds a fresh visible form for each test. It stubs the label list
// and warnings, and stores the ParametresBoite handed to SurCreer or SurModifier in cree_ or
// modifie_. init clears both captures before every test so that a value left from an earlier test
// cannot satisfy a later check. Each test calls ouvrir, then PreparerCreation or
// PreparerModification, then fills or clicks fields and inspects what was captured.
class TestEditeurBoiteConnexion : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm2> f_;
    // Empty until the form calls SurCreer, so QVERIFY(cree_) tells whether the OK click got
    // through to the creation callback.
    std::optional<ParametresBoite> cree_;
    std::optional<ParametresBoite> modifie_;

    void ouvrir() {
        f_ = std::make_unique<TForm2>();
        f_->LibellesBoites = [] { return std::vector<std::string>{}; };
        f_->Avertir = [](const QString&, const QString&) {};
        // The lambda captures this, so the test object must outlive the form; returning true
        // reports the creation as accepted.
        f_->SurCreer = [this](const ParametresBoite& p) {
            cree_ = p;
            return true;
        };
        f_->SurModifier = [this](const std::string&, const ParametresBoite& p) {
            modifie_ = p;
            return true;
        };
        f_->show();
    }

    // Gives every text field a value, with Edit3 and Edit4 holding the same text, so that a
    // creation can reach SurCreer.
    void remplirChamps() {
        f_->EditLibelleBoite->setText(QStringLiteral("Chiffree"));
        f_->Edit1->setText(QStringLiteral("pop.exemple.fr"));
        f_->Edit2->setText(QStringLiteral("jean"));
        f_->Edit3->setText(QStringLiteral("secret"));
        f_->Edit4->setText(QStringLiteral("secret"));
    }

private slots:
    void init() {
        cree_.reset();
        modifie_.reset();
    }

    // Les deux cases s'excluent ; STLS reste sur le port 110.
    void sslEtStlsSExcluent() {
        ouvrir();
        f_->PreparerCreation();
        QTest::mouseClick(f_->CheckBoxSsl, Qt::LeftButton);
        // Ticking SSL alone puts 995 in the port field; ticking STLS afterwards unticks SSL and
        // puts 110 back.
        QCOMPARE(f_->EditPortSSL->text(), QStringLiteral("995"));
        QTest::mouseClick(f_->CheckBoxStls, Qt::LeftButton);
        QVERIFY(f_->CheckBoxStls->isChecked() && !f_->CheckBoxSsl->isChecked());
        QCOMPARE(f_->EditPortSSL->text(), QStringLiteral("110"));
        QTest::mouseClick(f_->CheckBoxSsl, Qt::LeftButton);
        QVERIFY(!f_->CheckBoxStls->isChecked() && f_->CheckBoxSsl->isChecked());
    }

    void creationAvecStls() {
        ouvrir();
        f_->PreparerCreation();
        remplirChamps();
        QTest::mouseClick(f_->CheckBoxStls, Qt::LeftButton);
        QTest::mouseClick(f_->BtnOk, Qt::LeftButton);
        QVERIFY(cree_);
        QVERIFY(cree_->Stls && !cree_->Ssl);
        // Port is stored as an int; 110 is the value that ticking STLS left in the port field.
        QCOMPARE(cree_->Port, 110);
    }

    void modificationGardeStls() {
        ParametresBoite p;
        p.Label = "Chiffree";
        p.Pop3ID = "jean";
        p.Pop3Mail = "pop.exemple.fr";
        p.PasseClair = "secret";
        p.Stls = true;
        p.Port = 110;
        ouvrir();
        // The STLS flag loaded from p must show as ticked STLS with SSL unticked before OK sends
        // it back.
        f_->PreparerModification(p, true);
        QVERIFY(f_->CheckBoxStls->isChecked() && !f_->CheckBoxSsl->isChecked());
        QTest::mouseClick(f_->BtnOk, Qt::LeftButton);
        QVERIFY(modifie_ && modifie_->Stls);
    }

    // Les réglages OAuth 2.0 d'une boîte modifiée ne se perdent pas ; une création part sans.
    void modificationGardeOAuth() {
        ParametresBoite p;
        p.Label = "Jetons";
        p.Pop3ID = "jean@exemple.fr";
        p.Pop3Mail = "pop.exemple.fr";
        p.PasseClair = "secret";
        p.OAuth.Actif = true;
        p.OAuth.Fournisseur = "microsoft";
        p.OAuth.Client = "client-perso";
        p.OAuth.Rafraichissement = "R1";
        ouvrir();
        f_->PreparerModification(p, true);
        QTest::mouseClick(f_->BtnOk, Qt::LeftButton);
        QVERIFY(modifie_);
        QVERIFY(modifie_->OAuth.Actif);
        QCOMPARE(modifie_->OAuth.Fournisseur, std::string("microsoft"));
        QCOMPARE(modifie_->OAuth.Client, std::string("client-perso"));
        QCOMPARE(modifie_->OAuth.Rafraichissement, std::string("R1"));
        // The same form is reused, so PreparerCreation must drop the OAuth settings that
        // PreparerModification loaded; the final check proves Actif is off and the refresh token
        // is empty.
        f_->PreparerCreation();
        remplirChamps();
        QTest::mouseClick(f_->BtnOk, Qt::LeftButton);
        QVERIFY(cree_ && !cree_->OAuth.Actif && cree_->OAuth.Rafraichissement.empty());
    }
};

QTEST_MAIN(TestEditeurBoiteConnexion)
#include "test_editeur_boite_connexion.moc"
