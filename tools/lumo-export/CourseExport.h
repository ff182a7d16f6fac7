#pragma once
// lumo-export's work: one course package of a program folder read the way the player reads it
// (content index, companion files, page texts through the RTF reader, links, question files,
// glossary, repository, interface texts, skin) and written as one SCORM package: a zip with the
// manifest, the web player and the course's data (see FORMAT.md).
#include "Manifest.h"
#include "PackageFiles.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace lumo::exporter {

struct ExportRequest {
    ScormVersion version = ScormVersion::Scorm12;
    QString programFolder;  // must be set
    QString course;         // as the player lists it, or its package folder name
    QString ruffleFolder;   // Ruffle's package; empty: none is found (Flash pages then name their movie)
};

// What reading a course gives: every file of the package but the manifest, and what the
// caller reports.
struct ExportedCourse {
    QString name;             // the course as the player lists it
    PackageFiles files;       // index.html, lumo/..., in zip order
    QJsonObject course;       // the data of lumo/course.js
    int recordMaxLength = 0;  // worst-case suspend_data length
    int recordLimit = 0;
    bool hasFlash = false;
    bool ruffleIncluded = false;
    QStringList warnings;  // files the package names but lacks, and the like
};

// Reads the course and builds the package's files. nullopt, with error set, when the program
// folder or the course cannot be found, or the course's record could not fit the LMS.
std::optional<ExportedCourse> BuildPackage(const ExportRequest &request, QString &error);

// The zip: the manifest first, then every file. Written to a temporary file beside output and
// renamed over it only when complete; false, with error set, when it cannot be written.
bool WritePackage(const ExportedCourse &course, ScormVersion version, const QString &output, QString &error,
                  qint64 *bytes = nullptr);

}  // namespace lumo::exporter
