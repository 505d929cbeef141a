#pragma once
// Découpe MIME d'un message brut, par GMime : chaque bloc est annoncé à son début et décrit à sa
// fin, dans l'ordre où il apparaît dans le message.
//
// Numérotation des blocs, celle des sections IMAP :
// - le corps d'un message qui n'est pas multiple est le bloc "1" ;
// - les blocs d'un message multiple sont "1", "2", "3"... ; le conteneur multiple du message
//   lui-même ne porte pas de numéro (il n'est pas décrit) ;
// - les blocs d'un conteneur multiple imbriqué numéroté N sont "N.1", "N.2"... ;
// - le corps d'un message joint (message/rfc822) numéroté N : s'il est multiple, ses blocs sont
//   "N.1", "N.2"... (son conteneur n'est pas décrit), sinon il est le bloc "N.1".
// Ainsi texte, HTML et pièce jointe sous un multipart/mixed qui tient un multipart/alternative
// donnent "1" (l'alternative), "1.1", "1.2", puis "2" (la pièce jointe).
#include "BornesMime.h"

#include <functional>
#include <string>

struct PartieMessage {
    std::string Numero;          // "1", "2.1"...
    bool TypeDeclare = false;    // le bloc a son propre en-tête Content-Type
    std::string TypeContenu;     // "type/sous-type" (celui par défaut quand il n'est pas déclaré)
    std::string Disposition;     // "attachment", "inline"... ; vide sans Content-Disposition
    std::string NomFichier;      // nom du fichier attaché décodé (Windows-1252) ; vide sans nom
    bool Conteneur = false;      // multiple ou message joint : pas de contenu propre
    long long TailleDecodee = 0; // octets du contenu, codage de transfert défait (0 pour un conteneur)
};

struct RappelsParties {
    std::function<void(const std::string& numero)> Debut;
    // `contenu` rend les octets décodés du bloc (rien pour un conteneur) ; il ne vaut que pendant
    // l'appel.
    std::function<void(const PartieMessage& partie, const std::function<std::string()>& contenu)> Fin;
};

// Ce qui a été analysé du message, fins de ligne ramenées à LF.
struct DecoupeMessage {
    std::size_t OctetsAnalyses = 0;
    bool Coupe = false; // les bornes ont arrêté l'analyse avant la fin du message
};

// Découpe le message (lignes terminées par CR LF ou LF). Un texte que l'analyseur ne reconnaît
// pas comme message ne donne aucun bloc.
DecoupeMessage DecouperParties(std::string brut, const RappelsParties& rappels,
                               const BornesMime& bornes = {});

// Le texte avec ses fins de ligne CR LF ramenées à LF, transformé sur place.
void FinsDeLigneLf(std::string& texte);
