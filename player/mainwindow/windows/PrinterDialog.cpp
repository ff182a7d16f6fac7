#include "player/mainwindow/windows/PrinterDialog.h"

#include "platform/widgets/PrinterPaper.h"
#include "platform/widgets/Twips.h"
#include "platform/widgets/WindowAccess.h"
#include "player/core/OpenWithApplication.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <mutex>
#include <thread>

namespace lumo::mainwindow {

using namespace core;
using namespace widgets;

using widgets::TwRect;

// Gives the largest size with the picture's proportions that fits into W by H, enlarging small
// pictures too. A picture wider in proportion than the area fills its width: 800 by 600 in 600 by
// 900 becomes 600 by 450. Otherwise it fills the height: 400 by 800 becomes 450 by 900. A zero or
// negative measure gives an empty size and avoids dividing by zero.
QSizeF FitPicture(double picW, double picH, double W, double H)
{
    if (picW <= 0 || picH <= 0 || W <= 0 || H <= 0)
        return QSizeF(0, 0);
    const double r = picW / picH;
    const double R = W / H;
    return r >= R ? QSizeF(W, W / r) : QSizeF(H * r, H);
}

// Returns the first two comma-separated fields, trimmed: "drv, LPT1:,15" gives "drv" and "LPT1:".
PrinterPort ParsePrinterPorts(const QString &value)
{
    const QStringList f = value.split(QLatin1Char(','));
    if (f.size() < 3)
        return {};  // no second comma: no port
    return {f[0].trimmed(), f[1].trimmed()};
}

namespace {

// Reads the printer list on a thread of its own, waiting a bounded time: a print server that
// accepts but never answers leaves the list empty instead of hanging the window.
std::vector<print::Destination> ListWithTimeout(int ms)
{
    struct Shared {
        std::mutex m;
        bool done = false;
        std::vector<print::Destination> list;
    };
    // Shared by both sides, because the detached thread may finish after this function has given
    // up and returned; it then still has somewhere to write.
    auto shared = std::make_shared<Shared>();
    std::thread([shared] {
        // Listing runs outside the lock, so the waiting loop can look at done while the call is
        // still blocked.
        auto list = print::ListDestinations();
        std::lock_guard<std::mutex> lock(shared->m);
        shared->list = std::move(list);
        shared->done = true;
    }).detach();
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        {
            std::lock_guard<std::mutex> lock(shared->m);
            if (shared->done)
                return shared->list;
        }
        // The lock is released before the sleep, so the thread can hand over its list in between.
        QThread::msleep(20);
    }
    return {};
}

}  // namespace

frmPrinterDialog::frmPrinterDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmPrinterDialog"));
    setWindowTitle(tr("Print"));
    setFixedSize(widgets::Tw(5280), widgets::Tw(2130));
    auto *fraPrinter = new QGroupBox(tr("Printer"), this);
    fraPrinter->setObjectName(QStringLiteral("fraPrinter"));
    fraPrinter->setGeometry(TwRect(180, 120, 4875, 1335));
    auto *lblName = new QLabel(tr("&Name:"), this);
    lblName->setGeometry(TwRect(240, 420, 780, 315));
    cboPrinters = new QComboBox(this);
    cboPrinters->setObjectName(QStringLiteral("cboPrinters"));
    cboPrinters->setGeometry(TwRect(1020, 360, 3435, 315));
    lblName->setBuddy(cboPrinters);
    widgets::ChooseOnScreenReaderSelection(cboPrinters);
    auto *lblWhere = new QLabel(tr("Where:"), this);
    lblWhere->setGeometry(TwRect(240, 900, 780, 315));
    lblPort = new QLabel(this);
    lblPort->setObjectName(QStringLiteral("lblPort"));
    lblPort->move(widgets::Tw(1020), widgets::Tw(900));
    cmdOK = new QPushButton(tr("&OK"), this);
    cmdOK->setGeometry(TwRect(2760, 1620, 1095, 375));
    cmdOK->setDefault(true);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(tr("&Cancel"), this);
    cmdCancel->setGeometry(TwRect(3960, 1620, 1095, 375));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdOK, &QPushButton::clicked, this, &frmPrinterDialog::OkClicked);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::hide);
    connect(cboPrinters, &QComboBox::activated, this, &frmPrinterDialog::PrintersClicked);

    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, [this] {
        RestoreDefaultPrinter();
        Timer1.stop();
    });

    listPrinters = [] { return ListWithTimeout(print::kConnectTimeoutMs + 2000); };
    setUserDefault = [](const QString &name) {
        return name.isEmpty() ? print::ClearUserDefault() : print::SetUserDefault(name);
    };
    printPdf = [](const QString &printer, const QString &pdf) {
        return print::PrintPdf(printer, pdf, QStringLiteral("Page")).ok;
    };
}

frmPrinterDialog::~frmPrinterDialog()
{
    // The program ends (its windows go) within the three seconds a document's printer is the
    // default: the user's own default comes back now rather than never.
    if (Timer1.isActive()) {
        Timer1.stop();
        RestoreDefaultPrinter();
    }
}

void frmPrinterDialog::PrintDocumentsWith(desktop::Desktop &desktop, MessageSink &messages, const InterfaceText &text)
{
    // The three objects are captured by reference, so they must live as long as printDocument can
    // be called.
    printDocument = [&desktop, &messages, &text](const QString &path) {
        OpenWithApplication(desktop, messages, text, path, desktop::ShowMode::Normal, QString(), QString(),
                            QStringLiteral("print"));
    };
}

void frmPrinterDialog::RestoreDefaultPrinter()
{
    // With no default printer when the dialog was loaded, the user is left without one again
    // instead of keeping the printer chosen for one document.
    if (m_remembered.isEmpty()) {
        if (setUserDefault)
            setUserDefault(QString());
        return;
    }
    SetDefaultPrinterWinNT(m_remembered);
}

void frmPrinterDialog::LoadPrinters()
{
    m_loaded = true;
    m_printers = listPrinters ? listPrinters() : std::vector<print::Destination>{};
    // The user's default as it is named, an instance of a printer ("Queue/duplex") included;
    // pages print on the printer itself.
    for (const auto &p : m_printers)
        if (p.isDefault) {
            m_remembered = p.DefaultName();
            m_current = p.name;
        }
    cboPrinters->clear();
    for (const auto &p : m_printers)
        if (p.name != QLatin1String("Rendering Subsystem"))
            cboPrinters->addItem(p.name);
}

void frmPrinterDialog::InitPrintDlg(const QString &documentPath, int printKind)
{
    if (!m_loaded)
        LoadPrinters();
    m_documentPath = documentPath;
    m_printKind = printKind;
    const int i = cboPrinters->findText(m_current);
    if (i >= 0)
        cboPrinters->setCurrentIndex(i);
    PrintersClicked();
}

int frmPrinterDialog::ShowModal() { return exec(); }

void frmPrinterDialog::PrintersClicked()
{
    lblPort->clear();
    // Without a printer, OK could do nothing: say why instead of showing an empty list.
    cmdOK->setEnabled(cboPrinters->count() > 0);
    if (cboPrinters->count() == 0)
        lblPort->setText(tr("No printer is set up."));
    for (const auto &p : m_printers)
        if (p.name == cboPrinters->currentText()) {
            lblPort->setText(p.deviceUri);
            break;
        }
    // The label was given a position but no size, so it has to be fitted to each new text or a
    // long one would be cut off.
    lblPort->adjustSize();
}

void frmPrinterDialog::OkClicked()
{
    if (cboPrinters->count() == 0)
        return;  // no printer: nothing to do
    // With no entry selected, the first one counts as chosen.
    const QString chosen = cboPrinters->currentIndex() >= 0 ? cboPrinters->currentText() : cboPrinters->itemText(0);
    const auto it = std::find_if(m_printers.begin(), m_printers.end(), [&](const auto &p) { return p.name == chosen; });
    if (it == m_printers.end())
        return;
    // Kind 1 prints the document at m_documentPath; any other value prints the window's page.
    if (m_printKind == 1) {
        if (chosen != m_remembered) {
            // The default is changed before the document is handed over below and goes back after
            // 3 seconds. Another document within that time starts the wait again, so its printer
            // is not taken away early.
            SetDefaultPrinterWinNT(chosen);
            Timer1.start(3000);
        } else if (Timer1.isActive()) {
            // The remembered printer chosen while an earlier document's printer is still the
            // default: put it back now, so this document goes where the learner said.
            Timer1.stop();
            RestoreDefaultPrinter();
        }
    } else {
        // A page print always uses the printer chosen, also when it is the remembered default
        // after an earlier page print went elsewhere.
        m_current = chosen;
    }
    hide();
    if (m_printKind == 1) {
        if (printDocument)
            printDocument(m_documentPath);
    } else {
        PrintWindowPage(pageWindow);
    }
}

bool frmPrinterDialog::SetDefaultPrinterWinNT(const QString &name)
{
    // The printer (or its instance) becomes the default only when CUPS knows its device (its "port").
    const QString printer = name.section(QLatin1Char('/'), 0, 0);
    const auto it =
        std::find_if(m_printers.begin(), m_printers.end(), [&](const auto &p) { return p.name == printer; });
    if (it == m_printers.end() || it->deviceUri.isEmpty())
        return false;
    return setUserDefault && setUserDefault(name);
}

// The viewport is the page area in printer dots. The picture is scaled to fit it and starts at its
// upper left corner, not centred.
void frmPrinterDialog::PrintPictureScaled(QPagedPaintDevice &printer, QPainter &painter, const QImage &picture)
{
    const QRect area = painter.viewport();
    const QSizeF size = FitPicture(picture.width(), picture.height(), area.width(), area.height());
    Q_UNUSED(printer);
    painter.drawImage(QRectF(QPointF(0, 0), size), picture);
}

bool frmPrinterDialog::PrintWindowPage(QWidget *window)
{
    if (!window)
        return false;
    // Let the hidden dialog leave the screen and the window repaint.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < settleMs)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    const QImage picture = window->grab().toImage();
    if (picture.isNull())
        return false;
    QTemporaryDir dir;
    if (!dir.isValid())
        return false;
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setColorMode(QPrinter::Color);
    widgets::UsePrinterPaper(printer, m_current);
    printer.setPageOrientation(picture.height() < picture.width() ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    PrintPictureScaled(printer, painter, picture);
    painter.end();
    return printPdf && printPdf(m_current, pdf);
}

}  // namespace lumo::mainwindow
