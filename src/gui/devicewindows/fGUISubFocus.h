#pragma once

#include "devicewindows/TSubFocusEngine.h"
#include "ui/QKButton.h"
#include "ui/TNumEdit.h"
#include "ui/TPageControl.h"
#include "vcl/TButton.h"
#include "vcl/TCheckBox.h"
#include "vcl/TComboBox.h"
#include "vcl/TEdit.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"
#include "vcl/TMemo.h"
#include "vcl/TPaintBox.h"
#include "vcl/TPanel.h"
#include "vcl/TTimer.h"

#include <QMenu>
#include <QWidget>

#include <array>
#include <cstdint>

namespace ov {

class TFormGUIMain;
class TGlobalFocuser;

// "Focus Window": focuses on one star in real time. The camera window
// starts it on a subframe around a star; its engine (TSubFocusEngine, the
// focus window the camera window reaches) exposes, measures and runs the
// subframe autofocus, while the window shows the frame enlarged with the
// focus value large enough to read from the telescope, speaks it when asked,
// and holds the side panel that connects and moves focuser 1 or 2.
class TFormGUISubFocus : public vcl::TForm
{
public:
    explicit TFormGUISubFocus(QWidget* parent = nullptr);
    ~TFormGUISubFocus() override;

    TSubFocusEngine& Engine() { return engine_; }
    // Takes the camera window's cameras, Focus/Guide page and binning lists.
    void TakeCameraWindow(TFormGUIMain& camera);

    // The focuser controls again, and TimerFocuser on while the chosen
    // focuser is connected (the focuser windows and scripts call it).
    void UpdateFocuserTimer();
    // Opens or closes the side panel; nothing when it already is so.
    void ShowFocuserPanel(bool show);
    bool FocuserPanelShown() const { return PanelPCFocus.width() >= 10; }

    // --- The image area ---
    QWidget PanelImage{this};
    vcl::TPanel PanelTop{&PanelImage};
    vcl::TButton ButLeft{&PanelTop};
    vcl::TButton ButRight{&PanelTop};
    vcl::TButton ButUp{&PanelTop};
    vcl::TButton ButDown{&PanelTop};
    TXMButton ButNumbers{&PanelTop};
    TXMButton ButCross{&PanelTop};
    vcl::TButton ButInc{&PanelTop};
    vcl::TButton ButDec{&PanelTop};
    vcl::TButton ButMenu{&PanelTop};
    vcl::TButton ButTelescope{&PanelTop};
    vcl::TPanel PanelBaht{&PanelImage};
    vcl::TButton ButBahtM{&PanelBaht};
    vcl::TButton ButBahtP{&PanelBaht};
    vcl::TPaintBox PanBox{&PanelImage};
    vcl::TPanel PanelBottom{&PanelImage};
    vcl::TLabel LabFoc{&PanelBottom};
    vcl::TLabel LabFocus{&PanelBottom};
    vcl::TLabel LabFWHM{&PanelBottom};
    vcl::TLabel LabX{&PanelBottom};
    vcl::TLabel LabY{&PanelBottom};
    vcl::TButton ButMethod{&PanelBottom};
    vcl::TLabel LabStat{&PanelBottom};
    vcl::TLabel LabExpo{&PanelImage};

    // --- The side panel ---
    QWidget PanelPCFocus{this};
    TPageControl PCFocuser{&PanelPCFocus};
    QWidget TSSetup;
    QWidget TSControl;
    QWidget TSAuto;
    QWidget TSLX;
    vcl::TGroupBox GBConnect{&TSSetup};
    vcl::TButton ButConnect{&GBConnect};
    vcl::TCheckBox CBAutoConnect{&GBConnect};
    vcl::TButton ButDisconnect{&GBConnect};
    vcl::TButton ButProperties{&GBConnect};
    TMyRadButton RBFoc1{&TSSetup};
    vcl::TComboBox CBModel1{&TSSetup};
    TMyRadButton RBFoc2{&TSSetup};
    vcl::TComboBox CBModel2{&TSSetup};
    vcl::TLabel LabPos{&TSControl};
    vcl::TButton ButMinus1{&TSControl};
    vcl::TButton ButMinus2{&TSControl};
    vcl::TButton ButMinus3{&TSControl};
    vcl::TButton ButPlus1{&TSControl};
    vcl::TButton ButPlus2{&TSControl};
    vcl::TButton ButPlus3{&TSControl};
    vcl::TEdit EdStep1{&TSControl};
    vcl::TEdit EdStep2{&TSControl};
    vcl::TEdit EdStep3{&TSControl};
    vcl::TLabel LabAutoStep{&TSAuto};
    TNumEdit EdAutoStep{&TSAuto};
    vcl::TLabel LabAutoNTrial{&TSAuto};
    TNumEdit EdAutoNTrial{&TSAuto};
    vcl::TLabel LabAutoNExpo{&TSAuto};
    TNumEdit EdAutoNExpo{&TSAuto};
    vcl::TMemo MemoAuto{&TSAuto};
    vcl::TPaintBox PBGraph{&TSAuto};
    vcl::TButton ButAutoStart{&TSAuto};
    vcl::TButton ButAutoStop{&TSAuto};
    vcl::TButton ButAutoHelp{&TSAuto};
    vcl::TButton ButLXMinus{&TSLX};
    vcl::TButton ButLXPlus{&TSLX};
    vcl::TCheckBox CBLXSpeed{&TSLX};

    QMenu PMMode{this};
    QAction* MenuShowFocuser1 = nullptr;
    QAction* MenuFocusMode1 = nullptr;
    QAction* MenuCenterMode1 = nullptr;
    std::array<QAction*, 4> MenuBin{};
    QAction* MenuHelp1 = nullptr;
    QMenu PMMethod{this};
    std::array<QAction*, kFocusMethodCount> MenuMethod{};

    vcl::TTimer TimerFocuser{this};

    // --- Handlers ---
    void PanelImageResize();
    void PanBoxPaint();
    void PanBoxMouseDown(vcl::TShiftState shift, int32_t y);
    void ButIncClick(bool longer);
    void ButMenuClick();
    void ButMethodClick();
    void MethodClick(int32_t method);
    void MenuShowFocuser1Click();
    void MenuFocusMode1Click();
    void MenuCenterMode1Click();
    void MenuBin1x1Click(int32_t binning);
    void ButTelescopeClick();
    void RBFocClick(int32_t number);
    void ButConnectClick();
    void ButDisconnectClick();
    void CBAutoConnectClick();
    void ButPropertiesClick();
    void TimerFocuserTimer();
    void ButPlus1Click(int32_t tag);
    void EdStep1Change(int32_t index);
    void EdAutoStepChange(int32_t index);
    void ButAutoStartClick();
    void ButAutoStopClick();
    void LXMotion(int32_t code);
    void CBLXSpeedClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;
    void FormDestroy() override;
    void FormKeyDown(int32_t& key, vcl::TShiftState shift) override;
    void FormKeyPress(char16_t& key) override;
    void FormKeyUp(int32_t& key, vcl::TShiftState shift) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildLayout();
    void ApplyColors();
    void ShowFrame();
    void ShowAutofocus();
    void ShowMode();
    void ShowNotice();
    void ShowMethod();
    void UpdateControls();
    void LoadSteps();
    void PostRelayout();
    TGlobalFocuser* ChosenFocuser() const;
    // The focuser window of the chosen focuser shows its new connection.
    void RefreshFocuserWindow();
    void PaintOverlay(QImage& image, double zoom, int32_t left, int32_t top);

    TSubFocusEngine engine_;
    // The window's width with the side panel closed.
    int32_t closedWidth_ = 0;
    // Set while the side panel opens or closes: the layout keeps its panels.
    bool layoutLock_ = false;
    bool relayoutPosted_ = false;
    // A frame came since the last paint: its value may be spoken.
    bool speakPending_ = false;
    // The zoom of the frame in the box.
    double zoom_ = 1.0;
    bool smooth_ = false;
    // Set while controls are filled from the options.
    bool loading_ = false;
};

// The focus window of the camera window, null while it has none.
TFormGUISubFocus* FormGUISubFocusWindow();
// Installs the focus window's maker for the camera window's focus start.
void InstallFormGUISubFocus();

} // namespace ov
