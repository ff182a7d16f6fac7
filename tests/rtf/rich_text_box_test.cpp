// RichTextBox: what the player asks of its rich-text area.
#include "platform/widgets/RichTextBox.h"
#include "support/TestSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <memory>

using namespace lumo;
using widgets::RichTextBox;

namespace {

// Loads small RTF texts into a RichTextBox and checks its text, character formats, scrolling,
// painting and printing. Positions are character offsets into Text(), with a paragraph break
// counting as one, and the offset Find returns is what the range and format checks build on.
// LongRtf supplies text long enough to scroll or to fill several pages, and FormatAt reads back
// the format of a single character. The drawing tests feed the offset returned for one page into
// the next call until the text is used up.
QByteArray LongRtf(int paragraphs)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\fs24 ";
    for (int i = 0; i < paragraphs; ++i)
        rtf += "Paragraph " + QByteArray::number(i) + " with some words to fill the line.\\par ";
    return rtf + "}";
}

// QTextCursor::charFormat gives the format of the character before the cursor, so the cursor is
// set one past pos to read the character at pos itself.
QTextCharFormat FormatAt(RichTextBox &box, int pos)
{
    QTextCursor c(box.document());
    c.setPosition(pos + 1);
    return c.charFormat();
}

}  // namespace

TEST(RichTextBox, LoadsFilesAndCountsPositions)
{
    QTemporaryDir dir;
    const QString path = test::writeFile(dir.path() + "/0001PGE.rtf",
                                         "{\\rtf1\\ansi Hello {\\b world}\\par Second\\tab line\\line end}");
    RichTextBox box;
    EXPECT_TRUE(box.isReadOnly());
    EXPECT_EQ(box.textInteractionFlags(), Qt::NoTextInteraction);  // no caret, no selection
    ASSERT_TRUE(box.LoadFile(path));
    EXPECT_EQ(box.Text(), "Hello world\nSecond\tline\nend");
    EXPECT_EQ(box.TextLength(), box.Text().size());
    // Hello world takes 0 to 10 and the break is 11, so Second starts at 12.
    EXPECT_EQ(box.Find("Second", 0), 12);  // the paragraph break counts one

    // A missing file empties the box and says so; a text file shows as text.
    EXPECT_FALSE(box.LoadFile(dir.path() + "/missing.rtf"));
    EXPECT_EQ(box.Text(), "");
    ASSERT_TRUE(box.LoadFile(test::writeFile(dir.path() + "/plain.rtf", "just text")));
    EXPECT_EQ(box.Text(), "just text");
}

TEST(RichTextBox, LoadingStartsAtTheTopWithoutJumping)
{
    RichTextBox box;
    box.resize(400, 200);
    box.show();
    box.LoadRtf(LongRtf(200));
    EXPECT_EQ(box.verticalScrollBar()->value(), 0);
    // Scrolls to the end first, so that the second load has a position other than 0 to reset.
    box.verticalScrollBar()->setValue(box.verticalScrollBar()->maximum());
    box.LoadRtf(LongRtf(150));
    EXPECT_EQ(box.verticalScrollBar()->value(), 0);
    EXPECT_EQ(box.textCursor().position(), 0);
}

TEST(RichTextBox, FindsWholeWordsMatchingCase)
{
    RichTextBox box;
    box.LoadRtf("{\\rtf1\\ansi category Cat cat\\par the cat sat}");
    struct Case {
        const char *what;
        int from;
        RichTextBox::FindFlags flags;
        int found;
    };
    const RichTextBox::FindFlags both = RichTextBox::WholeWord | RichTextBox::MatchCase;
    // The offsets are category at 0, Cat at 9, cat at 13, the break at 16, the at 17 and the last
    // cat at 21. Without flags the search stops inside category; whole words alone let CAT match
    // Cat at 9. A search from 22 finds nothing, and an empty word or a start outside the text
    // gives -1.
    for (const Case &c :
         {Case{"cat", 0, RichTextBox::NoFlags, 0}, Case{"cat", 0, both, 13}, Case{"Cat", 0, both, 9},
          Case{"cat", 14, both, 21}, Case{"cat", 22, both, -1}, Case{"CAT", 0, RichTextBox::WholeWord, 9},
          Case{"", 0, both, -1}, Case{"cat", 999, both, -1}, Case{"cat", -1, both, -1}})
        EXPECT_EQ(box.Find(c.what, c.from, c.flags), c.found) << c.what << " from " << c.from;
}

TEST(RichTextBox, ColoursAndUnderlinesARange)
{
    RichTextBox box;
    box.LoadRtf("{\\rtf1\\ansi{\\colortbl;\\red0\\green128\\blue0;}\\cf1 before link after}");
    const int at = box.Find("link", 0, RichTextBox::WholeWord | RichTextBox::MatchCase);
    // link covers 7 to 10, so at + 3 is its last letter, at + 4 the space after it and at + 5 the
    // first letter of after.
    box.ColourRange(at, 4, QColor(0, 0, 255), true);
    EXPECT_EQ(FormatAt(box, at).foreground().color(), QColor(0, 0, 255));
    EXPECT_TRUE(FormatAt(box, at).fontUnderline());
    EXPECT_EQ(FormatAt(box, at + 3).foreground().color(), QColor(0, 0, 255));
    EXPECT_EQ(FormatAt(box, at + 4).foreground().color(), QColor(0, 128, 0));  // after: untouched
    EXPECT_FALSE(FormatAt(box, at + 5).fontUnderline());
    EXPECT_EQ(FormatAt(box, 0).foreground().color(), QColor(0, 128, 0));
    box.ColourRange(500, 3, Qt::red, true);  // out of range: nothing happens
    EXPECT_EQ(box.Text(), "before link after");
}

TEST(RichTextBox, ReplacesAndRemovesText)
{
    RichTextBox box;
    box.LoadRtf("{\\rtf1\\ansi A\\'b7B{\\b \\'b7C}\\par\\'b7\\'b7D}");
    EXPECT_EQ(box.Text(), QString::fromUtf8("A·B·C\n··D"));
    // The result counts the removed marks over both paragraphs: two in the first and two in the
    // second.
    EXPECT_EQ(box.RemoveAll(QString(QChar(0x00B7))), 4);
    EXPECT_EQ(box.Text(), "ABC\nD");
    EXPECT_EQ(FormatAt(box, 2).fontWeight(), QFont::Bold);  // C keeps its format
    // One character gives way to three, so C moves from 2 to 4; a start past the end, as in the
    // next call, changes nothing.
    box.ReplaceRange(1, 1, "xyz");
    EXPECT_EQ(box.Text(), "AxyzC\nD");
    box.ReplaceRange(100, 1, "no");
    EXPECT_EQ(box.Text(), "AxyzC\nD");
}

TEST(RichTextBox, InsertsLinkTextAtTheInsertionPoint)
{
    RichTextBox box;
    box.LoadRtf("{\\rtf1\\ansi Page}");
    // The text goes in after Page, and the next insert follows this one. Offset 4 is the leading
    // space and 5 the G that is checked below.
    box.InsertText(" Guide", Qt::blue, true);
    box.InsertText(" ", Qt::black, false);
    EXPECT_EQ(box.Text(), "Page Guide ");
    EXPECT_EQ(FormatAt(box, 5).foreground().color(), QColor(Qt::blue));
    EXPECT_TRUE(FormatAt(box, 5).fontUnderline());
}

TEST(RichTextBox, GivesTheCharacterUnderAPoint)
{
    RichTextBox box;
    box.resize(600, 300);
    box.show();
    box.LoadRtf("{\\rtf1\\ansi\\fs24 first line\\par second line with a word}");
    const int target = box.Find("word", 0);
    QTextCursor c(box.document());
    c.setPosition(target + 1);
    const QRect r = box.cursorRect(c);  // viewport coordinates of the character's left edge
    // The cursor stands between w and o, so two pixels to its right is normally the o at target +
    // 1; the bounds allow one character either way.
    const int under = box.CharFromPos(QPoint(r.left() + 2, r.center().y()));
    EXPECT_GE(under, target);
    EXPECT_LE(under, target + 2);
    EXPECT_LE(box.CharFromPos(QPoint(1, 1)), 1);
}

TEST(RichTextBox, FormatsPageAfterPageFromTheFirstCharacterThatDidNotFit)
{
    RichTextBox box;
    box.LoadRtf(LongRtf(60));
    QImage page(300, 200, QImage::Format_RGB32);
    const QRectF rect(10, 10, 280, 180);
    // The same text laid out at the rectangle's width, to see where lines start.
    std::unique_ptr<QTextDocument> laid(box.document()->clone());
    // With no margin and the rectangle's width, the clone should break its lines where FormatRange
    // does, which makes its line starts a measure for the page breaks.
    laid->setDocumentMargin(0);
    laid->setTextWidth(rect.width());
    int start = 0, pages = 0;
    // The limit of 200 pages and the check that next moves past start both keep a call that makes
    // no progress from looping for ever.
    while (start < box.TextLength() && pages < 200) {
        page.fill(Qt::white);
        QPainter painter(&page);
        const int next = box.FormatRange(painter, rect, start);
        painter.end();
        ASSERT_GT(next, start);
        // Something was drawn, and only inside the rectangle.
        bool inked = false, outside = false;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (page.pixel(x, y) != qRgb(255, 255, 255)) {
                    inked = true;
                    // One pixel of slack on each side allows for smoothed glyph edges.
                    if (!rect.adjusted(-1, -1, 1, 1).contains(QPointF(x, y)))
                        outside = true;
                }
        EXPECT_TRUE(inked) << "page " << pages;
        EXPECT_FALSE(outside) << "page " << pages;
        // Each page goes on at the start of a line.
        const QTextBlock b = laid->findBlock(next);
        laid->documentLayout()->blockBoundingRect(b);  // lays the block out
        if (next < box.TextLength()) {
            const QTextLayout *l = b.layout();
            bool lineStart = false;
            for (int i = 0; l && i < l->lineCount(); ++i)
                if (b.position() + l->lineAt(i).textStart() == next)
                    lineStart = true;
            EXPECT_TRUE(lineStart || next == b.position()) << next;
        }
        start = next;
        ++pages;
    }
    EXPECT_EQ(start, box.TextLength());
    // Sixty paragraphs must need more than three pages but fewer than sixty, so a page has to hold
    // several paragraphs.
    EXPECT_GT(pages, 3);
    EXPECT_LT(pages, 60);
}

TEST(RichTextBox, PrintsEveryPageInsideTheMargins)
{
    QTemporaryDir dir;
    RichTextBox box;
    box.LoadRtf(LongRtf(150));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.path() + "/out.pdf");
    printer.setPageSize(QPageSize(QPageSize::A4));
    const int pages = box.PrintRTF(printer, 720, 720, 720, 720);
    EXPECT_GE(pages, 3);
    QFile pdf(dir.path() + "/out.pdf");
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // The character after Page keeps the page tree's /Type /Pages entry out of the count. The
    // three forms cover the ways the entry may go on.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), pages);
}

// A run of text without a break chance is laid out in time that grows with its square, and a
// paragraph is laid out whole before any of it shows: such runs get an invisible break chance
// at a bounded length and such paragraphs go on in a new one, so a page of one "word" of
// megabytes shows at once. Ordinary text keeps every character as written.
TEST(RichTextBox, UnbrokenTextIsBrokenAtABoundedLengthAndKeepsItsCharacters)
{
    const QString word = QStringLiteral("abcdefghij").repeated(100 * 1024);  // 1 MB, no space
    const struct {
        const char *name;
        QString text;
        // False where Text() must give back the input exactly. The address is 416 characters
        // without a break chance, over the limit of 256, and the sentences come to 54000
        // characters, over the paragraph limit of 20000.
        bool changed;
    } cases[] = {
        {"one word of a megabyte", word, true},
        {"an address of a few hundred characters",
         QStringLiteral("www.example.org/") + QStringLiteral("path/").repeated(80), true},
        {"ordinary sentences", QStringLiteral("Some words to fill a line. ").repeated(2000), true},
        {"a short word", QStringLiteral("Short"), false},
        {"Chinese without spaces", QString::fromUtf8("\xe4\xb8\xad\xe6\x96\x87").repeated(500), false},
    };
    for (const auto &c : cases) {
        QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ";
        for (QChar ch : c.text)
            rtf += ch.unicode() < 128 ? QByteArray(1, char(ch.unicode()))
                                      : "\\u" + QByteArray::number(qint16(ch.unicode())) + "?";
        RichTextBox box;
        box.LoadRtf(rtf + "}");
        QString shown = box.Text();
        // Takes out the zero-width spaces and paragraph breaks that loading may add; the inputs
        // contain neither, so what remains must equal the original.
        shown.remove(QChar(0x200B));
        shown.remove(u'\n');
        EXPECT_EQ(shown, c.text) << c.name;
        int longestRun = 0, longestParagraph = 0;
        for (QTextBlock b = box.document()->begin(); b.isValid(); b = b.next()) {
            longestParagraph = std::max(longestParagraph, int(b.text().size()));
            int run = 0;
            for (QChar ch : b.text()) {
                // Counts characters since the last break chance. Slashes and full stops do not
                // reset the run, so the address counts as one run until a zero-width space splits
                // it, while characters from 0x2E80 up, such as the Chinese ones, reset it each
                // time.
                run = ch.isSpace() || ch == u'-' || ch == QChar(0x200B) || ch.unicode() >= 0x2E80 ? 0 : run + 1;
                longestRun = std::max(longestRun, run);
            }
        }
        EXPECT_LE(longestRun, 256) << c.name;
        EXPECT_LE(longestParagraph, 20000) << c.name;
        if (!c.changed)
            EXPECT_EQ(box.Text(), c.text) << c.name;
    }
}
