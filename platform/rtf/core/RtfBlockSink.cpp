/*
 * Turns a stream of text, pictures and paragraph, cell and row ends into calls that build blocks
 * and tables. Ends are mostly recorded rather than acted on: a paragraph end sets m_blockPending
 * and a row end sets m_rowEnded, and the new block or row is made only when more content arrives.
 * That way no blank paragraph or row trails the last one. Content passes through Prepare, which
 * first opens, closes or extends the table and then inserts a block still due.
 */
#include "platform/rtf/core/RtfBlockSink.h"

#include <algorithm>

namespace lumo::rtf {

void BlockSink::SetRowDefinition(const RowDefinition &row)
{
    m_rowDef = row;
    if (m_rowDef.cellRights.size() > kMaxColumns)
        m_rowDef.cellRights.resize(kMaxColumns);
}

void BlockSink::Open()
{
    if (m_blockPending) {
        InsertBlock();
        m_blockPending = false;
    }
    // A row without cell edges still gets one column, so there is a cell to write in.
    m_columns = std::max<int>(1, static_cast<int>(m_rowDef.cellRights.size()));
    OpenTable(m_columns);
    m_tableOpen = true;
    m_row = 0;
    m_cell = 0;
    m_rowEnded = false;
    m_blockHasContent = false;
    ++m_tableCount;
}

void BlockSink::Close()
{
    // Vertical merges still open at the table's end run to its last row.
    for (int c = 0; c < std::min<int>(m_columns, static_cast<int>(m_vmergeStart.size())); ++c) {
        const int start = m_vmergeStart[static_cast<std::size_t>(c)];
        // The last row counts too: a merge begun in row 1 of a table ending at row 3 spans 3 - 1 +
        // 1 = 3 rows.
        if (start >= 0 && m_row > start)
            MergeCells(start, c, m_row - start + 1, 1);
    }
    m_vmergeStart.clear();
    CloseTable();
    m_tableOpen = false;
    m_blockPending = false;
    m_blockHasContent = false;
}

void BlockSink::PrepareTable(bool inTable)
{
    if (inTable && !m_tableOpen) {
        Open();
    } else if (!inTable && m_tableOpen) {
        Close();
    } else if (inTable && m_rowEnded && m_row + 1 >= kMaxRowsPerTable) {
        // The table is full, so the row goes on in a new table built from the current row
        // definition.
        Close();
        Open();
    } else if (inTable && m_rowEnded) {
        AppendRow();
        ++m_row;
        m_cell = 0;
        m_rowEnded = false;
        m_blockPending = false;
        m_blockHasContent = false;
        MoveToCell(m_row, 0, false);
    } else if (inTable && m_cell >= m_columns) {
        // More cells than the row defined: the table grows a column (up to Word's limit, then
        // the further cells share the last one).
        if (m_columns < kMaxColumns) {
            AppendColumn();
            ++m_columns;
            m_cell = m_columns - 1;
            MoveToCell(m_row, m_cell, false);
        } else {
            m_cell = m_columns - 1;
            MoveToCell(m_row, m_cell, true);
            InsertPlain(u"\t");
        }
        m_blockPending = false;
        m_blockHasContent = false;
    }
}

void BlockSink::Prepare(bool inTable)
{
    PrepareTable(inTable);
    if (m_blockPending) {
        InsertBlock();
        m_blockPending = false;
        m_blockHasContent = false;
    }
}

void BlockSink::Text(const std::u16string &text, const CharProps &ch, bool inTable)
{
    if (text.empty())
        return;
    Prepare(inTable);
    InsertText(text, ch);
    m_blockHasContent = true;
}

void BlockSink::Picture(PictureData picture, const CharProps &ch, bool inTable)
{
    Prepare(inTable);
    InsertPicture(std::move(picture), ch);
    m_blockHasContent = true;
}

void BlockSink::EndParagraph(const ParaProps &pa, const CharProps &ch, bool inTable)
{
    // A block still due from the previous paragraph is inserted here, so two ends in a row leave
    // an empty paragraph between them.
    Prepare(inTable);
    SetBlockFormat(pa, m_blockHasContent ? nullptr : &ch);
    m_blockPending = true;
}

void BlockSink::EndCell(const ParaProps &pa)
{
    // Not Prepare: inserting the block still due would leave a blank line at the end of the cell.
    PrepareTable(true);
    if (!m_blockPending)
        SetBlockFormat(pa, nullptr);
    ++m_cell;
    // After the last column the cursor stays put; PrepareTable adds a column only if more content
    // comes before the row ends.
    if (m_cell < m_columns)
        MoveToCell(m_row, m_cell, false);
    m_blockPending = false;
    m_blockHasContent = false;
}

void BlockSink::EndRow()
{
    if (!m_tableOpen)
        return;
    MergeRow();
    m_rowEnded = true;
}

// Joins the cells the row definition marks as merged: runs across the row now, runs down a
// column when they end (or when the table ends).
void BlockSink::MergeRow()
{
    if (m_row == 0)
        m_vmergeStart.assign(static_cast<std::size_t>(kMaxColumns), -1);
    const int defined = std::min<int>(m_columns, static_cast<int>(m_rowDef.merges.size()));
    for (int c = 0; c < defined; ++c) {
        const CellMerge m = m_rowDef.merges[static_cast<std::size_t>(c)];
        int &start = m_vmergeStart[static_cast<std::size_t>(c)];
        // The run ended in the row above: begun in row 1 and found ended at row 4, it covers rows
        // 1 to 3, so 4 - 1 = 3 rows.
        if (m != CellMerge::VNext && start >= 0) {
            if (m_row - 1 > start)
                MergeCells(start, c, m_row - start, 1);
            start = -1;
        }
        if (m == CellMerge::VFirst)
            start = m_row;
        if (m == CellMerge::First) {
            int n = 1;
            while (c + n < defined && m_rowDef.merges[static_cast<std::size_t>(c + n)] == CellMerge::Next)
                ++n;
            if (n > 1)
                MergeCells(m_row, c, 1, n);
            // Skips the cells just joined: First, Next, Next at column 2 gives n = 3, and the loop
            // goes on at column 5.
            c += n - 1;
        }
    }
}

void BlockSink::Finish(const ParaProps &pa)
{
    if (m_tableOpen) {
        Close();
        return;
    }
    // Text that no paragraph end followed still needs its format.
    if (m_blockHasContent && !m_blockPending)
        SetBlockFormat(pa, nullptr);
}

}  // namespace lumo::rtf
