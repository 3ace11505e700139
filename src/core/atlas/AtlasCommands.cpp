// The atlas window's keys, time steps, top-panel rows and the engine's
// commands behind its brightness, depth, time, alt-azimuth and
// minor-planet buttons.

#include "atlas/AtlasCommands.h"

#include "atlas/IAtlasView.h"
#include "atlas/TAChart.h"
#include "atlas/TAtlasEngine.h"
#include "atlas/TMinorPlanets.h"
#include "atlas/TSolarSystem.h"
#include "base/NumberTexts.h"
#include "base/options/TOVOptions.h"
#include "platform/Clock.h"
#include "ui/Translate.h"
#include "vcl/Cursors.h"
#include "vcl/KeyCodes.h"
#include "vcl/MessageBoxes.h"
#include "vcl/Rounding.h"

#include <cstdlib>

namespace ov {

namespace {

constexpr double kShiftZoomStep = 0.2;
constexpr double kTimeStepMinutesPerDay = 1440.0;
// A press this close to a time button's middle is no step.
constexpr int32_t kTimeButtonDeadZone = 2;
// A second button row whose top lies above this stands on the top line.
constexpr int32_t kWideRowTopLimit = 13;
constexpr double kNarrowRowShift = 2.72;
// The time row counts as hidden while it starts this close to the panel's
// lower edge.
constexpr int32_t kHiddenRowSlack = 12;
constexpr int32_t kMinLumStars = -2;
constexpr int32_t kMaxLumStars = 6;
constexpr int32_t kKeyF3 = vcl::VK_F1 + 2;

// These keys give the same command whatever Shift and Ctrl are; the modifiers change just the zoom
// step that ChartKeyAction sets.
TChartKeyCommand PlainKeyCommand(int32_t key)
{
    switch (key) {
    case vcl::VK_PRIOR:
    case vcl::VK_SUBTRACT:
    case vcl::VK_OEM_MINUS:
        return TChartKeyCommand::ZoomOut;
    case vcl::VK_NEXT:
    case vcl::VK_ADD:
    case vcl::VK_OEM_PLUS:
        return TChartKeyCommand::ZoomIn;
    case vcl::VK_END:
        return TChartKeyCommand::TurnMinus;
    case vcl::VK_HOME:
        return TChartKeyCommand::TurnPlus;
    case vcl::VK_MULTIPLY:
        return TChartKeyCommand::StarUp;
    case vcl::VK_DIVIDE:
        return TChartKeyCommand::StarDown;
    default:
        return TChartKeyCommand::None;
    }
}

// The letters and Escape, read only while Ctrl is up.
TChartKeyCommand LetterCommand(int32_t key, bool shift)
{
    // The letters of this first switch work with Shift too, and C changes its meaning with it.
    // Those of the second switch need Shift up.
    switch (key) {
    case 'C':
        return shift ? TChartKeyCommand::CopyChart : TChartKeyCommand::StarsColor;
    case 'I':
        return TChartKeyCommand::ImagesPanel;
    case 'O':
        return TChartKeyCommand::Options;
    case 'F':
        return TChartKeyCommand::Find;
    case vcl::VK_ESCAPE:
        return TChartKeyCommand::EndManualStar;
    default:
        break;
    }
    if (shift) return TChartKeyCommand::None;
    switch (key) {
    case 'L':
        return TChartKeyCommand::BayerLabels;
    case 'G':
        return TChartKeyCommand::VariableStars;
    case 'S':
        return TChartKeyCommand::Saturation;
    case 'H':
        return TChartKeyCommand::Halo;
    case 'D':
        return TChartKeyCommand::FrameDirection;
    case 'R':
        return TChartKeyCommand::FollowDocument;
    default:
        return TChartKeyCommand::None;
    }
}

} // namespace

// Tries the arrows first, then the plain keys, then the letters. The order matters: the plain keys
// must be tested before the Ctrl branch, which returns for everything else, or zooming with Ctrl
// would be lost.
TChartKeyAction ChartKeyAction(int32_t key, bool shift, bool ctrl)
{
    TChartKeyAction action;
    const double step = shift ? kShiftZoomStep : 1.0;
    struct TArrow
    {
        int32_t Key;
        double Up;
        double Left;
    };
    static constexpr TArrow kArrows[] = {
        {vcl::VK_LEFT, 0, 1}, {vcl::VK_UP, 1, 0}, {vcl::VK_RIGHT, 0, -1}, {vcl::VK_DOWN, -1, 0}};
    for (const TArrow& arrow : kArrows) {
        if (arrow.Key != key) continue;
        action.Command = TChartKeyCommand::Pan;
        action.PanUp = arrow.Up;
        action.PanLeft = arrow.Left;
        // For an arrow Ctrl means panning without the chart's rotation, so it does not halve the
        // step here as it does for the other keys.
        action.Unrotated = ctrl;
        action.ZoomStep = step;
        return action;
    }
    // The step is 1 alone, 0.5 with Ctrl, 0.2 with Shift and 0.1 with both.
    action.ZoomStep = ctrl ? step / 2.0 : step;
    action.Command = PlainKeyCommand(key);
    if (action.Command != TChartKeyCommand::None) return action;
    if (ctrl) {
        // Ctrl+Shift+C is the one letter combination with Ctrl that gives a command; any other
        // leaves None.
        if (shift && key == 'C') action.Command = TChartKeyCommand::CopyWindow;
        return action;
    }
    action.Command = LetterCommand(key, shift);
    return action;
}

// Handles F3 and Ctrl+F on release. ChartKeyAction gives no command for either, so one press does
// not ask for the search twice.
bool ChartKeyUpOpensFind(int32_t key, bool shift, bool ctrl)
{
    if (shift) return false;
    return (key == kKeyF3 && !ctrl) || (key == 'F' && ctrl);
}

// Expresses a wheel turn as a key press for ChartKeyAction. Shift is always set, which makes the
// step 0.2, and holding Shift or Ctrl sets Ctrl as well, which makes it 0.1.
TChartWheelKey ChartWheelKey(int32_t delta, bool shift, bool ctrl)
{
    TChartWheelKey wheel;
    wheel.Key = delta < 0 ? vcl::VK_PRIOR : vcl::VK_NEXT;
    wheel.Shift = true;
    wheel.Ctrl = shift || ctrl;
    return wheel;
}

// The half of the button that was pressed decides the direction. With a width of 40 the middle is
// 20, so x from 18 to 22 returns 0 and x = 23 steps forward; 60 minutes add 1/24 day. A 0 means no
// step here, but StepTime reads it as a request to recompute at the chart's date.
double TimeStepDate(double chartDate, int32_t minutes, int32_t x, int32_t width)
{
    const int32_t middle = width / 2;
    if (std::abs(x - middle) <= kTimeButtonDeadZone) return 0.0;
    const double step = minutes / kTimeStepMinutesPerDay;
    return x > middle ? chartDate + step : chartDate - step;
}

double TimeNowDate(double nowJD, bool ctrl)
{
    return ctrl ? RoundJulianDateToMinute(nowJD) : nowJD;
}

// Works out where the second button row and the time row go: beside the first row when the panel
// is wide enough, otherwise beneath it. It just computes; the caller moves the controls.
TTopPanelLayout ArrangeTopPanel(const TTopPanelInput& input)
{
    TTopPanelLayout layout;
    layout.Narrow = input.PanelWidth < 4 * input.Display1Width + input.Row1Width;
    // The present arrangement is read from where the second row stands now, so no separate state
    // is kept.
    const bool wideNow = input.Row2Top < kWideRowTopLimit;
    // A hidden time row still gets its top, but the panel then ends exactly there, which
    // TimeRowShown reports as hidden.
    const int32_t timeRow = input.ShowTimePanel ? input.TimeRowHeight : 0;
    if (layout.Narrow) {
        layout.TimeRowTop = 2 * input.RowHeight;
        layout.Row2Top = input.RowHeight;
        layout.Row2Left = input.Row1Left - RoundClamped(kNarrowRowShift * input.StarUpWidth);
        layout.PanelHeight = timeRow + 2 * input.RowHeight;
    } else {
        layout.TimeRowTop = input.RowHeight;
        layout.Row2Top = 0;
        layout.Row2Left = input.Row1Left + input.Row1Width;
        layout.PanelHeight = timeRow + input.RowHeight;
    }
    // Equal flags mean a change: Narrow true with a wide row now, or Narrow false with a narrow
    // one now.
    layout.Changed = layout.Narrow == wideNow;
    return layout;
}

bool TimeRowShown(int32_t rowTop, int32_t panelHeight)
{
    // With the row's top at 30, a panel of 42 pixels counts as hidden and one of 43 as shown.
    return rowTop < panelHeight - kHiddenRowSlack;
}

int32_t ToggledTopPanelHeight(int32_t rowTop, int32_t rowHeight, int32_t panelHeight)
{
    // Cuts the panel at the top of the time row to hide it, or extends it by one row to show it.
    return TimeRowShown(rowTop, panelHeight) ? rowTop : rowTop + rowHeight;
}

// Moves the chart to the universal date T and brings minor planets, solar system, view and options
// along. The chart's own date does nothing, while 0 forces a recalculation at that date.
void TAtlasEngine::StepTime(double t)
{
    const double date = Chart->GetDate();
    if (t == date) return;
    if (t == 0.0) t = date;
    const bool altAz = Chart->AltAzMode;
    double az = 0.0;
    double alt = 0.0;
    // Must be read before SetDate, while azimuth and altitude still belong to the old date; they
    // are put back once the new date is set.
    if (altAz) Chart->CentreAltAz(az, alt);
    Chart->SetDate(t);
    {
        vcl::THourglass hourglass;
        GlobalMinorPlanets.SetDate(t);
        GlobalMinorPlanets.CalculateAll();
        GlobalSolarSystem.ComputeAll(t);
    }
    // The view stays fixed above the horizon while the sky turns.
    if (altAz) Chart->SetCentreAltAz(az, alt);
    StampSiteHint();
    Recentre();
    StoreDateInOptions();
}

// Recomputes the moving objects at the chart's unchanged date, for instance after the site
// changed. Unlike StepTime it neither recentres nor stores the date, so that is left to the
// caller.
void TAtlasEngine::UpdateEphemerides()
{
    const double date = Chart->GetDate();
    vcl::THourglass hourglass;
    // A step away and back makes the table take the new site even at the
    // date it already holds.
    GlobalMinorPlanets.SetDate(date + 1.0);
    GlobalMinorPlanets.SetDate(date);
    GlobalMinorPlanets.CalculateAll();
    GlobalSolarSystem.ComputeAll(date);
}

std::string TAtlasEngine::StepStarBrightness(bool up, const std::string& starUpHint)
{
    // A reference, so a step changes the stored option directly. At either end of -2..6 nothing
    // changes and nothing is redrawn.
    int32_t& lum = GlobalOptions.Atlas.LumStars;
    if (up && lum < kMaxLumStars) {
        ++lum;
        Redraw();
    } else if (!up && lum > kMinLumStars) {
        --lum;
        Redraw();
    }
    // The hint's last character is replaced by the signed level, shown one lower than stored: a
    // stored 3 appears as 2. The emptiness test is needed because pop_back on an empty string is
    // undefined.
    std::string text = starUpHint;
    if (!text.empty()) text.pop_back();
    return text + IntToSignedText(lum - 1);
}

std::string TAtlasEngine::StepObjectDepth(bool more)
{
    // One magnitude per press; no limit is applied here.
    Chart->MagOffset += more ? 1.0f : -1.0f;
    Recentre();
    return Translate("Magnitude") + ": " + FormatFloatSigned("0.0", Chart->MagOffset);
}

void TAtlasEngine::SetAltAzMode(bool on)
{
    TAtlasOptions& atlas = GlobalOptions.Atlas;
    Chart->AltAzMode = on;
    atlas.ShowAltazMode = on;
    if (on) {
        // Notes whether the horizon was off before the next line switches it on. Leaving the mode
        // then hides the lines just in that case, and a horizon the user had chosen stays.
        HorizonAutoOn = !atlas.ShowHorizon;
        atlas.ShowHorizon = atlas.ShowMeridian = true;
    } else if (HorizonAutoOn) {
        HorizonAutoOn = false;
        atlas.ShowHorizon = atlas.ShowMeridian = false;
    }
    StampSiteHint();
    ModeHintTime = platform::MsClock();
    Recentre();
}

// Shows or hides all minor planets, reading the orbit file when they are first wanted and the
// table is still empty. Returns false only when that file cannot be loaded, and the option then
// keeps its old value.
bool TAtlasEngine::MinorPlanetsClick(bool down, bool fromClick)
{
    TAtlasOptions& atlas = GlobalOptions.Atlas;
    if (down && GlobalMinorPlanets.IsEmpty()) {
        bool loaded = false;
        {
            // The inner scope ends the hourglass before any error box opens.
            vcl::THourglass hourglass;
            loaded = GlobalMinorPlanets.LoadFromFolder(atlas.MPCOrbDir);
        }
        if (!loaded) {
            const std::string text = "MPCORB.dat - " + Translate("Not found") + ". " + atlas.MPCOrbDir;
            // A direct click is answered with a message box; any other caller gets the text in the
            // atlas window's message label, without an interruption.
            if (fromClick) {
                vcl::ShowErrorBox(Translate("Catalog"), text);
            } else {
                MessageText = text;
                MessageVisible = true;
                if (View != nullptr) View->MessageLabelChanged();
            }
            return false;
        }
        {
            vcl::THourglass hourglass;
            // The date has to be set before the positions are calculated, as the freshly loaded
            // table does not yet follow the chart.
            GlobalMinorPlanets.SetDate(Chart->GetDate());
            GlobalMinorPlanets.CalculateAll();
        }
        Recentre();
        std::string news;
        // A missing comet file is not a failure: the minor planets are shown all the same and the
        // notice goes to the message label.
        if (!GlobalMinorPlanets.CometFileFound)
            news = atlas.CometFileName() + " - " + Translate("Not found") + " ";
        // The orbits that were read are drawn; the user still learns that
        // some lines of the files were not.
        if (GlobalMinorPlanets.SkippedLines > 0)
            news += "Orbit files: " + std::to_string(GlobalMinorPlanets.SkippedLines) +
                    " malformed lines skipped ";
        if (!news.empty()) {
            MessageText = news;
            MessageVisible = true;
            // The engine can run without a view; the text and its flag are kept in either case.
            if (View != nullptr) View->MessageLabelChanged();
        }
    }
    atlas.ShowAllMinorPlanets = down;
    Redraw();
    return true;
}

} // namespace ov
