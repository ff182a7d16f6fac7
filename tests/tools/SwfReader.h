// Reads a Flash movie far enough to check it: the header, the tags, and the fscommands that its
// ActionScript 1 frames and buttons send. Compressed ("CWS") movies are inflated first.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtEndian>

namespace lumo::test {

struct SwfTag {
    unsigned code = 0;
    QByteArray body;
};

struct Swf {
    bool valid = false;
    bool compressed = false;
    int version = 0;
    int width = 0, height = 0;  // stage, pixels
    unsigned frameCount = 0;
    QList<SwfTag> tags;
    QByteArray data;  // the whole movie, inflated

    int Count(unsigned code) const
    {
        int n = 0;
        for (const SwfTag &t : tags)
            n += t.code == code;
        return n;
    }
    // The ShowFrame tags: the frames the timeline really has.
    int Frames() const { return Count(1); }
};

namespace swfdetail {

inline unsigned U16(const QByteArray &b, qsizetype at) { return quint8(b[at]) | (quint8(b[at + 1]) << 8); }
inline quint32 U32(const QByteArray &b, qsizetype at) { return U16(b, at) | (quint32(U16(b, at + 2)) << 16); }

// A RECT's fields at byte `at`; returns its size in bytes.
inline int Rect(const QByteArray &b, qsizetype at, int v[4])
{
    const int n = quint8(b[at]) >> 3;
    int bit = 5;
    for (int f = 0; f < 4; ++f) {
        qint64 value = 0;
        for (int i = 0; i < n; ++i, ++bit)
            value = (value << 1) | ((quint8(b[at + bit / 8]) >> (7 - bit % 8)) & 1);
        if (n && (value >> (n - 1)) & 1)
            value -= qint64(1) << n;
        v[f] = int(value);
    }
    return (5 + 4 * n + 7) / 8;
}

}  // namespace swfdetail

inline Swf ReadSwf(const QByteArray &file)
{
    using namespace swfdetail;
    Swf swf;
    if (file.size() < 8 || (file.left(3) != "FWS" && file.left(3) != "CWS"))
        return swf;
    swf.version = quint8(file[3]);
    swf.compressed = file[0] == 'C';
    const quint32 length = U32(file, 4);
    if (swf.compressed) {
        QByteArray z(4, '\0');
        qToBigEndian<quint32>(length - 8, z.data());
        swf.data = file.left(8) + qUncompress(z + file.mid(8));
    } else {
        swf.data = file;
    }
    const QByteArray &b = swf.data;
    if (quint32(b.size()) != length || b.size() < 13)
        return swf;
    int r[4];
    qsizetype at = 8 + Rect(b, 8, r);
    swf.width = (r[1] - r[0]) / 20;
    swf.height = (r[3] - r[2]) / 20;
    swf.frameCount = U16(b, at + 2);
    at += 4;
    while (at + 2 <= b.size()) {
        const unsigned head = U16(b, at);
        at += 2;
        quint32 len = head & 0x3f;
        if (len == 0x3f) {
            if (at + 4 > b.size())
                return swf;
            len = U32(b, at);
            at += 4;
        }
        if (at + qsizetype(len) > b.size())
            return swf;
        if ((head >> 6) == 0) {
            swf.valid = true;  // the end tag
            return swf;
        }
        swf.tags.append({head >> 6, b.mid(at, len)});
        at += len;
    }
    return swf;
}

// The getURL("FSCommand:...") actions of an action list, as "command argument"; stop() as "stop".
inline QStringList ActionCommands(const QByteArray &actions, qsizetype at = 0)
{
    using namespace swfdetail;
    QStringList found;
    while (at < actions.size() && quint8(actions[at]) != 0) {
        const quint8 code = quint8(actions[at]);
        const unsigned len = code >= 0x80 ? U16(actions, at + 1) : 0;
        if (code == 0x83) {
            const QList<QByteArray> parts = actions.mid(at + 3, len).split('\0');
            const QString url = QString::fromUtf8(parts.value(0));
            if (url.startsWith(QLatin1String("FSCommand:"), Qt::CaseInsensitive))
                found << url.mid(10) + u' ' + QString::fromUtf8(parts.value(1));
        } else if (code == 0x07) {
            found << QStringLiteral("stop");
        }
        at += 1 + (code >= 0x80 ? 2 + len : 0);
    }
    return found;
}

// The commands of the frames' DoAction tags, frame by frame (one entry per ShowFrame).
inline QList<QStringList> FrameCommands(const Swf &swf)
{
    QList<QStringList> frames{{}};
    for (const SwfTag &t : swf.tags) {
        if (t.code == 12)
            frames.last() << ActionCommands(t.body);
        else if (t.code == 1)
            frames.append(QStringList());
    }
    frames.removeLast();  // nothing follows the last ShowFrame
    return frames;
}

// The commands that DefineButton2 buttons send when clicked, button by button.
inline QStringList ButtonCommands(const Swf &swf)
{
    using namespace swfdetail;
    QStringList found;
    for (const SwfTag &t : swf.tags) {
        if (t.code != 34 || t.body.size() < 5)
            continue;
        const unsigned offset = U16(t.body, 3);
        if (offset == 0)
            continue;
        qsizetype at = 3 + offset;
        while (at + 4 <= t.body.size()) {
            const unsigned size = U16(t.body, at);
            found << ActionCommands(t.body, at + 4);
            if (size == 0)
                break;
            at += size;
        }
    }
    return found;
}

}  // namespace lumo::test
