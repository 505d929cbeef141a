#pragma once
// Essais de fenêtres : réponses aux fenêtres modales à mesure qu'elles s'ouvrent.
#include <QApplication>
#include <QDialog>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>

// Répond aux fenêtres modales à mesure qu'elles s'ouvrent ; ce qui s'ouvre sans réponse prévue
// est noté et fermé, pour que le test ne reste jamais bloqué.
class Automate : public QObject {
public:
    std::function<bool(QWidget*)> repondre; // vrai quand la fenêtre a été prise en charge
    QStringList inattendues;

    Automate() {
        minuteur_.setInterval(20);
        QObject::connect(&minuteur_, &QTimer::timeout, this, [this] { examiner(); });
        minuteur_.start();
    }

private:
    void examiner() {
        QWidget* modale = QApplication::activeModalWidget();
        if (!modale || !modale->isVisible() || modale == vue_) return;
        vue_ = modale;
        QTimer::singleShot(50, this, [this, modale] {
            vue_ = nullptr;
            if (QApplication::activeModalWidget() != modale) return;
            if (repondre && repondre(modale)) return;
            inattendues << modale->metaObject()->className() + QStringLiteral(" ") + modale->windowTitle();
            if (auto* dialogue = qobject_cast<QDialog*>(modale)) dialogue->reject();
        });
    }

    QTimer minuteur_;
    QWidget* vue_ = nullptr;
};
