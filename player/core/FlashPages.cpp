/*
 * Tells whether a page, or one the learner can reach from it, has Flash media in its companion
 * file. FlashPageAhead joins the checks: the neighbours first, then the topic pages and the link
 * target, ending at the first hit. A companion is opened and parsed again for each test, as no
 * result is kept.
 */
#include "player/core/FlashPages.h"

#include "platform/files/TextFiles.h"
#include "player/core/CompanionFile.h"
#include "player/core/ContentIndex.h"
#include "player/core/CourseScan.h"

#include <algorithm>

namespace lumo::core {

namespace {
bool Has(const QString &name, const char *code) { return name.contains(QLatin1String(code), Qt::CaseInsensitive); }
}  // namespace

bool IsFlashPage(const ContentIndex &index, int page)
{
    const QString file = ModuleInfo::PageFileName(index, page);
    if (file.isEmpty())
        return false;
    auto stream =
        files::OpenTextForReading(index.listing.Folder(), QStringLiteral("\\") + ModuleInfo::CompanionNameOf(file));
    if (!stream)
        return false;
    const CompanionFile companion = ParseCompanionFile(stream->Content(), CompanionTitleLines(file));
    return std::any_of(companion.media.begin(), companion.media.end(), [](const MediaEntry &m) {
        return m.kind == MediaEntry::Kind::Flash && !m.file.trimmed().isEmpty();
    });
}

bool FlashPageNear(const ContentIndex &index, int page, int pageCount)
{
    if (page < 1 || page > pageCount)
        return false;
    if (IsFlashPage(index, page) || (page < pageCount && IsFlashPage(index, page + 1)))
        return true;
    // Previous skips back over test pages to a content page (or page 1).
    int previous = page - 1;
    // From page 7, with test pages at 5 and 6 and a PGE page at 4, this stops at 4. From page 1 it
    // starts at 0, which the check below rejects.
    while (previous > 1) {
        const QString file = ModuleInfo::PageFileName(index, previous);
        if (Has(file, "PGE") || Has(file, "MOD") || Has(file, "TOP"))
            break;
        --previous;
    }
    return previous >= 1 && IsFlashPage(index, previous);
}

int LinkTargetPage(const ContentIndex &index, const QString &target)
{
    // Page links are numbers; anything else opens a document, an address or the repository.
    bool number = false;
    target.trimmed().toDouble(&number);
    if (!number || target.contains(u'.'))
        return 0;
    bool ok = false;
    // The module part of a link is one below the number used in file names: "00010012" means
    // module 2 and makes the key "00020012".
    const int module = target.left(4).toInt(&ok) + 1;
    const QString topic = target.mid(4, 4);
    if (!ok || target.size() < 8 || topic.contains(u'*') || topic.contains(u'?'))
        return 0;
    const QString key = PadPageNumber(module) + topic;
    // Module part 9999 becomes 10000, for which PadPageNumber gives empty text, leaving a key of
    // four characters.
    if (key.size() != 8)
        return 0;
    // With no match the name is empty, toInt fails and the result is 0.
    const int page = index.listing.FindFirst(QStringLiteral("????") + key + QStringLiteral("*.rtf")).left(4).toInt(&ok);
    return ok ? page : 0;
}

bool FlashPageAhead(const ContentIndex &index, int page, int pageCount, const JumpsAhead &jumps)
{
    if (FlashPageNear(index, page, pageCount))
        return true;
    if (std::any_of(jumps.topicPages.begin(), jumps.topicPages.end(), [&](int p) { return IsFlashPage(index, p); }))
        return true;
    return !jumps.linkTarget.isEmpty() && IsFlashPage(index, LinkTargetPage(index, jumps.linkTarget));
}

}  // namespace lumo::core
