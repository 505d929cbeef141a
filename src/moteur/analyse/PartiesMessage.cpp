#include "PartiesMessage.h"

#include "donnees/Conversion1252.h"
#include "moteur/entete/DecoderTexteEntete.h"

#include <gmime/gmime.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// Objet GLib libéré à la sortie de la portée.
struct LibererObjet {
    void operator()(void* objet) const {
        if (objet) g_object_unref(objet);
    }
};
template <typename T> using Objet = std::unique_ptr<T, LibererObjet>;

std::string texte(const char* utf8) {
    return utf8 ? Utf8VersAnsi(utf8) : std::string();
}

std::string enfant(const std::string& prefixe, int rang) {
    return prefixe.empty() ? std::to_string(rang) : prefixe + '.' + std::to_string(rang);
}

// Un bloc à décrire, avec son numéro ; `racine` : le corps d'un message (un conteneur multiple
// n'y est pas décrit et ses blocs prennent le numéro de `prefixe`).
struct AVisiter {
    GMimeObject* objet;
    std::string numero;
    bool racine;
};

std::string nomFichier(GMimeObject* objet) {
    const char* nom = GMIME_IS_PART(objet) ? g_mime_part_get_filename(GMIME_PART(objet)) : nullptr;
    if (!nom) nom = g_mime_object_get_content_disposition_parameter(objet, "filename");
    if (!nom) nom = g_mime_object_get_content_type_parameter(objet, "name");
    // GMime rend le nom en UTF-8, mots codés défaits ; ceux qu'il aurait laissés le sont ici.
    return nom ? DecoderTexteEntete(nom) : std::string();
}

std::string typeContenu(GMimeObject* objet) {
    GMimeContentType* type = g_mime_object_get_content_type(objet);
    if (!type) return {};
    return texte(g_mime_content_type_get_media_type(type)) + '/' +
           texte(g_mime_content_type_get_media_subtype(type));
}

std::string disposition(GMimeObject* objet) {
    GMimeContentDisposition* d = g_mime_object_get_content_disposition(objet);
    return d ? texte(g_mime_content_disposition_get_disposition(d)) : std::string();
}

// Le contenu de la feuille, codage de transfert défait, écrit dans `flux`.
void ecrireContenu(GMimeObject* objet, GMimeStream* flux) {
    if (!GMIME_IS_PART(objet)) return;
    if (GMimeDataWrapper* contenu = g_mime_part_get_content(GMIME_PART(objet)))
        g_mime_data_wrapper_write_to_stream(contenu, flux);
}

long long tailleDecodee(GMimeObject* objet) {
    Objet<GMimeStream> compteur(g_mime_stream_null_new());
    ecrireContenu(objet, compteur.get());
    return static_cast<long long>(GMIME_STREAM_NULL(compteur.get())->written);
}

std::string contenuDecode(GMimeObject* objet) {
    Objet<GMimeStream> flux(g_mime_stream_mem_new());
    ecrireContenu(objet, flux.get());
    const GByteArray* octets = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(flux.get()));
    if (!octets || octets->len == 0) return {};
    return std::string(reinterpret_cast<const char*>(octets->data), octets->len);
}

PartieMessage decrire(GMimeObject* objet, const std::string& numero) {
    PartieMessage partie;
    partie.Numero = numero;
    partie.TypeDeclare = g_mime_object_get_header(objet, "Content-Type") != nullptr;
    partie.TypeContenu = typeContenu(objet);
    partie.Disposition = disposition(objet);
    partie.NomFichier = nomFichier(objet);
    partie.Conteneur = !GMIME_IS_PART(objet);
    if (!partie.Conteneur) partie.TailleDecodee = tailleDecodee(objet);
    return partie;
}

// Les blocs contenus dans `v`, dans l'ordre du message.
std::vector<AVisiter> blocsContenus(const AVisiter& v) {
    std::vector<AVisiter> blocs;
    if (GMIME_IS_MULTIPART(v.objet)) {
        GMimeMultipart* multiple = GMIME_MULTIPART(v.objet);
        const int nombre = g_mime_multipart_get_count(multiple);
        for (int i = 0; i < nombre; ++i)
            blocs.push_back({g_mime_multipart_get_part(multiple, i), enfant(v.numero, i + 1), false});
    } else if (GMIME_IS_MESSAGE_PART(v.objet)) {
        GMimeMessage* joint = g_mime_message_part_get_message(GMIME_MESSAGE_PART(v.objet));
        if (GMimeObject* corps = joint ? g_mime_message_get_mime_part(joint) : nullptr)
            blocs.push_back({corps, v.numero, true});
    }
    return blocs;
}

// Parcours en profondeur sans récursion : les imbrications extrêmes ne pèsent pas sur la pile.
void parcourir(GMimeObject* corps, const RappelsParties& rappels) {
    std::vector<AVisiter> pile{{corps, std::string(), true}};
    while (!pile.empty()) {
        AVisiter v = std::move(pile.back());
        pile.pop_back();
        const bool decrit = !(v.racine && GMIME_IS_MULTIPART(v.objet));
        if (decrit) {
            if (v.racine) v.numero = enfant(v.numero, 1);
            if (rappels.Debut) rappels.Debut(v.numero);
            GMimeObject* objet = v.objet;
            if (rappels.Fin) rappels.Fin(decrire(objet, v.numero), [objet] { return contenuDecode(objet); });
        }
        std::vector<AVisiter> blocs = blocsContenus(v);
        for (auto bloc = blocs.rbegin(); bloc != blocs.rend(); ++bloc)
            pile.push_back(std::move(*bloc));
    }
}

} // namespace

void FinsDeLigneLf(std::string& texte) {
    std::size_t ecrit = 0;
    for (std::size_t lu = 0; lu < texte.size(); ++lu) {
        if (texte[lu] == '\r' && lu + 1 < texte.size() && texte[lu + 1] == '\n') continue;
        texte[ecrit++] = texte[lu];
    }
    texte.resize(ecrit);
}

DecoupeMessage DecouperParties(std::string brut, const RappelsParties& rappels, const BornesMime& bornes) {
    g_mime_init(); // sans effet après le premier appel
    FinsDeLigneLf(brut);
    DecoupeMessage decoupe;
    decoupe.OctetsAnalyses = LongueurAnalysable(brut, bornes);
    decoupe.Coupe = decoupe.OctetsAnalyses < brut.size();
    // Le flux garde sa copie du texte : les blocs y renvoient jusqu'à la fin du parcours.
    Objet<GMimeStream> flux(g_mime_stream_mem_new_with_buffer(brut.data(), decoupe.OctetsAnalyses));
    brut = std::string();
    Objet<GMimeParser> analyseur(g_mime_parser_new_with_stream(flux.get()));
    Objet<GMimeMessage> message(g_mime_parser_construct_message(analyseur.get(), nullptr));
    if (GMimeObject* corps = message ? g_mime_message_get_mime_part(message.get()) : nullptr)
        parcourir(corps, rappels);
    return decoupe;
}
