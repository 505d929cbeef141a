#pragma once
// Les listes de filtres : expéditeurs, sujets, destinataires, et l'historique des rejets
// qui partage leur format de fichier.
#include "Historique.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Index des listes, qui donnent aussi l'extension de leur fichier.
enum IndexListe {
    ListeIndexExpediteurs = 0,
    ListeIndexSujets = 1,
    ListeIndexDestinataires = 2,
    ListeIndexHistorique = 5
};

// Marques de mode en tête d'un motif (octets Windows-1252).
inline constexpr char kMarquePartiel = '\xB6';       // "¶"
inline constexpr char kMarqueMotsMultiples = '\xA7'; // "§"
inline constexpr char kMarquePartielMot = '~';

struct structFiltre {
    std::string Motif;     // en minuscules, marque de mode éventuelle en tête
    std::string Champ;     // liste des destinataires seulement : "A", "C" ou "L"
    std::string Avant;     // "R", "d", "g", "c" ; un espace pour un ami
    std::string Pendant;   // lettre de réponse puis lettre d'inclusion ; un espace pour un ami
    std::string Effectues; // compteur en décimal ; vide, "0" ou un espace possibles
    bool Ami = false;
};

// Une liste de filtres. Ses lignes se lisent librement ; toute modification passe par
// Modifier(), qui change le numéro de révision (les index des lignes se savent alors périmés),
// sauf celle du seul compteur de rejets, qui ne change ni motif ni ordre.
class ListeFiltres {
public:
    explicit ListeFiltres(bool avecChamp) : AvecChamp(avecChamp) {}
    bool AvecChamp; // la liste des destinataires a la colonne Champ
    bool Modifiee = false;

    const std::vector<structFiltre>& Lignes() const { return lignes_; }
    // Les lignes à modifier tout de suite : la référence ne doit pas être gardée au-delà d'une
    // attente (boîte modale, réseau), une autre révision pouvant avoir eu lieu entre-temps.
    std::vector<structFiltre>& Modifier() {
        ++revision_;
        return lignes_;
    }
    // Le compteur de rejets d'une ligne ; sans effet hors des lignes.
    void ChangerEffectues(std::size_t ligne, std::string effectues) {
        if (ligne < lignes_.size()) lignes_[ligne].Effectues = std::move(effectues);
    }
    std::uint64_t Revision() const { return revision_; }

    int NbColonnes() const { return AvecChamp ? 6 : 5; }

private:
    std::vector<structFiltre> lignes_;
    std::uint64_t revision_ = 0;
};

// Les quatre listes de la fenêtre des filtres.
struct ListesFiltres {
    ListeFiltres ListeExpediteurs{false};
    ListeFiltres ListeSujets{false};
    ListeFiltres ListeDestinataires{true};
    ListeHisto Historique;
};
