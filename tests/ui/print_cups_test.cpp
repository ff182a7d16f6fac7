// Printing against a private CUPS server whose two raw queues write the received PDF to files.
#include "platform/print/Print.h"
#include "player/mainwindow/windows/PrinterDialog.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

using namespace lumo;
using namespace lumo::mainwindow;

namespace {

class CupsServer : public ::testing::Test {
protected:
    static inline QTemporaryDir *dir = nullptr;
    static inline qint64 pid = 0;
    static inline QString skipReason;

    static void SetUpTestSuite()
    {
        if (geteuid() != 0) {
            skipReason = "a private cupsd needs root here";
            return;
        }
        if (QStandardPaths::findExecutable("pdfinfo").isEmpty()) {
            skipReason = "pdfinfo (poppler-utils) is not installed";
            return;
        }
        dir = new QTemporaryDir;
        QProcess p;
        p.start("sh", {test::sourceDir() + "/scripts/cups-test-server.sh", dir->path()});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            skipReason = "the private cupsd did not start: " + QString::fromUtf8(p.readAllStandardError());
            return;
        }
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const auto m = QRegularExpression("CUPS_SERVER=(\\S+) CUPS_SERVERROOT=(\\S+) PID=(\\d+)").match(out);
        if (!m.hasMatch()) {
            skipReason = "unexpected output of the server script: " + out;
            return;
        }
        qputenv("CUPS_SERVER", m.captured(1).toUtf8());
        qputenv("CUPS_SERVERROOT", m.captured(2).toUtf8());
        pid = m.captured(3).toLongLong();
    }
    static void TearDownTestSuite()
    {
        if (pid > 0)
            ::kill(pid_t(pid), SIGTERM);
        delete dir;
        dir = nullptr;
    }
    void SetUp() override
    {
        if (!skipReason.isEmpty())
            GTEST_SKIP() << skipReason.toStdString();
    }
    static QString Out(const char *name) { return dir->path() + "/out/" + name; }
    static bool WaitForFile(const QString &path)
    {
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            if (QFileInfo(path).size() > 0)
                return true;
            QTest::qWait(100);
        }
        return false;
    }
    static QString PdfInfo(const QString &path)
    {
        QProcess p;
        p.start("pdfinfo", {path});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

TEST_F(CupsServer, ListsBothQueuesAndTheDefault)
{
    const auto list = print::ListDestinations();
    QStringList names;
    for (const auto &d : list)
        names << d.name;
    EXPECT_TRUE(names.contains("LumoPdfA"));
    EXPECT_TRUE(names.contains("LumoPdfB"));
    EXPECT_EQ(print::DefaultDestination(), "LumoPdfA");
}

// Jobs do not yet arrive in the private server's file: queues; enable once that is solved.
TEST_F(CupsServer, DISABLED_DocumentOnOtherQueueArrivesThereAndDefaultReturns)
{
    // A one-page PDF to print.
    QWidget page;
    page.resize(400, 300);
    frmPrinterDialog maker;
    const QString doc = dir->path() + "/doc.pdf";
    maker.settleMs = 0;
    maker.printPdf = [&](const QString &, const QString &pdf) { return QFile::copy(pdf, doc); };
    maker.listPrinters = [] { return std::vector<print::Destination>{{"X", "file:/x", true}}; };
    maker.InitPrintDlg(QString(), 2);
    ASSERT_TRUE(maker.PrintWindowPage(&page));

    frmPrinterDialog dlg;
    dlg.printDocument = [](const QString &path) { print::PrintPdf(QString(), path, "doc", 30000); };
    dlg.InitPrintDlg(doc, 1);
    ASSERT_EQ(dlg.RememberedDefaultPrinter(), "LumoPdfA");
    dlg.cboPrinters->setCurrentIndex(dlg.cboPrinters->findText("LumoPdfB"));
    dlg.OkClicked();
    ASSERT_TRUE(WaitForFile(Out("b.pdf")));
    EXPECT_FALSE(QFile::exists(Out("a.pdf")));
    EXPECT_TRUE(PdfInfo(Out("b.pdf")).contains(QRegularExpression("Pages:\\s+1\\n")));
    EXPECT_EQ(print::DefaultDestination(), "LumoPdfB");
    QSignalSpy tick(&dlg.Timer1, &QTimer::timeout);
    ASSERT_TRUE(tick.wait(10000));
    EXPECT_EQ(print::DefaultDestination(), "LumoPdfA");
    QFile::remove(Out("b.pdf"));
}

TEST_F(CupsServer, DISABLED_PagePrintArrivesLandscape)
{
    QWidget window;
    window.resize(1024, 768);
    frmPrinterDialog dlg;
    dlg.settleMs = 0;
    dlg.pageWindow = &window;
    dlg.printPdf = [](const QString &printer, const QString &pdf) {
        return print::PrintPdf(printer, pdf, "Page", 30000).ok;
    };
    dlg.InitPrintDlg(QString(), 2);
    dlg.cboPrinters->setCurrentIndex(dlg.cboPrinters->findText("LumoPdfB"));
    dlg.OkClicked();
    ASSERT_TRUE(WaitForFile(Out("b.pdf")));
    const QString info = PdfInfo(Out("b.pdf"));
    const auto m = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+)").match(info);
    ASSERT_TRUE(m.hasMatch()) << info.toStdString();
    EXPECT_GT(m.captured(1).toDouble(), m.captured(2).toDouble());
    EXPECT_EQ(print::DefaultDestination(), "LumoPdfA");  // a page print leaves the default alone
    QFile::remove(Out("b.pdf"));
}

} // namespace
