#pragma once
// The logic of the progress view (the Status window): which modules and topics count as
// visited, the course-wide percentage, the scores of a module, the row under the pointer and
// the jump a double-click makes. Plain C++ over the content index and the progress list; the
// window only turns these into grid rows and texts.
#include "player/assessment/ProgressJumpHost.h"
#include "player/core/ContentIndex.h"
#include "player/core/ProgressStore.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace lumo::assessment {

// One row of a grid: its text and whether it is drawn as visited.
struct ProgressRow {
    QString title;
    bool visited = false;
};

// The best and the latest score of a module ("7 of 10"), or "--" in both.
struct ModuleScores {
    QString best;
    QString latest;
};

namespace ModuleInfo {

// The progress record named after the module, or nullptr.
const core::ProgressRecord *FindProgressRecord(const core::ProgressState &progress, const QString &moduleName);
// Whether the record lists the topic number among its visited topics.
bool IsTopicVisited(const core::ProgressRecord &record, int topicNumber);

// One row per module in course order; visited when the module has a progress record.
std::vector<ProgressRow> ModuleRows(const core::ContentIndex &content, const core::ProgressState &progress);
// One row per topic of the module at row r (none outside the table).
std::vector<ProgressRow> TopicRows(const core::ContentIndex &content, const core::ProgressState &progress, int row);
// "taken" above 0: the score texts of "highest test" and "current test"; otherwise "--".
ModuleScores ScoresOfModule(const core::ContentIndex &content, const core::ProgressState &progress, int row,
                            const QString &ofText);
// Visited topics of all modules * 100 / all topics, rounded half to even, at most 100; 0 for a
// course without topics.
std::int16_t OverallProgressPercent(const core::ContentIndex &content, const core::ProgressState &progress);
// v * 100 / n rounded to the nearest whole number, halves to the even one.
int RoundedPercent(int v, int n);

}  // namespace ModuleInfo

// The module row the pointer is over and the one last pointed at.
class ModulePointer {
public:
    // The row under a point y pixels below the grid's top, with the first visible row and the
    // row height; -1 below the last row.
    static int RowAt(int firstVisibleRow, int y, int rowHeight, int rowCount);
    // Points at row r: false (nothing to do) when r is the row already pointed at or lies
    // outside 0 .. rowCount - 1; otherwise the new hovered row.
    bool Point(int r, int rowCount);
    void Reset() { m_hoveredRow = -1; }
    int HoveredRow() const { return m_hoveredRow; }

private:
    int m_hoveredRow = -1;
};

namespace ModuleInfo {
// Double-click on module row r: return point, the module made current, its first page shown.
void JumpToModule(const core::ContentIndex &content, int row, ProgressJumpHost &host);
// Double-click on topic row t of the module at moduleRow: the topic's first page. Ignored
// (false) when no module is pointed at or the topic does not exist.
bool JumpToTopic(const core::ContentIndex &content, int moduleRow, int topicRow, ProgressJumpHost &host);
}  // namespace ModuleInfo

}  // namespace lumo::assessment
