#pragma once
// Ce que montre l'analyse du contenu d'un message reçu en entier : une ligne par bloc MIME qui a
// un type, une disposition ou un nom de fichier, les entrées des archives zip jointes, et les
// avis (archive illisible, borne atteinte).
#include "LigneAnalyse.h"
#include "ListeArchive.h"
#include "PartiesMessage.h"

#include <functional>
#include <string>
#include <vector>

struct RappelsAnalyse {
    std::function<void(const std::string& bloc)> DebutBloc; // un bloc va être examiné
    std::function<void()> Decompression;                    // une archive jointe va être listée
};

struct BornesAnalyse {
    BornesMime Mime;
    BornesArchives Archives;
};

// Les lignes de l'analyse du message `brut` (lignes terminées par CR LF). Une archive jointe
// illisible donne une ligne d'avis et l'analyse continue avec le bloc suivant. Un message coupé
// par les bornes MIME finit par un avis. Un message sans rien à montrer ne donne aucune ligne.
std::vector<LigneAnalyse> AnalyserContenu(std::string brut, const RappelsAnalyse& rappels,
                                          const BornesAnalyse& bornes = {});

// La ligne d'un bloc : numéro, type déclaré, disposition, nom, taille décodée (vide pour un
// conteneur), icône quand il porte un nom.
LigneAnalyse LigneBloc(const PartieMessage& partie);

// Vrai quand le bloc mérite une ligne : type déclaré, disposition ou nom de fichier.
bool BlocAMontrer(const PartieMessage& partie);
