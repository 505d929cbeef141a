// Cible libFuzzer de l'insertion d'un fichier CSV : les octets reçus sont le fichier. Le texte
// converti doit se découper sans faute ; chaque ligne ajoutée doit être complète et nettoyée
// (ni virgule, ni guillemet, ni fin de ligne), tenir dans une ligne du fichier de la liste, et ce
// fichier doit se relire avec les mêmes motifs, dans le même ordre.
#include "FichierEssai.h"
#include "donnees/FichiersListes.h"
#include "donnees/tableur/EchangeListes.h"
#include "donnees/tableur/LectureCsv.h"

#include <QFile>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

const QString& cheminDuFichier() {
    static const QString chemin = FichierEssai("fuzz_csv", "Tessaron.rjd");
    return chemin;
}

void verifierFiltre(const structFiltre& f, bool avecChamp, bool amis) {
    for (const std::string* champ : {&f.Motif, &f.Champ, &f.Avant, &f.Pendant, &f.Effectues})
        verifier(champ->find_first_of(",\"\r\n") == std::string::npos, "champ non nettoyé");
    verifier(!f.Motif.empty(), "motif vide");
    verifier(!f.Avant.empty() && !f.Pendant.empty() && !f.Effectues.empty(), "champ non complété");
    verifier(f.Avant[0] != ' ' && f.Avant[0] != 'm' && f.Avant[0] != 'D', "action non complétée");
    verifier(f.Pendant != " ", "réponse non complétée");
    verifier(!avecChamp || f.Champ == "L", "champ des destinataires");
    verifier(f.Ami == amis, "ami ou rejet");
    verifier(LongueurLigneFiltre(f, avecChamp) <= kLongueurLigneListeMax, "ligne trop longue");
}

// Le fichier de la liste écrit puis relu redonne les motifs.
void verifierRelecture(const std::vector<structFiltre>& filtres, bool avecChamp) {
    ListeFiltres liste(avecChamp);
    liste.Modifier() = filtres;
    const std::string texte = TexteFichierFiltres(liste);
    QFile fichier(cheminDuFichier());
    verifier(fichier.open(QIODevice::WriteOnly | QIODevice::Truncate), "ouverture du fichier d'essai");
    fichier.write(texte.data(), static_cast<qint64>(texte.size()));
    fichier.close();
    ListesFiltres relues;
    const IndexListe index = avecChamp ? ListeIndexDestinataires : ListeIndexExpediteurs;
    verifier(LireFichierListe(index, cheminDuFichier(), relues) == ResultatLecture::Lu, "relecture refusée");
    const ListeFiltres& relue = avecChamp ? relues.ListeDestinataires : relues.ListeExpediteurs;
    verifier(relue.Lignes().size() == filtres.size(), "nombre de lignes relues");
    for (std::size_t k = 0; k < filtres.size(); ++k)
        verifier(relue.Lignes()[k].Motif == filtres[k].Motif, "motif relu");
}

void essayer(std::string_view texte, bool avecChamp, bool amis, char separateur) {
    BornesCsv bornes;
    bornes.Lignes = 200;
    bornes.LongueurLigne = 4096;
    std::vector<structFiltre> filtres;
    const char avant = separateur;
    const std::string erreur = FiltresDeCsv(texte, avecChamp, amis, separateur, filtres, bornes);
    if (!erreur.empty()) {
        verifier(filtres.empty() && separateur == avant, "échec qui rend des lignes");
        return;
    }
    verifier(avant == 0 ? kSeparateursCsv.find(separateur) != std::string_view::npos : separateur == avant,
             "séparateur");
    verifier(filtres.size() <= bornes.Lignes, "borne des lignes");
    for (const structFiltre& f : filtres)
        verifierFiltre(f, avecChamp, amis);
    verifierRelecture(filtres, avecChamp);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    const std::string texte = TexteEnCp1252(std::string_view(reinterpret_cast<const char*>(donnees), taille));
    const char choisi = taille > 0 ? kSeparateursCsv[donnees[0] % kSeparateursCsv.size()] : ',';
    essayer(texte, false, false, 0);
    essayer(texte, true, true, choisi);
    return 0;
}
