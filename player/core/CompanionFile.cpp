/*
 * Reads a page's companion text into media entries, and separately corrects entries whose numbers
 * would put them outside the window. ParseCompanionFile keeps the numbers as read and takes the
 * count of title lines that CompanionTitleLines derives from the page's file name. BoundToPageArea
 * works on a copy of the list, with 64-bit sums so that very large numbers cannot overflow.
 */
#include "player/core/CompanionFile.h"

#include "platform/text/Text.h"
#include "player/core/ContentIndex.h"

#include <algorithm>

namespace lumo::core {
namespace {

std::optional<int> numberLine(const QString &line)
{
    // An empty line stays distinct from a written 0, which the Flash and Picture checks in
    // BoundToPageArea rely on.
    if (line.trimmed().isEmpty())
        return std::nullopt;
    return ModuleInfo::LeadingNumber(line);
}

// A holder number line: digits only (blanks around them allowed).
std::optional<int> holderNumber(const QString &line)
{
    // toInt refuses "3a" but accepts a sign: "-1" comes back as a number, and the caller's check
    // for 0 to 7 turns it away.
    bool ok = false;
    const int n = line.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

// The value nearest to v within [low, high] (high wins when the range is empty).
qint64 clampTo(qint64 v, qint64 low, qint64 high) { return high < low ? high : std::clamp(v, low, high); }

}  // namespace

std::vector<MediaEntry> BoundToPageArea(const std::vector<MediaEntry> &media, QStringList *bounded)
{
    using namespace PageArea;
    std::vector<MediaEntry> out = media;
    for (MediaEntry &m : out) {
        bool moved = false;
        switch (m.kind) {
        case MediaEntry::Kind::Director: {
            const qint64 l = m.left.value_or(0), t = m.top.value_or(0), w = m.width, h = m.height;
            if (l < 0 || t < 0 || w < 0 || h < 0 || w > kWidth || h > kHeight || l + w > kWindowWidth
                || t + h > kWindowHeight) {
                // The size is cut first, because the limits for left and top depend on it. A movie
                // at left 14000 and 3000 wide reaches 17000, beyond 15360: the width stays, and
                // left becomes 15120 - 3000 = 12120.
                m.width = int(clampTo(w, 0, kWidth));
                m.height = int(clampTo(h, 0, kHeight));
                m.left = int(clampTo(l, kLeft, kRight - m.width));
                m.top = int(clampTo(t, kTop, kBottom - m.height));
                moved = true;
            }
            break;
        }
        case MediaEntry::Kind::Flash: {
            // Only written positions are checked; an empty line takes the page display's default.
            const auto fit = [&](std::optional<int> &v, int offset, int window, int low, int high) {
                if (!v)
                    return;
                // The check is made on the place as displayed, offset included, and the offset is
                // taken off again. A written left of 16000 shows at 16060, is brought to 4020 and
                // stored as 3960.
                const qint64 at = qint64(*v) + offset;
                if (at < 0 || at > window) {
                    v = int(clampTo(at, low, high) - offset);
                    moved = true;
                }
            };
            fit(m.left, kFlashOffsetLeft, kWindowWidth, kLeft, kRight - kFlashWidth);
            fit(m.top, kFlashOffsetTop, kWindowHeight, kTop, kBottom - kFlashHeight);
            break;
        }
        case MediaEntry::Kind::Picture: {
            // Only the corner can be checked, since a picture's entry has no size; a left of 20000
            // becomes 15119.
            const auto fit = [&](std::optional<int> &v, int window, int low, int high) {
                if (v && (*v < 0 || *v >= window)) {
                    v = int(clampTo(*v, low, high));
                    moved = true;
                }
            };
            fit(m.left, kWindowWidth, kLeft, kRight - 1);
            fit(m.top, kWindowHeight, kTop, kBottom - 1);
            break;
        }
        }
        if (moved && bounded)
            *bounded << m.file;
    }
    return out;
}

int CompanionTitleLines(const QString &pageFileName)
{
    // MOD is tested first, so a name with both gives 2.
    if (pageFileName.contains(QLatin1String("MOD"), Qt::CaseInsensitive))
        return 2;
    if (pageFileName.contains(QLatin1String("TOP"), Qt::CaseInsensitive))
        return 1;
    return 0;
}

CompanionFile ParseCompanionFile(const QString &content, int titleLines)
{
    CompanionFile out;
    text::TextStream in(content);
    if (titleLines >= 1)
        out.title = in.ReadLine();
    if (titleLines >= 2)
        out.topicTitle = in.ReadLine();
    if (in.AtEnd())
        return out;
    QString first = in.ReadLine();
    if (first.isEmpty())
        return out;
    for (;;) {
        if (!first.isEmpty()) {
            MediaEntry e;
            e.file = first;
            if (first.contains(QLatin1String(".dcr"))) {
                e.kind = MediaEntry::Kind::Director;
                // Each ReadLine uses up a line, so these calls must keep the file's order: left,
                // top, width, height.
                e.left = numberLine(in.ReadLine());
                e.top = numberLine(in.ReadLine());
                e.width = numberLine(in.ReadLine()).value_or(0);
                e.height = numberLine(in.ReadLine()).value_or(0);
                out.media.push_back(e);
            } else if (first.contains(QLatin1String(".swf"))) {
                e.kind = MediaEntry::Kind::Flash;
                e.left = numberLine(in.ReadLine());
                e.top = numberLine(in.ReadLine());
                out.media.push_back(e);
            } else {
                e.kind = MediaEntry::Kind::Picture;
                e.file = in.ReadLine();
                e.left = numberLine(in.ReadLine());
                e.top = numberLine(in.ReadLine());
                // The holder is judged only after all four lines are read, so a rejected entry
                // does not leave lines to be taken for the next one.
                const auto holder = holderNumber(first);
                if (holder && *holder >= 0 && *holder <= 7) {
                    e.holder = *holder;
                    out.media.push_back(e);
                } else {
                    out.rejected << first;
                }
            }
        }
        if (in.AtEnd())
            break;
        first = in.ReadLine();
    }
    return out;
}

}  // namespace lumo::core
