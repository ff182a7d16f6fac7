/*
 * Derives the progress view's rows, scores and percentage from the content index and the progress
 * records, changing neither. A module meets its record through ModuleName of its number, and a
 * topic counts as visited when an entry of that record starts with its number. The jumps resolve
 * the row first and only then drive the host: return point, module, page. ModulePointer stands
 * apart and keeps the last row accepted.
 */
#include "player/assessment/ProgressView.h"

#include "player/assessment/TestEngine.h"

namespace lumo::assessment {

using namespace core;

namespace ModuleInfo {

using core::ModuleInfo::LeadingNumber;
using core::ModuleInfo::ModuleName;
using core::ModuleInfo::TopicFirstPage;

namespace {

const ModuleEntry *ModuleAtRow(const ContentIndex &content, int row)
{
    // moduleUpper is the last valid index, not a count; the size check covers a table shorter than
    // it claims.
    if (row < 0 || row > content.moduleUpper || row >= static_cast<int>(content.modules.size()))
        return nullptr;
    return &content.modules[static_cast<size_t>(row)];
}

}  // namespace

const ProgressRecord *FindProgressRecord(const ProgressState &progress, const QString &moduleName)
{
    if (moduleName.isEmpty())
        return nullptr;
    // With duplicate names the first record wins. The result points into progress.records, so it
    // must not outlive a change to that list.
    for (const ProgressRecord &r : progress.records)
        if (r.name.compare(moduleName, Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

bool IsTopicVisited(const ProgressRecord &record, int topicNumber)
{
    for (const QString &t : record.topics) {
        // The empty entry of a record without visits names no topic.
        if (!t.trimmed().isEmpty() && LeadingNumber(t) == topicNumber)
            return true;
    }
    return false;
}

std::vector<ProgressRow> ModuleRows(const ContentIndex &content, const ProgressState &progress)
{
    std::vector<ProgressRow> rows;
    // No module is skipped, so a row's position is the index TopicRows and the jumps expect.
    for (int i = 0; i <= content.moduleUpper && i < static_cast<int>(content.modules.size()); ++i) {
        const ModuleEntry &m = content.modules[static_cast<size_t>(i)];
        rows.push_back({m.title, FindProgressRecord(progress, ModuleName(m.number)) != nullptr});
    }
    return rows;
}

std::vector<ProgressRow> TopicRows(const ContentIndex &content, const ProgressState &progress, int row)
{
    std::vector<ProgressRow> rows;
    const ModuleEntry *m = ModuleAtRow(content, row);
    if (!m)
        return rows;
    const ProgressRecord *r = FindProgressRecord(progress, ModuleName(m->number));
    for (const TopicEntry &t : m->topics)
        rows.push_back({t.title, r && IsTopicVisited(*r, t.number)});
    return rows;
}

ModuleScores ScoresOfModule(const ContentIndex &content, const ProgressState &progress, int row, const QString &ofText)
{
    const QString none = QStringLiteral("--");
    const ModuleEntry *m = ModuleAtRow(content, row);
    const ProgressRecord *r = m ? FindProgressRecord(progress, ModuleName(m->number)) : nullptr;
    if (!r || LeadingNumber(r->taken) <= 0)
        return {none, none};
    return {QFileParser::ScoreText(r->highestTest, ofText), QFileParser::ScoreText(r->currentTest, ofText)};
}

int RoundedPercent(int v, int n)
{
    if (n <= 0)
        return 0;
    // Widened before multiplying, so that v * 100 cannot overflow an int.
    const long long num = static_cast<long long>(v) * 100;
    long long q = num / n;
    // Doubling the rest compares it with one half without fractions: 1 of 8 gives 12 rest 4, a
    // tie, and the even 12 stays; 3 of 8 gives 37 rest 4, and the odd 37 becomes 38.
    const long long twiceRest = (num % n) * 2;
    if (twiceRest > n || (twiceRest == n && q % 2 != 0))
        ++q;
    return static_cast<int>(q);
}

std::int16_t OverallProgressPercent(const ContentIndex &content, const ProgressState &progress)
{
    int n = 0, v = 0;
    // Topics are pooled over the course, not averaged per module: 1 of 1 and 0 of 3 make 25, not
    // 50.
    for (int i = 0; i <= content.moduleUpper && i < static_cast<int>(content.modules.size()); ++i) {
        const ModuleEntry &m = content.modules[static_cast<size_t>(i)];
        const ProgressRecord *r = FindProgressRecord(progress, ModuleName(m.number));
        for (const TopicEntry &t : m.topics) {
            ++n;
            if (r && IsTopicVisited(*r, t.number))
                ++v;
        }
    }
    return static_cast<std::int16_t>(std::min(100, RoundedPercent(v, n)));
}

void JumpToModule(const ContentIndex &content, int row, ProgressJumpHost &host)
{
    const ModuleEntry *m = ModuleAtRow(content, row);
    if (!m)
        return;
    host.SetReturnPoint();
    host.MakeModuleCurrent(ModuleName(m->number));
    host.GoToPage(m->firstPage);
}

bool JumpToTopic(const ContentIndex &content, int moduleRow, int topicRow, ProgressJumpHost &host)
{
    const ModuleEntry *m = ModuleAtRow(content, moduleRow);
    if (!m || topicRow < 0 || topicRow >= static_cast<int>(m->topics.size()))
        return false;
    // The page is checked before the host is touched, so a refused jump leaves the return point
    // alone.
    const int page = TopicFirstPage(content, m->number, m->topics[static_cast<size_t>(topicRow)].number);
    if (page < 1)
        return false;
    host.SetReturnPoint();
    host.MakeModuleCurrent(ModuleName(m->number));
    host.GoToPage(page);
    return true;
}

}  // namespace ModuleInfo

int ModulePointer::RowAt(int firstVisibleRow, int y, int rowHeight, int rowCount)
{
    // Division truncates towards zero, so without the y check -5 / 20 would name the first visible
    // row.
    if (rowHeight <= 0 || y < 0)
        return -1;
    // The row whose band holds the point; a point below the last row names no row.
    const int r = firstVisibleRow + y / rowHeight;
    return r < rowCount ? r : -1;
}

bool ModulePointer::Point(int r, int rowCount)
{
    // A refused row leaves the old one in place; pointing at that same row again succeeds only
    // after Reset.
    if (r == m_hoveredRow || r < 0 || r >= rowCount)
        return false;
    m_hoveredRow = r;
    return true;
}

}  // namespace lumo::assessment
