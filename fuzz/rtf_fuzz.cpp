// libFuzzer target for the RTF reader: any bytes give a document, never a crash, a hang or
// unbounded memory. Seed it from the shared corpus (see fuzz/seed-rtf.sh).
#include "platform/rtf/RtfReader.h"
#include "platform/rtf/core/RtfTextSink.h"

#include <QGuiApplication>
#include <QTextDocument>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "qt.gui.imageio*=false");  // broken pictures are expected here
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QTextDocument doc;
    lumo::rtf::ReadRtf(bytes, doc);
    (void)lumo::rtf::PlainText(doc);
    // The text path (lumo-rtf text) reads the same bytes without a document.
    (void)lumo::rtf::RtfToText(std::string_view(reinterpret_cast<const char *>(data), size));
    return 0;
}
