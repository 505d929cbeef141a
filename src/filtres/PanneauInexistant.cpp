#include "PanneauInexistant.h"

#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"
#include "moteur/verification/VerificateurExpediteur.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMargins>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <array>

namespace {

constexpr int kNbChoix = 3;
// Fond d'une zone DNS refusée et couleur de son avis.
constexpr QColor kFondRefuse(255, 220, 220);
constexpr QColor kTexteAvis(176, 0, 0);
// Marges intérieures des groupes, serrées en hauteur : la page tient dans la fenêtre à sa taille
// d'origine, avis de la zone DNS compris.
constexpr QMargins kMargesGroupe(9, 2, 9, 4);
constexpr int kLargeurValeur = 150; // valeur gardée montrée dans l'avis, au plus

// Choix à trois valeurs lu dans les réglages : une valeur hors des choix prend le premier.
int choixValide(int valeur) {
    return valeur >= 0 && valeur < kNbChoix ? valeur : 0;
}

QString texteAction(int index, int delai) {
    switch (index) {
    case 1:
        return QStringLiteral("Demander mais &détruire si pas d'action pendant ") + QString::number(delai) +
               QStringLiteral(" sec.");
    case 2:
        return QStringLiteral("Demander mais &garder si pas d'action pendant ") + QString::number(delai) +
               QStringLiteral(" sec.");
    default:
        return QStringLiteral("&Rejeter d'office sans rien demander");
    }
}

QLabel* texteReplie(const QString& texte, QWidget* parent) {
    auto* etiquette = new QLabel(texte, parent);
    etiquette->setWordWrap(true);
    return etiquette;
}

// Trois boutons radio dans un groupe, numérotés 0 à 2.
QButtonGroup* choixRadio(QGroupBox* groupe, const std::array<QString, kNbChoix>& textes) {
    auto* d = new QVBoxLayout(groupe);
    d->setContentsMargins(kMargesGroupe);
    d->setSpacing(2);
    auto* boutons = new QButtonGroup(groupe);
    for (int k = 0; k < kNbChoix; ++k) {
        auto* radio = new QRadioButton(textes[static_cast<std::size_t>(k)], groupe);
        boutons->addButton(radio, k);
        d->addWidget(radio);
    }
    return boutons;
}

} // namespace

// ---------------------------------------------------------------- construction

PanneauInexistant::PanneauInexistant(ContexteMoteur& contexte, QWidget* parent)
    : QWidget(parent), contexte_(contexte) {
    Informer = [this](const QString& texte) {
        QString affiche = texte;
        affiche.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        QMessageBox boite(QMessageBox::NoIcon, QStringLiteral("Tessaron"), affiche, QMessageBox::Ok, this);
        boite.exec();
    };
    // Les réglages défilent quand la page est trop petite pour eux (grande police) : rien n'est
    // coupé, et "Aide" et "Fermer" restent visibles en bas.
    auto* reglages = new QWidget(this);
    auto* r = new QVBoxLayout(reglages);
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(4);
    r->addWidget(construireTextes());
    caseRejetInex_ =
        new QCheckBox(QStringLiteral("Activer le rejet automatique d'un expéditeur inexistant"), this);
    r->addWidget(caseRejetInex_);
    r->addWidget(construireConditions());
    r->addWidget(construireAction());
    r->addWidget(construireDns());
    r->addStretch();
    auto* defilement = new QScrollArea(this);
    defilement->setFrameShape(QFrame::NoFrame);
    defilement->setWidgetResizable(true);
    defilement->setWidget(reglages);
    auto* d = new QVBoxLayout(this);
    d->setContentsMargins(0, 0, 0, 0);
    d->addWidget(defilement, 1);
    d->addWidget(construireBas());

    connect(caseRejetInex_, &QCheckBox::toggled, this, [this](bool coche) {
        contexte_.etat.Parametres.RejetInex = coche;
        appliquerActivation();
        if (SurActivation) SurActivation(coche);
    });
    // La règle d'activation vaut aussi quand la case prend le focus.
    caseRejetInex_->installEventFilter(this);
    ParametresGlobaux& p = contexte_.etat.Parametres;
    connect(conditions_, &QButtonGroup::idToggled, this, [&p](int id, bool coche) {
        if (coche) p.ConditionsRejetInex = id;
    });
    connect(actions_, &QButtonGroup::idToggled, this, [&p](int id, bool coche) {
        if (coche) p.AvantRejetInex = id;
    });
    Montrer();
    appliquerActivation();
}

// Les deux paragraphes d'explication ; un chemin de fichier ne se coupe pas en fin de ligne.
QWidget* PanneauInexistant::construireTextes() {
    QString resolveur = ChaineQ(90740);
    resolveur.replace(u'/', QStringLiteral("/\u2060"));
    return texteReplie(
        QStringLiteral("Tessaron peut rejeter un message si son expéditeur est inexistant. Il a "
                       "besoin pour cela de connaître votre serveur DNS qui est fonction de votre "
                       "fournisseur d'accès.") +
            u'\n' + resolveur,
        this);
}

QGroupBox* PanneauInexistant::construireConditions() {
    groupeConditions_ = new QGroupBox(QStringLiteral("Conditions de rejet"), this);
    conditions_ =
        choixRadio(groupeConditions_,
                   {QStringLiteral("Rejeter si le serveur ne connait pas cette adresse (inconnu@exemple.fr)"),
                    QStringLiteral("Rejeter si le domaine n'existe pas (contact@domaine-invente.invalid)"),
                    QStringLiteral("Rejeter dans les 2 cas")});
    return groupeConditions_;
}

QGroupBox* PanneauInexistant::construireAction() {
    groupeAction_ = new QGroupBox(QStringLiteral("Action à effectuer en cas de rejet"), this);
    actions_ = choixRadio(groupeAction_, {texteAction(0, 0), QString(), QString()});
    return groupeAction_;
}

// "Ne remplir que si nécessaire..." ; la zone, l'adresse d'exemple à sa droite et "Tester" ;
// l'avis d'une saisie refusée, caché tant que la zone est bonne.
QGroupBox* PanneauInexistant::construireDns() {
    groupeDns_ = new QGroupBox(QStringLiteral("Serveur DNS"), this);
    auto* d = new QGridLayout(groupeDns_);
    d->setContentsMargins(kMargesGroupe);
    d->setVerticalSpacing(4);
    d->addWidget(
        texteReplie(
            QStringLiteral("Ne remplir que si nécessaire. Tester d'abord, en étant préalablement connecté."),
            groupeDns_),
        0, 0, 1, 4);
    champDns_ = new QLineEdit(groupeDns_);
    champDns_->setFixedWidth(champDns_->fontMetrics().horizontalAdvance(QStringLiteral("000.000.000.000")) +
                             16);
    paletteDns_ = champDns_->palette();
    d->addWidget(champDns_, 1, 0);
    d->addWidget(new QLabel(QStringLiteral("(192.0.2.53)"), groupeDns_), 1, 1);
    btnTester_ = new QPushButton(QStringLiteral("Tester"), groupeDns_);
    btnTester_->setToolTip(QStringLiteral("Vérifie si le DNS doit être renseigné manuellement"));
    btnTester_->setAutoDefault(false);
    d->addWidget(btnTester_, 1, 3);
    d->setColumnStretch(2, 1);
    avisDns_ = new QLabel(groupeDns_);
    QPalette couleurs = avisDns_->palette();
    couleurs.setColor(QPalette::WindowText, kTexteAvis);
    avisDns_->setPalette(couleurs);
    avisDns_->hide();
    d->addWidget(avisDns_, 2, 0, 1, 4);
    connect(champDns_, &QLineEdit::textChanged, this, &PanneauInexistant::ChampDnsChange);
    connect(btnTester_, &QPushButton::clicked, this, &PanneauInexistant::BtnTesterClick);
    return groupeDns_;
}

QWidget* PanneauInexistant::construireBas() {
    auto* zone = new QWidget(this);
    auto* d = new QHBoxLayout(zone);
    d->setContentsMargins(0, 0, 0, 0);
    d->addWidget(
        new QLabel(QStringLiteral("Voir la documentation avant d'utiliser cette fonctionnalité."), zone));
    d->addStretch();
    btnAide_ = new QPushButton(QStringLiteral("Aide"), zone);
    btnFermer_ = new QPushButton(QStringLiteral("Fermer"), zone);
    for (QPushButton* b : {btnAide_, btnFermer_}) {
        b->setAutoDefault(false);
        d->addWidget(b);
    }
    connect(btnAide_, &QPushButton::clicked, this, &PanneauInexistant::BtnAideClick);
    connect(btnFermer_, &QPushButton::clicked, this, &PanneauInexistant::BtnFermerClick);
    return zone;
}

// ---------------------------------------------------------------- valeurs

void PanneauInexistant::Charger() {
    ParametresGlobaux& p = contexte_.etat.Parametres;
    p.ConditionsRejetInex = choixValide(p.ConditionsRejetInex);
    p.AvantRejetInex = choixValide(p.AvantRejetInex);
    {
        const QSignalBlocker b1(caseRejetInex_), b2(conditions_), b3(actions_);
        caseRejetInex_->setChecked(p.RejetInex);
        conditions_->button(p.ConditionsRejetInex)->setChecked(true);
        actions_->button(p.AvantRejetInex)->setChecked(true);
    }
    appliquerActivation();
}

void PanneauInexistant::ChargerDns() {
    const std::string& ip = contexte_.etat.Parametres.IPDns;
    {
        const QSignalBlocker bloque(champDns_);
        champDns_->setText(depuisCp1252(ip));
    }
    marquerDns(LireAdresseDns(ip) ? QString() : ChaineQ(90748));
}

void PanneauInexistant::Montrer() {
    const int delai = contexte_.etat.Parametres.DelaiRejeterGarder;
    for (int k = 1; k < kNbChoix; ++k)
        actions_->button(k)->setText(texteAction(k, delai));
}

// Conditions, action et groupe DNS (zone, "Tester", textes) ne servent que la case cochée.
void PanneauInexistant::appliquerActivation() {
    const bool active = caseRejetInex_->isChecked();
    for (QGroupBox* groupe : {groupeConditions_, groupeAction_, groupeDns_})
        groupe->setEnabled(active);
}

bool PanneauInexistant::eventFilter(QObject* objet, QEvent* evenement) {
    if (objet == caseRejetInex_ && evenement->type() == QEvent::FocusIn) appliquerActivation();
    return QWidget::eventFilter(objet, evenement);
}

QAbstractButton* PanneauInexistant::ChoixCondition(int valeur) const {
    return conditions_->button(valeur);
}

QAbstractButton* PanneauInexistant::ChoixAction(int valeur) const {
    return actions_->button(valeur);
}

// ---------------------------------------------------------------- serveur DNS

// Une adresse IPv4 (ou le vide) devient le réglage ; une autre saisie reste dans la zone, marquée,
// avec l'avis qui dit ce qui est attendu et la valeur gardée (abrégée si elle est longue).
void PanneauInexistant::ChampDnsChange(const QString& texte) {
    std::string& garde = contexte_.etat.Parametres.IPDns;
    if (const std::optional<std::string> adresse = LireAdresseDns(versCp1252(texte))) {
        garde = *adresse;
        marquerDns(QString());
        return;
    }
    const QString valeur = garde.empty() ? ChaineQ(90747) : depuisCp1252(garde);
    marquerDns(ChaineQ(90745) + avisDns_->fontMetrics().elidedText(valeur, Qt::ElideMiddle, kLargeurValeur));
}

// Avis vide : la zone redevient normale ; sinon l'avis est montré sous la zone et, avec la forme
// attendue, dans sa bulle.
void PanneauInexistant::marquerDns(const QString& avis) {
    QPalette couleurs = paletteDns_;
    if (!avis.isEmpty()) couleurs.setColor(QPalette::Base, kFondRefuse);
    champDns_->setPalette(couleurs);
    champDns_->setToolTip(avis.isEmpty() ? QString() : avis + u'\n' + ChaineQ(90746));
    avisDns_->setText(avis);
    avisDns_->setVisible(!avis.isEmpty());
}

// ---------------------------------------------------------------- commandes

// Le test dit seulement si la zone est utile ; il ne la change pas.
void PanneauInexistant::BtnTesterClick() {
    if (!TesterInternet(contexte_, LireEtatReseau ? LireEtatReseau : ::LireEtatReseau)) {
        if (Informer) Informer(ChaineQ(90741));
        return;
    }
    const std::string serveur = TrouverServeurDNS(FichierResolveur);
    const QString texte =
        serveur.empty() ? ChaineQ(90744) : ChaineQ(90742) + QString::fromStdString(serveur) + ChaineQ(90743);
    if (Informer) Informer(texte);
}

void PanneauInexistant::BtnFermerClick() {
    if (RegleDuPort && !RegleDuPort()) return;
    if (SurFermer) SurFermer();
}

void PanneauInexistant::BtnAideClick() {
    if (SurAide) SurAide("exp_inex");
}
