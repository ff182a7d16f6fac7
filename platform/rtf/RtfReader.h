#pragma once
// The RTF reader: turns the bytes of an RTF file into a QTextDocument with its character and
// paragraph formats, lists (as their shown text), tables, pictures and hyperlinks.
//
// The reader never fails: malformed input (unbalanced braces, truncated data, unknown or absurd
// control words) gives the document that could be read. Input without an RTF header is shown
// as plain text, as the rich-text control of the original player did for text files.
#include <QByteArray>
#include <QString>

class QTextDocument;

namespace lumo::rtf {

struct ReadStats {
    bool rtf = false;      // false when the input had no "{\rtf" header and was read as text
    int pictures = 0;      // pictures shown from their data (PNG, JPEG, bitmaps)
    int placeholders = 0;  // pictures of kinds we cannot draw, shown as boxes of their size
    int tables = 0;
    int hyperlinks = 0;
};

// Replaces the document's content with what the RTF bytes hold.
ReadStats ReadRtf(const QByteArray &data, QTextDocument &document);

// Whether the bytes start (after white space) with "{\rtf".
bool LooksLikeRtf(const QByteArray &data);

// The document's text as the player counts character positions: one position per character
// (a picture is U+FFFC), a paragraph break or table cell boundary counts one and reads "\n".
QString PlainText(const QTextDocument &document);

// Convenience: the plain text of RTF bytes.
QString RtfToPlainText(const QByteArray &data);

}  // namespace lumo::rtf
