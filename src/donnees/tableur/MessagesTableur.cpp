/*
 * Builds message texts from the numbered string table by substituting values, and formats paths
 * and byte sizes for those messages.
 */
#include "MessagesTableur.h"

#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"

std::string MessageTableur(TexteTableur numero, std::initializer_list<std::string> valeurs,
                           const std::string& suite) {
    std::string texte = Chaine(numero);
    int rang = 1;
    for (const std::string& valeur : valeurs) {
        const std::string marque = '%' + std::to_string(rang++);
        const std::size_t position = texte.find(marque);
        // Only the first occurrence of each marker is replaced, and a marker with no matching
        // value stays in the text.
        if (position != std::string::npos) texte.replace(position, marque.size(), valeur);
    }
    return texte + suite;
}

std::string CheminMontre(const QString& chemin) {
    return versCp1252(chemin);
}

std::string TexteTaille(std::size_t octets) {
    // Sizes are rounded down: 1 572 864 bytes gives "1 Mo", and 1536 gives "1 Ko".
    if (octets >= (std::size_t{1} << 20)) return std::to_string(octets >> 20) + " Mo";
    if (octets >= 1024) return std::to_string(octets >> 10) + " Ko";
    return std::to_string(octets) + " octets";
}
