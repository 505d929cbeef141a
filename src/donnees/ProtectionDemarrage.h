#pragma once
// Protection par mot de passe au démarrage : validité du mot de passe, et écriture groupée de
// `Protege` avec tous les mots de passe des boîtes, masqués ou non.
#include "FichierIni.h"

#include <QString>
#include <optional>
#include <string>
#include <vector>

// Un mot de passe de démarrage se tape au clavier : non vide, caractères ASCII imprimables.
bool MotDePasseDemarrageValide(const QString& saisi);
// Un mot de passe de démarrage enregistré peut être tapé : aucun octet de contrôle.
bool MotDePasseDemarrageLisible(const std::string& motDePasse);

// Le mot de passe en clair d'une boîte et le nom de sa section, avec le jeton de
// rafraîchissement OAuth 2.0 gardé dans le fichier faute de service de secrets (vide : aucun).
struct PasseBoite {
    std::string section;
    std::string clair;
    std::string jetonSecours;
};

// Le nom de la première boîte dont le mot de passe ou le jeton gardé ne pourrait pas être relu une
// fois écrit sous ce masque (vide : sans masque) ; rien quand toutes le peuvent.
std::optional<std::string> BoiteSansFormeStockee(const std::vector<PasseBoite>& boites,
                                                 const std::string& masque);

// Le jeton de rafraîchissement des réponses SMTP gardé dans le fichier (`SMTPOAuthSecours`), lu
// sous le masque en vigueur (vide : sans masque) ; vide quand le fichier n'en a pas.
std::string JetonSmtpDansFichier(const FichierIni& ini, const std::string& masque);

// Écrit `Protege` (le mot de passe brouillé, ou vide pour retirer la protection) et réécrit le
// `Pop3Mdp` de chaque boîte sous ce masque, avec son `OAuthSecours` quand elle en a un, et le
// `SMTPOAuthSecours` des réponses quand `jetonSmtp` n'est pas vide, en un seul remplacement du
// fichier : un arrêt brutal ne laisse jamais une partie des secrets masquée.
// Faux quand le fichier n'a pas pu être écrit ; il est alors resté tel qu'avant.
bool EcrireProtection(FichierIni& ini, const std::string& motDePasse, const std::vector<PasseBoite>& boites,
                      const std::string& jetonSmtp = {});
