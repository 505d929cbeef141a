/*
 * Stores, reads and erases refresh tokens in the desktop secret service through QtKeychain jobs,
 * each run to completion by `executer`, which blocks in a local event loop until the job finishes
 * or the delay runs out. The job's outcome becomes an `EtatCoffre`: `Fait` on success, `Absent`
 * for a missing entry, otherwise `Indisponible` with the service's message in Windows-1252. The
 * functions taking `ReglagesOAuth` build on these. A failed write sets
 * `RafraichissementDansFichier`, and a rename erases the old entry only after the new one is
 * written.
 */
#include "CoffreJetons.h"

#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"

#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <qt6keychain/keychain.h>

namespace {

constexpr const char* kService = "Tessaron";

// Lance la tâche et attend sa fin ou l'échéance. Une tâche qui n'a pas fini à l'échéance est
// laissée à elle-même (elle se détruira en finissant) : son résultat est ignoré.
ResultatCoffre executer(QKeychain::Job* tache, int delaiMs,
                        const std::function<void(ResultatCoffre&)>& lire = {}) {
    // Auto-delete is off so the job still exists when `error()` and the read callback run after
    // the loop.
    tache->setAutoDelete(false);
    // With the fallback off, a missing secret service is reported as an error instead of the token
    // being kept elsewhere.
    tache->setInsecureFallback(false);
    QEventLoop boucle;
    bool fini = false;
    // Connected with `boucle` as context, so the connection disappears with `boucle` when this
    // function returns, even if the job finishes later.
    QObject::connect(tache, &QKeychain::Job::finished, &boucle, [&] {
        fini = true;
        boucle.quit();
    });
    // Ends `exec()` at the deadline even if the job never signals `finished`.
    QTimer::singleShot(delaiMs, &boucle, &QEventLoop::quit);
    tache->start();
    // A job that finished during `start()` has already set `fini`; entering the loop then would
    // wait until the deadline.
    if (!fini) boucle.exec();
    ResultatCoffre resultat;
    if (!fini) {
        // From here the job deletes itself when it eventually finishes.
        tache->setAutoDelete(true);
        resultat.erreur = Chaine(91019);
        return resultat;
    }
    switch (tache->error()) {
    case QKeychain::NoError:
        resultat.etat = EtatCoffre::Fait;
        if (lire) lire(resultat);
        break;
    case QKeychain::EntryNotFound:
        resultat.etat = EtatCoffre::Absent;
        break;
    default:
        // The service message is cut to 300 UTF-16 characters before conversion.
        resultat.erreur = utf8VersCp1252(tache->errorString().left(300).toStdString());
        break;
    }
    tache->deleteLater();
    return resultat;
}

} // namespace

// For example, section "Boîte" gives the key "boite:Boîte" in UTF-8 bytes.
std::string EntreeCoffreBoite(const std::string& section) {
    return "boite:" + cp1252VersUtf8(section);
}

std::string EntreeCoffreSmtp() {
    return "smtp";
}

ResultatCoffre LireJetonCoffre(const std::string& entree, int delaiMs) {
    auto* tache = new QKeychain::ReadPasswordJob(QString::fromLatin1(kService));
    tache->setKey(QString::fromStdString(entree));
    // Called only on `NoError`; `tache` is still alive then because auto-delete is off.
    return executer(tache, delaiMs,
                    [tache](ResultatCoffre& r) { r.jeton = tache->textData().toStdString(); });
}

ResultatCoffre EcrireJetonCoffre(const std::string& entree, const std::string& jeton, int delaiMs) {
    auto* tache = new QKeychain::WritePasswordJob(QString::fromLatin1(kService));
    tache->setKey(QString::fromStdString(entree));
    tache->setTextData(QString::fromStdString(jeton));
    return executer(tache, delaiMs);
}

ResultatCoffre EffacerJetonCoffre(const std::string& entree, int delaiMs) {
    auto* tache = new QKeychain::DeletePasswordJob(QString::fromLatin1(kService));
    tache->setKey(QString::fromStdString(entree));
    return executer(tache, delaiMs);
}

bool GarderRafraichissement(ReglagesOAuth& reglages, const std::string& entree) {
    if (reglages.Rafraichissement.empty()) {
        // The erase result is ignored: an absent entry and a failing service both leave nothing to
        // keep.
        EffacerJetonCoffre(entree);
        reglages.RafraichissementDansFichier = false;
        return true;
    }
    const ResultatCoffre resultat = EcrireJetonCoffre(entree, reglages.Rafraichissement);
    // `Absent` and `Indisponible` both leave the token to be written to the file.
    reglages.RafraichissementDansFichier = resultat.etat != EtatCoffre::Fait;
    return !reglages.RafraichissementDansFichier;
}

void RenommerJetonCoffre(ReglagesOAuth& reglages, const std::string& ancienne, const std::string& nouvelle) {
    if (!reglages.Actif || reglages.RafraichissementDansFichier || ancienne == nouvelle) return;
    // The token may not be in memory yet; it is first read from the old entry.
    if (reglages.Rafraichissement.empty()) RetrouverRafraichissement(reglages, ancienne);
    if (reglages.Rafraichissement.empty()) return;
    // When the write fails, the old entry is kept and the token goes to the file.
    if (GarderRafraichissement(reglages, nouvelle)) EffacerJetonCoffre(ancienne);
}

void OublierJetonCoffre(const ReglagesOAuth& reglages, const std::string& entree) {
    if (reglages.Actif && !reglages.RafraichissementDansFichier) EffacerJetonCoffre(entree);
}

void RetrouverRafraichissement(ReglagesOAuth& reglages, const std::string& entree) {
    if (!reglages.Actif || reglages.RafraichissementDansFichier) return;
    const ResultatCoffre resultat = LireJetonCoffre(entree);
    // On `Absent` or `Indisponible`, the token in the settings stays as it was.
    if (resultat.etat == EtatCoffre::Fait) reglages.Rafraichissement = resultat.jeton;
}
