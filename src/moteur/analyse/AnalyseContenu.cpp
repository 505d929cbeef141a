/*
 * Builds the analysis rows of a whole message. DecouperParties walks the MIME parts and calls back
 * at the start and end of each one. The end callback adds a row for each part worth showing. For a
 * non-container part whose name ends in zip, it also lists that archive's entries into the same
 * rows. One BudgetArchives is shared by every attached archive, so the entry and byte limits apply
 * to the message as a whole.
 */
#include "AnalyseContenu.h"

#include "donnees/Chaines.h"
#include "moteur/entete/FormaterEntier.h"

#include <utility>

namespace {

// L'archive jointe à un bloc : listée au niveau 0, ou un avis quand elle est illisible.
void listerArchiveJointe(const PartieMessage& partie, const std::function<std::string()>& contenu,
                         const RappelsAnalyse& rappels, BudgetArchives& budget,
                         std::vector<LigneAnalyse>& lignes) {
    // Once the entry limit has stopped the listing, later archives are not decompressed at all.
    if (budget.ListeArretee) return;
    if (rappels.Decompression) rappels.Decompression();
    // The content function of the part is called only here, for parts named as archives.
    const ResultatArchive resultat = ListerArchive(contenu(), 0, budget, lignes);
    if (!resultat.Reussi) lignes.push_back(LigneEchecArchive(NomAffichable(partie.NomFichier), resultat));
}

} // namespace

bool BlocAMontrer(const PartieMessage& partie) {
    return partie.TypeDeclare || !partie.Disposition.empty() || !partie.NomFichier.empty();
}

LigneAnalyse LigneBloc(const PartieMessage& partie) {
    LigneAnalyse ligne;
    ligne.Bloc = partie.Numero;
    if (partie.TypeDeclare) ligne.Contenu = partie.TypeContenu;
    ligne.Type = partie.Disposition;
    ligne.Fichier = NomAffichable(partie.NomFichier);
    if (!partie.Conteneur) ligne.Taille = FormaterEntier(partie.TailleDecodee, ".");
    ligne.Icone = !partie.NomFichier.empty();
    return ligne;
}

std::vector<LigneAnalyse> AnalyserContenu(std::string brut, const RappelsAnalyse& rappels,
                                          const BornesAnalyse& bornes) {
    std::vector<LigneAnalyse> lignes;
    BudgetArchives budget{bornes.Archives};
    RappelsParties parties;
    parties.Debut = rappels.DebutBloc;
    parties.Fin = [&](const PartieMessage& partie, const std::function<std::string()>& contenu) {
        // The part's own row is pushed before the entries of its archive, so those entries appear
        // below it.
        if (BlocAMontrer(partie)) lignes.push_back(LigneBloc(partie));
        if (!partie.Conteneur && NomDArchive(partie.NomFichier))
            listerArchiveJointe(partie, contenu, rappels, budget, lignes);
    };
    const DecoupeMessage decoupe = DecouperParties(std::move(brut), parties, bornes.Mime);
    // When the MIME bounds have cut the message, a final notice gives the number of bytes that
    // were analysed.
    if (decoupe.Coupe)
        lignes.push_back(LigneAvis(Chaine(90870) +
                                   FormaterEntier(static_cast<long long>(decoupe.OctetsAnalyses), ".") +
                                   Chaine(90871)));
    return lignes;
}
