#pragma once
// frmPrinterDialog: the "Print" dialog that chooses the printer for a page print (a picture of
// the main window) or a document print (the document handed to the desktop's "print").
//
// Public surface:
//   InitPrintDlg(documentPath, printKind)  before every showing (kind 1 document, 2 page);
//   ShowModal()                            modally over the parent;
//   SetDefaultPrinterWinNT(name)           makes name the user's default CUPS printer when
//                                          CUPS knows its device;
//   PrintWindowPage(window)                prints a picture of the window on the current printer.
// The printer list is read once, at the first InitPrintDlg, off the window thread.
#include "platform/desktop/Desktop.h"
#include "platform/print/Print.h"

#include <QDialog>
#include <QTimer>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QPagedPaintDevice;
class QPrinter;

namespace lumo {
namespace core {
struct InterfaceText;
class MessageSink;
}  // namespace core
}  // namespace lumo

namespace lumo::mainwindow {

// Where a picture of picW x picH goes on a printable area of W x H: at the top-left, as large
// as fits with its shape kept.
QSizeF FitPicture(double picW, double picH, double W, double H);

// Driver and port of a "PrinterPorts" value ("driver,port,..."); empty when a field is missing.
struct PrinterPort {
    QString driver, port;
};
PrinterPort ParsePrinterPorts(const QString &value);

class frmPrinterDialog : public QDialog {
public:
    explicit frmPrinterDialog(QWidget *parent = nullptr);
    ~frmPrinterDialog() override;

    void InitPrintDlg(const QString &documentPath, int printKind);
    int ShowModal();
    bool SetDefaultPrinterWinNT(const QString &name);
    // Prints a picture of window; false when nothing could be printed.
    bool PrintWindowPage(QWidget *window);
    // Draws the picture on the paint device at the top-left, scaled to fit.
    static void PrintPictureScaled(QPagedPaintDevice &printer, QPainter &painter, const QImage &picture);

    void OkClicked();
    void PrintersClicked();

    QString RememberedDefaultPrinter() const { return m_remembered; }
    QString CurrentPrinter() const { return m_current; }

    // Hands documents to desktop with the verb "print" through OpenWithApplication, so a
    // document that cannot be printed is told to the learner in the interface text's words.
    void PrintDocumentsWith(desktop::Desktop &desktop, core::MessageSink &messages, const core::InterfaceText &text);

    // Platform hooks (defaults use CUPS); tests replace them. setUserDefault with an empty name
    // leaves the user without a default printer.
    std::function<std::vector<print::Destination>()> listPrinters;
    std::function<bool(const QString &name)> setUserDefault;
    // Hands the document to the desktop with the verb "print".
    std::function<void(const QString &path)> printDocument;
    // Sends a finished PDF to a printer.
    std::function<bool(const QString &printer, const QString &pdf)> printPdf;
    // The window photographed by a page print.
    QWidget *pageWindow = nullptr;
    // Milliseconds the page print waits for the screen to settle.
    int settleMs = 2000;

    QComboBox *cboPrinters = nullptr;
    QLabel *lblPort = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QTimer Timer1;

private:
    void LoadPrinters();
    // Puts the remembered default printer back (none, when there was none).
    void RestoreDefaultPrinter();

    bool m_loaded = false;
    std::vector<print::Destination> m_printers;
    QString m_remembered, m_current, m_documentPath;
    int m_printKind = 2;
};

}  // namespace lumo::mainwindow
