#pragma once

#include "devicewindows/GuideStatsPage.h"
#include "devicewindows/TSubGuideEngine.h"
#include "ui/TPageControl.h"
#include "vcl/TButton.h"
#include "vcl/TCheckBox.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"
#include "vcl/TMemo.h"
#include "vcl/TPaintBox.h"
#include "vcl/TPanel.h"

#include <QMenu>
#include <QWidget>

#include <cstdint>

class QImage;

namespace ov {

class TFormGUIMain;

// "Guide Window": guides on one star of a small subframe that the camera
// window reads again and again. Its engine (TSubGuideEngine, the guide window
// the camera window reaches) exposes, measures, corrects and calibrates;
// the window shows the frame enlarged with the star, the lock and the pulse
// arrow, holds the axes' boxes, the slit buttons, the options and the
// statistics page, and is freed when it closes (after a calibration running
// in it has ended).
class TFormGUISubGuide : public vcl::TForm
{
public:
    explicit TFormGUISubGuide(QWidget* parent = nullptr);
    ~TFormGUISubGuide() override;

    TSubGuideEngine& Engine() { return engine_; }
    // Takes the camera window's cameras, Focus/Guide page and binning lists.
    void TakeCameraWindow(TFormGUIMain& camera);
    // The telescope button shows "Connected" (down) or "Connect".
    void ShowTelescopeConnected(bool connected);
    // The box in the image panel the frame is stretched to: the largest whole
    // multiple of the frame that fits the panel less 6 pixels, centred.
    QRect ImageBox() const;
    // Runs the calibration; a window closed during it is freed afterwards.
    void RunCalibration();
    // The slit buttons are shown (their timer runs or they always are).
    bool SlitButtonsShown() const;

    // --- Controls ---
    TPageControl PageControl{this};
    QWidget TSView;
    QWidget TSOptions;
    TGuideStatsPage TSStats;
    vcl::TPaintBox ImagePanel{&TSView};
    vcl::TPanel PanCalibrate{&TSView};
    vcl::TLabel LabCalibrate{&PanCalibrate};
    vcl::TButton ButCalOK{&PanCalibrate};
    vcl::TButton ButCalCancel{&PanCalibrate};
    vcl::TPanel PanelBottom{this};
    vcl::TButton ButMark{&PanelBottom};
    vcl::TButton ButCalibrate{&PanelBottom};
    vcl::TButton ButTelescope{&PanelBottom};
    vcl::TCheckBox CBEnable{&PanelBottom};
    vcl::TCheckBox CbEnableX{&PanelBottom};
    vcl::TCheckBox CbEnableDn{&PanelBottom};
    vcl::TCheckBox CbEnableDs{&PanelBottom};
    vcl::TLabel LabRA{&PanelBottom};
    vcl::TLabel LabDE{&PanelBottom};
    vcl::TLabel LabStatus{this};
    vcl::TMemo MemoSettings{&TSOptions};
    vcl::TCheckBox CBSlit{&TSOptions};
    vcl::TCheckBox CBFlipH{&TSOptions};
    vcl::TCheckBox CBFlipV{&TSOptions};
    vcl::TButton ButConfigure{&TSOptions};
    vcl::TButton ButAOCenter{&TSOptions};
    vcl::TButton ButHelp{&TSOptions};
    QMenu SlitMenu{this};
    QAction* MenuButtonsVisible = nullptr;
    QAction* MenuIgnoreBrighter = nullptr;

    // --- Handlers ---
    void ButMarkClick();
    void ButCalibrateClick();
    void ButCalOKClick();
    void ButTelescopeClick();
    void CBEnableClick();
    void AxisClick();
    void OptionsClick();
    void ButConfigureClick();
    void ButAOCenterClick();
    void ImagePanelPaint();
    void ImagePanelMouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y);
    void ImagePanelMouseMove();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;
    void FormDestroy() override;
    void FormKeyDown(int32_t& key, vcl::TShiftState shift) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildLayout();
    void ShowAxes();
    void ShowFrame();
    void ShowSettingsSummary();
    void LoadOptions();
    void RestartSlitTimer();
    void PaintMarks(QImage& image, const QRect& box);

    TSubGuideEngine engine_;
    int32_t genericReceiver_ = 0;
    // MsClock of the slit timer's last start.
    double slitStart_ = -1e12;
    bool loading_ = false;
    // Closed while its calibration ran: freed once that has ended.
    bool freeAfterCalibration_ = false;
};

// The guide window of the camera window, null while it has none.
TFormGUISubGuide* FormGUISubGuideWindow();
// Installs the guide window's maker for the camera window's guide start,
// and its share of the telescope window's "Calibrate Bumps".
void InstallFormGUISubGuide();

} // namespace ov
