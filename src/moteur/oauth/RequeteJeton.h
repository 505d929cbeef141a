#pragma once
// Requête HTTP au point d'accès des jetons d'un serveur d'autorisation OAuth 2.0, et lecture de
// sa réponse JSON. La réponse est bornée en taille et en durée.
#include "JetonsOAuth.h"
#include "donnees/ParametresBoite.h"

#include <QByteArray>
#include <memory>

// Taille maximale lue d'une réponse de jeton.
inline constexpr qsizetype kTailleMaxReponseJeton = 256 * 1024;

// Lit la réponse du serveur (statut HTTP et corps) : jeton d'accès, jeton de rafraîchissement,
// durée de vie ; une erreur « invalid_grant » signale une autorisation perdue.
ReponseJeton LireReponseJeton(int statutHttp, const QByteArray& corps);

// Une demande de jeton par HTTP(S), qui attend au plus `delaiSecondes` sans rien recevoir.
DemandeJeton DemandeJetonHttp(int delaiSecondes);

// Les jetons d'une boîte (ou des réponses SMTP) réglée pour OAuth 2.0, renouvelés par HTTP à
// l'adresse de jeton de son fournisseur.
std::shared_ptr<JetonsOAuth> CreerJetonsOAuth(const ReglagesOAuth& reglages, int delaiSecondes);
