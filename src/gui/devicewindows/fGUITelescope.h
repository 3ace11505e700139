#pragma once

#include "devicewindows/IFormGUITelescope.h"
#include "devicewindows/TTelescopeControl.h"
#include "ui/TPageControl.h"
#include "vcl/TButton.h"
#include "vcl/TCheckBox.h"
#include "vcl/TComboBox.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"
#include "vcl/TListBox.h"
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

    // The options dialog's observatory page; the options window installs it.
    static std::function<void()>& ShowObservatoryPageSlot();
    // The scripted sequence and the target runner; their windows install them.
    static std::function<void(TFormGUITelescope&)>& CreateScriptSlot();
    static std::function<void(TFormGUITelescope&)>& TargetRunnerSlot();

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
    void UpdateTrackLabels();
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
    void LBTargetsKeyDown(int32_t key, bool ctrl);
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
    void FillDemoTargets();
    void MenuCreateScript1Click();
    void ButGotoSeqClick();

    // --- Moves, guide pulses and dithering ---
    // Filled by the moves and guiding code in its own .cpp files: the
    // controls and handlers of the Move (TSMove) and AO (TSAO) pages,
    // BuildMovePages(), which FormCreate calls, and ShowMoveConnection(),
    // which runs after every connect and disconnect.

    // --- IFormGUITelescope ---
    void Disconnect() override;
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
    void ShowGoto(const std::string& name, double raHours, double decDeg) override;
    bool ReadRaDecJ2000(double& raHours, double& decDeg) override;
    bool GuideRA(double errorPixels, double decDeg, int32_t& waitMs) override;
    bool GuideDec(double errorPixels, int32_t& waitMs) override;
    void MoveDirection(const std::string& direction, int32_t milliseconds, bool guidePort) override;

    // "OV_GENERIC": code 1 is a dither request; every one is answered 170.
    int32_t GenericMessage(int32_t wParam, int32_t lParam);

protected:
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
