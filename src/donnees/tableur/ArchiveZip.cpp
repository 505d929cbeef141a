/*
 * Reads spreadsheet parts through libzip. ArchiveZip owns the zip handle, and Flux finds a part by
 * name regardless of case. It then hands over a FluxPartie that owns the opened zip_file and
 * closes it when destroyed. LireEntiere drains such a stream into a string and drops the whole
 * part on any failed read. FluxPartie counts decompressed bytes to enforce its cap, and once a
 * failure is recorded it stops reading.
 */
#include "ArchiveZip.h"

#include "MessagesTableur.h"

#include <unistd.h>
#include <zip.h>

// ---------------------------------------------------------------- flux d'une partie

FluxPartie::FluxPartie(zip_file* fichier, std::size_t tailleMax) : fichier_(fichier), tailleMax_(tailleMax) {
    // The device is opened here so callers can read at once through QIODevice.
    open(QIODevice::ReadOnly);
}

FluxPartie::~FluxPartie() {
    zip_fclose(fichier_);
}

bool FluxPartie::atEnd() const {
    return (fin_ || tropGrosse_ || enErreur_) && QIODevice::bytesAvailable() == 0;
}

qint64 FluxPartie::readData(char* donnees, qint64 taille) {
    if (taille <= 0 || fin_) return 0;
    if (tropGrosse_ || enErreur_) return -1;
    // Au bord de la borne, un octet de plus que permis est demandé : s'il vient, la partie est
    // trop grosse.
    const std::size_t reste = tailleMax_ - lus_;
    // Example: with tailleMax_ 100, lus_ 98 and a request of 4096, reste is 2 and 3 bytes are
    // asked for. If all 3 arrive, lus_ becomes 101 and the part is flagged too big.
    const std::size_t demande =
        static_cast<std::size_t>(taille) <= reste ? static_cast<std::size_t>(taille) : reste + 1;
    const zip_int64_t lus = zip_fread(fichier_, donnees, demande);
    if (lus < 0) {
        enErreur_ = true;
        return -1;
    }
    // A return of zero from zip_fread means the part is finished; later reads return 0.
    if (lus == 0) {
        fin_ = true;
        return 0;
    }
    lus_ += static_cast<std::size_t>(lus);
    // The bytes just copied into donnees are not reported, because -1 is returned.
    if (lus_ > tailleMax_) {
        tropGrosse_ = true;
        return -1;
    }
    return lus;
}

// ---------------------------------------------------------------- archive

std::unique_ptr<ArchiveZip> ArchiveZip::Ouvrir(int descripteur, std::string& erreur) {
    int code = 0;
    zip* archive = zip_fdopen(descripteur, 0, &code);
    if (!archive) {
        ::close(descripteur); // en cas d'échec, le descripteur reste à l'appelant
        erreur = MessageTableur(TexteZipIllisible);
        return nullptr;
    }
    return std::unique_ptr<ArchiveZip>(new ArchiveZip(archive));
}

ArchiveZip::~ArchiveZip() {
    // zip_discard closes the archive without writing anything back.
    zip_discard(archive_);
}

bool ArchiveZip::Contient(const std::string& nom) const {
    // ZIP_FL_NOCASE makes "xl/Workbook.xml" match "xl/workbook.xml".
    return zip_name_locate(archive_, nom.c_str(), ZIP_FL_NOCASE) >= 0;
}

std::unique_ptr<FluxPartie> ArchiveZip::Flux(const std::string& nom, std::size_t tailleMax) {
    const zip_int64_t index = zip_name_locate(archive_, nom.c_str(), ZIP_FL_NOCASE);
    if (index < 0) return nullptr;
    zip_file* fichier = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
    if (!fichier) return nullptr;
    return std::make_unique<FluxPartie>(fichier, tailleMax);
}

std::optional<std::string> ArchiveZip::LireEntiere(const std::string& nom, std::size_t tailleMax) {
    const std::unique_ptr<FluxPartie> flux = Flux(nom, tailleMax);
    if (!flux) return std::nullopt;
    std::string contenu;
    char tampon[4096];
    for (;;) {
        // A negative count, meaning too big or an archive error, turns the whole part into
        // nothing. A count of zero ends the loop.
        const qint64 lus = flux->read(tampon, sizeof tampon);
        if (lus < 0) return std::nullopt;
        if (lus == 0) break;
        contenu.append(tampon, static_cast<std::size_t>(lus));
    }
    return contenu;
}
