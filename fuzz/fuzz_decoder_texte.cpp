// Cible libFuzzer du décodage des mots codés : rien ne doit planter ni traîner, le résultat
// n'est jamais plus long que le texte reçu, et un texte sans rien à décoder revient intact (ou
// converti d'UTF-8 quand il en est). Les mêmes octets passent aussi, codés en Q, dans un mot de
// chacun de quelques jeux de caractères, pour éprouver la conversion depuis ces jeux.
//
// Construction et lancement : scripts/fuzz (construit dans build/fuzz, lance chaque cible sur son
// corpus fuzz/corpus/<cible>).
#include "donnees/Conversion1252.h"
#include "moteur/entete/DecoderTexteEntete.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void verifier(bool condition, const char* quoi) {
    if (condition) return;
    std::fprintf(stderr, "promesse non tenue : %s\n", quoi);
    std::abort();
}

// Rien que le décodage ne touche, hors conversion du texte brut : pas de mot codé, de fin de mot,
// de double espace ni d'espace de tête.
bool rienADecoder(const std::string& texte) {
    for (const char* motif : {"=?", "?=", "  "})
        if (texte.find(motif) != std::string::npos) return false;
    return texte.empty() || texte.front() != ' ';
}

bool ascii(const std::string& texte) {
    for (char c : texte)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Les octets dans un mot codé en Q du jeu donné, chaque octet écrit "=XX".
std::string motCode(std::string_view jeu, const std::string& octets) {
    static constexpr char kHexa[] = "0123456789ABCDEF";
    std::string mot = "=?" + std::string(jeu) + "?Q?";
    for (unsigned char o : octets) {
        mot.push_back('=');
        mot.push_back(kHexa[o >> 4]);
        mot.push_back(kHexa[o & 0xF]);
    }
    return mot + "?=";
}

// Jeux à un octet par caractère : autant de caractères rendus que d'octets reçus.
constexpr std::string_view kJeuxUnOctet[] = {"ISO-8859-15", "koi8-r", "ISO-8859-2", "ISO-8859-7", "windows-1251"};
// Jeux à plusieurs octets ou à états : jamais plus de caractères que d'octets.
constexpr std::string_view kJeuxMultiOctets[] = {"utf-8", "Shift_JIS", "GB18030", "Big5", "EUC-KR",
                                                 "ISO-2022-JP", "UTF-7", "UTF-16BE"};
// Octets rendus tels quels.
constexpr std::string_view kJeuxTelsQuels[] = {"windows-1252", "iso-8859-1", "us-ascii", "x-inconnu"};

void eprouverJeux(const std::string& octets) {
    for (std::string_view jeu : kJeuxUnOctet)
        verifier(DecoderTexteEntete(motCode(jeu, octets)).size() == octets.size(), "jeu à un octet : longueur");
    for (std::string_view jeu : kJeuxMultiOctets)
        verifier(DecoderTexteEntete(motCode(jeu, octets)).size() <= octets.size(), "jeu à plusieurs octets");
    // Le Q fait une espace de chaque "_", même écrit "=5F".
    std::string attendu = octets;
    std::replace(attendu.begin(), attendu.end(), '_', ' ');
    for (std::string_view jeu : kJeuxTelsQuels)
        verifier(DecoderTexteEntete(motCode(jeu, octets)) == attendu, "octets tels quels changés");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    const std::string texte(reinterpret_cast<const char*>(donnees), taille);
    const std::string decode = DecoderTexteEntete(texte);
    verifier(decode.size() <= texte.size(), "résultat plus long que le texte");
    if (rienADecoder(texte)) {
        if (ascii(texte)) verifier(decode == texte, "texte ASCII sans mot codé changé");
        else verifier(decode == texte || decode == Utf8VersAnsi(texte), "texte 8 bits sans mot codé mal rendu");
    }
    if (taille <= 4096) eprouverJeux(texte);
    return 0;
}
