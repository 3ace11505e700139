#pragma once

#include "base/image/TAImage.h"
#include "devices/TFocusCurve.h"
#include "devices/TQBuffer.h"
#include "devicewindows/FocusMeasures.h"
#include "devicewindows/IFormGUISubFocus.h"
#include "documents/drawing/TImg32.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ov {

namespace platform {
class IClock;
}

class TACamera;
class TBWImage;
class TGlobalFocuser;
struct TBinningLists;
struct TFocusGuidePanel;

// The focus window's engine: the exposure loop on one star's subframe, the
// measures of every frame with their texts, and the subframe autofocus that
// steps the chosen focuser through a range of positions. It is the focus
// window the camera window reaches (IFormGUISubFocus): the camera window's
// timer calls Tick every 150 ms while the window is shown; the window owns
// the engine, shows what it computed and forwards the user's actions.
//
//   TSubFocusEngine focus(platform::Clock());
//   focus.MainCamera = &camera;  focus.Panel = &page.Panel;  focus.Binnings = &lists;
//   focus.SetCameraMode(1568, 1056, 0.45, 0.45, 0.05, 0.05, 0, false);
//   focus.FormShow();
//   ...focus.Tick() from the camera window's timer...
//   focus.FormClose();
class TSubFocusEngine final : public IFormGUISubFocus
{
public:
    // Frames start only once the tick counter reaches this.
    static constexpr int32_t kTicksBeforeFrame = 4;
    // The method menu holds the exposures back: 24 ticks unless a choice is
    // made.
    static constexpr int32_t kTicksMethodMenu = -20;
    static constexpr int32_t kTicksMethodChosen = 3;
    static constexpr int32_t kTicksRelayout = 2;
    // The frame size before the first start.
    static constexpr int32_t kInitialFrameSide = 40;
    // The notice hides itself after this.
    static constexpr double kNoticeMs = 2000.0;
    // The background-control hint stands this long after the show.
    static constexpr double kBackgroundHintMs = 6000.0;
    static constexpr float kHotPixelStrength = 60.0f;
    // The display surface's colour before a frame: RGB (16, 16, 16).
    static constexpr uint32_t kSurfaceClear = 0x101010;
    // Counter values of the autofocus after its positions.
    static constexpr int32_t kAutofocusFinalMove = 999;

    explicit TSubFocusEngine(platform::IClock& clock);
    ~TSubFocusEngine() override;

    // --- What the camera window lends ---
    TACamera* MainCamera = nullptr;
    TACamera* GuideCamera = nullptr;
    // The Focus/Guide page (exposures, dark and hot-pixel boxes) and the
    // binning lists (focus, centring and guide indexes).
    const TFocusGuidePanel* Panel = nullptr;
    const TBinningLists* Binnings = nullptr;

    // --- What the window does for the engine ---
    // The window is laid out again (binning changed, shown).
    std::function<void()> OnLayout;
    // A frame was measured: labels and the painted frame follow.
    std::function<void()> OnFrame;
    // The autofocus graph or log changed, or its buttons.
    std::function<void()> OnAutofocus;
    // Focus or centre mode changed.
    std::function<void()> OnMode;
    // The side panel opens for an automatic start.
    std::function<void()> OnOpenPanel;
    // The window closes (a stopped autofocus a script waited for).
    std::function<void()> OnCloseWindow;
    // The notice label shows Notice.
    std::function<void()> OnNotice;
    // A focuser was connected or disconnected elsewhere.
    std::function<void()> OnFocuserChanged;

    // --- IFormGUISubFocus ---
    void SetCameraMode(int32_t imageWidth, int32_t imageHeight, double x, double y, double width,
                       double height, int32_t cameraMode, bool fromScript) override;
    void Tick() override;
    void UpdateFocuserTimer() override
    {
        if (OnFocuserChanged) OnFocuserChanged();
    }

    // --- The window's moments ---
    void FormShow();
    // Waits for the camera, ends a running autofocus (a waiting script is
    // told) and switches a suspended hardware compensation on again.
    void FormClose();
    void FormResize() { TickCounter = kTicksRelayout; }
    void MethodMenuOpened() { TickCounter = kTicksMethodMenu; }
    // The method of the menu's item (0..7) becomes focuser 1's MethodIndex.
    void ChooseMethod(int32_t method);
    int32_t Method() const;
    // One subframe step to come at the next frame: -1/+1 in x or y.
    void AddShift(int32_t dx, int32_t dy);
    // Exposure x or / 1.75 within its limits; the notice tells it.
    void StepExposure(bool longer);
    // The Bahtinov offset +/- 0.05 within -0.5..0.5.
    void StepBahtinovOffset(bool up);
    // A software binning 1..4 of the menu, used from the next frame; the
    // notice tells the binning.
    void ChooseBinning(int32_t binning);
    // The binning in use now (1..8).
    int32_t SoftwareBinning() const { return binning_; }
    // The binning chosen for the next frame, 0 for none.
    int32_t PendingBinning() const { return pendingBinning_; }
    void ShowBinningNotice();
    void SetCentreMode(bool centre);
    // A click on the frame: speech off when it was on; else with the numbers
    // overlay on, speech of the value (upper half) or the average (lower).
    void FrameClick(bool lowerHalf, bool numbersShown);

    // --- The focuser ---
    // Focuser 1 or 2 of the side panel.
    int32_t FocuserNumber = 1;
    // Null without the camera window's facade set.
    TGlobalFocuser* Focuser() const;
    bool FocuserConnected() const;

    // --- The subframe autofocus ---
    // Only with the chosen focuser connected.
    void StartAutofocus();
    // Stops; a script waiting for the autofocus gets its event and the
    // window closes.
    void StopAutofocus();
    // Empties the graph in Graph's colour GraphBackground.
    void ClearGraph();

    // --- State ---
    // The camera mode 0..2 (kFocusCamera...).
    int32_t CameraMode = 0;
    int32_t TickCounter = 0;
    // The subframe in 1/100000 of the sensor as sent, y from the top.
    int32_t SubX = 0;
    int32_t SubY = 0;
    int32_t SubWidth = 100000;
    int32_t SubHeight = 100000;
    // Left and bottom of the subframe in full-frame pixels.
    double OriginLeft = 0.0;
    double OriginBottom = 0.0;
    int32_t FrameWidth = kInitialFrameSide;
    int32_t FrameHeight = kInitialFrameSide;
    double Exposure = 0.5;
    bool DarkFlag = false;
    bool FirstFrame = true;
    bool ExposurePending = false;
    bool CentreMode = false;
    bool InvertDisplay = false;
    bool TestPattern = false;
    // The side panel is open (the window tells).
    bool SidePanelOpen = false;
    // A frame was measured since the show.
    bool FrameShown = false;
    int32_t PendingShiftX = 0;
    int32_t PendingShiftY = 0;
    // MsClock of the show.
    double ShownAt = 0.0;

    // The frame after binning and dark subtraction; the kept dark.
    TAImage Display;
    TAImage Dark;
    // The display image rendered: what the window stretches over its box.
    TImg32 Surface{true};
    // The autofocus graph, sized by the window.
    TImg32 Graph{true};
    uint32_t GraphBackground = 0x808080;

    // The readings: current and last four X width, Y width, value.
    TQBuffer CurrentX{1, 0.0};
    TQBuffer CurrentY{1, 0.0};
    TQBuffer CurrentValue{1, 0.0};
    TQBuffer LastX{4, 0.0};
    TQBuffer LastY{4, 0.0};
    TQBuffer LastValues{4, 0.0};
    // The last measure (Bahtinov spike points for the overlay).
    TFocusMeasure Measure;
    double CentroidX = 0.0;
    double CentroidY = 0.0;

    // The texts of the window's labels and log.
    std::string FocusText;
    std::string XText;
    std::string YText;
    std::string StatText;
    std::string Notice;
    double NoticeShownAt = 0.0;
    bool NoticeVisible = false;
    std::vector<std::string> Memo;

    // Process-wide: the Bahtinov offset and the speech mode (0 off, 1 the
    // value, 2 the average).
    static inline double BahtinovOffset = 0.0;
    static inline int32_t SpeechMode = 0;

    // The autofocus.
    bool AutoRunning = false;
    bool Settled = false;
    int32_t AutoCounter = 0;
    int32_t ExposuresHere = 0;
    TQBuffer PositionValues{2, 0.0};
    TFocusCurve Curve;
    bool BacklashApproach = false;
    bool BacklashFinal = false;
    int32_t BestPosition = 0;
    // Focuser 1's and focuser 2's hardware compensation a run switched off:
    // runs on both focusers may come before the close that restores them.
    std::array<bool, 2> CompensationSuspended{};
    bool AutoStartPending = false;
    // 1000, or 2.2 x the first position's value of the legacy method.
    double LegacyScale = 1000.0;
    // The autofocus edits: step, positions, exposures.
    int32_t AutoStep = 300;
    int32_t AutoPositions = 7;
    int32_t AutoExposures = 2;

    // The loop's parts, public for the tests.
    void StartFrame();
    void PrepareFrame();
    void LiveMeasure();
    void AutofocusStep();
    // The mean of the last four values without their smallest, rounded.
    int32_t AverageValue() const;

private:
    TACamera* Camera() const;
    int32_t CameraSlot() const { return CameraMode == 1 ? 1 : 0; }
    void AllocateBuffers();
    void SetDisplayLevels();
    void UpdateStatistics();
    void AutofocusPosition(TGlobalFocuser& focuser, int32_t position, int32_t step);
    void AutofocusFit(TGlobalFocuser& focuser, int32_t step);
    void AutofocusFinal(TGlobalFocuser& focuser);
    void AutofocusChanged();
    void DrawGraphBar(double slot, double value);
    void SetStat(const std::string& text);

    platform::IClock& clock_;
    int32_t binning_ = 1;
    int32_t pendingBinning_ = 0;
    // The running autofocus's signed step, positions and exposures.
    int32_t runStep_ = 300;
    int32_t runPositions_ = 7;
    int32_t runExposures_ = 2;
    std::unique_ptr<TBWImage> raw_;
    std::shared_ptr<std::vector<uint16_t>> buffer_;
};

} // namespace ov
