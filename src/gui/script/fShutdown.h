#pragma once

#include "ui/TQKLang.h"
#include "vcl/SystemColors.h"
#include "vcl/TButton.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"
#include "vcl/TTimer.h"

#include <QWidget>

#include <cstdint>

namespace ov {

// The countdown a script's request to shut the computer down shows first: ten
// seconds, beeping, in alternating reds, that the user can cancel. It only
// answers (ShutdownConfirmed); whether and how the computer is switched off
// is the platform's shutdown service's, which must be allowed explicitly.
class TFormShutdown : public vcl::TForm
{
public:
    explicit TFormShutdown(QWidget* parent = nullptr);

    vcl::TLabel LabShut{this};
    QWidget Panel1{this};
    vcl::TButton ButCancel{&Panel1};
    vcl::TTimer Timer1{this};
    TQKLang QKLang1{this};

    // The window's colour now.
    vcl::TColor Color = 0x2020FF;
    // The seconds left; the window closes confirmed once it falls below 0.
    int32_t Counter() const { return counter_; }

protected:
    void FormCreate() override;
    void FormClose(vcl::TCloseAction& action) override;

private:
    void Timer1Timer();
    void SetColor(vcl::TColor color);

    int32_t counter_ = 11;
};

// The countdown ran out without being cancelled.
extern bool ShutdownConfirmed;

// Shows the countdown modally and returns ShutdownConfirmed.
bool ConfirmSystemShutdown();

} // namespace ov
