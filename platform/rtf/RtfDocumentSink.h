#pragma once
// The sink that builds the QTextDocument the player shows: text runs with their formats,
// paragraphs, tables and pictures. Where blocks and tables begin and end is BlockSink's to say.
#include "platform/rtf/core/RtfBlockSink.h"

#include <QImage>
#include <QImageReader>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <cstdint>
#include <vector>

class QTextDocument;
class QTextTable;

namespace lumo::rtf {

class DocumentSink : public BlockSink {
public:
    explicit DocumentSink(QTextDocument &document);

    // Only the address is kept, so the tables must outlive the sink's use of them.
    void Begin(const DocumentTables &tables) override { m_tables = &tables; }
    void SetDefaultTab(int twips) override;

    int Pictures() const { return m_pictures; }
    int Placeholders() const { return m_placeholders; }

protected:
    void InsertBlock() override;
    void InsertText(const std::u16string &text, const CharProps &ch) override;
    void InsertPlain(std::u16string_view text) override;
    void InsertPicture(PictureData picture, const CharProps &ch) override;
    void SetBlockFormat(const ParaProps &pa, const CharProps *emptyChars) override;
    void OpenTable(int columns) override;
    void CloseTable() override;
    void AppendRow() override;
    void AppendColumn() override;
    void MoveToCell(int row, int column, bool atEnd) override;
    void MergeCells(int row, int column, int rows, int columns) override;

private:
    QTextCharFormat CharFormat(const CharProps &ch);
    QTextBlockFormat BlockFormat(const ParaProps &pa) const;
    QColor Colour(int index) const;
    QImage DecodePicture(const PictureData &p, QSizeF *size);
    // The picture as kept: decoded no larger than it is shown (see the .cpp); own receives its
    // own size. Null when it cannot be read or is too large to read.
    QImage ReadShown(QImageReader &reader, const PictureData &p, QSize &own) const;

    QTextDocument &m_doc;
    QTextCursor m_cursor;
    const DocumentTables *m_tables = nullptr;
    CharProps m_cachedProps;
    QTextCharFormat m_cachedFormat;
    bool m_haveCachedFormat = false;
    QTextTable *m_table = nullptr;
    int m_imageCount = 0;
    // Inserts text (in the format, or the cursor's) with the break chances and paragraph ends
    // that keep its layout bounded (see the .cpp).
    void InsertBounded(QStringView text, const QTextCharFormat *format);
    int m_unbrokenRun = 0;      // characters since the last break chance of the paragraph
    int m_paragraphLength = 0;  // characters of the paragraph so far
    int m_textEnd = -1;         // the cursor's position after the last text
    int m_pictures = 0;
    int m_placeholders = 0;
    qint64 m_keptPixels = 0;  // of the pictures decoded so far
};

}  // namespace lumo::rtf
