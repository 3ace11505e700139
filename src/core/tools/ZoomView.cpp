/*
 * Shows a piece of the document's image enlarged by a whole factor, with a pointer drawn over it
 * and a line of measurements. Refresh runs the steps in a fixed order: size the buffers, copy the
 * area into Cut, find its range, set its levels, measure, and draw into View. CutLeft and
 * CutBottom tie image coordinates to both buffers, so they must be settled before measuring or
 * drawing. HandleKey changes the position, the zoom or the document and leaves it to the caller to
 * refresh, as its result says.
 */
#include "tools/ZoomView.h"

#include "base/options/TOVOptions.h"
#include "base/stars/StarMeasurement.h"
#include "base/stars/TStarItem.h"
#include "documents/IMainChild.h"
#include "documents/drawing/Img32Shapes.h"
#include "documents/uAstroDoc.h"
#include "ui/ScreenScale.h"
#include "vcl/Format.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

constexpr int32_t kZoomMaxCutSide = 2048;
constexpr int32_t kZoomMinCutSide = 4;
constexpr int32_t kZoomDragPixelsPerStep = 16;
constexpr int32_t kZoomStarDeleteTolerance = 2;
constexpr int32_t kZoomCentroidRadius = 5;

int32_t ZoomCutSide(int32_t pixels, int32_t zoom)
{
    // Rounds up so that the enlarged cut-out covers the picture: 100 pixels at zoom 16 take 7
    // image pixels, 112 on the screen. A picture without any height left ends at the minimum side.
    const int32_t side = pixels <= 0 ? 0 : (pixels + zoom - 1) / zoom;
    return std::clamp(side, kZoomMinCutSide, kZoomMaxCutSide);
}

// The levels an equalising or min-max choice gives the cut-out.
int32_t ZoomVisualizationCurve(TZoomVisualization v)
{
    switch (v) {
    case TZoomVisualization::Equalized:
        return 1000;
    case TZoomVisualization::Equalized50:
        return 1003;
    case TZoomVisualization::GaussEqualized:
        return 1001;
    case TZoomVisualization::GaussEqualized50:
        return 1004;
    default:
        return 0;
    }
}

} // namespace

// The number, counted from 1, of the largest factor not above the given one; this relies on the
// table rising. A factor between two entries takes the lower, one below them all the first.
int32_t ZoomStep(int32_t factor)
{
    int32_t step = 1;
    for (int32_t i = 0; i < static_cast<int32_t>(kZoomFactors.size()); ++i)
        if (kZoomFactors[static_cast<size_t>(i)] <= factor) step = i + 1;
    return step;
}

int32_t ZoomStepped(int32_t factor, bool in)
{
    // At either end of the table the step stays where it is. Steps count from 1 and the table from
    // 0, hence the 1 taken off below.
    const int32_t step = std::clamp(ZoomStep(factor) + (in ? 1 : -1), 1, kZoomSteps);
    return kZoomFactors[static_cast<size_t>(step - 1)];
}

int32_t ZoomDragged(int32_t startStep, int32_t dy)
{
    // Dragging up zooms in. The division cuts towards zero, so less than 16 pixels either way
    // keeps the starting step, and 40 pixels up add two.
    const int32_t step = std::clamp(startStep - dy / kZoomDragPixelsPerStep, 1, kZoomSteps);
    return kZoomFactors[static_cast<size_t>(step - 1)];
}

TZoomButtons ZoomButtonsShown(int32_t width)
{
    // Both limits grow with the screen's resolution. At widths between them just the second button
    // shows.
    return {width > ScaleByDpi(300), width > ScaleByDpi(280)};
}

// X0 and Y0 are the corner of the enlarged image pixel, a square of Zoom x Zoom in the view, and
// the shapes are laid out around that square.
void DrawZoomCursor(TImg32& view, int32_t pointer, int32_t zoom, int32_t x0, int32_t y0, int32_t aperture,
                    int32_t gap, int32_t ring)
{
    switch (pointer) {
    case zpCross: {
        // Four arms that leave the marked pixel free. At zoom 8 they are 4 thick, in columns X0 +
        // 2 to X0 + 5, and the vertical ones run from Y0 + 14 to Y0 + 34 and from Y0 - 26 to Y0 -
        // 5.
        const int32_t t = zoom < 4 ? 2 : 4;
        const int32_t c = zoom / 2 + 1;
        for (int32_t k = 0; k < t; ++k) {
            const int32_t column = x0 + zoom / 2 - t / 4 - 1 + k;
            view.VLine(column, y0 + c + zoom + 1, y0 + 3 * zoom + 10, kZoomCursorColor);
            view.VLine(column, y0 - 2 * zoom - 10, y0 - c, kZoomCursorColor);
            const int32_t row = y0 + zoom / 2 - t / 4 + k;
            view.HLine(x0 + zoom + c, x0 + 3 * zoom + 10, row, kZoomCursorColor);
            view.HLine(x0 - 2 * zoom - 10, x0 - c - 1, row, kZoomCursorColor);
        }
        break;
    }
    case zpDot:
        // Too small for a frame with an open middle, so the whole square is filled.
        if (zoom < 8) {
            view.FillRect(x0, y0, x0 + zoom - 1, y0 + zoom - 1, kZoomCursorColor);
            break;
        }
        // Draws a frame that leaves the pixel's colour visible inside: at zoom 16 f is 2, and
        // offsets -1 to 2 and 14 to 17 are painted on each axis.
        for (int32_t i = -1, f = zoom / 8; i <= zoom + 1; ++i)
            for (int32_t j = -1; j <= zoom + 1; ++j)
                if (j <= f || j >= zoom - f || i <= f || i >= zoom - f)
                    view.SetPixel(x0 + j, y0 + i, kZoomCursorColor);
        break;
    case zpCircle:
    case zpAnnulus: {
        constexpr float kRingOpacity = 0.8f;
        const int32_t cx = x0 + zoom / 2, cy = y0 + zoom / 2;
        const auto ringAt = [&](int32_t radius, int32_t width) {
            InitEllipseShape(cx - radius, cy - radius, cx + radius, cy + radius, kZoomRingColor, width, true)
                .Draw(view, kRingOpacity);
        };
        // The radii are in view pixels, from an aperture given as a diameter in image pixels. Zoom
        // 8, aperture 5, gap 1 and ring 3 give a radius of 28 here and 60 for the outer ring.
        ringAt(aperture * zoom / 2 + zoom * gap, zoom * gap);
        if (pointer == zpAnnulus) ringAt((2 * gap + aperture + 2 * ring) * zoom / 2 + zoom, zoom);
        break;
    }
    default:
        break;
    }
}

std::string ZoomAreaReadout(double minimum, double maximum, double background, double mean, double deviation)
{
    // The range is formatted first so that it can be padded as one piece: up to 15 characters the
    // values after it keep their column, and a longer range pushes them right.
    const std::string range = vcl::Format("%.7g : %.7g", {minimum, maximum});
    return vcl::Format("%-15s B = %.6g  M = %.6g  D = %.6g", {range, background, mean, deviation});
}

std::string ZoomStarReadout(double netFlux, bool photometry, double magnitude, double sum, double background,
                            bool realValued)
{
    // Images of whole numbers show whole fluxes and backgrounds. The magnitude isn't rounded, and
    // the caller worked it out from the unrounded flux.
    if (!realValued) {
        netFlux = std::nearbyint(netFlux);
        sum = std::nearbyint(sum);
        background = std::nearbyint(background);
    }
    std::string text = vcl::Format("V = %.6g", {netFlux});
    if (photometry) text += vcl::Format("  Mag = %.5g", {magnitude});
    return text + vcl::Format("   S = %.6g  B = %.6g", {sum, background});
}

TZoomView::TZoomView(int32_t zoom, int32_t pointer, int32_t aperture, int32_t gap, int32_t ring)
    : Zoom(zoom), PointerKind(pointer), Aperture(aperture), Gap(gap), Ring(ring)
{
    View.SetSize(32, 32);
}

void TZoomView::Refresh(TAstroDocument* document, int32_t x, int32_t y, int32_t pictureWidth,
                        int32_t pictureHeight)
{
    CutToSize(document, pictureWidth, pictureHeight);
    // HandleKey sets Busy while Return changes the document. A refresh that arrives meanwhile
    // adjusts the buffers' sizes and stops before it reads or measures the image.
    if (Busy) return;
    if (document != nullptr) {
        TakeArea(*document, x, y);
    } else {
        Cut.Fill(0.0f);
        Cut.SetLevels(-1.0f, 5.0f, 0);
    }
    // Must come after the area is copied and before the levels are chosen: the visualization and
    // the readout both use this minimum and maximum.
    Cut.UpdateMinMax();
    if (document != nullptr) ApplyVisualization();
    MeasureReadout(document);
    if (document == nullptr) {
        // Without a document the pointer sits in the middle of the blank cut-out.
        PosX = CutLeft + CutWidth / 2;
        PosY = CutBottom + CutHeight / 2;
    }
    Render();
}

// Where the picture's top goes relative to the panel: zero or negative, so that the part by which
// the rounded-up picture is too high falls off at the top and its bottom edge fits. With 100
// pixels above the status line and zoom 16 the picture is 112 high and starts at -12.
int32_t TZoomView::PaintTop(int32_t pictureHeight) const
{
    // C's remainder of a negative height is negative as Delphi's mod is.
    return ((pictureHeight - kZoomStatusHeight - 1) % Zoom) - Zoom + 1;
}

void TZoomView::TakePalette(const TAstroDocument& document)
{
    if (!OwnPalette) document.Image->Visu.AssignPaletteTo(Cut.Visu);
}

void TZoomView::CutToSize(const TAstroDocument* document, int32_t pictureWidth, int32_t pictureHeight)
{
    CutWidth = ZoomCutSide(pictureWidth, Zoom);
    CutHeight = ZoomCutSide(pictureHeight - kZoomStatusHeight, Zoom);
    // Without a document the cut-out keeps its present kind, so closing a colour image doesn't by
    // itself cause a resize.
    const bool color = document != nullptr ? document->Image->IsColor() : Cut.IsColor();
    // View is compared as well as Cut, since another zoom can need the same cut-out side but a
    // different enlarged size.
    if (CutWidth == Cut.Width() && CutHeight == Cut.Height() && color == Cut.IsColor() &&
        View.Width == CutWidth * Zoom && View.Height == CutHeight * Zoom)
        return;
    CutBitmap.SetSize(CutWidth, CutHeight);
    View.SetSize(CutWidth * Zoom, CutHeight * Zoom);
    Cut.Resize(CutWidth, CutHeight, color);
}

void TZoomView::TakeArea(const TAstroDocument& document, int32_t x, int32_t y)
{
    const TAImage& image = *document.Image;
    const int32_t w = image.Width(), h = image.Height();
    // Needs an image of at least one pixel each way; otherwise the upper limit would lie below the
    // lower one.
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    // The first area taken from a document ignores the position asked for and goes to the image's
    // middle.
    if (TakeCentre) {
        TakeCentre = false;
        x = w / 2;
        y = h / 2;
    }
    // The position follows the request up to the image's edge while the area stops earlier, so the
    // pointer leaves the middle there: in an image 1000 wide with a cut-out of 50, X = 990 puts
    // the area at 950 and the pointer in its column 40.
    PosX = x;
    PosY = y;
    // The upper bound first: an image smaller than the cut-out starts at 0.
    CutLeft = std::max(std::min(x - (CutWidth - 1) / 2, w - CutWidth), 0);
    CutBottom = std::max(std::min(y - (CutHeight - 1) / 2, h - CutHeight), 0);
    image.CopyInfoTo(Cut, false, false, false);
    image.CopyRegionTo(Cut, CutLeft, CutBottom, false);
}

void TZoomView::ApplyVisualization()
{
    const float lo = Cut.Minimum, hi = Cut.Maximum;
    switch (Visualization) {
    case TZoomVisualization::Image:
        break;
    case TZoomVisualization::UserDefined:
        // Mode 1 takes the user's limits as pixel values, modes 2 and 3 as percentiles; with any
        // other mode the levels stay as they are.
        if (UserMode == 1)
            Cut.SetLevels(static_cast<float>(UserLow), static_cast<float>(UserHigh), UserKind);
        else if (UserMode == 2 || UserMode == 3)
            Cut.SetLevelsByPercentile(UserLow, UserHigh, UserKind, UserMode == 3 ? 1 : 0);
        break;
    default:
        Cut.SetLevels(lo, hi, ZoomVisualizationCurve(Visualization));
        break;
    }
}

// Cross and dot describe the whole cut-out; circle and annulus measure a star at the position, on
// the document's image and not on the cut-out, so an aperture larger than the area still counts in
// full.
void TZoomView::MeasureReadout(const TAstroDocument* document)
{
    if (document == nullptr || (PointerKind != zpCircle && PointerKind != zpAnnulus)) {
        const TBWImage::TSumStdDev s = Cut.SumAndStdDev();
        // Stored here because a remembered estimate is returned without touching Cut.
        Cut.Background = AreaBackground(document, s);
        const double count = static_cast<double>(Cut.Width()) * Cut.Height();
        Readout = ZoomAreaReadout(Cut.Minimum, Cut.Maximum, Cut.Background, s.Sum / count, s.StdDev);
        return;
    }
    const bool annulus = PointerKind == zpAnnulus;
    TStarItem star;
    // The annulus takes its background from its own ring, so none is given. The circle has no ring
    // and uses FixedBackground, which the End and B keys set.
    star.Init(PosX, PosY, Aperture, annulus ? Gap : 1, annulus ? Ring : 0,
              annulus ? kStarNotGiven : FixedBackground);
    const TStarOptions& options = GlobalOptions.Stars;
    document->Image->CalcStar(star, annulus, options.IterativeBkg, false, false,
                              GlobalOptions.NoiseVariance(), options.SNGain);
    const double magnitude = document->UsePhotometry() ? document->Image->FluxToMagnitude(star.Flux) : 0.0;
    Readout = ZoomStarReadout(star.Flux, document->UsePhotometry(), magnitude, star.GrossSum, star.Background,
                              document->IsRealValued());
    // Limited before the conversion, since a double beyond the range of int32_t has no defined
    // result. The C key starts its search here, and the values last until the next star
    // measurement.
    CentroidX = static_cast<int32_t>(std::nearbyint(std::clamp<double>(star.Xc, -1e9, 1e9)));
    CentroidY = static_cast<int32_t>(std::nearbyint(std::clamp<double>(star.Yc, -1e9, 1e9)));
}

// Compares what identifies an area, not the stored estimate. The statistics are compared exactly:
// the same pixels give the same sums, and a NaN among them makes the match fail, so the estimate
// is taken afresh. An entry not yet filled matches nothing.
bool TZoomView::TAreaBackground::Describes(const TAreaBackground& other) const
{
    return Valid && Serial == other.Serial && Left == other.Left && Bottom == other.Bottom &&
           Width == other.Width && Height == other.Height && Color == other.Color &&
           Minimum == other.Minimum && Maximum == other.Maximum && Sum == other.Sum && StdDev == other.StdDev;
}

// The estimate sorts thousands of samples per plane, most of a refresh's
// time: it is taken again only when the area or its pixels changed.
float TZoomView::AreaBackground(const TAstroDocument* document, const TBWImage::TSumStdDev& statistics)
{
    TAreaBackground area;
    area.Serial = document != nullptr ? document->Image->Serial : 0;
    area.Left = CutLeft;
    area.Bottom = CutBottom;
    area.Width = Cut.Width();
    area.Height = Cut.Height();
    area.Color = Cut.IsColor();
    area.Minimum = Cut.Minimum;
    area.Maximum = Cut.Maximum;
    area.Sum = statistics.Sum;
    area.StdDev = statistics.StdDev;
    if (background_.Describes(area)) return background_.Background;
    Cut.UpdateBackground();
    ++backgroundEstimates_;
    area.Background = Cut.Background;
    area.Valid = true;
    // Just the latest area is remembered, so moving away and back takes the estimate again.
    background_ = area;
    return area.Background;
}

void TZoomView::Render()
{
    // One bitmap pixel for each image pixel; the enlargement below repeats them without blending.
    Cut.DrawBitmap32(CutBitmap);
    for (int32_t i = 0; i < View.Height; ++i) {
        uint32_t* target = View.PixelPtr(0, i);
        // The rows of one cut-out row are alike: widen it once, copy it after.
        if (i % Zoom != 0) {
            std::copy_n(View.PixelPtr(0, i - 1), View.Width, target);
            continue;
        }
        // View's row 0 holds the lowest row of the cut-out. At zoom 8 row 16 is widened from
        // cut-out row 2, and rows 17 to 23 copy it.
        const auto* source = reinterpret_cast<const uint32_t*>(CutBitmap.RowFromBottom(i / Zoom));
        for (int32_t j = 0; j < CutWidth; ++j)
            std::fill_n(target + static_cast<ptrdiff_t>(j) * Zoom, Zoom, source[j]);
    }
    // Drawn last, because the rows above overwrite the whole view. Position 130 with the area
    // starting at 100 and zoom 8 lies at 240.
    DrawZoomCursor(View, PointerKind, Zoom, (PosX - CutLeft) * Zoom, (PosY - CutBottom) * Zoom, Aperture, Gap,
                   Ring);
}

TZoomView::TKeyResult TZoomView::HandleKey(TAstroDocument* document, int32_t key, vcl::TShiftState shift)
{
    if (key == vcl::VK_APPS) return krPopup;
    if (key == vcl::VK_ESCAPE) return krRollUp;
    const bool shifted = shift.Contains(vcl::ssShift);
    // Copying works on the cut-out and so needs no document; C without Shift goes on to the star
    // search below.
    if (key == 'C' && shifted) return krCopyCut;
    if (document == nullptr) return krNone;
    const int32_t step = shifted ? 4 : 1;
    TKeyResult result = krHandled;
    switch (key) {
    case vcl::VK_RETURN:
        // Held until the redraw is over, so that a refresh set off by these calls doesn't measure
        // a document in the middle of a change.
        Busy = true;
        if (PointerKind == zpCircle) {
            document->AddStarWithValue(PosX, PosY, Aperture, FixedBackground, !shifted);
        } else if (PointerKind == zpAnnulus) {
            document->MeasureAndAddStar(PosX, PosY, Aperture, Gap, Ring, kStarNotGiven, !shifted, false);
        } else if (PointerKind == zpCross) {
            // With the cross Return switches a star on or off: one within 2 pixels is deleted,
            // otherwise a new one is added. The dot adds nothing.
            if (!document->Stars.DeleteNear(PosX, PosY, kZoomStarDeleteTolerance))
                document->AddStarAt(PosX, PosY);
        }
        document->RedrawView();
        Busy = false;
        break;
    case vcl::VK_SPACE:
        document->SelectPointAt(PosX, PosY);
        break;
    case vcl::VK_PRIOR:
    case vcl::VK_NEXT:
        document->StepDisplayRange(key, shift);
        break;
    case vcl::VK_END:
    case 'B':
        if (PointerKind == zpCircle) {
            double background = 0, spread = 0;
            RingBackground(*document->Image, PosX, PosY, Aperture, Gap, 0, GlobalOptions.Stars.IterativeBkg,
                           background, spread);
            // Images of whole numbers keep the background to a tenth: 1234.56 becomes 1234.6.
            if (!document->IsRealValued()) background = std::nearbyint(background * 10) / 10;
            FixedBackground = static_cast<float>(background);
            result = krRefresh;
        }
        break;
    case vcl::VK_LEFT:
        // The position isn't limited here; TakeArea limits the coordinates handed to it at the
        // next refresh.
        PosX -= step;
        result = krRefresh;
        break;
    case vcl::VK_RIGHT:
        PosX += step;
        result = krRefresh;
        break;
    case vcl::VK_UP:
        // Up adds, as image rows count from the bottom.
        PosY += step;
        result = krRefresh;
        break;
    case vcl::VK_DOWN:
        PosY -= step;
        result = krRefresh;
        break;
    case 'C': {
        TPoint found{};
        // Searches around the last measured centroid, not the pointer, and the position stays put
        // when no star is found.
        if (document->DetectStarAt(CentroidX, CentroidY, kZoomCentroidRadius, found)) {
            PosX = found.x;
            PosY = found.y;
            result = krRefresh;
        }
        break;
    }
    case vcl::VK_ADD:
    case vcl::VK_OEM_PLUS:
    case vcl::VK_SUBTRACT:
    case vcl::VK_OEM_MINUS:
        Zoom = ZoomStepped(Zoom, key == vcl::VK_ADD || key == vcl::VK_OEM_PLUS);
        // Returned even when the zoom was already at its end and the factor didn't change.
        result = krZoomed;
        break;
    default:
        result = krNone;
        break;
    }
    // The image window's cursor line follows every key of this group.
    if (document->View != nullptr) document->View->ShowCursorInfo(PosX, PosY, false, 0);
    return result;
}

} // namespace ov
