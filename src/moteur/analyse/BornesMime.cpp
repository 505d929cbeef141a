#include "BornesMime.h"

#include <algorithm>
#include <cctype>

namespace {

char minuscule(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// `motif` en minuscules.
bool contientSansCasse(std::string_view ligne, std::string_view motif) {
    return std::search(ligne.begin(), ligne.end(), motif.begin(), motif.end(),
                       [](char a, char b) { return minuscule(a) == b; }) != ligne.end();
}

bool commenceSansCasse(std::string_view ligne, std::string_view motif) {
    return ligne.size() >= motif.size() && contientSansCasse(ligne.substr(0, motif.size()), motif);
}

// Ce que le parcours sait du bloc en cours et ce qu'il a compté.
class Compteur {
public:
    explicit Compteur(const BornesMime& bornes) : bornes_(bornes) {}

    // Faux quand la ligne fait dépasser une borne.
    bool lire(std::string_view ligne) {
        if (ligne.starts_with("--")) {
            commencerBloc(true);
            return ++frontieres_ <= bornes_.Frontieres;
        }
        if (!enEntete_) return true;
        if (ligne.empty()) {
            // Fin du bloc d'en-tête : le suivant en est un quand il peut s'agir d'un message joint.
            const bool suivantEnEntete = messageVu_ || (apresFrontiere_ && !typeVu_);
            commencerBloc(false);
            enEntete_ = suivantEnEntete;
            return true;
        }
        const bool suite = ligne.front() == ' ' || ligne.front() == '\t';
        if (!suite && ligne.find(':') != std::string_view::npos) ++entetes_;
        parametres_ += static_cast<std::size_t>(std::count(ligne.begin(), ligne.end(), ';'));
        typeVu_ = typeVu_ || commenceSansCasse(ligne, "content-type");
        messageVu_ = messageVu_ || contientSansCasse(ligne, "message/");
        return entetes_ <= bornes_.Entetes && parametres_ <= bornes_.Parametres;
    }

private:
    void commencerBloc(bool apresFrontiere) {
        enEntete_ = true;
        apresFrontiere_ = apresFrontiere;
        typeVu_ = messageVu_ = false;
    }

    const BornesMime& bornes_;
    std::size_t frontieres_ = 0, entetes_ = 0, parametres_ = 0;
    bool enEntete_ = true;        // la ligne peut être un en-tête
    bool apresFrontiere_ = false; // le bloc en cours suit une ligne "--..."
    bool typeVu_ = false;         // le bloc a une ligne "Content-Type"
    bool messageVu_ = false;      // le bloc mentionne "message/"
};

} // namespace

std::size_t LongueurAnalysable(std::string_view texte, const BornesMime& bornes) {
    Compteur compteur(bornes);
    std::size_t debut = 0;
    while (debut < texte.size()) {
        const std::size_t fin = std::min(texte.find('\n', debut), texte.size());
        if (!compteur.lire(texte.substr(debut, fin - debut))) return debut;
        debut = fin + 1;
    }
    return texte.size();
}
