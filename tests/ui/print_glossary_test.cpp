// Printing the glossary: the ready-made rich-text file goes to the printer page after page.
#include "platform/widgets/RichTextBox.h"
#include "player/core/PlayerState.h"
#include "player/reference/windows/Glossary.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace lumo;
using namespace lumo::core;
using namespace lumo::reference;

namespace {

// No test here reaches a print server of this machine: CUPS is pointed, before its first use,
// at a socket that is not there.
const bool kNoPrintServer = qputenv("CUPS_SERVER", "/nonexistent/lumo-test/cups.sock");

// "Pages: 3" and "Page size: 595 x 842 pts" of pdfinfo.
QString PdfInfo(const QString &pdf, const QString &field)
{
    QProcess p;
    p.start("pdfinfo", {pdf});
    if (!p.waitForFinished(30000))
        return {};
    // The colon is part of the match, so a field name that merely begins another one is not taken
    // for it. A missing field or a timeout gives an empty string, which toInt turns into 0, so the
    // page count checks fail.
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (line.startsWith(field + ":"))
            return line.mid(field.size() + 1).trimmed();
    return {};
}

class GlossaryPrint : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    PlayerState state;
    std::unique_ptr<Glossary> w;
    QStringList printed;
    int clicks = 0;
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so no test meets the window
        // pointer while it is still null.
        if (QStandardPaths::findExecutable("pdfinfo").isEmpty())
            GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
        state.programFolder = tmp.path();
        w = std::make_unique<Glossary>(state, nullptr);
        w->playClick = [this] { ++clicks; };
        w->printPdf = [this](const QString &pdf, const QString &) {
            // Numbered by the jobs so far, so a second print in the same test lands in printed[1]
            // instead of colliding with the first copy.
            const QString kept = tmp.filePath(QString("printed%1.pdf").arg(printed.size()));
            printed << kept;
            return QFile::copy(pdf, kept);
        };
    }
};

TEST_F(GlossaryPrint, LongGlossaryPrintsOnSeveralPortraitPages)
{
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ";
    // At 12 points (fs24 counts half points) a page holds somewhat over 50 lines, so 200 one-line
    // paragraphs fill about four pages; expecting at least three leaves room for font differences.
    for (int i = 0; i < 200; ++i)
        rtf += "\\b Term " + QByteArray::number(i) + "\\b0  a definition of the term that runs on.\\par ";
    rtf += "}";
    // Written after the window was built, so the glossary has to look for the file when printing,
    // not when constructed.
    test::writeFile(tmp.path() + "/ACEGLOSSARY.RTF", rtf);
    w->PrintReleased();
    EXPECT_EQ(clicks, 1);
    ASSERT_EQ(printed.size(), 1);
    const int pages = PdfInfo(printed[0], "Pages").toInt();
    EXPECT_GE(pages, 3);

    // The same file printed directly reports the same number of pages.
    widgets::RichTextBox box;
    box.LoadRtf(rtf);
    EXPECT_EQ(w->PrintRTF(box, 720, 720, 720, 720), pages);
    // "595 x 842 pts" splits into 595, x, 842 and pts, so the width is at index 0 and the height
    // at index 2.
    const QStringList size = PdfInfo(printed[1], "Page size").split(' ');
    ASSERT_GE(size.size(), 3);
    EXPECT_LT(size[0].toDouble(), size[2].toDouble()) << "portrait";
}

TEST_F(GlossaryPrint, MissingFilePrintsNothing)
{
    w->PrintReleased();
    EXPECT_TRUE(printed.isEmpty());
    // The click is played even when there is nothing to print.
    EXPECT_EQ(clicks, 1);
}

TEST_F(GlossaryPrint, RefusedJobCountsNoPages)
{
    widgets::RichTextBox box;
    box.LoadRtf("{\\rtf1 Hello\\par}");
    // The text still fills a page, but the count reports what the printer accepted, so a refused
    // job gives 0.
    w->printPdf = [](const QString &, const QString &) { return false; };
    EXPECT_EQ(w->PrintRTF(box, 720, 720, 720, 720), 0);
}

// Without a print server the print button prints nothing and says so, in the printer dialog's
// words, at once; the glossary stays open.
TEST(GlossaryWithoutPrintServer, PrintSaysNoPrinterIsSetUp)
{
    ASSERT_TRUE(kNoPrintServer);
    QTemporaryDir tmp;
    PlayerState state;
    state.programFolder = tmp.path();
    test::writeFile(tmp.path() + "/aceGlossary.rtf", "{\\rtf1\\ansi \\b Arabica\\b0  a coffee bean.\\par}");
    Glossary w(state, nullptr);  // the real printing, through CUPS
    QStringList told;
    w.tellLearner = [&](const QString &text) { told << text; };
    w.show();
    QElapsedTimer clock;
    clock.start();
    w.PrintReleased();
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(told, QStringList{"No printer is set up."});
    EXPECT_TRUE(w.isVisible());
}

}  // namespace
