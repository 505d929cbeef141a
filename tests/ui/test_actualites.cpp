// Vérification des actualités : fenêtre principale et téléchargement, contre un serveur HTTP ou
// HTTPS local lancé par l'essai, qui compte les requêtes. Une fois par jour, avis rouge sous le
// logo, clic qui ouvre la page et note les nouvelles lues, aucune requête quand la vérification
// est coupée, et un serveur muet ou intarissable abandonné dans son délai et sa borne.
#include "Attendre.h"
#include "DossierEssai.h"
#include "InterfaceEnregistree.h"
#include "ServeursTest.h"
#include "donnees/Chaines.h"
#include "donnees/FichierIni.h"
#include "donnees/ParametresGlobaux.h"
#include "moteur/actualites/AnalyseActualites.h"
#include "moteur/contexte/EtatProgramme.h"
#include "moteur/pop3/ContexteSsl.h"
#include "moteur/scrutation/Scrutation.h"
#include "principal/Tessaron1.h"
#include "principal/VerificationActualites.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <limits>
#include <memory>

namespace {

// Serveur HTTP (HTTPS avec une configuration TLS) de l'essai : il compte les requêtes complètes,
// retient le chemin et l'agent de la dernière, et répond selon sa manière.
class ServeurHttp : public QObject {
public:
    // Chooses how repondre answers once a complete request header has arrived. Page sends the body
    // and closes; Muet writes nothing and keeps the socket open, so only the client's own delay
    // ends the exchange; both Deluge kinds send a header and then keep feeding blocks through
    // remplir until the client stops reading or kTailleDeluge is reached.
    enum class Maniere {
        Page,            // la page, puis fermeture
        Muet,            // jamais de réponse
        Deluge,          // 100 Mo annoncés et envoyés tant que le client lit
        DelugeSansTaille // pareil, sans taille annoncée
    };
    // 100 * 1024 * 1024 = 104857600 bytes. It is both the Content-Length announced by Deluge and
    // the cap on envoyes in remplir, so a client reading to the end would get exactly this many
    // body bytes.
    static constexpr qint64 kTailleDeluge = 100 * 1024 * 1024;

    // With a TLS configuration the listener is a QSslServer, which derives from QTcpServer, so
    // serveur_ and accepter serve both cases the same way. Port 0 lets the system pick a free
    // port, which Adresse reads back.
    explicit ServeurHttp(const QSslConfiguration* tls = nullptr) {
        if (tls) {
            auto* serveur = new QSslServer(this);
            serveur->setSslConfiguration(*tls);
            serveur_ = serveur;
        } else {
            serveur_ = new QTcpServer(this);
        }
        // Each signal may stand for several waiting connections, which is why accepter drains them
        // in a loop rather than taking one.
        connect(serveur_, &QTcpServer::pendingConnectionAvailable, this, [this] { accepter(); });
        serveur_->listen(QHostAddress::LocalHost, 0);
        // Only whether TLS is used is kept; Adresse turns it into the URL scheme.
        tls_ = tls != nullptr;
    }

    QUrl Adresse(const QString& cheminPage = QStringLiteral("/actualites.html")) const {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                        .arg(tls_ ? QStringLiteral("https") : QStringLiteral("http"))
                        .arg(serveur_->serverPort())
                        .arg(cheminPage));
    }

    // Public so that a test sets maniere and page before the request and reads the counters
    // afterwards. All of them are shared by every connection to this server.
    Maniere maniere = Maniere::Page;
    QByteArray page;
    // Counts only requests whose header reached its blank line; a connection that never sends one,
    // such as a failed TLS handshake, leaves it unchanged.
    int requetes = 0;
    QByteArray chemin;
    QByteArray agent;
    qint64 envoyes = 0; // octets du corps envoyés en déluge

private:
    // Takes connections until nextPendingConnection returns null. Each socket deletes itself on
    // disconnection. lire is also called at once, because data may already be buffered before
    // readyRead was connected.
    void accepter() {
        while (QTcpSocket* s = serveur_->nextPendingConnection()) {
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QTcpSocket::readyRead, this, [this, s] { lire(s); });
            lire(s);
        }
    }

    // The bytes received so far are stored on the socket as the dynamic property "recu", so a
    // header split across reads is put back together. For example, "GET /a HTTP/1.1\r\nHost"
    // returns early, and the read that completes "\r\n\r\n" serves. "servie" limits each
    // connection to one answer; later bytes are stored but ignored.
    void lire(QTcpSocket* s) {
        QByteArray recu = s->property("recu").toByteArray() + s->readAll();
        s->setProperty("recu", recu);
        if (s->property("servie").toBool() || !recu.contains("\r\n\r\n")) return;
        s->setProperty("servie", true);
        ++requetes;
        // Only the part before the blank line is split. The request line "GET /actualites.html
        // HTTP/1.1", split on spaces, gives the path at index 1; a line without a space leaves
        // chemin empty.
        const QList<QByteArray> lignes = recu.left(recu.indexOf("\r\n\r\n")).split('\n');
        const QList<QByteArray> premiere = lignes.first().trimmed().split(' ');
        chemin = premiere.size() > 1 ? premiere.at(1) : QByteArray();
        // The header name is matched in lower case, and mid(11) skips the 11 characters of
        // "user-agent:". When the header repeats, the last value wins.
        for (const QByteArray& ligne : lignes)
            if (ligne.toLower().startsWith("user-agent:")) agent = ligne.mid(11).trimmed();
        repondre(s);
    }

    void repondre(QTcpSocket* s) {
        switch (maniere) {
        case Maniere::Page:
            // Content-Length matches the page exactly. disconnectFromHost waits for the pending
            // data to be written, so the client gets the whole page before the close.
            s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                     QByteArray::number(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
            s->disconnectFromHost();
            return;
        // The client is left waiting with an open connection and no byte of reply.
        case Maniere::Muet:
            return;
        case Maniere::Deluge:
        case Maniere::DelugeSansTaille:
            // The header goes out once. Without Content-Length, the client can only see the end of
            // the body when the connection closes, which never comes before the cap.
            s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n" +
                     (maniere == Maniere::Deluge
                          ? "Content-Length: " + QByteArray::number(kTailleDeluge) + "\r\n"
                          : QByteArray()) +
                     "Connection: close\r\n\r\n");
            // Each bytesWritten tops the queue up again, so the amount sent follows what the
            // client actually drains instead of queueing 100 MB at once.
            connect(s, &QTcpSocket::bytesWritten, this, [this, s] { remplir(s); });
            remplir(s);
            return;
        }
    }

    // Garde un peu d'avance dans la file d'envoi, tant que le client lit.
    void remplir(QTcpSocket* s) {
        // Blocks of 64 KiB, with fewer than four (262144 bytes) waiting to be written. Starting
        // from an empty queue, the loop normally writes four blocks and stops. envoyes counts
        // bytes handed to write, not bytes the client received. 1600 blocks make exactly
        // kTailleDeluge, so the cap is hit without overshoot.
        const QByteArray bloc(64 * 1024, 'x');
        while (s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() < 4 * bloc.size() &&
               envoyes < kTailleDeluge) {
            s->write(bloc);
            envoyes += bloc.size();
        }
    }

    // Created with this as parent, so it is deleted with the ServeurHttp, and the port closes at
    // the end of each test.
    QTcpServer* serveur_ = nullptr;
    bool tls_ = false;
};

// A minimal page with up to three meta tags; an empty argument leaves its tag out. For example,
// page("20240101", "") carries only dateMaJ, so no version is announced.
std::string page(const std::string& date, const std::string& version, const std::string& lien = {}) {
    std::string texte = "<html>\r\n<head>\r\n";
    if (!date.empty()) texte += "<meta name=\"dateMaJ\" content=\"" + date + "\">\r\n";
    if (!version.empty()) texte += "<meta name=\"versionTessaron\" content=\"" + version + "\">\r\n";
    if (!lien.empty()) texte += "<meta name=\"PageActualites\" content=\"" + lien + "\">\r\n";
    return texte + "</head>\r\n<body>Nouvelles</body>\r\n</html>\r\n";
}

// The same kind of day number that the tests read back from DelaiVersion, so the two can be
// compared directly.
int aujourdhui() {
    return NumeroJour(QDate::currentDate());
}

// Un port local sur lequel personne n'écoute : l'interrogation y échoue aussitôt, et sa fin
// lance la vérification des actualités.
int portFerme() {
    // The listener lives only until the function returns, so the port was free a moment ago and
    // nobody listens on it afterwards.
    QTcpServer serveur;
    serveur.listen(QHostAddress::LocalHost, 0);
    return serveur.serverPort();
}

// DelaiVersion holds the noted day and DateActualites the date of news already seen.
// VerifVersionDemar switches the startup check on or off. The single box points at a closed port,
// so Button1Click ends at once. For example, ini(0, "20240101") notes day 0, long past, so a check
// follows.
QByteArray ini(int delaiVersion, const QByteArray& dateActualites, bool verifier = true) {
    return "[Tessaron]\r\nVersion=" + QByteArray(kVersionProgramme) +
           "\r\nDelaiVersion=" + QByteArray::number(delaiVersion) + "\r\nDateActualites=" + dateActualites +
           "\r\nVerifVersionDemar=" + (verifier ? "1" : "0") +
           "\r\n[Boite]\r\nPop3Mail=127.0.0.1\r\nIntervalle=0\r\n" +
           "Pop3Port=" + QByteArray::number(portFerme()) + "\r\n";
}

// Reopens the file on every call, so it sees whatever the program wrote in the meantime. A missing
// key gives "".
std::string lireIni(const QTemporaryDir& dossier, const char* cle) {
    return FichierIni(dossier.filePath(QStringLiteral("Tessaron.ini"))).LireTexte("Tessaron", cle, "");
}

// Entries in combo order, index 0 first. The tests expect " Prêt" at 0, with later messages after
// it.
QStringList historique(TForm1& fenetre) {
    QStringList lignes;
    for (int i = 0; i < fenetre.HistoriqueEtat()->count(); ++i)
        lignes << fenetre.HistoriqueEtat()->itemText(i);
    return lignes;
}

// Interroge la boîte (refusée) : sa fin lance la vérification ; attend la fin de celle-ci.
bool interrogerEtAttendre(TForm1& fenetre) {
    // The spy exists before the click, so a Terminee emitted during Button1Click itself is still
    // counted.
    QSignalSpy finie(fenetre.Actualites(), &VerificationActualites::Terminee);
    fenetre.Moteur().Button1Click();
    return Attendre([&] { return finie.count() > 0; });
}

// Configuration TLS du serveur de test (certificat signé par l'autorité des serveurs de test).
std::optional<QSslConfiguration> tlsServeur() {
    // Returns nullopt when the test servers are absent, the certificate list is empty or the key
    // cannot be opened; the caller then skips. The key is read as an elliptic-curve key.
    // VerifyNone only means the server asks no certificate of the client.
    if (!ServeursTest::Disponibles()) return std::nullopt;
    const QDir tls = QFileInfo(ServeursTest::FichierCa()).dir();
    QFile cle(tls.filePath(QStringLiteral("serveur.key")));
    const QList<QSslCertificate> certificats =
        QSslCertificate::fromPath(tls.filePath(QStringLiteral("serveur.pem")));
    if (certificats.isEmpty() || !cle.open(QIODevice::ReadOnly)) return std::nullopt;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(certificats.first());
    config.setPrivateKey(QSslKey(cle.readAll(), QSsl::Ec));
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    return config;
}

// Une vérification sans fenêtre principale : réglages, fichier et interface enregistreuse.
struct Montage {
    // Declaration order matters. The folder exists before fichier takes its path. verification is
    // declared last, so it is destroyed first, before the objects it was given: parametres,
    // fichier, ui and etiquette.
    QTemporaryDir dossier;
    FichierIni fichier{dossier.filePath(QStringLiteral("Tessaron.ini"))};
    ParametresGlobaux parametres;
    InterfaceEnregistree ui;
    QLabel etiquette{QStringLiteral("Tessaron")};
    std::unique_ptr<VerificationActualites> verification;

    // The default is the system configuration. httpsVerifieLeCertificat passes one restricted to a
    // chosen authority.
    explicit Montage(const QSslConfiguration& ssl = QSslConfiguration::defaultConfiguration()) {
        verification = std::make_unique<VerificationActualites>(parametres, fichier, ui, ssl, &etiquette);
    }
    // Demarrer and then Terminee; returns false if Terminee does not come within Attendre's delay.
    bool verifier() {
        QSignalSpy finie(verification.get(), &VerificationActualites::Terminee);
        verification->Demarrer();
        return Attendre([&] { return finie.count() > 0; });
    }
};

} // namespace

// Qt Test runs each private slot as a test, with init before and cleanup after each one.
// ouvrirAdresse is public because QDesktopServices calls the handler by its slot name.
class TestActualites : public QObject {
    Q_OBJECT

public slots:
    // Les pages que le programme demande au navigateur d'ouvrir.
    void ouvrirAdresse(const QUrl& url) { ouvertes_ << url; }

private:
    // Filled in call order by ouvrirAdresse and emptied by init, so each test sees only its own
    // openings.
    QList<QUrl> ouvertes_;

private slots:
    void init() {
        // L'adresse du site par défaut, même quand l'environnement des essais en donne une autre.
        qunsetenv("TESSARON_ADRESSE_ACTUALITES");
        ouvertes_.clear();
        // From now on, openUrl on http or https reaches ouvrirAdresse instead of a browser. Other
        // schemes are not caught.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "ouvrirAdresse");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "ouvrirAdresse");
    }
    // Removes the handlers and the variable, so the next test starts from the default address and
    // a real opener.
    void cleanup() {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        qunsetenv("TESSARON_ADRESSE_ACTUALITES");
    }

    // The first window notes day 0, so the check runs and DelaiVersion becomes today. That window
    // is destroyed at the end of the block. The second one, on the same folder, finds today noted,
    // and the server stays at one request.
    void uneFoisParJour() {
        ServeurHttp serveur;
        serveur.page = QByteArray::fromStdString(page("20240101", kVersionProgramme));
        qputenv("TESSARON_ADRESSE_ACTUALITES", serveur.Adresse().toEncoded());
        QTemporaryDir dossier;
        {
            TForm1 fenetre(DossierEssai(dossier, ini(0, "20240101")));
            QVERIFY(interrogerEtAttendre(fenetre));
            QCOMPARE(serveur.requetes, 1);
            QCOMPARE(serveur.chemin, QByteArray("/actualites.html"));
            QCOMPARE(serveur.agent, QByteArray("Mozilla/3.0 (compatible; Tessaron V 3.9.1.11)"));
            QCOMPARE(lireIni(dossier, "DelaiVersion"), std::to_string(aujourdhui()));
            const QStringList lignes = historique(fenetre);
            QCOMPARE(lignes.value(0), QStringLiteral(" Prêt"));
            // The check's line must come after " Prêt", which holds index 0.
            QVERIFY(lignes.indexOf(QStringLiteral(" Vérification de la version")) > 0);
            QCOMPARE(fenetre.TextePanneau(1), QStringLiteral(" Tessaron V 3.9.1.11"));
            QVERIFY(!fenetre.Actualites()->AvisMontre());
        }
        // Second démarrage le même jour : seulement "Prêt", aucune requête.
        TForm1 fenetre(DossierEssai(dossier, QByteArray()));
        QVERIFY(interrogerEtAttendre(fenetre));
        QCOMPARE(serveur.requetes, 1);
        QCOMPARE(historique(fenetre).value(0), QStringLiteral(" Prêt"));
        QVERIFY(fenetre.TextePanneau(1) != QStringLiteral(" Vérification de la version..."));
    }

    // Le jour noté décide seul : aujourd'hui ou un jour à venir (horloge reculée depuis) ne font
    // écrire que « Prêt » ; un jour passé, même très ancien ou absurde, relance la vérification.
    void jourNote_data() {
        // qint64, because the last row needs a value outside int. If today is N, decalage =
        // INT_MIN - N, and aujourdhui() + decalage written to the file gives INT_MIN exactly.
        QTest::addColumn<qint64>("decalage"); // jour noté moins aujourd'hui
        QTest::addColumn<bool>("requete");
        QTest::newRow("aujourd'hui") << qint64(0) << false;
        QTest::newRow("demain") << qint64(1) << false;
        QTest::newRow("hier") << qint64(-1) << true;
        QTest::newRow("le plus petit entier")
            << qint64(std::numeric_limits<int>::min()) - aujourdhui() << true;
    }
    // Without a window: the address is set directly and the noted day is written beforehand. The
    // last history entry is the same with or without a request. DelaiVersion becomes today only
    // after a request; a future day stays as it was written.
    void jourNote() {
        QFETCH(qint64, decalage);
        QFETCH(bool, requete);
        ServeurHttp serveur;
        serveur.page = QByteArray::fromStdString(page("20240101", kVersionProgramme));
        Montage m;
        m.verification->Adresse = serveur.Adresse();
        QVERIFY(m.fichier.EcrireTexte("Tessaron", "DelaiVersion", std::to_string(aujourdhui() + decalage)));
        QVERIFY(m.verifier());
        QCOMPARE(serveur.requetes, requete ? 1 : 0);
        QCOMPARE(m.ui.historique.back(), Chaine(1100));
        QCOMPARE(m.fichier.LireEntier("Tessaron", "DelaiVersion", 0),
                 requete ? aujourdhui() : static_cast<int>(aujourdhui() + decalage));
    }

    void avisSelonLaPage_data() {
        QTest::addColumn<QByteArray>("dateActualites");
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("avis"); // vide : pas d'avis
        QTest::newRow("nouvelles déjà vues, sans version")
            << QByteArray("20240105") << QByteArray::fromStdString(page("20240101", "")) << QString();
        QTest::newRow("même version")
            << QByteArray("20240101") << QByteArray::fromStdString(page("20240101", kVersionProgramme))
            << QString();
        QTest::newRow("version 3.10 après 3.9")
            << QByteArray("20240101") << QByteArray::fromStdString(page("20240101", "Tessaron V 3.10"))
            << QStringLiteral("nouvelle version Tessaron !");
        QTest::newRow("nouvelles plus récentes")
            << QByteArray("20240101") << QByteArray::fromStdString(page("20240301", kVersionProgramme))
            << QStringLiteral("du nouveau pour Tessaron !");
    }
    // Yesterday is noted, so exactly one check runs. Without a notice, the label keeps its plain
    // text and stays not underlined. With one, it turns red, underlined, with a pointing hand and
    // a tooltip.
    void avisSelonLaPage() {
        QFETCH(QByteArray, dateActualites);
        QFETCH(QByteArray, page);
        QFETCH(QString, avis);
        ServeurHttp serveur;
        serveur.page = page;
        qputenv("TESSARON_ADRESSE_ACTUALITES", serveur.Adresse().toEncoded());
        QTemporaryDir dossier;
        TForm1 fenetre(DossierEssai(dossier, ini(aujourdhui() - 1, dateActualites)));
        QVERIFY(interrogerEtAttendre(fenetre));
        QCOMPARE(serveur.requetes, 1);
        QLabel* etiquette = fenetre.Actualites()->Etiquette();
        QCOMPARE(fenetre.Actualites()->AvisMontre(), !avis.isEmpty());
        if (avis.isEmpty()) {
            QCOMPARE(etiquette->text(), QStringLiteral("Tessaron"));
            QVERIFY(!etiquette->font().underline());
            return;
        }
        QCOMPARE(etiquette->text(), avis);
        QCOMPARE(etiquette->palette().color(QPalette::WindowText), QColor(Qt::red));
        QVERIFY(etiquette->font().underline());
        QCOMPARE(etiquette->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(etiquette->toolTip(), QStringLiteral("Voir les nouvelles sur le site Internet Tessaron"));
    }

    // A link in the page is opened only if it is a web address. Otherwise the click is expected to
    // open the news page itself.
    void clicSurLAvis_data() {
        QTest::addColumn<QString>("lien");
        QTest::addColumn<bool>("lienOuvert"); // sinon, la page des actualités même
        QTest::newRow("page web") << QStringLiteral("/nouvelles.html") << true;
        QTest::newRow("fichier local refusé") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("script refusé") << QStringLiteral("javascript:alert(1)") << false;
    }
    void clicSurLAvis() {
        QFETCH(QString, lien);
        QFETCH(bool, lienOuvert);
        ServeurHttp serveur;
        // A path starting with '/' becomes an absolute URL on the test server. Any other value
        // goes into the page as it is.
        const QString adresseLien = lien.startsWith(u'/') ? serveur.Adresse(lien).toString() : lien;
        serveur.page = QByteArray::fromStdString(page("20240301", "", adresseLien.toStdString()));
        qputenv("TESSARON_ADRESSE_ACTUALITES", serveur.Adresse().toEncoded());
        QTemporaryDir dossier;
        {
            TForm1 fenetre(DossierEssai(dossier, ini(aujourdhui() - 1, "20240101")));
            // Shown and exposed, so that mouseClick reaches a visible label.
            fenetre.show();
            QVERIFY(QTest::qWaitForWindowExposed(&fenetre));
            QVERIFY(interrogerEtAttendre(fenetre));
            QVERIFY(fenetre.Actualites()->AvisMontre());
            QTest::mouseClick(fenetre.Actualites()->Etiquette(), Qt::LeftButton);
            // Exactly one URL opened: the link, or the news page when the link was refused.
            QCOMPARE(ouvertes_, QList<QUrl>{lienOuvert ? QUrl(adresseLien) : serveur.Adresse()});
            // The click notes the page's dateMaJ. The next check compares against it, which is why
            // the same page later gives no notice.
            QCOMPARE(lireIni(dossier, "DateActualites"), std::string("20240301"));
            QVERIFY(!QApplication::overrideCursor());
            // L'avis garde son texte et son allure.
            QCOMPARE(fenetre.Actualites()->Etiquette()->text(), QStringLiteral("du nouveau pour Tessaron !"));
        }
        // Vérification suivante (un autre jour) : la même page ne donne plus d'avis.
        FichierIni(dossier.filePath(QStringLiteral("Tessaron.ini")))
            .EcrireEntier("Tessaron", "DelaiVersion", aujourdhui() - 1);
        // DelaiVersion was set back to yesterday, so a second request is made (requetes 2), but
        // the noted 20240301 equals the page date.
        TForm1 fenetre(DossierEssai(dossier, QByteArray()));
        QVERIFY(interrogerEtAttendre(fenetre));
        QCOMPARE(serveur.requetes, 2);
        QVERIFY(!fenetre.Actualites()->AvisMontre());
        QCOMPARE(fenetre.Actualites()->Etiquette()->text(), QStringLiteral("Tessaron"));
    }

    // Two ways to get no request at all: VerifVersionDemar=0, or Ctrl held while the window is
    // built.
    void aucuneRequeteSansVerification_data() {
        QTest::addColumn<bool>("verifier");
        QTest::addColumn<bool>("ctrl");
        QTest::newRow("vérification coupée") << false << false;
        QTest::newRow("Ctrl tenu au démarrage") << true << true;
    }
    void aucuneRequeteSansVerification() {
        QFETCH(bool, verifier);
        QFETCH(bool, ctrl);
        ServeurHttp serveur;
        serveur.page = QByteArray::fromStdString(page("20240301", "Tessaron V 9"));
        qputenv("TESSARON_ADRESSE_ACTUALITES", serveur.Adresse().toEncoded());
        QTemporaryDir dossier;
        // La touche Ctrl est tenue (pour toute l'application) pendant la création de la fenêtre.
        QWidget temoin;
        temoin.show();
        QVERIFY(QTest::qWaitForWindowExposed(&temoin));
        // The key goes to a shown widget, so the application-wide modifier state reports Ctrl. The
        // next line checks that before TForm1 is built.
        if (ctrl) QTest::keyPress(temoin.windowHandle(), Qt::Key_Control, Qt::ControlModifier);
        QCOMPARE(bool(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier), ctrl);
        TForm1 fenetre(DossierEssai(dossier, ini(0, "20240101", verifier)));
        // Released right after construction: only the state at creation time can have prevented
        // the check.
        if (ctrl) QTest::keyRelease(temoin.windowHandle(), Qt::Key_Control);

        fenetre.Moteur().Button1Click();
        // Column 2 of the box row reading "Erreur" marks the end of the interrogation against the
        // closed port, the moment that would otherwise start a check.
        QTRY_COMPARE(fenetre.ListeBoites()->model()->index(0, 2).data().toString(), QStringLiteral("Erreur"));
        QVERIFY(!fenetre.Actualites()->EnCours());
        QVERIFY(!historique(fenetre).contains(QStringLiteral(" Vérification de la version")));
        // Still the "0" written by ini(0, ...): no day was noted either.
        QCOMPARE(lireIni(dossier, "DelaiVersion"), std::string("0"));
        // Une seconde interrogation non plus.
        fenetre.Moteur().Button1Click();
        QVERIFY(!fenetre.Actualites()->EnCours());
        // The page announces version 9 and would have given a notice; zero requests shows it was
        // never fetched.
        QCOMPARE(serveur.requetes, 0);
    }

    // Un serveur muet ou intarissable : la vérification finit sans bruit dans son délai et sans
    // lire plus que sa borne.
    void serveurMuetOuIntarissable_data() {
        // Passed as int, because the enum is not a registered type, and cast back in the test.
        QTest::addColumn<int>("maniere");
        QTest::newRow("muet") << int(ServeurHttp::Maniere::Muet);
        QTest::newRow("100 Mo annoncés") << int(ServeurHttp::Maniere::Deluge);
        QTest::newRow("100 Mo sans taille annoncée") << int(ServeurHttp::Maniere::DelugeSansTaille);
    }
    void serveurMuetOuIntarissable() {
        QFETCH(int, maniere);
        ServeurHttp serveur;
        serveur.maniere = static_cast<ServeurHttp::Maniere>(maniere);
        Montage m;
        m.verification->Adresse = serveur.Adresse();
        // 1500 ms for the whole exchange. The test allows 10 s in total, far below what a silent
        // server or a 100 MB body would take otherwise.
        m.verification->Limites.Delai = std::chrono::milliseconds(1500);
        QElapsedTimer chrono;
        chrono.start();
        QVERIFY(m.verifier());
        QVERIFY2(chrono.elapsed() < 10000, qPrintable(QString::number(chrono.elapsed())));
        QCOMPARE(serveur.requetes, 1);
        QVERIFY(!m.verification->EnCours());
        QVERIFY(!m.verification->AvisMontre());
        // Empty panel and no final history entry: the abandoned check leaves nothing visible.
        // envoyes under 32 MB then shows the client stopped reading long before the cap.
        QCOMPARE(m.ui.panneau1, std::string());
        QVERIFY(std::find(m.ui.historique.begin(), m.ui.historique.end(), Chaine(1100)) ==
                m.ui.historique.end());
        // Le déluge est coupé bien avant ses 100 Mo.
        QVERIFY2(serveur.envoyes < 32 * 1024 * 1024, qPrintable(QString::number(serveur.envoyes)));
        // Le jour est noté : pas de nouvel essai aujourd'hui.
        QCOMPARE(m.fichier.LireEntier("Tessaron", "DelaiVersion", 0), aujourdhui());
    }

    // HTTPS : le certificat du site est vérifié avec les autorités du programme.
    void httpsVerifieLeCertificat_data() {
        // The client trusts either the authority that signed the server certificate or an
        // unrelated one.
        QTest::addColumn<bool>("autoriteConnue");
        QTest::newRow("autorité connue") << true;
        QTest::newRow("autorité inconnue") << false;
    }
    void httpsVerifieLeCertificat() {
        QFETCH(bool, autoriteConnue);
        const std::optional<QSslConfiguration> tls = tlsServeur();
        if (!tls) QSKIP("serveurs de test non lancés (certificat de test absent)");
        // Points into the optional, which is declared earlier in the same scope and so outlives
        // serveur.
        ServeurHttp serveur(&*tls);
        serveur.page = QByteArray::fromStdString(page("20240301", ""));
        QSslConfiguration client = QSslConfiguration::defaultConfiguration();
        // The client insists on checking the server, using only the authority file chosen by the
        // row.
        client.setPeerVerifyMode(QSslSocket::VerifyPeer);
        QVERIFY(AjouterAutorites(client, autoriteConnue ? ServeursTest::FichierCa()
                                                        : ServeursTest::FichierAutreCa()));
        Montage m(client);
        m.verification->Adresse = serveur.Adresse();
        QVERIFY(m.verifier());
        QCOMPARE(m.verification->AvisMontre(), autoriteConnue);
        // With an unknown authority the handshake fails before any HTTP header is sent, so the
        // server counts nothing.
        QCOMPARE(serveur.requetes, autoriteConnue ? 1 : 0);
        QCOMPARE(m.etiquette.text(),
                 autoriteConnue ? QStringLiteral("du nouveau pour Tessaron !") : QStringLiteral("Tessaron"));
    }

    // La variable d'environnement ne remplace l'adresse que par une adresse web.
    void adresseDeLaPage() {
        // The variable is unset by init, so the built-in address is used.
        QCOMPARE(AdresseActualites(), QUrl(QStringLiteral("https://tessaron.example/actualites.html")));
        qputenv("TESSARON_ADRESSE_ACTUALITES", "http://127.0.0.1:8080/a.html");
        QCOMPARE(AdresseActualites(), QUrl(QStringLiteral("http://127.0.0.1:8080/a.html")));
        // A file URL in the variable is ignored, and the address falls back to the built-in one.
        qputenv("TESSARON_ADRESSE_ACTUALITES", "file:///etc/passwd");
        QCOMPARE(AdresseActualites(), QUrl(QStringLiteral("https://tessaron.example/actualites.html")));
    }
};

// Creates the application and runs the private slots. The moc include provides the meta-object for
// the Q_OBJECT class declared in this .cpp.
QTEST_MAIN(TestActualites)
#include "test_actualites.moc"
