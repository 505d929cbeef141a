#pragma once
// Attente d'une condition dans les essais : les événements sont servis jusqu'à ce qu'elle soit
// vraie, jamais de sommeil fixe.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

// Faux au bout du délai.
template <typename Condition>
bool Attendre(Condition condition, int millisecondes = 30000) {
    QDeadlineTimer limite(millisecondes);
    while (!condition()) {
        if (limite.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}
