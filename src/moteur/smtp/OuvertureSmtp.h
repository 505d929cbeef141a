#pragma once
// Ouverture d'une session SMTP authentifiée par jeton d'accès OAuth 2.0 : un jeton refusé par le
// serveur est renouvelé une fois, puis essayé sur une nouvelle session.
#include "ClientSmtp.h"

class JetonsOAuth;

// Vrai quand la session est ouverte et authentifiée ; sinon ErrorMessage du client dit pourquoi
// (l'erreur des jetons quand aucun jeton n'a pu être obtenu : rien n'est alors envoyé au serveur).
bool OuvrirSmtpOAuth(ClientSmtp& client, JetonsOAuth& jetons);
