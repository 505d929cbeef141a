/*
 * Reads and writes one mailbox's settings from its own section of the settings file. Each read
 * starts from the struct's default and passes it to the reader, so a missing key keeps it. Stored
 * passwords and OAuth secrets are unscrambled after reading; when a startup password is given,
 * they are also unmasked first. The OAuth helpers take a key prefix, so the mailbox ("") and the
 * reply panel ("SMTP") share the same code. SectionsBoites and RefusLibelleBoite exclude the same
 * two reserved names.
 */
#include "ParametresBoite.h"

#include "Casse1252.h"
#include "Chaines.h"
#include "MotDePasse.h"

#include <algorithm>

std::vector<std::string> SectionsBoites(const FichierIni& ini) {
    std::vector<std::string> noms = ini.Sections();
    // The comparison ignores case, so "tessaron" is dropped too; the remaining sections keep their
    // file order.
    std::erase_if(noms, [](const std::string& nom) {
        return MemeTexteSansCasse(nom, "Tessaron") || MemeTexteSansCasse(nom, "JokerPerso");
    });
    return noms;
}

ParametresBoite LireParametresBoite(const FichierIni& ini, const std::string& section,
                                    const std::string* motDePasseDemarrage) {
    ParametresBoite p;
    p.Label = section;
    p.Pop3ID = ini.LireTexte(section, "Pop3ID", p.Pop3ID);
    p.Pop3Mail = ini.LireTexte(section, "Pop3Mail", p.Pop3Mail);
    // The stored text is masked over the scrambling, so unmasking must come first; the default
    // value goes through DebrouillePasse like any text read from the file.
    std::string stocke = ini.LireTexte(section, "Pop3Mdp", "xwv");
    if (motDePasseDemarrage) stocke = MasquePasse(stocke, *motDePasseDemarrage);
    p.PasseClair = DebrouillePasse(stocke);
    p.TimeOut = ini.LireEntier(section, "TimeOut", p.TimeOut);
    p.Port = ini.LireEntier(section, "POP3Port", p.Port);
    // Ssl is read before Stls because Stls is forced to false whenever Ssl is set.
    p.Ssl = ini.LireBooleen(section, "Pop3SSL", p.Ssl);
    // TLS implicite et STLS s'excluent : le TLS implicite l'emporte.
    p.Stls = !p.Ssl && ini.LireBooleen(section, "Pop3STLS", p.Stls);
    // Empty prefix: a mailbox's OAuth keys carry no prefix.
    p.OAuth = LireReglagesOAuth(ini, section, "", motDePasseDemarrage);
    p.Intervalle = ini.LireEntier(section, "Intervalle", p.Intervalle);
    p.DestUnique = ini.LireTexte(section, "DestUnique", p.DestUnique);
    p.TypeRejet = ini.LireEntier(section, "TypeRejet", p.TypeRejet);
    p.NatureRejet = ini.LireEntier(section, "NatureRejet", p.NatureRejet);
    p.Demarrage = ini.LireBooleen(section, "Pop3Demar", p.Demarrage);
    p.Apop = ini.LireBooleen(section, "Pop3APOP", p.Apop);
    p.AppliqueRejets = ini.LireBooleen(section, "AppliqueRejets", p.AppliqueRejets);
    p.AuthServId = ini.LireTexte(section, "AuthServId", p.AuthServId);
    return p;
}

void EcrireConnexionBoite(FichierIni& ini, const std::string& section, const ParametresBoite& p,
                          const std::string& motDePasseDemarrage) {
    // Written as Stls && !Ssl, so the file never holds both as true, which matches the rule used
    // when reading.
    ini.EcrireBooleen(section, "Pop3STLS", p.Stls && !p.Ssl);
    EcrireReglagesOAuth(ini, section, "", p.OAuth, motDePasseDemarrage);
}

ReglagesOAuth LireReglagesOAuth(const FichierIni& ini, const std::string& section, const std::string& prefixe,
                                const std::string* motDePasseDemarrage) {
    ReglagesOAuth r;
    // With no key, the default "motdepasse" leaves Actif false; "OAuth2" in any case turns it on.
    r.Actif =
        MemeTexteSansCasse(ini.LireTexte(section, prefixe + "Authentification", "motdepasse"), "oauth2");
    const std::string fournisseur = ini.LireTexte(section, prefixe + "OAuthFournisseur", r.Fournisseur);
    // A known name is stored in its lowercase form ("Microsoft" → "microsoft"); an unknown name
    // such as "autre" leaves the default "google".
    for (const char* connu : {"google", "microsoft", "perso"})
        if (MemeTexteSansCasse(fournisseur, connu)) r.Fournisseur = connu;
    r.Autorisation = ini.LireTexte(section, prefixe + "OAuthAutorisation", "");
    r.Jeton = ini.LireTexte(section, prefixe + "OAuthJeton", "");
    r.Portees = ini.LireTexte(section, prefixe + "OAuthPortees", "");
    r.Client = ini.LireTexte(section, prefixe + "OAuthClient", "");
    const std::string secret = ini.LireTexte(section, prefixe + "OAuthSecret", "");
    // An empty secret stays empty without being unscrambled; only the secret is unscrambled, never
    // unmasked.
    if (!secret.empty()) r.Secret = DebrouillePasse(secret);
    std::string secours = ini.LireTexte(section, prefixe + "OAuthSecours", "");
    // The presence of the key alone sets RafraichissementDansFichier, so the next write puts the
    // token back in the file.
    if (!secours.empty()) {
        if (motDePasseDemarrage) secours = MasquePasse(secours, *motDePasseDemarrage);
        r.Rafraichissement = DebrouillePasse(secours);
        r.RafraichissementDansFichier = true;
    }
    return r;
}

void EcrireReglagesOAuth(FichierIni& ini, const std::string& section, const std::string& prefixe,
                         const ReglagesOAuth& r, const std::string& motDePasseDemarrage) {
    // Une section qui n'a jamais connu OAuth ne reçoit aucune clé ; une qui l'a connu garde les
    // siennes (Authentification revient à « motdepasse »).
    const auto ecrire = [&](const std::string& cle, const std::string& valeur) {
        // A key that exists but holds an empty text counts as unknown.
        const bool connue = !ini.LireTexte(section, prefixe + cle, "").empty();
        // Empty value: skipped on a key never written, otherwise overwritten with an empty text,
        // except Authentification, which gets "motdepasse". Example: Actif false after "oauth2"
        // writes "motdepasse"; Actif false on a new section writes nothing.
        if (valeur.empty() && !connue) return;
        ini.EcrireTexte(section, prefixe + cle,
                        valeur.empty() && cle == "Authentification" ? std::string("motdepasse") : valeur);
    };
    ecrire("Authentification", r.Actif ? "oauth2" : "");
    const bool fournisseurConnu = !ini.LireTexte(section, prefixe + "OAuthFournisseur", "").empty();
    // Without this test, the default "google" would create OAuthFournisseur on every section that
    // never used OAuth.
    ecrire("OAuthFournisseur", r.Actif || fournisseurConnu ? r.Fournisseur : "");
    ecrire("OAuthAutorisation", r.Autorisation);
    ecrire("OAuthJeton", r.Jeton);
    ecrire("OAuthPortees", r.Portees);
    ecrire("OAuthClient", r.Client);
    // The secret is written without the startup password, matching LireReglagesOAuth, which only
    // unscrambles it.
    if (r.Secret.empty())
        ecrire("OAuthSecret", "");
    else
        EcrireMotDePasse(ini, section, prefixe + "OAuthSecret", r.Secret);
    // Le jeton de rafraîchissement n'est écrit dans le fichier qu'à défaut de service de secrets.
    if (r.RafraichissementDansFichier && !r.Rafraichissement.empty())
        EcrireMotDePasse(ini, section, prefixe + "OAuthSecours", r.Rafraichissement, motDePasseDemarrage);
    else
        ecrire("OAuthSecours", "");
}

std::string RefusLibelleBoite(const std::string& libelle) {
    // Comparing through unsigned char keeps bytes 0x80 and above, which are negative as char, from
    // counting as control characters.
    const bool controle = std::any_of(libelle.begin(), libelle.end(),
                                      [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    // Because empty() is tested first, front() and back() are only reached on a non-empty label.
    const bool illisible = libelle.empty() || controle || libelle.find_first_of("[]") != std::string::npos ||
                           libelle.front() == ';' || libelle.front() == ' ' || libelle.back() == ' ';
    // An unreadable label gets this refusal even if it is also a reserved name.
    if (illisible) return Chaine(90650);
    const bool reserve = MemeTexteSansCasse(libelle, "Tessaron") || MemeTexteSansCasse(libelle, "JokerPerso");
    return reserve ? Chaine(2018) : std::string();
}

std::string ConstruireDestUnique(const std::string& domaine, const std::vector<std::string>& parties) {
    // Example: "d" with {"a", "b"} gives "d,a,b"; without a domain, the parts are ignored.
    if (domaine.empty()) return {};
    std::string texte = domaine;
    for (const std::string& partie : parties)
        texte += "," + partie;
    return texte;
}
