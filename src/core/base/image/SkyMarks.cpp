/*
 * Works out sky directions, a scale bar, mapped extents and the coordinate grid of an image from
 * its conversions between pixels and sky. Most answers come from sampling: points on a circle, a
 * border or a view edge are converted and the best is kept. The grid builder clips pieces to the
 * view and labels lines through the crossing search. Conversions with Deg in their name work in
 * degrees, the others in radians.
 */
#include "base/image/SkyMarks.h"

#include "base/NumericHelpers.h"
#include "base/geometry/AngleUnits.h"
#include "base/geometry/PositionalAstronomy.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ov {

namespace {

constexpr double kMarksPi = std::numbers::pi;
// North and east within 4 degrees of a right angle are made one.
constexpr double kSnapTolerance = 0.06981317;
constexpr double kSunProbePx = 1000.0;
constexpr std::array<int32_t, 15> kScaleSteps = {1,   2,   3,   5,   10,   20,   30,  60,
                                                 120, 180, 300, 600, 1200, 1800, 3600};
constexpr int32_t kMapSteps = 100;
// Larger than any folded difference in radians, so the first valid probe replaces it.
constexpr double kNoCrossing = 999.0;

// The ends of one piece of a grid line in image pixels, when both convert.
struct TPiece
{
    bool Ok;
    double X1, Y1, X2, Y2;
};

TPiece PieceOf(const TAImage& image, double ra1, double dec1, double ra2, double dec2)
{
    TPiece p{};
    // SkyToPixel takes radians. When the first end fails the second is not tried, so the
    // coordinates count only with Ok set.
    p.Ok = image.SkyToPixel(ra1 * kRadPerDeg, dec1 * kRadPerDeg, p.X1, p.Y1) &&
           image.SkyToPixel(ra2 * kRadPerDeg, dec2 * kRadPerDeg, p.X2, p.Y2);
    return p;
}

class TGridBuilder
{
public:
    TGridBuilder(TGridLines& out, const TAImage& image, double x1, double y1, double x2, double y2)
        : out_(out), image_(image), x1_(x1), y1_(y1), x2_(x2), y2_(y2)
    {
    }

    bool Full() const
    {
        return out_.SegmentCount >= TGridLines::kMaxSegments && out_.LabelCount >= TGridLines::kMaxLabels;
    }

    // Adds the piece when it crosses the view; true when it does.
    bool AddPiece(const TPiece& p)
    {
        if (!p.Ok || !SegmentIntersectsRect(p.X1, p.Y1, p.X2, p.Y2, x1_, y1_, x2_, y2_)) return false;
        if (out_.SegmentCount < TGridLines::kMaxSegments)
            SetGridSegment(out_.Segments[out_.SegmentCount++], p.X1, p.Y1, p.X2, p.Y2);
        // True even when the segment array is full, so the line still counts as seen and can get
        // its label.
        return true;
    }

    // Searches the two edges (A0-A1, then B0-B1) for the line's crossing and
    // labels it when it lies within Tol.
    void Label(double valueDeg, bool isRA, double tol, double ax0, double ay0, double ax1, double ay1,
               double bx0, double by0, double bx1, double by1)
    {
        // Both searches share best, so the second edge wins only where it comes strictly closer
        // than the first.
        double x = 0.0, y = 0.0, best = kNoCrossing;
        const double target = valueDeg * kRadPerDeg;
        EquatorialGridCrossing(image_, target, ax0, ay0, ax1, ay1, isRA, x, y, best);
        EquatorialGridCrossing(image_, target, bx0, by0, bx1, by1, isRA, x, y, best);
        if (best < tol && out_.LabelCount < TGridLines::kMaxLabels)
            SetGridLabel(out_.Labels[out_.LabelCount++], x, y, valueDeg, isRA);
    }

private:
    TGridLines& out_;
    const TAImage& image_;
    double x1_, y1_, x2_, y2_;
};

} // namespace

bool WithinTolerance(double a, double b, double tol)
{
    return b - tol <= a && a <= b + tol;
}

double FoldAngle(double a)
{
    // Turns a difference of up to two turns into the shorter way round: 358 degrees becomes 2, and
    // 370 becomes 10.
    if (a > 2.0 * kMarksPi) a -= 2.0 * kMarksPi;
    if (a > kMarksPi) a = 2.0 * kMarksPi - a;
    return a;
}

void TAImage::NorthEastAngles(double& north, double& east) const
{
    north = 0.0;
    east = 0.0;
    if (!HasWcs) return;
    const double cx = Width() / 2.0;
    const double cy = Height() / 2.0;
    double bestDec = -999.0, bestRA = -999.0;
    // Probes lie one pixel from the centre, 2 degrees apart; the first to reach the highest
    // declination or right ascension wins. Forty-five steps are a quarter turn, so the skip drops
    // 2 and 88 degrees in each.
    for (int32_t i = 0; i < 180; ++i) {
        // The probes next to the axes would make a near-axis solution win
        // over the axis itself by a rounding hair.
        if (i % 45 == 1 || i % 45 == 44) continue;
        const double a = i * 2.0 * kRadPerDeg;
        double ra, dec;
        PixelToSkyDeg(cx + std::cos(a), cy - std::sin(a), ra, dec);
        if (dec > bestDec) {
            bestDec = dec;
            north = a;
        }
        if (ra > bestRA) {
            bestRA = ra;
            east = a;
        }
    }
    const double quarter = kMarksPi / 2.0;
    // Each test sees what the one before it left. North 94 and east 6 differ by 88 degrees, so
    // north becomes 96. The last two serve pairs on either side of angle zero: north 356 and east
    // 84 give north 354.
    if (WithinTolerance(north - east, quarter, kSnapTolerance)) north = east + quarter;
    if (WithinTolerance(east - north, quarter, kSnapTolerance)) east = north + quarter;
    if (WithinTolerance(north - east, 3.0 * quarter, kSnapTolerance)) north = east + 3.0 * quarter;
    if (WithinTolerance(east - north, 3.0 * quarter, kSnapTolerance)) east = north + 3.0 * quarter;
}

double TAImage::AngleOfSkyDirection(double jd) const
{
    if (!HasWcs) return 0.0;
    double sunRA, sunDec;
    SunPositionLow(jd, sunRA, sunDec);
    double best = 1e12, angle = 0.0;
    for (int32_t i = 0; i < 180; ++i) {
        const double a = i * 2.0 * kRadPerDeg;
        double ra, dec;
        // Sine is added to y, so this angle grows towards larger y, while NorthEastAngles measures
        // towards smaller y.
        PixelToSky(Width() / 2.0 + kSunProbePx * std::cos(a), Height() / 2.0 + kSunProbePx * std::sin(a), ra,
                   dec);
        const double d = AngularDistanceRad(ra, sunRA, dec, sunDec);
        if (d < best) {
            best = d;
            angle = a;
        }
    }
    return angle;
}

double ScaleBarLength(const TAImage& image, double zoomPercent, double limitPx, double markerSize,
                      double savePercent, std::string& label)
{
    const double cx = image.Width() / 2.0;
    const double cy = image.Height() / 2.0;
    double ra0, dec0;
    image.PixelToSkyDeg(cx, cy, ra0, dec0);
    // A marker size of 90 asks for 50 pixels and 360 for 100, within limitPx. From a savePercent
    // of 100 on, the width sets the floor: 100 pixels for a width of 4000.
    double minLen = std::min(limitPx, 50.0 * std::sqrt(markerSize / 90.0));
    if (savePercent >= 100.0)
        minLen = ClampReal(minLen, RoundClamped(savePercent * image.Width() / 4000.0),
                           RoundClamped(0.9 * image.Width()));
    double len = 0.0;
    int32_t step = kScaleSteps.back();
    for (const int32_t s : kScaleSteps) {
        // Scaling by the zoom first makes len a length in zoomed pixels: at 200 percent a 30
        // arcsecond bar is measured over 60.
        double d = s / 3600.0 * zoomPercent / 100.0;
        // Going towards the equator keeps the far end from running past the nearer pole.
        if (dec0 > 0.0) d = -d;
        double x, y;
        image.SkyToPixelDeg(ra0, dec0 + d, x, y);
        len = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
        step = s;
        // If no step is long enough, the last one stands, with len and step still belonging
        // together.
        if (len > minLen) break;
    }
    if (step >= 60)
        label = std::to_string(step / 60) + "'";
    else
        label = std::to_string(step) + "\"";
    if (label == "60'") label = "1 \u00B0";
    return len;
}

// Bounds this image's border and the given box together, in pixels of other. The old bounds arrive
// by value, so a caller may pass the same variables as outputs and grow one box over several
// images.
void TAImage::MapCorners(const TAImage& other, double xMin0, double xMax0, double yMin0, double yMax0,
                         double& xMin, double& xMax, double& yMin, double& yMax) const
{
    xMin = 1e25;
    xMax = -1e25;
    yMin = 1e25;
    yMax = -1e25;
    auto take = [&](double x, double y) {
        xMin = std::min(xMin, x);
        xMax = std::max(xMax, x);
        yMin = std::min(yMin, y);
        yMax = std::max(yMax, y);
    };
    take(xMin0, yMin0);
    take(xMax0, yMax0);
    const double w1 = Width() - 1.0;
    const double h1 = Height() - 1.0;
    // Whole sides are sampled because a curved edge can bulge past its corners. A width of 201 is
    // probed every 2 pixels.
    for (int32_t i = 0; i <= kMapSteps; ++i) {
        const double c = w1 / kMapSteps * i;
        const double r = h1 / kMapSteps * i;
        for (const auto& [px, py] :
             {std::pair{c, 0.0}, std::pair{c, h1}, std::pair{0.0, r}, std::pair{w1, r}}) {
            double ra, dec, x, y;
            PixelToSkyDeg(px, py, ra, dec);
            other.SkyToPixelDeg(ra, dec, x, y);
            take(x, y);
        }
    }
}

void SetGridSegment(TGridSegment& segment, double x1, double y1, double x2, double y2)
{
    segment.X1 = static_cast<float>(x1);
    segment.Y1 = static_cast<float>(y1);
    segment.X2 = static_cast<float>(x2);
    segment.Y2 = static_cast<float>(y2);
}

void SetGridLabel(TGridLabel& label, double x, double y, double value, bool isRA)
{
    label.X = static_cast<float>(x);
    label.Y = static_cast<float>(y);
    label.Value = value;
    label.IsRA = isRA;
}

void EquatorialGridCrossing(const TAImage& image, double target, double x0, double y0, double x1, double y1,
                            bool isRA, double& x, double& y, double& best)
{
    double bestO = -1.0;
    auto probe = [&](double o) {
        const double px = x0 * (1.0 - o) + x1 * o;
        const double py = y0 * (1.0 - o) + y1 * o;
        double ra, dec;
        image.PixelToSky(px, py, ra, dec);
        const double diff = isRA ? FoldAngle(std::fabs(ra - target)) : std::fabs(dec - target);
        if (diff < best) {
            best = diff;
            x = px;
            y = py;
            bestO = o;
        }
    };
    // The coarse probes lie 2 percent of the edge apart, 20 pixels on an edge of 1000. The fine
    // ones cover 1 percent to either side, 0.4 pixels apart, and may reach just past the ends.
    for (int32_t j = 0; j <= 50; ++j)
        probe(j / 50.0);
    // Without a closer point on this edge the fine pass searches round its middle. The centre is
    // fixed here because probe keeps moving bestO.
    const double m = bestO < 0.0 ? 0.5 : bestO;
    for (int32_t j = 0; j <= 50; ++j)
        probe(m - 0.01 + j * 0.0004);
}

void EquatorialGrid(TGridLines& out, const TAImage& image, double ra0, double dec0, double field, double x1,
                    double y1, double x2, double y2)
{
    out.SegmentCount = 0;
    out.LabelCount = 0;
    const double cosDec = std::cos(dec0 * kRadPerDeg);
    // SIP distortion bends the lines, so the least number of pieces rises by 20: a 1 degree field
    // gets 24 per meridian, not 5.
    const int32_t extra = image.HasWcs && image.Wcs.HasSip ? 20 : 0;
    const double target = field * 4.0 / GlobalOptions.Image.GridEqu;
    const double tol = field * kRadPerDeg * 0.01;
    TGridBuilder grid(out, image, x1, y1, x2, y2);

    double decLo, decHi, raStart, raWidth;
    DecWindowForField(field, dec0, decLo, decHi);
    RAWindowForField(field, ra0, cosDec, raStart, raWidth);

    const int32_t raPieces = ClampInt(RoundClamped(field) + 4, extra + 4, 30);
    const double raStep = RAGridStep(target, cosDec);
    for (double ra = RoundToMultiple(raStart, raStep); ra < raStart + raWidth && !grid.Full(); ra += raStep) {
        int32_t visible = 0;
        const double piece = (decHi - decLo) / raPieces;
        // Both ends are computed from k rather than summed, so neighbouring pieces meet exactly.
        for (int32_t k = 0; k < raPieces; ++k)
            visible += grid.AddPiece(PieceOf(image, ra, decLo + k * piece, ra, decLo + (k + 1) * piece));
        if (visible >= 2)
            grid.Label(ra, true, tol, x1 + 1, y1 + 1, x1 + 1, y2 - 1, x1 + 1, y2 - 1, x2 - 1, y2 - 1);
    }

    // Parallels curve more near a pole: without distortion a 1 degree field takes 7 pieces at the
    // equator and the cap of 60 at the pole, where 0.01 keeps the division finite.
    const int32_t decPieces =
        ClampInt(RoundClamped((field + 1.0) / (std::fabs(cosDec) + 0.01)) + 5, extra + 6, 60);
    const double decStep = DecGridStep(target);
    for (double dec = RoundToMultiple(decLo, decStep); dec <= decHi && !grid.Full(); dec += decStep) {
        int32_t visible = 0;
        const double piece = raWidth / decPieces;
        for (int32_t k = 0; k < decPieces; ++k)
            visible +=
                grid.AddPiece(PieceOf(image, raStart + k * piece, dec, raStart + (k + 1) * piece, dec));
        // One visible piece is enough here, where a meridian needs two. The x2 edge is searched
        // first, opposite the x1 edge where meridian labels start.
        if (visible >= 1)
            grid.Label(dec, false, tol, x2 - 1, y1 + 1, x2 - 1, y2 - 1, x1 + 1, y1 + 1, x2 - 1, y1 + 1);
    }
}

} // namespace ov
