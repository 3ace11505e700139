// The compass, scale bar and equatorial grid the image window draws over a
// solved image.

#include "base/Colors.h"
#include "base/SexagesimalTexts.h"
#include "base/image/SkyMarks.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "documents/drawing/LibBitmapCanvas.h"
#include "documents/drawing/TImg32.h"
#include "documents/uAstroDoc.h"
#include "documents/view/ChildOverlays.h"
#include "documents/view/ImaPanel.h"
#include "documents/view/fChild.h"
#include "ui/ScreenScale.h"
#include "vcl/TBitmap.h"
#include "vcl/TCanvas.h"
#include "vcl/TPaintBox.h"

#include <QImage>
#include <algorithm>
#include <cmath>

#include <memory>

namespace ov {

namespace {

// Draws orientation marks over a solved image, either live on the window's panel or into a bitmap
// that is to be saved. Both entry points end in one routine, which takes a null surface as the
// sign for the screen and a TImg32 surface as the sign for a bitmap. That routine fixes sizes and
// origin first, then draws the arms, letters, scale bar and grid, each step leaning on the colour,
// font size and insets worked out before it. Image rows count upward and canvas rows downward, so
// several steps flip y.
constexpr vcl::TColor kSunDot = 0x10B0D0;
constexpr double kDegreesPerRadian = 57.29577951308232;

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int32_t RoundMarks(double v)
{
    return static_cast<int32_t>(std::nearbyint(v));
}

struct TDirection
{
    double Cos = 0.0;
    double Sin = 0.0;
};

// The angle is in radians. A length below 1 shortens both components, which is how the sun's arm
// gets 0.7 of the reach of the others when the origin is placed.
TDirection DirectionOf(double angle, double length = 1.0)
{
    return {std::cos(angle) * length, std::sin(angle) * length};
}

void LineOn(vcl::TCanvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
}

} // namespace

void TMainChild::DrawMarksOnPanel()
{
    // A window that is the current blink partner draws no marks of its own.
    if (Document == nullptr || GlobalOptions.BlinkPartner == this) return;
    // The null surface selects the screen path: plain canvas lines, and a grid limited to the
    // visible part of the image.
    DrawMarksOn(ImPanel->PBox->Canvas(), nullptr, ImPanel->PBoxWidth, ImPanel->PBoxHeight,
                ImPanel->ZoomPercent());
}

void TMainChild::DrawMarks(vcl::TBitmap& bitmap, double zoomPercent)
{
    // The QImage below lays 32-bit words over the rows, so a bitmap of another pixel format is
    // left unmarked.
    if (Document == nullptr || bitmap.PixelFormat() != vcl::TPixelFormat::pf32bit) return;
    // The canvas draws straight into the bitmap's rows (top-down words).
    QImage image(bitmap.ScanLine(0), bitmap.Width(), bitmap.Height(), bitmap.BytesPerRow(),
                 QImage::Format_RGB32);
    vcl::TCanvas canvas(image);
    // Canvas and surface work on the same bitmap, the canvas for text and plain lines, the surface
    // for the arrows and grid lines. The bitmap must outlive both.
    TImg32 surface(true);
    surface.AttachBitmap(bitmap);
    DrawMarksOn(canvas, &surface, bitmap.Width(), bitmap.Height(), zoomPercent);
}

void TMainChild::DrawMarksOn(vcl::TCanvas& canvas, TImg32* surface, int32_t width, int32_t height,
                             double zoomPercent)
{
    // Document is used without a null test here, as both callers have made it.
    if (!Document->UseAstrometry()) return;
    const TAImage& image = *Document->Image;
    const TImageOptions& options = GlobalOptions.Image;
    const bool intoBitmap = surface != nullptr;
    const vcl::TColor brush = canvas.Brush.Color;
    // Saved marks of a cropped frame sit in the frame's corner.
    const bool crop = intoBitmap && Document->CropMarks && Document->HasRectSelection();
    const TSelRect& sel = Document->SelRect;

    // Directions.
    double north = 0.0, east = 0.0;
    image.NorthEastAngles(north, east);
    const TDirection n = DirectionOf(north);
    const TDirection e = DirectionOf(east);
    double jd = 0.0;
    const bool sun = options.SunMarker && image.ObservationJD(jd);
    // Without a sun the direction falls on the north arm at 0.7 of its length, because y is
    // negated again further down. It then has no effect on the minima that place the origin.
    const TDirection s = DirectionOf(sun ? image.AngleOfSkyDirection(jd) : -north, 0.7);

    // Sizes and origin.
    int32_t ms = options.MarkerSize;
    int32_t fs = options.MarkerFontSize;
    // The save size is a percentage: at 150 a marker size of 90 becomes 135.
    if (intoBitmap) {
        ms = RoundMarks(ms * options.MarkerSaveSize / 100.0);
        fs = RoundMarks(fs * options.MarkerSaveSize / 100.0);
    }
    // Distance from the origin to the letters. If ScaleByDpi leaves values as they are, font size
    // 10 and marker size 90 give (16 + 14) * 1 = 30, but a drawing 100 high caps it at 25.
    const double l = std::min((ScaleByDpi(fs + 6) + 14) * ms / 90.0, height * 0.25);
    int32_t g = CompassInset(height);
    if (intoBitmap) g += (options.MarkerSaveSize - 100) / 50 + ScaleByDpi(fs) / 4 - 1;
    // The furthest reach to the left and to the top, with 0.0 standing for the origin itself.
    // Subtracting it keeps every tip inside the inset: with east at cosine -1, l = 30 and g = 10,
    // ox becomes 40 and the east letter is centred near 10.
    const double mx = std::min({n.Cos, e.Cos, s.Cos, 0.0});
    const double my = std::min({n.Sin, e.Sin, -s.Sin, 0.0});
    int32_t ox = g - RoundMarks(l * mx);
    int32_t oy = g - RoundMarks(l * my);
    // The selection's rows count from the bottom, so its upper edge needs a flip: height 100 and
    // Y2 = 79 give 20.
    if (crop) {
        ox += sel.X1;
        oy += height - sel.Y2 - 1;
    }
    // The arms stop short of l, leaving room for the letters: l = 30 with an unscaled 6 gives
    // about 23.3, and about 19.1 in a bitmap.
    double r = (l - ScaleByDpi(6)) * 0.97;
    if (intoBitmap) r = r * 0.95 - 3;
    const TPoint origin{ox, oy};
    const TPoint northEnd{ox + RoundMarks(r * n.Cos), oy + RoundMarks(r * n.Sin)};
    const TPoint eastEnd{ox + RoundMarks(r * e.Cos), oy + RoundMarks(r * e.Sin)};
    // The sun's angle counts y upward, unlike those of north and east, hence the subtraction.
    const TPoint sunEnd{ox + RoundMarks((l - 2) * s.Cos), oy - RoundMarks((l - 2) * s.Sin)};

    // Arms.
    const vcl::TColor colour = SwapRB(static_cast<vcl::TColor>(options.MarkerColor));
    canvas.Pen.Mode = vcl::pmCopy;
    canvas.Pen.Style = vcl::psSolid;
    canvas.Pen.Color = colour;
    if (intoBitmap) {
        surface->DrawMeasureArrow(options.MarkerSaveSize, origin, northEnd, eastEnd, sunEnd, sun, false,
                                  colour, kSunDot);
    } else {
        LineOn(canvas, ox, oy, northEnd.x, northEnd.y);
        LineOn(canvas, ox, oy, eastEnd.x, eastEnd.y);
        if (sun) {
            canvas.Pen.Color = ColorSub(colour, 0x102010);
            LineOn(canvas, ox, oy, sunEnd.x, sunEnd.y);
            canvas.Pen.Color = kSunDot;
            CanvasSmallDisk(canvas, sunEnd.x, sunEnd.y);
            // The squares below use this pen too, so the sun's colour must not stay in it.
            canvas.Pen.Color = colour;
        }
    }
    // Two nested outlines round the origin tell that the solution carries SIP distortion terms.
    // The clear brush keeps their inside unpainted.
    if (image.Wcs.HasSip) {
        canvas.Brush.Style = vcl::bsClear;
        for (int32_t d : {1, 2})
            canvas.Rectangle(ox - d, oy - d, ox + d + 1, oy + d + 1);
        canvas.Brush.Style = vcl::bsSolid;
    }

    // Letters.
    canvas.Font.Name = QString::fromStdString(options.MarkerFontName);
    canvas.Font.Size = fs;
    canvas.Font.Color = ColorAdd(colour, 0x0C0C0C);
    canvas.Font.Bold = options.MarkerBold;
    canvas.Font.Italic = options.MarkerItalic;
    canvas.Brush.Style = vcl::bsClear;
    // Offsets from a letter's middle to its top left corner, so that the letter is centred on the
    // end of its arm. Font size 10 gives 4 and 7 before scaling.
    const int32_t u = ScaleByDpi(RoundMarks(fs * 0.37));
    const int32_t v = ScaleByDpi(RoundMarks(fs * 0.69));
    CanvasTextOutHalo(canvas, ox + RoundMarks(l * n.Cos) - u, oy + RoundMarks(l * n.Sin) - v, "N", true);
    CanvasTextOutHalo(canvas, ox + RoundMarks(l * e.Cos) - u, oy + RoundMarks(l * e.Sin) - v, "E", true);

    // Scale bar.
    if (options.ScaleMarker) {
        int32_t x0 = ScaleByDpi(6) + std::min(6, RoundMarks(height * 0.02));
        // Taken before the crop shifts x0, since the bar needs the same inset from the left and
        // the bottom edge. The inset's second part is 4 at height 200 and stops growing at 6.
        int32_t y = height - x0;
        if (crop) {
            x0 += sel.X1;
            y -= sel.Y1;
        }
        std::string label;
        // The call also fills the label that belongs to the length it returns.
        const int32_t f = RoundMarks(ScaleBarLength(image, zoomPercent, height * 0.4, ms,
                                                    intoBitmap ? options.MarkerSaveSize : 0.0, label));
        const int32_t len = (f + ScaleByDpi(f)) / 2;
        // A quarter of the sum is half of len, the middle of the bar; u then moves the text left
        // by about half a letter.
        CanvasTextOutHalo(canvas, (f + ScaleByDpi(f)) / 4 + x0 - u - ScaleByDpi(1),
                          y - RoundMarks(v * 1.7) - ScaleByDpi(6), QString::fromStdString(label), true);
        canvas.Pen.Color = ColorAdd(colour, 0x040404);
        canvas.Polyline({{x0, y - 5}, {x0, y}, {x0 + len, y}, {x0 + len, y - 6}});
        // A darker, closed outline that follows the bracket one pixel to either side, so the bar
        // shows on bright sky too.
        canvas.Pen.Color = ColorBlend(colour, 0x000000, 80);
        canvas.Polyline({{x0 - 1, y - 6},
                         {x0 + 1, y - 6},
                         {x0 + 1, y - 1},
                         {x0 + len - 1, y - 1},
                         {x0 + len - 1, y - 6},
                         {x0 + len + 1, y - 6},
                         {x0 + len + 1, y + 1},
                         {x0 - 1, y + 1},
                         {x0 - 1, y - 6}});
    }

    // Equatorial grid.
    if ((options.GridMarker || options.GridCoordinates) && !crop) {
        TPoint bottomLeft{0, 0};
        TPoint topRight{width, height};
        if (!intoBitmap) {
            // The lowest screen row gives the smaller image y, hence height - 1 for the bottom
            // corner.
            bottomLeft = ImPanel->ScreenToImage(0, height - 1);
            topRight = ImPanel->ScreenToImage(width - 1, 0);
        }
        const double areaW = topRight.x - bottomLeft.x + 1;
        const double areaH = topRight.y - bottomLeft.y + 1;
        // The larger of the two visible extents, in degrees. A field 0.02 radians wide over 1000
        // pixels, with 500 of them in view, counts as 0.01 radians or about 0.57 degrees.
        const double field = std::max(image.FieldWidth() * areaW / image.Width(),
                                      image.FieldHeight() * areaH / image.Height()) *
                             kDegreesPerRadian;
        double ra0 = 0.0, dec0 = 0.0;
        image.PixelToSkyDeg((bottomLeft.x + topRight.x) / 2.0, (bottomLeft.y + topRight.y) / 2.0, ra0, dec0);
        auto grid = std::make_unique<TGridLines>();
        // The area is widened by one pixel on each side, so lines run up to the very edge.
        EquatorialGrid(*grid, image, ra0, dec0, field, bottomLeft.x - 1, bottomLeft.y - 1, topRight.x + 1,
                       topRight.y + 1);
        // Image pixels to the drawing's: the screen's conversion, or the
        // bitmap's rows counted from the top.
        const auto place = [&](float x, float y) {
            return intoBitmap ? TPoint{RoundMarks(x), RoundMarks(height - y - 1)}
                              : ImPanel->ImageToScreenF(x, y);
        };
        if (options.GridMarker) {
            const vcl::TColor lineColour = ColorSub(colour, 0x202020);
            canvas.Pen.Color = lineColour;
            const float opacity = static_cast<float>(options.MarkerSaveOpacity / 100.0);
            const float fade =
                GlobalOptions.ExtraMarksOn() ? static_cast<float>(options.MarkerSaveFade / 100.0) : 0.0f;
            for (int32_t i = 0; i < grid->SegmentCount; ++i) {
                const TGridSegment& segment = grid->Segments[static_cast<size_t>(i)];
                if (intoBitmap) {
                    // The ends stay unrounded here, unlike those that go through place, so slanted
                    // lines keep their fractional positions.
                    surface->DrawLineDots(segment.X1, height - segment.Y1 - 1.0, segment.X2,
                                          height - segment.Y2 - 1.0, SwapRB(lineColour), opacity, false,
                                          false, fade);
                    continue;
                }
                const TPoint a = place(segment.X1, segment.Y1);
                const TPoint b = place(segment.X2, segment.Y2);
                LineOn(canvas, a.x, a.y, b.x, b.y);
            }
        }
        const int32_t margin = ScaleByDpi(5);
        for (int32_t i = 0; i < grid->LabelCount; ++i) {
            const TGridLabel& label = grid->Labels[static_cast<size_t>(i)];
            const QString text =
                QString::fromStdString(label.IsRA ? RAToTextCompact(label.Value, false, false)
                                                  : DecToTextCompact(label.Value, false, false));
            const TPoint p = place(label.X, label.Y);
            int32_t x = p.x;
            int32_t y = p.y;
            // The fitted position, not the grid's own, goes into the corner test below.
            FitTextInRect(canvas, text, margin, margin, width, height, x, y);
            // Clear of the compass's corner, and of the scale bar's.
            const bool clear = (x > 49 || y > 49) && (!options.ScaleMarker || x > 49 || y < height - 50);
            if (clear) CanvasTextOutHalo(canvas, x, y, text, true);
        }
    }
    // The text left the brush clear, and the panel's canvas is used again after this call.
    canvas.Brush.Style = vcl::bsSolid;
    canvas.Brush.Color = brush;
}

} // namespace ov
