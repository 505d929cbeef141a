#pragma once
// Lecture XML d'une partie de classeur, jeton par jeton, par-dessus son flux borné. Une
// déclaration de type de document est refusée dès qu'elle paraît : aucune entité déclarée n'est
// donc jamais développée. Aucun des lecteurs ne descend l'arbre par récursion : une imbrication
// profonde ne fait que compter.
#include "ArchiveZip.h"

#include <QString>
#include <QXmlStreamReader>

#include <cstddef>
#include <memory>
#include <string>

class LecteurPartie {
public:
    LecteurPartie(std::unique_ptr<FluxPartie> flux, std::string nom, std::size_t tailleMax);

    // Jeton suivant ; faux à la fin du document ou sur une erreur.
    bool Suivant();
    const QXmlStreamReader& Xml() const { return xml_; }

    // Début ou fin d'un élément de ce nom local (l'espace de noms n'est pas regardé).
    bool Debut(QStringView nom) const { return xml_.isStartElement() && xml_.name() == nom; }
    bool Fin(QStringView nom) const { return xml_.isEndElement() && xml_.name() == nom; }
    // Attribut de l'élément ouvert, par son nom local ; nul quand il manque.
    QString Attribut(QStringView nom) const;
    // Attribut par son espace de noms et son nom local, quand deux attributs ont le même nom local.
    QString Attribut(QStringView espace, QStringView nom) const;
    // Saute le reste de l'élément ouvert, jusqu'à sa fin comprise.
    void Sauter();

    // Vide quand la partie a été lue sans faute ; sinon la raison en clair, sans chemin.
    std::string Erreur() const;

private:
    std::unique_ptr<FluxPartie> flux_;
    std::string nom_;
    std::size_t tailleMax_;
    QXmlStreamReader xml_;
    bool dtd_ = false;
};

// Ajoute `morceau` à `texte` sans dépasser `max` caractères.
void AjouterBorne(QString& texte, QStringView morceau, std::size_t max);
