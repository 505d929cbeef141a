/*
 * Lists the entries of a zip archive with libzip, recursing into entries whose name ends in zip,
 * down to kNiveauMaxArchives levels. One BudgetArchives, shared by every call, bounds the open
 * entries, the entries listed, and the bytes decompressed per archive and per analysis. Open
 * entries are checked against the count the archive announces, before it is opened. Reaching the
 * entry limit sets ListeArretee, which ends all listing. Failures come back as a ResultatArchive,
 * which LigneEchecArchive turns into a notice row. Memory exhaustion is caught in ListerArchive.
 */
#include "ListeArchive.h"

#include "FinArchive.h"

#include "donnees/Chaines.h"
#include "donnees/Conversion1252.h"
#include "moteur/entete/FormaterEntier.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <memory>
#include <new>

namespace {

constexpr std::size_t kTailleMorceau = 64 * 1024;

struct FermerArchive {
    // zip_discard closes the archive without writing anything back.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct FermerEntree {
    void operator()(zip_file_t* entree) const { zip_fclose(entree); }
};
using Archive = std::unique_ptr<zip_t, FermerArchive>;
using Entree = std::unique_ptr<zip_file_t, FermerEntree>;

ResultatArchive echec(zip_error_t* erreur) {
    return {false, zip_error_code_zip(erreur), zip_error_strerror(erreur)};
}

// Builds a libzip error from a bare code, so the result carries libzip's own message text for that
// code.
ResultatArchive echecCode(int code) {
    zip_error_t erreur;
    zip_error_init_with_code(&erreur, code);
    ResultatArchive resultat = echec(&erreur);
    zip_error_fini(&erreur);
    return resultat;
}

// L'archive ouverte en lecture seule sur les octets (non copiés) ; nulle en cas d'échec, dit
// dans `resultat`. Un fichier vide, que libzip prendrait pour une archive vide, n'en est pas une.
Archive ouvrir(std::string_view octets, ResultatArchive& resultat) {
    if (octets.empty()) {
        resultat = echecCode(ZIP_ER_NOZIP);
        return nullptr;
    }
    zip_error_t erreur;
    zip_error_init(&erreur);
    // With freep set to 0, the buffer source does not take ownership of the bytes, so octets must
    // outlive the archive.
    zip_source_t* source = zip_source_buffer_create(octets.data(), octets.size(), 0, &erreur);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &erreur) : nullptr;
    if (!archive) {
        // When opening fails, the source still belongs to the caller and is freed here. On success
        // the archive owns it.
        if (source) zip_source_free(source);
        resultat = echec(&erreur);
    }
    zip_error_fini(&erreur);
    return Archive(archive);
}

std::string taille(const zip_stat_t& etat) {
    if (!(etat.valid & ZIP_STAT_SIZE)) return {};
    // Sizes above LLONG_MAX are capped so that the cast to long long cannot wrap.
    return FormaterEntier(static_cast<long long>(std::min<zip_uint64_t>(etat.size, LLONG_MAX)), ".");
}

LigneAnalyse ligneEntree(const std::string& nom, int niveau, const zip_stat_t& etat) {
    LigneAnalyse ligne;
    ligne.Contenu = Chaine(8012);
    // The depth is shown as niveau+1 '>' marks: level 0 gives "> name", level 1 gives ">> name".
    ligne.Fichier = std::string(static_cast<std::size_t>(niveau) + 1, '>') + ' ' + nom;
    ligne.Taille = taille(etat);
    return ligne;
}

// ListeArretee stops the loop in lister at every level, and stops listerArchiveJointe for any
// later archive in the message.
void arreterListe(BudgetArchives& budget, std::vector<LigneAnalyse>& sortie) {
    sortie.push_back(LigneAvis(
        Chaine(90868) + FormaterEntier(static_cast<long long>(budget.EntreesListees), ".") + Chaine(90869)));
    budget.ListeArretee = true;
}

enum class Extraction { Faite, TropGrande, BudgetEpuise, Echec };

// Ce qu'une entrée peut encore décompresser, et la borne qui la limite.
struct Limite {
    std::uint64_t octets;
    bool parArchive; // la borne d'une archive, et non ce qui reste à l'analyse
};

Limite limite(const BudgetArchives& budget) {
    // What is left of the per-analysis budget, clamped to 0 once spent. Example: 100 per analysis,
    // 90 extracted, 50 per archive. The remainder 10 is below 50, so the limit is 10, and going
    // past it gives BudgetEpuise.
    const std::uint64_t reste =
        budget.Bornes.OctetsParAnalyse - std::min(budget.OctetsExtraits, budget.Bornes.OctetsParAnalyse);
    // The per-archive bound is used when it is the tighter one, ties included, so going past it
    // reports TropGrande.
    if (budget.Bornes.OctetsParArchive <= reste) return {budget.Bornes.OctetsParArchive, true};
    return {reste, false};
}

// Lit l'entrée dans `octets`, au plus `borne` octets ; `depasse` dit qu'il en restait.
bool lireEntree(zip_file_t* entree, std::uint64_t borne, std::string& octets, bool& depasse,
                ResultatArchive& resultat) {
    for (;;) {
        const std::size_t lu = octets.size();
        // The buffer grows by one chunk, zip_fread fills its tail, and the buffer then shrinks
        // back to what was actually read.
        octets.resize(lu + kTailleMorceau);
        const zip_int64_t n = zip_fread(entree, octets.data() + lu, kTailleMorceau);
        octets.resize(lu + static_cast<std::size_t>(std::max<zip_int64_t>(n, 0)));
        if (n < 0) {
            resultat = echec(zip_file_get_error(entree));
            return false;
        }
        // Reading stops at the first chunk that goes past the bound, so at most one chunk beyond
        // the bound is ever held.
        if (octets.size() > borne) depasse = true;
        if (n == 0 || depasse) return true;
    }
}

// Extrait l'entrée `index` en mémoire dans la limite du budget, qui compte ce qui a été lu.
Extraction extraire(zip_t* archive, zip_uint64_t index, const zip_stat_t& etat, BudgetArchives& budget,
                    std::string& octets, ResultatArchive& resultat) {
    const Limite l = limite(budget);
    const Extraction auDela = l.parArchive ? Extraction::TropGrande : Extraction::BudgetEpuise;
    // La taille annoncée peut mentir vers le bas, jamais faire lire au-delà de la limite.
    if ((etat.valid & ZIP_STAT_SIZE) && etat.size > l.octets) return auDela;
    Entree entree(zip_fopen_index(archive, index, 0));
    if (!entree) {
        resultat = echec(zip_get_error(archive));
        return Extraction::Echec;
    }
    // The extra chunk in the reservation matters because lireEntree always grows the buffer by a
    // full chunk before reading.
    if (etat.valid & ZIP_STAT_SIZE) octets.reserve(static_cast<std::size_t>(etat.size) + kTailleMorceau);
    bool depasse = false;
    const bool lue = lireEntree(entree.get(), l.octets, octets, depasse, resultat);
    // Bytes read count against the budget even when reading failed or went past the bound.
    budget.OctetsExtraits += octets.size();
    if (!lue) return Extraction::Echec;
    return depasse ? auDela : Extraction::Faite;
}

void listerImbriquee(zip_t* archive, zip_uint64_t index, const zip_stat_t& etat, const std::string& nom,
                     int niveau, BudgetArchives& budget, std::vector<LigneAnalyse>& sortie) {
    std::string octets;
    ResultatArchive resultat;
    switch (extraire(archive, index, etat, budget, octets, resultat)) {
    case Extraction::TropGrande:
        sortie.push_back(LigneAvis(
            Chaine(90864) + FormaterEntier(static_cast<long long>(budget.Bornes.OctetsParArchive), ".") +
            Chaine(90865) + nom));
        return;
    case Extraction::BudgetEpuise:
        sortie.push_back(LigneAvis(
            Chaine(90866) + FormaterEntier(static_cast<long long>(budget.Bornes.OctetsParAnalyse), ".") +
            Chaine(90867) + nom));
        return;
    case Extraction::Echec:
        sortie.push_back(LigneEchecArchive(nom, resultat));
        return;
    case Extraction::Faite:
        // The nested listing reads from the local buffer octets, which lives until that call
        // returns.
        resultat = ListerArchive(octets, niveau + 1, budget, sortie);
        if (!resultat.Reussi) sortie.push_back(LigneEchecArchive(nom, resultat));
        return;
    }
}

// Les entrées qu'annonce une archive ouverte, comptées tant qu'elle l'est.
class EntreesTenues {
public:
    EntreesTenues(BudgetArchives& budget, std::uint64_t entrees) : budget_(budget), entrees_(entrees) {
        // The entries stay counted while this archive and its nested listings are open, and are
        // released on every way out, including an exception.
        budget_.EntreesOuvertes += entrees_;
    }
    ~EntreesTenues() { budget_.EntreesOuvertes -= entrees_; }
    EntreesTenues(const EntreesTenues&) = delete;
    EntreesTenues& operator=(const EntreesTenues&) = delete;

private:
    BudgetArchives& budget_;
    const std::uint64_t entrees_;
};

ResultatArchive lister(std::string_view octets, int niveau, BudgetArchives& budget,
                       std::vector<LigneAnalyse>& sortie) {
    ResultatArchive resultat;
    const std::uint64_t annoncees = EntreesAnnoncees(octets);
    // An archive is refused before opening when its announced entries exceed what remains of the
    // open-entries bound. EntreesRefusees makes LigneEchecArchive show that count.
    const std::uint64_t place =
        budget.Bornes.EntreesOuvertes - std::min(budget.EntreesOuvertes, budget.Bornes.EntreesOuvertes);
    if (annoncees > place) {
        resultat.Reussi = false;
        resultat.EntreesRefusees = annoncees;
        return resultat;
    }
    const EntreesTenues tenues(budget, annoncees);
    const Archive archive = ouvrir(octets, resultat);
    if (!archive) return resultat;
    const zip_int64_t nombre = zip_get_num_entries(archive.get(), 0);
    // The loop also ends when a nested listing has set ListeArretee.
    for (zip_int64_t i = 0; i < nombre && !budget.ListeArretee; ++i) {
        // The entry limit is checked before each entry, so exactly EntreesParAnalyse entries are
        // listed before the notice.
        if (budget.EntreesListees >= budget.Bornes.EntreesParAnalyse) {
            arreterListe(budget, sortie);
            break;
        }
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t etat;
        zip_stat_init(&etat);
        // A stat failure ends this archive with an error. Rows already pushed are kept.
        if (zip_stat_index(archive.get(), index, 0, &etat) != 0) return echec(zip_get_error(archive.get()));
        // The name is converted from UTF-8 and then cleaned. An entry without a name gives an
        // empty name.
        const std::string nom = NomAffichable(Utf8VersAnsi((etat.valid & ZIP_STAT_NAME) ? etat.name : ""));
        sortie.push_back(ligneEntree(nom, niveau, etat));
        ++budget.EntreesListees;
        // At kNiveauMaxArchives, an inner zip gets its row but is not opened.
        if (NomDArchive(nom) && niveau < kNiveauMaxArchives)
            listerImbriquee(archive.get(), index, etat, nom, niveau, budget, sortie);
    }
    return resultat;
}

} // namespace

ResultatArchive ListerArchive(std::string_view octets, int niveau, BudgetArchives& budget,
                              std::vector<LigneAnalyse>& sortie) {
    try {
        return lister(octets, niveau, budget, sortie);
    } catch (const std::bad_alloc&) {
        return echecCode(ZIP_ER_MEMORY);
    }
}

LigneAnalyse LigneEchecArchive(const std::string& nom, const ResultatArchive& echec) {
    // A refusal based on the announced count has its own notice. Other failures show libzip's code
    // and text.
    if (echec.EntreesRefusees > 0) {
        const auto entrees =
            static_cast<long long>(std::min<std::uint64_t>(echec.EntreesRefusees, LLONG_MAX));
        return LigneAvis(Chaine(90874) + FormaterEntier(entrees, ".") + Chaine(90875) + nom);
    }
    return LigneAvis(Chaine(8010) + nom + "'" + Chaine(90863) + std::to_string(echec.Code) + " : " +
                     echec.Texte + ")");
}

bool NomDArchive(std::string_view nom) {
    // Only the last three letters count, case ignored: "a.ZIP" matches, and so does "xzip".
    if (nom.size() < 3) return false;
    std::string fin(nom.substr(nom.size() - 3));
    std::transform(fin.begin(), fin.end(), fin.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return fin == "zip";
}
