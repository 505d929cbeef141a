/*
 * Classifies one message against the sender, subject and recipient filter lists and a few global
 * rules, and returns a ResultatClassement whose Decision is one action letter. Classer builds a
 * fresh Classement for each message, and its Executer runs the steps in a fixed order. A friend
 * match on sender, subject or recipients accepts the message at once. Otherwise each step records
 * its own action letter, decider merges them by rank, and the sender check can still raise the
 * result. Letters are compared through RangAction, rule settings become letters through
 * LettreAction, and every step logs through the context's journal.
 */
#include "Classer.h"

#include "donnees/Casse1252.h"
#include "donnees/Chaines.h"
#include "donnees/Historique.h"

#include <initializer_list>
#include <string_view>

// Ranks an action letter, without regard to case, by its position in " cgdr" minus one: space -1,
// c 0, g 1, d 2, r 3. A higher rank is the stronger action everywhere in this file.
int RangAction(char lettre) {
    const std::size_t position = std::string_view(" cgdr").find(MinusculeAnsi(lettre));
    return position == std::string_view::npos ? 4 : static_cast<int>(position) - 1;
}

// Maps a rule setting to a letter in reverse rank order: 0 gives r, 1 d, 2 g, 3 c, 4 a space, and
// anything outside 0..4 gives `defaut`. So RangAction(LettreAction(1, x)) is 2.
char LettreAction(int index, char defaut) {
    if (index < 0 || index > 4) return defaut;
    return MinusculeAnsi("Rdgc "[index]);
}

namespace {

// Lowercased first character, or NUL for an empty string; used to read a line's action from its
// Avant field.
char premiereLettre(const std::string& texte) {
    return texte.empty() ? '\0' : MinusculeAnsi(texte[0]);
}

// Compares the first character exactly, with case; used to detect the multi-word marker at the
// start of a pattern.
bool commencePar(const std::string& texte, char c) {
    return !texte.empty() && texte[0] == c;
}

// Une classification en cours : l'état remis à zéro pour chaque message.
class Classement {
public:
    // Holds only references, so the message, box and context must outlive the call; r_ starts from
    // its defaults, so one object serves a single message.
    Classement(structMessage& message, const BoiteAClasser& boite, ContexteClassement& contexte)
        : m_(message), boite_(boite), c_(contexte), ctx_(contexte.correspondance) {}

    // The subject list is searched only when no sender friend matched, and a friend on either
    // returns at once, skipping the recipient, exclusive, DMARC and sender checks. With filters
    // inactive, the decision is forced to a space after all steps, but causes and retained filters
    // are still returned.
    ResultatClassement Executer() {
        if (expediteurs() || sujets()) return accepte();
        destinatairesVides();
        sansArobase();
        if (destinataires()) return accepte();
        exclusifs();
        dmarc();
        decider();
        verifierExpediteur();
        if (!c_.regles.FiltresActifs) r_.Decision = ' ';
        journal(1451,
                "pas de filtre ami pour ce message de " + m_.AdresseExpediteur + " d'UIDL : " + m_.Uidl);
        return r_;
    }

private:
    // Rejection state recorded by earlier lines of the same list is kept, but the space decision
    // means no action is applied.
    ResultatClassement accepte() {
        r_.Ami = true;
        r_.Decision = ' ';
        return r_;
    }

    void journal(int numero, const std::string& texte) const { c_.journal(numero, texte); }

    // Le motif de la ligne, mis en minuscules avant usage.
    const std::string& motif(const structFiltre& f) {
        // The lowered copy is cached in motif_, which the log lines read back; the returned
        // reference is overwritten by the next call.
        motif_ = AnsiLowerCase(f.Motif);
        return motif_;
    }

    // Une ligne de rejet qui correspond : retenue quand son action est de rang strictement supérieur.
    void retenirRejet(ListeFiltres& liste, int index, char& action, FiltreRetenu& retenu, int raison) {
        // On equal rank the earlier line stays, since lines are visited in list order. The
        // interception reason is set by every matching line, retained or not, and the list is
        // marked modified.
        const structFiltre& f = liste.Lignes()[static_cast<std::size_t>(index)];
        if (RangAction(premiereLettre(f.Avant)) > RangAction(action)) {
            retenu = {index, f};
            action = premiereLettre(f.Avant);
        }
        r_.RaisonInterception = raison;
        liste.Modifiee = true;
    }

    // Passe à `examiner` les lignes de la liste dans leur ordre, jusqu'à ce qu'elle rende vrai ;
    // rend la position de cet arrêt, ou le nombre de lignes. Avec un index, seules les lignes
    // qui peuvent correspondre à l'un des textes sont examinées : les autres ne correspondraient
    // pas, le résultat est le même.
    template <class Examiner>
    int parcourir(const ListeFiltres& liste, int numero, std::initializer_list<std::string_view> textes,
                  Examiner&& examiner) {
        // Without an index every line is visited; with one, only the positions refilled into
        // candidates_ on this call. Either way n means nothing stopped the walk, so callers read k
        // < n as a friend found.
        const int n = static_cast<int>(liste.Lignes().size());
        if (!c_.index) {
            for (int k = 0; k < n; ++k)
                if (examiner(k, liste.Lignes()[static_cast<std::size_t>(k)])) return k;
            return n;
        }
        c_.index->Pour(liste, ctx_, numero).Candidates(textes, candidates_);
        for (const int k : candidates_)
            if (examiner(k, liste.Lignes()[static_cast<std::size_t>(k)])) return k;
        return n;
    }

    // Vrai quand un ami accepte le message.
    bool expediteurs() {
        ListeFiltres& liste = c_.listes.ListeExpediteurs;
        const int n = static_cast<int>(liste.Lignes().size());
        const int k = parcourir(
            liste, ListeIndexExpediteurs, {m_.AdresseExpediteur}, [&](int ligne, const structFiltre& f) {
                // A friend line stops the walk. A rejecting line is recorded and the walk goes on,
                // so several rejecting lines can compete before a later friend ends it.
                if (!Correspond(ctx_, motif(f), m_.AdresseExpediteur)) return false;
                if (f.Ami) {
                    journal(1191, "Correspondance du filtre *AMI* \"" + motif_ +
                                      "\" avec l'exp\xE9"
                                      "diteur \"" +
                                      m_.AdresseExpediteur + "\" - UIDL : " + m_.Uidl);
                    r_.MarquesFiltres[MarqueExpediteur] = MarqueFiltre(f.Motif);
                    r_.FiltreExpediteur = {ligne, f};
                    return true;
                }
                journal(1187, "Correspondance du filtre \"" + motif_ +
                                  "\" avec l'exp\xE9"
                                  "diteur \"" +
                                  m_.AdresseExpediteur + "\" - UIDL : " + m_.Uidl);
                const int avant = r_.FiltreExpediteur.Index;
                retenirRejet(liste, ligne, r_.ActionExpediteur, r_.FiltreExpediteur, 1016);
                // The filter mark follows only the retained line, while the cause is set by any
                // match.
                if (r_.FiltreExpediteur.Index != avant)
                    r_.MarquesFiltres[MarqueExpediteur] = MarqueFiltre(f.Motif);
                r_.Causes[MarqueExpediteur] = true;
                return false;
            });
        journal(1207, "Sortie de la boucle sur le filtre exp. N\xB0 " + std::to_string(k) + "/" +
                          std::to_string(n) +
                          " avec l'exp\xE9"
                          "diteur \"" +
                          m_.AdresseExpediteur + "\" - UIDL : " + m_.Uidl);
        return k < n;
    }

    void sujetVide() {
        // An empty subject is replaced by a fixed string, in the caller's message, before the
        // subject list runs, so subject filters can match it. Only settings 0 to 2 (r, d, g) add
        // an action, and they also append a non-breaking space to the tested subject.
        if (!m_.SujetTeste.empty()) return;
        journal(1213, "Sujet VIDE pour message d'UIDL : " + m_.Uidl);
        m_.SujetTeste = Chaine(1093);
        if (c_.regles.SujetVide >= 0 && c_.regles.SujetVide < 3) {
            m_.SujetTeste += kEspaceInsecable;
            r_.ActionSujet = LettreAction(c_.regles.SujetVide, ' ');
            r_.Causes[MarqueSujet] = true;
        }
    }

    bool correspondSujet(const structFiltre& f) {
        const std::string& p = motif(f);
        // A multi-word pattern that fails its word test still gets a plain match attempt on the
        // whole pattern.
        if (commencePar(p, kMarqueMotsMultiples) && CorrespondMotsMultiples(ctx_, p, m_.SujetTeste))
            return true;
        return Correspond(ctx_, p, m_.SujetTeste);
    }

    bool sujets() {
        sujetVide();
        // Setting 0 for an empty subject yields r, and the subject list is then not searched, so
        // no subject friend can accept the message.
        if (r_.ActionSujet == 'r') return false;
        ListeFiltres& liste = c_.listes.ListeSujets;
        const int n = static_cast<int>(liste.Lignes().size());
        const int k =
            parcourir(liste, ListeIndexSujets, {m_.SujetTeste}, [&](int ligne, const structFiltre& f) {
                if (!correspondSujet(f)) return false;
                if (f.Ami) {
                    journal(1236, "Correspondance du filtre *AMI* \"" + motif_ + "\" avec le sujet \"" +
                                      m_.SujetTeste + "\" - UIDL : " + m_.Uidl);
                    r_.MarquesFiltres[MarqueSujet] = MarqueFiltre(f.Motif);
                    r_.FiltreSujet = {ligne, f};
                    return true;
                }
                journal(1232, "Correspondance du filtre \"" + motif_ + "\" avec le sujet \"" + m_.SujetTeste +
                                  "\" - UIDL : " + m_.Uidl);
                const int avant = r_.FiltreSujet.Index;
                retenirRejet(liste, ligne, r_.ActionSujet, r_.FiltreSujet, 1017);
                if (r_.FiltreSujet.Index != avant) r_.MarquesFiltres[MarqueSujet] = MarqueFiltre(f.Motif);
                r_.Causes[MarqueSujet] = true;
                return false;
            });
        journal(1252, "Sortie de la boucle sur le filtre sujet N\xB0 " + std::to_string(k) + "/" +
                          std::to_string(n) + "\" avec le sujet \"" + m_.SujetTeste +
                          "\" - UIDL : " + m_.Uidl);
        return k < n;
    }

    void destinatairesVides() {
        // With both fields empty, the action comes from DestAVide (c when the setting is out of
        // range), and both recipient causes are set.
        if (!m_.ChampA.empty() || !m_.ChampCc.empty()) return;
        r_.ActionDestinataire = LettreAction(c_.regles.DestAVide, 'c');
        r_.Causes[MarqueA] = r_.Causes[MarqueCc] = true;
        r_.DestinataireVide = true;
    }

    void sansArobase() {
        const auto sans = [](const std::string& champ) {
            return !champ.empty() && champ.find('@') == std::string::npos;
        };
        // Fires when either non-empty field lacks an @. It only raises the recipient action, so an
        // r set by the previous step is kept.
        if (!sans(m_.ChampA) && !sans(m_.ChampCc)) return;
        const char lettre = LettreAction(c_.regles.DestPasArobase, 'c');
        if (RangAction(lettre) > RangAction(r_.ActionDestinataire)) r_.ActionDestinataire = lettre;
    }

    // Les mots d'un motif "§" se trouvent tous dans le champ, tel qu'il est écrit.
    bool motsDans(const std::string& champ) const {
        // An empty word makes the whole pattern fail; each word is a plain substring search in the
        // field as written.
        for (std::string_view mot : mots_)
            if (mot.empty() || champ.find(mot) == std::string::npos) return false;
        return true;
    }

    // Bits des champs qui correspondent à la ligne : 1 pour À, 2 pour Cc.
    int champsQuiCorrespondent(const structFiltre& f) {
        const std::string& p = motif(f);
        // A line with no field letter tests À; A tests À, C tests Cc, L both, and any other letter
        // tests neither. Example: field L and a pattern found only in Cc give 2.
        const char champ = f.Champ.empty() ? 'A' : f.Champ[0];
        const bool testeA = champ == 'A' || champ == 'L';
        const bool testeCc = champ == 'C' || champ == 'L';
        int bits = 0;
        if (commencePar(p, kMarqueMotsMultiples)) {
            MotsDuMotif(p, mots_);
            if (testeA && motsDans(m_.ChampA)) bits |= 1;
            if (testeCc && motsDans(m_.ChampCc)) bits |= 2;
        }
        // The plain match is tried only on fields that the multi-word test left unmatched.
        if (testeA && !(bits & 1) && Correspond(ctx_, p, m_.ChampA)) bits |= 1;
        if (testeCc && !(bits & 2) && Correspond(ctx_, p, m_.ChampCc)) bits |= 2;
        if (bits & 1) {
            r_.Causes[MarqueA] = true;
            journal(1314, "Correspondance du filtre \"" + p + "\" avec le destinataire A \"" + m_.ChampA +
                              "\" - UIDL : " + m_.Uidl);
        }
        if (bits & 2) {
            r_.Causes[MarqueCc] = true;
            journal(1321, "Correspondance du filtre \"" + p + "\" avec le destinataire Cc \"" + m_.ChampCc +
                              "\" - UIDL : " + m_.Uidl);
        }
        return bits;
    }

    void marquerDestinataires(const structFiltre& f, int bits) {
        if (bits & 1) r_.MarquesFiltres[MarqueA] = MarqueFiltre(f.Motif);
        if (bits & 2) r_.MarquesFiltres[MarqueCc] = MarqueFiltre(f.Motif);
    }

    bool destinataires() {
        if (r_.ActionDestinataire == 'r') return false;
        ListeFiltres& liste = c_.listes.ListeDestinataires;
        const int n = static_cast<int>(liste.Lignes().size());
        const auto examiner = [&](int ligne, const structFiltre& f) {
            const int bits = champsQuiCorrespondent(f);
            if (bits == 0) return false;
            if (f.Ami) {
                journal(1330, "Destinataire *AMI* pour UIDL " + m_.Uidl);
                marquerDestinataires(f, bits);
                r_.FiltreDestinataire = {ligne, f};
                return true;
            }
            // Every rejecting line adds its field bits, even one not retained because of its rank.
            r_.ChampsRejetes |= bits;
            const int avant = r_.FiltreDestinataire.Index;
            retenirRejet(liste, ligne, r_.ActionDestinataire, r_.FiltreDestinataire, 1018);
            if (r_.FiltreDestinataire.Index != avant) {
                if (bits & 1) journal(1346, "Filtre Dest. Principal pour UIDL " + m_.Uidl);
                if (bits & 2) journal(1351, "Filtre Dest. en copie pour UIDL " + m_.Uidl);
                marquerDestinataires(f, bits);
            }
            return false;
        };
        // The index is asked for lines that may match either recipient field.
        const int k = parcourir(liste, ListeIndexDestinataires, {m_.ChampA, m_.ChampCc}, examiner);
        journal(1358, "Sortie de la boucle sur le filtre dest. N\xB0 " + std::to_string(k) + "/" +
                          std::to_string(n) + " avec le destinataire A \"" + m_.ChampA +
                          "\" - UIDL : " + m_.Uidl);
        return k < n;
    }

    void exclusifs() {
        // With no exclusive recipients configured for the box, the step does nothing; a true
        // result from VerifierDestExclusifs lets the message pass.
        if (boite_.DestUnique.empty()) return;
        if (VerifierDestExclusifs(m_.ChampA, m_.ChampCc, boite_.NatureRejet, boite_.DestUnique,
                                  r_.ResultatExclusif, c_.journal))
            return;
        r_.Causes[MarqueA] = r_.Causes[MarqueCc] = true;
        // Without a TypeRejet the action is g.
        r_.ActionExclusif = boite_.TypeRejet.empty() ? 'g' : MinusculeAnsi(boite_.TypeRejet[0]);
        journal(1375, "Destinataire exclusif de nature " + std::to_string(r_.ResultatExclusif) +
                          " provoque rejet pour message de " + m_.AdresseExpediteur + " d'UIDL: " + m_.Uidl);
    }

    // Règle globale : l'échec DMARC dit par le serveur de confiance de la boîte. Sans verdict de
    // confiance, le message n'est jamais touché par elle.
    void dmarc() {
        if (m_.Authentification.Dmarc != Verdict::Echoue) return;
        if (c_.regles.RejetDmarc < 0 || c_.regles.RejetDmarc > 2) return;
        r_.ActionDmarc = LettreAction(c_.regles.RejetDmarc, ' ');
        r_.Causes[MarqueExpediteur] = true;
        // A reason already set by a matching list line is kept; DMARC only fills an empty one.
        if (r_.RaisonInterception == 0) r_.RaisonInterception = kRaisonDmarc;
        journal(1380, "DMARC en \xE9"
                      "chec pour message de " +
                          m_.AdresseExpediteur + " d'UIDL : " + m_.Uidl);
    }

    void decider() {
        const std::array<char, 5> actions = {r_.ActionExpediteur, r_.ActionSujet, r_.ActionDestinataire,
                                             r_.ActionExclusif, r_.ActionDmarc};
        const auto une = [&actions](char lettre) {
            return std::find(actions.begin(), actions.end(), lettre) != actions.end();
        };
        // Sender and subject both at d become r when ExpEtSujetDetruire is set. Otherwise the
        // strongest letter among the five wins; for example {g, space, c, space, space} gives g.
        if (c_.regles.ExpEtSujetDetruire && r_.ActionExpediteur == 'd' && r_.ActionSujet == 'd') {
            journal(1398, "Exp\xE9"
                          "diteur " +
                              m_.AdresseExpediteur + " ET Sujet " + m_.SujetTeste +
                              " en d\xE9truire 30s - UIDL : " + m_.Uidl);
            r_.Decision = 'r';
        } else {
            r_.Decision = une('r') ? 'r' : une('d') ? 'd' : une('g') ? 'g' : une('c') ? 'c' : ' ';
        }
        // A box that does not apply rejections always ends at c here, even with no action. Bit 4
        // of ChampsRejetes marks an exclusive-recipient rejection.
        if (!boite_.AppliqueRejets) r_.Decision = 'c';
        if (r_.ActionExclusif != ' ') r_.ChampsRejetes |= 4;
    }

    void verifierExpediteur() {
        VerificationExpediteur* v = c_.verification;
        if (!v) return;
        // The checker is reset for each message before the test. The check itself runs only when
        // the decision is not already r and RejetInex is set.
        v->Reinitialiser();
        if (r_.Decision != 'r' && c_.regles.RejetInex) {
            try {
                v->VerifierExpediteur(m_.ExpediteurTeste);
            } catch (...) {
                // Une erreur de la vérification laisse la décision telle qu'elle est.
            }
        }
        // Read even when the check was skipped, from the state just reset. Because this step comes
        // after decider, a raise here is not undone by the AppliqueRejets override; only the final
        // FiltresActifs test in Executer clears it.
        r_.ExpediteurInexistant = v->EtatVerification() < 0;
        if (!v->DecisionInexistant()) return;
        journal(1443, "Exp\xE9"
                      "diteur " +
                          m_.AdresseExpediteur + " invalide - UIDL : " + m_.Uidl);
        const char lettre = LettreAction(c_.regles.AvantRejetInex, ' ');
        if (RangAction(lettre) > RangAction(r_.Decision)) r_.Decision = lettre;
    }

    // Not const: sujetVide rewrites the tested subject of the caller's message.
    structMessage& m_;
    const BoiteAClasser& boite_;
    ContexteClassement& c_;
    const ContexteCorrespondance& ctx_;
    ResultatClassement r_;
    // Scratch state reused across lines: the lowered pattern, its words and the index candidates.
    std::string motif_;
    std::vector<std::string_view> mots_;
    std::vector<int> candidates_;
};

} // namespace

// Each call builds a new Classement, so no result state is shared between messages.
ResultatClassement Classer(structMessage& message, const BoiteAClasser& boite, ContexteClassement& contexte) {
    return Classement(message, boite, contexte).Executer();
}
