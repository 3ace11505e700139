#pragma once

#include "app/dialogs/WaitProgress.h"
#include "ui/TMyGauge.h"
#include "ui/TQKLang.h"
#include "vcl/TButton.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"

#include <cstdint>

namespace ov {

// The progress window of long image operations. It is the handler behind
// the image-progress hook: the main window installs it when first shown,
//
//   SetImageProgressHook([wait = FormWait()](int32_t total, int32_t done, int32_t step, int32_t steps) {
//       return wait->Progress(total, done, step, steps);
//   });
//
// and the operations' progress calls decide (TWaitProgress) whether it shows.
// While shown it stays on top, is application-modal and the main window is
// disabled; Escape or Cancel stops the operation at its next progress call.
class TFormWait : public vcl::TForm, private IWaitWindow
{
public:
    explicit TFormWait(QWidget* parent = nullptr);

    vcl::TLabel LabPerc{this};
    // Tenths of a percent.
    TMyGauge GaProg{this};
    vcl::TButton ButCa{this};
    TQKLang QKLang1{this};

    // The hook's handler: false once the user has cancelled.
    bool Progress(int32_t total, int32_t done, int32_t step, int32_t steps)
    {
        return progress_.Progress(total, done, step, steps);
    }
    bool Cancelled() const { return progress_.Cancelled(); }
    const TWaitProgress& Decision() const { return progress_; }

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;
    void FormKeyUp(int32_t& key, vcl::TShiftState shift) override;

private:
    bool WindowVisible() const override { return isVisible(); }
    void ShowWindow() override;
    void CloseWindow() override { Close(); }
    void ProcessMessages() override;
    void SetPercentText(const std::string& text) override;
    void SetGaugePosition(int32_t position) override { GaProg.SetProgress(position); }
    void SetCaption(const std::string& caption) override;

    TWaitProgress progress_{*this};
};

// The one progress window of the program, made at start; null before.
TFormWait* FormWait();

} // namespace ov
