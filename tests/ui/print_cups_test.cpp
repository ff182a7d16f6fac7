// Printing against a private CUPS server whose two queues write every PDF they receive to a
// file: what arrives is checked with poppler's pdfinfo and pdftoppm.
#include "platform/desktop/SystemDesktop.h"
#include "platform/print/Print.h"
#include "platform/widgets/RichTextBox.h"
#include "player/core/InterfaceText.h"
#include "player/core/MessageSink.h"
#include "player/core/PlayerState.h"
#include "player/mainwindow/windows/PrinterDialog.h"
#include "player/reference/windows/Glossary.h"
#include "player/reference/windows/Repository.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>
#include <signal.h>
#include <thread>
#include <unistd.h>

using namespace lumo;
using namespace lumo::core;
using namespace lumo::mainwindow;

namespace {

constexpr int kJobWaitMs = 60000;  // generous: the machine may be busy

struct PdfFacts {
    int pages = 0;
    double width = 0, height = 0;  // points, of the first page
};

PdfFacts PdfInfo(const QString &path)
{
    QProcess p;
    p.start("pdfinfo", {path});
    p.waitForFinished(30000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    PdfFacts f;
    const auto pages = QRegularExpression("Pages:\\s+(\\d+)").match(out);
    const auto size = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+)").match(out);
    if (pages.hasMatch())
        f.pages = pages.captured(1).toInt();
    if (size.hasMatch()) {
        f.width = size.captured(1).toDouble();
        f.height = size.captured(2).toDouble();
    }
    return f;
}

// The smallest rectangle holding every pixel darker than near-white.
QRect InkBox(const QImage &page)
{
    const QImage g = page.convertToFormat(QImage::Format_Grayscale8);
    int left = g.width(), top = g.height(), right = -1, bottom = -1;
    for (int y = 0; y < g.height(); ++y) {
        const uchar *row = g.constScanLine(y);
        for (int x = 0; x < g.width(); ++x)
            if (row[x] < 230) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Every page of the PDF rendered in grey at 72 dpi: one pixel is one point.
QList<QImage> RenderPages(const QString &pdf, const QString &folder)
{
    QDir().mkpath(folder);
    QProcess p;
    p.start("pdftoppm", {"-r", "72", "-gray", pdf, folder + "/page"});
    p.waitForFinished(60000);
    QList<QImage> pages;
    QDir dir(folder);
    for (const QString &name : dir.entryList({"page*.pgm"}, QDir::Files, QDir::Name))
        pages << QImage(dir.filePath(name));
    return pages;
}

// With no print server every call returns at once: no printers, no default, a refused job.
TEST(NoPrintServer, EveryCallReturnsEmptyOrRefused)
{
    QTemporaryDir tmp;
    const QByteArray oldServer = qgetenv("CUPS_SERVER"), oldHome = qgetenv("HOME");
    qputenv("CUPS_SERVER", (tmp.path() + "/no-such.sock").toUtf8());
    qputenv("HOME", tmp.path().toUtf8());
    // CUPS keeps its server setting per thread: a new thread reads the variable afresh.
    std::thread([&] {
        EXPECT_FALSE(print::ServerReachable());
        EXPECT_TRUE(print::ListDestinations().empty());
        EXPECT_TRUE(print::DefaultDestination().isEmpty());
        EXPECT_FALSE(print::SetUserDefault("LumoPdfA"));
        const auto r = print::PrintPdf(QString(), tmp.path() + "/x.pdf", "x", 1000);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, "The print server cannot be reached.");
        EXPECT_FALSE(print::WaitUntilIdle(QString(), 1000));
        EXPECT_FALSE(print::DefaultPaper(QString()).isValid());
    }).join();
    qputenv("CUPS_SERVER", oldServer);
    qputenv("HOME", oldHome);
}

class CupsServer : public ::testing::Test {
protected:
    static inline QTemporaryDir *dir = nullptr;
    static inline qint64 pid = 0;
    static inline QString skipReason;  // the machine cannot run a private server here
    static inline QString failReason;  // it could, but the server did not start

    static void SetUpTestSuite()
    {
        if (geteuid() != 0) {
            skipReason = "a private cupsd needs root here";
            return;
        }
        for (const char *tool : {"cupsd", "lpadmin", "lpoptions", "lpstat", "pdfinfo", "pdftoppm"})
            if (QStandardPaths::findExecutable(tool, {"/usr/sbin", "/usr/bin", "/sbin", "/bin"}).isEmpty()) {
                skipReason = QString("%1 is not installed (scripts/deps.sh installs it)").arg(tool);
                return;
            }
        dir = new QTemporaryDir;
        // The server's filters run as user lp, who must be able to pass through the folder.
        QFile::setPermissions(dir->path(), QFile::permissions(dir->path()) | QFile::ExeOther | QFile::ExeGroup);
        // The user's printer settings (lpoptions) go to a home of the test's own, never to
        // the real user's.
        QDir().mkpath(dir->path() + "/home");
        qputenv("HOME", (dir->path() + "/home").toUtf8());
        qunsetenv("LPDEST");
        qunsetenv("PRINTER");
        QProcess p;
        p.start("sh", {test::sourceDir() + "/scripts/cups-test-server.sh", dir->path() + "/cups"});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            failReason = "the private cupsd did not start: " + QString::fromUtf8(p.readAllStandardError());
            return;
        }
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const auto m = QRegularExpression("CUPS_SERVER=(\\S+) CUPS_SERVERROOT=(\\S+) PID=(\\d+)").match(out);
        if (!m.hasMatch()) {
            failReason = "unexpected output of the server script: " + out;
            return;
        }
        qputenv("CUPS_SERVER", m.captured(1).toUtf8());
        qputenv("CUPS_SERVERROOT", m.captured(2).toUtf8());
        pid = m.captured(3).toLongLong();
    }
    static void TearDownTestSuite()
    {
        if (pid > 0) {
            ::kill(pid_t(pid), SIGTERM);
            // Wait for the server to end (or become a zombie) before its folders go.
            QDeadlineTimer deadline(10000);
            while (!deadline.hasExpired()) {
                QFile stat(QString("/proc/%1/stat").arg(pid));
                if (!stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z "))
                    break;
                QThread::msleep(20);
            }
        }
        delete dir;
        dir = nullptr;
        pid = 0;
    }
    void SetUp() override
    {
        if (!skipReason.isEmpty())
            GTEST_SKIP() << skipReason.toStdString();
        if (!failReason.isEmpty())
            FAIL() << failReason.toStdString();
        QFile::remove(Out("a.pdf"));
        QFile::remove(Out("b.pdf"));
        ASSERT_TRUE(print::SetUserDefault("LumoPdfA"));
    }
    static QString Out(const char *name) { return dir->path() + "/cups/out/" + name; }
    // The end of the server's log, for failure messages.
    static std::string ServerLog()
    {
        QFile f(dir->path() + "/cups/log/error_log");
        if (!f.open(QIODevice::ReadOnly))
            return "(no server log)";
        const QByteArray all = f.readAll();
        return "\nserver log:\n" + all.right(3000).toStdString();
    }
    static QString Scratch(const QString &name) { return dir->path() + "/" + name; }
};

TEST_F(CupsServer, ListsBothQueuesWithDevicesAndTheDefault)
{
    const auto list = print::ListDestinations();
    QStringList names;
    for (const auto &d : list) {
        names << d.name;
        EXPECT_TRUE(d.deviceUri.startsWith("file:")) << d.name.toStdString();
    }
    EXPECT_TRUE(names.contains("LumoPdfA"));
    EXPECT_TRUE(names.contains("LumoPdfB"));
    EXPECT_EQ(print::DefaultDestination(), "LumoPdfA");

    // Each queue's paper; without a name, the default printer's.
    const print::Paper a = print::DefaultPaper("LumoPdfA"), b = print::DefaultPaper("LumoPdfB");
    EXPECT_NEAR(a.widthMm, 210, 0.1);
    EXPECT_NEAR(a.heightMm, 297, 0.1);
    EXPECT_NEAR(b.widthMm, 215.9, 0.1);
    EXPECT_NEAR(b.heightMm, 279.4, 0.1);
    EXPECT_EQ(print::DefaultPaper(QString()).name, a.name);
    EXPECT_FALSE(print::DefaultPaper("NoSuchQueue").isValid());
}

TEST_F(CupsServer, UnknownPrinterAndFileAreRefused)
{
    const auto unknown = print::PrintPdf("NoSuchQueue", Scratch("none.pdf"), "x");
    EXPECT_FALSE(unknown.ok);
    EXPECT_FALSE(unknown.error.isEmpty());
    const auto missing = print::PrintPdf("LumoPdfA", Scratch("none.pdf"), "x");
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(print::SetUserDefault("NoSuchQueue"));
    EXPECT_EQ(print::DefaultDestination(), "LumoPdfA");
}

TEST_F(CupsServer, RepositoryDocumentOnOtherQueueArrivesThereAndDefaultReturns)
{
    // A course whose repository holds a one-page PDF.
    PlayerState state;
    state.programFolder = Scratch("program");
    state.courseFolderName = "\\Demo_PCK";
    const QString doc = state.programFolder + "/Demo_PCK/Repository/Guide.pdf";
    QDir().mkpath(QFileInfo(doc).path());
    {
        QPdfWriter writer(doc);
        QPainter painter(&writer);
        painter.drawText(QPointF(200, 200), "Guide");
    }
    reference::Repository repository(state, nullptr);

    frmPrinterDialog dlg;
    QStringList handed;
    // As in the player: the desktop's "print" sends the document to the user's default printer.
    desktop::SystemDesktop desk;
    dlg.printDocument = [&](const QString &path) {
        handed << path;
        EXPECT_EQ(desk.Print(path), desktop::kStarted) << ServerLog();
        EXPECT_TRUE(print::WaitUntilIdle("LumoPdfB", kJobWaitMs)) << ServerLog();
    };
    repository.printDocument = [&](const QString &path) {
        dlg.InitPrintDlg(path, 1);
        ASSERT_EQ(dlg.RememberedDefaultPrinter(), "LumoPdfA");
        dlg.cboPrinters->setCurrentIndex(dlg.cboPrinters->findText("LumoPdfB"));
        dlg.OkClicked();
    };
    QSignalSpy back(&dlg.Timer1, &QTimer::timeout);
    QElapsedTimer sinceOk;
    sinceOk.start();
    repository.List1->setCurrentRow(0);
    repository.PrintReleased();
    ASSERT_EQ(handed, QStringList{doc});

    // No event has run yet: the chosen printer is the default until the timer puts it back.
    EXPECT_EQ(print::DefaultDestination(), "LumoPdfB");
    ASSERT_TRUE(QFileInfo(Out("b.pdf")).size() > 0) << ServerLog();
    EXPECT_FALSE(QFile::exists(Out("a.pdf")));
    EXPECT_EQ(PdfInfo(Out("b.pdf")).pages, 1);
    QFile sent(doc), arrived(Out("b.pdf"));
    ASSERT_TRUE(sent.open(QIODevice::ReadOnly) && arrived.open(QIODevice::ReadOnly));
    EXPECT_EQ(sent.readAll(), arrived.readAll()) << "the PDF arrives as it was sent";

    if (back.isEmpty()) {
        ASSERT_TRUE(back.wait(30000));
    }
    EXPECT_GE(sinceOk.elapsed(), 2800);  // a coarse timer may fire up to 5 % early
    EXPECT_EQ(print::DefaultDestination(), "LumoPdfA");
}

TEST_F(CupsServer, PagePrintArrivesLandscapeWithTheWindowShapeKept)
{
    // A stand-in for the main window: its size and a solid colour the page check can find.
    QWidget window;
    window.resize(1024, 768);
    window.setAutoFillBackground(true);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, QColor(20, 60, 120));
    window.setPalette(pal);

    frmPrinterDialog dlg;
    dlg.settleMs = 0;
    dlg.pageWindow = &window;
    dlg.printPdf = [](const QString &printer, const QString &pdf) {
        const auto r = print::PrintPdf(printer, pdf, "Page", kJobWaitMs);
        EXPECT_TRUE(r.ok) << r.error.toStdString() << ServerLog();
        return r.ok;
    };
    dlg.InitPrintDlg(QString(), 2);
    dlg.cboPrinters->setCurrentIndex(dlg.cboPrinters->findText("LumoPdfB"));
    dlg.OkClicked();
    ASSERT_TRUE(QFileInfo(Out("b.pdf")).size() > 0) << ServerLog();
    EXPECT_EQ(print::DefaultDestination(), "LumoPdfA") << "a page print leaves the default alone";

    const PdfFacts facts = PdfInfo(Out("b.pdf"));
    EXPECT_EQ(facts.pages, 1);
    EXPECT_GT(facts.width, facts.height) << "landscape";
    EXPECT_NEAR(facts.width, 792, 1) << "on the Letter paper of LumoPdfB";
    EXPECT_NEAR(facts.height, 612, 1);
    const QList<QImage> pages = RenderPages(Out("b.pdf"), Scratch("page-render"));
    ASSERT_EQ(pages.size(), 1);
    const QRect ink = InkBox(pages[0]);
    ASSERT_FALSE(ink.isNull());
    EXPECT_NEAR(double(ink.width()) / ink.height(), 4.0 / 3.0, 0.02) << ink.width() << "x" << ink.height();
    // As large as the page allows: the full height (or width) of the printable area.
    EXPECT_TRUE(ink.height() > pages[0].height() * 0.8 || ink.width() > pages[0].width() * 0.8)
        << ink.width() << "x" << ink.height() << " on " << pages[0].width() << "x" << pages[0].height();
}

TEST_F(CupsServer, GlossaryPrintArrivesWithItsPagesAndHalfInchMargins)
{
    PlayerState state;
    state.programFolder = Scratch("glossary");
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ";
    for (int i = 0; i < 120; ++i)
        rtf += "\\b Term " + QByteArray::number(i)
               + "\\b0  a definition of the term that runs on long enough to fill a whole line of the "
                 "page and wrap onto the next one.\\par ";
    rtf += "}";
    test::writeFile(state.programFolder + "/ACEGLOSSARY.RTF", rtf);

    reference::Glossary glossary(state, nullptr);
    glossary.PrintReleased();  // the glossary's own route: the user's default printer
    ASSERT_TRUE(print::WaitUntilIdle("LumoPdfA", kJobWaitMs)) << ServerLog();
    ASSERT_TRUE(QFileInfo(Out("a.pdf")).size() > 0) << ServerLog();
    EXPECT_FALSE(QFile::exists(Out("b.pdf")));

    // As many pages as the same text laid out for the printer.
    widgets::RichTextBox box;
    box.LoadRtf(rtf);
    glossary.printPdf = [](const QString &, const QString &) { return true; };
    const int expected = glossary.PrintRTF(box, 720, 720, 720, 720);
    ASSERT_GE(expected, 2);
    const PdfFacts facts = PdfInfo(Out("a.pdf"));
    EXPECT_EQ(facts.pages, expected);
    EXPECT_LT(facts.width, facts.height) << "portrait";
    EXPECT_NEAR(facts.width, 595, 1) << "on the A4 paper of the default printer, LumoPdfA";

    // Half an inch is 36 points; at 72 dpi one pixel is one point.
    const QList<QImage> pages = RenderPages(Out("a.pdf"), Scratch("glossary-render"));
    ASSERT_EQ(pages.size(), expected);
    int minLeft = INT_MAX, minTop = INT_MAX, maxRight = 0;
    for (int i = 0; i < pages.size(); ++i) {
        const QRect ink = InkBox(pages[i]);
        ASSERT_FALSE(ink.isNull()) << "page " << i + 1 << " is blank";
        EXPECT_GE(ink.left(), 34) << "page " << i + 1;
        EXPECT_GE(ink.top(), 34) << "page " << i + 1;
        EXPECT_LE(ink.right(), pages[i].width() - 34) << "page " << i + 1;
        EXPECT_LE(ink.bottom(), pages[i].height() - 34) << "page " << i + 1;
        minLeft = std::min(minLeft, ink.left());
        minTop = std::min(minTop, ink.top());
        maxRight = std::max(maxRight, ink.right());
    }
    // The text starts at the margins, not further in.
    EXPECT_LE(minLeft, 40);
    EXPECT_LE(minTop, 48);
    EXPECT_GE(maxRight, pages[0].width() - 36 - 30) << "wrapped lines reach the right margin";
}

// The document print as the player wires it (the real desktop through OpenWithApplication).
struct SilentMessages : MessageSink {
    QStringList said;
    void Show(const QString &text, const QString &, Icon) override { said << text; }
    bool AskOkCancel(const QString &, const QString &) override { return true; }
    bool AskYesNo(const QString &, const QString &) override { return true; }
};

bool Lpadmin(const QStringList &args)
{
    QProcess p;
    p.start(QStandardPaths::findExecutable("lpadmin", {"/usr/sbin", "/usr/bin"}), args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void WritePdf(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QPdfWriter writer(path);
    QPainter painter(&writer);
    painter.drawText(QPointF(200, 200), "Minutes");
}

TEST_F(CupsServer, OfficeDocumentGoesToThePrinterChosenEvenWhenConvertedAfterTheDefaultReturned)
{
    // A stand-in for LibreOffice that takes longer than the three seconds the chosen printer
    // stays the default, then writes its PDF.
    const QString converted = Scratch("converted.pdf");
    WritePdf(converted);
    const QString soffice =
        test::writeFile(Scratch("slow-office/soffice"),
                        "#!/bin/sh\nsleep 5\nwhile [ $# -gt 1 ]; do [ \"$1\" = --outdir ] && out=$2; shift; done\n"
                        "base=$(basename \"$1\"); cp '"
                            + QFile::encodeName(converted) + "' \"$out/${base%.*}.pdf\"\n");
    QFile::setPermissions(soffice, QFile::permissions(soffice) | QFileDevice::ExeOwner);
    const QString doc = test::writeFile(Scratch("office/Minutes.docx"), "PK\x03\x04");
    desktop::DesktopTools tools;
    tools.soffice = soffice;
    desktop::SystemDesktop desk{tools};
    SilentMessages messages;
    InterfaceText text;

    frmPrinterDialog dlg;
    dlg.PrintDocumentsWith(desk, messages, text);
    QSignalSpy back(&dlg.Timer1, &QTimer::timeout);
    dlg.InitPrintDlg(doc, 1);
    dlg.cboPrinters->setCurrentIndex(dlg.cboPrinters->findText("LumoPdfB"));
    dlg.OkClicked();
    EXPECT_TRUE(messages.said.isEmpty()) << messages.said.join(' ').toStdString();
    ASSERT_TRUE(back.wait(30000));
    ASSERT_EQ(print::DefaultDestination(), "LumoPdfA");
    QDeadlineTimer arrived(kJobWaitMs);
    while (!QFileInfo(Out("b.pdf")).size() && !QFileInfo(Out("a.pdf")).size() && !arrived.hasExpired())
        QThread::msleep(100);
    EXPECT_TRUE(print::WaitUntilIdle(QString(), kJobWaitMs)) << ServerLog();
    EXPECT_GT(QFileInfo(Out("b.pdf")).size(), 0) << ServerLog();
    EXPECT_FALSE(QFile::exists(Out("a.pdf"))) << "the converted document went to the default of its end time";
}

// A PDF document printed from the dialog through the desktop, as the repository's print does.
struct DocumentPrint {
    QString doc;
    desktop::SystemDesktop desk{desktop::DesktopTools{}};
    SilentMessages messages;
    InterfaceText text;
    explicit DocumentPrint(const QString &path) : doc(path) { WritePdf(doc); }
    void Prepare(frmPrinterDialog &dlg)
    {
        dlg.PrintDocumentsWith(desk, messages, text);
        dlg.InitPrintDlg(doc, 1);
    }
    void PrintOn(frmPrinterDialog &dlg, const char *queue)
    {
        dlg.cboPrinters->setCurrentIndex(dlg.cboPrinters->findText(queue));
        dlg.OkClicked();
    }
};

// The user's default as CUPS's own tools tell it ("system default destination: Queue/instance").
QString LpstatDefault()
{
    QProcess p;
    p.start(QStandardPaths::findExecutable("lpstat", {"/usr/bin", "/usr/sbin"}), {"-d"});
    p.waitForFinished(30000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    const qsizetype colon = out.lastIndexOf(':');
    return colon < 0 ? QString() : out.mid(colon + 1).trimmed();
}

bool Lpoptions(const QStringList &args)
{
    QProcess p;
    p.start(QStandardPaths::findExecutable("lpoptions", {"/usr/bin", "/usr/sbin"}), args);
    const bool ok = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok)
        ADD_FAILURE() << "lpoptions: " << p.readAllStandardError().toStdString();
    return ok;
}

TEST_F(CupsServer, AnInstanceAsTheDefaultIsTheDefaultAgainAfterADocumentPrint)
{
    // The user made an instance of A (printing on both sides) their default with CUPS's own tool.
    ASSERT_TRUE(Lpoptions({"-p", "LumoPdfA/duplex", "-o", "sides=two-sided-long-edge"}));
    ASSERT_TRUE(Lpoptions({"-d", "LumoPdfA/duplex"}));
    ASSERT_EQ(LpstatDefault(), "LumoPdfA/duplex");

    DocumentPrint job(Scratch("instance/Guide.pdf"));
    frmPrinterDialog dlg;
    QSignalSpy back(&dlg.Timer1, &QTimer::timeout);
    job.Prepare(dlg);
    EXPECT_EQ(dlg.RememberedDefaultPrinter(), "LumoPdfA/duplex");
    EXPECT_EQ(dlg.cboPrinters->currentText(), "LumoPdfA") << "the instance's printer is shown";
    job.PrintOn(dlg, "LumoPdfB");
    EXPECT_TRUE(print::WaitUntilIdle("LumoPdfB", kJobWaitMs)) << ServerLog();
    EXPECT_GT(QFileInfo(Out("b.pdf")).size(), 0) << ServerLog();
    ASSERT_TRUE(back.wait(30000));
    EXPECT_EQ(LpstatDefault(), "LumoPdfA/duplex");
}

TEST_F(CupsServer, EndingWithinThreeSecondsOfADocumentPrintPutsTheDefaultBack)
{
    // The dialog belongs to the main window, which goes when the program ends; here it ends at
    // once after the print, long before the three seconds are up.
    DocumentPrint job(Scratch("ending/Guide.pdf"));
    QElapsedTimer sinceOk;
    {
        QWidget mainWindow;
        auto *dlg = new frmPrinterDialog(&mainWindow);
        job.Prepare(*dlg);
        job.PrintOn(*dlg, "LumoPdfB");
        sinceOk.start();
        ASSERT_EQ(print::DefaultDestination(), "LumoPdfB");
    }
    EXPECT_LT(sinceOk.elapsed(), 3000);
    EXPECT_EQ(print::DefaultDestination(), "LumoPdfA");
    EXPECT_TRUE(print::WaitUntilIdle(QString(), kJobWaitMs)) << ServerLog();
    EXPECT_GT(QFileInfo(Out("b.pdf")).size(), 0) << "the document still went where it was sent" << ServerLog();
}

TEST_F(CupsServer, WithNoDefaultPrinterADocumentPrintLeavesNoDefault)
{
    // A server without a default: its default queue is deleted, and the user has none of their own.
    ASSERT_TRUE(Lpadmin({"-p", "LumoPdfGone", "-E", "-v", "file:///dev/null", "-m", "raw"})) << ServerLog();
    ASSERT_TRUE(Lpadmin({"-d", "LumoPdfGone"}));
    ASSERT_TRUE(Lpadmin({"-x", "LumoPdfGone"}));
    ASSERT_TRUE(print::ClearUserDefault());
    ASSERT_EQ(print::DefaultDestination(), QString());

    DocumentPrint job(Scratch("nodefault/Guide.pdf"));
    frmPrinterDialog dlg;
    QSignalSpy back(&dlg.Timer1, &QTimer::timeout);
    job.Prepare(dlg);
    ASSERT_TRUE(dlg.RememberedDefaultPrinter().isEmpty());
    job.PrintOn(dlg, "LumoPdfB");
    EXPECT_TRUE(print::WaitUntilIdle("LumoPdfB", kJobWaitMs)) << ServerLog();
    EXPECT_GT(QFileInfo(Out("b.pdf")).size(), 0) << ServerLog();
    EXPECT_TRUE(job.messages.said.isEmpty()) << job.messages.said.join(' ').toStdString();
    ASSERT_TRUE(back.wait(30000));
    EXPECT_EQ(print::DefaultDestination(), QString()) << "the chosen printer does not stay the default";

    ASSERT_TRUE(Lpadmin({"-d", "LumoPdfA"}));  // as the other tests expect the server
}

}  // namespace
