/*
 * Helpers for the command-line verification mode. They detect and read its options and turn a
 * classification result into decision text and its cause. They also format a message's outcome,
 * build tab-separated report lines, fill numbered templates, count outcomes, and choose the exit
 * code. User-facing texts come from Chaine by number.
 */
#include "CompteRenduVerification.h"

#include "donnees/Casse1252.h"
#include "donnees/Chaines.h"

#include <cstring>

namespace {

// Une cause possible de la décision : la lettre d'action qu'elle a donnée et son libellé.
struct Cause {
    char action;
    std::string libelle;
};

// Le filtre retenu quand c'est lui qui a donné la lettre de son emplacement.
bool filtreDonne(const FiltreRetenu& f, char action) {
    // The filter gave the action only if it is present, not a friend filter, and its Avant text
    // starts with the action letter, compared after lowercasing.
    return f.Present() && !f.Filtre.Ami && !f.Filtre.Avant.empty() &&
           MinusculeAnsi(f.Filtre.Avant[0]) == action;
}

// Les causes dans l'ordre où elles sont préférées : destinataires, sujet, expéditeur, puis les
// règles de la boîte, DMARC et l'expéditeur inexistant.
std::vector<Cause> causes(const ResultatClassement& c, char lettreInexistant) {
    // The order matters because CauseDecision returns the first cause whose letter equals the
    // decision.
    std::vector<Cause> liste;
    if (c.ActionDestinataire != ' ') {
        const std::string regle = Chaine(c.DestinataireVide ? 90952 : 90953);
        liste.push_back({c.ActionDestinataire, filtreDonne(c.FiltreDestinataire, c.ActionDestinataire)
                                                   ? c.FiltreDestinataire.Filtre.Motif
                                                   : regle});
    }
    if (c.ActionSujet != ' ')
        liste.push_back({c.ActionSujet, filtreDonne(c.FiltreSujet, c.ActionSujet) ? c.FiltreSujet.Filtre.Motif
                                                                                  : Chaine(90951)});
    // Unlike recipient and subject, the sender has no fallback text: without a present filter it
    // adds no cause.
    if (c.ActionExpediteur != ' ' && c.FiltreExpediteur.Present())
        liste.push_back({c.ActionExpediteur, c.FiltreExpediteur.Filtre.Motif});
    if (c.ActionExclusif != ' ') liste.push_back({c.ActionExclusif, Chaine(90954)});
    if (c.ActionDmarc != ' ') liste.push_back({c.ActionDmarc, Chaine(90955)});
    // A lettreInexistant of ' ' leaves the nonexistent sender out of the causes.
    if (c.ExpediteurInexistant && lettreInexistant != ' ') liste.push_back({lettreInexistant, Chaine(90956)});
    return liste;
}

// Le motif du filtre ami qui a accepté le message.
std::string motifAmi(const ResultatClassement& c) {
    // Sender is checked first, then subject, then recipient; "-" when none is a friend filter.
    for (const FiltreRetenu* f : {&c.FiltreExpediteur, &c.FiltreSujet, &c.FiltreDestinataire})
        if (f->Present() && f->Filtre.Ami) return f->Filtre.Motif;
    return "-";
}

// Octets qui ne doivent pas passer tels quels dans une ligne du compte rendu : contrôles, et les
// cinq octets sans caractère de Windows-1252 (ils deviendraient des contrôles C1).
bool octetInterdit(unsigned char c) {
    return c < 0x20 || c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

} // namespace

// The value after "--dossier" is skipped, so a folder literally named "--verifier" does not turn
// verification on. argv[0] is never examined.
bool VerificationDemandee(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dossier") == 0)
            ++i;
        else if (std::strcmp(argv[i], "--verifier") == 0)
            return true;
    }
    return false;
}

// Only the first unrecognised argument is kept; later ones are ignored.
OptionsVerification LireOptionsVerification(const QStringList& arguments) {
    OptionsVerification options;
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--verifier")) continue;
        if (argument == QLatin1String("--rejeter-sans-demander"))
            options.RejeterSansDemander = true;
        else if (options.OptionInconnue.empty())
            options.OptionInconnue = argument.toStdString();
    }
    return options;
}

std::string TexteDecision(const ResultatClassement& c) {
    if (c.Ami) return Chaine(90941);
    // Decision letters are lowercased first, so 'D' and 'd' give the same text.
    switch (MinusculeAnsi(c.Decision)) {
    case 'c':
        return Chaine(90943);
    case 'g':
        return Chaine(90944);
    case 'd':
        return Chaine(90945);
    case 'r':
        return Chaine(90946);
    default:
        return Chaine(90942);
    }
}

std::string CauseDecision(const ResultatClassement& c, char lettreInexistant) {
    if (c.Ami) return motifAmi(c);
    if (c.Decision == ' ') return "-";
    const std::vector<Cause> liste = causes(c, lettreInexistant);
    for (const Cause& cause : liste)
        if (cause.action == c.Decision) return cause.libelle;
    // Expéditeur et sujet tous deux à détruire : rejet d'office par leur réunion.
    if (c.Decision == 'r' && c.ActionExpediteur == 'd' && c.ActionSujet == 'd' &&
        c.FiltreExpediteur.Present() && c.FiltreSujet.Present())
        return c.FiltreExpediteur.Filtre.Motif + " + " + c.FiltreSujet.Filtre.Motif;
    // Décision ramenée à « compter » (boîte sans rejets) : la cause la plus forte.
    const Cause* forte = nullptr;
    // The comparison is strict, so on equal rank the earlier cause in preference order wins.
    for (const Cause& cause : liste)
        if (!forte || RangAction(cause.action) > RangAction(forte->action)) forte = &cause;
    return forte ? forte->libelle : "-";
}

std::string TexteSort(SortMessage sort, char decision, bool rejeterSansDemander) {
    switch (sort) {
    case SortMessage::Liste:
    case SortMessage::AmiCache:
        return Chaine(90947);
    case SortMessage::Garde:
        return Chaine(90948);
    case SortMessage::Supprime:
        break;
    }
    // A deleted message gets a separate text only when deletion skipped a question, meaning a 'd'
    // or 'g' decision run with RejeterSansDemander.
    const bool demandait = decision == 'd' || decision == 'g';
    return Chaine(rejeterSansDemander && demandait ? 90950 : 90949);
}

std::string LigneChamps(const std::vector<std::string>& champs) {
    std::string ligne;
    for (std::size_t i = 0; i < champs.size(); ++i) {
        if (i > 0) ligne += '\t';
        for (const char c : champs[i])
            ligne += octetInterdit(static_cast<unsigned char>(c)) ? ' ' : c;
    }
    return ligne;
}

std::string Remplir(std::string modele, const std::vector<std::string>& valeurs) {
    // Markers %1 to %9 are handled in order, and each replaces only its first occurrence.
    // Remplir("%1 sur %2", {"3","5"}) gives "3 sur 5".
    for (std::size_t i = 0; i < valeurs.size() && i < 9; ++i) {
        const std::string marque = "%" + std::to_string(i + 1);
        const std::size_t position = modele.find(marque);
        if (position != std::string::npos) modele.replace(position, marque.size(), valeurs[i]);
    }
    return modele;
}

void BilanVerification::Compter(SortMessage sort) {
    // Every message counts as new and then in exactly one outcome counter.
    ++Nouveaux;
    switch (sort) {
    case SortMessage::Liste:
    case SortMessage::AmiCache:
        ++Laisses;
        break;
    case SortMessage::Garde:
        ++Gardes;
        break;
    case SortMessage::Supprime:
        ++Supprimes;
        break;
    }
}

std::string TexteBilan(const BilanVerification& b) {
    std::string texte = Chaine(90957);
    const std::pair<int, int> lignes[] = {{90958, b.Boites},  {90959, b.BoitesEnErreur}, {90960, b.Nouveaux},
                                          {90961, b.Laisses}, {90962, b.Supprimes},      {90963, b.Gardes}};
    for (const auto& [numero, valeur] : lignes)
        texte += "\n" + Chaine(numero) + std::to_string(valeur);
    if (b.Interrompue) texte += "\n" + Chaine(90975);
    return texte;
}

// A failed save outranks an interruption, which outranks boxes in error.
CodeVerification CodeSortie(const BilanVerification& b) {
    if (b.EnregistrementEchoue) return CodeVerification::EnregistrementEchoue;
    if (b.Interrompue) return CodeVerification::Interrompue;
    if (b.BoitesEnErreur > 0) return CodeVerification::BoiteEnEchec;
    return CodeVerification::Reussie;
}
