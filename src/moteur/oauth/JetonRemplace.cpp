#include "JetonRemplace.h"

#include "CoffreJetons.h"
#include "donnees/FichierIni.h"

void GarderJetonRemplace(ReglagesOAuth& reglages, const std::string& jeton, const LieuJeton& lieu) {
    reglages.Rafraichissement = jeton;
    if (!reglages.RafraichissementDansFichier &&
        EcrireJetonCoffre(lieu.entree, jeton).etat == EtatCoffre::Fait)
        return;
    reglages.RafraichissementDansFichier = true;
    if (lieu.cheminParametres.isEmpty()) return;
    // Le fichier est relu s'il a changé : une écriture de la fenêtre n'est pas perdue.
    FichierIni ini(lieu.cheminParametres);
    if (!ini.SectionExiste(lieu.section)) return;
    EcrireMotDePasse(ini, lieu.section, lieu.prefixe + "OAuthSecours", jeton, lieu.masque);
}
