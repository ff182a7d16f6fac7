#include "platform/rtf/RtfReader.h"

#include "platform/rtf/RtfDocumentSink.h"
#include "platform/rtf/core/RtfParser.h"
#include "platform/rtf/core/RtfTextSink.h"

#include <QTextCursor>
#include <QTextDocument>

namespace lumo::rtf {

namespace {
std::string_view View(const QByteArray &data)
{
    return std::string_view(data.constData(), static_cast<std::size_t>(data.size()));
}
}  // namespace

bool LooksLikeRtf(const QByteArray &data) { return LooksLikeRtf(View(data)); }

ReadStats ReadRtf(const QByteArray &data, QTextDocument &document)
{
    document.clear();
    document.setUndoRedoEnabled(false);
    if (!LooksLikeRtf(data)) {
        // Not rich text: the bytes are shown as plain text.
        document.setPlainText(QString::fromStdU16String(DecodePlainText(View(data))));
        return ReadStats{};
    }
    // One edit block: the document tells its layout about the changes once, at the end.
    QTextCursor(&document).beginEditBlock();
    DocumentSink sink(document);
    const ParseStats parsed = ParseRtf(View(data), sink);
    QTextCursor(&document).endEditBlock();
    ReadStats stats;
    stats.rtf = true;
    stats.pictures = sink.Pictures();
    stats.placeholders = sink.Placeholders();
    stats.tables = sink.Tables();
    stats.hyperlinks = parsed.hyperlinks;
    return stats;
}

QString PlainText(const QTextDocument &document) { return document.toPlainText(); }

QString RtfToPlainText(const QByteArray &data)
{
    QTextDocument doc;
    ReadRtf(data, doc);
    return PlainText(doc);
}

}  // namespace lumo::rtf
