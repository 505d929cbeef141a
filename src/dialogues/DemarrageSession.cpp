/*
 * Builds and maintains the session autostart entry. PourCeProgramme gathers the file path and the
 * command, Contenu renders the entry text, Activer writes it only when the file differs, and
 * Retirer deletes it. Each Exec argument is quoted first by argumentExec, then the whole line goes
 * through the same value escaping as the other keys, in that order.
 */
#include "DemarrageSession.h"

#include "donnees/Chaines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>

namespace {

// L'icône installée avec le programme (thème hicolor).
constexpr const char* kIconeBureau = "example.tessaron.Tessaron";
constexpr const char* kOptionReduit = "--reduit";

// Caractères qu'un argument de la clé Exec ne peut porter qu'entre guillemets.
bool reserve(QChar c) {
    // Any of these characters forces the argument into double quotes.
    return QStringView(u" \t\n\"'\\><~|&;$*?#()`").contains(c);
}

QString argumentExec(const QString& argument) {
    QString texte = argument;
    // Percent is doubled before anything else, inside quotes or not, so a literal % is never read
    // as a field code.
    texte.replace(u'%', QStringLiteral("%%"));
    // An empty argument still gets quotes, giving "" so that it stays a separate argument.
    if (!texte.isEmpty() && std::none_of(texte.begin(), texte.end(), reserve)) return texte;
    QString entre;
    for (QChar c : texte) {
        // Inside double quotes only these four characters take a backslash: the argument a"b
        // becomes "a\"b".
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') entre += u'\\';
        entre += c;
    }
    return u'"' + entre + u'"';
}

// Échappements d'une valeur de fichier de bureau.
QString valeurCle(const QString& texte) {
    // Backslashes and the three control characters become two-character sequences, so the value
    // stays on one line of the file.
    QString resultat;
    for (QChar c : texte) {
        switch (c.unicode()) {
        case u'\\':
            resultat += QStringLiteral("\\\\");
            break;
        case u'\n':
            resultat += QStringLiteral("\\n");
            break;
        case u'\t':
            resultat += QStringLiteral("\\t");
            break;
        case u'\r':
            resultat += QStringLiteral("\\r");
            break;
        default:
            resultat += c;
        }
    }
    return resultat;
}

// Le dossier des données donné par --dossier DIR ou --dossier=DIR, en chemin absolu ; vide sans l'option.
QString dossierExplicite(const QStringList& arguments) {
    QString dossier;
    // Starts at 1 to skip the program name; a later --dossier overrides an earlier one, and a
    // trailing --dossier with no value is ignored.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--dossier") && i + 1 < arguments.size())
            dossier = arguments[++i];
        else if (arguments[i].startsWith(QLatin1String("--dossier=")))
            dossier = arguments[i].mid(10);
    }
    // Made absolute now, so the entry does not depend on the directory it is launched from.
    return dossier.isEmpty() ? QString() : QFileInfo(dossier).absoluteFilePath();
}

} // namespace

QString LigneExec(const QStringList& commande) {
    QStringList morceaux;
    for (const QString& argument : commande)
        morceaux << argumentExec(argument);
    // Escaping runs after quoting, so the backslashes added by argumentExec are doubled again: an
    // argument a\b is written as "a\\\\b" in the file.
    return valeurCle(morceaux.join(u' '));
}

DemarrageSession DemarrageSession::PourCeProgramme(const QStringList& arguments, const QString& executable) {
    DemarrageSession d;
    // GenericConfigLocation is $XDG_CONFIG_HOME, by default ~/.config.
    d.Fichier = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                QStringLiteral("/autostart/Tessaron.desktop");
    d.Commande << QFileInfo(executable).absoluteFilePath();
    const QString dossier = dossierExplicite(arguments);
    if (!dossier.isEmpty()) d.Commande << QStringLiteral("--dossier") << dossier;
    // --reduit always comes last, after the optional data folder.
    d.Commande << QString::fromLatin1(kOptionReduit);
    return d;
}

bool DemarrageSession::Actif() const {
    return QFileInfo::exists(Fichier);
}

QByteArray DemarrageSession::Contenu() const {
    // The comment text and the Exec line are both escaped as key values; the other keys are fixed.
    const QString texte = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Tessaron\n") +
                          QStringLiteral("Comment=") + valeurCle(ChaineQ(90907)) + u'\n' +
                          QStringLiteral("Exec=") + LigneExec(Commande) + u'\n' + QStringLiteral("Icon=") +
                          QString::fromLatin1(kIconeBureau) + u'\n' +
                          QStringLiteral("Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n");
    return texte.toUtf8();
}

bool DemarrageSession::Activer() const {
    const QByteArray contenu = Contenu();
    // Seul un fichier ordinaire de la bonne taille est relu (jamais un tube qui bloquerait).
    const QFileInfo info(Fichier);
    // Identical content returns true without writing, so repeated calls leave the file and its
    // date untouched.
    if (info.isFile() && info.size() == contenu.size()) {
        QFile existant(Fichier);
        if (existant.open(QIODevice::ReadOnly) && existant.readAll() == contenu) return true;
    }
    // Creates the autostart folder when it is missing.
    if (!QDir().mkpath(QFileInfo(Fichier).absolutePath())) return false;
    QSaveFile fichier(Fichier);
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed
    // write leaves any earlier entry in place.
    return fichier.open(QIODevice::WriteOnly) && fichier.write(contenu) == contenu.size() && fichier.commit();
}

bool DemarrageSession::Retirer() const {
    // An entry that is already absent counts as removed.
    return !QFileInfo::exists(Fichier) || QFile::remove(Fichier);
}
