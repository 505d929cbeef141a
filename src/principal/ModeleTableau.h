#pragma once
// Adaptateur d'affichage d'un magasin de lignes (boîtes ou messages) : la vue montre le
// magasin tel quel, dans son ordre. Les lignes ajoutées en fin de magasin peuvent être montrées
// par paquets (ajouts différés) : la vue ne refait sa mise en page que quelques dizaines de fois
// par seconde pendant un long recensement. Les lignes en attente sont publiées avant tout autre
// changement, de sorte que les lignes montrées sont toujours les premières du magasin.
#include "donnees/ObservateurStock.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <string>

class ModeleTableau : public QAbstractTableModel, public ObservateurStock {
public:
    struct Acces {
        std::function<int()> nombre;
        std::function<const std::string&(int ligne, int colonne)> cellule;
        std::function<QVariant(int ligne, int colonne, int role)> style; // rôles autres que le texte
    };
    ModeleTableau(Acces acces, QStringList entetes, QObject* parent = nullptr);

    void changerEntete(int colonne, const QString& texte);

    // Ajouts en fin de magasin montrés au plus toutes les `intervalleMs` millisecondes.
    void differerAjouts(int intervalleMs);
    // Montre tout de suite les lignes en attente.
    void publier();
    bool enAttente() const { return acces_.nombre() > montrees_; }
    // Appelé après chaque publication de lignes en attente.
    std::function<void()> apresPublication;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void avantAjout(int premiere, int derniere) override;
    void apresAjout() override;
    void avantRetrait(int premiere, int derniere) override;
    void apresRetrait() override;
    void ligneChangee(int ligne) override;
    void avantReorganisation() override;
    // Les index gardés par les vues (sélection, ligne courante) suivent leurs lignes.
    void apresReorganisation(const std::vector<int>& nouvelleLigne) override;

private:
    Acces acces_;
    QStringList entetes_;
    int montrees_ = 0;          // lignes connues de la vue : les premières du magasin
    bool ajoutDiffere_ = false; // l'ajout en cours attend la prochaine publication
    bool differer_ = false;
    QTimer publication_;
};
