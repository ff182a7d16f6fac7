// Fuzzes the page companion file reader: any bytes, read as the player decodes text files,
// and the bounding of what it places to the page area.
#include "platform/text/Text.h"
#include "player/core/CompanionFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the page kind (title lines 0, 1 or 2).
    const int titleLines = data[0] % 3;
    const QString text =
        lumo::text::DecodeText(QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));
    const lumo::core::CompanionFile f = lumo::core::ParseCompanionFile(text, titleLines);
    for (const lumo::core::MediaEntry &e : f.media) {
        if (e.kind == lumo::core::MediaEntry::Kind::Picture && (e.holder < 0 || e.holder > 7))
            std::abort();
        if (e.kind != lumo::core::MediaEntry::Kind::Picture && e.holder != -1)
            std::abort();
    }
    if (titleLines == 0 && (!f.title.isEmpty() || !f.topicTitle.isEmpty()))
        std::abort();
    // Whatever the numbers, a moved entry ends up inside the window: a frame never takes it over.
    namespace area = lumo::core::PageArea;
    const std::vector<lumo::core::MediaEntry> placed = lumo::core::BoundToPageArea(f.media);
    for (const lumo::core::MediaEntry &e : placed) {
        const qint64 left = e.left.value_or(0), top = e.top.value_or(0);
        if (e.kind == lumo::core::MediaEntry::Kind::Director
            && (left < 0 || top < 0 || e.width < 0 || e.height < 0 || left + e.width > area::kWindowWidth
                || top + e.height > area::kWindowHeight))
            std::abort();
        if (e.kind == lumo::core::MediaEntry::Kind::Picture
            && (left < 0 || top < 0 || left >= area::kWindowWidth || top >= area::kWindowHeight))
            std::abort();
    }
    return 0;
}
