#pragma once
// Versions numérotées du fichier de paramètres et des trois listes de filtres gardées dans le
// dossier des copies, et remise d'une de ces versions à la place du fichier en service.
#include "DossierDonnees.h"
#include "Sauvegardes.h"

#include <QString>

#include <functional>
#include <vector>

// Un onglet par fichier restaurable, dans cet ordre : paramètres, filtres expéditeurs, filtres
// sujets, filtres destinataires.
constexpr int kNbOngletsRestauration = 4;

// Extension du fichier en service de l'onglet : ".ini", ".rej", ".rjs", ".rjd" ; vide hors de
// 0 à 3.
QString ExtensionRestauration(int onglet);

struct VersionSauvegardee {
    int Onglet = 0; // 0 à 3, voir ExtensionRestauration
    int Numero = 0; // n de la copie, de 1 à NbFicSauv
    QString Chemin; // chemin complet de la copie
    QString Nom;    // nom montré, relatif au dossier des données : "sauv/Tessaron.rej2"
    QString Date;   // dernière écriture, heure locale : "dd/MM/yyyy HH:mm:ss"
};

// Les copies numérotées de 1 à nbFicSauv qui existent (fichiers, liens vers un fichier
// compris), onglet par onglet puis par numéro croissant. Le dossier n'est lu qu'une fois :
// un nombre de copies démesuré ne coûte rien.
std::vector<VersionSauvegardee> ListerVersions(const DossierDonnees& dossier, int nbFicSauv);

enum class IssueRestauration {
    Reussie, // la version est en service ; le programme doit finir sans rien enregistrer
    Echec,   // un renommage a échoué
    Probleme // une exception a interrompu l'opération
};

struct ResultatRestauration {
    IssueRestauration Issue = IssueRestauration::Echec;
    QString Texte; // message pour l'utilisateur
};

// Renomme `ancien` en `nouveau` ; faux en cas d'échec.
using Renommage = std::function<bool(const QString& ancien, const QString& nouveau)>;

// Met la version à la place du fichier en service de son onglet, au moyen du fichier
// temporaire nomBase + ".sauv" du dossier des données : un ancien temporaire est supprimé,
// le fichier en service devient le temporaire, la version devient le fichier en service, puis
// le temporaire prend le nom de la version. Quand un renommage échoue (ou lève une
// exception), ceux déjà faits sont défaits dans l'ordre inverse ; si même cela échoue, le
// texte dit où se trouve l'ancien fichier en service. Sans fichier en service, la version est
// seulement renommée à sa place.
ResultatRestauration RestaurerVersion(const DossierDonnees& dossier, const VersionSauvegardee& version,
                                      const Renommage& renommer = RenommerSansEcraser);
