// The image window's mouse: the drag tool a press starts, the click that
// measures a star or picks a point, the cursor and the texts that follow
// the pointer.

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImage.h"
#include "base/NumberTexts.h"
#include "base/TickTimer.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "base/stars/TStarItem.h"
#include "documents/annotations/uAnnotate.h"
#include "documents/forms/IFormChart.h"
#include "documents/forms/IFormHistoFilter.h"
#include "documents/uAstroDoc.h"
#include "documents/view/ChildMouse.h"
#include "documents/view/ImaPanel.h"
#include "documents/view/fChild.h"
#include "platform/Clock.h"
#include "ui/AskPrompts.h"
#include "ui/IMainForm.h"
#include "ui/Translate.h"
#include "vcl/Format.h"
#include "vcl/QtInput.h"
#include "vcl/UiServices.h"

#include <QEvent>
#include <QWheelEvent>

#include <cmath>
#include <exception>

namespace ov {

namespace {

// Turns mouse events on the image and on the border round it into drag tools, star measurements,
// point selections and status texts. A press creates the Dragger, moves feed it, and the release
// that finishes it decides whether it was a drag or a click. Image handlers take image
// coordinates; border handlers take panel coordinates and convert them before passing events on.
// Without a Dragger, a move updates the cursor shape, chart mark, zoom windows and texts instead.
// The record of the last window moved over and the popup tick are shared by all image windows.
constexpr int32_t kStatusMs = 4000;
constexpr int32_t kStatusPanel = 1;
constexpr int32_t kHintPanel = 2;

// Process-wide state of the image windows' mouse.
struct TChildMouseUnit
{
    // Started when a window opened its context menu.
    TTickTimer PopupTick;
    // The window that last received a move.
    const TMainChild* LastMoved = nullptr;
    // Keeps the guard from asking a tick that was never started or whose window has gone.
    bool PopupTickStarted = false;
};

// Built at the first call and then shared by every image window in the process.
TChildMouseUnit& MouseUnit()
{
    static TChildMouseUnit unit;
    return unit;
}

void ShowStatus(const std::string& text, int32_t kind)
{
    // Without a main window the text is dropped.
    if (IMainForm* main = ApplicationMainForm()) main->ShowStatusMessage(text, kind, false, kStatusMs);
}

// Also true for tools derived from TDraggerRect, and false for null.
bool IsRectangleFamily(const TDragger* tool)
{
    return dynamic_cast<const TDraggerRect*>(tool) != nullptr;
}

bool IsMaskTool(const TDragger* tool)
{
    return dynamic_cast<const TDraggerMaskPath*>(tool) != nullptr ||
           dynamic_cast<const TDraggerMaskMove*>(tool) != nullptr ||
           dynamic_cast<const TDraggerMaskBrush*>(tool) != nullptr ||
           dynamic_cast<const TDraggerMaskFillPick*>(tool) != nullptr;
}

bool MaskSetAt(const TAstroDocument& document, int32_t x, int32_t y)
{
    const TAImage& image = *document.Image;
    // The order matters: the mask is read only once it is known to exist and the point to lie
    // inside the image.
    return image.Mask.IsAllocated() && image.InsideMargin(x, y, 0, 0) && image.Mask.GetValue(x, y) != 0;
}

} // namespace

void TMainChild::WireMouse()
{
    // These handlers get image coordinates, while the panel's own events below arrive in panel
    // coordinates.
    RoutePBoxMouse(*ImPanel, this, &TMainChild::ImPanelPBoxMouseDown, &TMainChild::ImPanelPBoxMouseMove,
                   &TMainChild::ImPanelPBoxMouseUp);
    ImPanel->OnMouseDown = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState shift,
                                  int32_t x, int32_t y) { ImPanelMouseDown(button, shift, x, y); };
    ImPanel->OnMouseMove = [this](vcl::TComponent*, vcl::TShiftState shift, int32_t x, int32_t y) {
        ImPanelMouseMove(shift, x, y);
    };
    ImPanel->OnMouseUp = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState shift, int32_t x,
                                int32_t y) { ImPanelMouseUp(button, shift, x, y); };
    // Qt sends moves without a pressed button only to widgets that track the mouse. Hover texts
    // and the brush outline depend on them.
    ImPanel->setMouseTracking(true);
    ImPanel->PBox->setMouseTracking(true);
    TimerScroll.OnTimer = [this](vcl::TComponent*) { TimerScrollTimer(); };
}

// The tick remembers its window, so a menu opened in one window does not hold back presses in
// another.
void TMainChild::StartPopupTick()
{
    MouseUnit().PopupTick.Start(this);
    MouseUnit().PopupTickStarted = true;
}

bool TMainChild::WithinPopupGuard() const
{
    const TChildMouseUnit& unit = MouseUnit();
    return unit.PopupTickStarted && unit.PopupTick.Within(150, this);
}

void TMainChild::ForgetMouseState()
{
    // A window made later at the same address must not inherit these.
    TChildMouseUnit& unit = MouseUnit();
    if (unit.LastMoved == this) unit.LastMoved = nullptr;
    if (unit.PopupTick.Owner == this) unit.PopupTickStarted = false;
    // An unfinished drag is dropped without its Finish call.
    Dragger.reset();
}

void TMainChild::ImPanelPBoxMouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y)
{
    if (Document == nullptr) return;
    if (button == vcl::mbLeft) {
        const TPoint screen = vcl::UiServices().CursorPos();
        // A left press that the activation check takes ends here, and so does one that comes right
        // after the context menu. Neither starts a tool or touches the selection.
        if (TakeActivationClick(screen.x, screen.y)) return;
        if (WithinPopupGuard()) return;
    }
    // Another button pressed during a drag only updates the running tool's position. It must not
    // replace the tool, whose release is still to come.
    if (Dragger) {
        Dragger->SetPosition(x, y, shift);
        return;
    }
    // Buttons other than left and middle keep this default, so a right press pans, and opens the
    // menu if it proves to be a click.
    int32_t kind = kDraggerPan;
    if (button == vcl::mbMiddle) {
        kind = kDraggerZoom;
        // Lets the release of this press toggle the thumbnail, provided nothing sets the block in
        // between.
        ThumbToggleBlocked = false;
    } else if (button == vcl::mbLeft) {
        const bool ctrl = shift.Contains(vcl::ssCtrl);
        // Ctrl spares a rectangle but not a line. The flag tells the release that this press has
        // already done something, so a plain click then goes no further.
        if ((Document->HasRectSelection() && !ctrl) || Document->HasLineSelection()) {
            Document->SetSelectionKind(0);
            RedrawPanel();
            SelectionClearedOnPress = true;
        }
        TLeftPress press;
        press.MouseMode = GlobalOptions.EditMode;
        press.MaskTool = GlobalOptions.MaskTool;
        // Read after the clearing above, so the tool choice sees the selection as it is now.
        press.RectSelection = Document->HasRectSelection();
        press.Ctrl = ctrl;
        if (press.MouseMode == 3) press.MaskSelected = MaskSetAt(*Document, x, y);
        if (press.MouseMode == 2) {
            // The selection changes first, so that AnnotationSelected below reports the state
            // after this press and not before it.
            SelectAnnotationAt(*Document->Annotations, x, y, ctrl, shift.Contains(vcl::ssShift));
            Document->UpdateDisplay();
            Document->NotifyAnnotationWindow();
            press.AnnotationSelected = LastSelectedAnnotation(*Document->Annotations) != nullptr;
        }
        kind = LeftPressTool(press);
        // A negative kind means that the press starts no tool.
        if (kind < 0) return;
        // Runs for left-button tools only; it scrolls the view while the drag asks for it.
        TimerScroll.SetEnabled(true);
    }
    Dragger = CreateDragger(kind);
    Dragger->Begin(ImPanel, Document, x, y, shift);
    // Gives the tool a current position even if the button is released before any move.
    Dragger->SetPosition(x, y, shift);
}

void TMainChild::ImPanelPBoxMouseMove(vcl::TShiftState shift, int32_t x, int32_t y)
{
    if (Document == nullptr) return;
    // The info line is brought up to date at the next move rather than when it went stale.
    if (InfoLineStale) {
        InfoLineStale = false;
        UpdateInfoLine();
    }
    const bool maskMode = GlobalOptions.InMaskMode();
    const bool brush = maskMode && GlobalOptions.MaskTool == 6;
    // During a drag the tool owns the pointer, so star detection, cursor choice and zoom windows
    // below are skipped.
    if (Dragger) {
        Dragger->Move(x, y, shift);
        if (brush) BrushOutline(x, y);
        ShowStatus(Dragger->StatusText(), kStatusPanel);
        if (dynamic_cast<TDraggerRectMove*>(Dragger.get()) != nullptr) {
            // The statistics follow the rectangle while it is still moving, using its offset so
            // far.
            Document->UpdateStatisticsWindows(true, Dragger->Dx(), Dragger->Dy());
            int32_t cx = 0, cy = 0;
            Dragger->GetCenter(cx, cy);
            ShowStatus(vcl::Format("X = %-4d  Y = %-4d  Value = %-7g",
                                   {cx, cy, static_cast<double>(Document->Image->GetPixelGray(cx, cy))}),
                       kHintPanel);
        }
        return;
    }
    TAImage& image = *Document->Image;
    // The clamped copy serves the stored hover position and the histogram, which need a real
    // pixel. The star search gets the pointer as it came.
    int32_t hx = x, hy = y;
    image.ClampToMargin(hx, hy, 0, 0);
    HoverX = hx;
    HoverY = hy;
    const int32_t tolerance = ImPanel->ZoomAdjustedSize(3);
    const int32_t mode = GlobalOptions.EditMode;
    TPoint found{};
    // Modes 2 and 3 work on annotations and the mask, so no star is looked for there.
    const bool star = mode != 2 && mode != 3 && Document->DetectStarAt(x, y, tolerance, found);
    THover hover;
    hover.Active = LastActiveChild() == this;
    hover.MouseMode = mode;
    hover.MaskTool = GlobalOptions.MaskTool;
    hover.MaskSelected = maskMode && MaskSetAt(*Document, x, y);
    hover.Star = star;
    hover.Annotation = mode == 2 && Document->Annotations->AnyContains(x, y);
    const int32_t cursor = HoverCursor(hover);
    if (brush && hover.Active) {
        // Must come before BrushOutline, which does nothing while the brush cursor is off.
        BeginCrossHair();
        BrushOutline(x, y);
    } else {
        EndCrossHair();
    }
    if (IFormChart* chart = FormChart()) {
        // The chart's mark is hidden as soon as the image has no usable astrometry or the option
        // is off, so no old position lingers.
        if (Document->UseAstrometry() && GlobalOptions.Atlas.ShowCursorFromImage) {
            double ra = 0.0, dec = 0.0;
            image.PixelToSkyDeg(x, y, ra, dec);
            chart->ShowMarkAt(ra, dec);
        } else {
            chart->HideMark();
        }
    }
    // The cursor is set only when it changes, not at each move.
    if (cursor != CursorId) {
        CursorId = cursor;
        ImPanel->SetPBoxCursor(cursor);
    }
    ShowCursorInfo(x, y, star, tolerance);
    TChildMouseUnit& unit = MouseUnit();
    // Coming from another window restarts the count of moves under a locked zoom.
    if (unit.LastMoved != this) {
        LockMoves = 0;
        unit.LastMoved = this;
    }
    if (x != ZoomFollowX || y != ZoomFollowY) {
        if (!ZoomLocked) {
            Document->UpdateZoomWindowsAt(x, y, false, 0);
        } else if (++LockMoves <= 2) {
            Document->UpdateZoomWindowsAt(LockX, LockY, false, 0);
        }
        ZoomFollowX = x;
        ZoomFollowY = y;
    }
    Document->SelectStarInWindow(x, y);
    if (IFormHistoFilter* histogram = FormHistoFilter()) {
        try {
            histogram->MarkValue(image.GetPixelGray(hx, hy));
        } catch (const std::exception&) {
            // The histogram's mark is a courtesy; the pointer goes on.
        }
    }
    ClearSkyCursor();
}

void TMainChild::ImPanelPBoxMouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y)
{
    if (!Dragger || Document == nullptr) return;
    Dragger->Finish(x, y, shift, button);
    // Finish may leave the tool running, in which case Dragger stays and a later release ends it.
    if (!Dragger->IsFinished()) return;
    TimerScroll.SetEnabled(false);
    // Asked while Dragger still holds the tool; the next line empties it.
    const bool click = Dragger->IsClick();
    // From here on the window counts as having no running tool, while the local pointer keeps it
    // alive for the checks below.
    std::unique_ptr<TDragger> tool = std::move(Dragger);
    const bool pan = dynamic_cast<TDraggerPan*>(tool.get()) != nullptr;
    const bool zoom = dynamic_cast<TDraggerZoom*>(tool.get()) != nullptr;
    const bool rectMove = dynamic_cast<TDraggerRectMove*>(tool.get()) != nullptr;
    const bool band = IsRectangleFamily(tool.get());
    const bool mask = IsMaskTool(tool.get());
    // A pan that never became a drag is a click and opens the context menu. The tool's position is
    // relative to the paint box, so it is mapped to the screen first.
    if (pan && click) {
        const QPoint at = ImPanel->PBox->mapToGlobal(QPoint(tool->CurrentScreen.x, tool->CurrentScreen.y));
        PopupChild.Popup(at.x(), at.y());
        StartPopupTick();
    }
    if (zoom && click && !ThumbToggleBlocked) {
        if (ThumbnailShown())
            PanThumb->setVisible(false);
        else
            ShowThumbnail();
    }
    if (SelectionClearedOnPress && band) tool->DrawFeedback();
    tool.reset();
    // A finished rectangle, a moved one and any mask work change what the statistics cover. A mere
    // click with the rectangle tool does not.
    if ((band && !click) || rectMove || mask) Document->UpdateStatisticsWindows(true, 0, 0);
    if (rectMove) RedrawPanel();
    // Everything below concerns rectangle tools only; pan, zoom and mask tools are done here.
    if (!band) return;
    if (!click) {
        // A line just drawn shows its profile at once.
        if (Document->HasLineSelection() && OVMasterImage != nullptr)
            OVMasterImage->FreeProfile(false, Document);
        RedrawPanel();
        SelectionClearedOnPress = false;
        return;
    }
    // The click has already removed a selection, so it must not measure a star or set a point as
    // well.
    if (SelectionClearedOnPress) {
        SelectionClearedOnPress = false;
        return;
    }
    if (GlobalOptions.InMaskMode() || GlobalOptions.InAnnotateMode()) {
        RedrawPanel();
        return;
    }
    // Reached only by a rectangle-tool click that cleared nothing, outside mask and annotation
    // mode.
    StarClick(x, y, shift);
}

// Tries one meaning after another: toggle a star, remove a nearby point, restore points with
// Shift, and at last select a point. The first that applies ends the click.
void TMainChild::StarClick(int32_t x, int32_t y, vcl::TShiftState shift)
{
    TAImage& image = *Document->Image;
    image.ClampToMargin(x, y, 0, 0);
    const int32_t tolerance = ImPanel->ZoomAdjustedSize(3);
    TPoint p{};
    bool found = Document->DetectStarAt(x, y, tolerance, p);
    const bool ctrl = shift.Contains(vcl::ssCtrl);
    const bool alt = shift.Contains(vcl::ssAlt);
    // Ctrl takes the clicked pixel itself and reverses the finding. On empty sky it therefore adds
    // a star right there, and on a detected star it falls through to the point handling.
    if (ctrl) {
        p = {x, y};
        found = !found;
    }
    if (found) {
        // A star already listed within 2 pixels is taken out, which makes a second click undo the
        // first. With Alt it is added again, using the aperture that was asked for.
        const bool removed = Document->Stars.DeleteNear(p.x, p.y, 2);
        if (removed && !alt) Document->NotifyStarWindows(true);
        if (!removed || alt) {
            double aperture = GlobalOptions.Stars.D_APE;
            if (alt) {
                TAskOneSetup ask;
                ask.Caption =
                    Translate("Aperture") + " (" + Translate("Pixels") + ", " + Translate("Diameter") + ")";
                ask.Minimum = 1;
                ask.Maximum = 99;
                ask.Start = aperture;
                if (!AskPrompts().AskOne(ask, aperture)) return;
            }
            // The aperture is rounded to whole pixels, halves away from zero: 6.5 becomes 7.
            Document->AddStarWithApertures(p.x, p.y, !ctrl, static_cast<int32_t>(std::lround(aperture)));
        }
        if (!ZoomLocked) Document->UpdateZoomWindowsAt(p.x, p.y, false, 0);
        StarMarksOn_ = true;
        RedrawPanel();
        return;
    }
    // Clicking a point again removes it, and this goes before Shift and before selecting a new
    // one.
    if (Document->RemovePointNear(x, y, tolerance)) {
        RedrawPanel();
        return;
    }
    if (shift.Contains(vcl::ssShift)) {
        Document->RestorePoints();
        Document->SetSelectionKind(0);
        RedrawPanel();
        return;
    }
    // A click within 500 ticks of the window's activation selects no point, as it was probably
    // meant to bring the window forward. Clearing the tick afterwards ends that grace period.
    if (platform::Clock().TickCount() - ActivationTick > 500) Document->SelectPoint(x, y);
    ActivationTick = 0;
    RedrawPanel();
}

// --- The grey border round the image ---

void TMainChild::ImPanelMouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y)
{
    // A press outside the image is only noted for now. Unless the brush is in use, the tool starts
    // when the pointer reaches the image.
    if (button != vcl::mbLeft || GlobalOptions.InAnnotateMode()) return;
    BorderPressed = true;
    BorderPressX = x;
    BorderPressY = y;
    const bool maskMode = GlobalOptions.InMaskMode();
    // The brush is wider than its centre, so it may start out here and still touch the image.
    if (maskMode && GlobalOptions.MaskTool == 6) {
        BorderDragging = true;
        const TPoint p = ImPanel->ClientToImage(x, y);
        ImPanelPBoxMouseDown(vcl::mbLeft, shift, p.x, p.y);
        return;
    }
    // Mask tool 1 keeps the true press point outside the image; the other tools start from the
    // nearest edge.
    if (maskMode && GlobalOptions.MaskTool == 1) return;
    // With the image at 100 and 400 wide, a press at x = 40 becomes 100 and one at 600 becomes
    // 499.
    BorderPressX = std::clamp(x, ImPanel->PBoxLeft, ImPanel->PBoxLeft + ImPanel->PBoxWidth - 1);
    BorderPressY = std::clamp(y, ImPanel->PBoxTop, ImPanel->PBoxTop + ImPanel->PBoxHeight - 1);
}

// Qt keeps sending moves to the widget that was pressed, even over the image, so a drag begun on
// the border has to be passed on from here.
void TMainChild::ImPanelMouseMove(vcl::TShiftState shift, int32_t x, int32_t y)
{
    const bool inPBox = x >= ImPanel->PBoxLeft && x < ImPanel->PBoxLeft + ImPanel->PBoxWidth &&
                        y >= ImPanel->PBoxTop && y < ImPanel->PBoxTop + ImPanel->PBoxHeight;
    if (BorderPressed && !BorderDragging && inPBox) {
        BorderDragging = true;
        // The tool begins at the stored press point, not where the pointer came in. The move below
        // then stretches it to the present position.
        const TPoint p = ImPanel->ClientToImage(BorderPressX, BorderPressY);
        ImPanelPBoxMouseDown(vcl::mbLeft, shift, p.x, p.y);
    }
    const TPoint p = ImPanel->ClientToImage(x, y);
    // The second case lets the brush outline follow the pointer outside the image with no button
    // down.
    if (BorderDragging || (!BorderPressed && GlobalOptions.InMaskMode() && GlobalOptions.MaskTool == 6))
        ImPanelPBoxMouseMove(shift, p.x, p.y);
    // The largest distance past any side, negative inside. With the left edge at 100, x = 90 gives
    // 10 and refreshes the status line, while x = 95 gives 5 and does not.
    const int32_t outside = std::max({ImPanel->PBoxLeft - x, x - (ImPanel->PBoxLeft + ImPanel->PBoxWidth),
                                      ImPanel->PBoxTop - y, y - (ImPanel->PBoxTop + ImPanel->PBoxHeight)});
    if (outside > 8) UpdateStatusLine();
}

void TMainChild::ImPanelMouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y)
{
    if (button != vcl::mbLeft) return;
    // A press that never reached the image started no tool, so there is nothing to release; the
    // flags are cleared in both cases.
    if (BorderPressed && BorderDragging) {
        const TPoint p = ImPanel->ClientToImage(x, y);
        ImPanelPBoxMouseUp(vcl::mbLeft, shift, p.x, p.y);
    }
    BorderPressed = false;
    BorderDragging = false;
}

// --- Other mouse events ---

void TMainChild::FormMouseLeave()
{
    // Makes the next move count as new even if the pointer returns to the same pixel, so the zoom
    // windows are refreshed.
    ZoomFollowX = -1;
}

void TMainChild::leaveEvent(QEvent* event)
{
    FormMouseLeave();
    TMDIChildForm::leaveEvent(event);
}

void TMainChild::wheelEvent(QWheelEvent* event)
{
    // A sideways swipe is no wheel turn here: passing it on would zoom out.
    const int32_t delta = event->angleDelta().y();
    if (delta == 0) {
        // An ignored wheel event goes on to the parent widget in Qt.
        event->ignore();
        return;
    }
    if (FormMouseWheel(vcl::ShiftStateOf(event->modifiers()), delta))
        event->accept();
    else
        event->ignore();
}

// Scrolls by replaying the keys the tool asks for, one for each axis, with 0 for an axis that
// needs none. Without a tool the tick does nothing.
void TMainChild::TimerScrollTimer()
{
    if (!Dragger) return;
    for (int32_t key : {int32_t{Dragger->ScrollKeyX}, int32_t{Dragger->ScrollKeyY}}) {
        if (key == 0) continue;
        FormKeyDown(key, Dragger->ScrollShift);
    }
}

// --- Brush outline ---

void TMainChild::BeginCrossHair()
{
    if (BrushCursorOn) return;
    BrushCursorOn = true;
    // Nothing is on the panel yet, so the first BrushOutline must not try to take an old outline
    // away.
    BrushOutlineDrawn = false;
}

void TMainChild::EndCrossHair()
{
    if (!BrushCursorOn) return;
    BrushCursorOn = false;
    // The redraw wipes the last outline off the panel.
    RedrawPanel();
}

void TMainChild::BrushOutline(int32_t x, int32_t y)
{
    if (!BrushCursorOn) return;
    // Drawing at the old place a second time takes the old outline away, so BrushX and BrushY must
    // not change before this call.
    if (BrushOutlineDrawn) DrawBrushOutline();
    BrushX = x;
    BrushY = y;
    DrawBrushOutline();
    BrushOutlineDrawn = true;
}

void TMainChild::DrawBrushOutline()
{
    ImPanel->DrawSelectionSquare(BrushX, BrushY, GlobalOptions.BrushSize, true,
                                 GlobalOptions.BrushFigure == 0);
}

// --- Cursor texts ---

void TMainChild::ShowCursorInfo(int32_t x, int32_t y, bool starFound, int32_t tolerance)
{
    if (Document == nullptr) return;
    const TAImage& image = *Document->Image;
    int32_t index = -1;
    // The search needs a positive radius; the sign of tolerance only chooses the label below.
    // During a drag no star is looked up.
    if (starFound && !Dragger) index = Document->Stars.FindNearInt(x, y, std::abs(tolerance));
    const TStarItem* star = index >= 0 ? &Document->Stars.Items()[index] : nullptr;
    std::string hint;
    if (star) hint = StarInfoText(*star, Document->UsePhotometry() && star->PhotoRef);
    static const std::string valueLabel = Translate("Value");
    const std::string label = tolerance < 0 ? Translate("ADU") : valueLabel;
    double v = image.GetPixelGray(x, y);
    if (image.FloatData) {
        const double main = image.Main->GetPixel(x, y);
        // Decides how all the values below are written: 12.5 in the main plane shows decimals,
        // 12.0 does not. Integer images are always shown whole.
        ValueIsFractional = main != std::floor(main);
    } else {
        v = std::nearbyint(v);
        ValueIsFractional = false;
    }
    hint += PixelInfoText(x, y, label, FloatToTextSI(v, ValueIsFractional));
    if (image.Red)
        hint += vcl::Format("  [R = %-3s  G = %-3s  B = %-3s]",
                            {FloatToTextSI(image.Red->GetPixel(x, y), ValueIsFractional),
                             FloatToTextSI(image.Main->GetPixel(x, y), ValueIsFractional),
                             FloatToTextSI(image.Blue->GetPixel(x, y), ValueIsFractional)});
    // The other panel shows the running tool's text during a drag and is left alone.
    if (Dragger) {
        ShowStatus(hint, kHintPanel);
        return;
    }
    std::string status;
    bool merge = false;
    if (!star) {
        if (image.HasWcs && Document->UseAstrometry()) {
            double ra = 0.0, dec = 0.0;
            image.PixelToSkyDeg(x, y, ra, dec);
            status = Translate("RA DEC") + (image.Wcs.HasSip ? Translate(" SIP") : std::string()) + " = " +
                     FormatSkyPosition(ra, dec);
            // Texts are merged only when a sky position is shown in a maximised window.
            merge = WindowState() == vcl::TWindowState::wsMaximized;
        }
    } else {
        status = Translate("Star");
        // Sky coordinates come first; a star without them shows its centre in pixels.
        if ((Document->UseAstrometry() && star->HasRADec) || star->AstroRef) {
            status += ":  " + FormatSkyPosition(star->RA, star->Dec);
            // The name is left out once the text has 50 characters or more.
            if (status.size() < 50 && star->HasName()) status += "  " + star->GetName();
        } else {
            status += vcl::Format("  cx,cy = %4.2f , %4.2f",
                                  {static_cast<double>(star->Xc), static_cast<double>(star->Yc)});
        }
    }
    IMainForm* main = ApplicationMainForm();
    // With nothing else to say and too little room, the pixel text moves over to the status panel,
    // and the hint is emptied so that it does not appear twice.
    if (status.empty() && main && main->StatusPanelTooNarrow()) {
        status = hint;
        hint.clear();
    }
    if (merge) MergeStatusTexts(hint, status, StatusLength);
    ShowStatus(hint, kHintPanel);
    ShowStatus(status, kStatusPanel);
}

} // namespace ov
