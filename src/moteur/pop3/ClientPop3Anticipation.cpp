// Demandes TOP anticipées : quand le serveur annonce PIPELINING, les en-têtes de plusieurs
// messages sont demandés d'un seul envoi et leurs réponses lues dans l'ordre. Chaque TOP est
// précédé de « UIDL n » : la réponse de l'identifiant dit à quel message appartient l'en-tête
// qui suit, et un serveur qui répondrait dans le désordre est repéré au lieu d'attribuer un
// en-tête au mauvais message.
#include "ClientPop3.h"
#include "ClientPop3Etat.h"

#include <algorithm>

using namespace reponses_pop3;

namespace {

constexpr const char* kReponseTropLongue = "Réponse trop longue du serveur";

// Nombre maximal de lignes de CAPA retenues, et longueur retenue de chacune.
constexpr std::size_t kCapacitesMax = 100;
constexpr std::size_t kLongueurCapacite = 1000;

} // namespace

bool ClientPop3::CapaSync() {
    Etat& e = *etat_;
    if (!Connected()) return false;
    if (e.capaLue) return true;
    e.capaLue = true;
    e.capacites.clear();
    ErrorMessage.clear();
    std::string ligne;
    if (!envoyer("CAPA") || !lireLigne(ligne)) return false;
    if (ligne.starts_with("-ERR")) return true; // pas de CAPA : aucune capacité connue
    if (!conclure(ligne)) return false;
    std::vector<std::string> lues;
    if (!lireCorps([&lues](const std::string& capacite) {
            if (lues.size() < kCapacitesMax) lues.push_back(capacite.substr(0, kLongueurCapacite));
        }))
        return false;
    // La connexion a pu se fermer pendant la lecture : l'état a alors été oublié.
    if (!Connected()) return false;
    e.capacites = std::move(lues);
    return true;
}

const std::vector<std::string>& ClientPop3::Capacites() const {
    return etat_->capacites;
}

bool ClientPop3::PipeliningSync() {
    Anticipation& a = etat_->anticipation;
    if (!Connected()) return false;
    if (a.pipelining != Anticipation::Capacite::Inconnue) return a.pipelining == Anticipation::Capacite::Oui;
    a.pipelining = Anticipation::Capacite::Non;
    if (!CapaSync()) return false;
    const std::vector<std::string>& capacites = etat_->capacites;
    const bool annonce = std::any_of(capacites.begin(), capacites.end(), [](const std::string& c) {
        const std::vector<std::string_view> mots = Mots(c);
        return !mots.empty() && MotCle(mots[0], "PIPELINING");
    });
    a.pipelining = annonce ? Anticipation::Capacite::Oui : Anticipation::Capacite::Non;
    return annonce;
}

bool ClientPop3::AnnoncerTop(const std::vector<int>& numeros) {
    Anticipation& a = etat_->anticipation;
    if (!Connected() || a.pipelining != Anticipation::Capacite::Oui || MsgLines < 0) return false;
    std::vector<std::string> commandes;
    commandes.reserve(numeros.size() * 2);
    for (const int numero : numeros) {
        if (numero <= 0) return false;
        commandes.push_back("UIDL " + std::to_string(numero));
        commandes.push_back("TOP " + std::to_string(numero) + ' ' + std::to_string(MsgLines));
    }
    if (!connexion_.envoyerGroupe(commandes)) return echouer(connexion_.echec());
    for (const int numero : numeros)
        a.annonces.emplace_back(numero, MsgLines);
    return true;
}

int ClientPop3::TopAnnonces() const {
    return static_cast<int>(etat_->anticipation.annonces.size());
}

std::string ClientPop3::UidlConnu(int numero) const {
    const Liste& uidl = etat_->uidl;
    if (!uidl.chargee) return {};
    const auto trouve = uidl.valeurs.find(numero);
    return trouve == uidl.valeurs.end() ? std::string() : trouve->second;
}

// Le dialogue n'est plus en phase avec les demandes : plus rien de ce qu'il dira n'est sûr.
bool ClientPop3::desynchronise(const std::string& ligne) {
    ErrorMessage = Citation(ligne);
    connexion_.fermer(ErrorMessage);
    return false;
}

// Réponse à « UIDL n » d'une paire annoncée : vrai quand elle nomme bien ce message (et
// l'identifiant déjà connu pour lui), ou quand le serveur refuse ; faux et connexion fermée
// quand la réponse ne correspond pas. `refus` reçoit la ligne de refus.
bool ClientPop3::lireUidlAnnonce(int numero, std::string& refus) {
    refus.clear();
    connexion_.nouvelleReponse();
    std::string ligne;
    if (!lireLigne(ligne)) return false;
    if (ligne.starts_with("-ERR")) {
        refus = ligne;
        return true;
    }
    if (!ligne.starts_with("+OK")) return desynchronise(ligne);
    const auto entree = EntreeListe(std::string_view(ligne).substr(3), IdentifiantValide);
    if (!entree || entree->first != numero) return desynchronise(ligne);
    const std::string connu = UidlConnu(numero);
    if (!connu.empty() && connu != entree->second) return desynchronise(ligne);
    return true;
}

// Lit la réponse de la première paire annoncée. Les lignes du corps vont à `parLigne` ; faux
// quand la connexion est perdue ou le dialogue décalé. `refus` reçoit la ligne « -ERR » quand
// le serveur refuse l'identifiant ou l'en-tête.
bool ClientPop3::lireTopSuivant(const std::function<void(const std::string&)>& parLigne, std::string& refus) {
    Anticipation& a = etat_->anticipation;
    const int numero = a.annonces.front().first;
    a.annonces.pop_front();
    std::string refusUidl;
    if (!lireUidlAnnonce(numero, refusUidl)) return false;
    connexion_.nouvelleReponse();
    std::string statut;
    if (!lireLigne(statut)) return false;
    if (statut.starts_with("-ERR")) {
        refus = statut;
        return true;
    }
    // Un en-tête pour un message dont l'identifiant est refusé : réponses décalées.
    if (!statut.starts_with("+OK") || !refusUidl.empty()) return desynchronise(statut);
    refus.clear();
    return lireCorps(parLigne);
}

// Lecture directe de la réponse attendue par TopSync : les lignes vont à OnMessageLine.
bool ClientPop3::lireTopAnnonce() {
    std::string refus;
    const bool lue = lireTopSuivant(
        [this](const std::string&) {
            const std::function<void()> rappel = OnMessageLine;
            if (rappel) rappel();
        },
        refus);
    if (!lue) return false;
    if (refus.empty()) return true;
    ErrorMessage = refus;
    return false;
}

// Lit toutes les réponses annoncées et les garde jusqu'à ce que TopSync les demande : une autre
// commande peut alors partir. La mémoire gardée ne dépasse pas la taille d'une réponse.
bool ClientPop3::attendreAnnonces() {
    Anticipation& a = etat_->anticipation;
    while (!a.annonces.empty()) {
        Anticipation::Reponse reponse;
        reponse.numero = a.annonces.front().first;
        reponse.lignes = a.annonces.front().second;
        bool tropLongue = false;
        const bool lue = lireTopSuivant(
            [&](const std::string& ligne) {
                a.octetsLus += ligne.size() + 2;
                tropLongue = tropLongue || a.octetsLus > kTailleMaxReponse;
                if (!tropLongue) reponse.corps.push_back(ligne);
            },
            reponse.erreur);
        if (!lue) return false;
        if (tropLongue) {
            ErrorMessage = EnCp1252(kReponseTropLongue);
            connexion_.fermer(ErrorMessage);
            return false;
        }
        reponse.ok = reponse.erreur.empty();
        a.lues.push_back(std::move(reponse));
    }
    return true;
}

// Rend à OnMessageLine la réponse déjà lue pour MsgNum et MsgLines ; faux quand il n'y en a
// pas. Un refus du serveur est mis dans ErrorMessage.
bool ClientPop3::rejouerTop() {
    Anticipation& a = etat_->anticipation;
    const auto trouvee = std::find_if(a.lues.begin(), a.lues.end(), [this](const Anticipation::Reponse& r) {
        return r.numero == MsgNum && r.lignes == MsgLines;
    });
    if (trouvee == a.lues.end()) return false;
    Anticipation::Reponse reponse = std::move(*trouvee);
    a.lues.erase(trouvee);
    for (const std::string& ligne : reponse.corps)
        a.octetsLus -= std::min(a.octetsLus, ligne.size() + 2);
    if (!reponse.ok) {
        ErrorMessage = reponse.erreur;
        return true;
    }
    for (const std::string& ligne : reponse.corps) {
        LastResponse = ligne;
        const std::function<void()> rappel = OnMessageLine;
        if (rappel) rappel();
    }
    return true;
}
