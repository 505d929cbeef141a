#include "VerificationActualites.h"

#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"
#include "donnees/FichierIni.h"
#include "donnees/ParametresGlobaux.h"
#include "moteur/actualites/AnalyseActualites.h"
#include "moteur/contexte/EtatProgramme.h"
#include "moteur/contexte/InterfaceMoteur.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <utility>

namespace {

// La page des actualités du site.
constexpr const char* kAdresseActualites = "https://tessaron.example/actualites.html";
constexpr int kRedirectionsMax = 5;

QUrl adresseStricte(const std::string& adresse) {
    return QUrl(QString::fromLatin1(adresse.data(), static_cast<qsizetype>(adresse.size())),
                QUrl::StrictMode);
}

} // namespace

QUrl AdresseActualites() {
    const QByteArray remplacement = qgetenv("TESSARON_ADRESSE_ACTUALITES");
    if (!remplacement.isEmpty() && LienOuvrable(remplacement.toStdString()))
        return adresseStricte(remplacement.toStdString());
    return QUrl(QString::fromLatin1(kAdresseActualites));
}

VerificationActualites::VerificationActualites(ParametresGlobaux& parametres, FichierIni& ini,
                                               InterfaceMoteur& ui, const QSslConfiguration& ssl,
                                               QLabel* etiquette, QObject* parent)
    : QObject(parent), parametres_(parametres), ini_(ini), ui_(ui), ssl_(ssl), etiquette_(etiquette) {
    echeance_.setSingleShot(true);
    connect(&echeance_, &QTimer::timeout, this, [this] {
        if (reponse_) reponse_->abort();
    });
    if (etiquette_) etiquette_->installEventFilter(this);
}

VerificationActualites::~VerificationActualites() {
    // Un téléchargement en cours est abandonné sans revenir vers cet objet.
    if (QNetworkReply* reponse = std::exchange(reponse_, nullptr)) {
        disconnect(reponse, nullptr, this, nullptr);
        reponse->abort();
    }
}

void VerificationActualites::Demarrer() {
    if (reponse_) return;
    ui_.EcrireDebug(5801, "V\xE9rification des actualit\xE9s");
    ui_.EcrireStatut(0, Chaine(1109));
    // Une fois par jour : le jour est noté avant le téléchargement, pour qu'un échec ne soit pas
    // retenté le même jour. Un jour noté qui n'est pas encore passé (celui-ci ou un jour à venir)
    // ne fait qu'écrire « Prêt ».
    const int aujourdhui = NumeroJour(QDate::currentDate());
    const int note = ini_.LireEntier(kSectionGlobale, "DelaiVersion", parametres_.DelaiVersion);
    if (note >= aujourdhui) {
        ui_.EcrireStatut(0, Chaine(1100));
        emit Terminee();
        return;
    }
    ui_.EcrireStatut(1, Chaine(9001));
    parametres_.DelaiVersion = aujourdhui;
    ecrire("DelaiVersion", std::to_string(aujourdhui));
    telecharger();
}

void VerificationActualites::telecharger() {
    QNetworkRequest requete(Adresse);
    requete.setHeader(QNetworkRequest::UserAgentHeader,
                      QByteArray("Mozilla/3.0 (compatible; ") + kVersionProgramme + ')');
    requete.setSslConfiguration(ssl_);
    requete.setTransferTimeout(static_cast<int>(Limites.Delai.count()));
    requete.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    requete.setMaximumRedirectsAllowed(kRedirectionsMax);
    requete.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    if (!reseau_) reseau_ = new QNetworkAccessManager(this);
    tropGrand_ = false;
    reponse_ = reseau_->get(requete);
    // La mémoire tenue par la réponse reste sous la borne : au-delà, la lecture du réseau attend
    // (la page n'est lue qu'à la fin), et une page plus grande que la borne est abandonnée.
    reponse_->setReadBufferSize(Limites.TailleMax + 1);
    const auto tropGrande = [this] {
        tropGrand_ = true;
        if (reponse_) reponse_->abort();
    };
    connect(reponse_, &QNetworkReply::downloadProgress, this, [this, tropGrande](qint64 recus, qint64 total) {
        if (recus > Limites.TailleMax || total > Limites.TailleMax) tropGrande();
    });
    connect(reponse_, &QNetworkReply::readyRead, this, [this, tropGrande] {
        if (reponse_ && reponse_->bytesAvailable() > Limites.TailleMax) tropGrande();
    });
    connect(reponse_, &QNetworkReply::finished, this, &VerificationActualites::telechargementFini);
    echeance_.start(Limites.Delai);
}

void VerificationActualites::telechargementFini() {
    QNetworkReply* reponse = std::exchange(reponse_, nullptr);
    if (!reponse) return;
    echeance_.stop();
    reponse->deleteLater();
    if (reponse->error() != QNetworkReply::NoError || tropGrand_) {
        ui_.EcrireDebug(5802, "Actualit\xE9s non lues : " + versCp1252(reponse->errorString()));
        echec();
        return;
    }
    const QByteArray page = reponse->readAll();
    if (page.size() > Limites.TailleMax) {
        echec();
        return;
    }
    appliquer(page.toStdString());
}

// Toute panne finit sans bruit : le jour est déjà noté, la prochaine vérification aura lieu un
// autre jour.
void VerificationActualites::echec() {
    ui_.EcrireStatut(1, std::string());
    emit Terminee();
}

void VerificationActualites::appliquer(const std::string& page) {
    const std::string dateActualites =
        ini_.LireTexte(kSectionGlobale, "DateActualites", parametres_.DateActualites);
    const ResultatActualites r = AnalyserActualites(page, dateActualites, kVersionProgramme);
    ui_.EcrireDebug(5803, "Actualit\xE9s lues, date " + r.DateLue);
    dateLue_ = r.DateLue;
    if (r.Avis != AvisActualites::Aucun) {
        // Seule une adresse web est ouverte ; sinon le lien mène à la page des actualités même.
        lien_ = LienOuvrable(r.Lien) ? adresseStricte(r.Lien) : Adresse;
        montrerAvis(ChaineQ(r.Avis == AvisActualites::DuNouveau ? 90900 : 90901));
    }
    ui_.EcrireStatut(1, kVersionProgramme);
    ui_.EcrireStatut(0, Chaine(1100));
    emit Terminee();
}

// L'étiquette devient un lien : texte de l'avis, rouge et souligné, main, bulle d'aide.
void VerificationActualites::montrerAvis(const QString& texte) {
    avisMontre_ = true;
    if (!etiquette_) return;
    etiquette_->setText(texte);
    etiquette_->setCursor(Qt::PointingHandCursor);
    QPalette palette = etiquette_->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    etiquette_->setPalette(palette);
    QFont police = etiquette_->font();
    police.setUnderline(true);
    etiquette_->setFont(police);
    etiquette_->setToolTip(ChaineQ(90902));
    etiquette_->setStatusTip(ChaineQ(90902));
}

void VerificationActualites::Label2Click() {
    if (!avisMontre_) return;
    ui_.EcrireDebug(5804, "Ouvre la page des nouvelles");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (lien_.isValid()) QDesktopServices::openUrl(lien_);
    parametres_.DateActualites = dateLue_;
    ecrire("DateActualites", dateLue_);
    QApplication::restoreOverrideCursor();
}

bool VerificationActualites::eventFilter(QObject* objet, QEvent* evenement) {
    // Le type de l'événement d'abord : l'étiquette en cours de destruction n'est plus une QLabel.
    if (evenement->type() == QEvent::MouseButtonRelease && avisMontre_ && objet == etiquette_) {
        const auto* souris = static_cast<QMouseEvent*>(evenement);
        if (souris->button() == Qt::LeftButton && etiquette_->rect().contains(souris->position().toPoint())) {
            Label2Click();
            return true;
        }
    }
    return QObject::eventFilter(objet, evenement);
}

void VerificationActualites::ecrire(const char* cle, const std::string& valeur) {
    if (!ini_.EcrireTexte(kSectionGlobale, cle, valeur))
        ui_.EcrireStatut(0, Chaine(90003) + versCp1252(ini_.chemin()));
}
