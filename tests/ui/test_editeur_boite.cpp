// Fenêtre d'édition d'une boîte hors écran : contrôles de OK dans leur ordre avec le focus
// qu'ils laissent, saisies fautives, modes, partie avancée, règles et SSL.
#include "dialogues/Tessaron2.h"
#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <optional>

namespace {

// This existing box is used by the modification and deletion tests: SSL on port 995, APOP on,
// rejects not applied, an authentication server, and DestUnique "exemple.fr,jean,marie". The
// modification test expects this list to open as domain "exemple.fr" with two excluded addresses.
// NatureRejet 6 opens with the first rule unchecked on RB1AutreDomaine and the second rule checked
// on RB2MemeDomaine.
ParametresBoite boiteExistante() {
    ParametresBoite p;
    p.Label = "Perso";
    p.Pop3ID = "jean";
    p.Pop3Mail = "pop.exemple.fr";
    p.PasseClair = "secret";
    p.Intervalle = 600;
    p.Port = 995;
    p.Ssl = true;
    p.DestUnique = "exemple.fr,jean,marie";
    p.TypeRejet = 0;
    p.NatureRejet = 6;
    p.Demarrage = false;
    p.Apop = true;
    p.AppliqueRejets = false;
    p.AuthServId = "mx.exemple.fr";
    return p;
}

} // namespace

// Every test builds its own TForm2 through ouvrir. The form's hooks write into the three record
// fields, and init clears those fields before each test.
class TestEditeurBoite : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm2> f_;
    // Each warning shown by the form is stored as "title|text". A single string per warning can
    // then be compared directly against the data rows.
    QStringList messages_;
    // Filled only if SurCreer ran. Staying empty means that OK was refused before anything was
    // handed over.
    std::optional<ParametresBoite> cree_;
    // Holds the label the box had when the form opened, together with the new parameters.
    std::optional<std::pair<std::string, ParametresBoite>> modifie_;

    // All hooks are installed before the Prepare call and before the form is shown. recenseDemar
    // only reaches the modification and deletion modes.
    void ouvrir(ModeEditionBoite mode, bool recenseDemar = true) {
        f_ = std::make_unique<TForm2>();
        // The existing labels are given as Windows-1252 bytes. The case-insensitive duplicate row
        // ("boîte pro") therefore compares across encoding and case, including the accented
        // letter.
        f_->LibellesBoites = [] { return std::vector<std::string>{"Perso", "Bo\xEEte Pro"}; };
        f_->Avertir = [this](const QString& titre, const QString& texte) { messages_ << titre + u'|' + texte; };
        // Returning true accepts the operation. operationRefuseeGardeLaFenetre swaps in a hook
        // that returns false.
        f_->SurCreer = [this](const ParametresBoite& p) {
            cree_ = p;
            return true;
        };
        f_->SurModifier = [this](const std::string& origine, const ParametresBoite& p) {
            modifie_ = std::pair{origine, p};
            return true;
        };
        if (mode == ModeEditionBoite::Creation)
            f_->PreparerCreation();
        else if (mode == ModeEditionBoite::Modification)
            f_->PreparerModification(boiteExistante(), recenseDemar);
        else
            f_->PreparerSuppression(boiteExistante(), recenseDemar);
        f_->show();
        // The test waits until the form is active, so that QApplication::focusWidget reflects the
        // form when the focus checks run.
        QVERIFY(QTest::qWaitForWindowActive(f_.get()));
    }

    // Une création valide, que chaque cas abîme d'une seule façon.
    void remplirCreation() {
        // Edit1 is the server, Edit2 the identifier, and Edit3 and Edit4 the password and its
        // confirmation. These fields are filled with values that pass every check.
        f_->EditLibelleBoite->setText(QStringLiteral("Nouvelle"));
        f_->Edit1->setText(QStringLiteral("pop.exemple.fr"));
        f_->Edit2->setText(QStringLiteral("paul"));
        f_->Edit3->setText(QStringLiteral("motdepasse"));
        f_->Edit4->setText(QStringLiteral("motdepasse"));
    }

    // The focused widget is mapped to a short name, and "autre" is returned for anything else.
    // Edit4 is not in the table. The confirmation row expecting "passe" therefore means focus
    // lands on Edit3.
    QString nomFocus() const {
        QWidget* w = QApplication::focusWidget();
        for (const auto& [nom, zone] :
             std::initializer_list<std::pair<const char*, QWidget*>>{{"libelle", f_->EditLibelleBoite},
                                                                     {"serveur", f_->Edit1},
                                                                     {"identifiant", f_->Edit2},
                                                                     {"passe", f_->Edit3},
                                                                     {"intervalle", f_->Edit5},
                                                                     {"port", f_->EditPortSSL},
                                                                     {"domaine", f_->EditDomaine},
                                                                     {"adresse", f_->EditAdresseExcl},
                                                                     {"authentification", f_->EditAuthServId}})
            if (w == zone) return QString::fromLatin1(nom);
        return QStringLiteral("autre");
    }

private slots:
    void init() {
        messages_.clear();
        cree_.reset();
        modifie_.reset();
    }
    void cleanup() { f_.reset(); }

    // The creation defaults are interval 300 and port 110, startup and rejects checked, SSL and
    // APOP off. The reject type is preset to index 2 but stays disabled, like Panel2, until an
    // excluded address exists. Accepting this form hands over NatureRejet 1, TypeRejet 2 and an
    // empty DestUnique.
    void creationPreparee() {
        ouvrir(ModeEditionBoite::Creation);
        QCOMPARE(f_->windowTitle(), ChaineQ(1039));
        QCOMPARE(f_->BtnOk->text(), ChaineQ(1040));
        QVERIFY(f_->BtnOk->isDefault());
        QCOMPARE(f_->Edit5->text(), QStringLiteral("300"));
        QCOMPARE(f_->EditPortSSL->text(), QStringLiteral("110"));
        QVERIFY(f_->CheckBox1->isChecked() && f_->CheckBoxAppliqueRejets->isChecked());
        QVERIFY(!f_->CheckBoxAPOP->isChecked() && !f_->CheckBoxSsl->isChecked());
        QCOMPARE(f_->ComboBoxTypeRej->currentIndex(), 2);
        QVERIFY(!f_->ComboBoxTypeRej->isEnabled() && !f_->Panel2->isEnabled());
        QVERIFY(f_->CheckBoxExcl1->isChecked() && !f_->CheckBoxExcl2->isChecked());
        QVERIFY(f_->RB1MemeDomaine->isChecked() && f_->RB2MemeDomaine->isChecked());
        QVERIFY(!f_->AvanceVisible());
        QCOMPARE(f_->BtnAvance->text(), ChaineQ(2012));
        QCOMPARE(QApplication::focusWidget(), f_->EditLibelleBoite);

        remplirCreation();
        f_->BtnOkClick();
        QVERIFY(messages_.isEmpty());
        QVERIFY(cree_);
        QCOMPARE(cree_->Label, std::string("Nouvelle"));
        QCOMPARE(cree_->Intervalle, 300);
        QCOMPARE(cree_->Port, 110);
        QCOMPARE(cree_->NatureRejet, 1);
        QCOMPARE(cree_->TypeRejet, 2);
        QVERIFY(cree_->DestUnique.empty());
        QCOMPARE(f_->result(), int(QDialog::Accepted));
    }

    // Chaque refus : son texte, son titre, le focus qu'il laisse, la fenêtre ouverte, rien transmis.
    void controlesDansLeurOrdre_data() {
        QTest::addColumn<QString>("champ");
        QTest::addColumn<QString>("valeur");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // Errors in the main fields carry title 2005. The rows for the advanced section expect
        // title 1076 instead.
        const QString erreur = ChaineQ(2005) + u'|';
        // Fills the field name into the %1 of a message template. Some rows also replace %2 with
        // the name of the offending character.
        const auto champ = [](int n, const char* nom) {
            return ChaineQ(n).replace(QStringLiteral("%1"), QString::fromUtf8(nom));
        };
        // Each row breaks exactly one field of an otherwise valid form. The test expects exactly
        // one message, so checking stops at the first failure.
        QTest::newRow("nom du programme") << "libelle" << "TESSARON" << erreur + ChaineQ(2018) << "libelle";
        QTest::newRow("doublon sans casse") << "libelle" << "boîte pro"
                                            << erreur + ChaineQ(2003) + "boîte pro" + ChaineQ(2004) << "libelle";
        // A mismatched confirmation sends focus to the password field, not to the confirmation.
        QTest::newRow("confirmation") << "confirmation" << "autre" << erreur + ChaineQ(2006) << "passe";
        // Champ vide : le focus ne bouge pas.
        QTest::newRow("serveur vide") << "serveur" << "" << erreur + ChaineQ(2007) << "libelle";
        // An empty interval gives the same message 2007 as an empty server.
        QTest::newRow("intervalle vide") << "intervalle" << "" << erreur + ChaineQ(2007) << "libelle";
        QTest::newRow("crochet collé") << "libelle" << "a]b" << erreur + ChaineQ(90650) << "libelle";
        QTest::newRow("point-virgule") << "libelle" << ";perso" << erreur + ChaineQ(90650) << "libelle";
        QTest::newRow("JokerPerso") << "libelle" << "jokerperso" << erreur + ChaineQ(2018) << "libelle";
        // A label of 10,000 characters is rejected with template 90652, naming the field
        // "Libellé".
        QTest::newRow("nom de 10 000 caractères")
            << "libelle" << QString(10000, u'x') << erreur + champ(90652, "Libellé") << "libelle";
        QTest::newRow("espace dans le serveur")
            << "serveur" << "pop exemple.fr"
            << erreur + champ(90655, "Serveur POP3").replace(QStringLiteral("%2"), QStringLiteral("espace"))
            << "serveur";
        QTest::newRow("contrôle dans le mot de passe")
            << "passe2" << "mot\tde" << erreur + champ(90651, "Mot de Passe") << "passe";
        // U+4E2D has no Windows-1252 encoding. The identifier is therefore refused with the same
        // template 90651 as a control character in the password.
        QTest::newRow("hors Windows-1252") << "identifiant" << "jean\u4E2D"
                                           << erreur + champ(90651, "Identifiant de messagerie") << "identifiant";
        QTest::newRow("espace dans le serveur d'authentification")
            << "authentification" << "mx exemple.fr"
            << erreur + champ(90655, "Serveur d'authentification de confiance")
                            .replace(QStringLiteral("%2"), QStringLiteral("espace"))
            << "authentification";
        // Text that is not a number gives 2008. A number outside the allowed range gives 90653
        // instead. 2147483648 is one past the largest 32-bit int, while
        // intervalleNulEtBornesAcceptes accepts 0 and 2147483.
        QTest::newRow("intervalle abc") << "intervalle" << "abc" << erreur + ChaineQ(2008) << "intervalle";
        QTest::newRow("intervalle 2^31") << "intervalle" << "2147483648" << erreur + ChaineQ(90653) << "intervalle";
        QTest::newRow("intervalle négatif") << "intervalle" << "-5" << erreur + ChaineQ(90653) << "intervalle";
        // The port accepts 1 to 65535. Both 0 and 65536 are refused, and so is non-numeric text,
        // all with the same message 90654.
        QTest::newRow("port 0") << "port" << "0" << erreur + ChaineQ(90654) << "port";
        QTest::newRow("port 65536") << "port" << "65536" << erreur + ChaineQ(90654) << "port";
        QTest::newRow("port texte") << "port" << "pop" << erreur + ChaineQ(90654) << "port";
        // A domain without an address moves focus to the address field, and addresses without a
        // domain move it to the domain.
        QTest::newRow("domaine sans adresse")
            << "domaine" << "exemple.fr" << ChaineQ(1076) + u'|' + ChaineQ(2017) << "adresse";
        QTest::newRow("adresses sans domaine")
            << "adresses" << "jean" << ChaineQ(1076) + u'|' + ChaineQ(2016) << "domaine";
        // A valid address is added next to "exemple,fr" so the domain/address pairing rule passes.
        // The comma check is then the one reached.
        QTest::newRow("virgule dans le domaine")
            << "domaine+adresse" << "exemple,fr"
            << ChaineQ(1076) + u'|' + champ(90655, "Domaine").replace(QStringLiteral("%2"), QStringLiteral(","))
            << "domaine";
    }

    void controlesDansLeurOrdre() {
        QFETCH(QString, champ);
        QFETCH(QString, valeur);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        ouvrir(ModeEditionBoite::Creation);
        remplirCreation();
        if (champ == "libelle") f_->EditLibelleBoite->setText(valeur);
        if (champ == "confirmation") f_->Edit4->setText(valeur);
        if (champ == "passe2") {
            f_->Edit3->setText(valeur);
            f_->Edit4->setText(valeur);
        }
        if (champ == "serveur") f_->Edit1->setText(valeur);
        if (champ == "identifiant") f_->Edit2->setText(valeur);
        if (champ == "intervalle") f_->Edit5->setText(valeur);
        if (champ == "port") f_->EditPortSSL->setText(valeur);
        if (champ == "authentification") f_->EditAuthServId->setText(valeur);
        // startsWith covers both "domaine" and "domaine+adresse".
        if (champ.startsWith(QStringLiteral("domaine"))) f_->EditDomaine->setText(valeur);
        if (champ == "domaine+adresse") f_->ListBoxAdresseExcl->addItem(QStringLiteral("jean"));
        if (champ == "adresses") f_->ListBoxAdresseExcl->addItem(valeur);
        // The label is captured before OK so it can be compared with the field afterwards.
        const QString texteLibelle = f_->EditLibelleBoite->text();
        f_->BtnOkClick();
        QCOMPARE(messages_, QStringList{message});
        QCOMPARE(nomFocus(), focus);
        QVERIFY(!cree_);
        QVERIFY(f_->isVisible());
        // Les valeurs restent telles que tapées, sauf le nom en double, qui revient au nom d'ouverture.
        QCOMPARE(f_->EditLibelleBoite->text(), champ == "libelle" && valeur == "boîte pro" ? QString() : texteLibelle);
        if (champ == "intervalle") QCOMPARE(f_->Edit5->text(), valeur);
    }

    // Both bounds are accepted together with port 65535. Each iteration reopens the form, but
    // messages_ is never cleared in between. An empty list at the end of the second pass therefore
    // also covers the first.
    void intervalleNulEtBornesAcceptes() {
        for (const char* valeur : {"0", "2147483"}) {
            ouvrir(ModeEditionBoite::Creation);
            remplirCreation();
            f_->Edit5->setText(QString::fromLatin1(valeur));
            f_->EditPortSSL->setText(QStringLiteral("65535"));
            f_->BtnOkClick();
            QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join(u'\n')));
            QCOMPARE(cree_->Intervalle, std::stoi(valeur));
            QCOMPARE(cree_->Port, 65535);
        }
    }

    void passeNonEnregistrableRefuse() {
        ouvrir(ModeEditionBoite::Creation);
        // This hook decides whether a plain password can be stored. Here it refuses exactly the
        // word "refuse", giving message 90657 with focus on the password.
        f_->PasseEnregistrable = [](const std::string& clair) { return clair != "refuse"; };
        remplirCreation();
        f_->Edit3->setText(QStringLiteral("refuse"));
        f_->Edit4->setText(QStringLiteral("refuse"));
        f_->BtnOkClick();
        QCOMPARE(messages_, QStringList{ChaineQ(2005) + u'|' + ChaineQ(90657)});
        QCOMPARE(nomFocus(), QStringLiteral("passe"));
        QVERIFY(!cree_);
    }

    void modificationRemplieDepuisLaBoite() {
        // Passing false for recenseDemar greys out and unchecks the box's startup checkbox.
        ouvrir(ModeEditionBoite::Modification, false);
        QCOMPARE(f_->windowTitle(), ChaineQ(1041));
        QCOMPARE(f_->BtnOk->text(), ChaineQ(1042));
        QCOMPARE(f_->Edit5->text(), QStringLiteral("600"));
        QCOMPARE(f_->EditPortSSL->text(), QStringLiteral("995"));
        QVERIFY(f_->CheckBoxSsl->isChecked() && f_->CheckBoxAPOP->isChecked());
        QVERIFY(!f_->CheckBoxAppliqueRejets->isChecked());
        // Recensement au lancement coupé : la case de la boîte est grisée.
        QVERIFY(!f_->CheckBox1->isEnabled() && !f_->CheckBox1->isChecked());
        QCOMPARE(f_->EditDomaine->text(), QStringLiteral("exemple.fr"));
        QCOMPARE(f_->ListBoxAdresseExcl->count(), 2);
        QCOMPARE(f_->ComboBoxTypeRej->currentIndex(), 0);
        QVERIFY(!f_->CheckBoxExcl1->isChecked() && f_->RB1AutreDomaine->isChecked());
        QVERIFY(f_->CheckBoxExcl2->isChecked() && f_->RB2MemeDomaine->isChecked());
        QVERIFY(f_->AvanceVisible());
        // The "same domain" radio label is string 2014 followed by the current domain.
        QCOMPARE(f_->RB1MemeDomaine->text(), ChaineQ(2014) + QStringLiteral("exemple.fr"));

        // Nom inchangé : pas un doublon de lui-même ; tout revient tel quel.
        f_->BtnOkClick();
        QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join(u'\n')));
        QVERIFY(modifie_);
        QCOMPARE(modifie_->first, std::string("Perso"));
        const ParametresBoite& p = modifie_->second;
        QCOMPARE(p.DestUnique, std::string("exemple.fr,jean,marie"));
        QCOMPARE(p.NatureRejet, 6);
        QCOMPARE(p.TypeRejet, 0);
        QCOMPARE(p.Intervalle, 600);
        QVERIFY(p.Ssl && p.Apop && !p.AppliqueRejets && !p.Demarrage);
        QCOMPARE(p.AuthServId, std::string("mx.exemple.fr"));
    }

    // Changing only the case of the box's own label still counts as a duplicate of "Perso". The
    // field returns to "Perso" with its whole text selected, and SurModifier is not called.
    void changerLaCasseDeSonPropreNomEstUnDoublon() {
        ouvrir(ModeEditionBoite::Modification);
        f_->EditLibelleBoite->setText(QStringLiteral("PERSO"));
        f_->BtnOkClick();
        QCOMPARE(messages_, QStringList{ChaineQ(2005) + u'|' + ChaineQ(2003) + "PERSO" + ChaineQ(2004)});
        QCOMPARE(f_->EditLibelleBoite->text(), QStringLiteral("Perso"));
        QCOMPARE(f_->EditLibelleBoite->selectedText(), QStringLiteral("Perso"));
        QVERIFY(!modifie_);
    }

    void natureNulleOuvreLaSeuleRegleBleue() {
        // The form is prepared but never shown here; only the state the preparation sets is
        // checked. boiteExistante has TypeRejet 0, yet the combo shows 2 once both lists are
        // cleared.
        f_ = std::make_unique<TForm2>();
        ParametresBoite p = boiteExistante();
        p.NatureRejet = 0;
        p.DestUnique.clear();
        p.AuthServId.clear();
        f_->PreparerModification(p, true);
        QVERIFY(f_->CheckBoxExcl1->isChecked() && !f_->CheckBoxExcl2->isChecked());
        QVERIFY(f_->RB1MemeDomaine->isChecked());
        // Sans destinataires ni serveur d'authentification : type de rejet 2, partie avancée cachée.
        QCOMPARE(f_->ComboBoxTypeRej->currentIndex(), 2);
        QVERIFY(!f_->AvanceVisible());
    }

    // In deletion every input is read-only or disabled. Cancel is the default button, so Return
    // rejects the dialog without calling SurSupprimer.
    void suppressionEnLectureSeuleEtEntreeAnnule() {
        ouvrir(ModeEditionBoite::Suppression);
        QCOMPARE(f_->windowTitle(), ChaineQ(1043));
        QCOMPARE(f_->BtnOk->text(), ChaineQ(1044));
        QVERIFY(f_->BtnCancel->isDefault() && !f_->BtnOk->isDefault());
        QVERIFY(f_->Edit1->isReadOnly() && f_->EditLibelleBoite->isReadOnly() && f_->Edit5->isReadOnly());
        QVERIFY(!f_->CheckBox1->isEnabled() && !f_->CheckBoxAPOP->isEnabled());
        QVERIFY(!f_->GroupBox2->isEnabled());
        bool supprime = false;
        // The lambda both records the call and returns true, so any call would show up in
        // supprime.
        f_->SurSupprimer = [&](const std::string&) { return supprime = true; };
        QTest::keyClick(f_.get(), Qt::Key_Return);
        QVERIFY(!supprime);
        QCOMPARE(f_->result(), int(QDialog::Rejected));
        QVERIFY(!f_->isVisible());
    }

    void suppressionConfirmee() {
        ouvrir(ModeEditionBoite::Suppression);
        std::string origine;
        f_->SurSupprimer = [&](const std::string& libelle) {
            origine = libelle;
            return true;
        };
        f_->BtnOkClick();
        // SurSupprimer receives the label the box had when the form opened.
        QCOMPARE(origine, std::string("Perso"));
        QCOMPARE(f_->result(), int(QDialog::Accepted));
    }

    void operationRefuseeGardeLaFenetre() {
        ouvrir(ModeEditionBoite::Modification);
        // A hook that returns false leaves the dialog open.
        f_->SurModifier = [](const std::string&, const ParametresBoite&) { return false; };
        f_->BtnOkClick();
        QVERIFY(f_->isVisible());
    }

    void domaineEtAdresses() {
        ouvrir(ModeEditionBoite::Creation);
        // The advanced section is toggled by BtnAvanceClick, and the button shows string 2013
        // while it is open. The address field stays disabled until a domain is typed.
        f_->BtnAvanceClick();
        QVERIFY(f_->AvanceVisible());
        QCOMPARE(f_->BtnAvance->text(), ChaineQ(2013));
        QVERIFY(!f_->EditAdresseExcl->isEnabled());
        // Un domaine tapé comme une adresse ne garde que ce qui suit l'arobase.
        QTest::keyClicks(f_->EditDomaine, QStringLiteral("Jean@Exemple.FR"));
        QCOMPARE(f_->EditDomaine->text(), QStringLiteral("exemple.fr"));
        QVERIFY(f_->EditAdresseExcl->isEnabled());
        // The add button (BitBtn1) is disabled while the address field is empty.
        QVERIFY(!f_->BitBtn1->isEnabled());
        // Une adresse complète ne garde que sa partie locale ; Entrée l'ajoute.
        QTest::keyClicks(f_->EditAdresseExcl, QStringLiteral("Marie@exemple.fr"));
        QVERIFY(f_->BitBtn1->isEnabled());
        QTest::keyClick(f_->EditAdresseExcl, Qt::Key_Return);
        QCOMPARE(f_->ListBoxAdresseExcl->count(), 1);
        QCOMPARE(f_->ListBoxAdresseExcl->item(0)->text(), QStringLiteral("marie"));
        QVERIFY(f_->EditAdresseExcl->text().isEmpty());
        QVERIFY(f_->isVisible());
        QVERIFY(f_->ComboBoxTypeRej->isEnabled() && f_->Panel2->isEnabled() && f_->Panel3->isEnabled());
        // La même adresse une seconde fois : rien n'est ajouté.
        f_->EditAdresseExcl->setText(QStringLiteral("marie"));
        f_->BitBtn1Click();
        QCOMPARE(f_->ListBoxAdresseExcl->count(), 1);
        // Une virgule ou une espace ne peut pas entrer dans la liste.
        f_->EditAdresseExcl->setText(QStringLiteral("a,b"));
        f_->BitBtn1Click();
        QCOMPARE(f_->ListBoxAdresseExcl->count(), 1);
        // Only the comma produced a warning. The duplicate was dropped silently, so the count is
        // 1.
        QCOMPARE(messages_.size(), 1);
        // Retirer : l'entrée revient dans la zone, les règles se grisent.
        f_->ListBoxAdresseExcl->item(0)->setSelected(true);
        QVERIFY(f_->BitBtn2->isEnabled());
        f_->BitBtn2Click();
        QCOMPARE(f_->EditAdresseExcl->text(), QStringLiteral("marie"));
        QCOMPARE(f_->ListBoxAdresseExcl->count(), 0);
        QVERIFY(!f_->ComboBoxTypeRej->isEnabled() && !f_->BitBtn2->isEnabled());
    }

    // With a domain and two addresses the rules are active. Unchecking one rule checks the other,
    // so at least one rule always remains.
    void uneRegleResteCochee() {
        ouvrir(ModeEditionBoite::Creation);
        f_->BtnAvanceClick();
        f_->EditDomaine->setText(QStringLiteral("exemple.fr"));
        f_->ListBoxAdresseExcl->addItem(QStringLiteral("jean"));
        f_->EditAdresseExcl->setText(QStringLiteral("x"));
        f_->BitBtn1Click();
        QTest::mouseClick(f_->CheckBoxExcl1, Qt::LeftButton);
        QVERIFY(!f_->CheckBoxExcl1->isChecked() && f_->CheckBoxExcl2->isChecked());
        QTest::mouseClick(f_->CheckBoxExcl2, Qt::LeftButton);
        QVERIFY(f_->CheckBoxExcl1->isChecked() && !f_->CheckBoxExcl2->isChecked());
    }

    // Turning SSL on sets port 995 and shows one warning under title 2019 that mentions OpenSSL.
    // Turning it off puts back port 110 without a second warning.
    void sslChangeLePortEtAvertit() {
        ouvrir(ModeEditionBoite::Creation);
        QTest::mouseClick(f_->CheckBoxSsl, Qt::LeftButton);
        QCOMPARE(f_->EditPortSSL->text(), QStringLiteral("995"));
        QCOMPARE(messages_.size(), 1);
        QVERIFY(messages_.first().startsWith(ChaineQ(2019) + u'|'));
        QVERIFY(messages_.first().contains(QStringLiteral("OpenSSL")));
        QTest::mouseClick(f_->CheckBoxSsl, Qt::LeftButton);
        QCOMPARE(f_->EditPortSSL->text(), QStringLiteral("110"));
        QCOMPARE(messages_.size(), 1);
    }

    void crochetsRefusesAuClavier() {
        ouvrir(ModeEditionBoite::Creation);
        // The brackets typed on the keyboard never reach the label field.
        QTest::keyClicks(f_->EditLibelleBoite, QStringLiteral("a[b]c"));
        QCOMPARE(f_->EditLibelleBoite->text(), QStringLiteral("abc"));
    }

    // Opening the advanced section makes the form at least 587 pixels tall. Closing it restores
    // exactly the previous height.
    void partieAvanceePlusHaute() {
        ouvrir(ModeEditionBoite::Creation);
        const int simple = f_->height();
        f_->BtnAvanceClick();
        QVERIFY(f_->height() > simple);
        QVERIFY(f_->height() >= 587);
        f_->BtnAvanceClick();
        QCOMPARE(f_->height(), simple);
    }
};

QTEST_MAIN(TestEditeurBoite)
#include "test_editeur_boite.moc"
