#pragma once
// Fabrique des essais de l'analyse du contenu : archives zip écrites en mémoire par libzip, et
// messages MIME faits de blocs.
#include "moteur/analyse/LigneAnalyse.h"

#include <zip.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Une ligne lisible dans les messages des essais.
inline void PrintTo(const LigneAnalyse& l, std::ostream* sortie) {
    *sortie << (l.Avis ? "avis[" : "[") << l.Bloc << "|" << l.Contenu << "|" << l.Type << "|" << l.Fichier
            << "|" << l.Taille << (l.Icone ? "|icône]" : "]");
}

namespace fabrique {

using Entrees = std::vector<std::pair<std::string, std::string>>; // nom, contenu

// Une archive zip en mémoire ; `stocker` : entrées sans compression (leurs octets se lisent
// tels quels dans l'archive).
inline std::string Zip(const Entrees& entrees, bool stocker = false) {
    zip_error_t erreur;
    zip_error_init(&erreur);
    zip_source_t* tampon = zip_source_buffer_create(nullptr, 0, 0, &erreur);
    zip_source_keep(tampon);
    zip_t* archive = zip_open_from_source(tampon, ZIP_TRUNCATE, &erreur);
    for (const auto& [nom, contenu] : entrees) {
        zip_source_t* source = zip_source_buffer(archive, contenu.data(), contenu.size(), 0);
        const zip_int64_t index = zip_file_add(archive, nom.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (stocker) zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    zip_close(archive);
    zip_error_fini(&erreur);
    std::string octets;
    if (zip_source_open(tampon) == 0) {
        zip_source_seek(tampon, 0, SEEK_END);
        octets.resize(static_cast<std::size_t>(zip_source_tell(tampon)));
        zip_source_seek(tampon, 0, SEEK_SET);
        zip_source_read(tampon, octets.data(), octets.size());
        zip_source_close(tampon);
    }
    zip_source_free(tampon);
    return octets;
}

// `profondeur` archives imbriquées : "niveau0.zip" tient "niveau1.zip"... la dernière tient
// "fin.txt". Rend l'archive extérieure (le contenu de "niveau0.zip").
inline std::string ZipImbrique(int profondeur) {
    std::string archive = Zip({{"fin.txt", "tout au fond"}});
    for (int niveau = profondeur - 1; niveau >= 1; --niveau)
        archive = Zip({{"niveau" + std::to_string(niveau) + ".zip", archive}});
    return archive;
}

// Base64 d'octets quelconques, en lignes de 76 caractères terminées par CR LF.
inline std::string Base64(const std::string& octets) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string texte;
    std::size_t colonne = 0;
    for (std::size_t i = 0; i < octets.size(); i += 3) {
        unsigned valeur = static_cast<unsigned char>(octets[i]) << 16;
        if (i + 1 < octets.size()) valeur |= static_cast<unsigned char>(octets[i + 1]) << 8;
        if (i + 2 < octets.size()) valeur |= static_cast<unsigned char>(octets[i + 2]);
        texte += kAlphabet[(valeur >> 18) & 63];
        texte += kAlphabet[(valeur >> 12) & 63];
        texte += i + 1 < octets.size() ? kAlphabet[(valeur >> 6) & 63] : '=';
        texte += i + 2 < octets.size() ? kAlphabet[valeur & 63] : '=';
        if ((colonne += 4) >= 76) {
            texte += "\r\n";
            colonne = 0;
        }
    }
    return texte + "\r\n";
}

// Un message multipart/mixed : en-têtes communs, puis chaque bloc (ses en-têtes sans la ligne
// vide, son corps), lignes terminées par CR LF.
inline std::string Multipart(const std::vector<std::pair<std::string, std::string>>& blocs,
                             const std::string& sousType = "mixed") {
    std::string texte = "From: Andre <andre@exemple.test>\r\nSubject: pieces\r\nMIME-Version: 1.0\r\n"
                        "Content-Type: multipart/" +
                        sousType +
                        "; boundary=\"FRONTIERE\"\r\n\r\n"
                        "Ceci est un message MIME.\r\n";
    for (const auto& [entetes, corps] : blocs)
        texte += "--FRONTIERE\r\n" + entetes + "\r\n" + corps;
    return texte + "--FRONTIERE--\r\n";
}

// Le bloc d'une pièce jointe zip, codée en Base64, sous ce nom (tel quel dans l'en-tête).
inline std::pair<std::string, std::string> BlocZip(const std::string& nom, const std::string& archive) {
    return {"Content-Type: application/zip; name=\"" + nom +
                "\"\r\nContent-Disposition: attachment; filename=\"" + nom +
                "\"\r\nContent-Transfer-Encoding: base64\r\n",
            Base64(archive)};
}

} // namespace fabrique
