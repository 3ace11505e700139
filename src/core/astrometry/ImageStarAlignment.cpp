/*
 * Finds how one image lies against another, or a colour plane against the main plane, and can add
 * the images in register. Star lists are matched by segments into a similarity (TX, TY, E, H) or
 * by triangles into two polynomials. When an image has too few stars, light centroids can stand in
 * for a match. Similarities map Other onto this image, whereas reported shifts are Other's
 * position minus this one's, so the sign changes between the two.
 */
#include "astrometry/StarAlignment.h"
#include "astrometry/StarPatterns.h"
#include "base/ParallelFor.h"
#include "base/geometry/TAlignMatrix.h"
#include "base/geometry/TPoly2D.h"
#include "base/image/TAImage.h"
#include "base/stars/TStarList.h"
#include "vcl/Rounding.h"

#include <cmath>
#include <memory>

namespace ov {

namespace {

// Stars of each image the alignments compare.
constexpr int32_t kAlignStars = 30;

// Whole multiples of 0.02 pixel: the precision the offsets are reported with.
double RoundToFiftieth(double d)
{
    // For example, 1.237 x 50 = 61.85 rounds to 62, which gives 1.24.
    return RoundClamped(d * 50.0) / 50.0;
}

// A mono image holding a copy of one plane, for the star search on that plane.
std::unique_ptr<TAImage> PlaneImage(const TAImage& image, const TBWImage& plane)
{
    auto copy = plane.Clone();
    if (!copy) return nullptr;
    auto result = std::make_unique<TAImage>();
    result->AdoptPlanes(std::move(copy), nullptr, nullptr);
    // The copied plane gets the source's value range and float mark, so the search treats its
    // pixels as it would the original's.
    result->FloatData = image.FloatData;
    result->Minimum = image.Minimum;
    result->Maximum = image.Maximum;
    return result;
}

std::unique_ptr<TStarList> PlaneStars(const TAImage& image, const TBWImage& plane, int32_t n)
{
    const auto planeImage = PlaneImage(image, plane);
    // A failed copy yields an empty list rather than null, because the callers use the result
    // without a test.
    if (!planeImage) return std::make_unique<TStarList>();
    return planeImage->FindStarsInCentre(n, false, false);
}

// Other's stars matched onto this image's by segments, the transform about
// the origin of OriginMode.
bool MatchImageStars(const TAImage& image, const TAImage& other, float maxRotation, int32_t originMode,
                     int32_t scalePercent, TSimilarity& t, int32_t& ownStars)
{
    const auto mine = image.FindStarsDefault(kAlignStars, false);
    const auto theirs = other.FindStarsDefault(kAlignStars, false);
    // The count is set before matching, so it is valid after a failed match too; callers use it to
    // tell too few stars from stars that do not fit.
    ownStars = mine->Count();
    return theirs->MatchSegments(*mine, image.Width(), image.Height(), kAlignStars, maxRotation, originMode,
                                 scalePercent, t.TX, t.TY, t.E, t.H);
}

// The shift (and turn) of Other against Image by the stars, else, with
// fewer than 4 stars in Image, by the light centroids.
bool ShiftAndTurnByStars(TAImage& image, TAImage& other, float maxRotation, int32_t originMode, float& dx,
                         float& dy, float& angle)
{
    TSimilarity t;
    int32_t ownStars;
    angle = 0.0f;
    if (MatchImageStars(image, other, maxRotation, originMode, 2, t, ownStars)) {
        // A star at 100 here and at 105 in Other gives TX = -5 without a turn, so dx = 5, the same
        // sign as the centroid shift below.
        dx = -t.TX;
        dy = -t.TY;
        // The angle is in radians. E and H carry the same scale factor, which cancels in the
        // arctangent.
        angle = static_cast<float>(std::atan2(t.H, t.E));
        return true;
    }
    double cx, cy;
    // With 4 or more stars a failed match is taken as a real mismatch and the centroids are not
    // tried. A centroid shift leaves the angle at 0.
    if (ownStars < 4 && image.ShiftByCentroid(other, cx, cy)) {
        dx = static_cast<float>(cx);
        dy = static_cast<float>(cy);
        return true;
    }
    dx = dy = 0.0f;
    return false;
}

} // namespace

bool StarOffsetNear(double refX, double refY, const TAImage& image, int32_t x, int32_t y, int32_t radius,
                    bool check, double& dx, double& dy)
{
    double cx, cy;
    if (!image.MeasureStarNear(x, y, radius, check, cx, cy)) {
        dx = dy = 0.0;
        return false;
    }
    dx = RoundToFiftieth(cx - refX);
    dy = RoundToFiftieth(cy - refY);
    return true;
}

bool CentroidShiftCheck(double ax, double ay, double bx, double by, const TAImage& image, double& dx,
                        double& dy)
{
    // Both offsets are written even when the answer is false. In an image 1000 pixels wide a shift
    // of 700 or more is refused.
    dx = RoundToFiftieth(bx - ax);
    dy = RoundToFiftieth(by - ay);
    return std::fabs(dx) < 0.7 * image.Width() && std::fabs(dy) < 0.7 * image.Height();
}

bool MatchTrianglesRetry(const TAImage& image, const TAImage& other, int32_t n, int32_t order, TPoly2D& p,
                         TPoly2D& q)
{
    // More stars demand a higher score: n = 30 gives 6.5, and from n = 50 on the limit stays at
    // 8.5.
    double threshold = std::clamp(n / 10.0 + 3.5, 3.5, 8.5);
    const auto mineAll = image.FindStarsInCentre(n, false, true);
    const auto theirsAll = other.FindStarsInCentre(n, false, true);
    const auto mineCentre = image.FindStarsInCentre(n, true, true);
    const auto theirsCentre = other.FindStarsInCentre(n, true, true);
    // Each pair holds Other's list first and this image's second. The later rounds limit one side
    // to its centre stars, which changes the set of stars compared.
    const TStarList* rounds[3][2] = {{theirsAll.get(), mineAll.get()},
                                     {theirsCentre.get(), mineAll.get()},
                                     {theirsAll.get(), mineCentre.get()}};
    bool matched = false;
    for (const auto& round : rounds) {
        TPoly2D px, py;
        const double score = round[0]->MatchTriangles(*round[1], 0, 0, n, 180.0f, 700, order, px, py);
        if (score > threshold) {
            p = px;
            q = py;
            // Raising the threshold to the score makes a later round win only when it is better.
            // All three rounds run, and p and q stay untouched when none passes.
            threshold = score;
            matched = true;
        }
    }
    return matched;
}

bool TAImage::MeasureStarNear(int32_t x, int32_t y, int32_t radius, bool check, double& cx, double& cy) const
{
    const TPoint peak = FindPeakNearSmoothed(x, y, radius);
    // The star test takes its width limits as minimum and maximum; the
    // limits this check was given, 20 and 7, would have refused every star,
    // so only the upper one is kept: the neighbour test already refuses
    // single hot pixels.
    constexpr double kMaxStarWidth = 20.0;
    if (check && !IsStarPeak(peak.x, peak.y, 0.0, kMaxStarWidth, 1.2)) return false;
    // The reach grows with image size in whole steps: a mean side of 1500 gives 2 pixels, one of
    // 4000 gives 4.
    const int32_t reach = MeanSide() / 2000 + 2;
    const TBWImage::TCentroid c = CentroidNear(peak.x, peak.y, reach, LocalBackground(peak.x, peak.y));
    cx = c.X;
    cy = c.Y;
    return true;
}

bool TAImage::StarOffsetFrom(const TAImage& other, int32_t x, int32_t y, int32_t radius, bool check,
                             double& dx, double& dy) const
{
    double rx, ry;
    // Both images are searched around the same x, y, so the star must lie within the search radius
    // in each. A failure in either one gives offsets of 0.
    if (!MeasureStarNear(x, y, radius, check, rx, ry)) {
        dx = dy = 0.0;
        return false;
    }
    return StarOffsetNear(rx, ry, other, x, y, radius, check, dx, dy);
}

bool TAImage::ShiftByCentroid(TAImage& other, double& dx, double& dy)
{
    // Only the main planes are compared, each against its own background estimate, so a different
    // sky level does not by itself decide the shift.
    const TBWImage::TCentroid a = Main->Centroid(Main->EstimateBackground());
    const TBWImage::TCentroid b = other.Main->Centroid(other.Main->EstimateBackground());
    return CentroidShiftCheck(a.X, a.Y, b.X, b.Y, *this, dx, dy);
}

bool TAImage::FindShiftByStars(TAImage& other, float& dx, float& dy)
{
    float angle;
    // The match allows a turn of up to 5 degrees, but the angle found is dropped.
    return ShiftAndTurnByStars(*this, other, 5.0f, 1, dx, dy, angle);
}

bool TAImage::FindShiftRotationByStars(TAImage& other, float maxRotation, float& dx, float& dy, float& angle)
{
    return ShiftAndTurnByStars(*this, other, maxRotation, 2, dx, dy, angle);
}

bool TAImage::FindAlignMatrix(TAImage& other, int32_t scalePercent, bool allowCentroid, TAlignMatrix& m)
{
    TSimilarity t;
    int32_t ownStars;
    if (MatchImageStars(*this, other, 180.0f, 0, scalePercent, t, ownStars)) {
        m.SetSimilarity(t.TX, t.TY, t.E, t.H);
        return true;
    }
    m.SetIdentity();
    // The matrix is already the identity here. Enough stars without a match is a failure, while
    // too few stars with centroids disallowed counts as success with the identity.
    if (ownStars >= 4) return false;
    if (!allowCentroid) return true;
    double dx, dy;
    if (!ShiftByCentroid(other, dx, dy)) return false;
    // The shift is Other minus this image, and the matrix maps Other onto this image, hence the
    // negation.
    m.SetTranslation(-dx, -dy);
    return true;
}

bool TAImage::AlignChannelsBySegments(int32_t n, TAlignMatrix& red, TAlignMatrix& blue) const
{
    const auto green = PlaneStars(*this, *Main, n);
    bool any = false;
    const TBWImage* planes[2] = {&RedPlane(), &BluePlane()};
    TAlignMatrix* results[2] = {&red, &blue};
    for (int32_t i = 0; i < 2; ++i) {
        const auto stars = PlaneStars(*this, *planes[i], n);
        TSimilarity t;
        if (stars->MatchSegments(*green, Width(), Height(), n, 5.0f, 0, 2, t.TX, t.TY, t.E, t.H)) {
            results[i]->SetSimilarity(t.TX, t.TY, t.E, t.H);
            any = true;
        } else {
            // A channel without a match gets the identity and so stays in place; the answer is
            // true when at least one channel matched.
            results[i]->SetIdentity();
        }
    }
    return any;
}

bool TAImage::AlignChannelsByPolynomial(int32_t n, bool cubic, TPoly2D& p1, TPoly2D& q1, TPoly2D& p2,
                                        TPoly2D& q2) const
{
    const auto green = PlaneStars(*this, *Main, n);
    const auto red = PlaneStars(*this, RedPlane(), n);
    const auto blue = PlaneStars(*this, BluePlane(), n);
    const int32_t order = cubic ? 3 : 1;
    // Green is the list being matched here, the reverse of AlignChannelsBySegments, so these
    // polynomials run in the opposite direction to its matrices.
    const double toRed = green->MatchTriangles(*red, Width(), Height(), n, 5.0f, 1, order, p1, q1);
    const double toBlue = green->MatchTriangles(*blue, Width(), Height(), n, 5.0f, 1, order, p2, q2);
    // One score above 4.5 is enough, so true does not mean that both channels matched.
    return toRed > 4.5 || toBlue > 4.5;
}

int32_t TAImage::FindAlignTriangles(const TAImage& other, int32_t n, bool cubic, TPoly2D& p, TPoly2D& q) const
{
    return MatchTrianglesRetry(*this, other, n, cubic ? 3 : 1, p, q) ? 2 : 0;
}

bool TAImage::AddAligned(const TAImage& other, double a, double b)
{
    TSimilarity t;
    int32_t ownStars;
    const double scale2 = MatchImageStars(*this, other, 25.0f, 1, 2, t, ownStars)
                              ? static_cast<double>(t.E) * t.E + static_cast<double>(t.H) * t.H
                              : 0.0;
    // The squared scale is a divisor below. The negated comparison also catches NaN, and false
    // still means the images were mixed, only without alignment.
    if (!(scale2 > 1e-12)) {
        MixImage(other, a, b);
        return false;
    }
    const int32_t w = Width();
    const int32_t h = Height();
    const double cx = w / 2;
    const double cy = h / 2;
    // Each pixel looks up its source through the inverse of the found
    // transform, which maps Other's pixels (about the centre) onto these.
    const double ie = t.E / scale2;
    const double ih = t.H / scale2;
    // Positions stay below the last column and row because bilinear sampling also needs the next
    // pixel on each axis.
    const double limitX = other.Width() - 1;
    const double limitY = other.Height() - 1;
    const bool color = IsColor();
    TBWImage* const planes[3] = {Main.get(), color ? Red.get() : nullptr, color ? Blue.get() : nullptr};
    const TBWImage* const sources[3] = {other.Main.get(), &other.RedPlane(), &other.BluePlane()};
    TSyncCounter counter(IsLargeForThreads() ? ThreadCount() : 1);
    TSyncCounter::ParCall(counter, [&] {
        // Workers draw row numbers from the shared counter, and each writes only to the rows it
        // drew.
        for (int32_t i = counter.NextIndex(); i < h; i = counter.NextIndex()) {
            const double v = i - cy - t.TY;
            for (int32_t j = 0; j < w; ++j) {
                const double u = j - cx - t.TX;
                // With E = 0 and H = 2, ie is 0 and ih is 0.5, so u = 0, v = 10 looks up the
                // source 5 pixels left of the centre.
                const double gx = ie * u - ih * v + cx;
                const double gy = ih * u + ie * v + cy;
                // A pixel whose source lies outside Other keeps its value and is not multiplied by
                // a.
                if (!(gx >= 0.0 && gx < limitX && gy >= 0.0 && gy < limitY)) continue;
                for (int32_t c = 0; c < 3; ++c) {
                    if (planes[c] == nullptr) continue;
                    float* pixel = planes[c]->PixelPtr(j, i);
                    *pixel = static_cast<float>(
                        *pixel * a +
                        sources[c]->GetBilinear(static_cast<float>(gx), static_cast<float>(gy)) * b);
                }
            }
        }
    });
    return true;
}

} // namespace ov
