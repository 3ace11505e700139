#pragma once

#include "vcl/QtUiServices.h"
#include "vcl/TComponent.h"

class QPrinter;

namespace ov::vcl {

// The printer the program prints on, made on first use: the one the print
// setup chooses and the printing windows draw on.
QPrinter& Printer();

// The standard printer setup: which printer, paper and orientation the
// program's Printer uses.
//
//   TPrinterSetupDialog PRDlg{this};
//   if (PRDlg.Execute()) ...   // Printer() now prints as chosen
class TPrinterSetupDialog : public TComponent
{
public:
    explicit TPrinterSetupDialog(TCustomForm* owner) : TComponent(owner) {}

    // Shows the setup for Printer(); true when the user confirmed.
    bool Execute();

    // Runs the configured dialog; tests answer it without showing it.
    TDialogRunner Runner = ExecDialog;
};

} // namespace ov::vcl
