// Boîte « A propos » et notice du premier lancement, hors écran : version et date en français,
// liens qui ouvrent leur cible puis ferment la boîte, survol, dossier des données montré.
#include "dialogues/Logo.h"
#include "dialogues/Tessaron4.h"
#include "dialogues/Tessarondemarrtf.h"
#include "moteur/contexte/EtatProgramme.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <functional>

namespace {

const QColor kBleu(0, 0, 255);
const QColor kMagenta(255, 0, 255);

QColor couleur(const QWidget* w) {
    return w->palette().color(QPalette::WindowText);
}

template <typename T> T* controle(const QWidget& boite, const char* nom) {
    T* trouve = boite.findChild<T*>(QString::fromLatin1(nom));
    if (!trouve) QTest::qFail(nom, __FILE__, __LINE__);
    return trouve;
}

// Montre la boîte modale et exécute `action` une fois la boucle modale lancée ; une garde la
// ferme si l'action ne l'a pas fait, pour que l'essai ne reste pas bloqué.
int executer(QDialog& boite, std::function<void()> action) {
    QTimer::singleShot(0, &boite, std::move(action));
    QTimer garde;
    garde.setSingleShot(true);
    QObject::connect(&garde, &QTimer::timeout, &boite, [&boite] {
        QTest::qFail("la boîte est restée ouverte", __FILE__, __LINE__);
        boite.done(-1);
    });
    garde.start(20000);
    return boite.exec();
}

// Amène la souris sur le contrôle en passant par la fenêtre, comme le ferait le bureau : le
// contrôle quitté reçoit sa sortie, le nouveau son entrée.
void survoler(QDialog& boite, const QWidget* controle) {
    QTest::mouseMove(boite.windowHandle(), controle->mapTo(&boite, controle->rect().center()));
}

// Les cibles des liens de la notice.
QStringList liensDe(const QTextBrowser* texte) {
    QStringList liens;
    for (QTextBlock bloc = texte->document()->begin(); bloc.isValid(); bloc = bloc.next())
        for (auto it = bloc.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor()) liens << it.fragment().charFormat().anchorHref();
    return liens;
}

} // namespace

class TestApropos : public QObject {
    Q_OBJECT

private slots:
    void versionEtDateEnFrancais() {
        // Des noms de mois français même quand la langue par défaut est autre.
        const QLocale avant;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        TApropos boite(QStringLiteral("/tmp/donnees"));
        QLocale::setDefault(avant);

        QCOMPARE(controle<QLabel>(boite, "LabelVersion")->text(), QStringLiteral("Tessaron V 3.9.1.11"));
        QVERIFY(controle<QLabel>(boite, "Label2")->text().endsWith(QStringLiteral(" - 13 octobre 2012")));
        QVERIFY(controle<QLabel>(boite, "Label2")->text().size() >
                QStringLiteral(" - 13 octobre 2012").size());
        QVERIFY(controle<QLabel>(boite, "Label7")->isHidden());
        QVERIFY(!controle<QLabel>(boite, "Image1")->pixmap().isNull());
    }

    void liens_data() {
        QTest::addColumn<QString>("controle");
        QTest::addColumn<QUrl>("cible"); // vide : rien ne s'ouvre, la boîte reste ouverte
        QTest::newRow("site") << "Label3" << QUrl(QString::fromLatin1(kAdresseSite));
        QTest::newRow("forum") << "Label6" << QUrl(QString::fromLatin1(kAdresseForum));
        QTest::newRow("don") << "BitBtn1" << AdresseDon();
        QTest::newRow("abonnement désactivé") << "Label4" << QUrl();
    }

    void liens() {
        QFETCH(QString, controle);
        QFETCH(QUrl, cible);
        TApropos boite(QStringLiteral("/tmp/donnees"));
        QList<QUrl> ouverts;
        boite.OuvrirLien = [&ouverts](const QUrl& url) { ouverts << url; };
        bool resteOuverte = false;

        const int resultat = executer(boite, [&] {
            QWidget* lien = boite.findChild<QWidget*>(controle);
            QVERIFY(lien);
            QTest::mouseClick(lien, Qt::LeftButton);
            resteOuverte = boite.isVisible();
            if (resteOuverte) boite.reject();
        });

        QCOMPARE(resteOuverte, cible.isEmpty());
        QCOMPARE(ouverts, cible.isEmpty() ? QList<QUrl>{} : QList<QUrl>{cible});
        QCOMPARE(resultat, int(cible.isEmpty() ? QDialog::Rejected : QDialog::Accepted));
        QVERIFY(!boite.isVisible());
    }

    void adressesDuProduit() {
        // Toutes les cibles sont sur le site du produit, en https.
        for (const QUrl& url :
             {QUrl(QString::fromLatin1(kAdresseForum)), QUrl(QString::fromLatin1(kAdresseManuel)),
              QUrl(QString::fromLatin1(kAdresseAide)), AdresseDon()}) {
            QVERIFY2(url.isValid(), qPrintable(url.toString()));
            QVERIFY2(url.toString().startsWith(QString::fromLatin1(kAdresseSite)),
                     qPrintable(url.toString()));
        }
        QCOMPARE(QUrl(QString::fromLatin1(kAdresseSite)).scheme(), QStringLiteral("https"));
    }

    void fermerEtEchapNOuvrentRien() {
        for (const bool parEchap : {false, true}) {
            TApropos boite(QStringLiteral("/tmp/donnees"));
            int ouverts = 0;
            boite.OuvrirLien = [&ouverts](const QUrl&) { ++ouverts; };
            const int resultat = executer(boite, [&] {
                auto* fermer = controle<QPushButton>(boite, "Button1");
                QVERIFY(fermer->isDefault());
                if (parEchap)
                    QTest::keyClick(&boite, Qt::Key_Escape);
                else
                    QTest::mouseClick(fermer, Qt::LeftButton);
            });
            QCOMPARE(resultat, int(QDialog::Rejected));
            QCOMPARE(ouverts, 0);
        }
    }

    void survolEnMagenta() {
        TApropos boite(QStringLiteral("/tmp/donnees"));
        boite.OuvrirLien = [](const QUrl&) {};
        QLabel* site = controle<QLabel>(boite, "Label3");
        QLabel* forum = controle<QLabel>(boite, "Label6");

        const int resultat = executer(boite, [&] {
            QCOMPARE(couleur(site), kBleu);
            QCOMPARE(site->cursor().shape(), Qt::PointingHandCursor);
            QVERIFY(site->font().underline());
            survoler(boite, site);
            QTRY_COMPARE(couleur(site), kMagenta);
            QCOMPARE(couleur(forum), kBleu);
            // Passer au lien suivant : le premier redevient bleu.
            survoler(boite, forum);
            QTRY_COMPARE(couleur(forum), kMagenta);
            QTRY_COMPARE(couleur(site), kBleu);
            QTest::mouseClick(forum, Qt::LeftButton);
        });
        QCOMPARE(resultat, int(QDialog::Accepted));

        // La boîte est réutilisée : à la réouverture, le lien cliqué n'est plus magenta.
        executer(boite, [&] {
            QCOMPARE(couleur(forum), kBleu);
            boite.reject();
        });
    }

    void dossierMontreSelectionnable() {
        const QString dossier = QStringLiteral("/home/léa/.local/share/Tessaron");
        TApropos boite(dossier);
        auto* champ = controle<QLineEdit>(boite, "EditDossier");
        QCOMPARE(champ->text(), dossier);
        QVERIFY(champ->isReadOnly());
    }

    void noticeMontreLeDossierReel() {
        // Un dossier dont le nom ressemble à du HTML reste un texte.
        QTemporaryDir dossier(QDir::tempPath() + QStringLiteral("/notice <b>&amp; été-XXXXXX"));
        QVERIFY(dossier.isValid());
        TPremierLancement notice(dossier.path());
        QCOMPARE(notice.windowTitle(), QStringLiteral("Avant d'utiliser Tessaron"));

        const QString texte = notice.Texte()->toPlainText();
        QVERIFY2(texte.contains(QDir::toNativeSeparators(dossier.path())), qPrintable(texte));
        QVERIFY(!texte.contains(QStringLiteral("DOSSIER_DONNEES")));
        QVERIFY(!notice.Texte()->toHtml().contains(QStringLiteral("DOSSIER_DONNEES")));
        QVERIFY(liensDe(notice.Texte())
                    .contains(QUrl::fromLocalFile(dossier.path()).toString(QUrl::FullyEncoded)));
        // Les fichiers du dossier sont nommés.
        for (const char* fichier :
             {"Tessaron.ini", "Tessaron.rej", "Tessaron.rjs", "Tessaron.rjd", "Tessaron.his"})
            QVERIFY2(texte.contains(QString::fromLatin1(fichier)), fichier);

        const int resultat = executer(notice, [] {
            QWidget* modale = QApplication::activeModalWidget();
            QVERIFY(modale);
            modale->close();
        });
        QCOMPARE(resultat, int(QDialog::Rejected));
    }

    void logoAuxTaillesDeLaFenetre() {
        for (const int taille : {48, 96}) {
            const QImage image = LogoTessaron(taille).toImage();
            QCOMPARE(image.size(), QSize(taille, taille));
            // Coins transparents, centre dessiné.
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
            QCOMPARE(qAlpha(image.pixel(taille / 2, taille / 2)), 255);
        }
        QVERIFY(LogoTessaron(0).isNull());
    }
};

QTEST_MAIN(TestApropos)
#include "test_apropos.moc"
