/*
 * Builds the modal dialog that edits a custom joker's label and character list, and runs the
 * manager's checks when OK is pressed. Saisir loads both fields, runs the event loop and copies
 * the edited texts back only on acceptance. accept calls ControlerLibelle, only while the label
 * field is enabled, then ControlerCaracteres; the first non-empty refusal goes to Refuser and
 * keeps the dialog open with the focus on the faulty field. A validator on the character field
 * rewrites typed or pasted text to lower case.
 */
#include "Tessaronjokersaisie.h"

#include "donnees/Casse1252.h"
#include "donnees/Cp1252.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

namespace {

// The height is fixed, while the width may grow from the minimum; all three values are applied at
// the end of the constructor.
constexpr int kHauteur = 270;
constexpr int kLargeurMinimale = 270;
constexpr int kLargeurInitiale = 420;
// Marges de gauche et de droite : les champs ont la largeur de la fenêtre moins 52.
constexpr int kMargeCote = 26;

// La correspondance met le texte en minuscules avant de le comparer aux caractères d'un joker :
// une majuscule de la liste ne servirait jamais. Ce qui est tapé ou collé passe donc en
// minuscules ; un caractère hors de Windows-1252 reste tel quel (il sera refusé à la validation).
class ValidateurMinuscules : public QValidator {
public:
    using QValidator::QValidator;
    // Always returns Acceptable, so input is never blocked, only rewritten; each UTF-16 unit is
    // converted on its own and surrogate halves are skipped.
    State validate(QString& texte, int&) const override {
        for (QChar& c : texte) {
            if (c.isSurrogate()) continue;
            const std::string octet = versCp1252(QString(c));
            // "?" marks a unit without a Windows-1252 equivalent, which is left unchanged; a typed
            // "?" also gives "?" and is left as it is, with the same result.
            if (octet != "?") c = depuisCp1252(AnsiLowerCase(octet)).at(0);
        }
        return Acceptable;
    }
};

QLabel* etiquette(const QString& texte, QWidget* parent) {
    auto* e = new QLabel(texte, parent);
    e->setTextFormat(Qt::PlainText);
    e->setWordWrap(true);
    return e;
}

} // namespace

TFormJokerSaisie::TFormJokerSaisie(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Tessaron - Edition d'un Joker Perso"));
    setModal(true);
    // Default display of a refusal; callers or tests may replace Refuser after construction.
    Refuser = [this](const QString& texte) {
        QMessageBox boite(QMessageBox::Warning, QStringLiteral("Tessaron"), texte, QMessageBox::Ok, this);
        boite.exec();
    };

    libelle_ = new QLineEdit(this);
    etiquetteLibelle_ = etiquette(QStringLiteral("Libellé pour ce joker"), this);
    etiquetteLibelle_->setBuddy(libelle_);
    caracteres_ = new QLineEdit(this);
    // The validator is parented to the field, so it is deleted along with it.
    caracteres_->setValidator(new ValidateurMinuscules(caracteres_));
    etiquetteCaracteres_ = etiquette(QStringLiteral("Liste des caractères représentés par ce joker"), this);
    etiquetteCaracteres_->setBuddy(caracteres_);

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    // As the default button, OK is triggered by Enter in either field, which routes through accept
    // and its checks.
    ok_->setDefault(true);
    annuler_ = new QPushButton(QStringLiteral("Annuler"), this);
    connect(ok_, &QPushButton::clicked, this, &TFormJokerSaisie::accept);
    connect(annuler_, &QPushButton::clicked, this, &TFormJokerSaisie::reject);

    auto* boutons = new QHBoxLayout;
    boutons->addStretch(1);
    boutons->addWidget(ok_);
    boutons->addWidget(annuler_);

    auto* colonne = new QVBoxLayout(this);
    colonne->setContentsMargins(kMargeCote, 16, kMargeCote, 16);
    colonne->addWidget(etiquetteLibelle_);
    colonne->addWidget(libelle_);
    colonne->addSpacing(16);
    colonne->addWidget(etiquetteCaracteres_);
    colonne->addWidget(caracteres_);
    colonne->addStretch(1);
    colonne->addLayout(boutons);

    setMinimumWidth(kLargeurMinimale);
    setFixedHeight(kHauteur);
    resize(kLargeurInitiale, kHauteur);
}

bool TFormJokerSaisie::Saisir(QString& libelle, QString& caracteres, bool libelleModifiable) {
    libelle_->setText(libelle);
    libelle_->setEnabled(libelleModifiable);
    caracteres_->setText(caracteres);
    // The focus goes to the first editable field; with a greyed label, the character list gets it.
    QLineEdit* premier = libelleModifiable ? libelle_ : caracteres_;
    premier->setFocus();
    premier->selectAll();
    // On Cancel or the close box the caller's strings are left untouched.
    if (exec() != QDialog::Accepted) return false;
    libelle = libelle_->text();
    caracteres = caracteres_->text();
    return true;
}

void TFormJokerSaisie::accept() {
    // The label check is skipped when the field is disabled, which happens when Saisir was called
    // with libelleModifiable false; an unset check counts as acceptance.
    if (libelle_->isEnabled() && ControlerLibelle && refuser(libelle_, ControlerLibelle(libelle_->text())))
        return;
    if (ControlerCaracteres && refuser(caracteres_, ControlerCaracteres(caracteres_->text()))) return;
    // Reached only when both checks passed or were unset, so the dialog closes with Accepted.
    QDialog::accept();
}

bool TFormJokerSaisie::refuser(QLineEdit* champ, const QString& refus) {
    // An empty text means acceptance; returning false lets accept go on to the next check.
    if (refus.isEmpty()) return false;
    if (Refuser) Refuser(refus);
    champ->setFocus();
    champ->selectAll();
    return true;
}
