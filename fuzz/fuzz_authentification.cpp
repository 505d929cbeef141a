// Lecture des en-têtes Authentication-Results : aucune entrée ne doit planter, boucler ou
// donner un verdict hors des trois valeurs.
#include "moteur/entete/ResultatsAuthentification.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    const std::string texte(reinterpret_cast<const char*>(donnees), taille);
    (void)LireResultatsAuthentification(texte);
    // Le texte comme bloc d'en-tête : une ligne par LF, le premier mot de confiance.
    std::vector<std::string> lignes;
    std::size_t debut = 0;
    for (std::size_t i = 0; i <= texte.size(); ++i) {
        if (i == texte.size() || texte[i] == '\n') {
            lignes.push_back(texte.substr(debut, i - debut));
            debut = i + 1;
        }
    }
    const std::string confiance = texte.substr(0, texte.find_first_of(" ;\n"));
    const VerdictAuthentification v = VerdictDeConfiance(lignes, confiance);
    const std::string t = v.Texte();
    if (t != "pass" && t != "fail" && t != "none") __builtin_trap();
    return 0;
}
