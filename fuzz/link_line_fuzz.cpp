// Fuzzes the parser of one line of a course's link file.
#include "platform/text/Text.h"
#include "player/core/LinkFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    lumo::text::TextStream lines(
        lumo::text::DecodeText(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))));
    while (!lines.AtEnd()) {
        const QString line = lines.ReadLine();
        const auto link = lumo::core::ParseLinkLine(line);
        // A parsed link gives back its line, split at the first " <".
        if (link
            && (link->text + QStringLiteral(" <") + link->target != line || link->text.contains(QStringLiteral(" <"))))
            std::abort();
        if (!link && !line.isEmpty() && line.contains(QStringLiteral(" <")))
            std::abort();
    }
    return 0;
}
