/*
 * Holds a document's rectangle or line selection and its picked points, and turns shapes into
 * edits of the image mask. SelectionKind says what is selected: 1 a rectangle in SelRect, 2 a line
 * in SelLine, 0 neither. In mask mode SetSelectionKind paints the rectangle into the mask instead
 * of keeping it selected. The last shapes and the first two points are mirrored in GlobalOptions,
 * and a saved point list lives in the unit-wide PointStore. Edits that combine with the earlier
 * mask read it back from MaskUndo, so the undo copy must be taken before the mask is changed.
 */
#include "documents/uAstroDoc.h"

#include "base/PlaneGeometry.h"
#include "base/image/MaskUndo.h"
#include "base/options/TOVOptions.h"
#include "documents/forms/IFormGUIMain.h"
#include "ui/IMainForm.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <utility>

namespace ov {

namespace {

// How a new shape combines with the mask (TOVOptions::MaskCombine).
enum : uint8_t
{
    kCombineReplace = 0,
    kCombineAdd = 1,
    kCombineSubtract = 2,
    kCombineIntersect = 3,
};
constexpr uint8_t kMaskToolEllipse = 1;

// Picked points carry the photometry apertures of a star.
constexpr int32_t kPointAperture = 5;
constexpr int32_t kPointGap = 1;
constexpr int32_t kPointRing = 10;

constexpr int32_t kStatusMs = 4000;

// The value a shape paints: 0 when it is taken away from the mask.
uint16_t ShapeValue(uint8_t combine)
{
    // Subtracting paints zeros straight onto the existing mask, so pixels outside the shape keep
    // their value.
    return combine == kCombineSubtract ? 0 : TAMask::kFull;
}

// Replace has to drop the earlier mask, and intersect first draws the shape alone on an empty mask
// and then multiplies it by the undo copy. Add and subtract paint onto what is already there.
bool ClearsFirst(uint8_t combine)
{
    return combine == kCombineReplace || combine == kCombineIntersect;
}

// The options' pair of picked points: P1, P2 and the size of their image.
void SetPickedPoint(int32_t which, int32_t x, int32_t y)
{
    // Point 0 goes to entries 0 and 1, point 1 to entries 2 and 3. A which of 2 would overwrite
    // entries 4 and 5, which hold the size.
    GlobalOptions.PickedPoints[static_cast<size_t>(2 * which)] = x;
    GlobalOptions.PickedPoints[static_cast<size_t>(2 * which + 1)] = y;
}

// SelectPoint stores the real image size with the first point. The rectangle, removal and clearing
// paths write 0 x 0 instead.
void SetPickedSize(int32_t width, int32_t height)
{
    GlobalOptions.PickedPoints[4] = width;
    GlobalOptions.PickedPoints[5] = height;
}

// Creates the shared list on first use. RestorePoints reads the pointer directly instead, so that
// it can tell when nothing has been saved yet.
TStarList& PointStore()
{
    std::unique_ptr<TStarList>& store = AstroDocUnit().PointStore;
    if (!store) store = std::make_unique<TStarList>();
    return *store;
}

} // namespace

// --- Selections ---

void TAstroDocument::SetSelectionKind(uint8_t kind)
{
    CropMarks = false;
    SelectionKind = kind;
    // In mask mode nothing stays selected: the kind goes back to 0 and a rectangle is painted from
    // SelRect, which the caller must have set by now. A line leaves the mask as it is.
    if (!GlobalOptions.InMaskMode()) return;
    SelectionKind = 0;
    if (kind == 1) PaintSelectionIntoMask();
}

void TAstroDocument::PaintSelectionIntoMask()
{
    TAMask& mask = Image->Mask;
    const uint8_t combine = GlobalOptions.MaskCombine;
    // A mask made here had no earlier state to keep or to intersect with:
    // no mask stands for the whole image.
    const bool saved = mask.IsAllocated();
    if (saved) mask.SaveToUndo();
    mask.Allocate();
    if (ClearsFirst(combine)) mask.Fill(0);
    mask.FillEllipse(SelRect.X1, SelRect.Y1, SelRect.X2, SelRect.Y2, ShapeValue(combine),
                     GlobalOptions.MaskTool == kMaskToolEllipse);
    // Without an earlier mask the shape itself is the intersection. Multiplying then would bring
    // in whatever an older edit had left in the undo copy.
    if (combine == kCombineIntersect && saved) mask.MultiplyMask(MaskUndo());
    FinishMaskEdit();
}

// Expects SelRect to be clamped and normalized already. Its two corners take the places of the
// picked points P1 and P2, so they replace points picked before.
void TAstroDocument::StoreRectInOptions()
{
    GlobalOptions.LastRect = SelRect.ToRect();
    SetPickedPoint(0, SelRect.X1, SelRect.Y1);
    SetPickedPoint(1, SelRect.X2, SelRect.Y2);
    SetPickedSize(0, 0);
    GlobalOptions.PushRecentRect(GlobalOptions.LastRect);
}

// Takes both x values first, then both y values, with the corners in either order. In mask mode
// the corners are not clamped, since that would squash an ellipse reaching past the image edge,
// and the picked points are kept.
void TAstroDocument::SelectRect(int32_t x1, int32_t x2, int32_t y1, int32_t y2)
{
    // Two equal corners leave the earlier selection alone, but a strip one pixel wide passes. The
    // test comes before clamping, so in an image 100 wide an x range of 120 to 150 still selects
    // column 99.
    if (x1 == x2 && y1 == y2) return;
    const bool maskMode = GlobalOptions.InMaskMode();
    if (!maskMode) {
        ClearPoints();
        x1 = std::clamp(x1, 0, Width() - 1);
        x2 = std::clamp(x2, 0, Width() - 1);
        y1 = std::clamp(y1, 0, Height() - 1);
        y2 = std::clamp(y2, 0, Height() - 1);
    }
    SelRectSet(SelRect, x1, x2, y1, y2);
    SelRect.Normalize();
    if (!maskMode) {
        StoreRectInOptions();
        if (IFormGUIMain* camera = FormGUIMain()) camera->EnableFocusOnSelected();
    }
    // SelRect must be final here, because in mask mode this call paints it. The status text
    // follows, as it depends on the new SelectionKind.
    SetSelectionKind(1);
    if (MainForm != nullptr) MainForm->ShowStatusMessage(SelectionText(), 1, false, kStatusMs);
    RedrawView();
}

void TAstroDocument::SelectRectR(const TRect& rect)
{
    SelectRect(rect.Left, rect.Right, rect.Bottom, rect.Top);
}

// Here a and b are half sizes and both ends belong to the rectangle: a = 10 selects 21 columns, if
// they fit in the image.
void TAstroDocument::SelectCenteredRect(int32_t a, int32_t b)
{
    SelectRect(CenterX() - a, CenterX() + a, CenterY() - b, CenterY() + b);
}

// Updates SelRect and the options but leaves SelectionKind, the picked points, the status line and
// the view alone. In mask mode it does nothing.
void TAstroDocument::SetRectQuiet(int32_t x1, int32_t x2, int32_t y1, int32_t y2)
{
    if ((x1 == x2 && y1 == y2) || GlobalOptions.InMaskMode()) return;
    SelRectSet(SelRect, std::clamp(x1, 0, Width() - 1), std::clamp(x2, 0, Width() - 1),
               std::clamp(y1, 0, Height() - 1), std::clamp(y2, 0, Height() - 1));
    SelRect.Normalize();
    StoreRectInOptions();
}

void TAstroDocument::SelectLine(TPoint a, TPoint b)
{
    if (a.x == b.x && a.y == b.y) return;
    ClearPoints();
    // In mask mode this sets the kind back to 0, so the line is still stored below but
    // SelectionText does not describe it.
    SetSelectionKind(2);
    ClipLineEnd(Width(), Height(), a.x, a.y, b.x, b.y);
    SelRectFromPoints(SelLine, a, b);
    GlobalOptions.LastLine = {a, b};
    if (MainForm != nullptr) MainForm->ShowStatusMessage(SelectionText(), 1, false, kStatusMs);
    RedrawView();
}

// Keeps a rectangle and drops a line. If mask mode was switched on after the rectangle was
// selected, this paints it into the mask.
void TAstroDocument::ReapplySelection()
{
    if (SelectionKind != 1 && SelectionKind != 2) return;
    SetSelectionKind(SelectionKind == 1 ? 1 : 0);
    RedrawView();
}

std::string TAstroDocument::SelectionText() const
{
    const TAstroDocUnit& unit = AstroDocUnit();
    std::string text;
    // The later cases overwrite this text, so a rectangle or a line wins over a single point. With
    // none of them the text stays empty.
    if (Points.Count() == 1) {
        const TStarItem& point = Points.Items()[0];
        text = unit.PointCaption + ":  X = " + std::to_string(point.X) + "  Y = " + std::to_string(point.Y) +
               "    ";
    }
    if (SelectionKind == 1)
        text = unit.RectangleCaption + ":  " + vcl::Format("%dx%d  ", {SelRect.Width(), SelRect.Height()}) +
               SelRect.ToText();
    // The line's two ends as they are, A then B (SelLine keeps them crosswise).
    if (SelectionKind == 2)
        text = unit.LineCaption + ":   " + vcl::Format("%3.1f  ", {SelLine.Length()}) +
               GetLineSelection().ToText();
    return text;
}

TSelRect TAstroDocument::GetImageRect() const
{
    TSelRect rect;
    SelRectSet(rect, 0, Width() - 1, 0, Height() - 1);
    return rect;
}

// Fills rect in both cases; the result tells whether it is a real selection or the whole image. A
// line counts as no selection.
bool TAstroDocument::GetSelectionRect(TSelRect& rect) const
{
    if (SelectionKind == 1) {
        rect = SelRect;
        return true;
    }
    rect = GetImageRect();
    return false;
}

// The rectangle goes before the mask. With neither, rect holds the whole image and the result is
// false.
bool TAstroDocument::GetSelectionOrMaskRect(TSelRect& rect) const
{
    if (GetSelectionRect(rect)) return true;
    if (!Image->HasActiveMask()) return false;
    TAMask& mask = Image->Mask;
    mask.EnsureBounds();
    SelRectSet(rect, mask.Bounds.Left, mask.Bounds.Right, mask.Bounds.Top, mask.Bounds.Bottom);
    return true;
}

// Gives the rectangle as fractions of the image size, which must not be zero. The ends are
// inclusive, hence the + 1: in an image 100 wide, columns 20 to 39 give left 0.2 and width 0.2.
// With mirrorX they become columns 60 to 79 and left 0.6.
bool TAstroDocument::GetSelectionFractions(bool mirrorX, bool mirrorY, double& left, double& top,
                                           double& width, double& height) const
{
    TSelRect rect;
    const bool selected = GetSelectionRect(rect);
    const int32_t w = Width();
    const int32_t h = Height();
    if (mirrorX) SelRectSet(rect, w - rect.X2 - 1, w - rect.X1 - 1, rect.Y1, rect.Y2);
    if (mirrorY) SelRectSet(rect, rect.X1, rect.X2, h - rect.Y2 - 1, h - rect.Y1 - 1);
    left = static_cast<double>(rect.X1) / w;
    top = static_cast<double>(rect.Y1) / h;
    width = static_cast<double>(rect.X2 - rect.X1 + 1) / w;
    height = static_cast<double>(rect.Y2 - rect.Y1 + 1) / h;
    return selected;
}

TSelRect TAstroDocument::GetLineSelection() const
{
    if (SelectionKind != 2) return GetImageRect();
    TSelRect line;
    // Passing Y2 before Y1 undoes the crossing, so (X1, Y1) is end A and (X2, Y2) is end B. The
    // result is not normalized, because the direction of the line matters.
    SelRectSet(line, SelLine.X1, SelLine.X2, SelLine.Y2, SelLine.Y1);
    return line;
}

// --- Points ---

void TAstroDocument::SelectPoint(int32_t x, int32_t y)
{
    Points.AddPixelStar(x, y, kPointAperture, kPointGap, kPointRing, 0.0);
    SavePoints();
    // Counted after the point was added: the first sets P1 and the image size, the second sets P2,
    // and later ones do not reach the options.
    if (Points.Count() == 1) {
        SetPickedPoint(0, x, y);
        SetPickedSize(Width(), Height());
    } else if (Points.Count() == 2) {
        SetPickedPoint(1, x, y);
    }
    PointsChanged = true;
}

void TAstroDocument::SelectPointAt(int32_t x, int32_t y)
{
    // The kind is reset first so that the status text describes the point, and the old points go
    // so that it is the single one.
    SetSelectionKind(0);
    ClearPoints();
    SelectPoint(x, y);
    if (MainForm != nullptr) MainForm->ShowStatusMessage(SelectionText(), 1, false, kStatusMs);
    RedrawView();
}

bool TAstroDocument::RemovePointNear(int32_t x, int32_t y, int32_t tolerance)
{
    const bool removed = Points.DeleteNear(x, y, tolerance);
    if (removed) {
        // Saved after the deletion, so RestorePoints does not bring this point back.
        // RemovePointsInRect saves before it deletes, so there the points can be restored.
        SavePoints();
        SetPickedSize(0, 0);
    }
    PointsChanged = true;
    return removed;
}

void TAstroDocument::RemovePointsInRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool clearWhenNone)
{
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // An empty list is not saved, which keeps an earlier saved list available.
    if (Points.Count() > 0) SavePoints();
    // A rectangle that catches no point clears the whole list if clearWhenNone is set.
    if (Points.DeleteInsideRect(x1, x2, y1, y2) == 0 && clearWhenNone) Points.Clear();
    PointsChanged = true;
    SetPickedSize(0, 0);
}

// Does not touch the saved list, so RestorePoints can still bring back the points saved last.
void TAstroDocument::ClearPoints()
{
    Points.Clear();
    PointsChanged = true;
    SetPickedSize(0, 0);
}

void TAstroDocument::SavePoints() const
{
    Points.CopyTo(PointStore());
}

void TAstroDocument::RestorePoints()
{
    const std::unique_ptr<TStarList>& store = AstroDocUnit().PointStore;
    if (!store) return;
    store->CopyTo(Points);
    PointsChanged = true;
}

// A single star counts only while no point is picked.
bool TAstroDocument::HasSinglePoint() const
{
    return Points.Count() == 1 || (Points.Count() == 0 && Stars.Count() == 1);
}

bool TAstroDocument::GetPointPosition(int32_t n, double& x, double& y) const
{
    x = 0.0;
    y = 0.0;
    const TStarItem* item = PointsOrStars().GetItem(n);
    if (item == nullptr) return false;
    // Xc and Yc are used when both are above 0; otherwise the whole-pixel X and Y stand in.
    if (item->Xc > 0.0f && item->Yc > 0.0f) {
        x = item->Xc;
        y = item->Yc;
    } else {
        x = item->X;
        y = item->Y;
    }
    return true;
}

bool TAstroDocument::GetPointPixel(int32_t n, int32_t& x, int32_t& y) const
{
    double fx = 0.0;
    double fy = 0.0;
    const bool found = GetPointPosition(n, fx, fy);
    x = RoundClamped(fx);
    y = RoundClamped(fy);
    return found;
}

bool TAstroDocument::GetTwoPoints(TPoint& a, TPoint& b) const
{
    // If the first point cannot be read, b is not written.
    if (PointCount() == 2) return GetPointPixel(0, a.x, a.y) && GetPointPixel(1, b.x, b.y);
    // One picked point and one star also make a pair: the point becomes a, the peak of the star
    // becomes b.
    if (Points.Count() == 1 && Stars.Count() == 1)
        return GetPointPixel(0, a.x, a.y) && Stars.GetPeakPosition(0, b.x, b.y);
    return false;
}

bool TAstroDocument::GetPointAndTime(double& jd, double& x, double& y) const
{
    // The time is read first, so jd is set even when there is not exactly one point; x and y are
    // then left untouched.
    if (!GetObservationTime(jd) || PointCount() != 1) return false;
    return GetPointPosition(0, x, y);
}

// --- Mask editing ---

void TAstroDocument::FinishMaskEdit()
{
    TAMask& mask = Image->Mask;
    mask.UpdateBounds();
    mask.MarkChanged();
    UpdateDisplay();
}

void TAstroDocument::MaskFromPolygon(const TPoint* points, int32_t count)
{
    TAMask& mask = Image->Mask;
    const uint8_t combine = GlobalOptions.MaskCombine;
    mask.Allocate();
    mask.SaveToUndo();
    // The undo copy above must come before this fill, which wipes the state an intersect
    // multiplies back in.
    if (ClearsFirst(combine)) mask.Fill(0);
    mask.FillPolygon(points, count, ShapeValue(combine));
    if (combine == kCombineIntersect) mask.MultiplyMask(MaskUndo());
    FinishMaskEdit();
}

void TAstroDocument::MaskFromBitmap(const vcl::TBitmap& bitmap)
{
    TAMask& mask = Image->Mask;
    const uint8_t combine = GlobalOptions.MaskCombine;
    mask.Allocate();
    mask.SaveToUndo();
    if (ClearsFirst(combine)) mask.Fill(0);
    mask.SetFromBitmapMarks(bitmap, ShapeValue(combine));
    if (combine == kCombineIntersect) mask.MultiplyMask(MaskUndo());
    FinishMaskEdit();
}

// Selects the pixels whose value or colour lies within tolerance of the one at (column, row).
// Matches are first marked kSelected, a working value that is turned into kFull or 0 before the
// masks are combined.
void TAstroDocument::MaskByValueAt(int32_t column, int32_t row, double tolerance, bool connected)
{
    TAMask& mask = Image->Mask;
    mask.Allocate();
    mask.SaveToUndo();
    const float tol = static_cast<float>(tolerance);
    if (Image->IsColor()) {
        const TAImage::TRgb c = Image->GetRGB(column, row);
        mask.SelectByColor(*Image->Red, *Image->Main, *Image->Blue, c.R, c.G, c.B, tol, TAMask::kSelected);
    } else {
        mask.SelectByValue(*Image->Main, Image->GetPixel(column, row), tol, TAMask::kSelected);
    }
    // The flood fill turns the region joined to the seed into kFull. What is still kSelected
    // afterwards matched but is not joined to it, and goes to 0.
    if (connected) {
        // Only a seed that was itself picked grows a region.
        if (mask.GetValue(column, row) == TAMask::kSelected) mask.FloodFill(column, row, TAMask::kFull);
        mask.ReplaceValue(TAMask::kSelected, 0);
    } else {
        mask.ReplaceValue(TAMask::kSelected, TAMask::kFull);
    }
    // The selection is worked out in the mask itself, so the earlier mask can be combined from the
    // undo copy only now. Replace needs nothing more.
    switch (GlobalOptions.MaskCombine) {
    case kCombineAdd:
        mask.AddMask(MaskUndo());
        break;
    case kCombineSubtract:
        mask.SubtractMask(MaskUndo());
        break;
    case kCombineIntersect:
        mask.MultiplyMask(MaskUndo());
        break;
    default:
        break;
    }
    FinishMaskEdit();
}

// Frees the mask instead of filling it with zeros, because no mask stands for the whole image. It
// takes no undo copy and does not update the display.
void TAstroDocument::ClearMask()
{
    TAMask& mask = Image->Mask;
    if (!mask.IsAllocated()) return;
    mask.FreeData();
    mask.MarkChanged();
}

void TAstroDocument::ShiftMask(int32_t dx, int32_t dy)
{
    TAMask& mask = Image->Mask;
    mask.SaveToUndo();
    mask.Shift(dx, dy);
    FinishMaskEdit();
}

} // namespace ov
