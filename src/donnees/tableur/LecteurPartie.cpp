/*
 * Wraps a bounded part stream in a QXmlStreamReader and reads it one token at a time. Every
 * reading helper goes through Suivant, which turns a DTD token into an error, so reading stops
 * there. Once reading stops, Erreur reports the reason, and AjouterBorne caps text that is
 * collected along the way.
 */
#include "LecteurPartie.h"

#include "MessagesTableur.h"

LecteurPartie::LecteurPartie(std::unique_ptr<FluxPartie> flux, std::string nom, std::size_t tailleMax)
    : flux_(std::move(flux)), nom_(std::move(nom)), tailleMax_(tailleMax) {
    xml_.setDevice(flux_.get());
}

bool LecteurPartie::Suivant() {
    if (xml_.atEnd()) return false;
    xml_.readNext();
    if (xml_.tokenType() == QXmlStreamReader::DTD) {
        dtd_ = true;
        // raiseError makes hasError true, so this call returns false and every later Suivant stops
        // at atEnd.
        xml_.raiseError(QStringLiteral("DTD"));
    }
    return !xml_.hasError() && xml_.tokenType() != QXmlStreamReader::EndDocument;
}

QString LecteurPartie::Attribut(QStringView nom) const {
    for (const QXmlStreamAttribute& a : xml_.attributes())
        if (a.name() == nom) return a.value().toString();
    return {};
}

QString LecteurPartie::Attribut(QStringView espace, QStringView nom) const {
    for (const QXmlStreamAttribute& a : xml_.attributes())
        if (a.name() == nom && a.namespaceUri() == espace) return a.value().toString();
    return {};
}

void LecteurPartie::Sauter() {
    // Pas de skipCurrentElement : chaque jeton passe par Suivant.
    int profondeur = 1;
    while (profondeur > 0 && Suivant()) {
        if (xml_.isStartElement()) ++profondeur;
        if (xml_.isEndElement()) --profondeur;
    }
}

std::string LecteurPartie::Erreur() const {
    // The first cause that holds is reported, in this order: size, stream, DTD, XML.
    if (flux_->TropGrosse()) return MessageTableur(TextePartieTropGrosse, {TexteTaille(tailleMax_)});
    if (flux_->EnErreur()) return MessageTableur(TexteZipIllisible);
    if (dtd_) return MessageTableur(TexteDtdRefusee);
    if (xml_.hasError()) return MessageTableur(TexteXmlInvalide, {nom_});
    return {};
}

void AjouterBorne(QString& texte, QStringView morceau, std::size_t max) {
    // With max 5, a texte of 3 characters and a morceau of "abcd", 2 characters are added. When
    // texte is already at max or beyond it, place is 0 or less and nothing is added.
    const auto place = static_cast<qsizetype>(max) - texte.size();
    if (place > 0) texte.append(morceau.left(place));
}
