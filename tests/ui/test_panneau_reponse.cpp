// Page « Réponse » hors écran : règle du port sur les trois boutons, bascule d'authentification,
// champs vivants, enregistrement des seuls champs changés, texte multi-ligne aller-retour,
// caractères refusés, touches, disposition ; puis l'essai d'envoi contre le serveur SMTP de test
// et contre un serveur défaillant écrit ici.
#include "filtres/PanneauReponse.h"

#include "ServeursTest.h"
#include "dialogues/ChampsOAuth.h"
#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"
#include "donnees/FichierIni.h"
#include "moteur/contexte/EtatProgramme.h"
#include "moteur/pop3/ContexteSsl.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <functional>
#include <memory>

namespace {

constexpr const char* kSection = "Tessaron";
// Clés que « Enregistrer » écrit toujours.
const QStringList kClesToujours = {QStringLiteral("PortSMTP"), QStringLiteral("RepondreAuthentifies"),
                                   QStringLiteral("SMTPAuth")};

enum Bouton { Tester, Enregistrer, Fermer };
enum Champ { Aucun, Texte, Serveur, Identifiant, Expediteur, MotDePasse };

// Un panneau sur un fichier de paramètres temporaire, ses rappels notés.
struct Montage {
    QTemporaryDir dossier;
    FichierIni ini;
    EtatProgramme etat;
    std::unique_ptr<PanneauReponse> panneau;

    QStringList messages;
    int fermetures = 0;
    std::vector<std::string> aides;
    int demandes = 0;
    QString destinataire;                 // réponse à la demande du destinataire
    std::function<void()> pendantDemande; // appelé pendant la demande

    // `regler` prépare les réglages en mémoire avant la création du panneau (qui les charge).
    explicit Montage(const std::function<void(ParametresGlobaux&)>& regler = {},
                     const QString& fichier = QStringLiteral("Tessaron.ini"))
        : ini(dossier.filePath(fichier)) {
        if (regler) regler(etat.Parametres);
        panneau = std::make_unique<PanneauReponse>(etat, ini);
        panneau->Avertir = [this](const QString& texte) { messages << texte; };
        panneau->SurFermer = [this] { ++fermetures; };
        panneau->SurAide = [this](const std::string& sujet) { aides.push_back(sujet); };
        panneau->DemanderDestinataire = [this] {
            ++demandes;
            if (pendantDemande) pendantDemande();
            return destinataire;
        };
    }

    bool montrer() {
        panneau->resize(620, 420);
        panneau->show();
        return QTest::qWaitForWindowActive(panneau.get());
    }

    QStringList cles() const {
        QStringList liste;
        for (const std::string& cle : ini.Cles(kSection))
            liste << QString::fromStdString(cle);
        liste.sort();
        return liste;
    }

    QPushButton* bouton(Bouton b) const {
        return b == Tester        ? panneau->BoutonTester
               : b == Enregistrer ? panneau->BoutonEnregistrer
                                  : panneau->BoutonFermer;
    }

    QWidget* champ(Champ c) const {
        switch (c) {
        case Texte:
            return panneau->ChampTexte;
        case Serveur:
            return panneau->ChampServeur;
        case Identifiant:
            return panneau->ChampIdentifiant;
        case Expediteur:
            return panneau->ChampExpediteur;
        case MotDePasse:
            return panneau->ChampMotDePasse;
        case Aucun:
            break;
        }
        return nullptr;
    }

    // Remplace le texte de la réponse comme le ferait l'utilisateur (le champ est « modifié »).
    void remplacerTexte(const QString& texte) const {
        panneau->ChampTexte->selectAll();
        panneau->ChampTexte->insertPlainText(texte);
    }
};

// Clic sur la case elle-même (le contrôle peut être plus large que sa case et son texte).
void cocher(QCheckBox* c) {
    QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(6, c->height() / 2));
}

// Frappe de chaque caractère, accentués compris (QTest::keyClicks ne connaît que l'ASCII).
void taper(QWidget* w, const QString& texte) {
    for (const QChar c : texte)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
}

QString clePourChamp(Champ c) {
    switch (c) {
    case Texte:
        return QStringLiteral("SpamTexte");
    case Serveur:
        return QStringLiteral("SMTPServeur");
    case Identifiant:
        return QStringLiteral("SMTPId");
    case Expediteur:
        return QStringLiteral("SMTPExped");
    case MotDePasse:
        return QStringLiteral("SMTPMdP");
    case Aucun:
        break;
    }
    return {};
}

// Réglages pour le serveur SMTP de test (port STARTTLS, autorité de test reconnue).
void reglerServeurTest(EtatProgramme& etat) {
    ParametresGlobaux& p = etat.Parametres;
    p.SMTPServeur = "localhost";
    p.SMTPAuth = true;
    p.PortSMTP = 1;
    p.SMTPId = "smtp-u";
    p.SMTPMdP = "mdp-smtp";
    etat.PortReponseSmtp = qEnvironmentVariableIntValue("TESSARON_SMTP_TLS_PORT");
    etat.ContexteSsl = QSslConfiguration::defaultConfiguration();
    AjouterAutorites(etat.ContexteSsl, ServeursTest::FichierCa());
}

QString adresseUnique(const char* partieLocale) {
    return QString::fromUtf8(partieLocale) + u'-' + QUuid::createUuid().toString(QUuid::WithoutBraces) +
           QStringLiteral("@exemple.test");
}

// Corps d'un message en quoted-printable, décodé.
std::string corpsDecode(const std::string& message) {
    const std::size_t debut = message.find("\r\n\r\n");
    if (debut == std::string::npos) return {};
    std::string corps;
    const std::string brut = message.substr(debut + 4);
    for (std::size_t i = 0; i < brut.size(); ++i) {
        if (brut[i] != '=') {
            corps += brut[i];
        } else if (brut.compare(i + 1, 2, "\r\n") == 0) {
            i += 2;
        } else if (i + 2 < brut.size()) {
            corps += static_cast<char>(std::stoi(brut.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
    }
    return corps;
}

// Serveur qui accepte les connexions, envoie `accueil` et ne dit plus rien.
class ServeurDefaillant : public QObject {
public:
    explicit ServeurDefaillant(QByteArray accueil) : accueil_(std::move(accueil)) {
        serveur_.listen(QHostAddress::LocalHost, 0);
        connect(&serveur_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = serveur_.nextPendingConnection())
                if (!accueil_.isEmpty()) socket->write(accueil_);
        });
    }
    int port() const { return serveur_.serverPort(); }

private:
    QTcpServer serveur_;
    QByteArray accueil_;
};

} // namespace

class TestPanneauReponse : public QObject {
    Q_OBJECT

private slots:
    // Port 587 et mot de passe vide : les trois boutons montrent le message, mettent le focus
    // sur le mot de passe et ne font rien d'autre ; sinon chacun agit.
    void regleDuPort_data() {
        QTest::addColumn<int>("bouton");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("motDePasse");
        QTest::addColumn<bool>("refuse");
        for (const auto& [bouton, nom] :
             {std::pair{Tester, "Tester"}, {Enregistrer, "Enregistrer"}, {Fermer, "Fermer"}}) {
            QTest::addRow("%s, 587 sans mot de passe", nom) << int(bouton) << 1 << QString() << true;
            QTest::addRow("%s, 587 avec mot de passe", nom)
                << int(bouton) << 1 << QStringLiteral("m") << false;
            QTest::addRow("%s, 25 sans mot de passe", nom) << int(bouton) << 0 << QString() << false;
        }
    }

    void regleDuPort() {
        QFETCH(int, bouton);
        QFETCH(int, port);
        QFETCH(QString, motDePasse);
        QFETCH(bool, refuse);
        Montage m([&](ParametresGlobaux& p) {
            p.SMTPAuth = true;
            p.PortSMTP = port;
            p.SMTPMdP = versCp1252(motDePasse);
        });
        QVERIFY(m.montrer());
        m.panneau->ChampServeur->setFocus();

        QTest::mouseClick(m.bouton(Bouton(bouton)), Qt::LeftButton);

        QCOMPARE(m.messages, refuse ? QStringList{ChaineQ(90700)} : QStringList{});
        if (refuse) QTRY_VERIFY(m.panneau->ChampMotDePasse->hasFocus());
        QCOMPARE(m.demandes, !refuse && bouton == Tester ? 1 : 0);
        QCOMPARE(m.fermetures, !refuse && bouton == Fermer ? 1 : 0);
        QCOMPARE(QFile::exists(m.ini.chemin()), !refuse && bouton == Enregistrer);
    }

    // Couper l'authentification ramène le port à 25 (et au chargement aussi) ; sans elle, ni le
    // choix du port ni l'étiquette du mot de passe ne sont actifs. Choisir 587 mène au mot de passe.
    void authentificationEtPort() {
        Montage m([](ParametresGlobaux& p) {
            p.SMTPAuth = false;
            p.PortSMTP = 1;
        });
        QVERIFY(m.montrer());
        PanneauReponse& f = *m.panneau;
        QCOMPARE(f.ListePort->currentIndex(), 0);
        QCOMPARE(m.etat.Parametres.PortSMTP, 0);
        QVERIFY(!f.ListePort->isEnabled());
        QVERIFY(!f.EtiquetteMotDePasse->isEnabled());

        cocher(f.CaseAuthentification);
        QVERIFY(m.etat.Parametres.SMTPAuth);
        QVERIFY(f.ListePort->isEnabled());
        QVERIFY(f.EtiquetteMotDePasse->isEnabled());
        f.ListePort->setFocus();
        QTest::keyClick(f.ListePort, Qt::Key_Down);
        QCOMPARE(f.ListePort->currentText(), QStringLiteral("587"));
        QCOMPARE(m.etat.Parametres.PortSMTP, 1);
        QTRY_VERIFY(f.ChampMotDePasse->hasFocus());

        cocher(f.CaseAuthentification);
        QVERIFY(!m.etat.Parametres.SMTPAuth);
        QCOMPARE(f.ListePort->currentText(), QStringLiteral("25"));
        QCOMPARE(m.etat.Parametres.PortSMTP, 0);
        QVERIFY(!f.ListePort->isEnabled());
    }

    // Un port hors des choix dans les réglages revient à 25 ; le mot de passe est masqué.
    void chargement() {
        Montage m([](ParametresGlobaux& p) {
            p.SMTPAuth = true;
            p.PortSMTP = 7;
            p.SMTPMdP = "s\xE9same";
            p.SpamTexte = "un\r\ndeux";
        });
        PanneauReponse& f = *m.panneau;
        QCOMPARE(f.ListePort->currentIndex(), 0);
        QCOMPARE(m.etat.Parametres.PortSMTP, 0);
        QCOMPARE(f.ChampMotDePasse->text(), QStringLiteral("sésame"));
        QCOMPARE(f.ChampMotDePasse->echoMode(), QLineEdit::Password);
        QCOMPARE(f.ChampTexte->toPlainText(), QStringLiteral("un\ndeux"));
        QCOMPARE(m.etat.Parametres.SpamTexte, "un\r\ndeux");
    }

    // Les champs sont les réglages : chaque frappe passe aussitôt dans etat.Parametres (en octets
    // Windows-1252, le texte avec CR LF), et rien n'est écrit dans le fichier.
    void champsVivants() {
        Montage m;
        QVERIFY(m.montrer());
        PanneauReponse& f = *m.panneau;
        ParametresGlobaux& p = m.etat.Parametres;
        const std::pair<QLineEdit*, std::string ParametresGlobaux::*> champs[] = {
            {f.ChampServeur, &ParametresGlobaux::SMTPServeur},
            {f.ChampIdentifiant, &ParametresGlobaux::SMTPId},
            {f.ChampMotDePasse, &ParametresGlobaux::SMTPMdP},
            {f.ChampExpediteur, &ParametresGlobaux::SMTPExped},
        };
        for (const auto& [champ, reglage] : champs) {
            champ->clear();
            taper(champ, QStringLiteral("é=x"));
            QCOMPARE(p.*reglage, "\xE9=x");
        }
        f.ChampTexte->clear();
        QTest::keyClicks(f.ChampTexte, QStringLiteral("un"));
        QTest::keyClick(f.ChampTexte, Qt::Key_Return);
        QTest::keyClicks(f.ChampTexte, QStringLiteral("deux"));
        QCOMPARE(p.SpamTexte, "un\r\ndeux");
        cocher(f.CaseRepondreAuthentifies);
        QVERIFY(p.RepondreAuthentifies);
        QVERIFY(!QFile::exists(m.ini.chemin()));
    }

    // « Enregistrer » écrit les champs changés depuis le chargement ou le dernier enregistrement,
    // et toujours le port, l'authentification et le choix des expéditeurs authentifiés.
    void enregistrerLesChampsChanges_data() {
        QTest::addColumn<int>("champ");
        QTest::newRow("aucun") << int(Aucun);
        QTest::newRow("texte") << int(Texte);
        QTest::newRow("serveur") << int(Serveur);
        QTest::newRow("identifiant") << int(Identifiant);
        QTest::newRow("expéditeur") << int(Expediteur);
        QTest::newRow("mot de passe") << int(MotDePasse);
    }

    void enregistrerLesChampsChanges() {
        QFETCH(int, champ);
        Montage m([](ParametresGlobaux& p) {
            p.SMTPAuth = true;
            p.PortSMTP = 1;
            p.SMTPMdP = "ancien";
            p.RepondreAuthentifies = true;
        });
        QVERIFY(m.montrer());
        if (QWidget* w = m.champ(Champ(champ))) QTest::keyClicks(w, QStringLiteral("z"));

        QTest::mouseClick(m.panneau->BoutonEnregistrer, Qt::LeftButton);

        QStringList attendues = kClesToujours;
        const QString cle = clePourChamp(Champ(champ));
        if (!cle.isEmpty()) attendues << cle;
        attendues.sort();
        QCOMPARE(m.cles(), attendues);
        QCOMPARE(m.messages, QStringList{});
        const ParametresGlobaux relu = LireParametresGlobaux(m.ini);
        const ParametresGlobaux& p = m.etat.Parametres;
        QCOMPARE(relu.PortSMTP, 1);
        QVERIFY(relu.SMTPAuth);
        QVERIFY(relu.RepondreAuthentifies);
        if (champ == Texte) QCOMPARE(relu.SpamTexte, p.SpamTexte);
        if (champ == Serveur) QCOMPARE(relu.SMTPServeur, p.SMTPServeur);
        if (champ == Identifiant) QCOMPARE(relu.SMTPId, p.SMTPId);
        if (champ == Expediteur) QCOMPARE(relu.SMTPExped, p.SMTPExped);
        if (champ == MotDePasse) QCOMPARE(relu.SMTPMdP, "ancienz");

        // Enregistré, le changement est oublié : la clé n'est pas réécrite la fois suivante.
        if (cle.isEmpty()) return;
        QVERIFY(m.ini.EcrireTexte(kSection, cle.toStdString(), "marque"));
        QTest::mouseClick(m.panneau->BoutonEnregistrer, Qt::LeftButton);
        QCOMPARE(m.ini.LireTexte(kSection, cle.toStdString(), ""), "marque");
    }

    // Le texte est écrit sur une ligne, chaque fin de ligne en "¶¶", et se relit à l'identique ;
    // un texte de 100 ko passe sans encombre.
    void texteAllerRetour_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QByteArray>("ecrit"); // valeur dans le fichier
        QTest::newRow("trois lignes") << QStringLiteral("ligne 1\nligne 2\nligne 3")
                                      << QByteArray("ligne 1\xB6\xB6ligne 2\xB6\xB6ligne 3");
        QTest::newRow("espace insécable et pied-de-mouche seul") << QStringLiteral("a\u00A0b ¶ c\nd")
                                                                 << QByteArray("a\xA0"
                                                                               "b \xB6 c\xB6\xB6"
                                                                               "d");
        QTest::newRow("ligne vide à la fin") << QStringLiteral("a\n") << QByteArray("a\xB6\xB6");
        QString grand;
        QByteArray grandEcrit;
        for (int i = 0; grand.size() < 100 * 1024; ++i) {
            const QString ligne = QStringLiteral("Ligne %1 de la réponse, assez longue pour remplir.").arg(i);
            grand += (i ? QStringLiteral("\n") : QString()) + ligne;
            grandEcrit += QByteArray(i ? "\xB6\xB6" : "") + QByteArray::fromStdString(versCp1252(ligne));
        }
        QTest::newRow("100 ko") << grand << grandEcrit;
    }

    void texteAllerRetour() {
        QFETCH(QString, texte);
        QFETCH(QByteArray, ecrit);
        Montage m;
        QVERIFY(m.montrer());
        m.remplacerTexte(texte);
        QString avecCrLf = texte;
        avecCrLf.replace(u'\n', QStringLiteral("\r\n"));
        QCOMPARE(m.etat.Parametres.SpamTexte, versCp1252(avecCrLf));

        QTest::mouseClick(m.panneau->BoutonEnregistrer, Qt::LeftButton);

        QCOMPARE(m.messages, QStringList{});
        QCOMPARE(QByteArray::fromStdString(m.ini.LireTexte(kSection, "SpamTexte", "")), ecrit);
        QCOMPARE(LireMultiLigne(m.ini, kSection, "SpamTexte", ""), versCp1252(avecCrLf));
        EtatProgramme autre;
        autre.Parametres = LireParametresGlobaux(m.ini);
        // Rechargé dans un autre panneau, le texte revient tel quel dans le champ et les réglages.
        PanneauReponse relu(autre, m.ini);
        QCOMPARE(autre.Parametres.SpamTexte, versCp1252(avecCrLf));
    }

    // « [ », « ] » et « = » ne se tapent pas dans le texte ; les autres champs les acceptent.
    void caracteresRefuses() {
        Montage m;
        QVERIFY(m.montrer());
        PanneauReponse& f = *m.panneau;
        f.ChampTexte->clear();
        QTest::keyClicks(f.ChampTexte, QStringLiteral("a[b]c=d"));
        QCOMPARE(f.ChampTexte->toPlainText(), QStringLiteral("abcd"));
        QCOMPARE(m.etat.Parametres.SpamTexte, "abcd");
        f.ChampIdentifiant->clear();
        QTest::keyClicks(f.ChampIdentifiant, QStringLiteral("[i]=d"));
        QCOMPARE(m.etat.Parametres.SMTPId, "[i]=d");
    }

    // Un caractère qui ne se relirait pas (hors de Windows-1252, ou de contrôle) : message qui
    // nomme le champ, focus sur lui, rien d'écrit.
    void caractereNonEnregistrable_data() {
        QTest::addColumn<int>("champ");
        QTest::addColumn<QString>("saisie");
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("montre"); // caractère sélectionné dans le texte
        QTest::newRow("serveur") << int(Serveur) << QStringLiteral("smtp.łódź.pl")
                                 << QStringLiteral("Serveur") << QString();
        QTest::newRow("mot de passe")
            << int(MotDePasse) << QStringLiteral("Ω") << QStringLiteral("Mot de passe") << QString();
        QTest::newRow("texte hors du jeu") << int(Texte) << QStringLiteral("Merci\nbeaucoup ☺ ☺")
                                           << QStringLiteral("Corps du message") << QStringLiteral("☺");
        QTest::newRow("texte avec caractère de contrôle")
            << int(Texte) << QStringLiteral("a\u0001b") << QStringLiteral("Corps du message")
            << QStringLiteral("\u0001");
    }

    void caractereNonEnregistrable() {
        QFETCH(int, champ);
        QFETCH(QString, saisie);
        QFETCH(QString, nom);
        QFETCH(QString, montre);
        Montage m;
        QVERIFY(m.montrer());
        QWidget* w = m.champ(Champ(champ));
        if (champ == Texte)
            m.remplacerTexte(saisie);
        else
            static_cast<QLineEdit*>(w)->insert(saisie); // comme une saisie : le champ est modifié
        m.panneau->ChampIdentifiant->setFocus();

        QTest::mouseClick(m.panneau->BoutonEnregistrer, Qt::LeftButton);

        QCOMPARE(m.messages, QStringList{ChaineQ(90651).replace(QStringLiteral("%1"), nom)});
        QTRY_VERIFY(w->hasFocus());
        if (champ == Texte) {
            const QTextCursor curseur = m.panneau->ChampTexte->textCursor();
            QCOMPARE(curseur.selectedText(), montre);
            QCOMPARE(curseur.selectionStart(), saisie.indexOf(montre));
        }
        QVERIFY(!QFile::exists(m.ini.chemin()));
    }

    // Fichier impossible à écrire : l'utilisateur le sait, et les changements restent à écrire.
    void enregistrementImpossible() {
        Montage m({}, QStringLiteral("absent/Tessaron.ini"));
        QVERIFY(m.montrer());
        m.panneau->ChampServeur->clear();
        QTest::keyClicks(m.panneau->ChampServeur, QStringLiteral("smtp.exemple.test"));

        QTest::mouseClick(m.panneau->BoutonEnregistrer, Qt::LeftButton);
        QCOMPARE(m.messages, QStringList{ChaineQ(90003) + m.ini.chemin()});

        QVERIFY(QDir(m.dossier.path()).mkdir(QStringLiteral("absent")));
        QTest::mouseClick(m.panneau->BoutonEnregistrer, Qt::LeftButton);
        QCOMPARE(m.messages.size(), 1);
        QCOMPARE(m.ini.LireTexte(kSection, "SMTPServeur", ""), "smtp.exemple.test");
    }

    // Échap dans le texte ferme la fenêtre des filtres ; Entrée ailleurs enregistre ; l'aide a
    // son sujet.
    void touchesEtAide() {
        Montage m;
        QVERIFY(m.montrer());
        PanneauReponse& f = *m.panneau;
        const std::string texte = m.etat.Parametres.SpamTexte;
        QTest::keyClick(f.ChampTexte, Qt::Key_Escape);
        QCOMPARE(m.fermetures, 1);
        QCOMPARE(m.etat.Parametres.SpamTexte, texte);

        // Dans le texte, Entrée est une fin de ligne ; ailleurs elle enregistre.
        f.ChampTexte->moveCursor(QTextCursor::End);
        QTest::keyClick(f.ChampTexte, Qt::Key_Return);
        QCOMPARE(m.etat.Parametres.SpamTexte, texte + "\r\n");
        QVERIFY(!QFile::exists(m.ini.chemin()));
        QTest::keyClick(f.ChampServeur, Qt::Key_Return);
        QCOMPARE(LireMultiLigne(m.ini, kSection, "SpamTexte", ""), texte + "\r\n");

        QTest::mouseClick(f.BoutonAide, Qt::LeftButton);
        QCOMPARE(m.aides, std::vector<std::string>{"comment_repondre"});
    }

    // Rien de coupé dans la page de la fenêtre des filtres à sa taille minimale (640 × 480). Avec
    // la connexion par jeton, la page défile en hauteur : seule la largeur doit tenir.
    void disposition_data() {
        QTest::addColumn<int>("methode");
        QTest::addColumn<int>("fournisseur");
        QTest::newRow("mot de passe") << 0 << 0;
        QTest::newRow("jeton, Google") << 1 << 0;
        QTest::newRow("jeton, personnalisé") << 1 << 2;
    }

    void disposition() {
        QFETCH(int, methode);
        QFETCH(int, fournisseur);
        Montage m;
        PanneauReponse& f = *m.panneau;
        f.OAuth->Methode->setCurrentIndex(methode);
        f.OAuth->Fournisseur->setCurrentIndex(fournisseur);
        const QSize page(618, 420);
        const QSize minimum = f.minimumSizeHint();
        QVERIFY2(minimum.width() <= page.width() && (methode == 1 || minimum.height() <= page.height()),
                 qPrintable(QStringLiteral("%1 × %2").arg(minimum.width()).arg(minimum.height())));
        // Hauteur que la zone de défilement donne au panneau pour cette largeur.
        const int hauteur = f.hasHeightForWidth() ? f.heightForWidth(page.width()) : minimum.height();
        f.resize(page.width(), std::max(page.height(), hauteur));
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.layout()->activate();
        for (QWidget* w : f.findChildren<QWidget*>()) {
            if (!w->isVisible() || w->isWindow()) continue;
            const QByteArray nom =
                w->metaObject()->className() + QByteArray(" ") + w->property("text").toString().toUtf8();
            const QRect cadre(w->mapTo(&f, QPoint(0, 0)), w->size());
            QVERIFY2(f.rect().contains(cadre), nom.constData());
            const auto* etiquette = qobject_cast<QLabel*>(w);
            if (etiquette && etiquette->wordWrap())
                QVERIFY2(w->height() >= w->heightForWidth(w->width()), nom.constData());
            else if (etiquette || qobject_cast<QAbstractButton*>(w))
                QVERIFY2(w->width() >= w->sizeHint().width(), nom.constData());
        }
    }

    // ------------------------------------------------------------ essai d'envoi

    // L'essai montre la réponse à l'ouverture puis celle à l'envoi, et le message arrive, de
    // l'adresse spécifique ou à défaut d'une adresse neutre.
    void essaiEnvoye_data() {
        QTest::addColumn<QString>("specifique");
        QTest::addColumn<QString>("expediteur");
        QTest::newRow("sans adresse spécifique")
            << QString() << QStringLiteral("postmaster@tessaron.invalid");
        QTest::newRow("adresse spécifique")
            << QStringLiteral("retour@exemple.test") << QStringLiteral("retour@exemple.test");
    }

    void essaiEnvoye() {
        if (!ServeursTest::Disponibles()) QSKIP("serveurs de test absents (lancer scripts/test)");
        QFETCH(QString, specifique);
        QFETCH(QString, expediteur);
        Montage m([&](ParametresGlobaux& p) { p.SMTPExped = versCp1252(specifique); });
        reglerServeurTest(m.etat);
        m.panneau->Charger();
        m.panneau->DelaiSmtp = 15;
        m.destinataire = adresseUnique("essai");
        QVERIFY(m.montrer());

        QTest::mouseClick(m.panneau->BoutonTester, Qt::LeftButton);

        QCOMPARE(m.messages, QStringList{ChaineQ(90705)});
        const QStringList reponses = m.panneau->ZoneReponseServeur->toPlainText().split(u'\n');
        QCOMPARE(reponses.size(), 2);
        QVERIFY2(reponses[0].startsWith(QStringLiteral("235")), qPrintable(reponses[0]));
        QVERIFY2(reponses[1].startsWith(QStringLiteral("250")), qPrintable(reponses[1]));
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        const auto recus = ServeursTest::MessagesSmtpPour(m.destinataire.toStdString());
        QCOMPARE(recus.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(recus[0].expediteur), expediteur);
        const std::string& texte = recus[0].texte;
        for (const std::string& entete :
             {"To: " + m.destinataire.toStdString() + "\r\n", "From: " + expediteur.toStdString() + "\r\n",
              std::string("Subject: Test envoi SMTP Tessaron\r\n")})
            QVERIFY2(texte.find(entete) != std::string::npos, entete.c_str());
        QCOMPARE(corpsDecode(texte), Chaine(90704) + "\r\n");
    }

    // Une étape refusée : « Erreur SMTP », la zone garde les réponses reçues, rien n'arrive.
    void essaiRefuse_data() {
        QTest::addColumn<QString>("partieLocale");
        QTest::addColumn<QString>("motDePasse");
        QTest::addColumn<QStringList>("debutsReponses");
        QTest::newRow("destinataire refusé") << QStringLiteral("inconnu") << QStringLiteral("mdp-smtp")
                                             << QStringList{QStringLiteral("235"), QStringLiteral("550")};
        QTest::newRow("mot de passe refusé")
            << QStringLiteral("essai") << QStringLiteral("faux") << QStringList{QStringLiteral("535")};
    }

    void essaiRefuse() {
        if (!ServeursTest::Disponibles()) QSKIP("serveurs de test absents (lancer scripts/test)");
        QFETCH(QString, partieLocale);
        QFETCH(QString, motDePasse);
        QFETCH(QStringList, debutsReponses);
        Montage m;
        reglerServeurTest(m.etat);
        m.etat.Parametres.SMTPMdP = versCp1252(motDePasse);
        m.panneau->Charger();
        m.panneau->DelaiSmtp = 15;
        m.destinataire = adresseUnique(partieLocale.toUtf8().constData());
        QVERIFY(m.montrer());

        QTest::mouseClick(m.panneau->BoutonTester, Qt::LeftButton);

        QCOMPARE(m.messages, QStringList{ChaineQ(90213)});
        const QStringList reponses = m.panneau->ZoneReponseServeur->toPlainText().split(u'\n');
        QCOMPARE(reponses.size(), debutsReponses.size());
        for (qsizetype i = 0; i < reponses.size(); ++i)
            QVERIFY2(reponses[i].startsWith(debutsReponses[i]), qPrintable(reponses[i]));
        QVERIFY(ServeursTest::MessagesSmtpPour(m.destinataire.toStdString()).empty());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // Serveur muet ou qui répond n'importe quoi : « Erreur SMTP » dans le délai ; pendant
    // l'attente la fenêtre reste utilisable et un second essai n'est pas lancé.
    void serveurDefaillant_data() {
        QTest::addColumn<QByteArray>("accueil");
        QTest::newRow("silence") << QByteArray();
        QTest::newRow("accueil puis silence") << QByteArray("220 bonjour\r\n");
        QTest::newRow("déchets") << QByteArray("\x01\x02 bonjour\r\n");
        QTest::newRow("ligne sans fin") << QByteArray(70000, 'x');
    }

    void serveurDefaillant() {
        QFETCH(QByteArray, accueil);
        ServeurDefaillant serveur(accueil);
        Montage m([](ParametresGlobaux& p) { p.SMTPServeur = "127.0.0.1"; });
        m.etat.PortReponseSmtp = serveur.port();
        m.panneau->DelaiSmtp = 2;
        m.destinataire = QStringLiteral("moi@exemple.test");
        QVERIFY(m.montrer());
        PanneauReponse& f = *m.panneau;
        bool serviPendantEssai = false;
        m.pendantDemande = [&] {
            QTimer::singleShot(0, &f, [&] {
                serviPendantEssai = f.EssaiEnCours();
                QTest::mouseClick(f.BoutonTester, Qt::LeftButton);
                f.ChampIdentifiant->clear();
                QTest::keyClicks(f.ChampIdentifiant, QStringLiteral("pendant"));
            });
        };
        QElapsedTimer chrono;
        chrono.start();

        QTest::mouseClick(f.BoutonTester, Qt::LeftButton);

        QVERIFY2(chrono.elapsed() < 15000, qPrintable(QString::number(chrono.elapsed())));
        QCOMPARE(m.messages, QStringList{ChaineQ(90213)});
        QVERIFY(serviPendantEssai);
        QCOMPARE(m.demandes, 1);
        QCOMPARE(m.etat.Parametres.SMTPId, "pendant");
        QVERIFY(!f.EssaiEnCours());
        QCOMPARE(QApplication::overrideCursor(), nullptr);

        // Après l'échec, un nouvel essai se lance.
        m.pendantDemande = {};
        m.destinataire.clear();
        QTest::mouseClick(f.BoutonTester, Qt::LeftButton);
        QCOMPARE(m.demandes, 2);
    }

    // Le panneau détruit pendant que l'essai attend le serveur (fin du programme) : l'essai se
    // termine sans toucher au panneau disparu, et le curseur est rendu.
    void panneauDetruitPendantEssai() {
        ServeurDefaillant serveur("220 bonjour\r\n");
        Montage m([](ParametresGlobaux& p) { p.SMTPServeur = "127.0.0.1"; });
        m.etat.PortReponseSmtp = serveur.port();
        m.panneau->DelaiSmtp = 2;
        m.destinataire = QStringLiteral("moi@exemple.test");
        m.pendantDemande = [&m] { QTimer::singleShot(50, [&m] { m.panneau.reset(); }); };

        m.panneau->BtnTesterClick();

        QVERIFY(!m.panneau);
        QCOMPARE(m.messages, QStringList{});
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }
};

QTEST_MAIN(TestPanneauReponse)
#include "test_panneau_reponse.moc"
