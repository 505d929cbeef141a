/*
 * Turns filter lists and history into grids of cells, and turns grids or CSV text back into
 * filters. A filter row holds motif, an optional champ, avant, pendant and effectues, then an A/R
 * flag; champsFiltre fixes this order for reading. Every line read is checked against
 * kLongueurLigneListeMax through LongueurLigneFiltre. The reading functions return an error
 * message, or an empty string on success, and leave the output vector empty when they fail.
 */
#include "EchangeListes.h"

#include "MessagesTableur.h"

#include <algorithm>

namespace {

// Values of the last column: A marks a friend, and anything else read back counts as a reject.
const std::string kAmi = "A";
const std::string kRejet = "R";

// Les champs d'un filtre dans l'ordre des colonnes de sa liste, la dernière comprise.
std::vector<std::string*> champsFiltre(structFiltre& f, bool avecChamp) {
    // This order must match the columns written by GrilleDeFiltres.
    if (avecChamp) return {&f.Motif, &f.Champ, &f.Avant, &f.Pendant, &f.Effectues};
    return {&f.Motif, &f.Avant, &f.Pendant, &f.Effectues};
}

std::string erreurLongueur(std::size_t ligne) {
    return MessageTableur(TexteLigneListeTropLongue,
                          {std::to_string(ligne), std::to_string(kLongueurLigneListeMax)});
}

// Le filtre d'une suite de cellules (motif d'abord) ; la cellule de la dernière colonne de la
// liste dit s'il s'agit d'un ami. Les cellules manquantes valent `manquante`.
structFiltre filtreDeCellules(const std::vector<std::string>& cellules, bool avecChamp,
                              const std::string& manquante) {
    structFiltre f;
    std::vector<std::string*> champs = champsFiltre(f, avecChamp);
    for (std::size_t k = 0; k < champs.size(); ++k)
        *champs[k] = k < cellules.size() ? NettoyerCelluleListe(cellules[k]) : manquante;
    const std::size_t derniere = champs.size();
    // The flag column sits at index 4 without champ and at index 5 with it.
    f.Ami = derniere < cellules.size() && NettoyerCelluleListe(cellules[derniere]) == kAmi;
    return f;
}

// Complément d'une ligne ajoutée depuis un fichier CSV.
void completer(structFiltre& f, bool avecChamp, bool amis) {
    for (std::string* champ : champsFiltre(f, avecChamp))
        if (champ->empty() && champ != &f.Motif) *champ = " ";
    f.Ami = amis;
    // Avant starting with a space or 'm' becomes 'g', and 'D' becomes 'd'. Any other first letter
    // is kept.
    if (f.Avant[0] == ' ' || f.Avant[0] == 'm') f.Avant[0] = 'g';
    if (f.Avant[0] == 'D') f.Avant[0] = 'd';
    if (f.Pendant == " ") f.Pendant = "N ";
    // The champ is always forced to "L", whatever the CSV held.
    if (avecChamp) f.Champ = "L";
}

} // namespace

std::string NettoyerCelluleListe(std::string texte) {
    // Each character is replaced one for one, so the length never changes, and the cell can no
    // longer split a CSV field or line.
    std::replace_if(
        texte.begin(), texte.end(), [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; },
        ' ');
    return texte;
}

std::size_t LongueurLigneFiltre(const structFiltre& filtre, bool avecChamp) {
    // Example without champ: motif "abc", avant "g", pendant "N ", effectues " " gives 3+1+2+1+1 =
    // 8, then plus 4 gives 12.
    const std::size_t champs = filtre.Motif.size() + (avecChamp ? filtre.Champ.size() : 0) +
                               filtre.Avant.size() + filtre.Pendant.size() + filtre.Effectues.size() + 1;
    return champs + (avecChamp ? 5 : 4);
}

Grille GrilleDeFiltres(const ListeFiltres& liste) {
    Grille grille;
    grille.reserve(liste.Lignes().size());
    for (const structFiltre& f : liste.Lignes()) {
        LigneGrille ligne = {f.Motif};
        if (liste.AvecChamp) ligne.push_back(f.Champ);
        ligne.insert(ligne.end(), {f.Avant, f.Pendant, f.Effectues, f.Ami ? kAmi : kRejet});
        grille.push_back(std::move(ligne));
    }
    return grille;
}

Grille GrilleDeHistorique(const ListeHisto& historique) {
    Grille grille;
    grille.reserve(historique.Lignes.size());
    for (const structHisto& h : historique.Lignes)
        grille.push_back(
            {h.DateHeure, h.Expediteur, h.Sujet, h.Destinataires, h.DestinatairesCopie, h.Boite});
    return grille;
}

std::string FiltresDeGrille(const Grille& grille, bool avecChamp, std::vector<structFiltre>& filtres) {
    // The output is cleared first, so a failure leaves it empty.
    filtres.clear();
    std::vector<structFiltre> lus;
    lus.reserve(grille.size());
    for (const LigneGrille& ligne : grille) {
        lus.push_back(filtreDeCellules(ligne, avecChamp, std::string()));
        // The reported line is the 1-based grid row, since the failing filter has just been
        // appended.
        if (LongueurLigneFiltre(lus.back(), avecChamp) > kLongueurLigneListeMax)
            return erreurLongueur(lus.size());
    }
    filtres = std::move(lus);
    return {};
}

std::string FiltresDeCsv(std::string_view texte, bool avecChamp, bool amis, char& separateur,
                         std::vector<structFiltre>& filtres, const BornesCsv& bornes) {
    filtres.clear();
    char choisi = separateur;
    // A separator of 0 means guessing it from the first two lines. The choice is handed back only
    // on success.
    if (choisi == 0) {
        LignesTexte debut(texte);
        std::string_view premiere, seconde;
        debut.Suivante(premiere);
        debut.Suivante(seconde);
        choisi = ChoisirSeparateur(premiere, seconde);
    }
    // One column per filter field, plus the A/R flag.
    const std::size_t colonnes = avecChamp ? 6 : 5;
    std::vector<structFiltre> lus;
    LignesTexte lignes(texte);
    std::string_view ligne;
    for (std::size_t numero = 1; lignes.Suivante(ligne); ++numero) {
        if (ligne.size() > bornes.LongueurLigne)
            return MessageTableur(TexteCsvLigneTropLongue,
                                  {std::to_string(numero), std::to_string(bornes.LongueurLigne)});
        const std::vector<std::string> champs = ChampsCsv(ligne, choisi, colonnes);
        // Blank lines and lines with an empty motif are skipped. numero still counts them, so
        // messages give the line number in the text.
        if (champs.empty() || champs.front().empty()) continue;
        // The cap counts kept filters and is checked before adding one. With a limit of 3, a
        // fourth valid line is an error.
        if (lus.size() >= bornes.Lignes)
            return MessageTableur(TexteCsvTropDeLignes, {std::to_string(bornes.Lignes)});
        structFiltre f = filtreDeCellules(champs, avecChamp, " ");
        completer(f, avecChamp, amis);
        if (LongueurLigneFiltre(f, avecChamp) > kLongueurLigneListeMax) return erreurLongueur(numero);
        lus.push_back(std::move(f));
    }
    filtres = std::move(lus);
    separateur = choisi;
    return {};
}
