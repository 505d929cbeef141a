#pragma once
// Le navigateur des essais de connexion par jeton : suit l'adresse d'autorisation puis, sans
// attendre, les redirections reçues (jusqu'au retour sur la boucle locale).
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

class Navigateur {
public:
    bool ouvrir(const QUrl& adresse) {
        ++ouvertures;
        premiere = adresse;
        suivre(adresse, 3);
        return true;
    }
    int ouvertures = 0;
    QUrl premiere; // l'adresse d'autorisation ouverte en dernier

private:
    void suivre(const QUrl& adresse, int restantes) {
        QNetworkRequest requete(adresse);
        requete.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* reponse = reseau_.get(requete);
        QObject::connect(reponse, &QNetworkReply::finished, reponse, [this, reponse, restantes] {
            const QByteArray suivante = reponse->rawHeader("Location");
            reponse->deleteLater();
            if (!suivante.isEmpty() && restantes > 0)
                suivre(QUrl(QString::fromLatin1(suivante)), restantes - 1);
        });
    }
    QNetworkAccessManager reseau_;
};
