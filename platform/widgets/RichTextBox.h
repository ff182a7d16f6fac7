#pragma once
// RichTextBox: the read-only rich-text area of the player's windows. It shows an RTF file as
// read by platform/rtf and offers what the player asks of the control: the text, finding a
// text, colouring and underlining a range, the character under a point, replacing text and
// printing page after page. Character positions count one per character; a paragraph break
// counts one.
#include <QTextEdit>
#include <functional>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QPrinter;

namespace lumo::widgets {

class RichTextBox : public QTextEdit {
    Q_OBJECT
public:
    enum FindFlag { NoFlags = 0, WholeWord = 1, MatchCase = 2 };
    Q_DECLARE_FLAGS(FindFlags, FindFlag)

    explicit RichTextBox(QWidget *parent = nullptr);

    // Loads an RTF file (a file without an RTF header shows as plain text). False, with the
    // box emptied, when the file cannot be read.
    bool LoadFile(const QString &path);
    // Shows RTF bytes.
    void LoadRtf(const QByteArray &data);
    // Empties the box.
    void ClearText();

    // The text, one character per position; paragraph breaks read "\n".
    QString Text() const;
    int TextLength() const;

    // Position of the first occurrence of what at or after from, or -1.
    int Find(const QString &what, int from, FindFlags flags = NoFlags) const;
    // Colours (and optionally underlines) the characters start .. start + length - 1.
    void ColourRange(int start, int length, const QColor &colour, bool underline);
    // Character position under a point of the widget (pixels), or -1 off the text.
    int CharFromPos(const QPoint &point) const;
    // Replaces characters start .. start + length - 1 by text (with the format found there).
    void ReplaceRange(int start, int length, const QString &text);
    // Removes every occurrence of what; returns how many.
    int RemoveAll(const QString &what);
    // Inserts text at the insertion point (the end when none was set) in the given colour,
    // underlined or not; the insertion point moves after it.
    void InsertText(const QString &text, const QColor &colour, bool underline);

    // Lays out and draws on the painter as much of the text from position start as fits the
    // rectangle (device pixels); returns the position of the first character that did not fit
    // (TextLength() when everything fitted).
    int FormatRange(QPainter &painter, const QRectF &rect, int start) const;
    // Prints the whole text on the printer, page after page, inside the margins (twips from
    // the paper's edges), each page going on at the first character that did not fit.
    // Returns the number of pages, or 0 when the printer could not be started.
    int PrintRTF(QPrinter &printer, int leftTwips, int topTwips, int rightTwips, int bottomTwips) const;

    // A link in the text as screen readers see it: characters start .. end - 1, read by its text.
    struct Link {
        int start = 0;
        int end = 0;
        QString text;
    };
    // Screen readers see the text with its links as children, each with a press action that
    // opens it (`open`, called once the screen reader's call has returned). `links` is asked
    // for the links of the text on show each time.
    void SetScreenReaderLinks(std::function<std::vector<Link>()> links, std::function<void(const Link &)> open);
    std::vector<Link> ScreenReaderLinks() const { return m_links ? m_links() : std::vector<Link>{}; }
    void OpenScreenReaderLink(int index);

signals:
    // Mouse events over the text, in the widget's viewport coordinates.
    void MouseMoved(const QPoint &point, Qt::MouseButtons buttons);
    void MousePressed(const QPoint &point, Qt::MouseButton button);
    void MouseReleased(const QPoint &point, Qt::MouseButton button);
    void Clicked(const QPoint &point);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_insertAt = -1;
    std::function<std::vector<Link>()> m_links;
    std::function<void(const Link &)> m_openLink;
};

}  // namespace lumo::widgets

Q_DECLARE_OPERATORS_FOR_FLAGS(lumo::widgets::RichTextBox::FindFlags)
