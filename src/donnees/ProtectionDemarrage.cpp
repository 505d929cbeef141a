/*
 * Checks startup passwords and rewrites every stored secret under the startup mask.
 * MotDePasseDemarrageValide judges typed input as text, while MotDePasseDemarrageLisible judges a
 * stored value byte by byte. BoiteSansFormeStockee can be asked before EcrireProtection which box
 * would not survive the new mask. EcrireProtection then puts Protege, each box's secrets and the
 * SMTP token into one LotEcritures, so they reach the file together.
 */
#include "ProtectionDemarrage.h"

#include "ParametresBoite.h"
#include "ParametresGlobaux.h"

#include <algorithm>

bool MotDePasseDemarrageValide(const QString& saisi) {
    // Only code units 0x20 to 0x7E pass. An accented letter such as é (0xE9) fails, and so does an
    // empty entry.
    return !saisi.isEmpty() && std::all_of(saisi.begin(), saisi.end(),
                                           [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
}

bool MotDePasseDemarrageLisible(const std::string& motDePasse) {
    // Unlike the check above, an empty value passes, and bytes of 0x80 and above are accepted.
    return std::none_of(motDePasse.begin(), motDePasse.end(), [](char c) {
        const auto octet = static_cast<unsigned char>(c);
        return octet < 0x20 || octet == 0x7F;
    });
}

std::optional<std::string> BoiteSansFormeStockee(const std::vector<PasseBoite>& boites,
                                                 const std::string& masque) {
    // Boxes are checked in vector order and the first failure wins. A fallback token is tested
    // only when the box has one.
    for (const PasseBoite& b : boites)
        if (!FormeStockeeMotDePasse(b.clair, masque) ||
            (!b.jetonSecours.empty() && !FormeStockeeMotDePasse(b.jetonSecours, masque)))
            return b.section;
    return std::nullopt;
}

std::string JetonSmtpDansFichier(const FichierIni& ini, const std::string& masque) {
    // An empty mask is passed as a null pointer, which means reading without a mask.
    const ReglagesOAuth r =
        LireReglagesOAuth(ini, kSectionGlobale, "SMTP", masque.empty() ? nullptr : &masque);
    // A refresh token held somewhere other than the file gives an empty result.
    return r.RafraichissementDansFichier ? r.Rafraichissement : std::string();
}

bool EcrireProtection(FichierIni& ini, const std::string& motDePasse, const std::vector<PasseBoite>& boites,
                      const std::string& jetonSmtp) {
    // The writes below are only staged here; Terminer commits them all at once.
    LotEcritures lot(ini);
    // An empty password clears Protege rather than masking an empty value.
    if (motDePasse.empty())
        ini.EcrireTexte(kSectionGlobale, "Protege", "");
    else
        EcrireMotDePasse(ini, kSectionGlobale, "Protege", motDePasse);
    for (const PasseBoite& b : boites) {
        EcrireMotDePasse(ini, b.section, "Pop3Mdp", b.clair, motDePasse);
        if (!b.jetonSecours.empty())
            EcrireMotDePasse(ini, b.section, "OAuthSecours", b.jetonSecours, motDePasse);
    }
    if (!jetonSmtp.empty()) EcrireMotDePasse(ini, kSectionGlobale, "SMTPOAuthSecours", jetonSmtp, motDePasse);
    return lot.Terminer();
}
