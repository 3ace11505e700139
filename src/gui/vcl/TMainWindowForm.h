#pragma once

#include "vcl/TCustomForm.h"

#include <QMainWindow>

namespace ov::vcl {

// The form of the program's main window: the program's form mechanism
// (TCustomForm: hooks, components, key preview) over a QMainWindow, with its
// menu bar, docks and toolbars and a central widget (the MDI area).
class TMainWindowForm : public QMainWindow, public TCustomForm
{
public:
    explicit TMainWindowForm(QWidget* parent = nullptr);

    // Shows the window and brings it to the front.
    void Show();
    // Asks the window to close: FormCloseQuery, FormClose, then the action.
    void Close() { close(); }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

} // namespace ov::vcl
