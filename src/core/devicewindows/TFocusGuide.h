#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace ov {

class TACamera;
class TAstroDocument;
class TBWImage;
class TCameraConnection;
class TCameraImageOptions;
class TExposureEngine;
class TGuideOptions;
class ICameraDocuments;

// The camera a focus or guide window works with.
constexpr int32_t kFocusCameraMain = 0;
// The main camera's integrated guide sensor (window slot 1 of the main
// camera).
constexpr int32_t kFocusCameraGuideSensor = 1;
// The separate guide camera (window slot 0 of the guide camera).
constexpr int32_t kFocusCameraGuide = 2;

// What a script hands to a focus or guide request, and what it is told.
struct TFocusStarRecord
{
    // Detection level and saturation of the brightest-star search.
    double SearchLevel = 1.0;
    double SaturationLevel = 65000.0;
    // Seconds; 0 or less keeps the page's exposure.
    double Exposure = 0.0;
    // Pixels of the image; X below 0: search the brightest star.
    int32_t StarX = -1;
    int32_t StarY = -1;
    // Half the side of the square selected around the star, pixels.
    int32_t HalfSize = 16;
    bool Found = false;
};

// A rectangle as fractions (0..1) of an image or of the sensor.
struct TFrameFractions
{
    double X = 0.0;
    double Y = 0.0;
    double Width = 1.0;
    double Height = 1.0;
};

// The rectangle the user selected on a shown frame (GetSelectionFractions,
// not mirrored) in the sensor's own orientation. Guide camera: mirrored back
// where the camera image options' mirroring differs from the guide options'
// FlipH and FlipV. Main camera: a quarter turn undone with Rotate90 (axes
// exchanged, then x mirrored), then the camera image options' mirroring.
TFrameFractions FractionsToSensor(const TFrameFractions& shown, bool guideCamera,
                                  const TCameraImageOptions& look, const TGuideOptions& guide);

// The half side of the square "Focus on brightest" selects: the mean of
// the sides div 500 + 18.
int32_t BrightestStarHalfSize(int32_t width, int32_t height);
// The half sides of the centred rectangle of manual centring: Percent of
// (side + 1) / 2, in integers.
void LiveViewHalfSizes(int32_t percent, int32_t width, int32_t height, int32_t& halfWidth,
                       int32_t& halfHeight);

// A read-out guide frame into Plane (its size): each 16-bit sample minus
// the dark's (no lower than 0; Dark may be empty), as floats, mirrored left
// to right and top to bottom as asked. The rows are split over the
// parallel-for.
void ConvertGuideFrame(std::span<const uint16_t> frame, std::span<const uint16_t> dark, TBWImage& plane,
                       bool mirrorX, bool mirrorY);

// The controls of the Focus/Guide page that the requests read. The binning
// lists are the engine's (TBinningLists: Focus for the main camera, Guide
// for the guide camera).
struct TFocusGuidePanel
{
    // Exposures of the focus and guide windows, seconds.
    double FocusExpo1 = 0.5;
    double FocusExpo2 = 0.5;
    bool FocusDark1 = false;
    bool FocusDark2 = false;
    bool FocusHotPixels1 = false;
    bool FocusHotPixels2 = false;
    // Manual centring: the centred subframe, percent of each side.
    int32_t CenSubframe = 30;
    // The centring panel of the page and its "Focus on selected" button.
    bool CenterPanelVisible = false;
    bool FocusOnSelectedEnabled = false;
};

// The Focus/Guide page of the camera window: starts the focus and guide
// windows on a star the user selected (or a script named), takes the full
// guide-camera frame to select it on, and opens the full-frame autofocus and
// autoguide windows. The windows are reached only through their interfaces
// and made through ToolWindowMaker<I>(); without an installed maker nothing
// opens. Boxes go through the program's message boxes, texts to the engine's
// status line.
//
//   TFocusGuide page(mainCamera, guideCamera, documents, engine, connection);
//   page.StartFocusGuide(false, true, false, nullptr);  // "Focus", guide camera
class TFocusGuide
{
public:
    TFocusGuide(TACamera& mainCamera, TACamera& guideCamera, ICameraDocuments& documents,
                TExposureEngine& engine, TCameraConnection& connection);

    TFocusGuidePanel Panel;
    // Lets pending window messages run (the GUI installs it).
    std::function<void()> ProcessMessages;
    // The page's panel or edits changed: the window shows Panel again.
    std::function<void()> OnPanel;
    // A subframe window opens: the camera options dialog is told.
    std::function<void()> OnSubframeWindow;

    // 1 when the main camera's driver has an integrated guide sensor
    // (driver families 1, 5 and 8), else 2.
    int32_t GuideCameraMode();

    // "Foc/Cen" (Guide false) and "Guide" of the main camera: a box when it
    // is not connected; nothing while it is busy or a sequence runs.
    void MainCameraButton(bool guide);
    // "FF.Focus".
    void FullFrameFocusButton();
    // "Focus on selected", "Focus on brightest" and "Manual centering with live view" of the
    // centring panel.
    void FocusOnSelected();
    void FocusOnBrightest();
    void ManualCentering();
    void CloseCenterPanel();

    // Starts the focus window (Guide false) or a new guide window on the
    // selection of the active image; Star is required from a script.
    void StartFocusGuide(bool guide, bool guideCamera, bool fromScript, TFocusStarRecord* star);
    // A full frame of the guide sensor (mode 1) or the guide camera (mode 2)
    // as a new "Guider" document; Seconds below 0: the page's guide exposure.
    void TakeGuideFrame(int32_t cameraMode, double seconds);
    // Scripts: one full guide-camera frame; false when it cannot be taken.
    bool StartFocusExposure(double seconds);
    // The guide exposure, clamped to 0..5 s.
    void SetFocusExposure(double seconds);
    // The first exposure of a legacy guide plug-in, thrown away.
    void ClearGuideChip();
    bool ClearGuideChipPending() const;
    void ShowAutofocus();
    void RunAutofocus(bool run);
    void ShowAutoguide();

private:
    TAstroDocument* CandidateImage(bool guideCamera, bool& otherCamera);
    bool FindScriptStar(TFocusStarRecord& star, bool guideCamera, TAstroDocument& image);
    void StartWindow(bool guide, bool fromScript, int32_t mode, const TAstroDocument& image,
                     TFrameFractions fractions, bool starMarked);
    void ReportNoSelection(bool guide, bool guideCamera, bool fromScript, TAstroDocument* image,
                           bool otherCamera);
    void SelectSquare(TAstroDocument& document, int32_t x, int32_t y, int32_t halfSize);
    void ShowPanel();
    void LetMessagesRun();

    TACamera& main_;
    TACamera& guide_;
    ICameraDocuments& documents_;
    TExposureEngine& engine_;
    TCameraConnection& connection_;
    // Set while manual centring starts the focus window.
    bool liveView_ = false;
};

} // namespace ov
