#pragma once

#include "devices/DitherWait.h"
#include "devices/MasterSlave.h"
#include "devices/TACamera.h"
#include "devices/TPHD2.h"
#include "devicewindows/ICameraDocuments.h"
#include "devicewindows/IFormGUISeq.h"
#include "devicewindows/TCameraConnection.h"
#include "devicewindows/TExposureEngine.h"
#include "devicewindows/TFocusGuide.h"
#include "devicewindows/TPHD2Link.h"
#include "devicewindows/TSequenceRunner.h"
#include "devicewindows/TelescopeMoveControls.h"
#include "documents/forms/IFormGUIMain.h"
#include "ui/QKButton.h"
#include "ui/TBevel.h"
#include "ui/TMyGauge.h"
#include "ui/TNumEdit.h"
#include "ui/TPageControl.h"
#include "vcl/TButton.h"
#include "vcl/TCheckBox.h"
#include "vcl/TComboBox.h"
#include "vcl/TEdit.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"
#include "vcl/TMenus.h"
#include "vcl/TPanel.h"
#include "vcl/TTimer.h"

#include <QDoubleSpinBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace ov {

class TFormGUIOptions;
class TFormGUISeq;
class TFormGUITelescope;
class TFormGUIWheel;
class TFormGUIRotator;
class TFormGUISwitch1;
class TFormGUISwitch2;
class TFormGUIWeather;
class TFormGUISafety;
class TFormGUIDome;
class TFormGUICover;
class TFormGUIFocuser;
class TFormGUIFocuser2;

// "Camera control": the centre of image acquisition. It owns the main and
// the guide camera and their exposure engine, which its 150 ms timer ticks;
// it shows the engine's status, gauges and captions and forwards the user's
// clicks. The main window makes it on first use (FormGUIMainMaker) and keeps
// it to the end; closing it only hides it.
class TFormGUIMain : public vcl::TForm, public IFormGUIMain
{
public:
    // The pages of PGMain, in the order the START button reads them.
    static constexpr int32_t kPageImage = 0;
    static constexpr int32_t kPageSequence = 1;
    static constexpr int32_t kPageTemperature = 3;
    static constexpr int32_t kPageSettings = 4;
    static constexpr int32_t kPageSetup = 5;

    explicit TFormGUIMain(QWidget* parent = nullptr);
    ~TFormGUIMain() override;

    TPageControl PGMain{this};
    QWidget TSImage;
    QWidget TSSequence;
    QWidget TSFocusGuide;
    QWidget TSTemperature;
    QWidget TSSettings;
    QWidget TSSetup;
    // Image page.
    vcl::TEdit EdFitsObject{&TSImage};
    vcl::TEdit EdFitsComment{&TSImage};
    vcl::TCheckBox CBImaNewWindow{&TSImage};
    vcl::TCheckBox CBPlateSolveImg{&TSImage};
    vcl::TCheckBox CBAutoDark{&TSImage};
    vcl::TButton ButAutoDark{&TSImage};
    vcl::TCheckBox CBAutoFlat{&TSImage};
    vcl::TButton ButAutoFlat{&TSImage};
    // Sequence page.
    QSpinBox EdSeqMin{&TSSequence};
    QSpinBox EdSeqMax{&TSSequence};
    vcl::TCheckBox CBSequencer{&TSSequence};
    vcl::TButton ButSequencer{&TSSequence};
    vcl::TCheckBox CBDitherGuide{&TSSequence};
    vcl::TButton ButDither{&TSSequence};
    vcl::TCheckBox CBAutosave{&TSSequence};
    vcl::TCheckBox CBSeqNewWindow{&TSSequence};
    vcl::TEdit EdSeqFile{&TSSequence};
    vcl::TEdit EdSeqSep{&TSSequence};
    vcl::TEdit EdSeqDir{&TSSequence};
    vcl::TButton ButSeqSelectDir{&TSSequence};
    vcl::TCheckBox CBDarkSeq{&TSSequence};
    vcl::TCheckBox CBPlateSolveSeq{&TSSequence};
    // Settings page.
    QSpinBox EDExpoPause{&TSSettings};
    vcl::TComboBox CBBinning{&TSSettings};
    vcl::TEdit EdSubframe{&TSSettings};
    vcl::TCheckBox CBDarkImg{&TSSettings};
    vcl::TComboBox CBFilter{&TSSettings};
    TXMButton ButFilterGo{&TSSettings};
    TXMButton ButSubShow{&TSSettings};
    TBevel BevSetting{&TSSettings};
    vcl::TGroupBox GBSubFrame{&TSSettings};
    TNumEdit EdSubW{&GBSubFrame};
    TNumEdit EdSubH{&GBSubFrame};
    TNumEdit EdSubX{&GBSubFrame};
    TNumEdit EdSubY{&GBSubFrame};
    TXMButton ButSubFull{&GBSubFrame};
    TXMButton ButSubSel{&GBSubFrame};
    TXMButton ButSubOK{&GBSubFrame};
    vcl::TCheckBox CBSubSave{&GBSubFrame};
    // Temp. page: four single set points or a ramp of two.
    QRadioButton RBTempSingle{&TSTemperature};
    QRadioButton RBTempRamp{&TSTemperature};
    vcl::TPanel PanelTempSingle{&TSTemperature};
    vcl::TPanel PanelTempRamp{&TSTemperature};
    QRadioButton RBTS1{&PanelTempSingle};
    QRadioButton RBTS2{&PanelTempSingle};
    QRadioButton RBTS3{&PanelTempSingle};
    QRadioButton RBTS4{&PanelTempSingle};
    TNumEdit EdTS1{&PanelTempSingle};
    TNumEdit EdTS2{&PanelTempSingle};
    TNumEdit EdTS3{&PanelTempSingle};
    TNumEdit EdTS4{&PanelTempSingle};
    vcl::TLabel LabTS1{&PanelTempSingle};
    vcl::TLabel LabTS2{&PanelTempSingle};
    vcl::TLabel LabTS3{&PanelTempSingle};
    vcl::TLabel LabTS4{&PanelTempSingle};
    TXMButton ButTempSendSingle{&PanelTempSingle};
    QRadioButton RBTRamp1{&PanelTempRamp};
    QRadioButton RBTRamp2{&PanelTempRamp};
    TNumEdit EdTRamp1{&PanelTempRamp};
    TNumEdit EdMinuRamp1{&PanelTempRamp};
    TNumEdit EdTRamp2{&PanelTempRamp};
    TNumEdit EdMinuRamp2{&PanelTempRamp};
    vcl::TLabel LabTRamp1{&PanelTempRamp};
    vcl::TLabel LabMinuRamp1{&PanelTempRamp};
    vcl::TLabel LabTRamp2{&PanelTempRamp};
    vcl::TLabel LabMinuRamp2{&PanelTempRamp};
    TXMButton ButRampStart{&PanelTempRamp};
    TXMButton ButRampStop{&PanelTempRamp};
    TMyGauge GaRamp{&PanelTempRamp};
    // Setup page.
    TMouseLabel LabSetupCCD{&TSSetup};
    vcl::TComboBox CBDriversCCD{&TSSetup};
    vcl::TButton ButSetupCCD{&TSSetup};
    TMouseLabel LabSetupGUD{&TSSetup};
    vcl::TComboBox CBDriversGUD{&TSSetup};
    vcl::TButton ButSetupGUD{&TSSetup};
    vcl::TButton ButOptions{&TSSetup};
    vcl::TButton ButWheel{&TSSetup};
    vcl::TButton ButTel{&TSSetup};
    vcl::TButton ButFoc{&TSSetup};
    vcl::TButton ButOther{&TSSetup};
    vcl::TButton ButScripts{&TSSetup};
    vcl::TButton ButHelp{&TSSetup};
    // Below the pages.
    vcl::TButton ButStart{this};
    vcl::TComboBox CBTime{this, vcl::csDropDown};
    vcl::TPanel PanelButExpo{this};
    // The exposure steps, their step in ms in the Tag: -10000, +10000,
    // -1000, +1000, -100, +100; and the binning button.
    TXMButton ButExpo1{&PanelButExpo};
    TXMButton ButExpo2{&PanelButExpo};
    TXMButton ButExpo3{&PanelButExpo};
    TXMButton ButExpo4{&PanelButExpo};
    TXMButton ButExpo5{&PanelButExpo};
    TXMButton ButExpo6{&PanelButExpo};
    TXMButton ButBinning{&PanelButExpo};
    TMyGauge GaugeSeq{this};
    TMyGauge GaugeExpo{this};
    vcl::TLabel LabTemp{this};
    vcl::TPanel SPanel{this};
    vcl::TLabel StatusLab1{&SPanel};
    vcl::TLabel StatusLab2{&SPanel};
    TBevel BevelW{&SPanel};
    vcl::TLabel StatusLabW{&SPanel};
    vcl::TTimer TimerMain{this};
    // The Other button's menu.
    vcl::TPopupMenu PMOther{this};
    vcl::TMenuItem MenuRotator1{this};
    vcl::TMenuItem MenuSwitches1{this};
    vcl::TMenuItem MenuSwitches2{this};
    vcl::TMenuItem MenuCover1{this};
    vcl::TMenuItem MenuFocuser21{this};
    vcl::TMenuItem MenuDome1{this};
    vcl::TMenuItem MenuSafety1{this};
    vcl::TMenuItem MenuWeather1{this};
    vcl::TMenuItem MenuOtherLine1{this};
    vcl::TMenuItem MenuConnectall1{this};

    // --- Handlers ---
    void ButSetupCCDClick(vcl::TComponent* sender);
    void ButSetupGUDClick(vcl::TComponent* sender);
    void ButStartClick();
    void ButScriptsClick();
    void ButHelpClick();
    // Pops PMOther up below the button, unless the click only closed it.
    void ButOtherClick();
    // The connect-all dialog, modal, centred on this window.
    void MenuConnectall1Click();
    // Shows the telescope window, placed beside this one the first time.
    void ButTelClick();
    // Shows the filter-wheel window, placed beside this one the first time.
    void ButWheelClick();
    // Shows the sequencer, placed beside this window the first time.
    void ButSequencerClick();
    // "Rotator": the rotator window, made on first use and placed beside this
    // one the first time unless it remembers a position of its own.
    void MenuRotator1Click();
    // "Switches", "Switches 2": the windows of switch box 1 and 2, likewise.
    void MenuSwitches1Click();
    void MenuSwitches2Click();
    // "Weather station", "Safety monitor".
    void MenuWeather1Click();
    void MenuSafety1Click();
    // "Dome", "Flat panel".
    void MenuDome1Click();
    void MenuCover1Click();
    // "Focuser" and "Focuser 2": the windows of focuser 1 and 2, likewise.
    void ButFocClick();
    void MenuFocuser21Click();
    // Diagnostic chords: a middle press with Ctrl on the main camera's label
    // shows the free address space in the caption (with Shift too it asks
    // for a plate solve of the last image); with Ctrl and Shift on the guide
    // camera's label it starts a manual centering run.
    void LabSetupCCDMouseDown(vcl::TMouseButton button, vcl::TShiftState shift);
    void LabSetupGUDMouseDown(vcl::TMouseButton button, vcl::TShiftState shift);
    void CBAutoDarkClick();
    void CBAutoFlatClick();
    void ButAutoDarkClick(vcl::TComponent* sender);
    void ButAutoFlatClick(vcl::TComponent* sender);
    void CBAutosaveClick();
    void TimerMainTimer();
    void ButOptionsClick();
    // Cooler, subframe, binning, exposure time and filter controls.
    void RBTempSingleClick();
    void RBTempRampClick();
    void RBTS1Click() { UpdateTemperatureEdits(); }
    void ButTempSendSingleClick();
    void ButRampStartClick();
    void ButRampStopClick();
    void ButSubShowClick();
    void ButSubFullClick();
    void ButSubSelClick();
    // Scripts call it without a sender after writing the four edits: the
    // subframe is used but not stored.
    void ButSubOKClick(vcl::TComponent* sender);
    void CBBinningChange(vcl::TComponent* sender);
    // A press on the right half selects the next binning, on the left the
    // previous one.
    void ButBinningMouseDown(bool rightHalf);
    void ButExpo1MouseDown(int32_t stepMs);
    void ButExpo1MouseUp();
    // The Settings page's filter choice.
    void CBFilterClick();
    // Without a sender only the glyph is drawn.
    void ButFilterGoClick(vcl::TComponent* sender);

    // --- Operations ---
    bool AutosaveOn() const { return CBAutosave.Checked(); }
    void DisableCameraControls();
    void DisableGuiderControls();
    bool StartExposureStep(bool dark, bool pauseFirst);
    // "%.6g" of Seconds into the exposure box.
    void ShowExposureTime(double seconds);
    // The exposure box as seconds; a text that is no number or a negative
    // one becomes "10.0".
    double ExposureTime();
    double ReadExposureTime() { return ExposureTime(); }
    // A stepped exposure into the exposure box.
    void SetExposureText(double seconds);
    // A started exposure joins the list of the exposure box.
    void RememberExposureTime(double seconds);
    int32_t BinningIndex() const { return CBBinning.ItemIndex(); }
    void SetBinningIndex(int32_t index, bool alsoFocus);
    // The binning lists from the engine's, after a connection.
    void FillBinningLists();
    void UpdateTemperatureEdits();
    // The filter list from the wheel, or "Not connected".
    void UpdateFilterList();
    // The filter-wheel window's listener: 0 the wheel or its rows changed,
    // n filter n selected, 999 a failed move.
    void WheelEvent(int32_t code);
    void UpdateCameraControls();
    TFormGUIOptions* Options() { return options_; }

    TACamera& MainCamera() { return *mainCamera_; }
    TACamera& GuideCamera() { return *guideCamera_; }
    TExposureEngine& Engine() { return *engine_; }
    TCameraConnection& Connection() { return *connection_; }
    TFormGUITelescope* Telescope() { return telescope_; }
    TFormGUISeq* Sequencer() { return sequencer_; }
    TFormGUIWheel* Wheel() { return wheel_; }
    // The guiding program's client; made with this window, freed with it.
    TPHD2& PHD2Client() { return *phd2_; }

    // The wait after a dither and the two-instance record of the sequence
    // runner.
    TDitherWait DitherWait;
    TMasterSlave Session;

    // IFormGUIMain.
    void EnableFocusOnSelected() override;
    void ForgetCalibrationImage(TAstroDocument* document) override;
    bool CameraConnected() const override;
    void SaveOptions() override;
    void SaveBinnings() override;
    void SaveWindowPositions() override;
    void Release() override;
    void SetStatus(const std::string& text, bool highlight) override;
    void ClickScripts() override;
    void ClickTelescope() override;
    bool SequenceActive() const override;
    IPHD2* PHD2() override { return phd2Link_.get(); }
    TPHD2* GuidingProgram() override { return phd2_.get(); }
    // Scripts (fGUIMainScript.cpp).
    void ShowWindow() override;
    void HideWindow() override;
    TACamera* Camera(bool guide) override;
    std::vector<std::string> DriverNames(bool guide) override;
    int32_t DriverIndex(bool guide) override;
    void SelectDriverAndSetup(bool guide, int32_t index) override;
    void PressStart() override { ButStartClick(); }
    void SetGuideBinningIndex(int32_t index) override;
    void SetSubframePercent(double width, double height, double x, double y) override;
    void SetAutoDark(bool on) override;
    void SelectAutoDark() override { ButAutoDarkClick(nullptr); }
    IFormGUISeq* SequenceWindow() override { return sequencerLink_.get(); }
    void SetAutosave(bool on) override;
    void SetSequenceNewWindow(bool on) override { CBSeqNewWindow.SetChecked(on); }
    std::string SequenceFolder() override { return EdSeqDir.Text().toStdString(); }
    void SetSequenceFile(const std::string& name, const std::string& folder) override;
    TASequence* Sequence() override;

    // --- Focus/Guide page (fGUIMainFocusGuide.cpp) ---
    TNumEdit EDFocusExpo1{&TSFocusGuide};
    vcl::TComboBox CBFocusBin1{&TSFocusGuide};
    vcl::TCheckBox CBFocusDark1{&TSFocusGuide};
    vcl::TCheckBox CBFocusHotPixels1{&TSFocusGuide};
    vcl::TButton ButFocus1S{&TSFocusGuide};
    vcl::TButton ButGuide1{&TSFocusGuide};
    vcl::TButton ButFocus1F{&TSFocusGuide};
    vcl::TLabel LabGUD1{&TSFocusGuide};
    TNumEdit EDFocusExpo2{&TSFocusGuide};
    vcl::TComboBox CBFocusBin2{&TSFocusGuide};
    vcl::TCheckBox CBFocusDark2{&TSFocusGuide};
    vcl::TCheckBox CBFocusHotPixels2{&TSFocusGuide};
    vcl::TButton ButFocus2{&TSFocusGuide};
    vcl::TButton ButGuide2S{&TSFocusGuide};
    vcl::TButton ButGuide2F{&TSFocusGuide};
    vcl::TPanel PanelFocCen{&TSFocusGuide};
    vcl::TComboBox CBCenBin1{&PanelFocCen};
    QSpinBox EdCenSubframe{&PanelFocCen};
    vcl::TButton ButFocCenSelected{&PanelFocCen};
    vcl::TButton ButFocCenBrightest{&PanelFocCen};
    vcl::TButton ButFocCenLiveview{&PanelFocCen};
    vcl::TButton ButFocCenHelp{&PanelFocCen};
    vcl::TButton ButFocCenClose{&PanelFocCen};
    void ButFocus1SClick();
    void ButFocus1FClick();
    void ButFocus2Click();
    void ButGuide1Click();
    void ButGuide2SClick();
    void ButGuide2FClick();
    void ButFocCenSelectedClick();
    void ButFocCenBrightestClick();
    void ButFocCenLiveviewClick();
    void ButFocCenHelpClick();
    void ButFocCenCloseClick();
    TFocusGuide& FocusGuide() { return *focusGuide_; }
    // The page's binning lists from the engine's, after a connection.
    void FillFocusBinningLists();
    // The guide-camera half is usable with the guide camera, or with the
    // main camera's integrated guide sensor.
    void UpdateFocusGuideControls();
    void StartFocusGuide(bool guide, bool guideCamera, bool fromScript, TFocusStarRecord* star) override;
    void TakeGuideFrame(int32_t cameraMode, double seconds) override;
    bool StartFocusExposure(double seconds) override;
    void SetFocusExposure(double seconds) override;
    void ClearGuideChip() override;
    bool ClearGuideChipPending() override;
    void ShowAutofocus() override;
    void RunAutofocus(bool run) override;
    void ShowAutoguide() override;
    // --- The sequence runner and its controls (fGUIMainSequence.cpp) ---
    vcl::TButton ButSeqPause{this};
    vcl::TPanel PanPause{&TSSequence};
    vcl::TLabel LabPause{&PanPause};
    vcl::TLabel LabSeqFile{&TSSequence};
    TBevel BevelSeq{&TSSequence};
    vcl::TGroupBox GBDither{&TSSequence};
    vcl::TComboBox CBDitherMode{&GBDither};
    vcl::TLabel LabDither{&GBDither};
    QSpinBox EdDitherX{&GBDither};
    QSpinBox EdDitherY{&GBDither};
    vcl::TCheckBox CBDitherSpiral{&GBDither};
    QSpinBox EdDitherRA{&GBDither};
    QSpinBox EdDitherDec{&GBDither};
    QSpinBox EdPHDAmount{&GBDither};
    QDoubleSpinBox EdPHDPixel{&GBDither};
    QSpinBox EdPHDTime{&GBDither};
    QSpinBox EdPHDTimeOut{&GBDither};
    vcl::TLabel LabDitherPeriod{&GBDither};
    QSpinBox EdDitherPeriod{&GBDither};
    vcl::TButton ButDitherOK{&GBDither};

    TSequenceRunner& Runner() { return *runner_; }
    // START, STOP and SKIP; Message "OK" or why nothing started.
    void CheckSequenceStart(bool fromScript, std::string& message);
    bool StartSequence(std::string& message) override;
    void StopSequence(bool refreshStart) override;
    void AbortSequence() override;
    void PauseSequence() override;
    void ResumeSequence() override;
    void ButSeqPauseClick(vcl::TComponent* sender);
    void ShowPauseButton(bool visible);
    void PGMainChange();
    void Dither(bool wait) override;
    void StartCentering(bool automatic, double exposure, int32_t binning, double ra, double dec) override;
    void ShowSequencer() override;
    void CBSequencerClick();
    void EdSeqMaxChange();
    void ButSeqSelectDirClick();
    void LabSeqFileDblClick();
    void ShowNextTarget() override;
    void ButDitherClick();
    void CBDitherModeChange();
    void CBDitherSpiralClick();
    void ButDitherOKClick();
    void CBDitherGuideClick();
    void StoreDitherSettings();
    void LoadDitherSettings();

protected:
    void CreateParams(vcl::TCreateParams& params) override;
    void FormCreate() override;
    void FormDestroy() override;
    void FormClose(vcl::TCloseAction& action) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildLayout();
    void LoadWindowSettings();
    // The Other button, its menu and the Ctrl+click on the main SETUP
    // (fGUIMainOther.cpp).
    void WireOtherMenu();
    // The controls into the engine's panel, and the engine's texts back.
    void ReadPanel();
    void ShowEngine();
    // The status bar: the camera's statistics at its right, as wide as
    // their text, the filter letter left of them while a wheel is
    // connected, and the status text in the rest.
    void LayoutStatusBar();
    void RefreshCalibrationBoxes();
    // The Temp. and Settings pages and the step buttons (fGUIMainControls.cpp).
    void BuildControlPages();
    void WireControlEvents();
    void LoadControlSettings();
    void SaveControlSettings();
    void ShowCoolerState();
    TSubframePercent SubframeEdits();
    void SetSubframeEdits(const TSubframePercent& subframe);
    TAstroDocument* ChooseCalibrationImage(vcl::TComponent* sender);

    std::shared_ptr<TCameraShared> shared_;
    std::unique_ptr<TACamera> mainCamera_;
    std::unique_ptr<TACamera> guideCamera_;
    TCameraDocuments documents_;
    std::unique_ptr<TExposureEngine> engine_;
    std::unique_ptr<TCameraConnection> connection_;
    // Made with this window and freed with it.
    TFormGUISeq* sequencer_ = nullptr;
    TFormGUITelescope* telescope_ = nullptr;
    TFormGUIOptions* options_ = nullptr;
    // The last subframe taken from a selection.
    TSubframeSelection lastSelection_;
    // The filter button's glyph, tinted in place.
    vcl::TBitmap filterGlyph_;
    TFormGUIWheel* wheel_ = nullptr;
    // The observatory windows, made on first use.
    TFormGUIRotator* rotator_ = nullptr;
    TFormGUISwitch1* switch1_ = nullptr;
    TFormGUISwitch2* switch2_ = nullptr;
    TFormGUIWeather* weather_ = nullptr;
    TFormGUISafety* safety_ = nullptr;
    TFormGUIDome* dome_ = nullptr;
    TFormGUICover* cover_ = nullptr;
    TFormGUIFocuser* focuser1_ = nullptr;
    TFormGUIFocuser2* focuser2_ = nullptr;
    std::unique_ptr<TPHD2> phd2_;
    std::unique_ptr<TPHD2Link> phd2Link_;
    int32_t genericReceiver_ = 0;
    // Focus/Guide page.
    void BuildFocusGuidePage();
    void LoadFocusGuideSettings();
    void SaveFocusGuideSettings();
    // The page's controls into the engine's panel, and back.
    void ReadFocusGuidePanel();
    void ShowFocusGuidePanel();
    void SetGuideHalfEnabled(bool enabled);
    // Action between the controls read into the page's engine and its
    // results shown.
    void FocusGuideAction(const std::function<void(TFocusGuide&)>& action);
    std::unique_ptr<TFocusGuide> focusGuide_;

    // The sequence runner's part (fGUIMainSequence.cpp); made after the
    // engine and freed before it.
    void BuildSequenceControls();
    void WireSequenceRunner();
    void ReadSequencePanel();
    void ShowSequencePanel();
    std::unique_ptr<IFormGUISeq> sequencerLink_;
    std::unique_ptr<TSequenceRunner> runner_;
    std::unique_ptr<QObject> seqFileClicks_;
    // A Ctrl+click on the main SETUP asks for the connect-all dialog.
    bool connectAllRequest_ = false;
    // TickCount when PMOther last closed, none before it first closes.
    std::optional<uint32_t> otherMenuClosedTick_;
};

// Installs the maker the main window calls for its "Camera control".
void InstallFormGUIMain();

// The camera window, while it exists (and not a headless stand-in).
TFormGUIMain* FormGUIMainWindow();
// Frees the camera window, if there is one: its cameras disconnect and their
// workers are joined.
void ReleaseFormGUIMain();

} // namespace ov
