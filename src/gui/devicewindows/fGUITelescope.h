#pragma once

#include "devices/IFormGUITelescope.h"
#include "devicewindows/TTelescopeControl.h"
#include "devicewindows/TelescopeMoveControls.h"
#include "ui/QKButton.h"
#include "ui/TNumEdit.h"
#include "ui/TPageControl.h"
#include "vcl/TButton.h"
#include "vcl/TCheckBox.h"
#include "vcl/TComboBox.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"
#include "vcl/TListBox.h"
#include "vcl/TMemo.h"
#include "vcl/TMenus.h"
#include "vcl/TTimer.h"

#include <QRadioButton>
#include <QSpinBox>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

namespace ov {

class TAstroDocument;

// "Telescope Control": the one window through which the program drives the
// mount. Its engine (TTelescopeControl) owns the drivers and does the work;
// the window copies its Setup controls into the engine, ticks its status
// timer, shows what it reports and forwards the user's clicks. Other windows
// and scripts reach it through IFormGUITelescope.
class TFormGUITelescope : public vcl::TForm, public IFormGUITelescope
{
public:
    explicit TFormGUITelescope(QWidget* parent = nullptr);
    ~TFormGUITelescope() override;

    TTelescopeControl& Engine() { return engine_; }

    // The scripted sequence (its dialog unless replaced) and the target
    // runner (its window installs it).
    static std::function<void(TFormGUITelescope&)>& CreateScriptSlot();
    static std::function<void(TFormGUITelescope&)>& TargetRunnerSlot();
    // The target window's list box beside this window's (null: none).
    void SetSecondTargetView(ITargetListView* view) { engine_.TargetList.SetListBoxes(&targetsView_, view); }

    // Position labels above the pages.
    vcl::TLabel LabEQ{this};
    vcl::TLabel LabAZ{this};
    vcl::TLabel LabHA{this};

    TPageControl PageTele{this};
    QWidget TSMove;
    QWidget TSGoto;
    QWidget TSSetup;
    QWidget TSAO;

    // --- Setup page ---
    vcl::TComboBox CBProtocolA{&TSSetup};
    vcl::TComboBox CBComA{&TSSetup};
    vcl::TComboBox CBProtocolB{&TSSetup};
    vcl::TComboBox CBComB{&TSSetup};
    vcl::TButton ButConnect{&TSSetup};
    vcl::TButton ButDisconnect{&TSSetup};
    vcl::TButton ButClose{&TSSetup};
    vcl::TButton ButHelp{&TSSetup};
    vcl::TButton ButParkAndTracking{&TSSetup};
    vcl::TButton ButOtherOptions{&TSSetup};
    vcl::TButton ButMeridian{&TSSetup};
    vcl::TGroupBox GBLX200{&TSSetup};
    vcl::TCheckBox CBLX200Precision{&GBLX200};
    vcl::TCheckBox CBStar2000{&GBLX200};
    vcl::TGroupBox GBNexstar{&TSSetup};
    vcl::TComboBox CBCGEModel{&GBNexstar};
    vcl::TCheckBox CBCGEDefaultSpeed{&GBNexstar};
    vcl::TGroupBox GBOther{&TSSetup};
    vcl::TCheckBox CBAscomChooser{&GBOther};
    vcl::TButton ButAscomOptions{&GBOther};
    vcl::TCheckBox CBShowSimulator{&GBOther};
    vcl::TLabel LabExtraOpt{&GBOther};
    vcl::TGroupBox GBTrack{&TSSetup};
    vcl::TButton ButTrackOn{&GBTrack};
    vcl::TButton ButTrackOff{&GBTrack};
    vcl::TButton ButPark{&GBTrack};
    vcl::TButton ButUnpark{&GBTrack};
    vcl::TButton ButFindHome{&GBTrack};
    vcl::TButton ButTrackClose{&GBTrack};
    vcl::TLabel LabAtPark{&GBTrack};
    vcl::TLabel LabTracking{&GBTrack};
    vcl::TLabel LabAtHome{&GBTrack};
    vcl::TGroupBox GBOptions{&TSSetup};
    QSpinBox EdSettlePause{&GBOptions};
    QSpinBox EdMinAlt{&GBOptions};
    vcl::TCheckBox CBConfirmGotoLowAlt{&GBOptions};
    QRadioButton RBAltazRead{&GBOptions};
    QRadioButton RBAltazCalc{&GBOptions};
    vcl::TCheckBox CBGotoJNow{&GBOptions};
    vcl::TButton ButOptionsClose{&GBOptions};

    // --- GOTO page ---
    vcl::TComboBox CBObject{&TSGoto, vcl::csDropDown};
    vcl::TGroupBox GBGoto{&TSGoto};
    vcl::TLabel LabGotoEQ{&GBGoto};
    vcl::TLabel LabGotoAZ{&GBGoto};
    vcl::TLabel LabJNow1{&GBGoto};
    vcl::TButton ButSetupAltAzi{&GBGoto};
    vcl::TButton ButGo{&TSGoto};
    vcl::TButton ButStopGoto{&TSGoto};
    vcl::TButton ButAddList{&TSGoto};
    vcl::TButton ButSyncMode{&TSGoto};
    vcl::TButton ButGotoMPCOrb{&TSGoto};
    vcl::TButton ButGotoOpen{&TSGoto};
    vcl::TButton ButGotoSeq{&TSGoto};
    vcl::TButton ButGotoHelp{&TSGoto};
    vcl::TLabel LabJNow2{&TSGoto};
    vcl::TListBox LBTargets{&TSGoto};
    vcl::TGroupBox GBSync{&TSGoto};
    vcl::TButton ButSyncObject{&GBSync};
    vcl::TButton ButSyncLast{&GBSync};
    vcl::TButton ButSyncImage{&GBSync};
    vcl::TButton ButSyncCancel{&GBSync};

    // The target list's pop-up menu.
    vcl::TPopupMenu PMList{this};
    vcl::TMenuItem MenuOpen1{this};
    vcl::TMenuItem MenuAppend1{this};
    vcl::TMenuItem MenuSave1{this};
    vcl::TMenuItem MenuPaste1{this};
    vcl::TMenuItem MenuSort1{this};
    vcl::TMenuItem MenuDelete1{this};
    vcl::TMenuItem MenuDeleteall1{this};
    vcl::TMenuItem MenuCreateScript1{this};
    vcl::TMenuItem MenuCreateInteractive1{this};

    vcl::TTimer Timer1{this};

    // --- Setup handlers ---
    void CBProtocolAChange();
    void CBProtocolBChange();
    void UpdateProtocolOptions();
    void UpdateRelayNames() override;
    void ButConnectClick(vcl::TComponent* sender);
    void ButDisconnectClick();
    void CBAscomChooserClick();
    void CBShowSimulatorClick();
    void StoreSetupOptions();
    void ButParkAndTrackingClick();
    void ButTrackCloseClick(vcl::TComponent* sender);
    // The Park & Tracking states read afresh while the panel is open.
    void UpdateTrackLabels();
    void ShowTrackLabels(const TTelescopeControl::TTrackState& state);
    void ButOtherOptionsClick();
    void ButOptionsCloseClick();
    void PageTeleChange();
    void Timer1Timer();

    // --- GOTO handlers ---
    void CBObjectChange();
    void UpdateGotoAltAz();
    void ButGoClick();
    void ButStopGotoClick();
    void ButAddListClick();
    void ButSyncModeClick();
    void ButSyncObjectClick();
    void ButSyncLastClick();
    void ButSyncImageClick();
    void ButSyncCancelClick();
    void ButSetupAltAziClick();
    void ButJNowClick();
    void ButGotoMPCOrbClick();
    void LBTargetsClick();
    void LBTargetsDrawItem(int32_t index, const TRect& rect, vcl::TOwnerDrawState state);
    // Delete; with Ctrl Page Up, Page Down, Up and Down move the target.
    // True when the key was one of these, which the list box must not see.
    bool LBTargetsKeyDown(int32_t key, bool ctrl) { return TargetListKeyDown(LBTargets, key, ctrl); }
    // The same on List, a list box that shows the target list (the target
    // window's too), whose selection follows the target.
    bool TargetListKeyDown(vcl::TListBox& list, int32_t key, bool ctrl);
    // Enter with Ctrl or Shift adds the object to the list and empties the field.
    void CBObjectKeyDown(int32_t key, bool ctrlOrShift);
    void PMListPopup();
    void MenuOpen1Click(vcl::TComponent* sender);
    void MenuSave1Click();
    void MenuPaste1Click();
    void MenuSort1Click();
    void MenuDelete1Click();
    void MenuDeleteall1Click();
    // The demonstration list of the script window's demonstration.
    void FillDemoTargets() override;
    void MenuCreateScript1Click();
    void ButGotoSeqClick();

    // --- Moves, guide pulses and dithering ---
    // Move page: the direction buttons (Tags 1 NE .. 8 SW), Stop, the step
    // buttons (Tags 1 N, 2 S, 3 E, 4 W) with their steps, the speed and the
    // GOTO emulation with its step.
    TMoveButton ButNE{&TSMove};
    TMoveButton ButN{&TSMove};
    TMoveButton ButNW{&TSMove};
    TMoveButton ButE{&TSMove};
    TMoveButton ButW{&TSMove};
    TMoveButton ButSE{&TSMove};
    TMoveButton ButS{&TSMove};
    TMoveButton ButSW{&TSMove};
    vcl::TButton ButStop{&TSMove};
    vcl::TGroupBox RGStep{&TSMove};
    vcl::TButton But_N{&RGStep};
    vcl::TButton But_S{&RGStep};
    vcl::TButton But_E{&RGStep};
    vcl::TButton But_W{&RGStep};
    TNumEdit EDMStepX{&RGStep};
    TNumEdit EDMStepY{&RGStep};
    vcl::TGroupBox GBMoveSpeed{&TSMove};
    TMyRadButton RBSpeed1{&GBMoveSpeed};
    TMyRadButton RBSpeed2{&GBMoveSpeed};
    TMyRadButton RBSpeed3{&GBMoveSpeed};
    TMyRadButton RBSpeed4{&GBMoveSpeed};
    vcl::TCheckBox CBMEmuGoto{&TSMove};
    vcl::TGroupBox GBEmuStep{&TSMove};
    TMyRadButton RBEmuStep1{&GBEmuStep};
    TMyRadButton RBEmuStep2{&GBEmuStep};
    TMyRadButton RBEmuStep3{&GBEmuStep};
    TMyRadButton RBEmuStep4{&GBEmuStep};
    // AO page.
    vcl::TButton ButAOCenter{&TSAO};
    vcl::TCheckBox CBFastAO{&TSAO};
    vcl::TButton ButCalibrateBumps{&TSAO};
    vcl::TGroupBox GBBump{&TSAO};
    vcl::TCheckBox CBBumpEnable{&GBBump};
    vcl::TLabel LabBumpPerc{&GBBump};
    TNumEdit EdBumpPerc{&GBBump};
    TMouseLabel LabBumpRA{&GBBump};
    TNumEdit EdX2{&GBBump};
    TMouseLabel LabBumpDE{&GBBump};
    TNumEdit EdY2{&GBBump};
    TMouseLabel LabBumpAngle{&GBBump};
    TNumEdit EdAngle2{&GBBump};
    vcl::TCheckBox CbInvX2{&GBBump};
    vcl::TCheckBox CbInvY2{&GBBump};
    TMyRadButton RBBumpCableAO{&GBBump};
    TMyRadButton RBBumpCableTel{&GBBump};

    // --- "M. Flip" page (fGUITelescopeFlip.cpp) ---
    QWidget TabMeridian;
    vcl::TGroupBox GBMerOptions{&TabMeridian};
    vcl::TLabel LabMerTime{&GBMerOptions};
    TNumEdit EdMerTime{&GBMerOptions};
    vcl::TLabel LabAtMer{&GBMerOptions};
    vcl::TCheckBox CBMerWaitExpo{&GBMerOptions};
    vcl::TCheckBox CBMerCenter{&GBMerOptions};
    QRadioButton RBMerMethodPier{&GBMerOptions};
    QRadioButton RBMerMethodGoto{&GBMerOptions};
    vcl::TButton ButMerManCheck{&GBMerOptions};
    vcl::TGroupBox GBMerManual{&TabMeridian};
    vcl::TLabel LabMerPos{&GBMerManual};
    vcl::TLabel LabMerLook{&GBMerManual};
    vcl::TButton ButMerManEast{&GBMerManual};
    vcl::TButton ButMerManWest{&GBMerManual};
    vcl::TButton ButMerManGoto{&GBMerManual};
    TNumEdit EdMerGoto{&GBMerManual};
    vcl::TButton ButMerManClose{&GBMerManual};
    vcl::TButton ButMerStart{&TabMeridian};
    vcl::TButton ButMerHelp{&TabMeridian};
    vcl::TLabel LabMeridian{&TabMeridian};
    vcl::TTimer TimerMeridian{this};

    void BuildMeridianPage();
    void ButMeridianClick();
    void ButMerStartClick();
    void EdMerTimeChange();
    void ButMerManCheckClick();
    void ButMerManEastClick(vcl::TComponent* sender);
    void ButMerManGotoClick();
    void ButMerManCloseClick();
    void TimerMeridianTimer();
    // The monitor's button, label, time edit and timer as the engine has them.
    void ShowMeridianState();

    // --- "Center" page (fGUITelescopeCenter.cpp) ---
    QWidget TSCenter;
    QWidget PanCenterPlateSolve{&TSCenter};
    vcl::TLabel LabCenterMode{&PanCenterPlateSolve};
    vcl::TComboBox CBCenterMode{&PanCenterPlateSolve};
    vcl::TButton ButCenterPlateOnly{&PanCenterPlateSolve};
    vcl::TButton ButCenterPlateWindow{&PanCenterPlateSolve};
    vcl::TLabel LabCenterStars{&PanCenterPlateSolve};
    TNumEdit EdCenterStars{&PanCenterPlateSolve};
    vcl::TLabel LabRegion{&PanCenterPlateSolve};
    vcl::TComboBox CBRegion{&PanCenterPlateSolve};
    vcl::TButton ButModeCenterMan{&PanCenterPlateSolve};
    vcl::TGroupBox GBCenterManual{&TSCenter};
    vcl::TLabel LabCenterGoto{&GBCenterManual};
    TNumEdit EdCenterGotoX{&GBCenterManual};
    TNumEdit EdCenterGotoY{&GBCenterManual};
    vcl::TLabel LabCenterPulse{&GBCenterManual};
    TNumEdit EdCenterPulseX{&GBCenterManual};
    TNumEdit EdCenterPulseY{&GBCenterManual};
    vcl::TComboBox CBCenSpeed{&GBCenterManual};
    vcl::TCheckBox CBCInvX{&GBCenterManual};
    vcl::TCheckBox CBCInvY{&GBCenterManual};
    vcl::TCheckBox CBCSwapAxes{&GBCenterManual};
    vcl::TCheckBox CBCCosD{&GBCenterManual};
    vcl::TButton ButCenterGoto{&GBCenterManual};
    vcl::TButton ButCenterPulse{&GBCenterManual};
    vcl::TButton ButModeCenterPS{&GBCenterManual};
    vcl::TMemo MemoCenter{&TSCenter};

    void BuildCenterPage();
    void StoreCenterOptions();
    void ButCenterPlateClick();
    void ButCenterPlateWindowClick();
    void ButModeCenterPSClick(vcl::TComponent* sender);
    void ButCenterGotoClick();
    void ButCenterPulseClick();
    void EdCenterStarsChange();
    void CBRegionChange();
    void CBCenterModeChange();
    // The centring controls by the mount's capabilities.
    void ShowCenterConnection();
    void ShowCenterMemo();

    // The guide windows' calibration that "Calibrate Bumps" runs: the
    // subframe guide window's when it is shown, else the full-frame
    // autoguider's. The guide windows install it; empty, nothing runs.
    static std::function<void()>& CalibrateBumpsSlot();

    // Builds both pages and loads their options; FormCreate calls it.
    void BuildMovePages();
    // After every connect and disconnect: the buttons' look, the speed and
    // emulation choices by the mount's capabilities, and the stored speed
    // sent to a mount that takes one.
    void ShowMoveConnection();
    void ButNMouseDown(vcl::TComponent* sender, vcl::TMouseButton button, vcl::TShiftState shift);
    void ButNMouseUp(vcl::TComponent* sender, vcl::TMouseButton button);
    void ButStopClick();
    void But_NClick(vcl::TComponent* sender);
    void RGMSpeedClick(vcl::TComponent* sender);
    void CBMEmuGotoClick();
    void RBEmuStep1Click();
    void StoreMoveOptions();
    void ButAOCenterClick();
    void ButCalibrateBumpsClick();
    void EdBumpPercChange();
    void UpdateBumpControls();
    void ShowBumpOptions();
    // The GOTO emulation is chosen and usable.
    bool MoveEmulating() const;

    // The guiding operations of the guide windows and the scripts.
    int32_t SetMoveSpeed(int32_t speed) override;
    void ResetSpeedIfShared();
    void SetStarLost(bool lost);
    bool IsStarLost();
    void ResetGuideBuffers();
    void BlindDither(int32_t packed);
    bool HasAO();
    bool AOActive();
    bool ReadAOOffsets(double& x, double& y);
    void CenterAO();
    int32_t BumpMount(bool invertRA);

    // --- IFormGUITelescope ---
    void Disconnect() override;
    void Connect() override { ButConnectClick(nullptr); }
    void ShowSimulatorWindow() override;
    void ResetDither() override;
    bool ReadRaDec(double& ra, double& dec) override;
    std::string PlateSolveAndSync(TAstroDocument* document) override;
    bool MeridianFlipBusy() override;
    void FocuserMotion(int32_t code) override;
    bool IsConnected() override;
    bool IsLX200Protocol() override;
    std::string ObjectName() override;
    std::string TargetName() override;
    double TargetRa() override;
    double TargetDec() override;
    bool GotoRaDec(double raHours, double decDeg) override;
    bool IsSlewing() override { return engine_.IsSlewing(); }
    bool SyncTo(double raHours, double decDeg) override { return engine_.SyncTo(raHours, decDeg); }
    void ShowGoto(const std::string& name, double raHours, double decDeg) override;
    bool ReadRaDecJ2000(double& raHours, double& decDeg) override;
    bool GuideRA(double errorPixels, double decDeg, int32_t& waitMs) override;
    bool GuideDec(double errorPixels, int32_t& waitMs) override;
    void MoveDirection(const std::string& direction, int32_t milliseconds, bool guidePort) override;
    TTelescopeControl* Control() override { return &engine_; }
    void PressStop() override { ButStopClick(); }
    bool OpenMinorPlanets() override;
    void ShowCalibration() override;
    bool CheckMeridianSetup(bool automatic) override;
    void StopMeridianMonitor() override;
    bool MeridianMonitorOn() override;
    bool SetSideOfPier(int32_t side) override;

    // "OV_GENERIC": code 1 is a dither request; every one is answered 170.
    int32_t GenericMessage(int32_t wParam, int32_t lParam);

protected:
    void CreateParams(vcl::TCreateParams& params) override;
    void FormCreate() override;
    void FormDestroy() override;
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildSetupPage();
    void BuildGotoPage();
    void LoadOptionsToControls();
    void ReadSelection();
    void ShowConnection();
    void ShowPositionLabels();
    void ShowObjectLabels();
    void ShowHistory();
    void RestoreGotoPage();
    void ShowTargets();
    void SetCaptionText(const std::string& text);

    // The target list box as the target list refreshes it.
    struct TTargetsView final : ITargetListView
    {
        TFormGUITelescope* Owner = nullptr;
        void SetItemCount(int32_t) override { Owner->ShowTargets(); }
        void Repaint() override { Owner->ShowTargets(); }
    };

    TTelescopeControl engine_;
    TTargetsView targetsView_;
    int32_t genericReceiver_ = 0;
    QMetaObject::Connection pageChange_;
    bool loading_ = false;
};

} // namespace ov
