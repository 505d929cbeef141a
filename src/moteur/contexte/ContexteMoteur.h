#pragma once
// Ce que chaque partie du moteur reçoit : l'état du programme, les deux listes et l'interface.
#include "moteur/stock/Boites.h"
#include "EtatProgramme.h"
#include "InterfaceMoteur.h"
#include "moteur/stock/Messages.h"

struct ContexteMoteur {
    EtatProgramme& etat;
    StockBoites& boites;
    StockMessages& messages;
    InterfaceMoteur& ui;
};
