// The printer dialog: its list, the default printer and its return, page prints of a window.
#include "platform/desktop/SystemDesktop.h"
#include "player/core/InterfaceText.h"
#include "player/core/MessageSink.h"
#include "player/mainwindow/windows/PrinterDialog.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace lumo;
using namespace lumo::core;
using namespace lumo::mainwindow;

namespace {

TEST(FitPicture, ShapeKeptFullWidthOrFullHeight)
{
    // pw and ph are the picture, W and H the area, w and h the size expected. The last row has a
    // picture of no width, which must give 0 x 0 and not a division by zero.
    struct Case {
        double pw, ph, W, H, w, h;
    } cases[] = {
        {1024, 768, 1000, 700, 933.33, 700},  // area wider than 4:3: full height
        {1024, 768, 1000, 800, 1000, 750},    // narrower: full width
        {768, 1024, 700, 1000, 700, 933.33},  // portrait picture on portrait area
        {0, 768, 1000, 800, 0, 0},
    };
    for (const Case &c : cases) {
        const QSizeF s = FitPicture(c.pw, c.ph, c.W, c.H);
        EXPECT_NEAR(s.width(), c.w, 0.01) << c.pw << "x" << c.ph << " on " << c.W << "x" << c.H;
        EXPECT_NEAR(s.height(), c.h, 0.01) << c.pw << "x" << c.ph << " on " << c.W << "x" << c.H;
    }
}

TEST(PrinterPorts, DriverAndPort)
{
    EXPECT_EQ(ParsePrinterPorts("winspool,Ne00:,15,45").port, "Ne00:");
    EXPECT_EQ(ParsePrinterPorts("winspool,Ne00:,15,45").driver, "winspool");
    // A field counts only when a comma closes it: here nothing follows the port, so it is empty,
    // and in the next line even the driver is.
    EXPECT_TRUE(ParsePrinterPorts("winspool,Ne00:").port.isEmpty());
    EXPECT_TRUE(ParsePrinterPorts("winspool").driver.isEmpty());
}

// The dialog with its outside calls replaced by recorders, so no real printer or default is
// touched. Names made the default go to defaults, paths handed over to documents, and the printer
// of each page print to pdfs.
class PrinterDialogTest : public ::testing::Test {
protected:
    frmPrinterDialog dlg;
    QStringList defaults, documents, pdfs;
    QTemporaryDir tmp;
    void SetUp() override
    {
        // Office carries the default flag, Rendering Subsystem must not reach the list, and NoPort
        // has no device to print to.
        dlg.listPrinters = [] {
            return std::vector<print::Destination>{{"Office", "cups-pdf:/", true},
                                                   {"Rendering Subsystem", "file:/dev/null", false},
                                                   {"Upstairs", "cups-pdf:/up", false},
                                                   {"NoPort", "", false}};
        };
        dlg.setUserDefault = [this](const QString &n) {
            defaults << n;
            return true;
        };
        dlg.printDocument = [this](const QString &p) { documents << p; };
        dlg.printPdf = [this](const QString &printer, const QString &pdf) {
            // The number is taken before the append below, so the first page print of a test is
            // kept as page0.pdf. Each print gets a new name because QFile::copy does not
            // overwrite.
            const QString kept = tmp.filePath(QString("page%1.pdf").arg(pdfs.size()));
            pdfs << printer;
            return QFile::copy(pdf, kept);
        };
        dlg.settleMs = 0;
    }
};

TEST_F(PrinterDialogTest, ListLeavesOutRenderingSubsystemAndShowsCurrent)
{
    // With 1 the named document is printed; the page tests pass 2 with no path and print
    // pageWindow instead.
    dlg.InitPrintDlg("/docs/a.pdf", 1);
    QStringList names;
    for (int i = 0; i < dlg.cboPrinters->count(); ++i)
        names << dlg.cboPrinters->itemText(i);
    // NoPort stays listed: having no port only stops a printer from being made the default.
    EXPECT_EQ(names, (QStringList{"Office", "Upstairs", "NoPort"}));
    EXPECT_EQ(dlg.cboPrinters->currentText(), "Office");
    EXPECT_EQ(dlg.lblPort->text(), "cups-pdf:/");
    EXPECT_EQ(dlg.RememberedDefaultPrinter(), "Office");
}

TEST_F(PrinterDialogTest, DocumentOnOtherPrinterDefaultReturnsAfterThreeSeconds)
{
    dlg.InitPrintDlg("/docs/a.pdf", 1);
    // Index 1 is Upstairs, since Rendering Subsystem, second in the source list, was left out.
    dlg.cboPrinters->setCurrentIndex(1);
    dlg.OkClicked();
    EXPECT_EQ(defaults, QStringList{"Upstairs"});
    EXPECT_EQ(documents, QStringList{"/docs/a.pdf"});
    ASSERT_TRUE(dlg.Timer1.isActive());
    EXPECT_EQ(dlg.Timer1.interval(), 3000);
    // Creating the spy after OkClicked misses nothing, because the timer can fire only once wait
    // runs the event loop.
    QSignalSpy tick(&dlg.Timer1, &QTimer::timeout);
    ASSERT_TRUE(tick.wait(10000));
    EXPECT_EQ(defaults, (QStringList{"Upstairs", "Office"}));
    EXPECT_FALSE(dlg.Timer1.isActive());
}

TEST_F(PrinterDialogTest, PrinterWithoutPortChangesNothing)
{
    dlg.InitPrintDlg("/docs/a.pdf", 1);
    // Both names are refused before setUserDefault is called: the first has no port, the second is
    // not in the list.
    EXPECT_FALSE(dlg.SetDefaultPrinterWinNT("NoPort"));
    EXPECT_FALSE(dlg.SetDefaultPrinterWinNT("Unknown"));
    EXPECT_TRUE(defaults.isEmpty());
}

TEST_F(PrinterDialogTest, NoPrintersOkDoesNothingAndSaysWhy)
{
    // This must come before InitPrintDlg, which fills the dialog from this list.
    dlg.listPrinters = [] { return std::vector<print::Destination>{}; };
    dlg.InitPrintDlg("/docs/a.pdf", 1);
    EXPECT_EQ(dlg.lblPort->text(), "No printer is set up.");
    EXPECT_FALSE(dlg.cmdOK->isEnabled());
    // The direct call goes past the disabled button, so the handler itself has to refuse.
    dlg.OkClicked();
    EXPECT_TRUE(documents.isEmpty());
    EXPECT_TRUE(defaults.isEmpty());
}

TEST_F(PrinterDialogTest, PagePrintUsesTheChosenPrinterAlsoWhenItIsTheRememberedOne)
{
    QWidget window;
    window.resize(64, 48);
    dlg.pageWindow = &window;
    // One dialog goes to another printer, to the remembered one and away again; each print must
    // follow the current choice, not the previous one.
    for (const char *name : {"Upstairs", "Office", "Upstairs"}) {
        dlg.InitPrintDlg(QString(), 2);
        dlg.cboPrinters->setCurrentIndex(dlg.cboPrinters->findText(name));
        dlg.OkClicked();
    }
    EXPECT_EQ(pdfs, (QStringList{"Upstairs", "Office", "Upstairs"}));
    EXPECT_TRUE(defaults.isEmpty()) << "a page print leaves the default printer alone";
}

TEST_F(PrinterDialogTest, RememberedPrinterChosenWhileAnotherIsStillDefaultIsPutBackAtOnce)
{
    dlg.InitPrintDlg("/docs/a.pdf", 1);
    dlg.cboPrinters->setCurrentIndex(dlg.cboPrinters->findText("Upstairs"));
    dlg.OkClicked();
    ASSERT_TRUE(dlg.Timer1.isActive());
    // No event has run since the first OK, so Upstairs is still the default and the timer is
    // pending. Without the immediate return, b.pdf would go to Upstairs.
    dlg.InitPrintDlg("/docs/b.pdf", 1);
    dlg.cboPrinters->setCurrentIndex(dlg.cboPrinters->findText("Office"));
    dlg.OkClicked();
    EXPECT_EQ(defaults, (QStringList{"Upstairs", "Office"})) << "Office is the default before b.pdf is handed over";
    EXPECT_FALSE(dlg.Timer1.isActive());
    EXPECT_EQ(documents, (QStringList{"/docs/a.pdf", "/docs/b.pdf"}));
}

TEST_F(PrinterDialogTest, WithoutADefaultPrinterTheUserIsLeftWithoutOneAgain)
{
    dlg.listPrinters = [] {
        return std::vector<print::Destination>{{"Office", "cups-pdf:/", false}, {"Upstairs", "cups-pdf:/up", false}};
    };
    dlg.InitPrintDlg("/docs/a.pdf", 1);
    ASSERT_TRUE(dlg.RememberedDefaultPrinter().isEmpty());
    dlg.cboPrinters->setCurrentIndex(dlg.cboPrinters->findText("Upstairs"));
    dlg.OkClicked();
    QSignalSpy tick(&dlg.Timer1, &QTimer::timeout);
    ASSERT_TRUE(tick.wait(10000));
    // The empty name is how the dialog asks for no default; otherwise Upstairs would stay the
    // default.
    EXPECT_EQ(defaults, (QStringList{"Upstairs", QString()}));
}

// The document print as the player wires it: the real desktop and OpenWithApplication, which
// tells the learner why a document cannot be printed.
TEST(PrinterDialogDocuments, FailuresAreToldInTheInterfaceTextsWords)
{
    // Title and text are joined with a bar so that one comparison checks both.
    struct Recorder : MessageSink {
        QStringList said;
        void Show(const QString &text, const QString &title, Icon) override { said << title + "|" + text; }
        bool AskOkCancel(const QString &, const QString &) override { return true; }
        bool AskYesNo(const QString &, const QString &) override { return true; }
    } messages;
    InterfaceText text;
    text.RepyErrHdr = "Documents";
    text.FNF = "The file was not found.";
    text.NOAsoc = "No program prints this file.";
    desktop::SystemDesktop desk{desktop::DesktopTools{}};
    QTemporaryDir docs;
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end.
    const QString binary = test::writeFile(docs.filePath("data.bin"), QByteArray("\x00\x01\x02\xff", 4));

    frmPrinterDialog dlg;
    dlg.listPrinters = [] { return std::vector<print::Destination>{{"Office", "cups-pdf:/", true}}; };
    dlg.setUserDefault = [](const QString &) { return true; };
    dlg.PrintDocumentsWith(desk, messages, text);
    struct Case {
        QString path, said;
    } cases[] = {
        {docs.filePath("missing.pdf"), "Documents|The file was not found."},
        {binary, "Documents|No program prints this file."},
    };
    for (const Case &c : cases) {
        // Cleared for each case, so the comparison below also proves that exactly one message was
        // shown.
        messages.said.clear();
        dlg.InitPrintDlg(c.path, 1);
        dlg.OkClicked();
        EXPECT_EQ(messages.said, QStringList{c.said}) << c.path.toStdString();
    }
}

TEST_F(PrinterDialogTest, PagePrintIsLandscapeWithShapeKept)
{
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty())
        GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    QWidget window;
    window.resize(1024, 768);
    dlg.pageWindow = &window;
    dlg.InitPrintDlg(QString(), 2);
    dlg.cboPrinters->setCurrentIndex(1);
    dlg.OkClicked();
    EXPECT_EQ(pdfs, QStringList{"Upstairs"});
    EXPECT_EQ(dlg.CurrentPrinter(), "Upstairs");
    EXPECT_TRUE(defaults.isEmpty());
    QProcess p;
    // The copy kept by the fixture's printPdf.
    p.start("pdfinfo", {tmp.filePath("page0.pdf")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpressionMatch m = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+)").match(info);
    ASSERT_TRUE(m.hasMatch()) << info.toStdString();
    EXPECT_GT(m.captured(1).toDouble(), m.captured(2).toDouble()) << "landscape";
    // The line end after the 1 keeps counts such as 10 or 12 from matching.
    EXPECT_TRUE(QRegularExpression("Pages:\\s+1\\n").match(info).hasMatch()) << info.toStdString();
}

// Runs only when the variable names a folder, which must already exist because save does not
// create it.
TEST_F(PrinterDialogTest, Screenshot)
{
    const QString dir = qEnvironmentVariable("LUMO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "LUMO_SCREENSHOT_DIR not set";
    dlg.InitPrintDlg("/docs/a.pdf", 1);
    dlg.show();
    EXPECT_TRUE(dlg.grab().save(dir + "/printer-dialog.png"));
}

}  // namespace
