/*
 * Turns 8-bit file bytes into text and back, and hands decoded text out by line or character. A
 * scrambled file goes through ScrambleText before DecodeText, since the substitution works on
 * bytes and not on characters. TextStream's two readers advance one shared position, so their
 * calls can be mixed.
 */
#include "platform/text/Text.h"

#include "platform/text/Windows1252.h"

#include <QStringDecoder>

namespace lumo::text {

QString FromWindows1252(const QByteArray &bytes)
{
    QString out;
    out.resize(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = QChar(Windows1252Char(b));
    }
    return out;
}

QByteArray ToWindows1252(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out.append(static_cast<char>(c));
            continue;
        }
        char found = '?';
        for (int i = 0; i < 32; ++i)
            if (kWindows1252High[i] == c && c != 0) {
                // The index is the byte's offset from 0x80: U+2019 sits at 18 and becomes 0x92.
                found = static_cast<char>(0x80 + i);
                break;
            }
        out.append(found);
    }
    return out;
}

QString DecodeText(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end count as an error, so such bytes are decoded
    // as Windows-1252 throughout.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = utf8.decode(bytes);
    if (!utf8.hasError()) {
        if (s.startsWith(QChar(0xFEFF)))
            s.remove(0, 1);
        return s;
    }
    return FromWindows1252(bytes);
}

unsigned char ScrambleByte(unsigned char b)
{
    // 256 - b pairs 1..255 with each other (128 with itself): self-inverse, 0 stays 0, and
    // no other byte becomes 0. Printable ASCII 32..126 becomes 130..224.
    return b == 0 ? 0 : static_cast<unsigned char>(256 - b);
}

QByteArray ScrambleText(const QByteArray &bytes)
{
    QByteArray out(bytes);
    for (auto &c : out)
        c = static_cast<char>(ScrambleByte(static_cast<unsigned char>(c)));
    return out;
}

QString TextStream::ReadLine()
{
    if (AtEnd())
        return {};
    qsizetype end = m_pos;
    while (end < m_text.size() && m_text[end] != u'\n' && m_text[end] != u'\r')
        ++end;
    QString line = m_text.mid(m_pos, end - m_pos);
    m_pos = end;
    // CR is taken before LF, so CR LF ends one line, not two. A blank line also returns empty
    // text, so only AtEnd() tells the end.
    if (m_pos < m_text.size() && m_text[m_pos] == u'\r')
        ++m_pos;
    if (m_pos < m_text.size() && m_text[m_pos] == u'\n')
        ++m_pos;
    return line;
}

QString TextStream::ReadChar()
{
    if (AtEnd())
        return {};
    return QString(m_text[m_pos++]);
}

}  // namespace lumo::text
