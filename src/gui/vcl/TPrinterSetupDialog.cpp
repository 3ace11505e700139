#include "vcl/TPrinterSetupDialog.h"

#include <QCoreApplication>
#include <QPrintDialog>
#include <QPrinter>

namespace ov::vcl {

namespace {

QPrinter* printer = nullptr;

// The printer goes with the application, before the print system it uses.
void DeletePrinter()
{
    delete printer;
    printer = nullptr;
}

} // namespace

QPrinter& Printer()
{
    if (!printer) {
        printer = new QPrinter;
        qAddPostRoutine(DeletePrinter);
    }
    return *printer;
}

bool TPrinterSetupDialog::Execute()
{
    QPrintDialog dialog(&Printer());
    return Runner(dialog) == QDialog::Accepted;
}

} // namespace ov::vcl
