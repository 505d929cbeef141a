#include "Restauration.h"

#include "Chaines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <array>
#include <unistd.h>

namespace {

constexpr int kExtensionTemporaire = 9501;
constexpr int kRestaurationReussie = 9502;
constexpr int kRestaurationEchouee = 9503;
constexpr int kProblemeRestauration = 9504;
constexpr int kFichierGardeIci = 90551;
constexpr int kAvantNouvelleRestauration = 90552;

constexpr std::array<const char*, kNbOngletsRestauration> kExtensions{".ini", ".rej", ".rjs", ".rjd"};

// Numéro n du nom `prefixe`n (décimal sans zéro de tête, de 1 à plafond) ; 0 pour un autre nom.
int numeroCopie(const QString& nom, const QString& prefixe, int plafond) {
    if (!nom.startsWith(prefixe) || nom.size() == prefixe.size()) return 0;
    const QStringView suffixe = QStringView(nom).mid(prefixe.size());
    const bool chiffres =
        std::all_of(suffixe.begin(), suffixe.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!chiffres || suffixe[0] == u'0') return 0;
    bool lu = false;
    const int n = suffixe.toInt(&lu);
    return lu && n <= plafond ? n : 0;
}

QString dateEcriture(const QFileInfo& info) {
    return QLocale::c().toString(info.lastModified(), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// Les copies d'un onglet parmi les noms du dossier des copies, par numéro croissant.
std::vector<VersionSauvegardee> versionsOnglet(const DossierDonnees& dossier, const QStringList& noms,
                                               int onglet, int nbFicSauv) {
    const QString prefixe = dossier.nomBase + ExtensionRestauration(onglet);
    const QDir sauv(DossierSauvegarde(dossier.dossier));
    std::vector<VersionSauvegardee> versions;
    for (const QString& nom : noms) {
        const int n = numeroCopie(nom, prefixe, nbFicSauv);
        if (n == 0) continue;
        const QFileInfo info(sauv.filePath(nom));
        versions.push_back({onglet, n, info.filePath(), QStringLiteral("sauv/") + nom, dateEcriture(info)});
    }
    std::sort(versions.begin(), versions.end(),
              [](const VersionSauvegardee& a, const VersionSauvegardee& b) { return a.Numero < b.Numero; });
    return versions;
}

// Un renommage fait, que la remise en place défait.
struct Deplacement {
    QString de;
    QString vers;
};

bool deplacer(const Renommage& renommer, const QString& de, const QString& vers,
              std::vector<Deplacement>& faits) {
    if (!renommer(de, vers)) return false;
    faits.push_back({de, vers});
    return true;
}

// Les trois renommages ; le premier et le dernier n'ont pas lieu sans fichier en service.
bool mettreEnService(const Renommage& renommer, const QString& version, const QString& enService,
                     const QString& temporaire, std::vector<Deplacement>& faits) {
    const bool present = CheminExiste(enService);
    if (present && !deplacer(renommer, enService, temporaire, faits)) return false;
    if (!deplacer(renommer, version, enService, faits)) return false;
    return !present || deplacer(renommer, temporaire, version, faits);
}

// Défait les renommages du dernier au premier et s'arrête au premier qui échoue : les
// suivants trouveraient leur nom d'origine encore pris. Vrai quand tout est revenu en place.
bool remettreEnPlace(const Renommage& renommer, const std::vector<Deplacement>& faits) {
    try {
        for (auto d = faits.rbegin(); d != faits.rend(); ++d)
            if (!renommer(d->vers, d->de)) return false;
        return true;
    } catch (...) {
        return false;
    }
}

// Le message d'échec, suivi de l'endroit où est resté l'ancien fichier en service quand la
// remise en place a échoué : il est toujours sous le nom temporaire.
QString texteEchec(int message, bool remisEnPlace, const QString& temporaire) {
    QString texte = ChaineQ(message);
    if (!remisEnPlace)
        texte += ChaineQ(kFichierGardeIci) + QDir::toNativeSeparators(temporaire) +
                 ChaineQ(kAvantNouvelleRestauration);
    return texte;
}

} // namespace

QString ExtensionRestauration(int onglet) {
    if (onglet < 0 || onglet >= kNbOngletsRestauration) return {};
    return QString::fromLatin1(kExtensions[static_cast<std::size_t>(onglet)]);
}

std::vector<VersionSauvegardee> ListerVersions(const DossierDonnees& dossier, int nbFicSauv) {
    std::vector<VersionSauvegardee> versions;
    if (nbFicSauv < 1) return versions;
    const QStringList noms = QDir(DossierSauvegarde(dossier.dossier)).entryList(QDir::Files | QDir::Hidden);
    for (int onglet = 0; onglet < kNbOngletsRestauration; ++onglet) {
        std::vector<VersionSauvegardee> tri = versionsOnglet(dossier, noms, onglet, nbFicSauv);
        versions.insert(versions.end(), tri.begin(), tri.end());
    }
    return versions;
}

ResultatRestauration RestaurerVersion(const DossierDonnees& dossier, const VersionSauvegardee& version,
                                      const Renommage& renommer) {
    const QString temporaire = dossier.fichier(ChaineQ(kExtensionTemporaire));
    std::vector<Deplacement> faits;
    try {
        faits.reserve(3); // noter un renommage fait ne doit pas pouvoir échouer
        const QString extension = ExtensionRestauration(version.Onglet);
        if (extension.isEmpty()) return {IssueRestauration::Echec, ChaineQ(kRestaurationEchouee)};
        const QString enService = dossier.fichier(extension);
        // Un temporaire laissé par une opération d'avant : son échec éventuel est sans suite,
        // le renommage vers ce nom échouera alors sans rien écraser.
        if (CheminExiste(temporaire)) ::unlink(QFile::encodeName(temporaire).constData());
        if (mettreEnService(renommer, version.Chemin, enService, temporaire, faits))
            return {IssueRestauration::Reussie, ChaineQ(kRestaurationReussie)};
        return {IssueRestauration::Echec,
                texteEchec(kRestaurationEchouee, remettreEnPlace(renommer, faits), temporaire)};
    } catch (...) {
        return {IssueRestauration::Probleme,
                texteEchec(kProblemeRestauration, remettreEnPlace(renommer, faits), temporaire)};
    }
}
