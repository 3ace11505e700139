// The marks the image window draws over its image at every paint: picked
// points, selections, the pixel grid and the star marks; and the short-lived
// marks (a highlight cross, the atlas cursor).

#include "base/Colors.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "base/stars/TStarItem.h"
#include "dialogs/RemGradientEngine.h"
#include "dialogs/StarDialogs.h"
#include "documents/drawing/LibBitmapCanvas.h"
#include "documents/drawing/TPolyDrawer.h"
#include "documents/uAstroDoc.h"
#include "documents/view/ChildOverlays.h"
#include "documents/view/ImaPanel.h"
#include "documents/view/fChild.h"
#include "vcl/TCanvas.h"
#include "vcl/TPaintBox.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

// Colours are in the VCL's blue-green-red order, so 0x0000FF is pure red and 0xFF0000 pure blue.
constexpr vcl::TColor kPointCross = 0x0000FF;
constexpr vcl::TColor kDocumentMark = 0xFF0000;
constexpr vcl::TColor kCrossHairMiddle = 0xB09040;
constexpr vcl::TColor kCrossHairOuter = 0x605020;
constexpr vcl::TColor kNavy = 0x800000;
constexpr int32_t kNegativeGreyPalette = 1;

int32_t RoundMark(double v)
{
    return static_cast<int32_t>(std::nearbyint(v));
}

// The ring of diameter D image pixels round (X, Y), K more on the right and
// bottom.
void RingAt(vcl::TCanvas& canvas, int32_t x, int32_t y, double scale, int32_t d, int32_t k)
{
    // With d = 7 and scale 2 the radius is 7; with d = 5 and scale 1 it is 2.5, which rounds to
    // the even 2.
    const int32_t r = RoundMark(scale * d * 0.5);
    canvas.Ellipse(x - r, y - r, x + r + k, y + r + k);
}

} // namespace

// Works through the marks in paint order: picked points, the document's mark, the grid, then
// rectangle, line and drag feedback, so that later ones lie over earlier ones.
void TMainChild::DrawSelectionOverlay()
{
    if (Document == nullptr) return;
    vcl::TCanvas& canvas = ImPanel->PBox->Canvas();
    const int32_t s = PointCrossHalfSize(ImPanel->GetZoom(), ImPanel->ZoomPercent());
    canvas.Pen.Style = vcl::psSolid;
    if (Document->HasSelectedPoints() && !IsGradientPointsHidden()) {
        // This mode combines the pen colour with the inverse of the pixel below, so a red cross
        // turns white over black and stays red over white.
        canvas.Pen.Mode = vcl::pmMergePenNot;
        canvas.Pen.Color = kPointCross;
        for (const TStarItem& point : Document->Points.Items()) {
            const TPoint p = ImPanel->ImageToScreen(point.X, point.Y);
            canvas.MoveTo(p.x - s, p.y);
            // LineTo leaves out its end pixel, hence the + 1: with s = 3 the arm runs from p.x - 3
            // to p.x + 3, seven pixels with the point in the middle.
            canvas.LineTo(p.x + s + 1, p.y);
            canvas.MoveTo(p.x, p.y - s);
            canvas.LineTo(p.x, p.y + s + 1);
        }
        canvas.Pen.Mode = vcl::pmCopy;
    }
    if (Document->MarkX > 0 && ImPanel->GetZoom() > 0) {
        canvas.Pen.Mode = vcl::pmMergePenNot;
        canvas.Pen.Color = kDocumentMark;
        const TPoint p =
            ImPanel->ImageToScreenF(static_cast<float>(Document->MarkX), static_cast<float>(Document->MarkY));
        canvas.MoveTo(p.x - s, p.y - s);
        canvas.LineTo(p.x + s + 1, p.y + s + 1);
        canvas.MoveTo(p.x - s, p.y + s);
        canvas.LineTo(p.x + s + 1, p.y - s - 1);
        canvas.Pen.Mode = vcl::pmCopy;
    }
    // Has to come before the return below, or the grid would vanish as soon as points are picked.
    if (GlobalOptions.ShowGrid) DrawPixelGrid();
    // Picked points hide the rectangle and the line while nothing is being dragged. During a drag
    // the code goes on, because the dragger's feedback is drawn at the end.
    if (Document->HasSelectedPoints() && !Dragger) return;
    // The cast gives null for an empty Dragger too, so without a drag this is false. While the
    // rectangle is being moved, its stored position is not drawn and the dragger's own feedback
    // shows it.
    const bool rectMove = dynamic_cast<const TDraggerRectMove*>(Dragger.get()) != nullptr;
    if (!HighlightRect.IsEmpty()) {
        ImPanel->DrawSelection(HighlightRect.X1, HighlightRect.Y1, HighlightRect.X2, HighlightRect.Y2, false,
                               false);
    } else if (Document->HasRectSelection() && !rectMove) {
        const TSelRect& r = Document->SelRect;
        ImPanel->DrawSelection(r.X1, r.Y1, r.X2, r.Y2, false, false);
    }
    if (!HighlightLine.IsEmpty()) {
        ImPanel->DrawDottedLine(HighlightLine.X1, HighlightLine.Y2, HighlightLine.X2, HighlightLine.Y1,
                                false);
    } else if (Document->HasLineSelection()) {
        const TSelRect& l = Document->SelLine;
        ImPanel->DrawDottedLine(l.X1, l.Y2, l.X2, l.Y1, false);
    }
    // A mask move draws nothing here: DrawMaskOutline reads its offset and shifts the outline
    // instead.
    if (Dragger && dynamic_cast<const TDraggerMaskMove*>(Dragger.get()) == nullptr) Dragger->DrawFeedback();
}

void TMainChild::DrawPixelGrid()
{
    vcl::TCanvas& canvas = ImPanel->PBox->Canvas();
    const TImageOptions& options = GlobalOptions.Image;
    const vcl::TColor c0 = SwapRB(static_cast<vcl::TColor>(options.GridColor));
    const vcl::TColor c1 = ColorSub(c0, 0x282828);
    const int32_t w = Document->Width();
    const int32_t h = Document->Height();
    canvas.Pen.Mode = vcl::pmCopy;
    canvas.Pen.Style = vcl::psSolid;
    const std::vector<int32_t> columns = PixelGridLines(w, options.GridX);
    for (size_t i = 0; i < columns.size(); ++i) {
        const int32_t x = columns[i];
        // The first column is the main one: drawn in the full grid colour and open for 8 image
        // pixels at the middle. With h = 100 it runs from 0 to 46 and from 54 to 100.
        if (i == 0) {
            canvas.Pen.Color = c0;
            ImPanel->DrawImageLine(x, 0, x, h / 2 - 4);
            ImPanel->DrawImageLine(x, h / 2 + 4, x, h);
            canvas.Pen.Color = options.GridX >= 6 ? ColorSub(c1, 0x080808) : c1;
        } else {
            ImPanel->DrawImageLine(x, 0, x, h);
        }
    }
    const std::vector<int32_t> rows = PixelGridLines(h, options.GridY);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int32_t y = rows[i];
        if (i == 0) {
            canvas.Pen.Color = c0;
            ImPanel->DrawImageLine(0, y, w / 2 - 4, y);
            ImPanel->DrawImageLine(w / 2 + 4, y, w, y);
            canvas.Pen.Color = options.GridY >= 6 ? ColorSub(c1, 0x080808) : c1;
        } else {
            ImPanel->DrawImageLine(0, y, w, y);
        }
    }
}

// Each star is converted to screen coordinates, skipped if out of view, and drawn either as four
// short diagonal strokes or as up to three rings. The strokes are gathered in a batch, while the
// rings go directly to the canvas.
void TMainChild::DrawStarMarks()
{
    if (Document == nullptr || !StarMarksOn_ || CompressStarsMarksHidden() || RemoveStarsMarksHidden())
        return;
    vcl::TCanvas& canvas = ImPanel->PBox->Canvas();
    canvas.Pen.Mode = vcl::pmCopy;
    canvas.Pen.Style = vcl::psSolid;
    // Ellipse fills its inside with the brush, so without a clear brush the rings would cover the
    // stars.
    canvas.Brush.Style = vcl::bsClear;
    const bool negative = Document->PaletteKind() == kNegativeGreyPalette;
    TCanvasPolyTarget target(canvas);
    TPolyDrawer batch(target);
    const TStarMarkSize size =
        StarMarkSize(std::max(Document->Width(), Document->Height()), ImPanel->GetZoom(),
                     ImPanel->ZoomPercent(), GlobalOptions.Stars.DrawRingsOnlyZoomed);
    const double scale = ImPanel->GetScale();
    for (const TStarItem& star : Document->Stars.Items()) {
        const TStarMarkColors colors =
            StarMarkColors(star, Document->PhotometryBound, Document->AstrometryBound, negative);
        const TPoint p = ImPanel->ImageToScreenF(star.Xc, star.Yc);
        if (!StarMarkVisible(p.x, p.y, ImPanel->PBoxWidth, ImPanel->PBoxHeight)) continue;
        if (colors.Mark != canvas.Pen.Color) {
            // The batch is drawn with the pen of the moment it is flushed, so strokes already
            // gathered must go out before the colour changes.
            batch.FlushAndReset();
            canvas.Pen.Color = colors.Mark;
        }
        if (!size.Rings) {
            const int32_t g = size.G;
            const int32_t t = size.T;
            batch.AddSegment(p.x - g, p.y - g, p.x - t, p.y - t);
            batch.AddSegment(p.x + g, p.y - g, p.x + t, p.y - t);
            batch.AddSegment(p.x - g, p.y + g, p.x - t, p.y + t);
            batch.AddSegment(p.x + g, p.y + g, p.x + t, p.y + t);
            continue;
        }
        batch.FlushAndReset();
        const int32_t cx = p.x - 1;
        const int32_t cy = p.y - 1;
        const int32_t a = star.Aperture;
        RingAt(canvas, cx, cy, scale, a, size.K);
        const int32_t gap = star.Gap;
        const int32_t ring = star.Ring;
        canvas.Pen.Color = colors.Ring;
        // Gap and ring lie on both sides of the centre, so they count twice in the diameter:
        // aperture 7, gap 2 and ring 3 give circles of 7, 11 and 17 image pixels.
        if (GlobalOptions.Stars.DrawR2 && gap > 0) RingAt(canvas, cx, cy, scale, a + 2 * gap, size.K);
        if (GlobalOptions.Stars.DrawR3 && ring > 0)
            RingAt(canvas, cx, cy, scale, a + 2 * gap + 2 * ring, size.K);
        canvas.Pen.Color = colors.Mark;
    }
    batch.FlushAndReset();
    canvas.Brush.Style = vcl::bsSolid;
}

void TMainChild::DrawMark(int32_t x, int32_t y, bool centred, bool edgeOnly)
{
    if (Document == nullptr) return;
    if (centred) {
        // Scroll first, convert afterwards: the screen position of the point depends on where the
        // view stands.
        ScrollTo(x, y, edgeOnly);
        Document->Image->ClampToMargin(x, y, 1, 1);
    }
    vcl::TCanvas& canvas = ImPanel->PBox->Canvas();
    const TPoint p = ImPanel->ImageToScreen(x, y);
    canvas.Pen.Mode = vcl::pmCopy;
    if (centred) {
        const int32_t percent = ImPanel->GetZoomPercent();
        // The opening round the point grows with the zoom: 10 screen pixels up to 100 %, 20 at 300
        // %, 25 at 400 %.
        const int32_t r = percent <= 100 ? 10 : (percent + 100) * 10 / 200;
        // The longer side of the panel, so that the arms reach the edges wherever the point lies
        // in it.
        const int32_t e = std::max(ImPanel->width(), ImPanel->height());
        canvas.Pen.Style = vcl::psSolid;
        for (int32_t o = -1; o <= 1; ++o) {
            canvas.Pen.Color = o == 0 ? kCrossHairMiddle : kCrossHairOuter;
            canvas.Polyline({{p.x - e, p.y + o}, {p.x - r, p.y + o}});
            canvas.Polyline({{p.x + r, p.y + o}, {p.x + e, p.y + o}});
            canvas.Polyline({{p.x + o, p.y - e}, {p.x + o, p.y - r}});
            canvas.Polyline({{p.x + o, p.y + r}, {p.x + o, p.y + e}});
        }
    } else {
        canvas.Pen.Style = vcl::psDot;
        canvas.Pen.Color = 0xFFFFFF;
        canvas.Brush.Color = kNavy;
        canvas.Brush.Style = vcl::bsSolid;
        canvas.Polyline({{p.x - 40, p.y}, {p.x - 10, p.y}});
        canvas.Polyline({{p.x + 10, p.y}, {p.x + 40, p.y}});
        canvas.Polyline({{p.x, p.y - 40}, {p.x, p.y - 10}});
        canvas.Polyline({{p.x, p.y + 10}, {p.x, p.y + 40}});
        canvas.Pen.Style = vcl::psSolid;
    }
    ImPanel->PBox->update();
    MarkShown_ = true;
}

void TMainChild::ShowSkyCursor(double ra, double dec)
{
    double x = 0.0, y = 0.0;
    if (Document == nullptr || !isVisible() || !Document->UseAstrometry() ||
        !Document->Image->SkyToPixelDeg(ra, dec, x, y)) {
        ClearSkyCursor();
        return;
    }
    // The old marker goes before the new position is stored, since ClearSkyCursor needs the old
    // one.
    ClearSkyCursor();
    const TPoint p = ImPanel->ImageToScreenF(static_cast<float>(x), static_cast<float>(y));
    // Points on or beyond the border get no marker. This also keeps a stored SkyCursorX above
    // zero, which ClearSkyCursor relies on.
    if (p.x <= 0 || p.y <= 0 || p.x >= ImPanel->PBoxWidth - 1 || p.y >= ImPanel->PBoxHeight - 1) return;
    CanvasXMarker(ImPanel->PBox->Canvas(), p.x, p.y, 5);
    ImPanel->PBox->update();
    SkyCursorX = p.x;
    SkyCursorY = p.y;
}

// Draws the same marker at the same place a second time to take it off, so position and size must
// match those in ShowSkyCursor. SkyCursorX at 0 means no marker is up; a second call then does
// nothing, where it would otherwise draw the marker anew.
void TMainChild::ClearSkyCursor()
{
    if (SkyCursorX <= 0) return;
    CanvasXMarker(ImPanel->PBox->Canvas(), SkyCursorX, SkyCursorY, 5);
    ImPanel->PBox->update();
    SkyCursorX = 0;
}

} // namespace ov
