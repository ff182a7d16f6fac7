#pragma once
// 8-bit text and the text scrambler. Files are read as bytes first (platform/files/TextFiles.h
// opens them); the scrambler (where a file is scrambled) works on those bytes; then the bytes are
// decoded: valid UTF-8 as UTF-8, anything else as Windows-1252.
#include <QByteArray>
#include <QString>
#include <optional>

namespace lumo::text {

// Decodes 8-bit text: valid UTF-8 as UTF-8, anything else as Windows-1252.
QString DecodeText(const QByteArray &bytes);
// Windows-1252 both ways (unmapped characters become "?").
QString FromWindows1252(const QByteArray &bytes);
QByteArray ToWindows1252(const QString &text);

// The player's scrambler: a fixed substitution of byte values that is its own inverse, leaves
// 0 alone and maps no other byte to 0. Printable ASCII all lands in 0x80..0xFF, so nothing
// stays readable.
unsigned char ScrambleByte(unsigned char b);
QByteArray ScrambleText(const QByteArray &bytes);

// A text file opened for reading: its whole content, decoded once.
class TextStream {
public:
    TextStream() = default;
    explicit TextStream(QString content) : m_text(std::move(content)) {}
    bool AtEnd() const { return m_pos >= m_text.size(); }
    const QString &Content() const { return m_text; }
    qsizetype Position() const { return m_pos; }

    // The next line without its end (CR LF, LF or CR), or the empty text at the end.
    QString ReadLine();
    // The next single character, or the empty text at the end.
    QString ReadChar();

private:
    QString m_text;
    qsizetype m_pos = 0;
};

enum class Scrambled { No, Yes };

inline QString ReadTextLine(TextStream &s) { return s.ReadLine(); }
inline QString ReadTextChar(TextStream &s) { return s.ReadChar(); }

}  // namespace lumo::text
