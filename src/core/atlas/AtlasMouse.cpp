// The atlas's paint box under the mouse: a press gives a clicked catalogue
// star to the image star waiting for it, a drag pans or (middle button)
// zooms the chart, a move tells what lies under the pointer, and a release
// sends a star to another window or asks the window for the information
// window or the popup menu.

#include "atlas/TAtlasEngine.h"

#include "astrometry/IOVMasterTool.h"
#include "atlas/IAtlasView.h"
#include "atlas/TSolarSystem.h"
#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"
#include "ui/CommandSlot.h"
#include "ui/IMainForm.h"

#include <algorithm>
#include <cstdlib>

namespace ov {

namespace {

// The pixel the keys press at to skip a star of the manual identification.
constexpr int32_t kSkipPixel = -999;
// A drag starts, and a right click stays a click, below this many pixels.
constexpr int32_t kDragThreshold = 3;
// Pixels of vertical drag per field width of zoom.
constexpr double kZoomDragPixels = 1500.0;
// One drag can narrow the field to 0.33 of its width at the press or widen it to 3 times that
// width.
constexpr double kZoomDragMin = 0.33;
constexpr double kZoomDragMax = 3.0;
// Scrolled into view only near the window's edge.
constexpr int32_t kMarkNearEdge = 2;
constexpr int32_t kMainStatusPanel = 1;
constexpr int32_t kMainStatusClearMs = 4000;

// The offsets are tested per axis and strictly, so the region is a square: (2, 2) is still near,
// (3, 0) is not.
bool Near(int32_t x, int32_t y, int32_t x0, int32_t y0)
{
    return std::abs(x - x0) < kDragThreshold && std::abs(y - y0) < kDragThreshold;
}

} // namespace

// Stores the pixel, item and field of the press, which the move and release handlers work from
// until Dragging is cleared. A second button pressed meanwhile is ignored, so it can't replace
// them.
void TAtlasEngine::ChartMouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y,
                                  TAstroDocument* active)
{
    if (Dragging) return;
    DragZooms = button == vcl::mbMiddle;
    TSkyItem item;
    // The skip pixel counts as a miss without asking ObjectAt, so it takes the same path below as
    // a click on empty sky.
    const bool hit = !(x == kSkipPixel && y == kSkipPixel) && ObjectAt(x, y, item);
    bool assigned = false;
    if (button == vcl::mbLeft && active != nullptr) {
        bool next = false;
        // Ctrl is left out because a Ctrl click acts at the release, where it sends the star
        // elsewhere.
        if (hit && item.Kind == kSkyKindStar && !shift.Contains(vcl::ssCtrl)) {
            assigned = active->SetStarCatalogData(item.RA, item.Dec, item.Mag, item.GetCatalogDesignation());
            if (assigned) {
                RefStarsDocument = active;
                DrawReferenceStars();
                if (View != nullptr) View->InvalidateChart();
                next = active == ManualRefDocument;
            }
        }
        // Deleting the first star without reference data drops the one waiting, so the star after
        // it becomes the first.
        if (!hit && active == ManualRefDocument) {
            active->Stars.Delete(active->Stars.FirstNonReference());
            if (View != nullptr) View->InvalidateChart();
            next = true;
        }
        if (next) {
            // FirstNonReference is asked again here because the assignment or deletion has moved
            // it on to the next star.
            active->HighlightStar(active->Stars.FirstNonReference(), kMarkNearEdge, true, true);
            MarkSelectedStar(active);
        }
    }
    Dragging = true;
    DownX = x;
    DownY = y;
    DownItem = item;
    // A star just assigned is no longer a click, so the release doesn't open the information
    // window for it as well.
    ClickOnObject = hit && !assigned && button == vcl::mbLeft;
    // Chart rows count from the bottom: in a chart 600 high, paint-box row 0 becomes 599.
    Chart->BeginDrag(x, Chart->Height - y - 1);
    DownField = Chart->Field;
}

TChartHover TAtlasEngine::ChartMouseMove(int32_t x, int32_t y)
{
    CentreInfoPending = true;
    TChartHover hover;
    if (Dragging) {
        hover.Dragging = true;
        // Below the threshold the chart stays put, so a slightly shaky click remains a click. Once
        // passed, ClickOnObject stays false even if the pointer returns to its start.
        if (Near(x, y, DownX, DownY)) return hover;
        hover.Moved = true;
        ClickOnObject = false;
        const int32_t w = Layout.BoxWidth;
        const int32_t h = Layout.BoxHeight;
        // The pointer may run at most one box width or height beyond the box, which bounds a
        // single pan or zoom.
        x = std::clamp(x, -w, 2 * w);
        y = std::clamp(y, -h, 2 * h);
        if (DragZooms) {
            double ra = 0.0;
            double dec = 0.0;
            Chart->GetCentre(ra, dec);
            // The factor applies to the field at the press, not the current one, or it would
            // compound with each move. From a field of 10, dragging 300 pixels down gives 1.2 and
            // a field of 12; 300 up gives 0.8 and 8.
            const double factor = std::clamp((y - DownY) / kZoomDragPixels + 1.0, kZoomDragMin, kZoomDragMax);
            CentreOn(ra, dec, DownField * factor);
        } else {
            Chart->DragTo(x, Chart->Height - y - 1);
            Recentre();
        }
        return hover;
    }

    TSkyItem item;
    if (ObjectAt(x, y, item)) {
        hover.Text = ObjectInfoText(item);
        hover.Cursor = item.Kind == kSkyKindStar ? kCursorStar : kCursorObject;
    } else {
        hover.Text = PositionInfoText(x, y);
        hover.Cursor = kCursorSky;
    }
    if (IMainForm* main = ApplicationMainForm())
        main->ShowStatusMessage("", kMainStatusPanel, false, kMainStatusClearMs);
    if (View != nullptr) View->HideMark();
    if (FieldDocument != nullptr) {
        if (GlobalOptions.Atlas.ShowCursorToImage) {
            double ra = 0.0;
            double dec = 0.0;
            ScreenToRaDec(x, y, ra, dec);
            FieldDocument->ShowSkyCursor(ra, dec);
        } else {
            // ScreenToRaDec brings RA into 0 to 360, so -1 can't be mistaken for a pointer
            // position.
            FieldDocument->ShowSkyCursor(-1.0, 0.0);
        }
    }
    return hover;
}

// Acts on the item stored at the press, except for a right click, which looks up the release
// pixel. Ctrl+Shift is tested before Ctrl alone, since the second test would match both.
TChartRelease TAtlasEngine::ChartMouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x,
                                         int32_t y)
{
    if (!Dragging) return TChartRelease::None;
    Chart->EndDrag();
    Dragging = false;
    const bool left = button == vcl::mbLeft;
    const bool ctrl = shift.Contains(vcl::ssCtrl);
    const bool starClicked = left && ClickOnObject && DownItem.Kind == kSkyKindStar;
    if (starClicked && ctrl && shift.Contains(vcl::ssShift)) {
        if (IOVMasterTool* tool = CommandSlot<IOVMasterTool>())
            tool->StarToTextEditor(DownItem.RA, DownItem.Dec, DownItem.Mag, DownItem.GetCatalogDesignation());
        return TChartRelease::None;
    }
    if (starClicked && ctrl && FieldDocument != nullptr) {
        TAstroDocument& document = *FieldDocument;
        if (document.AddStarAtSky(DownItem.RA, DownItem.Dec, DownItem.Mag, DownItem.BV,
                                  DownItem.GetCatalogDesignation()))
            document.HighlightStar(document.Stars.Count() - 1, kMarkNearEdge, true, false);
        return TChartRelease::None;
    }
    // A Ctrl click with no FieldDocument gets here too and must not open the information window.
    if (left && !ctrl && ClickOnObject) return TChartRelease::ObjectInfo;
    // A right drag has panned the chart, so the menu comes only when the pointer is still near the
    // press.
    if (button == vcl::mbRight && Near(x, y, DownX, DownY)) {
        TSkyItem item;
        if (ObjectAt(x, y, item)) {
            TargetRA = item.RA;
            TargetDec = item.Dec;
            TargetName = item.Name;
        } else {
            ScreenToRaDec(x, y, TargetRA, TargetDec);
            TargetName.clear();
        }
        return TChartRelease::Popup;
    }
    return TChartRelease::None;
}

// Ends a drag without a release; a mouse-up arriving later finds Dragging false and does nothing.
void TAtlasEngine::CancelDrag()
{
    if (!Dragging) return;
    if (Chart) Chart->EndDrag();
    Dragging = false;
    ClickOnObject = false;
}

// DownItem keeps its index from the press while Refs may have changed size since, so the index is
// checked before use. The -1 is a number ObjectInfoClosed ignores.
int32_t TAtlasEngine::DownItemNumber() const
{
    const int32_t i = DownItem.RefIndex;
    if (i < 0 || i >= kRefCount || i >= static_cast<int32_t>(Refs.size())) return -1;
    return Refs[static_cast<size_t>(i)].Index;
}

// Writes the Marked state back to the provider the item's kind belongs to; kinds not named in the
// switch go to the deep-sky provider. The solar system is recomputed for the chart's date even
// when the window was cancelled.
void TAtlasEngine::ObjectInfoClosed(bool ok, int32_t number)
{
    if (ok && DownItem.Kind != kSkyKindStar && number >= 0) {
        TSkyProvider* provider = nullptr;
        switch (DownItem.Kind) {
        case kSkyKindAsteroid:
        case kSkyKindComet:
            provider = Providers[kSlotMinorPlanets].get();
            break;
        case kSkyKindSolarSystem:
            provider = Providers[kSlotSolarSystem].get();
            break;
        case kSkyKindVariableStar:
            provider = Providers[kSlotVariableStars].get();
            break;
        default:
            provider = Providers[kSlotDeepSky].get();
            break;
        }
        if (provider != nullptr) provider->SetItemFlag(number, DownItem.Marked);
    }
    GlobalSolarSystem.ComputeAll(Chart->GetDate());
}

} // namespace ov
