#include "ListesParDefaut.h"

#include "FichiersListes.h"

#include <QFile>

// Les ressources d'une bibliothèque statique doivent être enregistrées à la main.
static void enregistrerRessources() {
    Q_INIT_RESOURCE(ressources);
}

namespace {

// Crée `destination` (jamais par-dessus un fichier présent) avec le contenu de la ressource.
// Vrai quand le fichier a été écrit en entier ; sinon rien n'est laissé derrière.
bool copierSansEcraser(const QString& ressource, const QString& destination) {
    QFile source(ressource);
    if (!source.open(QIODevice::ReadOnly)) return false;
    const QByteArray contenu = source.readAll();

    QFile cible(destination);
    if (!cible.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
    const bool complet = cible.write(contenu) == contenu.size() && cible.flush();
    cible.close();
    // Le fichier a été créé ici même : le retirer ne touche rien qui appartienne à l'utilisateur.
    if (!complet || cible.error() != QFileDevice::NoError) {
        cible.remove();
        return false;
    }
    return true;
}

} // namespace

ListesInstallees InstallerListesParDefaut(const QString& dossier, const QString& nomBase) {
    enregistrerRessources();
    ListesInstallees installees;
    installees.Expediteurs = copierSansEcraser(QString::fromLatin1(kRessourceExpediteursParDefaut),
                                               CheminFichierListe(dossier, nomBase, ListeIndexExpediteurs));
    installees.Sujets = copierSansEcraser(QString::fromLatin1(kRessourceSujetsParDefaut),
                                          CheminFichierListe(dossier, nomBase, ListeIndexSujets));
    return installees;
}
