#pragma once
// A zip archive written front to back onto any device (a QSaveFile for all-or-nothing output):
// local headers and data as entries are added, the central directory at Finish. Entries are
// deflated with zlib, or stored when deflating would not make them smaller. No zip64: an
// archive stays below 4 GiB and 65,535 entries, which Add and Finish check.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

class QIODevice;

namespace lumo::exporter {

class ZipWriter {
public:
    // modified: the time every entry carries (local time, as zip keeps it).
    explicit ZipWriter(QIODevice &out, const QDateTime &modified = QDateTime::currentDateTime());

    // A file's checksum and its deflated bytes (empty when it is better stored), worked out
    // apart from the writing so that many files can be prepared at once.
    struct Prepared {
        quint32 crc = 0;
        QByteArray deflated;
    };
    static Prepared Prepare(const QString &name, const QByteArray &data);

    // Adds a file under name (a relative path with "/", ASCII). False, with Error() set, when the
    // device refuses the bytes or the archive would outgrow the format.
    bool Add(const QString &name, const QByteArray &data) { return Add(name, data, Prepare(name, data)); }
    bool Add(const QString &name, const QByteArray &data, const Prepared &prepared);
    // Writes the central directory. False, with Error() set, on a write failure.
    bool Finish();

    const QString &Error() const { return m_error; }
    qint64 BytesWritten() const { return m_offset; }

private:
    struct Entry {
        QByteArray name;
        quint32 crc = 0;
        quint32 compressedSize = 0;
        quint32 size = 0;
        quint16 method = 0;
        quint32 offset = 0;
    };
    bool Write(const QByteArray &bytes);
    void PutEntryFields(QByteArray &b, const Entry &e) const;

    QIODevice &m_out;
    quint16 m_dosTime = 0;
    quint16 m_dosDate = 0;
    qint64 m_offset = 0;
    std::vector<Entry> m_entries;
    QString m_error;
};

// Raw deflate (no zlib header), as zip entries hold it; empty on failure.
QByteArray Deflate(const QByteArray &data);

}  // namespace lumo::exporter
