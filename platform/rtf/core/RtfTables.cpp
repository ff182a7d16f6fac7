// Table words: the row definition (cell edges, borders, merges) and the ends of cells and rows.
// Tables inside tables are shown flat inside their outer cell.
#include "platform/rtf/core/RtfParser.h"

#include <algorithm>

namespace lumo::rtf::detail {

bool Parser::TableWord(const Token &t, const KwEntry &e, State &s)
{
    const int p = t.param;
    switch (e.kw) {
    case Kw::Trowd:
        m_row = RowDefinition{};
        // Drops a merge kind left over from words before this row, which would otherwise go to its
        // first cell.
        m_nextCellMerge = CellMerge::None;
        return true;
    case Kw::Cellx:
        // Both vectors grow together, so merges[i] describes the cell whose right edge is
        // cellRights[i]. From the 64th edge on, further ones are dropped and the first 63 stay.
        if (m_row.cellRights.size() < 63) {
            m_row.cellRights.push_back(std::clamp(p, -kMaxTwips, 4 * kMaxTwips));
            m_row.merges.push_back(m_nextCellMerge);
        }
        m_nextCellMerge = CellMerge::None;
        // The sink gets the row as read so far: three \cellx words send it one, then two, then
        // three edges.
        m_sink.SetRowDefinition(m_row);
        return true;
    case Kw::TrLeft: m_row.rowLeft = std::clamp(p, -kMaxTwips, kMaxTwips); return true;
    case Kw::CellBorder: m_row.borders = true; return true;
    case Kw::MergeFirst: m_nextCellMerge = CellMerge::First; return true;
    case Kw::MergeNext: m_nextCellMerge = CellMerge::Next; return true;
    case Kw::VMergeFirst: m_nextCellMerge = CellMerge::VFirst; return true;
    case Kw::VMergeNext: m_nextCellMerge = CellMerge::VNext; return true;
    case Kw::Cell:
        if (s.dest == Dest::Body)
            EndCell();
        return true;
    case Kw::Row:
        if (s.dest == Dest::Body) {
            // Text still held in the pending run belongs to this row, so it has to go out before
            // the row ends.
            FlushRun();
            m_sink.EndRow();
        }
        return true;
    case Kw::NestCell:
    case Kw::NestRow:
        if (s.dest == Dest::Body)
            EndParagraph();
        return true;
    default: return false;
    }
}

}  // namespace lumo::rtf::detail
