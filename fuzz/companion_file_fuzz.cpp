// Fuzzes the page companion file reader: any bytes, read as the player decodes text files.
#include "platform/text/Text.h"
#include "player/core/CompanionFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the page kind (title lines 0, 1 or 2).
    const int titleLines = data[0] % 3;
    const QString text = lumo::text::DecodeText(QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));
    const lumo::CompanionFile f = lumo::ParseCompanionFile(text, titleLines);
    for (const lumo::MediaEntry &e : f.media) {
        if (e.kind == lumo::MediaEntry::Kind::Picture && (e.holder < 0 || e.holder > 7))
            std::abort();
        if (e.kind != lumo::MediaEntry::Kind::Picture && e.holder != -1)
            std::abort();
    }
    if (titleLines == 0 && (!f.title.isEmpty() || !f.topicTitle.isEmpty()))
        std::abort();
    return 0;
}
