#pragma once
// Messages SASL de l'authentification par jeton d'accès OAuth 2.0 : XOAUTH2 et OAUTHBEARER,
// communs à POP3 (AUTH) et à SMTP (AUTH). Les textes sont des octets tels qu'ils partent, avant
// l'encodage base64 que chaque protocole applique.
#include <string>
#include <string_view>
#include <vector>

namespace sasl {

enum class MecanismeOAuth { Xoauth2, Oauthbearer };

// Nom du mécanisme tel qu'il s'écrit après AUTH.
const char* NomMecanisme(MecanismeOAuth mecanisme);

// Le mécanisme à employer parmi ceux que le serveur annonce (mots, casse indifférente) :
// OAUTHBEARER quand il est offert, sinon XOAUTH2 (aussi quand le serveur n'annonce rien).
MecanismeOAuth ChoisirMecanisme(const std::vector<std::string>& annonces);

// "user=" utilisateur ^A "auth=Bearer " jeton ^A ^A
std::string ReponseXoauth2(std::string_view utilisateur, std::string_view jeton);

// En-tête GS2 puis paires clé=valeur : "n,a=" utilisateur "," ^A "host=" hôte ^A "port=" port
// ^A "auth=Bearer " jeton ^A ^A ; dans l'utilisateur, "," et "=" s'écrivent "=2C" et "=3D".
std::string ReponseOauthbearer(std::string_view utilisateur, std::string_view hote, std::string_view port,
                               std::string_view jeton);

// Ce que le client répond au défi d'erreur du serveur pour que l'échange se termine :
// la réponse vide pour XOAUTH2, un seul ^A pour OAUTHBEARER.
std::string ReponseAuDefiErreur(MecanismeOAuth mecanisme);

// Le défi d'erreur du serveur, en base64, résumé pour la ligne d'état (« status » et
// « error » du JSON quand il en est un) ; au plus `longueurMax` octets, jamais d'octet de
// contrôle. Vide quand le défi est illisible.
std::string ResumerDefiErreur(std::string_view defiBase64, std::size_t longueurMax = 200);

} // namespace sasl
