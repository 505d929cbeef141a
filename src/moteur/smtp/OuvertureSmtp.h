#pragma once
// Ouverture d'une session SMTP authentifiée par jeton d'accès OAuth 2.0 : un jeton refusé par le
// serveur est renouvelé une fois, puis essayé sur une nouvelle session.
#include "ClientSmtp.h"

#include <memory>

class JetonsOAuth;
struct EtatProgramme;

// Vrai quand la session est ouverte et authentifiée ; sinon ErrorMessage du client dit pourquoi
// (l'erreur des jetons quand aucun jeton n'a pu être obtenu : rien n'est alors envoyé au serveur ;
// une autorisation absente ou perdue est dite pour les réponses SMTP).
bool OuvrirSmtpOAuth(ClientSmtp& client, JetonsOAuth& jetons);

// Les jetons des réponses SMTP de l'état du programme, créés au premier besoin avec le jeton de
// rafraîchissement du service de secrets (ou du fichier, à défaut) ; ils servent ensuite à tous
// les envois, du bouton « Tester » comme des réponses aux messages rejetés. L'appelant les tient
// pendant ses attentes : un enregistrement des réglages peut les remplacer entre-temps.
std::shared_ptr<JetonsOAuth> JetonsSmtp(EtatProgramme& etat, int delaiSecondes);
