/*
 * Prepares the state of an image window's popup menu and carries out its palette, display range
 * and telescope commands. PopupChildStates and PlanCenterTelescope only compute results from their
 * arguments, while the other commands act on the document passed in. The range commands first set
 * the range on the document, then refresh the display and the caption, so that both show the new
 * values.
 */
#include "documents/view/ChildPopup.h"

#include "base/FileNameHelpers.h"
#include "base/display/TAPalette.h"
#include "base/options/TOVOptions.h"
#include "documents/forms/IFormEqualize.h"
#include "documents/forms/IFormHistoFilter.h"
#include "documents/uAstroDoc.h"
#include "ui/AskPrompts.h"
#include "ui/Translate.h"
#include "vcl/Rounding.h"

#include <cmath>

namespace ov {

TChildPopupStates PopupChildStates(const TChildPopupInput& in)
{
    TChildPopupStates s;
    s.LockZoom = {in.ZoomWindowsOpen, true, in.ZoomLocked};
    const bool calibrated = in.HasAstrometry || in.HasPhotometry;
    // Either calibration sets the first flag of both entries; the second flag then depends on the
    // entry's own calibration.
    s.Astrometry = {calibrated, in.HasAstrometry, in.UseAstrometry};
    s.Photometry = {calibrated, in.HasPhotometry, in.UsePhotometry};
    s.CalibrationSeparator = {calibrated, true, false};
    s.ShowCursorAtlas = {in.HasAstrometry, true, in.ShowCursorOnAtlas};
    s.StarAtlas = {true, in.HasTarget, false};
    s.Aladin = {true, in.HasTarget, false};
    s.Simbad = {true, in.HasAstrometry, false};
    const bool mount = in.TelescopeWindow && in.TelescopeConnected;
    // Centring needs more than a connected mount: without astrometry the clicked point has no sky
    // position to move to.
    s.CenterTelescope = {mount, mount && in.HasAstrometry && in.CenterAllowed, false};
    s.StarItems = {in.StarNear, true, false};
    s.Copy = {true, !in.LiveFilterBusy, false};
    s.Paste = {true, !in.LiveFilterBusy && in.ClipboardImage, false};
    s.LastPalette = {!in.LastPalette.empty(), true, false};
    s.LastPaletteCaption = std::string(ExtractFileName(in.LastPalette));
    return s;
}

TCenterMove PlanCenterTelescope(double telRa, double telDec, double pRa, double pDec, double cRa, double cDec)
{
    // Differences of right ascension are taken across 0 h: a mount at 359.9
    // degrees is 0.2 degrees from a point at 0.1.
    const auto wrap = [](double d) { return std::remainder(d, 360.0); };
    constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
    const double dRa = wrap(pRa - cRa);
    const double dDec = pDec - cDec;
    TCenterMove move;
    // The difference in right ascension is shortened by the cosine of the declination: at 60
    // degrees, 1.8 degrees of right ascension count as 0.9. Both differences must be within 1
    // degree.
    move.Near =
        std::abs(wrap(telRa - pRa)) * std::cos(cDec * kDegToRad) <= 1.0 && std::abs(telDec - pDec) <= 1.0;
    if (!move.Near) return move;
    // The offset from centre to point is added to the mount's own reading, which keeps any
    // difference between mount and image out of the move. fmod keeps the sign, so 0.1 - 0.3 = -0.2
    // has to be raised to 359.8 degrees, about 23.99 hours.
    double ra = std::fmod(telRa + dRa, 360.0);
    if (ra < 0.0) ra += 360.0;
    move.RaHours = ra / 15.0;
    move.Dec = telDec + dDec;
    return move;
}

void ApplyPlainPalette(TAstroDocument& document, int32_t kind)
{
    // Choosing kind 1 while it is already in use switches back to kind 0, so the command works as
    // a toggle.
    if (kind == 1 && document.Image->PaletteIsKind1()) kind = 0;
    document.SetPalette(kind, 0);
}

void AskSawToothPalette(TAstroDocument& document)
{
    TAskOneSetup ask;
    ask.Caption = Translate("Cycles") + " ?";
    ask.Minimum = 1;
    ask.Maximum = 50;
    ask.Start = 4;
    double cycles = 0.0;
    // The palette changes only when the prompt returns true; the answer is rounded to whole
    // cycles.
    if (AskPrompts().AskOne(ask, cycles)) document.SetPalette(6, RoundClamped(cycles));
}

void LoadLastPalette(TAstroDocument& document)
{
    // The document is switched to the file palette only after the file has loaded.
    if (document.Image->Visu.Palette.LoadFromFile(GlobalOptions.Misc.LastPalette))
        document.SetPalette(TAPalette::kFromFile, 0);
}

void AskUserDisplayRange(TAstroDocument& document)
{
    TAstroDocument* shown = &document;
    // The callback holds a pointer to the document, which must therefore exist for as long as the
    // callback can run.
    AskVisualizationRange(
        shown, false, *shown->Image, [shown] { shown->UpdateDisplay(); }, true);
}

void DisplayRangeAutoAuto(TAstroDocument& document)
{
    document.AutoDisplayRangeCurrentMode();
    document.UpdateDisplay();
    document.UpdateCaption();
}

void DisplayRangeMinMax(TAstroDocument& document)
{
    // Keeps the current display mode, unlike DisplayRangeCcd, which sets mode 0.
    document.SetDisplayRange(document.Image->Minimum, document.Image->Maximum, document.DisplayMode());
    document.UpdateDisplay();
    document.UpdateCaption();
}

void CcdRangeOf(float min, float max, float& low, float& high)
{
    low = 0.0f;
    // Chooses the 8-bit range only if all values fit it: 0 to 255 gives 255, while a maximum of
    // 256 or a minimum of -1 gives 65535.
    high = max <= 255.0f && min >= 0.0f ? 255.0f : 65535.0f;
}

void DisplayRangeCcd(TAstroDocument& document)
{
    float low = 0.0f;
    float high = 0.0f;
    CcdRangeOf(document.Image->Minimum, document.Image->Maximum, low, high);
    document.SetDisplayRange(low, high, 0);
    document.UpdateDisplay();
    document.UpdateCaption();
}

void ApplyTransferFunction(TAstroDocument& document, int32_t curve)
{
    // The automatic choice is replaced by the curve found for this image before the range is set;
    // the low and high limits stay as they are.
    if (curve == kTransferAuto) curve = document.Image->AutoLevelsValues().Curve;
    document.SetDisplayRange(document.DisplayLow(), document.DisplayHigh(), curve);
    document.UpdateDisplay();
    document.UpdateCaption();
    // The form may not exist, and is refreshed only when it does.
    if (IFormHistoFilter* stretch = FormHistoFilter()) stretch->Refresh();
}

} // namespace ov
