#pragma once

#include "devicewindows/RunFrameView.h"
#include "devicewindows/TCenterEngine.h"
#include "documents/view/ImaPanel.h"
#include "ui/TMyGauge.h"
#include "ui/TNumEdit.h"
#include "vcl/TBitmap.h"
#include "vcl/TButton.h"
#include "vcl/TCheckBox.h"
#include "vcl/TComboBox.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"
#include "vcl/TMemo.h"
#include "vcl/TTimer.h"

#include <QWidget>

#include <cstdint>
#include <functional>

class QEvent;

namespace ov {

class TACamera;

// "Center": the plate-solve-and-centre window. Its engine (TCenterEngine)
// runs the main camera and the mount; the window holds the settings in its
// controls, shows the frame and the log, and forwards the buttons. The
// engine is the centre window the camera window reaches (FormGUICenter());
// the window registers it while it lives. Made on first use and kept
// between uses.
class TFormGUICenter : public vcl::TForm
{
public:
    explicit TFormGUICenter(QWidget* parent = nullptr);
    ~TFormGUICenter() override;

    TCenterEngine& Engine() { return engine_; }

    // The main camera of the runs; the camera window's unless a test gives
    // another.
    std::function<TACamera*()> CameraSource;

    vcl::TLabel LabTime{this};
    TNumEdit EdTime{this};
    vcl::TComboBox CBBinning{this};
    vcl::TCheckBox CBBinSoft{this};
    vcl::TCheckBox CBVerify{this};
    vcl::TCheckBox CBWaitTele{this};
    vcl::TCheckBox CBSyncTele{this};
    vcl::TCheckBox CBAutoStart{this};
    vcl::TCheckBox CBAutoclose{this};
    TNumEdit EdAutoclose{this};
    vcl::TLabel LabAutoclose{this};
    vcl::TCheckBox CBFullScreen{this};
    vcl::TButton ButSaveOptions{this};
    vcl::TButton ButTestExposure{this};
    vcl::TButton ButStart{this};
    vcl::TButton ButStop{this};
    vcl::TButton ButClose{this};
    vcl::TButton ButHelp{this};
    TMyGauge GaugeLog{this};
    vcl::TMemo MemoLog{this};
    TImaPanel ImgPanel{this};
    vcl::TTimer TimerAutoStart{this};
    vcl::TTimer TimerAutoClose{this};
    vcl::TTimer TimerScriptClose{this};

    // --- Handlers ---
    void ButStartClick();
    void ButTestExposureClick();
    void ButStopClick();
    void ButCloseClick();
    void ButSaveOptionsClick();
    void ButHelpClick();
    void CBAutocloseClick();
    void CBFullScreenClick();
    // Shift+Ctrl on the exposure label toggles ImageWindowSource.
    void LabTimeMouseDown(bool shift, bool ctrl);
    void TimerAutoStartTimer();
    void TimerAutoCloseTimer();
    void TimerScriptCloseTimer();

    // The options into the controls (an invalid binning index is ignored)
    // and back.
    void LoadOptions();
    void SaveOptions();
    // START and Close only when idle, STOP while running or counting down.
    void UpdateButtons();

    const vcl::TBitmap& FrameBitmap() const { return frameView_.Bitmap; }
    bool Autozoom() const { return frameView_.Autozoom; }

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void FormClose(vcl::TCloseAction& action) override;
    void FormDestroy() override;
    void FormKeyDown(int32_t& key, vcl::TShiftState shift) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLayout();
    // Settings into the controls and back.
    void ShowSettings();
    void TakeSettings();
    void TakeSurroundings();
    void ShowCaption();
    void ShowLog();
    void ShowFrame();
    void ShowProgress();

    TCenterEngine engine_;
    TRunFrameView frameView_{ImgPanel, [this](int32_t notches) { engine_.ChangeStretch(notches); }};
    bool loading_ = false;
};

// The window, null while it does not exist.
TFormGUICenter* FormGUICenterWindow();
// Lets the camera window make and show the window.
void InstallFormGUICenter();

} // namespace ov
