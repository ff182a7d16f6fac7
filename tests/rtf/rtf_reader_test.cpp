// What the RTF reader builds: text in the right code page, character and paragraph formats,
// tables, pictures, hyperlinks, skipped destinations, and what it makes of malformed input.
#include "platform/rtf/RtfReader.h"
#include "platform/rtf/core/RtfTextSink.h"
#include "rtf/Corpus.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <gtest/gtest.h>
#include <set>

using namespace lumo;

namespace {

// Whole-text shortcut for cases that need no document of their own. The text-sink test further
// down also uses its result as the reference that rtf::RtfToText must equal.
QString Text(const QByteArray &rtf) { return rtf::RtfToPlainText(rtf); }

// The character format at the first character of the first occurrence of what.
QTextCharFormat FormatOf(const QTextDocument &doc, const QString &what)
{
    // The first match counts, so a probe word must not occur earlier in the text, not even across
    // the join of two neighbouring runs. Case matters here, unlike in BlockOf.
    const QTextCursor found = doc.find(what, 0, QTextDocument::FindCaseSensitively);
    EXPECT_FALSE(found.isNull()) << what.toStdString();
    // An ASSERT macro can't be used in a function that returns a value, so the failure is recorded
    // above and an empty format goes back; the caller's own checks then run against defaults.
    if (found.isNull())
        return {};
    // QTextCursor takes a non-const document, but this cursor only reads, so the caller's document
    // stays as it is.
    QTextCursor c(const_cast<QTextDocument *>(&doc));
    // charFormat() describes the character before the cursor, hence the + 1: for a match starting
    // at 6 the cursor goes to 7 and reports character 6. At the start itself it could report the
    // run before.
    c.setPosition(found.selectionStart() + 1);
    return c.charFormat();
}

// The paragraph format around the first match. The search ignores case and stays within one
// paragraph, though it can span a tab, as "a\tb" does below. With no match the failure is recorded
// and a default format is returned.
QTextBlockFormat BlockOf(const QTextDocument &doc, const QString &what)
{
    const QTextCursor found = doc.find(what);
    EXPECT_FALSE(found.isNull()) << what.toStdString();
    return found.block().blockFormat();
}

// A picture as the document holds it. The two sizes are independent: size comes from the format in
// the text, while image may have more or fewer pixels than that.
struct ImageInfo {
    QSizeF size;   // shown size in pixels
    QImage image;  // the picture drawn there
};

// Pictures in text order, those in table cells included, because the walk goes over the document's
// blocks one after another. A fragment is a run of text with one format, so two adjacent pictures
// with identical formats would come back as one entry.
std::vector<ImageInfo> Images(const QTextDocument &doc)
{
    std::vector<ImageInfo> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            const QTextImageFormat img = f.toImageFormat();
            // The format holds only a name; the pixels are a resource of the document under that
            // name. If none is found the image is null but the entry is still added, so the number
            // of pictures and their content can be checked separately.
            out.push_back({QSizeF(img.width(), img.height()),
                           doc.resource(QTextDocument::ImageResource, QUrl(img.name())).value<QImage>()});
        }
    return out;
}

// Only direct children of the root frame are listed, so a table nested in a cell is left out, and
// the cast drops frames that are not tables. The document owns the tables: the pointers are good
// only as long as it lives.
std::vector<QTextTable *> Tables(const QTextDocument &doc)
{
    std::vector<QTextTable *> out;
    for (QTextFrame *f : doc.rootFrame()->childFrames())
        if (auto *t = qobject_cast<QTextTable *>(f))
            out.push_back(t);
    return out;
}

// A PNG made in memory. One solid colour makes a decoded pixel easy to check and keeps even a 3000
// x 3000 picture short.
QByteArray PngBytes(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Tests call LUMO_NEED_RTF_CORPUS() before using this. A file that can't be opened records a
// failure and gives empty bytes, so the test goes on with an empty input.
QByteArray Corpus(const char *name)
{
    QFile f(test::RtfCorpusDir() + "/" + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

}  // namespace

TEST(RtfReader, DecodesUnicodeAndCodePages)
{
    struct Case {
        const char *rtf;
        const char16_t *text;
    };
    const Case cases[] = {
        {R"({\rtf1\ansi caf\'e9 \'80})", u"café €"},
        {R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8\'e2\'e5\'f2})", u"Привет"},
        {R"({\rtf1\ansi\uc1 A\u8364?B})", u"A€B"},
        {R"({\rtf1\ansi\uc2 \u21487\'82\'a0!})", u"可!"},  // two fallback bytes skipped
        {R"({\rtf1\ansi\uc0 \u8226 x})", u"•x"},
        {R"({\rtf1\ansi \u-3913?})", u"\uf0b7"},                                       // negative values wrap
        {R"({\rtf1\ansi{\uc3 \u1071 abc}d})", u"Яd"},                                  // \uc is per group
        {R"({\rtf1\ansi \u55357?\u56489?})", u"\U0001F4A9"},                           // surrogate pair
        {R"({\rtf1\ansi\uc0 \u-10240 x\u-9216\u-10240 y})", u"\uFFFDx\uFFFD\uFFFDy"},  // unpaired halves
        {R"({\rtf1\ansi\deff0{\fonttbl{\f0\fcharset128 MS Mincho;}}\'82\'a0\'93\'fa})", u"あ日"},
        {R"({\rtf1\ansi{\fonttbl{\f0 Arial;}{\f1\fcharset134 SimSun;}}\f1\'c4\'e3\f0 x})", u"你x"},
        {R"({\rtf1\ansi{\fonttbl{\f0\fcharset2 Symbol;}}\f0\'b7 a\'70})", u"• απ"},
        {R"({\rtf1\mac \'8e})", u"é"},
        {R"({\rtf1\ansi \{\}\\ \~\emdash\endash\lquote\rquote\ldblquote\rdblquote\bullet})", u"{}\\  —–‘’“”•"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Text(c.rtf), QString::fromUtf16(c.text)) << c.rtf;
}

TEST(RtfReader, SkipsDestinationsThatAreNotBodyText)
{
    // Each group here tests one reason for leaving text out: known tables and headers, \* groups
    // the reader doesn't know, notes, and text hidden by \v. The visible words stand between them,
    // so a group that ends too late would swallow body text.
    const QByteArray rtf =
        R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\colortbl;\red1\green2\blue3;}{\stylesheet{\s0 Normal;}})"
        R"({\info{\title T}{\author A}}{\header head}{\footer foot}{\*\generator gen;})"
        R"({\*\unknowndest hidden}{\*\bkmkstart b}Body{\super\chftn}{\footnote\chftn foot text} end)"
        R"({\*\annotation note}{\v secret}.})";
    // The 1 comes from the \chftn in the body, which shows the note's number; the second \chftn is
    // inside the footnote and goes with it.
    EXPECT_EQ(Text(rtf), "Body1 end.");
}

TEST(RtfReader, BuildsCharacterFormats)
{
    QTextDocument doc;
    // \fs counts half points, so \fs20 is 10 points and \fs36 is 18. The lone semicolon that opens
    // \colortbl is entry 0, the automatic colour, so \cf1 is red, \cb2 blue and \highlight3
    // yellow. Each format sits in its own group and must end with it.
    rtf::ReadRtf(R"({\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}{\f1 Courier New;}})"
                 R"({\colortbl;\red255\green0\blue0;\red0\green0\blue255;\red255\green255\blue0;})"
                 R"(\fs20 plain {\b bold}{\i italic}{\ul under}{\uld dotted}{\ulwave wave}{\strike gone})"
                 R"({\super up}{\sub down}{\caps caps}{\scaps small}{\cf1 red}{\cb2 blueback})"
                 R"({\highlight3 marked}{\f1\fs36 big}{\b\i both\plain reset}})",
                 doc);
    EXPECT_DOUBLE_EQ(FormatOf(doc, "plain").fontPointSize(), 10.0);
    EXPECT_EQ(FormatOf(doc, "plain").fontFamilies().toStringList(), QStringList{"Arial"});
    EXPECT_EQ(FormatOf(doc, "bold").fontWeight(), QFont::Bold);
    EXPECT_NE(FormatOf(doc, "plain").fontWeight(), QFont::Bold);
    EXPECT_TRUE(FormatOf(doc, "italic").fontItalic());
    EXPECT_EQ(FormatOf(doc, "under").underlineStyle(), QTextCharFormat::SingleUnderline);
    EXPECT_EQ(FormatOf(doc, "dotted").underlineStyle(), QTextCharFormat::DotLine);
    EXPECT_EQ(FormatOf(doc, "wave").underlineStyle(), QTextCharFormat::WaveUnderline);
    EXPECT_TRUE(FormatOf(doc, "gone").fontStrikeOut());
    EXPECT_EQ(FormatOf(doc, "up").verticalAlignment(), QTextCharFormat::AlignSuperScript);
    EXPECT_EQ(FormatOf(doc, "down").verticalAlignment(), QTextCharFormat::AlignSubScript);
    EXPECT_EQ(FormatOf(doc, "caps").fontCapitalization(), QFont::AllUppercase);
    EXPECT_EQ(FormatOf(doc, "small").fontCapitalization(), QFont::SmallCaps);
    EXPECT_EQ(FormatOf(doc, "red").foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(FormatOf(doc, "blueback").background().color(), QColor(0, 0, 255));
    EXPECT_EQ(FormatOf(doc, "marked").background().color(), QColor(255, 255, 0));
    EXPECT_EQ(FormatOf(doc, "big").fontFamilies().toStringList(), QStringList{"Courier New"});
    EXPECT_DOUBLE_EQ(FormatOf(doc, "big").fontPointSize(), 18.0);
    EXPECT_TRUE(FormatOf(doc, "both").fontItalic());
    // No brace stands between the two words, so this shows that \plain itself clears the italics
    // within the group.
    EXPECT_FALSE(FormatOf(doc, "reset").fontItalic());
    EXPECT_DOUBLE_EQ(FormatOf(doc, "reset").fontPointSize(), 12.0);  // \plain: 12 points
}

TEST(RtfReader, BuildsParagraphFormats)
{
    QTextDocument doc;
    // Lengths are in twips, 15 to a pixel at 96 dpi: \li1440 is 96 px, \fi-360 is -24 px and
    // \sb300 is 20 px. With \slmult1 the line spacing counts in 240ths of a line, so \sl360 is 360
    // / 240 = 150%. \tqr sets the kind of the next \tx only, so the first stop stays a left one.
    rtf::ReadRtf(R"({\rtf1\ansi\pard\qc centred\par\pard\qr right\par\pard\qj just\par)"
                 R"(\pard\li1440\ri720\fi-360\sb300\sa150 indented\par)"
                 R"(\pard\sl360\slmult1 spaced\par\pard\tx1440\tqr\tx4320 a\tab b\tab c\par)"
                 R"(\pard one\line two\page after})",
                 doc);
    // alignment() can carry vertical bits as well; the mask leaves the horizontal part to compare.
    EXPECT_EQ(BlockOf(doc, "centred").alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(BlockOf(doc, "right").alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(BlockOf(doc, "just").alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    const QTextBlockFormat ind = BlockOf(doc, "indented");
    EXPECT_DOUBLE_EQ(ind.leftMargin(), 96);
    EXPECT_DOUBLE_EQ(ind.rightMargin(), 48);
    EXPECT_DOUBLE_EQ(ind.textIndent(), -24);
    EXPECT_DOUBLE_EQ(ind.topMargin(), 20);
    EXPECT_DOUBLE_EQ(ind.bottomMargin(), 10);
    EXPECT_EQ(BlockOf(doc, "spaced").lineHeightType(), QTextBlockFormat::ProportionalHeight);
    EXPECT_DOUBLE_EQ(BlockOf(doc, "spaced").lineHeight(), 150);
    const QList<QTextOption::Tab> tabs = BlockOf(doc, "a\tb").tabPositions();
    // Stops the test here if the count is wrong, since the next lines index the list.
    ASSERT_EQ(tabs.size(), 2);
    EXPECT_DOUBLE_EQ(tabs[0].position, 96);
    EXPECT_EQ(tabs[1].type, QTextOption::RightTab);
    // \page has to start a new block, because the break is a property of the block that follows
    // it.
    EXPECT_EQ(BlockOf(doc, "after").pageBreakPolicy(), QTextFormat::PageBreak_AlwaysBefore);
    // \par, \line and \page each give exactly one line break in the plain text, and a tab stays a
    // tab.
    EXPECT_EQ(rtf::PlainText(doc), "centred\nright\njust\nindented\nspaced\na\tb\tc\none\ntwo\nafter");
    // \pard resets what the paragraph before set.
    EXPECT_DOUBLE_EQ(BlockOf(doc, "spaced").leftMargin(), 0);
}

TEST(RtfReader, BuildsTablesWithCellWidths)
{
    QTextDocument doc;
    // The second row has \cell twice in a row for an empty middle cell, and a \par inside its last
    // cell, which must make a second paragraph there and not a new row.
    rtf::ReadRtf(R"({\rtf1\ansi before\par)"
                 R"(\trowd\cellx1500\cellx4500\cellx6000\intbl a\cell b\cell c\cell\row)"
                 R"(\trowd\cellx1500\cellx4500\cellx6000\intbl d\cell\cell f\par g\cell\row)"
                 R"(\pard after})",
                 doc);
    const auto tables = Tables(doc);
    ASSERT_EQ(tables.size(), 1u);
    QTextTable *t = tables[0];
    EXPECT_EQ(t->rows(), 2);
    EXPECT_EQ(t->columns(), 3);
    const auto widths = t->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 3);
    // \cellx gives right edges, so a width is the distance to the edge before: 1500 / 15 = 100,
    // (4500 - 1500) / 15 = 200, (6000 - 4500) / 15 = 100.
    EXPECT_DOUBLE_EQ(widths[0].rawValue(), 100);
    EXPECT_DOUBLE_EQ(widths[1].rawValue(), 200);
    EXPECT_DOUBLE_EQ(widths[2].rawValue(), 100);
    // Selects from the first to the last cursor position of the cell. Qt separates paragraphs in
    // selected text with U+2029, which is turned into a newline to keep the expected strings
    // readable.
    auto cellText = [t](int r, int c) {
        QTextCursor a = t->cellAt(r, c).firstCursorPosition();
        a.setPosition(t->cellAt(r, c).lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return a.selectedText().replace(QChar::ParagraphSeparator, '\n');
    };
    EXPECT_EQ(cellText(0, 1), "b");
    EXPECT_EQ(cellText(1, 1), "");
    EXPECT_EQ(cellText(1, 2), "f\ng");
    EXPECT_TRUE(rtf::PlainText(doc).startsWith("before\n"));
    EXPECT_TRUE(rtf::PlainText(doc).endsWith("\nafter"));
}

TEST(RtfReader, MergesCellsAcrossAndDown)
{
    QTextDocument doc;
    // Cells covered by a merge still have their own \cellx and \cell, with no text. \clmgf and
    // \clvmgf open a merge across and down; \clmrg and \clvmrg continue it. The reader has to
    // count the covered cells, or the ones after them would slip to the left.
    rtf::ReadRtf(R"({\rtf1\ansi)"
                 R"(\trowd\clmgf\cellx1000\clmrg\cellx2000\clvmgf\cellx3000\intbl wide\cell\cell tall\cell\row)"
                 R"(\trowd\cellx1000\cellx2000\clvmrg\cellx3000\intbl a\cell b\cell\cell\row)"
                 R"(\trowd\cellx1000\cellx2000\clvmrg\cellx3000\intbl c\cell d\cell\cell\row\pard after})",
                 doc);
    const auto tables = Tables(doc);
    ASSERT_EQ(tables.size(), 1u);
    QTextTable *t = tables[0];
    EXPECT_EQ(t->rows(), 3);
    EXPECT_EQ(t->cellAt(0, 0).columnSpan(), 2);
    EXPECT_EQ(t->cellAt(0, 2).rowSpan(), 3);
    // The merge across belongs to the first row only, so the last row still has a column 1 of its
    // own.
    EXPECT_EQ(t->cellAt(2, 1).firstCursorPosition().block().text(), "d");
    EXPECT_TRUE(rtf::PlainText(doc).contains("wide"));
    EXPECT_TRUE(rtf::PlainText(doc).contains("tall"));
}

TEST(RtfReader, LongTablesKeepEveryRowInOrder)
{
    // Only the first row is defined: the 999 after it have no \trowd and must take over its two
    // columns.
    QByteArray rtf = "{\\rtf1\\ansi\\trowd\\cellx1000\\cellx2000 ";
    for (int i = 0; i < 1000; ++i)
        rtf += "\\intbl r" + QByteArray::number(i) + "\\cell x\\cell\\row ";
    QTextDocument doc;
    rtf::ReadRtf(rtf + "\\pard end}", doc);
    int rows = 0;
    // The rows may be spread over several tables, so they are added up and each part must have
    // both columns.
    for (QTextTable *t : Tables(doc)) {
        EXPECT_EQ(t->columns(), 2);
        rows += t->rows();
    }
    EXPECT_EQ(rows, 1000);
    const QString text = rtf::PlainText(doc);
    EXPECT_LT(text.indexOf("r299\n"), text.indexOf("r300\n"));
    EXPECT_TRUE(text.contains("r999\nx"));
    EXPECT_TRUE(text.endsWith("end"));
}

TEST(RtfReader, ShowsPicturesAtTheirGoalSize)
{
    const QByteArray png = PngBytes(40, 20);
    QTextDocument doc;
    // The first picture is written in hex. The second is raw: \bin gives the byte count, and
    // exactly that many bytes after the single space belong to the picture, whatever they look
    // like, braces and backslashes included.
    const QByteArray rtf = "{\\rtf1\\ansi A{\\pict\\pngblip\\picw40\\pich20\\picwgoal1500\\pichgoal750 " + png.toHex()
                           + "}B{\\pict\\pngblip\\picwgoal600\\pichgoal300\\picscalex50\\picscaley200\\bin"
                           + QByteArray::number(png.size()) + " " + png + "}C"
                           + "{\\pict\\wmetafile8\\picw2540\\pich1270\\picwgoal2880\\pichgoal1440 0102ff}D"
                           + "{\\pict\\emfblip\\picw5080\\pich2540 0102}E}";
    const rtf::ReadStats stats = rtf::ReadRtf(rtf, doc);
    // The two PNGs are decoded; the two metafiles are not drawn but keep their place. Both kinds
    // appear in Images and as one U+FFFC each in the text.
    EXPECT_EQ(stats.pictures, 2);
    EXPECT_EQ(stats.placeholders, 2);
    const auto images = Images(doc);
    ASSERT_EQ(images.size(), 4u);
    // The goal size in twips decides what is shown, 1500 / 15 by 750 / 15, while the stored image
    // keeps its 40 x 20 pixels and is not enlarged.
    EXPECT_EQ(images[0].size, QSizeF(100, 50));
    EXPECT_EQ(images[0].image.size(), QSize(40, 20));
    EXPECT_EQ(images[0].image.pixelColor(5, 5), QColor(Qt::red));
    // The goal of 600 x 300 twips is 40 x 20 px before scaling.
    EXPECT_EQ(images[1].size, QSizeF(20, 40));   // scaled 50% x 200%
    EXPECT_EQ(images[2].size, QSizeF(192, 96));  // a metafile: a box of its goal size
    // For a metafile \picw and \pich are in hundredths of a millimetre: 5080 is 2 inches, or 192
    // px at 96 dpi.
    EXPECT_EQ(images[3].size, QSizeF(192, 96));  // no goal: 50.8 x 25.4 mm
    EXPECT_EQ(rtf::PlainText(doc), QString("A\uFFFCB\uFFFCC\uFFFCD\uFFFCE"));
}

// Pictures are kept at the size they are shown (with twice the detail), and a document keeps a
// bounded number of pixels of them whatever its pictures hold: a dozen pictures of 3,000 x 3,000
// pixels stay small, and each still shows at its goal size.
TEST(RtfReader, KeepsPicturesAtTheSizeTheyShowWithinABoundForTheDocument)
{
    const QByteArray huge = PngBytes(3000, 3000).toHex();
    // keptAtMost is twice the shown size, 900 / 15 = 60 giving 120, unless the source has fewer
    // pixels: in the last case twice 2112 would be 4224, but the picture has only 3000.
    const struct {
        const char *name;
        QByteArray goal;
        QSizeF shown;
        int pictures;
        QSize keptAtMost;
    } cases[] = {
        {"shown small", "\\picwgoal900\\pichgoal600", QSizeF(60, 40), 12, QSize(120, 80)},
        {"shown at the page's width", "\\picwgoal14400\\pichgoal14400", QSizeF(960, 960), 12, QSize(1920, 1920)},
        {"no goal: its own size, as far as a page shows one", "", QSizeF(2112, 2112), 12, QSize(3000, 3000)},
    };
    for (const auto &c : cases) {
        QByteArray rtf = "{\\rtf1\\ansi ";
        for (int i = 0; i < c.pictures; ++i)
            rtf += "{\\pict\\pngblip\\picw3000\\pich3000" + c.goal + " " + huge + "}";
        QTextDocument doc;
        rtf::ReadRtf(rtf + "}", doc);
        const auto images = Images(doc);
        ASSERT_EQ(int(images.size()), c.pictures) << c.name;
        qint64 kept = 0;
        for (const auto &image : images) {
            EXPECT_EQ(image.size, c.shown) << c.name;
            EXPECT_LE(image.image.width(), c.keptAtMost.width()) << c.name;
            EXPECT_LE(image.image.height(), c.keptAtMost.height()) << c.name;
            // Without this, a reader that dropped the pixels altogether would meet the upper
            // limits too.
            EXPECT_GT(image.image.width(), 0) << c.name;
            kept += qint64(image.image.width()) * image.image.height();
        }
        // In the second case twice the shown size is not small enough: 12 x 1920 x 1920 is
        // 44,236,800 pixels. The reader has to shrink pictures further when a document holds many,
        // while the shown sizes checked above stay the same.
        EXPECT_LE(kept, 33'000'000) << c.name;  // about 128 MB, not 12 x 36 MB
    }
}

TEST(RtfReader, KeepsHyperlinkTargetsAndFieldResults)
{
    QTextDocument doc;
    // In the raw string \\l is an escaped RTF backslash, so the instruction reads \l, a target
    // within the document, which becomes a # link. PAGE is no link: only its stored result is
    // shown.
    const auto stats = rtf::ReadRtf(
        R"({\rtf1\ansi see {\field{\*\fldinst{HYPERLINK "http://example.com/a b" }}{\fldrslt{\ul site}}} and )"
        R"({\field{\*\fldinst HYPERLINK \\l "part2"}{\fldrslt here}} and {\field{\*\fldinst PAGE}{\fldrslt 7}}.})",
        doc);
    EXPECT_EQ(rtf::PlainText(doc), "see site and here and 7.");
    EXPECT_EQ(stats.hyperlinks, 2);
    EXPECT_EQ(FormatOf(doc, "site").anchorHref(), "http://example.com/a b");
    EXPECT_TRUE(FormatOf(doc, "site").isAnchor());
    EXPECT_EQ(FormatOf(doc, "here").anchorHref(), "#part2");
    EXPECT_FALSE(FormatOf(doc, "7").isAnchor());
    // The text after a field must not inherit its link.
    EXPECT_FALSE(FormatOf(doc, "and").isAnchor());
}

TEST(RtfReader, ShowsListNumbersAndBullets)
{
    // Two ways of writing a ready-made number, \listtext and \pntext, are both shown with their
    // tab. The \pn group only describes the numbering, so the "." inside it must not appear.
    EXPECT_EQ(Text(R"({\rtf1\ansi{\fonttbl{\f1\fcharset2 Symbol;}})"
                   R"({\listtext\f1 \'b7\tab}one\par{\pntext 2.\tab}two\par{\*\pn\pnlvlbody{\pntxta .}}three})"),
              "•\tone\n2.\ttwo\nthree");
}

// Text that word processors show and older readers lost, each from a small file of its own.
QByteArray Fixture(const char *name)
{
    // Fixtures come from the source tree, so tests using them don't need the corpus.
    QFile f(test::sourceDir() + "/tests/rtf/fixtures/" + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

TEST(RtfReaderFixtures, ListNumbersComeFromTheListTable)
{
    // Levels restart below a higher level, placeholders take each level's format, \levelfollow
    // picks tab, space or nothing; a paragraph's own \listtext wins; an empty paragraph and an
    // unknown list show no number.
    const QStringList lines = Text(Fixture("list_table_numbers.rtf")).split('\n');
    // After "Two" the sublevel starts again, giving "2.a)" and not "2.c)". The separators differ
    // by level: a tab after "1.", a space after "1.a)", nothing after the bullet.
    const QStringList expected = {"1.\tOne",       "1.a) Sub",   "1.b) Sub two", "2.\tTwo", "2.a) Sub again", "",
                                  u"\u2022Dot"_qs, "iv.\tRoman", "IX.\tOwn",     "Unknown", "Plain"};
    ASSERT_GE(lines.size(), expected.size()) << Text(Fixture("list_table_numbers.rtf")).toStdString();
    EXPECT_EQ(lines.mid(0, expected.size()), expected);
}

TEST(RtfReaderFixtures, FieldsWithoutResultShowWhatWordProcessorsShow)
{
    const QStringList lines = Text(Fixture("macrobutton_field.rtf")).split('\n');
    ASSERT_GE(lines.size(), 4);
    // A field that has a result shows it; one without shows its button text in the line where it
    // stands.
    EXPECT_EQ(lines.mid(0, 4), (QStringList{"Press [Click here] now.", "Sign here", "Result", "Next"}));
}

TEST(RtfReaderFixtures, TextBoxesAndFramesShowTheirTextOnce)
{
    const QStringList lines = Text(Fixture("text_box_and_frame.rtf")).split('\n');
    ASSERT_GE(lines.size(), 4);
    // The lines are compared by position, so a second copy of the boxed or framed text before
    // "After" would push it out of place.
    EXPECT_EQ(lines.mid(0, 4), (QStringList{"Before", "Boxed text", "Framed", "After"}));
}

TEST(RtfReaderFixtures, DefaultTabStopsFollowTheLastSetStop)
{
    // \tx720 puts the first stop at 48 px; after it, stops every \deftab1000 (66.7 px), and
    // every 720 twips (48 px) in a file that does not say.
    for (const auto &[deftab, second] :
         {std::pair{QByteArray("\\deftab1000"), 1000 / 15.0}, std::pair{QByteArray(), 96.0}}) {
        QTextDocument doc;
        doc.setDocumentMargin(0);
        QByteArray rtf = Fixture("default_tab_stops.rtf");
        // The first round replaces the word with itself and changes nothing; the second removes
        // it, leaving a file that sets no default.
        rtf.replace("\\deftab1000", deftab);
        rtf::ReadRtf(rtf, doc);
        doc.setTextWidth(1000);
        doc.size();  // lays the document out
        const QTextBlock block = doc.begin();
        ASSERT_EQ(block.text(), "a\tb\tc");
        const QTextLine line = block.layout()->lineAt(0);
        // In "a\tb\tc" position 2 is the b and position 4 the c, the first characters after each
        // tab. Default stops are counted from the margin, not from the last set stop: after 720
        // twips the next multiple of 1000 is 1000, or 66.7 px, and the next multiple of 720 is
        // 1440, or 96 px.
        EXPECT_NEAR(line.cursorToX(2), 48.0, 1.0) << deftab.constData();
        EXPECT_NEAR(line.cursorToX(4), second, 1.0) << deftab.constData();
    }
}

// The text sink (what lumo-rtf text prints) gives the document's text without building one:
// tables with merged and extra cells, long tables split, pictures, lists, fields, plain text.
TEST(RtfReaderFixtures, TextSinkGivesTheDocumentsText)
{
    QByteArray longTable = "{\\rtf1 ";
    // Unlike in LongTablesKeepEveryRowInOrder, each row repeats its definition.
    for (int r = 0; r < 305; ++r)
        longTable += "\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row ";
    longTable += "after}";
    // No expected text is given, as the two ways of reading are compared with each other. The
    // later cases are a picture whose data stops after four bytes, the character U+FEFF (65279),
    // input with no RTF header and mixed line ends, and a group left open.
    const QByteArray cases[] = {
        Fixture("list_table_numbers.rtf"),
        Fixture("macrobutton_field.rtf"),
        Fixture("text_box_and_frame.rtf"),
        Fixture("default_tab_stops.rtf"),
        // Merged across, merged down (the covered cells' text joins the first cell), extra cells.
        "{\\rtf1 before\\par\\trowd\\clmgf\\cellx1000\\clmrg\\cellx2000\\cellx3000\\intbl a\\cell b\\cell c\\cell "
        "d\\cell\\row"
        "\\trowd\\clvmgf\\cellx1000\\cellx2000\\intbl p\\par q\\cell r\\cell\\row"
        "\\trowd\\clvmrg\\cellx1000\\cellx2000\\intbl s\\cell t\\cell\\row\\pard after\\par}",
        "{\\rtf1 \\trowd\\cellx1000\\intbl x\\cell\\row\\trowd\\cellx1000\\intbl y\\cell\\row}",
        longTable,
        "{\\rtf1 pic {\\pict\\pngblip 89504e47}\\line two\\~three\\u65279 x\\par\\u65279 y}",
        "not rich\r\ntext\rwith\xa0lines",
        "{\\rtf1 unclosed {\\b group",
    };
    for (const QByteArray &rtf : cases) {
        const QString text = QString::fromStdU16String(
            rtf::RtfToText(std::string_view(rtf.constData(), static_cast<std::size_t>(rtf.size()))));
        EXPECT_EQ(text, Text(rtf)) << rtf.left(120).toStdString();
    }
}

TEST(RtfReader, MalformedInputGivesWhatCouldBeRead)
{
    struct Case {
        QByteArray rtf;
        QString text;
    };
    // A \bin count larger than the input takes all that is left, so "yz" is lost. Numbers beyond
    // 32 bits, 20,000 nested groups and cell edges that run backwards must not stop the reader.
    // The picture with bad hex still leaves its U+FFFC.
    const Case cases[] = {
        {R"({\rtf1\ansi unclosed {\b group)", "unclosed group"},
        {"{\\rtf1\\ansi closed} \xEF\xBF\xBD junk after the end}", "closed"},
        {"{\\rtf1\\ansi a\\'4", "a "},
        {R"({\rtf1\ansi x\bin99999999999 yz})", "x"},
        {R"({\rtf1\ansi\fs-999999999999 \li2147483647\uc99999 \u99999999 q\cf99999 w})", ""},
        {"{\\rtf1\\ansi " + QByteArray(20000, '{') + "deep" + QByteArray(20000, '}') + "}", "deep"},
        {R"({\rtf1\ansi {\pict\pngblip 89504e47zz}after})", "\uFFFCafter"},
        {R"({\rtf1\ansi\trowd\cellx-5\cellx999999999 \intbl a\cell b\cell c\cell\row})", ""},
        {R"({\rtf1\ansi\thisisaverylongcontrolwordthatgoesonandonandonandon1234567890123 ok})", "ok"},
        {"Just text, no header", "Just text, no header"},
        {"", ""},
    };
    for (const Case &c : cases) {
        QTextDocument doc;
        rtf::ReadRtf(c.rtf, doc);
        // An empty expected text means that the result is not compared: such a case only has to
        // get through the reader.
        if (!c.text.isEmpty())
            EXPECT_EQ(rtf::PlainText(doc), c.text) << c.rtf.left(80).toStdString();
    }
}

// Corpus files: what the reader built against what the file says.
TEST(RtfReaderCorpus, Formatting)
{
    LUMO_NEED_RTF_CORPUS();
    QTextDocument doc;
    rtf::ReadRtf(Corpus("pd_formatting_word.rtf"), doc);
    EXPECT_EQ(FormatOf(doc, "bold").fontWeight(), QFont::Bold);
    EXPECT_TRUE(FormatOf(doc, "italics").fontItalic());
    EXPECT_TRUE(FormatOf(doc, "and italics").fontItalic());
    // The same words were just checked for italics, so both formats must hold at once.
    EXPECT_EQ(FormatOf(doc, "and italics").fontWeight(), QFont::Bold);
    EXPECT_TRUE(FormatOf(doc, "underlined").fontUnderline());
    EXPECT_TRUE(FormatOf(doc, "strikeout").fontStrikeOut());
    EXPECT_EQ(FormatOf(doc, "superscript").verticalAlignment(), QTextCharFormat::AlignSuperScript);
    EXPECT_EQ(FormatOf(doc, "subscript").verticalAlignment(), QTextCharFormat::AlignSubScript);
    EXPECT_EQ(FormatOf(doc, "Small Caps").fontCapitalization(), QFont::SmallCaps);
    EXPECT_FALSE(rtf::PlainText(doc).contains("secret"));  // hidden text stays hidden
}

TEST(RtfReaderCorpus, Colours)
{
    LUMO_NEED_RTF_CORPUS();
    QTextDocument doc;
    rtf::ReadRtf(Corpus("rj_colors_wordpad.rtf"), doc);
    EXPECT_EQ(FormatOf(doc, "Colored Line").foreground().color(), QColor(0, 255, 0));
    EXPECT_EQ(FormatOf(doc, "Highlighted Line").background().color(), QColor(255, 0, 0));
    EXPECT_EQ(FormatOf(doc, "Colored & Highlighted").foreground().color(), QColor(255, 255, 255));
    EXPECT_EQ(FormatOf(doc, "Colored & Highlighted").background().color(), QColor(0, 0, 255));
    // \fs counts half points, so 8.5 points is a value of 17 and must not be rounded to whole
    // points.
    EXPECT_DOUBLE_EQ(FormatOf(doc, "Normal Line 1").fontPointSize(), 8.5);
}

TEST(RtfReaderCorpus, Tables)
{
    LUMO_NEED_RTF_CORPUS();
    QTextDocument doc;
    const auto stats = rtf::ReadRtf(Corpus("tk_table_cells_wordpad.rtf"), doc);
    EXPECT_EQ(stats.tables, 1);
    const auto tables = Tables(doc);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0]->rows(), 4);
    EXPECT_EQ(tables[0]->columns(), 2);
    const auto widths = tables[0]->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 2);
    // The first cell starts left of the margin, so its width is 4788 / 15 = 319.2 px, the same as
    // the second; measured from 0 it would come out as 312.
    EXPECT_DOUBLE_EQ(widths[0].rawValue(), (4680 + 108) / 15.0);  // from \trleft-108
    EXPECT_DOUBLE_EQ(widths[1].rawValue(), (9468 - 4680) / 15.0);
    EXPECT_EQ(tables[0]->cellAt(2, 0).firstCursorPosition().block().text(), QString::fromUtf8("ä"));
}

TEST(RtfReaderCorpus, Pictures)
{
    LUMO_NEED_RTF_CORPUS();
    QTextDocument doc;
    auto stats = rtf::ReadRtf(Corpus("rp_issue37_png.rtf"), doc);
    EXPECT_EQ(stats.pictures, 2);
    auto images = Images(doc);
    ASSERT_EQ(images.size(), 2u);
    // Goal sizes in twips again; the fraction is kept, 3654 / 15 = 243.6 px.
    EXPECT_EQ(images[0].size, QSizeF(3654 / 15.0, 2795 / 15.0));
    EXPECT_EQ(images[1].size, QSizeF(3884 / 15.0, 2081 / 15.0));
    EXPECT_FALSE(images[0].image.isNull());

    // JPEG pictures (their metafile alternates are not shown twice).
    QTextDocument doc2;
    stats = rtf::ReadRtf(Corpus("tk_images_jpeg_wmf.rtf"), doc2);
    EXPECT_EQ(stats.pictures, 2);
    EXPECT_EQ(stats.placeholders, 0);

    // An EMF picture is a box of its size, never dropped from the layout.
    QTextDocument doc3;
    stats = rtf::ReadRtf(Corpus("rl_emfblip.rtf"), doc3);
    EXPECT_GE(stats.placeholders, 1);
    for (const ImageInfo &i : Images(doc3)) {
        // The box needs a visible extent, so a placeholder of zero or almost no size would fail
        // here.
        EXPECT_GT(i.size.width(), 10);
        EXPECT_GT(i.size.height(), 10);
    }
}

TEST(RtfReaderCorpus, ListsAndHyperlinks)
{
    LUMO_NEED_RTF_CORPUS();
    // The marker has to stand directly before its item, joined by a tab, so finding the two apart
    // in the text is not enough.
    EXPECT_TRUE(rtf::RtfToPlainText(Corpus("rp_list_word.rtf")).contains(QString::fromUtf8("•\tBullet")));
    EXPECT_TRUE(rtf::RtfToPlainText(Corpus("rp_list_word.rtf")).contains("1.\tList 1"));
    QTextDocument doc;
    const auto stats = rtf::ReadRtf(Corpus("pd_link.rtf"), doc);
    EXPECT_GE(stats.hyperlinks, 1);
}
