/*
 * Startup helpers that run before the main window exists. A QApplication subclass catches
 * exceptions that escape event delivery, and startup messages are shown either in a modal box or,
 * under a test variable, written to stderr. An application-wide event filter announces modal
 * dialogs and can close them. Old language files are removed, with a detached restart after any
 * removal. The single-instance setting is read, and Qt's French translations are loaded. The
 * cleanup takes deletion and display as callbacks, so the caller decides how files are removed and
 * how messages appear.
 */
#include "Demarrage.h"

#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"
#include "donnees/FichierIni.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <QTranslator>
#include <QDialog>
#include <cstdio>
#include <exception>

namespace {

// Only the exact value "1" switches to stderr output; any other value, including an unset
// variable, keeps the modal box.
bool messagesAutomatiques() { return qEnvironmentVariable("TESSARON_MESSAGES_AUTOMATIQUES") == QLatin1String("1"); }

void montrerErreurInattendue(const QString& detail) {
    // The detail is converted to Windows-1252 bytes before being appended to the fixed prefix. An
    // empty detail, as with an unknown exception, leaves only the prefix.
    MessageDemarrage(Chaine(90304) + versCp1252(detail), true);
}

// Annonce chaque fenêtre modale dès qu'elle se montre, puis la ferme (sauf en simple annonce).
class FenetresAutomatiques : public QObject {
public:
    FenetresAutomatiques(bool fermer, QObject* parent) : QObject(parent), fermer_(fermer) {}

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override {
        auto* dialogue = qobject_cast<QDialog*>(objet);
        // The cast fails for non-dialog objects, so only modal dialogs being shown are matched;
        // every other event passes through untouched.
        if (evenement->type() == QEvent::Show && dialogue && dialogue->isModal()) {
            std::fprintf(stderr, "Fen\xC3\xAAtre : %s\n", dialogue->windowTitle().toUtf8().constData());
            std::fflush(stderr);
            if (fermer_)
                QTimer::singleShot(0, dialogue, [dialogue] {
                    if (dialogue->isVisible()) dialogue->reject();
                });
        }
        // The base result is returned, so the filter observes events and never consumes them.
        return QObject::eventFilter(objet, evenement);
    }

private:
    bool fermer_;
};

} // namespace

void InstallerFenetresAutomatiques(QApplication& application) {
    const QString mode = qEnvironmentVariable("TESSARON_FENETRES_AUTOMATIQUES");
    // "1" announces and closes, "annoncer" only announces, and any other value installs nothing.
    if (mode != QLatin1String("1") && mode != QLatin1String("annoncer")) return;
    application.installEventFilter(new FenetresAutomatiques(mode == QLatin1String("1"), &application));
}

ApplicationTessaron::ApplicationTessaron(int& argc, char** argv) : QApplication(argc, argv) {}

bool ApplicationTessaron::notify(QObject* destinataire, QEvent* evenement) {
    // Catching here keeps the event loop running after the error box. The event is then reported
    // as unhandled by returning false.
    try {
        return QApplication::notify(destinataire, evenement);
    } catch (const std::exception& exception) {
        montrerErreurInattendue(QString::fromLocal8Bit(exception.what()));
    } catch (...) {
        montrerErreurInattendue({});
    }
    return false;
}

void MessageDemarrage(const std::string& texte, bool erreur) {
    if (messagesAutomatiques()) {
        // Startup texts are Windows-1252 bytes, so they are converted to UTF-8 for the terminal.
        std::fprintf(stderr, "%s\n", cp1252VersUtf8(texte).c_str());
        std::fflush(stderr);
        return;
    }
    QMessageBox boite(erreur ? QMessageBox::Critical : QMessageBox::NoIcon, QStringLiteral("Tessaron"),
                      depuisCp1252(texte), QMessageBox::Ok);
    boite.exec();
}

IssueNettoyage NettoyerAnciensFichiers(const QDir& courant, const std::function<bool(const QString&)>& supprimer,
                                       const std::function<void(const std::string&)>& afficher) {
    bool supprime = false;
    // The order is fixed: if deleting Tessaron.FRA fails, Tessaron.ENU is not attempted.
    for (const char* nom : {"Tessaron.FRA", "Tessaron.ENU"}) {
        const QString chemin = courant.filePath(QString::fromLatin1(nom));
        if (!QFileInfo(chemin).isFile()) continue;
        if (!supprimer(chemin)) {
            afficher(Chaine(90300) + nom + Chaine(90301));
            return IssueNettoyage::Terminer;
        }
        supprime = true;
    }
    // If neither file exists, the function returns Continuer with no message. If only Tessaron.ENU
    // exists and is deleted, it shows the restart message and returns Relancer.
    if (!supprime) return IssueNettoyage::Continuer;
    afficher(Chaine(90302));
    return IssueNettoyage::Relancer;
}

bool RelancerProgramme() {
    // mid(1) drops the program path, which is the first argument, and passes the rest unchanged.
    // The result is false if the process could not be started.
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
}

bool LirePlusieursInstances(const DossierDonnees& dossier) {
    const FichierIni ini(dossier.fichierIni());
    return ini.LireBooleen("Tessaron", "PlusieursInstances", false);
}

QTranslator* ChargerTraductionsQt(QCoreApplication& application) {
    auto* traducteur = new QTranslator(&application);
    // Qt's configured translation folder is tried first, then a fixed system folder.
    const QStringList dossiers = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                  QStringLiteral("/usr/share/qt6/translations")};
    for (const QString& dossier : dossiers) {
        // If a file loads but installation fails, the next folder is still tried. If nothing
        // succeeds, the translator is deleted and nullptr is returned.
        if (traducteur->load(QStringLiteral("qtbase_fr"), dossier) && QCoreApplication::installTranslator(traducteur))
            return traducteur;
    }
    delete traducteur;
    return nullptr;
}
