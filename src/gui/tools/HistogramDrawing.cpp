/*
 * Paints the layers of a histogram panel: a banded background, axis lines with labels, log-scaled
 * bars and the display curve, at full height or repeated in three strips. Nothing is kept between
 * calls, so the caller must pass matching sizes to each function, and the same range and low to
 * axis and curve, or the layers will not line up. Later layers paint over earlier ones, which
 * fixes the order of the calls. Curve drawing also reports where the user-curve points fell, so
 * that the caller can find them again under the mouse.
 */
#include "tools/HistogramDrawing.h"

#include "base/Colors.h"
#include "base/image/TAImage.h"
#include "documents/drawing/LibBitmapCanvas.h"
#include "tools/uHistogram.h"
#include "vcl/Rounding.h"
#include "vcl/TCanvas.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

// Red sits in the lowest byte and blue in the third, so (0x10, 0x10, 0x18) gives 0x181010.
constexpr vcl::TColor HistogramRgb(int32_t r, int32_t g, int32_t b)
{
    return static_cast<vcl::TColor>(r) | (static_cast<vcl::TColor>(g) << 8) |
           (static_cast<vcl::TColor>(b) << 16);
}

constexpr int32_t kHistogramBackgroundBands = 48;
// Four thresholds start here: no ADU value reaches it.
constexpr double kNoCurvePointAdu = 1e25;

// The bars of a mono image: the button face lifted, slightly yellowed.
vcl::TColor HistogramMonoBarColour()
{
    const vcl::TColor lifted = ColorAdd(vcl::SysColor(vcl::clBtnFace), 0x808080);
    return ColorSub(lifted, HistogramRgb(0x10, 0x10, 0x18));
}

// The line runs to one row beyond the bar's top, so a bar of height 0 still has a line to draw.
void HistogramBarLine(vcl::TCanvas& canvas, int32_t x, int32_t base, int32_t h)
{
    canvas.MoveTo(x, base);
    canvas.LineTo(x, base - h - 1);
}

// Screen row of display level L (0..255) in a strip: (H - 2) - 2 yscale L.
double HistogramCurveRow(double level, int32_t height, double yscale)
{
    return (height - 2) - 2 * yscale * level;
}

} // namespace

void DrawHistogramBackground(vcl::TCanvas& canvas, int32_t width, int32_t height, bool reddish)
{
    for (int32_t i = 0; i < kHistogramBackgroundBands; ++i) {
        canvas.Brush.Color =
            reddish ? HistogramRgb(0x68 - i, 0x20, 0x20) : HistogramRgb(0x20, 0x20, 0x68 - i);
        // A band ends where the next one starts, because both edges come from the same integer
        // formula. With height 100 the first bands are rows 0 to 2, 2 to 4 and 4 to 6, with no gap
        // from rounding.
        canvas.FillRect(
            {0, height * i / kHistogramBackgroundBands, width, height * (i + 1) / kHistogramBackgroundBands});
    }
    canvas.Pen.Color = HistogramRgb(0x20, 0x20, 0x40);
    canvas.Pen.Mode = vcl::pmCopy;
    canvas.MoveTo(0, 0);
    canvas.LineTo(0, height);
    canvas.MoveTo(0, 0);
    canvas.LineTo(width, 0);
}

void DrawHistogramAxis(vcl::TCanvas& canvas, int32_t width, int32_t height, double range, double low)
{
    canvas.Font.Name = QStringLiteral("Arial");
    canvas.Font.Size = 8;
    canvas.Font.Color = HistogramRgb(0x60, 0x70, 0x70);
    canvas.Pen.Color = HistogramRgb(0x40, 0x50, 0x60);
    // With a clear brush the labels do not fill a box over the background.
    canvas.Brush.Style = vcl::bsClear;
    // Pixels per ADU. With width 601 and range 6000 this is 0.1, so a value 1000 above low lands
    // at x = 100.
    const double c = (width - 1) / range;
    const double step = NiceAxisStep(range / 6);
    // A step lost in the magnitude of S would never move it on.
    if (!(step > 0) || !std::isfinite(step)) return;
    // Steps left of the view draw nothing: start at the last one before it,
    // so a far view does not walk up from 0.
    double s = low > 0 ? std::floor(low / step) * step : 0.0;
    do {
        const int32_t x = RoundClamped(c * (s - low));
        // The first step may lie left of the view. With low 250 and step 100 the walk starts at
        // 200, which is skipped, and the first line drawn is 300.
        if (x > 0) {
            canvas.TextOut(x - 4, height / 8, QString::fromStdString(FormatAxisValue(s)));
            canvas.MoveTo(x + 1, 0);
            canvas.LineTo(x + 1, height);
        }
        const double next = s + step;
        // When s is so large that adding step no longer changes it, the loop would never reach its
        // end.
        if (next == s) break;
        s = next;
    } while (s <= low + range);
    canvas.Brush.Style = vcl::bsSolid;
}

// Column i takes its count from the bin HistogramColumnBin picks and is drawn at x = i + 1, which
// keeps the left frame line visible. In colour, main serves as the green channel beside red and
// blue.
void DrawHistogramBars(vcl::TCanvas& canvas, std::span<const uint32_t> main, std::span<const uint32_t> red,
                       std::span<const uint32_t> blue, int64_t total, int32_t bins, int32_t width,
                       int32_t height, bool colour, bool split)
{
    if (width < 3 || main.empty()) return;
    const float k = HistogramCountScale(total);
    const float m = HistogramHeightFactor(height);
    const vcl::TColor mono = HistogramMonoBarColour();
    canvas.Pen.Mode = vcl::pmCopy;
    canvas.Pen.Color = mono;
    const auto size = static_cast<int32_t>(main.size());
    // Red and blue are read with an index made for main, so if either is shorter the bars fall
    // back to the mono form.
    const bool hasColour = colour && red.size() >= main.size() && blue.size() >= main.size();
    for (int32_t i = 0; i <= width - 3; ++i) {
        const int32_t j = HistogramColumnBin(i, width, bins, size);
        int64_t n = main[static_cast<size_t>(j)];
        if (!hasColour) {
            if (n > 0) HistogramBarLine(canvas, i + 1, height - 1, HistogramLogHeight(n, k, m, false));
            continue;
        }
        const int64_t r = red[static_cast<size_t>(j)];
        const int64_t b = blue[static_cast<size_t>(j)];
        const int64_t s = n + r + b;
        if (s <= 0) continue;
        if (!split) {
            canvas.Pen.Color = HistogramBarColour(r, n, b, s);
            // The mean of the three channels, rounded up so that a single count still gives a bar:
            // s = 1 gives 1 and s = 4 gives 2.
            n = (s + 2) / 3;
            HistogramBarLine(canvas, i + 1, height - 1, HistogramLogHeight(n, k, m, false));
            continue;
        }
        // Each strip has its own base line: with height 300 the bases are rows 99, 199 and 299.
        // Only a column empty in all three channels was skipped, so a single channel may pass a
        // count of 0 here.
        canvas.Pen.Color = HistogramBarColour(r, -1, -1, s);
        HistogramBarLine(canvas, i + 1, height / 3 - 1, HistogramLogHeight(r, k, m, true));
        canvas.Pen.Color = HistogramBarColour(-1, n, -1, s);
        HistogramBarLine(canvas, i + 1, 2 * height / 3 - 1, HistogramLogHeight(n, k, m, true));
        canvas.Pen.Color = HistogramBarColour(-1, -1, b, s);
        HistogramBarLine(canvas, i + 1, height - 1, HistogramLogHeight(b, k, m, true));
    }
}

void DrawTransferCurve(vcl::TCanvas& canvas, const TAImage& image, const QImage& marker, int32_t width,
                       int32_t height, double range, double low, bool dotted, TCurveMarkers& markers)
{
    // At least 2, so that the division below cannot be by zero in a very narrow panel.
    const int32_t n = std::max(width - 2, 2);
    const double step = range / n;
    // Scales levels 0 to 255 to rows height - 2 up to 1. With height 103, level 0 falls on row 101
    // and level 255 on row 1.
    const double yscale = (height - 3) / 510.0;
    const bool darken = !IsDarkSkin();
    std::array<double, 4> thresholds{kNoCurvePointAdu, kNoCurvePointAdu, kNoCurvePointAdu, kNoCurvePointAdu};
    if (image.CurveKind() == kUserCurveKind) {
        const TCurvePoints& curve = image.Visu.Curve;
        const double black = image.BlackLevel();
        const double white = image.WhiteLevel();
        // Curve points are stored as fractions of the span from black to white: with black 100 and
        // white 1100, X = 0.25 becomes 350 ADU. Unused slots keep the unreachable value.
        for (int32_t p = 0; p < std::min(curve.Count, TCurvePoints::kMaxPoints); ++p)
            thresholds[static_cast<size_t>(p)] = black + curve.X[p] * (white - black);
    }
    for (int32_t x = 1; x <= n - 1; ++x) {
        const double v1 = step * x + low;
        const double l0 = image.DisplayLevelOf(static_cast<float>(step * (x - 1) + low));
        const double l1 = image.DisplayLevelOf(static_cast<float>(v1));
        const double y0 = HistogramCurveRow(l0, height, yscale);
        const double y1 = HistogramCurveRow(l1, height, yscale);
        // The dotted form draws the segments ending at x = 1, 5, 9 and so on.
        if (!dotted || x % 4 == 1) CanvasLineSmooth(canvas, x - 1, y0, x, y1, darken);
        for (size_t p = 0; p < thresholds.size(); ++p) {
            // The first column whose value passes a point takes its marker, and resetting the
            // threshold below makes this happen once. A point left of the view is caught at x = 1,
            // where its position is stored but no marker is drawn. A point beyond the right edge
            // leaves its entry in markers as the caller passed it.
            if (!(thresholds[p] < v1)) continue;
            markers.X[p] = x;
            markers.Y[p] = RoundClamped((y0 + y1) / 2);
            if (x > 1) canvas.Draw(markers.X[p] - 5, markers.Y[p] - 5, marker);
            thresholds[p] = kNoCurvePointAdu;
        }
    }
    canvas.Pen.Mode = vcl::pmCopy;
}

void DrawTransferCurveStrips(vcl::TCanvas& canvas, const TAImage& image, int32_t width, int32_t height,
                             double range, double low)
{
    const int32_t n = std::clamp(width - 2, 2, 99999);
    const double step = range / n;
    const int32_t h = height / 3;
    const double yscale = (h - 3) / 510.0;
    const bool darken = !IsDarkSkin();
    for (int32_t s = 1; s <= 3; ++s) {
        // Strip tops for height 300 are rows 0, 100 and 200; the curve is computed for one strip
        // of height h and shifted down by this offset.
        const int32_t offset = (height + 1) / 3 * (s - 1);
        for (int32_t j = 1; j <= n - 1; ++j) {
            const double y0 =
                HistogramCurveRow(image.DisplayLevelOf(static_cast<float>(step * (j - 1) + low)), h, yscale);
            const double y1 =
                HistogramCurveRow(image.DisplayLevelOf(static_cast<float>(step * j + low)), h, yscale);
            CanvasLineSmooth(canvas, j - 1, y0 + offset, j, y1 + offset, darken);
        }
    }
    canvas.Pen.Mode = vcl::pmCopy;
}

QImage MakeCurveMarker()
{
    QImage marker(11, 11, QImage::Format_ARGB32);
    marker.fill(Qt::transparent);
    QPainter painter(&marker);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xF0, 0xE0, 0x60), 1.6));
    painter.setBrush(QColor(0xF0, 0xE0, 0x60, 0x50));
    // The ring is centred on 5.5, the middle of pixel 5, which matches the shift of 5 that
    // DrawTransferCurve uses to centre the marker on a point.
    painter.drawEllipse(QRectF(1.5, 1.5, 8, 8));
    return marker;
}

} // namespace ov
