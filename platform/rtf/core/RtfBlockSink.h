#pragma once
// The one place that decides how RTF's paragraphs, cells and rows become blocks and tables:
// when a paragraph starts a new block, when a table opens, grows a row or a column, closes or
// goes on in a new table, and which cells merge. A document and the plain text follow the same
// decisions; each supplies only the primitives that carry them out.
#include "platform/rtf/core/RtfSink.h"

#include <string>
#include <string_view>
#include <vector>

namespace lumo::rtf {

class BlockSink : public Sink {
public:
    void Text(const std::u16string &text, const CharProps &ch, bool inTable) final;
    void Picture(PictureData picture, const CharProps &ch, bool inTable) final;
    void EndParagraph(const ParaProps &pa, const CharProps &ch, bool inTable) final;
    void EndCell(const ParaProps &pa) final;
    void EndRow() final;
    void SetRowDefinition(const RowDefinition &row) final;
    void Finish(const ParaProps &pa) final;

    int Tables() const { return m_tableCount; }

    static constexpr int kMaxColumns = 63;  // Word's own limit for a table row
    // A document's table rebuilds its cell grid after each added row, so one huge table costs
    // time by the square of its rows: longer tables go on in a new table of the same columns.
    static constexpr int kMaxRowsPerTable = 300;

protected:
    bool BlockHasContent() const { return m_blockHasContent; }
    const RowDefinition &Row() const { return m_rowDef; }

    virtual void InsertBlock() = 0;  // a new paragraph at the insertion point
    virtual void InsertText(const std::u16string &text, const CharProps &ch) = 0;
    virtual void InsertPlain(std::u16string_view text) = 0;  // text in the format already there
    virtual void InsertPicture(PictureData picture, const CharProps &ch) = 0;
    // The ended paragraph's format; emptyChars is the character format of a paragraph with no
    // content (which keeps its height), else nullptr.
    virtual void SetBlockFormat(const ParaProps &pa, const CharProps *emptyChars) { (void)pa, (void)emptyChars; }
    virtual void OpenTable(int columns) = 0;  // one row; the insertion point in its first cell
    virtual void CloseTable() = 0;            // the insertion point after the table
    virtual void AppendRow() = 0;
    virtual void AppendColumn() = 0;
    virtual void MoveToCell(int row, int column, bool atEnd) = 0;
    virtual void MergeCells(int row, int column, int rows, int columns) = 0;

private:
    void PrepareTable(bool inTable);
    void Prepare(bool inTable);
    void Open();
    void Close();
    void MergeRow();

    bool m_blockPending = false;  // a paragraph ended; the next content starts a new block
    bool m_blockHasContent = false;
    bool m_tableOpen = false;
    int m_row = 0;
    int m_cell = 0;
    int m_columns = 0;
    bool m_rowEnded = false;
    int m_tableCount = 0;
    RowDefinition m_rowDef;
    std::vector<int> m_vmergeStart;  // per column: row where a vertical merge began, or -1
};

}  // namespace lumo::rtf
