/*
 * Turns the raw header lines from TOP into the message summary used by classification. The sender
 * to test, its bare address, the decoded and lowercased subject, To, Cc, the date, a
 * "charset/media/encoding" content type, a multipart flag and the trusted authentication verdict
 * are all filled in.
 */
#include "ConstruireMessage.h"

#include "Adresses.h"
#include "DateEntete.h"
#include "DecoderTexteEntete.h"
#include "EnteteMessage.h"
#include "donnees/Casse1252.h"

namespace {

std::string expediteurATester(const EnteteMessage& entete, bool returnPath) {
    // The Return-Path is decoded only to check it holds an address; it is returned undecoded,
    // whereas From is returned decoded.
    if (returnPath && !ExtraireAdresse(AnsiLowerCase(DecoderTexteEntete(entete.ReturnPath))).empty())
        return entete.ReturnPath;
    return DecoderTexteEntete(entete.From);
}

} // namespace

structMessage ConstruireMessage(const std::string& lignesEntete, bool returnPath, const std::string& authServId) {
    const EnteteMessage entete = AnalyserEntete(lignesEntete);
    structMessage message;
    message.ExpediteurTeste = expediteurATester(entete, returnPath);
    message.AdresseExpediteur = ExtraireAdresse(message.ExpediteurTeste);
    message.SujetDecode = DecoderTexteEntete(entete.Subject);
    message.SujetTeste = AnsiLowerCase(message.SujetDecode);
    message.ChampA = entete.To;
    message.ChampCc = LireChampCc(entete.Lignes);
    message.DateAffichee = FormaterDateEntete(entete.Date);
    message.TypeContenu = entete.Charset + "/" + entete.TypeMedia + "/" + entete.EncodageTransfert;
    message.Multipart = AnsiLowerCase(entete.TypeMedia).find("multipart") != std::string::npos;
    message.Authentification = VerdictDeConfiance(entete.Lignes, authServId);
    return message;
}
