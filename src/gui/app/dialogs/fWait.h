#pragma once

#include "dialogs/WaitProgress.h"
#include "ui/TMyGauge.h"
#include "ui/TQKLang.h"
#include "vcl/TButton.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"

#include <QTimer>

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
// While shown it stays on top, the main window is disabled and the window is
// application-modal: the operation pumps messages at its progress calls, and
// no other window of the program (a live dialog, a tool or image window) may
// start a second operation meanwhile. Escape or Cancel stops the operation at
// its next progress call. An operation that ends without reporting its end
// (one that raised an error) leaves no blocked program behind: the window
// closes as soon as the event loop runs outside its pumps.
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
    // Runs on every pass of the event loop while the window shows; outside
    // ProcessMessages no operation is running any more.
    QTimer watch_;
    int32_t pumping_ = 0;
};

// The one progress window of the program, made at start; null before.
TFormWait* FormWait();

} // namespace ov
