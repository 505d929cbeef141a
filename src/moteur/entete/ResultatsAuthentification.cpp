#include "ResultatsAuthentification.h"

#include <algorithm>

namespace {

// Au-delà, un en-tête n'est pas lu : aucun serveur n'en écrit d'aussi long.
constexpr std::size_t kLongueurMax = 64 * 1024;
constexpr std::string_view kNomEntete = "authentication-results";

bool blanc(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char minuscule(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string minuscules(std::string_view texte) {
    std::string resultat(texte);
    for (char& c : resultat) c = minuscule(c);
    return resultat;
}

bool memeSansCasse(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return minuscule(x) == minuscule(y); });
}

std::string_view rogner(std::string_view texte) {
    while (!texte.empty() && blanc(texte.front())) texte.remove_prefix(1);
    while (!texte.empty() && blanc(texte.back())) texte.remove_suffix(1);
    return texte;
}

// Les commentaires (entre parenthèses, imbriqués, avec "\" d'échappement) deviennent une espace ;
// les chaînes entre guillemets restent. Rien quand un commentaire ou une chaîne n'est pas fermé.
std::optional<std::string> sansCommentaires(std::string_view valeur) {
    std::string resultat;
    resultat.reserve(valeur.size());
    int profondeur = 0;
    bool guillemets = false;
    for (std::size_t i = 0; i < valeur.size(); ++i) {
        const char c = valeur[i];
        if (c == '\\' && (profondeur > 0 || guillemets)) {
            if (++i >= valeur.size()) return std::nullopt;
            if (guillemets) resultat += {c, valeur[i]};
            continue;
        }
        if (guillemets) {
            resultat += c;
            if (c == '"') guillemets = false;
        } else if (c == '(') {
            ++profondeur;
        } else if (c == ')') {
            if (profondeur == 0) return std::nullopt;
            if (--profondeur == 0) resultat += ' ';
        } else if (profondeur == 0) {
            resultat += c;
            if (c == '"') guillemets = true;
        }
    }
    if (profondeur > 0 || guillemets) return std::nullopt;
    return resultat;
}

// Coupe aux ";" hors des chaînes entre guillemets.
std::vector<std::string_view> segments(std::string_view texte) {
    std::vector<std::string_view> morceaux;
    bool guillemets = false;
    std::size_t debut = 0;
    for (std::size_t i = 0; i < texte.size(); ++i) {
        if (texte[i] == '\\' && guillemets) {
            ++i;
        } else if (texte[i] == '"') {
            guillemets = !guillemets;
        } else if (texte[i] == ';' && !guillemets) {
            morceaux.push_back(texte.substr(debut, i - debut));
            debut = i + 1;
        }
    }
    morceaux.push_back(texte.substr(debut));
    return morceaux;
}

bool caractereMotCle(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// Un mot-clé au début de `texte`, qui avance au-delà ; vide quand il n'y en a pas.
std::string_view motCle(std::string_view& texte) {
    texte = rogner(texte);
    std::size_t n = 0;
    while (n < texte.size() && caractereMotCle(texte[n])) ++n;
    const std::string_view mot = texte.substr(0, n);
    texte.remove_prefix(n);
    texte = rogner(texte);
    return mot;
}

bool consommer(std::string_view& texte, char attendu) {
    texte = rogner(texte);
    if (texte.empty() || texte.front() != attendu) return false;
    texte.remove_prefix(1);
    return true;
}

// L'identifiant du serveur : un mot (jusqu'au premier blanc) ou une chaîne entre guillemets.
std::optional<std::string> identifiant(std::string_view premier) {
    premier = rogner(premier);
    if (premier.empty()) return std::nullopt;
    if (premier.front() == '"') {
        std::string id;
        for (std::size_t i = 1; i < premier.size(); ++i) {
            if (premier[i] == '\\' && i + 1 < premier.size()) id += premier[++i];
            else if (premier[i] == '"') return id.empty() ? std::nullopt : std::optional<std::string>(id);
            else id += premier[i];
        }
        return std::nullopt;
    }
    std::size_t n = 0;
    while (n < premier.size() && !blanc(premier[n])) ++n;
    const std::string_view reste = rogner(premier.substr(n));
    // Après l'identifiant, seule une version (des chiffres) est permise.
    if (!std::all_of(reste.begin(), reste.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    return std::string(premier.substr(0, n));
}

// "méthode[/version] = résultat [raison] [propriétés]" : la méthode et le résultat.
std::optional<std::pair<std::string, std::string>> resultat(std::string_view segment) {
    std::string_view reste = segment;
    const std::string_view methode = motCle(reste);
    if (methode.empty()) return std::nullopt;
    if (consommer(reste, '/') && motCle(reste).empty()) return std::nullopt;
    if (!consommer(reste, '=')) return std::nullopt;
    const std::string_view valeur = motCle(reste);
    if (valeur.empty()) return std::nullopt;
    return std::pair{minuscules(methode), minuscules(valeur)};
}

Verdict verdictMethode(const ResultatsAuthentification& r, std::string_view methode) {
    bool echec = false;
    for (const auto& [m, v] : r.Resultats) {
        if (m != methode) continue;
        if (v == "pass") return Verdict::Reussi;
        if (v == "fail") echec = true;
    }
    return echec ? Verdict::Echoue : Verdict::Aucun;
}

// Le nom de l'en-tête d'une ligne qui en commence un ; vide pour une ligne de suite.
bool commenceEntete(const std::string& ligne, std::string_view nom) {
    if (ligne.size() <= nom.size() || ligne[nom.size()] != ':') return false;
    return memeSansCasse(std::string_view(ligne).substr(0, nom.size()), nom);
}

} // namespace

Verdict VerdictAuthentification::Global() const {
    if (Dmarc != Verdict::Aucun) return Dmarc;
    if (Dkim != Verdict::Aucun) return Dkim;
    return Spf;
}

std::string VerdictAuthentification::Methode() const {
    if (Dmarc != Verdict::Aucun) return "DMARC";
    if (Dkim != Verdict::Aucun) return "DKIM";
    if (Spf != Verdict::Aucun) return "SPF";
    return {};
}

std::string VerdictAuthentification::Texte() const {
    switch (Global()) {
    case Verdict::Reussi:
        return "pass";
    case Verdict::Echoue:
        return "fail";
    case Verdict::Aucun:
        break;
    }
    return "none";
}

std::optional<ResultatsAuthentification> LireResultatsAuthentification(std::string_view valeur) {
    if (valeur.size() > kLongueurMax) return std::nullopt;
    const std::optional<std::string> propre = sansCommentaires(valeur);
    if (!propre) return std::nullopt;
    const std::vector<std::string_view> morceaux = segments(*propre);
    const std::optional<std::string> id = identifiant(morceaux.front());
    if (!id) return std::nullopt;
    ResultatsAuthentification r;
    r.AuthServId = *id;
    if (morceaux.size() == 2 && memeSansCasse(rogner(morceaux[1]), "none")) return r;
    for (std::size_t k = 1; k < morceaux.size(); ++k) {
        // Un ";" final laisse un dernier morceau vide, toléré.
        if (k + 1 == morceaux.size() && rogner(morceaux[k]).empty()) break;
        const auto paire = resultat(morceaux[k]);
        if (!paire) return std::nullopt;
        r.Resultats.push_back(*paire);
    }
    return r;
}

std::vector<std::string> ValeursAuthenticationResults(const std::vector<std::string>& lignes) {
    std::vector<std::string> valeurs;
    bool dedans = false;
    for (const std::string& ligne : lignes) {
        if (ligne.empty()) break;
        const bool suite = ligne[0] == ' ' || ligne[0] == '\t';
        if (suite) {
            if (dedans && valeurs.back().size() <= kLongueurMax) valeurs.back() += ligne;
            continue;
        }
        dedans = commenceEntete(ligne, kNomEntete);
        if (dedans) valeurs.push_back(ligne.substr(kNomEntete.size() + 1));
    }
    return valeurs;
}

VerdictAuthentification VerdictDeConfiance(const std::vector<std::string>& lignes, std::string_view authServId) {
    VerdictAuthentification v;
    if (rogner(authServId).empty()) return v;
    for (const std::string& valeur : ValeursAuthenticationResults(lignes)) {
        // L'identifiant se lit même quand le reste est illisible : le plus haut en-tête de ce
        // serveur décide seul, un en-tête plus bas n'est jamais pris à sa place. Un en-tête dont
        // on ne sait pas qui l'a écrit arrête la recherche : ceux d'en dessous sont plus douteux.
        const std::optional<std::string> propre = sansCommentaires(valeur);
        const std::optional<std::string> id = propre ? identifiant(segments(*propre).front()) : std::nullopt;
        if (!id) return v;
        if (!memeSansCasse(*id, rogner(authServId))) continue;
        const std::optional<ResultatsAuthentification> r = LireResultatsAuthentification(valeur);
        if (!r) return v;
        v.Dmarc = verdictMethode(*r, "dmarc");
        v.Dkim = verdictMethode(*r, "dkim");
        v.Spf = verdictMethode(*r, "spf");
        return v;
    }
    return v;
}
