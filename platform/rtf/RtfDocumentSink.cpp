#include "platform/rtf/RtfDocumentSink.h"

#include <QTextDocument>
#include <QTextTable>
#include <QUrl>
#include <algorithm>

namespace lumo::rtf {

namespace {
constexpr int kMaxColumns = 63;  // Word's own limit for a table row
// QTextTable rebuilds its cell grid after each added row, so one huge table costs time by the
// square of its rows: longer tables go on in a new table of the same columns.
constexpr int kMaxRowsPerTable = 300;
constexpr double kTwipsPerPixel = 15.0;
}

DocumentSink::DocumentSink(QTextDocument &document) : m_doc(document), m_cursor(&document) {}

void DocumentSink::SetRowDefinition(std::vector<int> cellRights, int rowLeft, bool borders,
                                    std::vector<CellMerge> merges)
{
    if (cellRights.size() > kMaxColumns) cellRights.resize(kMaxColumns);
    m_cellRights = std::move(cellRights);
    m_merges = std::move(merges);
    m_rowLeft = rowLeft;
    m_borders = borders;
}

void DocumentSink::OpenTable()
{
    if (m_blockPending) {
        m_cursor.insertBlock();
        m_blockPending = false;
    }
    const int columns = std::max<int>(1, static_cast<int>(m_cellRights.size()));
    QTextTableFormat format;
    format.setCellPadding(2);
    format.setCellSpacing(0);
    format.setBorder(m_borders ? 1 : 0);
    format.setBorderCollapse(true);
    format.setBorderBrush(QBrush(Qt::black));
    format.setBorderStyle(m_borders ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None);
    QList<QTextLength> widths;
    int left = m_rowLeft;
    for (int right : m_cellRights) {
        const int w = std::clamp(right - left, 60, 31680);
        widths.append(QTextLength(QTextLength::FixedLength, w / kTwipsPerPixel));
        left = std::max(left, right);
    }
    if (!widths.isEmpty())
        format.setColumnWidthConstraints(widths);
    format.setAlignment(Qt::AlignLeft);
    m_table = m_cursor.insertTable(1, columns, format);
    m_row = 0;
    m_cell = 0;
    m_rowEnded = false;
    m_blockHasContent = false;
    ++m_tableCount;
    m_cursor = m_table->cellAt(0, 0).firstCursorPosition();
}

void DocumentSink::CloseTable()
{
    // Vertical merges still open at the table's end run to its last row.
    for (int c = 0; c < std::min<int>(m_table->columns(), static_cast<int>(m_vmergeStart.size())); ++c) {
        const int start = m_vmergeStart[static_cast<std::size_t>(c)];
        if (start >= 0 && m_row > start) m_table->mergeCells(start, c, m_row - start + 1, 1);
    }
    m_vmergeStart.clear();
    m_cursor.setPosition(m_table->lastPosition() + 1);
    m_table = nullptr;
    m_blockPending = false;
    m_blockHasContent = false;
}

void DocumentSink::PrepareTable(bool inTable)
{
    if (inTable && !m_table) {
        OpenTable();
    } else if (!inTable && m_table) {
        CloseTable();
    } else if (inTable && m_rowEnded && m_row + 1 >= kMaxRowsPerTable) {
        CloseTable();
        OpenTable();
    } else if (inTable && m_rowEnded) {
        m_table->appendRows(1);
        ++m_row;
        m_cell = 0;
        m_rowEnded = false;
        m_blockPending = false;
        m_blockHasContent = false;
        m_cursor = m_table->cellAt(m_row, 0).firstCursorPosition();
    } else if (inTable && m_cell >= m_table->columns()) {
        // More cells than the row defined: the table grows a column (up to Word's limit, then
        // the further cells share the last one).
        if (m_table->columns() < kMaxColumns) {
            m_table->appendColumns(1);
            m_cell = m_table->columns() - 1;
            m_cursor = m_table->cellAt(m_row, m_cell).firstCursorPosition();
        } else {
            m_cell = m_table->columns() - 1;
            m_cursor = m_table->cellAt(m_row, m_cell).lastCursorPosition();
            m_cursor.insertText(QStringLiteral("\t"));
        }
        m_blockPending = false;
        m_blockHasContent = false;
    }
}

void DocumentSink::Prepare(bool inTable)
{
    PrepareTable(inTable);
    if (m_blockPending) {
        m_cursor.insertBlock();
        m_blockPending = false;
        m_blockHasContent = false;
    }
}

void DocumentSink::Text(const QString &text, const QTextCharFormat &format, bool inTable)
{
    if (text.isEmpty()) return;
    Prepare(inTable);
    m_cursor.insertText(text, format);
    m_blockHasContent = true;
}

void DocumentSink::Image(const QImage &image, QSizeF sizePx, const QTextCharFormat &format, bool inTable)
{
    Prepare(inTable);
    const QString name = QStringLiteral("rtfimage:%1").arg(++m_imageCount);
    m_doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat f;
    f.merge(format);
    f.setName(name);
    f.setWidth(sizePx.width());
    f.setHeight(sizePx.height());
    m_cursor.insertImage(f);
    m_blockHasContent = true;
}

void DocumentSink::EndParagraph(const QTextBlockFormat &format, const QTextCharFormat &charFormat, bool inTable)
{
    Prepare(inTable);
    m_cursor.setBlockFormat(format);
    if (!m_blockHasContent)
        m_cursor.setBlockCharFormat(charFormat);  // an empty paragraph keeps its height
    m_blockPending = true;
}

void DocumentSink::EndCell(const QTextBlockFormat &format, bool inTable)
{
    PrepareTable(true);
    if (!m_blockPending)
        m_cursor.setBlockFormat(format);
    ++m_cell;
    if (m_cell < m_table->columns())
        m_cursor = m_table->cellAt(m_row, m_cell).firstCursorPosition();
    m_blockPending = false;
    m_blockHasContent = false;
}

void DocumentSink::EndRow()
{
    if (!m_table) return;
    MergeRow();
    m_rowEnded = true;
}

// Joins the cells the row definition marks as merged: runs across the row now, runs down a
// column when they end (or when the table ends).
void DocumentSink::MergeRow()
{
    const int columns = m_table->columns();
    if (m_row == 0) m_vmergeStart.assign(static_cast<std::size_t>(kMaxColumns), -1);
    const int defined = std::min<int>(columns, static_cast<int>(m_merges.size()));
    for (int c = 0; c < defined; ++c) {
        const CellMerge m = m_merges[static_cast<std::size_t>(c)];
        int &start = m_vmergeStart[static_cast<std::size_t>(c)];
        if (m != CellMerge::VNext && start >= 0) {
            if (m_row - 1 > start) m_table->mergeCells(start, c, m_row - start, 1);
            start = -1;
        }
        if (m == CellMerge::VFirst) start = m_row;
        if (m == CellMerge::First) {
            int n = 1;
            while (c + n < defined && m_merges[static_cast<std::size_t>(c + n)] == CellMerge::Next) ++n;
            if (n > 1) m_table->mergeCells(m_row, c, 1, n);
            c += n - 1;
        }
    }
}

void DocumentSink::Finish(const QTextBlockFormat &format)
{
    if (m_table) {
        CloseTable();
        return;
    }
    if (m_blockHasContent && !m_blockPending)
        m_cursor.setBlockFormat(format);
}

} // namespace lumo::rtf
