#pragma once
// Lecture d'une archive zip (classeurs .xlsx et .ods) : présence d'une partie, petite partie lue
// entière, grande partie lue comme un flux dont la taille décompressée est bornée.
#include <QIODevice>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

struct zip;
struct zip_file;

// Une partie de l'archive lue à mesure. Au-delà de `tailleMax` octets décompressés, ou sur une
// erreur de l'archive (données tronquées, somme de contrôle fausse), la lecture échoue ; ce qui a
// été lu jusque-là reste au lecteur, qui doit donc regarder TropGrosse() et EnErreur().
class FluxPartie : public QIODevice {
public:
    FluxPartie(zip_file* fichier, std::size_t tailleMax);
    ~FluxPartie() override;
    FluxPartie(const FluxPartie&) = delete;
    FluxPartie& operator=(const FluxPartie&) = delete;

    bool isSequential() const override { return true; }
    bool atEnd() const override;

    bool TropGrosse() const { return tropGrosse_; }
    bool EnErreur() const { return enErreur_; }

protected:
    qint64 readData(char* donnees, qint64 taille) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file* fichier_;
    std::size_t tailleMax_;
    std::size_t lus_ = 0;
    bool fin_ = false;
    bool tropGrosse_ = false;
    bool enErreur_ = false;
};

class ArchiveZip {
public:
    // Prend le descripteur d'un fichier ordinaire ouvert en lecture : l'archive le ferme, même
    // quand elle ne s'ouvre pas. Rien quand le fichier n'est pas une archive zip lisible (tronquée,
    // incohérente) ; `erreur` reçoit alors la raison en clair, sans chemin.
    static std::unique_ptr<ArchiveZip> Ouvrir(int descripteur, std::string& erreur);
    ~ArchiveZip();
    ArchiveZip(const ArchiveZip&) = delete;
    ArchiveZip& operator=(const ArchiveZip&) = delete;

    // Le nom de partie ne tient pas compte de la casse, comme dans un classeur.
    bool Contient(const std::string& nom) const;
    // Une partie entière quand elle tient en `tailleMax` octets ; rien sinon, ou absente.
    std::optional<std::string> LireEntiere(const std::string& nom, std::size_t tailleMax);
    // Une partie en flux ; rien quand elle est absente ou ne peut être ouverte (chiffrée, méthode
    // de compression inconnue).
    std::unique_ptr<FluxPartie> Flux(const std::string& nom, std::size_t tailleMax);

private:
    explicit ArchiveZip(zip* archive) : archive_(archive) {}
    zip* archive_;
};
