#include "Sons.h"

#include "donnees/Cp1252.h"

#include <QFile>
#include <canberra.h>

namespace {

// Sons du thème freedesktop qui tiennent lieu des sons système.
const char* nomEvenement(SonSysteme systeme) {
    switch (systeme) {
    case SonSysteme::Avertissement:
        return "dialog-warning";
    case SonSysteme::NouveauMessage:
        return "message-new-email";
    }
    return "message-new-email";
}

// Liste de propriétés d'une lecture, libérée en sortie de portée.
class Proprietes {
public:
    Proprietes() { erreur_ = ca_proplist_create(&liste_); }
    ~Proprietes() {
        if (liste_) ca_proplist_destroy(liste_);
    }
    Proprietes(const Proprietes&) = delete;
    Proprietes& operator=(const Proprietes&) = delete;

    int Poser(const char* cle, const char* valeur) {
        if (erreur_ == CA_SUCCESS) erreur_ = ca_proplist_sets(liste_, cle, valeur);
        return erreur_;
    }
    int Erreur() const { return erreur_; }
    ca_proplist* Liste() const { return liste_; }

private:
    ca_proplist* liste_ = nullptr;
    int erreur_ = CA_SUCCESS;
};

} // namespace

Sons::~Sons() {
    if (contexte_) ca_context_destroy(contexte_);
}

int Sons::ouvrir() {
    if (contexte_) return CA_SUCCESS;
    int code = ca_context_create(&contexte_);
    if (code != CA_SUCCESS) {
        contexte_ = nullptr;
        return code;
    }
    code =
        ca_context_change_props(contexte_, CA_PROP_APPLICATION_NAME, "Tessaron", static_cast<char*>(nullptr));
    if (code == CA_SUCCESS) code = ca_context_open(contexte_);
    if (code != CA_SUCCESS) {
        ca_context_destroy(contexte_);
        contexte_ = nullptr;
    }
    return code;
}

int Sons::Jouer(const std::string& fichierCp1252, SonSysteme systeme) {
    const int ouverture = ouvrir();
    if (ouverture != CA_SUCCESS) return ouverture;

    Proprietes proprietes;
    if (fichierCp1252.empty()) {
        proprietes.Poser(CA_PROP_EVENT_ID, nomEvenement(systeme));
    } else {
        // Le nom du programme devient un chemin du système de fichiers (UTF-8 en général).
        const QByteArray chemin = QFile::encodeName(depuisCp1252(fichierCp1252));
        proprietes.Poser(CA_PROP_MEDIA_FILENAME, chemin.constData());
        // Le fichier a pu changer depuis la dernière lecture : pas de copie gardée en cache.
        proprietes.Poser(CA_PROP_CANBERRA_CACHE_CONTROL, "volatile");
    }
    if (proprietes.Erreur() != CA_SUCCESS) return proprietes.Erreur();
    // La lecture part en arrière-plan ; aucun rappel de fin n'est attendu.
    return ca_context_play_full(contexte_, ++numeroLecture_, proprietes.Liste(), nullptr, nullptr);
}

std::string Sons::TexteErreur(int code) {
    const char* texte = ca_strerror(code);
    return texte ? std::string(texte) : std::to_string(code);
}
