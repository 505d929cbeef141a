#pragma once
// Connexion d'une boîte : le client de la boîte se connecte (TLS implicite ou STLS selon ses
// réglages) puis s'authentifie par la méthode de la boîte : mot de passe (USER/PASS ou APOP) ou
// jeton d'accès OAuth 2.0. La même fonction sert à l'interrogation, à la lecture d'un message et
// à l'analyse.
#include "moteur/contexte/ContexteMoteur.h"

#include <QPointer>
#include <string>

class ClientPop3;

// Vrai quand la session est ouverte et authentifiée. En cas d'échec, ErrorMessage du client
// dit pourquoi (le client a pu disparaître pendant une attente : la fonction rend alors faux).
bool ConnecterBoite(ContexteMoteur& contexte, const QPointer<ClientPop3>& client);

// Le jeton de rafraîchissement de la boîte quand il est gardé dans le fichier de réglages (faute
// de service de secrets), dans sa dernière version ; vide sinon.
std::string JetonGardeDansFichier(const ClientPop3& client);
