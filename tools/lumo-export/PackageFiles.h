#pragma once
// The files of an exported package, in the order they go into the zip, with the safe names the
// exporter gives to course files: lower-case ASCII letters, digits, "-", "_" and "."; a name
// taken already gets "-2", "-3", ... before its extension. One source is stored once.
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <vector>

namespace lumo::exporter {

struct PackageFile {
    QString path;  // inside the zip, "/" separators
    QByteArray data;
};

// A file name made safe for every LMS and file system: accents dropped, other characters "_".
QString SafeFileName(const QString &name);

class PackageFiles {
public:
    // Adds a file at a fixed path (replacing one already there).
    void AddFixed(const QString &path, QByteArray data);
    // Adds a file under folder with a safe form of name and returns its path. source names what
    // was read (a real path): a source added before gives back its first path, not a copy.
    QString AddUnique(const QString &folder, const QString &name, QByteArray data, const QString &source);
    // The path a source was added under, or empty.
    QString PathOf(const QString &source) const { return m_bySource.value(source); }
    // The bytes of the file at path, or nullptr when there is none.
    const QByteArray *DataOf(const QString &path) const;

    const std::vector<PackageFile> &Files() const { return m_files; }
    qint64 TotalBytes() const;

private:
    std::vector<PackageFile> m_files;
    QHash<QString, qsizetype> m_byPath;
    QSet<QString> m_takenLower;
    QHash<QString, QString> m_bySource;
};

}  // namespace lumo::exporter
