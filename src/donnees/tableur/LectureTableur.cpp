/*
 * Opens a spreadsheet path as a regular file within the size bound, then picks the reader from the
 * first bytes. A zip archive is read as .ods or .xlsx depending on its content, an OLE signature
 * goes to LireXls by path, and anything else is refused. Each error returned here ends with the
 * shown path. In the zip case the descriptor is handed to ArchiveZip::Ouvrir and is not closed
 * here.
 */
#include "LectureTableur.h"

#include "ArchiveZip.h"
#include "LectureOds.h"
#include "LectureXls.h"
#include "LectureXlsx.h"
#include "MessagesTableur.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kSignatureZip = "PK\x03\x04";

// Ouvre un fichier ordinaire en lecture ; -1, avec l'erreur, sinon. O_NONBLOCK : un tube
// nommé à la place du fichier ne bloque pas l'ouverture.
int ouvrir(const QString& chemin, const BornesLecture& bornes, std::string& erreur) {
    const int descripteur = ::open(QFile::encodeName(chemin).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat infos {};
    if (descripteur < 0 || ::fstat(descripteur, &infos) != 0 || !S_ISREG(infos.st_mode)) {
        if (descripteur >= 0) ::close(descripteur);
        erreur = MessageTableur(TexteOuvertureImpossible, {}, CheminMontre(chemin));
        return -1;
    }
    // The size bound is checked before any byte is read.
    if (static_cast<std::uint64_t>(infos.st_size) > bornes.TailleFichier) {
        ::close(descripteur);
        erreur =
            MessageTableur(TexteFichierTropGros, {TexteTaille(bornes.TailleFichier)}, CheminMontre(chemin));
        return -1;
    }
    return descripteur;
}

std::string debutDuFichier(int descripteur) {
    char octets[8] = {};
    ssize_t lus = 0;
    do {
        // pread reads at offset 0 without moving the file position.
        lus = ::pread(descripteur, octets, sizeof octets, 0);
    } while (lus < 0 && errno == EINTR);
    // A failed read gives an empty string, and a short file gives fewer bytes; either way no
    // signature matches and the format is Inconnu.
    return std::string(octets, static_cast<std::size_t>(std::max<ssize_t>(lus, 0)));
}

LectureGrille lireArchive(int descripteur, const QString& chemin, const BornesLecture& bornes) {
    LectureGrille lecture;
    const std::unique_ptr<ArchiveZip> archive = ArchiveZip::Ouvrir(descripteur, lecture.Erreur);
    if (!archive) {
        lecture.Erreur += CheminMontre(chemin);
        return lecture;
    }
    // The mimetype entry, read up to 256 bytes, must equal kTypeOds exactly. It is tested before
    // xl/workbook.xml.
    if (archive->LireEntiere("mimetype", 256) == std::string(kTypeOds))
        lecture = LireOds(*archive, bornes);
    else if (archive->Contient("xl/workbook.xml"))
        lecture = LireXlsx(*archive, bornes);
    else
        lecture.Erreur = MessageTableur(TextePasUnClasseur);
    if (!lecture.Reussie()) lecture.Erreur += CheminMontre(chemin);
    return lecture;
}

} // namespace

FormatTableur FormatDapresEntete(std::string_view debut) {
    // A start shorter than the signature gives a shorter view and does not match.
    if (debut.substr(0, kSignatureZip.size()) == kSignatureZip) return FormatTableur::Zip;
    // Subtracting one from sizeof leaves out the literal's terminating nul.
    const std::string_view ole(kSignatureXls, sizeof kSignatureXls - 1);
    if (debut.substr(0, ole.size()) == ole) return FormatTableur::Xls;
    return FormatTableur::Inconnu;
}

LectureGrille LireTableur(const QString& chemin, const BornesLecture& bornes) {
    LectureGrille lecture;
    const int descripteur = ouvrir(chemin, bornes, lecture.Erreur);
    if (descripteur < 0) return lecture;
    switch (FormatDapresEntete(debutDuFichier(descripteur))) {
    case FormatTableur::Zip:
        return lireArchive(descripteur, chemin, bornes);
    case FormatTableur::Xls:
        ::close(descripteur);
        lecture = LireXls(chemin, bornes);
        if (!lecture.Reussie()) lecture.Erreur += CheminMontre(chemin);
        return lecture;
    case FormatTableur::Inconnu:
        break;
    }
    ::close(descripteur);
    lecture.Erreur = MessageTableur(TextePasUnClasseur, {}, CheminMontre(chemin));
    return lecture;
}
