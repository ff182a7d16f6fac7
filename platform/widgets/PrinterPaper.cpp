#include "platform/widgets/PrinterPaper.h"

#include "platform/print/Print.h"

#include <QPageSize>
#include <QPrinter>

namespace lumo::widgets {

void UsePrinterPaper(QPrinter &printer, const QString &destination)
{
    // Asked of CUPS with a time limit: Qt's printer information can wait for minutes on a
    // server that accepts but never answers.
    const print::Paper paper = print::DefaultPaper(destination);
    if (paper.isValid())
        printer.setPageSize(
            QPageSize(QSizeF(paper.widthMm, paper.heightMm), QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch));
}

}  // namespace lumo::widgets
