#include "IndexFiltres.h"

#include "donnees/Casse1252.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr unsigned char kMarquePartielOctet = 0xB6; // "¶"
constexpr unsigned char kMarqueMotsOctet = 0xA7;    // "§"
constexpr std::size_t kLongueurMorceau = 3;

unsigned char octet(char c) {
    return static_cast<unsigned char>(c);
}

// Clé d'un morceau de un à trois octets : sa longueur puis ses octets.
std::uint32_t cle(const char* debut, std::size_t longueur) {
    std::uint32_t valeur = static_cast<std::uint32_t>(longueur) << 24;
    for (std::size_t k = 0; k < longueur; ++k)
        valeur |= static_cast<std::uint32_t>(octet(debut[k])) << (16 - 8 * k);
    return valeur;
}

} // namespace

std::string IndexLignes::enMinuscules(std::string_view texte) const {
    std::string resultat(texte.size(), '\0');
    for (std::size_t i = 0; i < texte.size(); ++i)
        resultat[i] = static_cast<char>(minuscules_[octet(texte[i])]);
    return resultat;
}

void IndexLignes::Construire(const std::vector<structFiltre>& lignes, const ContexteCorrespondance& tables) {
    exacts_.clear();
    morceaux_.clear();
    parcourues_.clear();
    suites_.clear();
    frequences_.clear();
    for (unsigned c = 0; c < 256; ++c)
        minuscules_[c] = tables.Minuscule(static_cast<unsigned char>(c));
    bool idempotente = true;
    for (unsigned c = 0; c < 256; ++c) {
        idempotente = idempotente && minuscules_[minuscules_[c]] == minuscules_[c];
        bool seul = true;
        for (unsigned t = 0; t < 256 && seul; ++t)
            seul = tables.Correspondent(static_cast<unsigned char>(c), static_cast<unsigned char>(t)) ==
                   (minuscules_[t] == minuscules_[c]);
        litteral_[c] = seul;
    }
    const int nombre = static_cast<int>(lignes.size());
    for (int i = 0; i < nombre; ++i) {
        if (idempotente)
            indexerLigne(i, AnsiLowerCase(lignes[static_cast<std::size_t>(i)].Motif));
        else
            parcourues_.push_back(i); // minuscules inhabituelles : rien n'est supposé
    }
    // Chaque suite est rangée sous son morceau le plus rare, pour que peu de lignes soient
    // candidates à tort.
    for (const auto& [ligne, suite] : suites_) {
        const std::size_t k = std::min(kLongueurMorceau, suite.size());
        for (std::size_t i = 0; i + k <= suite.size(); ++i)
            ++frequences_[cle(suite.data() + i, k)];
    }
    for (const auto& [ligne, suite] : suites_) {
        const std::size_t k = std::min(kLongueurMorceau, suite.size());
        std::uint32_t meilleure = cle(suite.data(), k);
        for (std::size_t i = 1; i + k <= suite.size(); ++i) {
            const std::uint32_t autre = cle(suite.data() + i, k);
            if (frequences_[autre] < frequences_[meilleure]) meilleure = autre;
        }
        std::vector<int>& rangees = morceaux_[meilleure];
        if (rangees.empty() || rangees.back() != ligne) rangees.push_back(ligne);
    }
    suites_.clear();
    frequences_.clear();
}

// `motif` est en minuscules, comme la classification le compare.
void IndexLignes::indexerLigne(int ligne, std::string_view motif) {
    if (motif.empty()) return; // un motif vide ne correspond à rien
    const unsigned char marque = octet(motif[0]);
    if (marque == kMarquePartielOctet || marque == kMarquePartielMot) {
        // Recherche partielle : la suite cherchée après la marque, jokers compris ; "*" n'y est
        // qu'un caractère comme un autre.
        std::string_view meilleure, courante;
        const std::string_view cherchee = motif.substr(1);
        for (std::size_t i = 0; i < cherchee.size(); ++i) {
            if (litteral_[octet(cherchee[i])]) {
                courante = cherchee.substr(i - courante.size(), courante.size() + 1);
                if (courante.size() > meilleure.size()) meilleure = courante;
            } else {
                courante = {};
            }
        }
        if (!indexerSuite(ligne, meilleure)) parcourues_.push_back(ligne);
        return;
    }
    bool indexee = indexerExact(ligne, motif);
    if (indexee && marque == kMarqueMotsOctet) {
        // Les mots : tous doivent être dans le texte, donc le plus long. Sans aucun mot, la liste
        // des destinataires accepte tout champ, même vide : la ligne est toujours examinée. Un
        // mot vide ne se trouve jamais.
        std::vector<std::string_view> mots;
        MotsDuMotif(motif, mots);
        if (mots.empty()) {
            indexee = false;
        } else if (std::none_of(mots.begin(), mots.end(), [](auto m) { return m.empty(); })) {
            const auto plusLong = std::max_element(mots.begin(), mots.end(),
                                                   [](auto a, auto b) { return a.size() < b.size(); });
            indexee = indexerSuite(ligne, *plusLong);
        }
    }
    if (!indexee) parcourues_.push_back(ligne);
}

// Mode exact : sans étoile ni joker, le motif entier est la clé ; sinon la plus longue suite de
// caractères sans joker hors des étoiles.
bool IndexLignes::indexerExact(int ligne, std::string_view motif) {
    const bool toutLitteral =
        std::all_of(motif.begin(), motif.end(), [this](char c) { return c != '*' && litteral_[octet(c)]; });
    if (toutLitteral) {
        std::vector<int>& rangees = exacts_[enMinuscules(motif)];
        if (rangees.empty() || rangees.back() != ligne) rangees.push_back(ligne);
        return true;
    }
    std::string_view meilleure, courante;
    for (std::size_t i = 0; i < motif.size(); ++i) {
        if (motif[i] != '*' && litteral_[octet(motif[i])]) {
            courante = motif.substr(i - courante.size(), courante.size() + 1);
            if (courante.size() > meilleure.size()) meilleure = courante;
        } else {
            courante = {};
        }
    }
    return indexerSuite(ligne, meilleure);
}

bool IndexLignes::indexerSuite(int ligne, std::string_view suite) {
    if (suite.empty()) return false;
    suites_.emplace_back(ligne, enMinuscules(suite));
    return true;
}

void IndexLignes::Candidates(std::initializer_list<std::string_view> textes,
                             std::vector<int>& candidates) const {
    std::vector<int> trouvees;
    for (const std::string_view texte : textes) {
        if (texte.empty()) continue; // un texte vide ne correspond à aucun motif
        const std::string t = enMinuscules(texte);
        if (const auto exact = exacts_.find(t); exact != exacts_.end())
            trouvees.insert(trouvees.end(), exact->second.begin(), exact->second.end());
        if (morceaux_.empty()) continue;
        for (std::size_t i = 0; i < t.size(); ++i) {
            for (std::size_t k = 1; k <= kLongueurMorceau && i + k <= t.size(); ++k) {
                const auto morceau = morceaux_.find(cle(t.data() + i, k));
                if (morceau != morceaux_.end())
                    trouvees.insert(trouvees.end(), morceau->second.begin(), morceau->second.end());
            }
        }
    }
    std::sort(trouvees.begin(), trouvees.end());
    trouvees.erase(std::unique(trouvees.begin(), trouvees.end()), trouvees.end());
    candidates.clear();
    candidates.reserve(trouvees.size() + parcourues_.size());
    std::set_union(trouvees.begin(), trouvees.end(), parcourues_.begin(), parcourues_.end(),
                   std::back_inserter(candidates));
}

const IndexLignes& IndexFiltres::Pour(const ListeFiltres& liste, const ContexteCorrespondance& tables,
                                      int numero) {
    IndexLignes& index = index_.at(static_cast<std::size_t>(numero));
    if (index.Liste != &liste || index.RevisionListe != liste.Revision() ||
        index.RevisionTables != tables.Revision()) {
        index.Construire(liste.Lignes(), tables);
        index.Liste = &liste;
        index.RevisionListe = liste.Revision();
        index.RevisionTables = tables.Revision();
    }
    return index;
}
