/*
 * Writes a zip archive as one forward stream. Prepare works out an entry's checksum and deflated
 * bytes without touching the writer, Add writes a local header followed by the data and remembers
 * the entry, and Finish turns the remembered entries into the central directory and the closing
 * record. m_offset counts the bytes the device has taken and is the source of each entry's offset
 * and of the directory's start, so the archive's bytes have to pass through Write. Finish belongs
 * once, after the last Add; a false result from either leaves bytes already written on the device.
 */
#include "ZipWriter.h"

#include <QIODevice>
#include <zlib.h>

#include <algorithm>
#include <limits>

namespace lumo::exporter {

namespace {

constexpr quint32 kLocalSignature = 0x04034b50;
constexpr quint32 kCentralSignature = 0x02014b50;
constexpr quint32 kEndSignature = 0x06054b50;
constexpr quint16 kVersionNeeded = 20;             // deflate
constexpr quint16 kVersionMadeBy = (3 << 8) | 20;  // Unix, spec 2.0
constexpr quint16 kMethodStored = 0;
constexpr quint16 kMethodDeflated = 8;
constexpr qint64 kLimit = std::numeric_limits<quint32>::max();

// Low byte first whatever the host's byte order: 0x04034b50 goes out as 50 4b 03 04.
void Put16(QByteArray &b, quint16 v)
{
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
}

void Put32(QByteArray &b, quint32 v)
{
    Put16(b, quint16(v & 0xffff));
    Put16(b, quint16(v >> 16));
}

}  // namespace

QByteArray Deflate(const QByteArray &data)
{
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out;
    // deflateBound gives the worst-case size, so one deflate call with Z_FINISH has room to end
    // the stream; a result other than Z_STREAM_END counts as failure.
    out.resize(qsizetype(deflateBound(&z, uLong(data.size()))));
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = deflate(&z, Z_FINISH);
    const qsizetype written = qsizetype(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END)
        return {};
    out.resize(written);
    return out;
}

ZipWriter::ZipWriter(QIODevice &out, const QDateTime &modified) : m_out(out)
{
    // DOS time: two-second steps from 1980 on.
    const QDate d = modified.date();
    const QTime t = modified.time();
    const int year = std::clamp(d.year(), 1980, 2107);
    // Seven bits of year, four of month, five of day: 17 May 2024 gives (44 << 9) | (5 << 5) | 17
    // = 22705. The clamp keeps the year within those seven bits.
    m_dosDate = quint16(((year - 1980) << 9) | (d.month() << 5) | d.day());
    m_dosTime = quint16((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
}

// The fields the local header and the central directory share, from "version needed" to the
// length of the extra field.
void ZipWriter::PutEntryFields(QByteArray &b, const Entry &e) const
{
    Put16(b, kVersionNeeded);
    // Zero promises that the checksum and sizes stand in the header itself, which holds because
    // they are known before the header is written.
    Put16(b, 0);  // flags
    Put16(b, e.method);
    Put16(b, m_dosTime);
    Put16(b, m_dosDate);
    Put32(b, e.crc);
    Put32(b, e.compressedSize);
    Put32(b, e.size);
    Put16(b, quint16(e.name.size()));
    Put16(b, 0);  // extra field
}

bool ZipWriter::Write(const QByteArray &bytes)
{
    if (m_out.write(bytes) != bytes.size()) {
        m_error = m_out.errorString();
        return false;
    }
    m_offset += bytes.size();
    return true;
}

ZipWriter::Prepared ZipWriter::Prepare(const QString &name, const QByteArray &data)
{
    Prepared p;
    p.crc = quint32(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
    // Pictures and archives are compressed already: deflating them costs time and gains nothing.
    static const char *const kPacked[] = {".png", ".jpg", ".jpeg", ".gif", ".zip", ".gz", ".mp3", ".mp4"};
    const bool packed = std::any_of(std::begin(kPacked), std::end(kPacked), [&](const char *ext) {
        return name.endsWith(QLatin1String(ext), Qt::CaseInsensitive);
    });
    if (!packed && !data.isEmpty()) {
        QByteArray deflated = Deflate(data);
        // Empty bytes stand both for a failed deflate and for no gain, and Add then stores the
        // data as it is. Equal size counts as no gain.
        if (!deflated.isEmpty() && deflated.size() < data.size())
            p.deflated = std::move(deflated);
    }
    return p;
}

bool ZipWriter::Add(const QString &name, const QByteArray &data, const Prepared &prepared)
{
    // Checked before anything is written, so a refusal here leaves the device untouched. The count
    // must also fit the 16-bit field in Finish.
    if (m_entries.size() >= 0xffff || data.size() >= kLimit || m_offset >= kLimit) {
        m_error =
            QStringLiteral("the package would grow beyond what a zip file without zip64 holds (4 GiB, 65,535 files)");
        return false;
    }
    Entry e;
    e.name = name.toUtf8();
    e.size = quint32(data.size());
    e.crc = prepared.crc;
    e.offset = quint32(m_offset);
    const bool deflated = !prepared.deflated.isEmpty();
    e.method = deflated ? kMethodDeflated : kMethodStored;
    e.compressedSize = quint32(deflated ? prepared.deflated.size() : data.size());

    QByteArray header;
    Put32(header, kLocalSignature);
    PutEntryFields(header, e);
    header += e.name;
    if (!Write(header) || !Write(deflated ? prepared.deflated : data))
        return false;
    // The entry's own bytes can cross the limit. They are on the device by now, but the entry is
    // not recorded.
    if (m_offset >= kLimit) {
        m_error = QStringLiteral("the package would grow beyond 4 GiB, more than a zip file without zip64 holds");
        return false;
    }
    m_entries.push_back(std::move(e));
    return true;
}

bool ZipWriter::Finish()
{
    const qint64 start = m_offset;
    QByteArray dir;
    for (const Entry &e : m_entries) {
        Put32(dir, kCentralSignature);
        Put16(dir, kVersionMadeBy);
        PutEntryFields(dir, e);
        Put16(dir, 0);                       // comment
        Put16(dir, 0);                       // disk
        Put16(dir, 0);                       // internal attributes
        // The Unix mode sits in the upper 16 bits, and readers take it as such because
        // kVersionMadeBy names Unix.
        Put32(dir, quint32(0100644) << 16);  // a plain file, rw-r--r--
        Put32(dir, e.offset);
        dir += e.name;
    }
    if (start + dir.size() >= kLimit) {
        m_error = QStringLiteral("the package would grow beyond 4 GiB, more than a zip file without zip64 holds");
        return false;
    }
    QByteArray end;
    Put32(end, kEndSignature);
    // A single-disk archive: this disk and the directory's disk are both 0, and the two entry
    // counts are equal.
    Put16(end, 0);
    Put16(end, 0);
    Put16(end, quint16(m_entries.size()));
    Put16(end, quint16(m_entries.size()));
    Put32(end, quint32(dir.size()));
    Put32(end, quint32(start));
    Put16(end, 0);
    return Write(dir) && Write(end);
}

}  // namespace lumo::exporter
