// Cible libFuzzer de la découpe MIME de l'analyse du contenu : rien ne doit planter ni traîner,
// chaque bloc est annoncé puis décrit, son numéro est fait de nombres positifs séparés par des
// points, et la partie analysée n'est jamais plus longue que le message.
//
// Construction et lancement : scripts/fuzz (construit dans build/fuzz, lance chaque cible sur son
// corpus fuzz/corpus/<cible>).
#include "moteur/analyse/PartiesMessage.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void verifier(bool condition, const char* quoi) {
    if (condition) return;
    std::fprintf(stderr, "promesse non tenue : %s\n", quoi);
    std::abort();
}

// "1", "2.10", "3.1.4"... : jamais vide, ni zéro en tête, ni point en trop.
bool numeroValide(const std::string& numero) {
    bool debutDeNombre = true;
    for (char c : numero) {
        if (c == '.') {
            if (debutDeNombre) return false;
            debutDeNombre = true;
        } else if (c >= '0' && c <= '9') {
            if (debutDeNombre && c == '0') return false;
            debutDeNombre = false;
        } else {
            return false;
        }
    }
    return !debutDeNombre;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    const std::string brut(reinterpret_cast<const char*>(donnees), taille);
    std::string annonce;
    std::size_t blocs = 0;
    RappelsParties rappels;
    rappels.Debut = [&](const std::string& numero) {
        verifier(annonce.empty(), "bloc annoncé deux fois");
        verifier(numeroValide(numero), "numéro de bloc invalide");
        annonce = numero;
    };
    rappels.Fin = [&](const PartieMessage& partie, const std::function<std::string()>& contenu) {
        verifier(partie.Numero == annonce, "bloc décrit sans avoir été annoncé");
        annonce.clear();
        verifier(partie.TailleDecodee >= 0 && static_cast<std::size_t>(partie.TailleDecodee) <= taille,
                 "contenu décodé plus grand que le message");
        if (partie.Conteneur) verifier(contenu().empty(), "conteneur avec un contenu");
        ++blocs;
    };
    const DecoupeMessage decoupe =
        DecouperParties(brut, rappels, {.Frontieres = 200, .Entetes = 1000, .Parametres = 1000});
    verifier(annonce.empty(), "bloc annoncé jamais décrit");
    verifier(decoupe.OctetsAnalyses <= taille, "analysé plus long que le message");
    verifier(blocs <= taille + 1, "plus de blocs que d'octets");
    return 0;
}
