#pragma once
// Outils des essais des échanges avec un tableur : fichiers d'essai écrits dans un dossier
// temporaire, archives zip faites à la main, classeurs fabriqués par un autre programme
// (openpyxl, odfpy de Debian : /usr/bin/python3, pas celui du PATH).
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>
#include <zip.h>

namespace essai_tableur {

using Parties = std::vector<std::pair<std::string, std::string>>; // nom dans l'archive, contenu

inline void EcrireOctets(const QString& chemin, const std::string& octets) {
    QFile fichier(chemin);
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly | QIODevice::Truncate)) << chemin.toStdString();
    ASSERT_EQ(fichier.write(octets.data(), static_cast<qint64>(octets.size())),
              static_cast<qint64>(octets.size()));
}

inline std::string LireOctets(const QString& chemin) {
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::ReadOnly)) return "<absent>";
    return fichier.readAll().toStdString();
}

// Une archive zip faite des parties données, dans l'ordre, compressées ou non.
inline void EcrireZip(const QString& chemin, const Parties& parties, bool compresser = true) {
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(chemin).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr) << "zip_open " << code;
    for (const auto& [nom, contenu] : parties) {
        zip_source_t* source = zip_source_buffer(archive, contenu.data(), contenu.size(), 0);
        ASSERT_NE(source, nullptr);
        const zip_int64_t index = zip_file_add(archive, nom.c_str(), source, ZIP_FL_OVERWRITE);
        ASSERT_GE(index, 0) << nom;
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 compresser ? ZIP_CM_DEFLATE : ZIP_CM_STORE, compresser ? 9 : 0);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

// Un petit classeur .xlsx : ses parties obligatoires et une feuille donnée, avec ou sans table
// de chaînes partagées.
inline Parties PartiesXlsx(const std::string& feuille, const std::string& chaines = {},
                           const std::string& classeur = {}) {
    Parties parties = {
        {"[Content_Types].xml",
         R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)"},
        {"xl/workbook.xml",
         classeur.empty()
             ? R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="F1" sheetId="1" r:id="rId1"/></sheets></workbook>)"
             : classeur},
        {"xl/_rels/workbook.xml.rels",
         R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/feuille2.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>)"},
        {"xl/worksheets/sheet1.xml", feuille},
    };
    if (!chaines.empty()) parties.push_back({"xl/sharedStrings.xml", chaines});
    return parties;
}

// Le XML d'une feuille dont `lignes` est le contenu de sheetData.
inline std::string FeuilleXlsx(const std::string& lignes) {
    return R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
           lignes + "</sheetData></worksheet>";
}

// Un classeur .ods : mimetype d'abord, non compressé, puis le contenu donné (corps de la
// première balise office:spreadsheet) et, s'il y en a, des réglages.
inline void EcrireOds(const QString& chemin, const std::string& tables, const std::string& reglages = {},
                      const std::string& type = "application/vnd.oasis.opendocument.spreadsheet") {
    const std::string contenu =
        R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0" office:version="1.3"><office:body><office:spreadsheet>)" +
        tables + "</office:spreadsheet></office:body></office:document-content>";
    Parties parties = {{"mimetype", type}, {"content.xml", contenu}};
    if (!reglages.empty()) parties.push_back({"settings.xml", reglages});
    EcrireZip(chemin, parties);
}

// Lance un script Python de Debian avec ses arguments ; rend sa sortie d'erreur quand il échoue.
inline std::string Python(const char* script, const QStringList& arguments) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + arguments);
    if (!python.waitForFinished(120000)) return "python ne finit pas";
    if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        return python.readAllStandardError().toStdString();
    return {};
}

} // namespace essai_tableur
