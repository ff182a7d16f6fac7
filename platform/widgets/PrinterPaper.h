#pragma once
// The paper a print uses: the size CUPS gives for the destination, asked with a time limit.
#include <QString>

class QPrinter;

namespace lumo::widgets {

// Sets printer's page size to the paper of destination ("" for the default destination), when
// CUPS tells it in time; otherwise the printer keeps its own.
void UsePrinterPaper(QPrinter &printer, const QString &destination);

}  // namespace lumo::widgets
