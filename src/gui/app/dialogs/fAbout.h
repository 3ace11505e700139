#pragma once

#include "ui/QKButton.h"
#include "ui/TQKLang.h"
#include "ui/TmUrlLabel.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"
#include "vcl/TPaintBox.h"

#include <QWidget>

#include <functional>

namespace ov {

// The About box: the program's name, notices and web links. A press on the
// program icon with Ctrl and Shift, while a test switch is on and the box
// sits within 8 pixels of the main window's top-left corner, opens the
// diagnostics dialog instead.
class TFormAbout : public vcl::TForm
{
public:
    explicit TFormAbout(QWidget* parent = nullptr);

    vcl::TPaintBox ProgramIcon{this};
    vcl::TLabel LabTitle{this};
    vcl::TLabel Label1{this};
    vcl::TLabel LabJpeg{this};
    vcl::TLabel Label2{this};
    TmUrlLabel LabWeb1{this};
    TmUrlLabel LabWeb2{this};
    TmUrlLabel LabWeb3{this};
    TXMButton ButOk{this};
    TQKLang QKLang1{this};

    // The window whose corner the gesture compares with; the main window
    // unless a test sets another.
    std::function<QWidget*()> MainWindow;

    void ProgramIconMouseDown(vcl::TMouseButton button, vcl::TShiftState shift);

protected:
    void FormCreate() override;
    void FormKeyDown(int32_t& key, vcl::TShiftState shift) override;
    void paintEvent(QPaintEvent* event) override;
};

// The About box, modally; released when it closes.
void ShowAbout();

} // namespace ov
