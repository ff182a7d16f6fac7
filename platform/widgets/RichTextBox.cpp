#include "platform/widgets/RichTextBox.h"

#include "platform/files/Files.h"
#include "platform/rtf/RtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>
#include <memory>

namespace lumo::widgets {

void InstallRichTextAccess();  // RichTextBoxAccess.cpp

namespace {
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
constexpr double kTwipsPerPixel = 15.0;
}  // namespace

RichTextBox::RichTextBox(QWidget *parent) : QTextEdit(parent)
{
    InstallRichTextAccess();
    setReadOnly(true);
    setTextInteractionFlags(Qt::NoTextInteraction);  // never a caret or a selection of its own
    setUndoRedoEnabled(false);
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::ArrowCursor);
}

bool RichTextBox::LoadFile(const QString &path)
{
    // The extra byte tells a file of exactly 67108864 bytes, which loads, from a longer one, which
    // is refused rather than shown cut off.
    const auto bytes = files::ReadFile(path, kMaxFileBytes + 1);  // names matched without regard to case
    if (!bytes || bytes->size() > kMaxFileBytes) {
        ClearText();
        return false;
    }
    LoadRtf(*bytes);
    return true;
}

void RichTextBox::LoadRtf(const QByteArray &data)
{
    // Build into a fresh document so nothing is laid out or scrolled while it is read.
    auto *doc = new QTextDocument(this);
    doc->setUndoRedoEnabled(false);
    rtf::ReadRtf(data, *doc);
    // The first document belongs to the editor and goes with setDocument(); later ones are ours.
    QTextDocument *old = document();
    const bool ours = old && old->parent() == this;
    setDocument(doc);
    if (ours)
        delete old;
    m_insertAt = -1;
    QTextCursor c(doc);
    setTextCursor(c);
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

void RichTextBox::ClearText() { LoadRtf(QByteArray()); }

QString RichTextBox::Text() const { return rtf::PlainText(*document()); }

// Qt counts a final paragraph separator even in an empty document: "abc" counts 4 and gives 3, an
// empty box counts 1 and gives 0.
int RichTextBox::TextLength() const { return std::max(0, document()->characterCount() - 1); }

int RichTextBox::Find(const QString &what, int from, FindFlags flags) const
{
    if (what.isEmpty() || from < 0 || from >= TextLength())
        return -1;
    QTextDocument::FindFlags f;
    if (flags & WholeWord)
        f |= QTextDocument::FindWholeWords;
    if (flags & MatchCase)
        f |= QTextDocument::FindCaseSensitively;
    const QTextCursor c = document()->find(what, from, f);
    return c.isNull() ? -1 : c.selectionStart();
}

void RichTextBox::ColourRange(int start, int length, const QColor &colour, bool underline)
{
    const int end = std::min(TextLength(), start + length);
    if (start < 0 || end <= start)
        return;
    QTextCursor c(document());
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setForeground(colour);
    if (underline)
        f.setFontUnderline(true);
    c.mergeCharFormat(f);
}

int RichTextBox::CharFromPos(const QPoint &point) const
{
    // The layout counts from the top of the document, so a point at y 20 in a box scrolled down by
    // 300 is looked up at 320.
    const QPointF p(point.x() + horizontalScrollBar()->value(), point.y() + verticalScrollBar()->value());
    return document()->documentLayout()->hitTest(p, Qt::FuzzyHit);
}

void RichTextBox::ReplaceRange(int start, int length, const QString &text)
{
    const int total = TextLength();
    if (start < 0 || start > total || length < 0)
        return;
    QTextCursor c(document());
    c.setPosition(start);
    c.setPosition(std::min(total, start + length), QTextCursor::KeepAnchor);
    c.insertText(text);
}

int RichTextBox::RemoveAll(const QString &what)
{
    if (what.isEmpty())
        return 0;
    int count = 0;
    QTextCursor c = document()->find(what, 0, QTextDocument::FindCaseSensitively);
    while (!c.isNull()) {
        c.removeSelectedText();
        ++count;
        c = document()->find(what, c.position(), QTextDocument::FindCaseSensitively);
    }
    return count;
}

void RichTextBox::InsertText(const QString &text, const QColor &colour, bool underline)
{
    QTextCursor c(document());
    // An insertion point beyond the present text, as after a removal, falls back to the end.
    c.setPosition(m_insertAt >= 0 && m_insertAt <= TextLength() ? m_insertAt : TextLength());
    QTextCharFormat f = c.charFormat();
    f.setForeground(colour);
    f.setFontUnderline(underline);
    c.insertText(text, f);
    m_insertAt = c.position();
}

int RichTextBox::FormatRange(QPainter &painter, const QRectF &rect, int start) const
{
    const int total = TextLength();
    if (start >= total || rect.width() <= 0 || rect.height() <= 0)
        return total;
    start = std::max(0, start);
    std::unique_ptr<QTextDocument> doc(document()->clone());
    doc->setTextWidth(rect.width());
    doc->setDocumentMargin(0);
    QAbstractTextDocumentLayout *layout = doc->documentLayout();

    // Where the first line to print starts in the laid-out document.
    auto lineAt = [&](int pos, double *top, double *bottom) {
        const QTextBlock b = doc->findBlock(pos);
        const QRectF br = layout->blockBoundingRect(b);
        const QTextLayout *l = b.layout();
        const QTextLine line = l ? l->lineForTextPosition(pos - b.position()) : QTextLine();
        if (line.isValid()) {
            *top = br.top() + line.y();
            *bottom = *top + line.height();
        } else {
            *top = br.top();
            *bottom = br.bottom();
        }
    };
    double top = 0, firstBottom = 0;
    lineAt(start, &top, &firstBottom);
    const double limit = top + rect.height();

    // The first line (in text order) that does not fit ends the page; the page holds at least
    // one line so printing always moves on.
    int next = total;
    double printedBottom = firstBottom;
    for (QTextBlock b = doc->findBlock(start); b.isValid(); b = b.next()) {
        const QRectF br = layout->blockBoundingRect(b);
        const QTextLayout *l = b.layout();
        const int lines = l ? l->lineCount() : 0;
        bool stop = false;
        for (int i = 0; i < lines; ++i) {
            const QTextLine line = l->lineAt(i);
            const int pos = b.position() + line.textStart();
            if (pos + line.textLength() <= start && b.position() + line.textStart() < start)
                continue;
            const double lt = br.top() + line.y();
            const double lb = lt + line.height();
            if (lb > limit + 0.01 && pos > start) {
                next = pos;
                stop = true;
                break;
            }
            printedBottom = std::max(printedBottom, lb);
        }
        if (lines == 0) {
            if (br.bottom() > limit + 0.01 && b.position() > start) {
                next = b.position();
                stop = true;
            } else {
                printedBottom = std::max(printedBottom, br.bottom());
            }
        }
        if (stop)
            break;
    }
    if (next <= start)
        next = std::min(total, start + 1);

    painter.save();
    painter.translate(rect.left(), rect.top() - top);
    const QRectF clip(0, top, rect.width(), std::min(printedBottom, limit) - top);
    painter.setClipRect(clip);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = clip;
    ctx.palette.setColor(QPalette::Text, Qt::black);
    layout->draw(&painter, ctx);
    painter.restore();
    return next;
}

int RichTextBox::PrintRTF(QPrinter &printer, int leftTwips, int topTwips, int rightTwips, int bottomTwips) const
{
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    // Lay out in the screen's logical pixels (1/96 inch) and let the painter scale to the device.
    const double sx = printer.logicalDpiX() / 96.0;
    const double sy = printer.logicalDpiY() / 96.0;
    painter.scale(sx, sy);
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const double offX = (page.left() - paper.left()) / sx;
    const double offY = (page.top() - paper.top()) / sy;
    const double paperW = paper.width() / sx;
    const double paperH = paper.height() / sy;
    const QRectF rect(
        QPointF(leftTwips / kTwipsPerPixel - offX, topTwips / kTwipsPerPixel - offY),
        QPointF(paperW - rightTwips / kTwipsPerPixel - offX, paperH - bottomTwips / kTwipsPerPixel - offY));
    const int total = TextLength();
    int start = 0;
    int pages = 0;
    for (;;) {
        ++pages;
        const int next = FormatRange(painter, rect, start);
        if (next >= total || next <= start)
            break;
        start = next;
        printer.newPage();
    }
    painter.end();
    return pages;
}

void RichTextBox::mouseMoveEvent(QMouseEvent *event)
{
    emit MouseMoved(event->position().toPoint(), event->buttons());
    QTextEdit::mouseMoveEvent(event);
}

void RichTextBox::mousePressEvent(QMouseEvent *event)
{
    emit MousePressed(event->position().toPoint(), event->button());
    QTextEdit::mousePressEvent(event);
}

void RichTextBox::mouseReleaseEvent(QMouseEvent *event)
{
    emit MouseReleased(event->position().toPoint(), event->button());
    if (event->button() == Qt::LeftButton)
        emit Clicked(event->position().toPoint());
    QTextEdit::mouseReleaseEvent(event);
}

}  // namespace lumo::widgets
