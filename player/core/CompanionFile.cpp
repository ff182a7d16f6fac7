#include "player/core/CompanionFile.h"

#include "player/core/ContentIndex.h"
#include "platform/text/Text.h"

namespace lumo {
namespace {

std::optional<int> numberLine(const QString &line)
{
    if (line.trimmed().isEmpty())
        return std::nullopt;
    return ModuleInfo::LeadingNumber(line);
}

// A holder number line: digits only (blanks around them allowed).
std::optional<int> holderNumber(const QString &line)
{
    bool ok = false;
    const int n = line.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

} // namespace

int CompanionTitleLines(const QString &pageFileName)
{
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

} // namespace lumo
