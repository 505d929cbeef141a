#pragma once
// Règles du gestionnaire des jokers perso, sans fenêtre : caractères proposés pour un joker
// nouveau, contrôle du libellé et de la liste des caractères saisis, recherche d'un joker dans
// les motifs des trois listes de filtres.
#include <QString>
#include <string>
#include <string_view>

class JokersPerso;
struct ListesFiltres;

// Nombre de cases de la grille des caractères proposés.
inline constexpr int kNbCandidatsJokers = 20;

// Les caractères proposés : dans l'ordre de `liste`, au plus les 20 premiers qui peuvent servir
// de joker, chacun une fois. Sont écartés les caractères invisibles ou sans équivalent, ceux que
// la mise en minuscules change (la correspondance ne les verrait jamais dans un motif), les
// jokers fixes et les marques de mode ("*", "?", "#", "µ", "¶", "§", "~"), et les caractères
// qu'un motif ne peut pas contenir (guillemet double, virgule).
std::string CandidatsJokers(std::string_view liste);

// Le libellé tel que le fichier de paramètres le garde : sans espaces ni tabulations aux bouts.
std::string LibelleGarde(std::string_view libelle);

// Le joker dont le libellé est le même sans égard à la casse (les clés du fichier l'ignorent) ;
// -1 quand il n'y en a pas.
int IndexLibelle(const JokersPerso& jokers, std::string_view libelle);

// Vrai quand le motif d'une ligne des trois listes contient ce joker, le motif étant mis en
// minuscules comme le fait la correspondance.
bool JokerUtilise(const ListesFiltres& listes, char joker);

// Contrôles de la saisie d'un joker ; chacun rend le texte du refus, vide quand la saisie est
// acceptée. Le libellé nouveau doit pouvoir être enregistré tel quel comme clé du fichier et
// ne pas déjà servir ; la liste des caractères ne doit contenir que des caractères de
// Windows-1252 qui ne sont pas de contrôle, et ne pas être vide.
QString RefusLibelleJoker(const QString& libelle, const JokersPerso& jokers);
QString RefusCaracteresJoker(const QString& caracteres);
