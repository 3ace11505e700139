#pragma once

#include <array>
#include <cstdint>

// The rules behind the atlas window's keys, time buttons and top panel, kept
// apart from the widgets so they can be checked headless.

namespace ov {

// What a key pressed over the atlas asks for.
enum class TChartKeyCommand : uint8_t
{
    None,
    // MoveMap with PanUp, PanLeft and Unrotated.
    Pan,
    // Clicks on ButZout, ButZin, ButChartRotMinus, ButChartRotPlus,
    // ButStarUp and ButStarDown.
    ZoomOut,
    ZoomIn,
    TurnMinus,
    TurnPlus,
    StarUp,
    StarDown,
    // The whole window as a picture with its caption strip.
    CopyWindow,
    // The chart bitmap alone.
    CopyChart,
    StarsColor,
    BayerLabels,
    VariableStars,
    Saturation,
    Halo,
    FrameDirection,
    FollowDocument,
    ImagesPanel,
    Options,
    Find,
    // Escape: skips the image star in the manual identification.
    EndManualStar
};

struct TChartKeyAction
{
    TChartKeyCommand Command = TChartKeyCommand::None;
    double PanUp = 0.0;
    double PanLeft = 0.0;
    bool Unrotated = false;
    // The engine's ZoomStep while the command runs; it returns to 1 after.
    double ZoomStep = 1.0;
};

// FormKeyDown's table: Shift makes the step a fifth, the arrows pan (along
// RA and Dec with Ctrl, however the chart is turned), Ctrl then halves the
// step of the zoom and turn keys; the letters act without Ctrl.
TChartKeyAction ChartKeyAction(int32_t key, bool shift, bool ctrl);
// FormKeyUp: F3 without Ctrl, or Ctrl+F, opens the find dialog (never with
// Shift held).
bool ChartKeyUpOpensFind(int32_t key, bool shift, bool ctrl);

// A wheel notch as FormKeyDown sees it: towards the user Page Up (zoom out),
// away Page Down, always with Shift and with Ctrl too when a modifier is
// held.
struct TChartWheelKey
{
    int32_t Key = 0;
    bool Shift = true;
    bool Ctrl = false;
};
TChartWheelKey ChartWheelKey(int32_t delta, bool shift, bool ctrl);

// The steps of the time buttons ButMin1 .. ButDay3 in minutes (their tags).
inline constexpr std::array<int32_t, 9> kTimeStepMinutes = {2, 5, 15, 60, 180, 360, 1440, 10080, 43200};
// The tag of ButTimeNow and ButTimeSet.
inline constexpr int32_t kTimeButtonTag = -1;

// A step button pressed at X (button pixels) of a button Width wide: the
// chart date moved by Minutes, forward on the right half and back on the
// left; 0 (nothing) for a press within 2 pixels of the middle.
double TimeStepDate(double chartDate, int32_t minutes, int32_t x, int32_t width);
// "Now", rounded to the whole minute with Ctrl.
double TimeNowDate(double nowJD, bool ctrl);

// The top panel's rows for the window width (ArrangeTopPanel): the
// catalogue buttons and the first button row stay on the top line; the
// second row follows the first on a wide panel and goes under it on a
// narrow one, and the time row comes under both.
struct TTopPanelInput
{
    int32_t PanelWidth = 0;
    int32_t Display1Width = 0;
    int32_t Row1Left = 0;
    int32_t Row1Width = 0;
    int32_t RowHeight = 0;
    int32_t TimeRowHeight = 0;
    int32_t StarUpWidth = 0;
    bool ShowTimePanel = false;
    // Where the second row stands now: a top below 13 is the wide layout.
    int32_t Row2Top = 0;
};
struct TTopPanelLayout
{
    // False when the second row already stands where the layout wants it:
    // nothing is moved then.
    bool Changed = false;
    bool Narrow = false;
    int32_t TimeRowTop = 0;
    int32_t Row2Left = 0;
    int32_t Row2Top = 0;
    int32_t PanelHeight = 0;
};
TTopPanelLayout ArrangeTopPanel(const TTopPanelInput& input);

// ButViewTimeClick: the time row at RowTop with its height hidden below a
// panel of PanelHeight (TimeRowShown false) or shown; the panel's new height.
bool TimeRowShown(int32_t rowTop, int32_t panelHeight);
int32_t ToggledTopPanelHeight(int32_t rowTop, int32_t rowHeight, int32_t panelHeight);

} // namespace ov
