#pragma once

#include "devices/TelescopeSimulator.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"
#include "vcl/TTimer.h"

#include <QMouseEvent>
#include <QWidget>

#include <functional>

namespace ov {

// The position label, which completes a running GOTO when clicked.
class TSimPositionLabel : public vcl::TLabel
{
public:
    using vcl::TLabel::TLabel;
    std::function<void()> OnPress;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (OnPress) OnPress();
        vcl::TLabel::mousePressEvent(event);
    }
};

// "Telescope Simulator": the seven-line log and the position of the mount
// simulator, moved on by its 200 ms timer. Closing only hides it; the
// simulator lives on until the driver disconnects.
class TFormGUITelSimu : public vcl::TForm
{
public:
    explicit TFormGUITelSimu(TTelescopeSimulator& simulator, QWidget* parent = nullptr);

    vcl::TLabel Label1{this};
    vcl::TLabel Label2{this};
    vcl::TLabel Label3{this};
    vcl::TLabel Label4{this};
    vcl::TLabel Label5{this};
    vcl::TLabel Label6{this};
    vcl::TLabel Label7{this};
    TSimPositionLabel LabRaDec{this};
    vcl::TTimer TimerGoto{this};

    // The labels from the simulator's texts.
    void ShowTexts();

protected:
    void FormCreate() override;
    void FormClose(vcl::TCloseAction& action) override;

private:
    void TimerGotoTimer();

    TTelescopeSimulator& simulator_;
};

// Shows every telescope simulator made from now on in its window.
void InstallTelescopeSimulatorWindow();

} // namespace ov
