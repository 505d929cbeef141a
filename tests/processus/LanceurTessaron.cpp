/*
 * Test fixture that runs the real program as child processes against a temporary data directory
 * and work directory. SetUp creates both directories and stamps the current version into the
 * settings file before any launch. Lancer starts each copy with a fixed environment and records
 * its QProcess and its log file at the same index in copies_ and journaux_; Erreurs finds a copy's
 * log through that shared index. TearDown kills every copy still running, plus any PIDs registered
 * through Suivre. Lock helpers read the PID in the single-instance lock file and accept it only
 * while /proc shows that process alive.
 */
#include "LanceurTessaron.h"

#include "donnees/FichierIni.h"
#include "moteur/contexte/EtatProgramme.h"

#include <QDir>
#include <QFile>
#include <csignal>

// The state letter is read two characters after the last ')', because the process name can itself
// contain spaces and ')'. For example, "42 (a) b) S …" gives 'S'. Z (zombie) and X (dead) count as
// not alive, as does a missing /proc entry or a PID of zero or less.
bool ProcessusVivant(qint64 pid) {
    if (pid <= 0) return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    // "pid (nom) état ..." : l'état suit la dernière parenthèse.
    const QByteArray ligne = stat.readAll();
    const qsizetype fin = ligne.lastIndexOf(')');
    return fin >= 0 && fin + 2 < ligne.size() && ligne[fin + 2] != 'Z' && ligne[fin + 2] != 'X';
}

void LanceurTessaron::SetUp() {
    ASSERT_TRUE(racine_.isValid());
    ASSERT_TRUE(QDir(racine_.path()).mkpath(QStringLiteral("donnees")));
    ASSERT_TRUE(QDir(racine_.path()).mkpath(QStringLiteral("travail")));
    // La version courante : pas de premier lancement (notice, éditeur de boîte).
    FichierIni ini(Donnees(QStringLiteral("Tessaron.ini")));
    ASSERT_TRUE(ini.EcrireTexte("Tessaron", "Version", kVersionProgramme));
}

void LanceurTessaron::TearDown() {
    // Copies that already stopped are skipped; any others are killed and given up to 10 s to
    // finish.
    for (auto& copie : copies_) {
        if (copie->state() == QProcess::NotRunning) continue;
        copie->kill();
        copie->waitForFinished(10000);
    }
    // Detached PIDs are not children of this process, so they are polled through /proc until gone.
    // A zombie counts as gone.
    for (qint64 pid : detaches_) {
        if (ProcessusVivant(pid)) ::kill(static_cast<pid_t>(pid), SIGKILL);
        EXPECT_TRUE(Attendre([pid] { return !ProcessusVivant(pid); }, 10000)) << "copie " << pid << " toujours là";
    }
}

QProcess& LanceurTessaron::Lancer(const QStringList& argumentsPlus, const QStringList& environnementPlus) {
    auto copie = std::make_unique<QProcess>();
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    environnement.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environnement.insert(QStringLiteral("TESSARON_MESSAGES_AUTOMATIQUES"), QStringLiteral("1"));
    // Ni carte son ni réseau : aucun pilote de son, et la page des actualités sur un port fermé.
    environnement.insert(QStringLiteral("CANBERRA_DRIVER"), QStringLiteral("aucun"));
    environnement.insert(QStringLiteral("TESSARON_ADRESSE_ACTUALITES"),
                         QStringLiteral("http://127.0.0.1:9/actualites.html"));
    // The name is the text before the first '=' and the value is everything after it, so "A=b=c"
    // gives A with value "b=c". An entry with no '=' gets an empty value.
    for (const QString& variable : environnementPlus)
        environnement.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    copie->setProcessEnvironment(environnement);
    copie->setWorkingDirectory(Travail());
    // Sorties dans des fichiers : un tuyau plein ne bloque jamais la copie.
    const QString journal = racine_.filePath(QStringLiteral("sortie-%1.txt").arg(copies_.size()));
    copie->setStandardOutputFile(journal);
    copie->setStandardErrorFile(journal);
    copie->setStandardInputFile(QProcess::nullDevice());
    copie->start(QStringLiteral(TESSARON_EXECUTABLE), QStringList{QStringLiteral("--dossier"), Donnees()} + argumentsPlus);
    // EXPECT rather than ASSERT lets the process still be stored below, so TearDown can clean it
    // up.
    EXPECT_TRUE(copie->waitForStarted(10000)) << copie->errorString().toStdString();
    // copies_ and journaux_ are pushed together, so index i in one always matches index i in the
    // other.
    copies_.push_back(std::move(copie));
    journaux_.push_back(journal);
    return *copies_.back();
}

bool LanceurTessaron::AttendreFin(QProcess& copie, int millisecondes) {
    return Attendre([&copie] { return copie.state() == QProcess::NotRunning; }, millisecondes);
}

QString LanceurTessaron::Erreurs(const QProcess& copie) const {
    for (std::size_t i = 0; i < copies_.size(); ++i) {
        // Copies are matched by address; a QProcess not started through Lancer yields an empty
        // string.
        if (copies_[i].get() != &copie) continue;
        QFile journal(journaux_[i]);
        return journal.open(QIODevice::ReadOnly) ? QString::fromUtf8(journal.readAll()) : QString();
    }
    return {};
}

QString LanceurTessaron::Donnees(const QString& nom) const {
    // An empty name yields the directory itself, with no trailing slash.
    return racine_.filePath(QStringLiteral("donnees")) + (nom.isEmpty() ? QString() : u'/' + nom);
}

QString LanceurTessaron::Travail(const QString& nom) const {
    return racine_.filePath(QStringLiteral("travail")) + (nom.isEmpty() ? QString() : u'/' + nom);
}

qint64 LanceurTessaron::PidVerrou() const {
    QFile verrou(Donnees(QStringLiteral("Tessaron.verrou")));
    if (!verrou.open(QIODevice::ReadOnly)) return 0;
    bool ok = false;
    // Only the first line of the lock is parsed; an unreadable number or a dead process gives 0.
    const qint64 pid = verrou.readLine().trimmed().toLongLong(&ok);
    return ok && ProcessusVivant(pid) ? pid : 0;
}

qint64 LanceurTessaron::AttendreVerrou(int millisecondes) const {
    qint64 pid = 0;
    // The lambda stores each reading in pid as a side effect, so pid holds the last reading, which
    // is 0 on timeout.
    Attendre([&] { return (pid = PidVerrou()) != 0; }, millisecondes);
    return pid;
}

QStringList LanceurTessaron::LignesIni() const {
    QFile ini(Donnees(QStringLiteral("Tessaron.ini")));
    if (!ini.open(QIODevice::ReadOnly)) return {};
    // The file is read as Latin-1, split on '\n', and then has the '\r' of each CRLF line removed.
    // A final newline leaves one empty last entry.
    QStringList lignes = QString::fromLatin1(ini.readAll()).split(u'\n');
    for (QString& ligne : lignes) {
        if (ligne.endsWith(u'\r')) ligne.chop(1);
    }
    return lignes;
}
