#pragma once
// Démarrage avec la session du bureau : une entrée de bureau dans le dossier de démarrage
// automatique ($XDG_CONFIG_HOME/autostart, par défaut ~/.config/autostart) lance le programme
// réduit dans la zone de notification. Sa présence est le réglage : rien n'est gardé ailleurs.
#include <QByteArray>
#include <QString>
#include <QStringList>

struct DemarrageSession {
    QString Fichier;      // chemin de l'entrée de démarrage
    QStringList Commande; // programme et arguments lancés à l'ouverture de la session

    // L'entrée de ce programme : cet exécutable, le dossier des données quand l'option --dossier
    // l'a donné (les autres se retrouvent d'eux-mêmes), puis --reduit.
    static DemarrageSession PourCeProgramme(const QStringList& arguments, const QString& executable);

    bool Actif() const;
    // Écrit l'entrée (rien quand elle est déjà à jour) ; faux quand elle n'a pas pu l'être.
    bool Activer() const;
    // Retire l'entrée ; faux quand elle est restée.
    bool Retirer() const;
    // Le texte de l'entrée, en UTF-8.
    QByteArray Contenu() const;
};

// La valeur d'une clé Exec qui lance exactement ces arguments : guillemets autour de ceux qui
// contiennent un caractère réservé, "%" doublé, barres obliques inverses échappées.
QString LigneExec(const QStringList& commande);
