/*
 * Works out the folder that holds the program's data and builds file paths inside it.
 * TrouverDossierDonnees strips the folder options from the arguments, then chooses the explicit
 * folder, else the executable's folder when its .ini is already there, else an XDG data folder,
 * and creates that folder; fichier then joins the folder, the base name and an extension.
 */
#include "DossierDonnees.h"

#include <QDir>
#include <QFileInfo>

QString DossierDonnees::fichier(const QString& extension) const {
    return dossier + u'/' + nomBase + extension;
}

namespace {

QString dossierXdg(const QString& nomBase) {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules require.
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + u'/' + nomBase;
}

// Copie portable : le fichier de paramètres est déjà à côté de l'exécutable.
bool copiePortable(const QFileInfo& executable, const QString& nomBase) {
    const QFileInfo ini(executable.absolutePath() + u'/' + nomBase + QStringLiteral(".ini"));
    return ini.isFile();
}

} // namespace

DossierDonnees TrouverDossierDonnees(const QStringList& arguments, const QString& cheminExecutable) {
    DossierDonnees resultat;
    const QFileInfo executable(cheminExecutable);
    resultat.nomBase = executable.completeBaseName().isEmpty() ? QStringLiteral("Tessaron")
                                                               : executable.completeBaseName();
    QString explicite;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--dossier") && i + 1 < arguments.size()) {
            // A trailing "--dossier" with no value fails this test and is kept in
            // argumentsRestants; when the option is repeated, the last one wins.
            explicite = arguments[++i];
        } else if (arguments[i].startsWith(QLatin1String("--dossier="))) {
            // 10 is the length of "--dossier=", so "--dossier=/tmp/x" gives "/tmp/x".
            explicite = arguments[i].mid(10);
        } else {
            resultat.argumentsRestants << arguments[i];
        }
    }
    if (!explicite.isEmpty()) {
        // A relative folder is resolved against the current working directory.
        resultat.dossier = QFileInfo(explicite).absoluteFilePath();
    } else if (copiePortable(executable, resultat.nomBase)) {
        resultat.dossier = executable.absolutePath();
    } else {
        resultat.dossier = dossierXdg(resultat.nomBase);
    }
    QDir().mkpath(resultat.dossier);
    return resultat;
}
