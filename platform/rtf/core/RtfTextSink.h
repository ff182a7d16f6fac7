#pragma once
// The RTF reader's plain-text sink: the text of a page as the player counts it (one position per
// character, a picture is U+FFFC, paragraph breaks and table cell boundaries read "\n"), the same
// text the page's QTextDocument gives, built without a document and without Qt.
#include "platform/rtf/core/RtfBlockSink.h"

#include <string>
#include <string_view>
#include <vector>

namespace lumo::rtf {

class TextSink : public BlockSink {
public:
    const std::u16string &Result() const { return m_out; }

protected:
    void InsertBlock() override;
    void InsertText(const std::u16string &text, const CharProps &ch) override;
    void InsertPlain(std::u16string_view text) override;
    void InsertPicture(PictureData picture, const CharProps &ch) override;
    void OpenTable(int columns) override;
    void CloseTable() override;
    void AppendRow() override;
    void AppendColumn() override;
    void MoveToCell(int row, int column, bool atEnd) override;
    void MergeCells(int row, int column, int rows, int columns) override;

private:
    struct Cell {
        std::u16string text;
        bool covered = false;  // part of a merged cell whose first cell is elsewhere
        int rowSpan = 1, colSpan = 1;
    };
    std::u16string &Target();
    int Columns() const { return m_grid.empty() ? 0 : static_cast<int>(m_grid.front().size()); }

    std::u16string m_out;
    std::vector<std::vector<Cell>> m_grid;   // the open table's cells
    int m_targetRow = -1, m_targetCol = -1;  // the cell text goes to, or -1 for the body
};

// The plain text of RTF bytes, as the player shows and counts it. Input without the RTF header
// is read as plain text (UTF-8 when valid, else Windows-1252).
std::u16string RtfToText(std::string_view data);

// Bytes that are not RTF, as the page shows them: UTF-8 when valid (or marked), else Windows-1252.
std::u16string DecodePlainText(std::string_view data);

// UTF-16 to UTF-8 (a lone surrogate becomes U+FFFD).
std::string ToUtf8(std::u16string_view text);

}  // namespace lumo::rtf
