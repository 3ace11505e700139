// The atlas window's paint box under the mouse: the engine decides, the
// window shows the status text and the cursors, and opens the information
// window and the popup menu.

#include "atlas/fChart.h"

#include "atlas/fAtlasInfo.h"
#include "base/options/TOVOptions.h"
#include "devices/IFormGUITelescope.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TGlobalRotator.h"
#include "documents/DocumentResolution.h"
#include "documents/uAstroDoc.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"
#include "vcl/ScreenCursors.h"

#include <QGuiApplication>

namespace ov {

void TFormChart::ShowPositionInfo(double ra, double dec)
{
    SBInfo.SetText(QString::fromStdString(Engine.PositionInfoTextAt(ra, dec)));
}

// The active document is looked up anew at every press, so the engine never works with one
// remembered by the window.
void TFormChart::PBoxChMouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y)
{
    // The paint box holds the mouse from the press to the release by
    // itself, for every button.
    Engine.ChartMouseDown(button, shift, x, y, ActiveDocument());
}

// During a drag neither the status text nor the hover cursor is touched. The hand appears only
// once the chart has really moved, so a plain click does not flash it.
void TFormChart::PBoxChMouseMove(vcl::TShiftState, int32_t x, int32_t y)
{
    const TChartHover hover = Engine.ChartMouseMove(x, y);
    if (hover.Dragging) {
        if (hover.Moved && !dragCursorShown_) {
            QGuiApplication::setOverrideCursor(vcl::ScreenCursor(vcl::crHandPoint));
            // Qt stacks override cursors, and each one set needs one restore. The flag makes sure
            // that a drag of many moves pushes just one.
            dragCursorShown_ = true;
        }
        return;
    }
    SBInfo.SetText(QString::fromStdString(hover.Text));
    // The cursor is set only when it changes, not at every mouse move.
    if (hover.Cursor != Engine.LastCursor) {
        // Set while the pointer is over the paint box, it shows at once.
        PBoxCh.setCursor(vcl::ScreenCursor(hover.Cursor));
        Engine.LastCursor = static_cast<int16_t>(hover.Cursor);
    }
}

// May be called at any time, also without a drag: the flag keeps it from popping an override
// cursor that it did not push.
void TFormChart::RestoreDragCursor()
{
    if (!dragCursorShown_) return;
    QGuiApplication::restoreOverrideCursor();
    dragCursorShown_ = false;
}

// Ends a drag without the actions of a release: no information window and no menu.
void TFormChart::EndChartDrag()
{
    RestoreDragCursor();
    Engine.CancelDrag();
}

void TFormChart::PBoxChMouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y)
{
    if (!Engine.Dragging) return;
    // Comes before the switch, so that the hand is gone when the modal window or the menu opens.
    RestoreDragCursor();
    switch (Engine.ChartMouseUp(button, shift, x, y)) {
    case TChartRelease::None:
        break;
    case TChartRelease::ObjectInfo: {
        // Kept in a local across the modal window, which handles messages while open, so that
        // ObjectInfoClosed gets the number the window was opened with.
        const int32_t number = Engine.DownItemNumber();
        const vcl::TModalResult answer = ExecuteAtlasInfo(Engine.DownItem, number, *Engine.Chart);
        Engine.ObjectInfoClosed(answer == vcl::mrOk, number);
        break;
    }
    case TChartRelease::Popup: {
        const bool mount = FormGUITelescope() != nullptr && TelescopeIsConnected();
        TelescopeGoto1.SetEnabled(mount);
        CenterTelescope1.SetEnabled(mount);
        double ra = 0.0;
        double dec = 0.0;
        const TAstroDocument* active = ActiveDocument();
        // Only the returned bool counts here; the coordinates are not used.
        CenterImage1.SetEnabled(active != nullptr && active->GetTargetCoordinates(ra, dec));
        const TGlobalRotator* rotator = GlobalRotator();
        // A connected rotator alone enables the item. Without a calibrated field image,
        // Rotator1Click then tells the user what is needed.
        Rotator1.SetEnabled((Engine.FieldDocument != nullptr && Engine.FieldDocument->HasAstrometry()) ||
                            (rotator != nullptr && rotator->IsConnected()));
        // Built from the plain item's caption each time, so the field size does not pile up. A
        // field of 42.6 is shown as 43.
        AladinWebSiteFov1.SetCaption(AladinWebSite1.Caption() +
                                     QString::fromStdString(vcl::Format(
                                         "  ( %d ' )", {RoundClamped(GlobalOptions.PlateSolve.FieldX)})));
        const QPoint at = PBoxCh.mapToGlobal(QPoint(x, y));
        PMenuChart.Popup(at.x(), at.y());
        break;
    }
    }
}

} // namespace ov
