#pragma once

#include "devicewindows/GuideStatsPage.h"
#include "devicewindows/TAutoguideEngine.h"
#include "documents/view/ImaPanel.h"
#include "ui/TMyGauge.h"
#include "ui/TNumEdit.h"
#include "ui/TPageControl.h"
#include "vcl/TBitmap.h"
#include "vcl/TButton.h"
#include "vcl/TCheckBox.h"
#include "vcl/TComboBox.h"
#include "vcl/TEdit.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"
#include "vcl/TMemo.h"
#include "vcl/TRadioGroup.h"
#include "vcl/TTimer.h"

#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QWidget>

#include <cstdint>

namespace ov {

// "FullFrame autoguide": the window of the full-frame autoguider. Its engine
// (TAutoguideEngine) takes the frames, measures them and corrects the mount;
// the window shows the frame with its stars, the errors and the log, keeps
// the settings in the options and forwards the buttons. The engine is the
// autoguide window the camera window, the telescope window and the scripts
// reach (FormGUIAutoguide()); the window registers it while it lives.
class TFormGUIAutoguide : public vcl::TForm
{
public:
    explicit TFormGUIAutoguide(QWidget* parent = nullptr);
    ~TFormGUIAutoguide() override;

    TAutoguideEngine& Engine() { return engine_; }

    // --- The interface of the other windows ---
    void Prepare() { engine_.Prepare(); }
    // The binning list of the camera window's guide camera.
    void CopyBinnings(const std::vector<std::string>& names, int32_t index);
    void RequestRestart() { engine_.RequestRestart(); }
    void RequestCalibration() { engine_.RequestCalibration(); }

    QSplitter Splitter{this};
    TImaPanel ImPanel;
    TPageControl PageControl;
    QWidget TSGuide;
    QWidget TSOptions;
    QWidget TSDark;
    // --- Guide ---
    vcl::TButton ButStart{&TSGuide};
    vcl::TButton ButStop{&TSGuide};
    vcl::TButton ButTest{&TSGuide};
    vcl::TButton ButClose{&TSGuide};
    vcl::TButton ButHelp{&TSGuide};
    vcl::TButton ButCalibration{&TSGuide};
    vcl::TLabel LabExpo{&TSGuide};
    vcl::TLabel LabExpoInit{&TSGuide};
    TNumEdit EdExpo{&TSGuide};
    vcl::TLabel LabExpoMin{&TSGuide};
    TNumEdit EdExpoMin{&TSGuide};
    vcl::TLabel LabExpoMax{&TSGuide};
    TNumEdit EdExpoMax{&TSGuide};
    vcl::TComboBox CBBinning{&TSGuide};
    vcl::TCheckBox CBBinSoft{&TSGuide};
    vcl::TCheckBox CBSaveImages{&TSGuide};
    QWidget PanSave{&TSGuide};
    vcl::TEdit EdSaveFolder{&PanSave};
    vcl::TButton ButSaveOK{&PanSave};
    vcl::TButton ButSaveCancel{&PanSave};
    vcl::TButton ButSaveBrowse{&PanSave};
    TMyGauge GaugeExpo{&TSGuide};
    vcl::TLabel LabRA{&TSGuide};
    vcl::TLabel LabDE{&TSGuide};
    vcl::TLabel LabAvg{&TSGuide};
    QLabel TargetBox{&TSGuide};
    vcl::TMemo MemoLog{&TSGuide};
    vcl::TLabel LabStatus{this};
    // --- Options ---
    vcl::TMemo MemoSettings{&TSOptions};
    vcl::TCheckBox CBFlipX{&TSOptions};
    vcl::TCheckBox CBFlipY{&TSOptions};
    vcl::TButton ButAOCenter{&TSOptions};
    vcl::TCheckBox CBSlit{&TSOptions};
    vcl::TGroupBox GBPSNR{&TSOptions};
    vcl::TLabel LabSNMin{&GBPSNR};
    TNumEdit EdSNMin{&GBPSNR};
    vcl::TLabel LabSNOpt{&GBPSNR};
    TNumEdit EdSNOpt{&GBPSNR};
    vcl::TLabel LabSNMax{&GBPSNR};
    TNumEdit EdSNMax{&GBPSNR};
    vcl::TButton ButSNDefault{&GBPSNR};
    QWidget PanSlit{&TSOptions};
    vcl::TButton ButSlitLeft{&PanSlit};
    vcl::TButton ButSlitRight{&PanSlit};
    vcl::TButton ButSlitUp{&PanSlit};
    vcl::TButton ButSlitDown{&PanSlit};
    vcl::TLabel LabSlitX{&PanSlit};
    vcl::TLabel LabSlitY{&PanSlit};
    // --- Dark frame ---
    vcl::TCheckBox CBDarkMemory{&TSDark};
    vcl::TCheckBox CBDarkDisk{&TSDark};
    vcl::TEdit EdDarkFile{&TSDark};
    vcl::TButton ButDarkBrowse{&TSDark};
    vcl::TButton ButSelectImage{&TSDark};
    vcl::TButton ButShowDark{&TSDark};
    vcl::TCheckBox CBHotPixels{&TSDark};
    TNumEdit EdHotPixels{&TSDark};
    vcl::TRadioGroup RGUsage{&TSDark};
    // --- Stats ---
    TGuideStatsPage TSStats;
    // The guide options dialog, from the "Options" page.
    vcl::TButton ButConfigure{&TSOptions};
    vcl::TButton ButDarkCreate{&TSDark};
    vcl::TLabel LabDarkExpo{&TSDark};
    TNumEdit EdDarkExpo{&TSDark};
    vcl::TLabel LabDarkCount{&TSDark};
    TNumEdit EdDarkCount{&TSDark};
    TMyGauge GaugeDark{&TSDark};

    vcl::TTimer TimerExpo{this};
    QMenu ImageMenu{this};
    QAction* MenuExclude = nullptr;

    // --- Handlers ---
    void ButStartClick();
    void ButStopClick();
    void ButTestClick();
    void ButHelpClick();
    void EdExpoChange();
    void CBSaveImagesClick();
    void ButSaveOKClick();
    void ButSaveCancelClick();
    void ButSaveBrowseClick();
    void CBFlipClick();
    void ButAOCenterClick();
    void CBSlitClick();
    void ButSNDefaultClick();
    // Slit buttons: -1/+1 steps along x or y; Ctrl 0.5, Ctrl+Shift 0.1.
    void SlitMove(double dx, double dy);
    // The image menu at a right click (image pixels).
    void ImPanelRightClick(int32_t x, int32_t y);
    void ExcludeStarClick();
    void ZoomPercentClick(int32_t percent);
    // Ctrl+Shift+click on the "Min" and "Max" labels.
    void LabExpoMinClick();
    void LabExpoMaxClick();
    void DarkSourceClick(bool fromDisk);
    void ButDarkBrowseClick();
    void ButSelectImageClick();
    void ButShowDarkClick();
    void DarkSettingsChange();
    // "Calibration": only when stopped with a connected telescope.
    void ButCalibrationClick();
    // "Create": the master dark, only when stopped.
    void ButDarkCreateClick();
    void TimerExpoTimer();
    void ButConfigureClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;
    void FormDestroy() override;
    void FormKeyDown(int32_t& key, vcl::TShiftState shift) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void CreateParams(vcl::TCreateParams& params) override;

private:
    void BuildLayout();
    void LoadSettings();
    void StoreSettings();
    // The frame into the panel with the stars and the reference marks.
    void ShowFrame();
    void ShowLog();
    void ShowErrors(double ra, double dec, bool lost);
    void ShowSettingsSummary();
    void ShowSlitOffsets();
    void UpdateDarkButtons();
    void CalibrationEnded(bool automatic);
    bool Storing() const;

    TAutoguideEngine engine_;
    vcl::TBitmap frameBitmap_;
    int32_t frameWidth_ = 0;
    int32_t frameHeight_ = 0;
    bool loading_ = false;
    bool postPending_ = false;
    // The direction of the last pulse's error in the image; ' ' for none.
    char arrow_ = ' ';
    int32_t genericReceiver_ = 0;
};

// The window, null while it does not exist.
TFormGUIAutoguide* FormGUIAutoguideWindow();
// Lets the camera window make and show the window.
void InstallFormGUIAutoguide();

} // namespace ov
