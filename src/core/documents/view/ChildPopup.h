#pragma once

#include <cstdint>
#include <string>

namespace ov {

class TAstroDocument;

// What the image window's context menu depends on when it opens.
struct TChildPopupInput
{
    bool ZoomLocked = false;
    bool ZoomWindowsOpen = false;
    bool HasAstrometry = false;
    bool HasPhotometry = false;
    bool UseAstrometry = false;
    bool UsePhotometry = false;
    bool ShowCursorOnAtlas = false;
    bool HasTarget = false;
    bool TelescopeWindow = false;
    bool TelescopeConnected = false;
    bool CenterAllowed = false;
    // A found star lies within 3 pixels of the hovered one.
    bool StarNear = false;
    bool LiveFilterBusy = false;
    bool ClipboardImage = false;
    // The last palette file, empty when none was loaded.
    std::string LastPalette;
};

struct TPopupItemState
{
    bool Visible = true;
    bool Enabled = true;
    bool Checked = false;
};

struct TChildPopupStates
{
    TPopupItemState LockZoom;
    TPopupItemState Astrometry;
    TPopupItemState Photometry;
    // The separator before "Copy".
    TPopupItemState CalibrationSeparator;
    TPopupItemState ShowCursorAtlas;
    TPopupItemState StarAtlas;
    TPopupItemState Aladin;
    TPopupItemState Simbad;
    TPopupItemState CenterTelescope;
    // "MPC Report", "Edit star" and their separator.
    TPopupItemState StarItems;
    TPopupItemState Copy;
    TPopupItemState Paste;
    TPopupItemState LastPalette;
    // The last palette file without its folder.
    std::string LastPaletteCaption;
};

TChildPopupStates PopupChildStates(const TChildPopupInput& input);

// The mount at (TelRa, TelDec), the clicked point P and the image centre C,
// all in degrees. The mount is near enough when it lies within a degree of P
// in both axes (RA scaled by cos of C's Dec, both differences taken across
// 0 h); it then slews by P - C to (RaHours, Dec).
struct TCenterMove
{
    bool Near = false;
    double RaHours = 0.0;
    double Dec = 0.0;
};
TCenterMove PlanCenterTelescope(double telRa, double telDec, double pRa, double pDec, double cRa,
                                double cDec);

// The display commands of the View menu and the context menu on Document,
// each followed by the re-rendering and caption the item needs.

// Kinds 0 grey, 1 negative (back to grey on a negative palette), 2 colour,
// 3 flame, 4 rainbow, 5 jazz.
void ApplyPlainPalette(TAstroDocument& document, int32_t kind);
// "SawTooth": asks "Cycles ?" (1..50, first 4).
void AskSawToothPalette(TAstroDocument& document);
// The palette file last loaded, without the dialog.
void LoadLastPalette(TAstroDocument& document);
// The display-range dialog; each change it previews re-renders the document.
void AskUserDisplayRange(TAstroDocument& document);
// "Auto ->Auto", "Min ->Max", "CCD Range".
void DisplayRangeAutoAuto(TAstroDocument& document);
void DisplayRangeMinMax(TAstroDocument& document);
void DisplayRangeCcd(TAstroDocument& document);
// The CCD range of data from Min to Max: 0..255 for 8-bit data, else 0..65535.
void CcdRangeOf(float min, float max, float& low, float& high);
// Curve kinds of the transfer-function items; "Auto" takes the curve of the
// automatic levels and keeps the levels.
inline constexpr int32_t kTransferAuto = 99999;
void ApplyTransferFunction(TAstroDocument& document, int32_t curve);

} // namespace ov
