#include "platform/rtf/RtfDocumentSink.h"

#include "platform/rtf/core/RtfBreaks.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace lumo::rtf {

namespace {

// A paragraph is laid out whole, in memory and time growing with its length, before any of it
// shows: one longer than kMaxParagraph characters goes on in a new paragraph at its next break
// chance, so a page of megabytes shows its first screen at once and holds little. (Unbroken
// runs get their break chances as RtfBreaks.h says.)
constexpr int kMaxParagraph = 16384;

constexpr qint64 kMaxImagePixels = 40'000'000;
// A picture is kept at the size it is shown, with twice the detail for sharp screens and print,
// never larger than its own; a document keeps at most kMaxDocumentPixels of them, and pictures
// beyond that are kept only as fine as what is left allows, so a page of huge pictures stays small.
constexpr double kPictureDetail = 2.0;
constexpr qint64 kMaxDocumentPixels = 32'000'000;
constexpr int kLeastPictureSide = 32;

QTextOption::TabType TabType(TabKind kind)
{
    switch (kind) {
    case TabKind::Right: return QTextOption::RightTab;
    case TabKind::Centre: return QTextOption::CenterTab;
    case TabKind::Decimal: return QTextOption::DelimiterTab;
    case TabKind::Left: break;
    }
    return QTextOption::LeftTab;
}
}  // namespace

DocumentSink::DocumentSink(QTextDocument &document) : m_doc(document), m_cursor(&document) {}

void DocumentSink::SetDefaultTab(int twips)
{
    QTextOption option = m_doc.defaultTextOption();
    option.setTabStopDistance(twips / kTwipsPerPixel);
    m_doc.setDefaultTextOption(option);
}

QColor DocumentSink::Colour(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_tables->colours.size()))
        return {};
    const Rgb &c = m_tables->colours[static_cast<std::size_t>(index)];
    return c.set ? QColor(c.r, c.g, c.b) : QColor();
}

QTextCharFormat DocumentSink::CharFormat(const CharProps &ch)
{
    if (m_haveCachedFormat && m_cachedProps == ch)
        return m_cachedFormat;
    QTextCharFormat f;
    auto font = m_tables->fonts.find(ch.font);
    // Symbol-font text is already Unicode: any font with the signs shows it.
    if (font != m_tables->fonts.end() && !font->second.name.empty() && !font->second.symbol)
        f.setFontFamilies(QStringList{QString::fromStdU16String(font->second.name)});
    f.setFontPointSize(std::clamp(ch.size, 2, 3276) / 2.0);
    if (ch.bold)
        f.setFontWeight(QFont::Bold);
    if (ch.italic)
        f.setFontItalic(true);
    if (ch.strike)
        f.setFontStrikeOut(true);
    switch (ch.underline) {
    case 0: break;
    case 2: f.setUnderlineStyle(QTextCharFormat::DashUnderline); break;
    case 3: f.setUnderlineStyle(QTextCharFormat::DotLine); break;
    case 4: f.setUnderlineStyle(QTextCharFormat::DashDotLine); break;
    case 5: f.setUnderlineStyle(QTextCharFormat::DashDotDotLine); break;
    case 6: f.setUnderlineStyle(QTextCharFormat::WaveUnderline); break;
    default: f.setUnderlineStyle(QTextCharFormat::SingleUnderline); break;
    }
    if (ch.vert == 1)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    if (ch.vert == 2)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (ch.caps)
        f.setFontCapitalization(QFont::AllUppercase);
    else if (ch.smallCaps)
        f.setFontCapitalization(QFont::SmallCaps);
    const QColor fg = Colour(ch.fg);
    if (fg.isValid())
        f.setForeground(fg);
    QColor bg = Colour(ch.hl);
    if (!bg.isValid())
        bg = Colour(ch.bg);
    if (bg.isValid())
        f.setBackground(bg);
    if (ch.anchor >= 0 && ch.anchor < static_cast<int>(m_tables->anchors.size())) {
        f.setAnchor(true);
        f.setAnchorHref(QString::fromStdU16String(m_tables->anchors[static_cast<std::size_t>(ch.anchor)]));
    }
    m_cachedProps = ch;
    m_cachedFormat = f;
    m_haveCachedFormat = true;
    return f;
}

QTextBlockFormat DocumentSink::BlockFormat(const ParaProps &pa) const
{
    QTextBlockFormat f;
    switch (pa.align) {
    case Align::Left: f.setAlignment(Qt::AlignLeft); break;
    case Align::Centre: f.setAlignment(Qt::AlignHCenter); break;
    case Align::Right: f.setAlignment(Qt::AlignRight); break;
    case Align::Justify: f.setAlignment(Qt::AlignJustify); break;
    }
    if (pa.li)
        f.setLeftMargin(pa.li / kTwipsPerPixel);
    if (pa.ri)
        f.setRightMargin(pa.ri / kTwipsPerPixel);
    if (pa.fi)
        f.setTextIndent(pa.fi / kTwipsPerPixel);
    if (pa.sb)
        f.setTopMargin(pa.sb / kTwipsPerPixel);
    if (pa.sa)
        f.setBottomMargin(pa.sa / kTwipsPerPixel);
    if (pa.sl > 0 && pa.slMult)
        f.setLineHeight(std::clamp(pa.sl * 100.0 / 240.0, 50.0, 500.0), QTextBlockFormat::ProportionalHeight);
    else if (pa.sl > 0)
        f.setLineHeight(pa.sl / kTwipsPerPixel, QTextBlockFormat::MinimumHeight);
    else if (pa.sl < 0)
        f.setLineHeight(-pa.sl / kTwipsPerPixel, QTextBlockFormat::FixedHeight);
    // RTF measures tab stops from the page margin, Qt from where the first line starts. A
    // hanging indent is itself a tab stop, which is how list numbers line up with their text.
    const int lineStart = pa.li + pa.fi;
    QList<QTextOption::Tab> tabs;
    bool hangingStop = pa.fi < 0;
    for (const TabStop &t : pa.tabs) {
        if (t.pos <= lineStart)
            continue;
        if (hangingStop && t.pos <= pa.li)
            hangingStop = false;
        if (hangingStop && t.pos > pa.li) {
            tabs.append(QTextOption::Tab(-pa.fi / kTwipsPerPixel, QTextOption::LeftTab));
            hangingStop = false;
        }
        tabs.append(QTextOption::Tab((t.pos - lineStart) / kTwipsPerPixel, TabType(t.kind)));
    }
    if (hangingStop)
        tabs.append(QTextOption::Tab(-pa.fi / kTwipsPerPixel, QTextOption::LeftTab));
    if (!tabs.isEmpty())
        f.setTabPositions(tabs);
    if (pa.pageBreakBefore)
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    return f;
}

QImage DocumentSink::ReadShown(QImageReader &reader, const PictureData &p, QSize &own) const
{
    own = reader.size();
    if (!own.isValid() || qint64(own.width()) * own.height() > kMaxImagePixels)
        return {};
    // The size shown, in pixels: the goal size scaled, else the picture's own.
    const double w = (p.goalw > 0 ? p.goalw / kTwipsPerPixel : own.width()) * std::clamp(p.scalex, 1, 1000) / 100.0;
    const double h = (p.goalh > 0 ? p.goalh / kTwipsPerPixel : own.height()) * std::clamp(p.scaley, 1, 1000) / 100.0;
    QSizeF keep(std::clamp(w, 1.0, 31680.0 / kTwipsPerPixel) * kPictureDetail,
                std::clamp(h, 1.0, 31680.0 / kTwipsPerPixel) * kPictureDetail);
    const double left = double(std::max<qint64>(kMaxDocumentPixels - m_keptPixels, 0));
    if (keep.width() * keep.height() > left)
        keep *= std::sqrt(left / (keep.width() * keep.height()));
    keep = keep.expandedTo(QSizeF(kLeastPictureSide, kLeastPictureSide));
    if (own.width() > keep.width() || own.height() > keep.height())
        reader.setScaledSize(own.scaled(keep.toSize(), Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    return reader.read();
}

QImage DocumentSink::DecodePicture(const PictureData &p, QSizeF *sizeOut)
{
    // Size in twips: the goal size scaled, else what the picture says about itself.
    double wTw = p.goalw > 0 ? p.goalw : 0, hTw = p.goalh > 0 ? p.goalh : 0;
    QImage image;
    if (p.kind == PictureData::Png || p.kind == PictureData::Jpeg || p.kind == PictureData::Dib) {
        QByteArray bytes(p.data.data(), static_cast<qsizetype>(p.data.size()));
        if (p.kind == PictureData::Dib && bytes.size() >= 40) {
            // A device-independent bitmap: give it the file header a BMP reader expects.
            const auto u32 = [&](int at) {
                return quint32(quint8(bytes[at])) | quint32(quint8(bytes[at + 1])) << 8
                       | quint32(quint8(bytes[at + 2])) << 16 | quint32(quint8(bytes[at + 3])) << 24;
            };
            const quint32 headerSize = u32(0);
            const quint32 bitCount = quint8(bytes[14]) | quint8(bytes[15]) << 8;
            quint32 colours = u32(32);
            if (colours == 0 && bitCount <= 8)
                colours = 1u << bitCount;
            const quint32 offset = 14 + std::min<quint32>(headerSize, 1024) + std::min<quint32>(colours, 256) * 4;
            QByteArray header(14, '\0');
            header[0] = 'B';
            header[1] = 'M';
            const quint32 total = 14 + static_cast<quint32>(bytes.size());
            for (int i = 0; i < 4; ++i) {
                header[2 + i] = static_cast<char>((total >> (8 * i)) & 0xFF);
                header[10 + i] = static_cast<char>((offset >> (8 * i)) & 0xFF);
            }
            bytes.prepend(header);
        }
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, p.kind == PictureData::Png ? "png" : p.kind == PictureData::Jpeg ? "jpeg" : "bmp");
        QSize own;
        image = ReadShown(reader, p, own);
        if (image.isNull()) {
            // Some writers label a picture with the wrong kind: let the reader guess.
            buffer.seek(0);
            QImageReader guess(&buffer);
            image = ReadShown(guess, p, own);
        }
        m_keptPixels += qint64(image.width()) * image.height();
        if (wTw <= 0 || hTw <= 0) {
            const double pw = !image.isNull() ? own.width() : p.picw;
            const double ph = !image.isNull() ? own.height() : p.pich;
            if (wTw <= 0)
                wTw = pw * kTwipsPerPixel;
            if (hTw <= 0)
                hTw = ph * kTwipsPerPixel;
        }
    } else if (wTw <= 0 || hTw <= 0) {
        // Metafiles give their size in hundredths of a millimetre.
        if (wTw <= 0)
            wTw = p.picw * 1440.0 / 2540.0;
        if (hTw <= 0)
            hTw = p.pich * 1440.0 / 2540.0;
    }
    wTw = wTw * std::clamp(p.scalex, 1, 1000) / 100.0;
    hTw = hTw * std::clamp(p.scaley, 1, 1000) / 100.0;
    if (wTw <= 0)
        wTw = 1440;
    if (hTw <= 0)
        hTw = 1440;
    const QSizeF size(std::clamp(wTw, 15.0, 31680.0) / kTwipsPerPixel, std::clamp(hTw, 15.0, 31680.0) / kTwipsPerPixel);
    if (image.isNull()) {
        // A kind we cannot draw: a light box of the picture's size keeps the layout.
        image = QImage(64, 64, QImage::Format_RGB32);
        image.fill(QColor(0xF0, 0xF0, 0xF0));
        QPainter painter(&image);
        painter.setPen(QColor(0xA0, 0xA0, 0xA0));
        painter.drawRect(0, 0, 63, 63);
        painter.drawLine(0, 0, 63, 63);
        painter.drawLine(0, 63, 63, 0);
        ++m_placeholders;
    } else {
        ++m_pictures;
    }
    *sizeOut = size;
    return image;
}

// The counter gives each picture its own resource name. The image format holds only that name, so
// the image is added to the document under it before the cursor inserts it.
void DocumentSink::InsertPicture(PictureData p, const CharProps &ch)
{
    QSizeF size;
    const QImage image = DecodePicture(p, &size);
    const QString name = QStringLiteral("rtfimage:%1").arg(++m_imageCount);
    m_doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat f;
    // Merged in first, so that a picture inside a link keeps the link, while name and size are set
    // last and cannot be overwritten.
    f.merge(CharFormat(ch));
    f.setName(name);
    f.setWidth(size.width());
    f.setHeight(size.height());
    m_cursor.insertImage(f);
}

void DocumentSink::InsertBlock() { m_cursor.insertBlock(); }

void DocumentSink::InsertText(const std::u16string &text, const CharProps &ch)
{
    const QTextCharFormat format = CharFormat(ch);
    InsertBounded(QStringView(text.data(), qsizetype(text.size())), &format);
}

void DocumentSink::InsertPlain(std::u16string_view text)
{
    InsertBounded(QStringView(text.data(), qsizetype(text.size())), nullptr);
}

void DocumentSink::InsertBounded(QStringView text, const QTextCharFormat *format)
{
    // A zero-width no-break space that opens a piece of text is taken for a byte-order mark and
    // not shown (as Qt's UTF-16 conversion does it).
    if (!text.isEmpty() && text.front() == QChar::ByteOrderMark)
        text = text.mid(1);
    // The runs go on only where the last text ended: a new paragraph, a table cell or a picture
    // since then starts them again.
    if (m_cursor.position() != m_textEnd)
        m_unbrokenRun = m_paragraphLength = 0;
    QString out;
    const auto insert = [&] {
        if (out.isEmpty())
            return;
        if (format)
            m_cursor.insertText(out, *format);
        else
            m_cursor.insertText(out);
        out.clear();
    };
    const auto newParagraph = [&] {
        insert();
        m_cursor.insertBlock();
        m_paragraphLength = 0;
    };
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator) {
            m_unbrokenRun = m_paragraphLength = 0;
            continue;
        }
        ++m_paragraphLength;
        if (IsBreakChance(c)) {
            m_unbrokenRun = 0;
            if (m_paragraphLength >= kMaxParagraph) {
                out += text.mid(from, i + 1 - from);
                from = i + 1;
                newParagraph();
            }
            continue;
        }
        if (++m_unbrokenRun <= kMaxUnbrokenRun || text[i].isLowSurrogate())
            continue;
        out += text.mid(from, i - from);
        from = i;
        m_unbrokenRun = 1;
        if (m_paragraphLength >= kMaxParagraph) {
            newParagraph();
            m_paragraphLength = 1;
        } else {
            out += QChar(kZeroWidthSpace);
            ++m_paragraphLength;
        }
    }
    out += text.mid(from);
    insert();
    m_textEnd = m_cursor.position();
}

void DocumentSink::SetBlockFormat(const ParaProps &pa, const CharProps *emptyChars)
{
    m_cursor.setBlockFormat(BlockFormat(pa));
    if (emptyChars)
        m_cursor.setBlockCharFormat(CharFormat(*emptyChars));  // an empty paragraph keeps its height
}

void DocumentSink::OpenTable(int columns)
{
    const RowDefinition &row = Row();
    QTextTableFormat format;
    format.setCellPadding(2);
    format.setCellSpacing(0);
    format.setBorder(row.borders ? 1 : 0);
    format.setBorderCollapse(true);
    format.setBorderBrush(QBrush(Qt::black));
    format.setBorderStyle(row.borders ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None);
    QList<QTextLength> widths;
    int left = row.rowLeft;
    for (int right : row.cellRights) {
        const int w = std::clamp(right - left, 60, 31680);
        widths.append(QTextLength(QTextLength::FixedLength, w / kTwipsPerPixel));
        left = std::max(left, right);
    }
    if (!widths.isEmpty())
        format.setColumnWidthConstraints(widths);
    format.setAlignment(Qt::AlignLeft);
    m_table = m_cursor.insertTable(1, columns, format);
    m_cursor = m_table->cellAt(0, 0).firstCursorPosition();
}

void DocumentSink::CloseTable()
{
    // One past the table's last position lies in the block that follows the table, so later text
    // goes below it.
    m_cursor.setPosition(m_table->lastPosition() + 1);
    m_table = nullptr;
}

void DocumentSink::AppendRow() { m_table->appendRows(1); }

void DocumentSink::AppendColumn() { m_table->appendColumns(1); }

// The cell must exist already, so rows and columns are appended first. atEnd continues after the
// cell's present content; otherwise the cursor goes before it.
void DocumentSink::MoveToCell(int row, int column, bool atEnd)
{
    const QTextTableCell cell = m_table->cellAt(row, column);
    m_cursor = atEnd ? cell.lastCursorPosition() : cell.firstCursorPosition();
}

// rows and columns are the full span, counting the cell at the top left: (0, 1, 2, 1) joins the
// second cell of the first row with the one below it.
void DocumentSink::MergeCells(int row, int column, int rows, int columns)
{
    m_table->mergeCells(row, column, rows, columns);
}

}  // namespace lumo::rtf
