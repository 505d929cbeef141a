#pragma once
// Suppressions à la main demandées pendant qu'une boîte est en pleine connexion : la demande,
// déjà confirmée, attend que plus aucune boîte ne soit occupée, puis est menée. Au-delà d'une
// limite, elle est abandonnée et l'utilisateur est averti que rien n'a été supprimé.
#include "SuppressionMessages.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <vector>

class SuppressionsDifferees : public QObject {
    Q_OBJECT
public:
    using Suite = std::function<void(const ResultatSuppression&)>;

    SuppressionsDifferees(ContexteMoteur& contexte, Scrutation& scrutation, QObject* parent = nullptr);

    // Mène la suppression, ou la met en attente quand une boîte est occupée ; `suite` reçoit le
    // résultat final (tout de suite, ou quand la demande en attente a été menée ou abandonnée).
    void Lancer(DemandeSuppression demande, Suite suite = {});
    int EnAttente() const { return static_cast<int>(attente_.size()); }

    // Pas des nouvelles tentatives et temps d'attente au plus d'une demande (ms).
    int PasMs = 250;
    int LimiteMs = 120000;

private:
    struct Demande {
        DemandeSuppression demande;
        Suite suite;
        QDeadlineTimer limite;
    };
    void reprendre();
    bool tenter(Demande& d);

    ContexteMoteur& contexte_;
    Scrutation& scrutation_;
    std::vector<Demande> attente_;
    QTimer minuteur_;
    bool enCours_ = false;
};
