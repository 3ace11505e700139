#pragma once

#include "devicewindows/RunFrameView.h"
#include "devicewindows/TAutofocusEngine.h"
#include "documents/drawing/TImg32.h"
#include "documents/view/ImaPanel.h"
#include "ui/TMyGauge.h"
#include "ui/TNumEdit.h"
#include "vcl/TBitmap.h"
#include "vcl/TButton.h"
#include "vcl/TComboBox.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"
#include "vcl/TMemo.h"
#include "vcl/TTimer.h"

#include <QLabel>
#include <QMenu>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class QAction;

namespace ov {

// "Fullframe Autofocus": the window of the full-frame autofocus. Its engine
// (TAutofocusEngine) runs the focuser and the main camera; the window holds
// the settings in its controls, shows the frames, their stars, the focus
// values and the log, and forwards the buttons. The engine is the autofocus
// window the camera window and the sequence runner reach
// (FormGUIAutofocus()); the window registers it while it lives.
class TFormGUIAutofocus : public vcl::TForm
{
public:
    explicit TFormGUIAutofocus(QWidget* parent = nullptr);
    ~TFormGUIAutofocus() override;

    TAutofocusEngine& Engine() { return engine_; }

    // --- The interface of the other windows (the engine forwards most) ---
    void Run(bool automatic);
    void SetParameters(double exposure, int32_t darks, int32_t positions, int32_t step, int32_t binning,
                       bool keepExposure)
    {
        engine_.SetParameters(exposure, darks, positions, step, binning, keepExposure);
    }
    void SetStartPosition(int32_t position) { engine_.SetStartPosition(position); }
    void RequestAutoStart() { engine_.RequestAutoStart(); }
    void CopyBinnings(const std::vector<std::string>& names, int32_t index)
    {
        engine_.CopyBinnings(names, index);
    }

    vcl::TLabel LabTime{this};
    TNumEdit EdTime{this};
    vcl::TLabel LabDarks{this};
    TNumEdit EdDarks{this};
    vcl::TComboBox CBBinning{this};
    vcl::TComboBox CBSubframe{this};
    vcl::TComboBox CBBinningSoftware{this};
    vcl::TLabel LabStep{this};
    TNumEdit EdStep{this};
    vcl::TLabel LabCount{this};
    TNumEdit EdCount{this};
    vcl::TButton ButMethod{this};
    vcl::TButton ButFocuser{this};
    vcl::TButton ButSaveOptions{this};
    vcl::TButton ButStart{this};
    vcl::TButton ButStop{this};
    vcl::TButton ButClose{this};
    vcl::TButton ButHelp{this};
    vcl::TLabel LabLog{this};
    vcl::TMemo MemoLog{this};
    TMyGauge GaugeLog{this};
    vcl::TLabel LabFocus{this};
    vcl::TMemo MemoFocus{this};
    QLabel PBGraph{this};
    TImaPanel ImgPanel{this};
    QLabel HPanelStars{this};
    vcl::TTimer TimerAutoStart{this};

    QMenu PMMethod{this};
    QAction* miMethod[4] = {};
    QMenu PMFocuser{this};
    QAction* MenuConnectAscom = nullptr;
    QAction* MenuDisconnectAscom = nullptr;
    QAction* MenuProperties = nullptr;
    QAction* MenuConnectSimulator = nullptr;
    QAction* MenuDisconnectSimulator = nullptr;
    QAction* MenuFocuserGoto = nullptr;
    QAction* MenuPausePHD = nullptr;

    // --- Handlers ---
    void ButStartClick();
    void ButStopClick();
    void ButSaveOptionsClick();
    void ButHelpClick();
    void ButMethodClick();
    void MethodItemClick(int32_t tag);
    void ButFocuserClick();
    // Kind 0 simulator, 2 ASCOM.
    void ConnectFocuserClick(int32_t kind);
    void DisconnectFocuserClick();
    void PropertiesClick();
    void FocuserGotoClick();
    void PausePHDClick();
    void TimerAutoStartTimer();

    // Enables the buttons and the focuser menu by the focuser and the run.
    void UpdateButtons();
    void UpdateFocuserMenu();

    // The graph and the thumbnail strip, as drawn last (tests read them).
    const TImg32& Graph() const { return graph_; }
    const vcl::TBitmap& Thumbnails() const { return thumbnails_; }
    bool Autozoom() const { return frameView_.Autozoom; }

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void FormClose(vcl::TCloseAction& action) override;
    void FormDestroy() override;
    void FormKeyDown(int32_t& key, vcl::TShiftState shift) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void BuildLayout();
    void LoadSettings();
    void StoreSettings();
    // Settings into the controls and back.
    void ShowSettings();
    void TakeSettings();
    void ShowMethod();
    void TakeSurroundings();
    void ShowLog();
    void ShowFocusLines();
    void ShowFrame();
    void ShowThumbnails();
    void ShowGraph();
    void ClearGraph();
    void DrawGraphBar(int32_t slot, int32_t count, double level);
    void DrawGraphMarker(double slot, int32_t count);
    void ShowProgress();

    TAutofocusEngine engine_;
    TRunFrameView frameView_{ImgPanel, [this](int32_t notches) { engine_.ChangeStretch(notches); }};
    vcl::TBitmap thumbnails_;
    TImg32 graph_{false};
    bool loading_ = false;
};

// The window, null while it does not exist.
TFormGUIAutofocus* FormGUIAutofocusWindow();
// Lets the camera window make and show the window.
void InstallFormGUIAutofocus();

} // namespace ov
