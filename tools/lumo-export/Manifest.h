#pragma once
// imsmanifest.xml of an exported course: one organisation titled with the course's name, one
// item, one SCO (index.html) whose resource lists every file of the package. SCORM 1.2 (IMS
// content packaging 1.1.2 with the ADL 1.2 extensions) or SCORM 2004 4th edition.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace lumo::exporter {

enum class ScormVersion { Scorm12, Scorm2004 };

// The manifest. files: every file of the package besides the manifest, paths with "/".
QByteArray WriteManifest(ScormVersion version, const QString &courseName, const QStringList &files);

// An XML ID (NCName) made from any text: letters, digits, "_", "-" and "." kept, everything
// else "_", prefixed so that it starts with a letter.
QString XmlIdentifier(const QString &prefix, const QString &text);

}  // namespace lumo::exporter
