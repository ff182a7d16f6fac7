#pragma once
// The part of the RTF reader that builds the QTextDocument: text runs with their formats,
// paragraphs, tables and pictures. The reader decides what the file says; this class decides
// how it lands in the document.
#include <QImage>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <cstdint>
#include <vector>

class QTextDocument;
class QTextTable;

namespace lumo::rtf {

// How a cell of a table row joins its neighbours: with the cells after it in the row (First,
// Next) or with the cells below it (VFirst, VNext).
enum class CellMerge : std::uint8_t { None, First, Next, VFirst, VNext };

class DocumentSink {
public:
    explicit DocumentSink(QTextDocument &document);

    // Content of the current paragraph. inTable says whether the paragraph belongs to a table
    // row; cellRights are the right edges (twips) of the row's cells, for a new table's widths.
    void Text(const QString &text, const QTextCharFormat &format, bool inTable);
    void Image(const QImage &image, QSizeF sizePx, const QTextCharFormat &format, bool inTable);
    void EndParagraph(const QTextBlockFormat &format, const QTextCharFormat &charFormat, bool inTable);
    void EndCell(const QTextBlockFormat &format, bool inTable);
    void EndRow();
    void SetRowDefinition(std::vector<int> cellRights, int rowLeft, bool borders, std::vector<CellMerge> merges);
    void Finish(const QTextBlockFormat &format);

    int Tables() const { return m_tableCount; }

private:
    void PrepareTable(bool inTable);
    void Prepare(bool inTable);
    void OpenTable();
    void CloseTable();

    QTextDocument &m_doc;
    QTextCursor m_cursor;
    bool m_blockPending = false;   // a paragraph ended; the next content starts a new block
    bool m_blockHasContent = false;
    QTextTable *m_table = nullptr;
    int m_row = 0;
    int m_cell = 0;
    bool m_rowEnded = false;
    void MergeRow();

    std::vector<int> m_cellRights;
    std::vector<CellMerge> m_merges;
    std::vector<int> m_vmergeStart;  // per column: row where a vertical merge began, or -1
    int m_rowLeft = 0;
    bool m_borders = false;
    int m_tableCount = 0;
    int m_imageCount = 0;
};

} // namespace lumo::rtf
