#pragma once
// Vérification des actualités et d'une nouvelle version, une fois par jour au plus, à la fin de
// la première interrogation : la page du site est téléchargée sans bloquer l'interface (HTTPS,
// certificat vérifié, durée et taille bornées), ses balises sont lues, et l'étiquette sous le
// logo devient un lien rouge quand il y a du nouveau. Un clic sur ce lien ouvre la page des
// nouvelles dans le navigateur et les note comme lues.
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <string>

class FichierIni;
class InterfaceMoteur;
class QNetworkAccessManager;
class QNetworkReply;
struct ParametresGlobaux;

// Adresse de la page des actualités ; la variable d'environnement TESSARON_ADRESSE_ACTUALITES,
// quand elle donne une adresse http ou https, la remplace (essais contre un serveur local).
QUrl AdresseActualites();

class VerificationActualites : public QObject {
    Q_OBJECT
public:
    // `parametres`, `ini`, `ui` et `etiquette` doivent survivre à l'objet ; `ssl` porte les
    // autorités de confiance du programme.
    VerificationActualites(ParametresGlobaux& parametres, FichierIni& ini, InterfaceMoteur& ui,
                           const QSslConfiguration& ssl, QLabel* etiquette, QObject* parent = nullptr);
    ~VerificationActualites() override;

    // Ce qui borne un téléchargement : au-delà, il est abandonné sans bruit.
    struct Bornes {
        std::chrono::milliseconds Delai{30000};
        qint64 TailleMax = 1024 * 1024;
    };
    QUrl Adresse = AdresseActualites();
    Bornes Limites;

    // Lance la vérification ; le même jour qu'une précédente, seul "Prêt" est écrit. Sans effet
    // pendant un téléchargement.
    void Demarrer();
    bool EnCours() const { return reponse_ != nullptr; }

    // Clic sur l'avis : ouvre la page des nouvelles et note la date des nouvelles lue.
    void Label2Click();
    bool AvisMontre() const { return avisMontre_; }
    // La page qu'un clic sur l'avis ouvre.
    const QUrl& Lien() const { return lien_; }
    QLabel* Etiquette() const { return etiquette_; }

signals:
    // Une vérification lancée par Demarrer est finie (page lue, échec ou même jour).
    void Terminee();

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    void telecharger();
    void telechargementFini();
    void echec();
    void appliquer(const std::string& page);
    void montrerAvis(const QString& texte);
    void ecrire(const char* cle, const std::string& valeur);

    ParametresGlobaux& parametres_;
    FichierIni& ini_;
    InterfaceMoteur& ui_;
    QSslConfiguration ssl_;
    QPointer<QLabel> etiquette_;
    QNetworkAccessManager* reseau_ = nullptr;
    QNetworkReply* reponse_ = nullptr;
    QTimer echeance_;
    bool tropGrand_ = false;
    bool avisMontre_ = false;
    std::string dateLue_; // date des nouvelles de la dernière page lue
    QUrl lien_;
};
