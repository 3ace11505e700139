#include "imaging/RotoTranScale.h"

#include "base/ParallelFor.h"
#include "base/Rounding.h"
#include "base/geometry/AngleUnits.h"
#include "base/geometry/TAlignMatrix.h"
#include "base/image/PlaneSelection.h"
#include "base/image/TAImage.h"
#include "imaging/BilinearRuns.h"
#include "imaging/ImageShift.h"
#include "imaging/RowBands.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace ov {

namespace {

// Rotation and scale that move no corner of the image by this much are
// applied as a shift.
constexpr double kShiftOnlyEdgeMove = 0.1;
// The sentinel centre of RotateAbout: both coordinates exactly this.
constexpr double kCenterSentinel = -1.0;

// The source's edge rule for one run, restored whatever it was.
class TEdgeRuleScope
{
public:
    TEdgeRuleScope(TBWImage& plane, bool edge) : plane_(plane), old_(plane.EdgeExtend)
    {
        plane.EdgeExtend = edge;
    }
    ~TEdgeRuleScope() { plane_.EdgeExtend = old_; }
    TEdgeRuleScope(const TEdgeRuleScope&) = delete;
    TEdgeRuleScope& operator=(const TEdgeRuleScope&) = delete;

private:
    TBWImage& plane_;
    bool old_;
};

// The source positions of one destination row, then their bilinear reads.
struct TRowPositions
{
    std::vector<float> X;
    std::vector<float> Y;
};

void RotoTranScaleRow(TBWImage& dest, const TBWImage& source, int32_t y, float tx, float ty, float s, float c,
                      TRowPositions& at)
{
    const float row = static_cast<float>(y);
    const float x0 = s * row + tx;
    const float y0 = c * row + ty;
    int32_t x = 0;
#if defined(__SSE2__)
    // The same float operations four columns at a time (column numbers are
    // exact in float).
    __m128 col = _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f);
    for (; x + 4 <= dest.Width; x += 4) {
        _mm_storeu_ps(&at.X[x], _mm_add_ps(_mm_set1_ps(x0), _mm_mul_ps(_mm_set1_ps(c), col)));
        _mm_storeu_ps(&at.Y[x], _mm_sub_ps(_mm_set1_ps(y0), _mm_mul_ps(_mm_set1_ps(s), col)));
        col = _mm_add_ps(col, _mm_set1_ps(4.0f));
    }
#endif
    for (; x < dest.Width; ++x) {
        const float col = static_cast<float>(x);
        at.X[x] = x0 + c * col;
        at.Y[x] = y0 - s * col;
    }
    BilinearRun(source, at.X.data(), at.Y.data(), dest.PixelPtr(0, y), dest.Width);
}

// Plane Kind of a run's source: Source's own, or this image's copied into
// Scratch. Writable, since the drivers switch its edge rule for their run.
TBWImage& SourcePlane(const TAImage& image, const TAImage* source, TBWImage* scratch, int32_t kind)
{
    SelectPlane(image, source, scratch, kind);
    return scratch != nullptr ? *scratch : *PlaneOfCode(*source, kind);
}

} // namespace

void RotoTranScaleBW(TBWImage& dest, TBWImage& source, float tx, float ty, float s, float c, bool edge)
{
    if (&dest == &source || !dest.IsAllocated()) return;
    const TEdgeRuleScope rule(source, edge);
    const int32_t w = dest.Width;
    ForEachRowInBands(
        dest.Height, kGeometryBandRows,
        [w] {
            return TRowPositions{std::vector<float>(w), std::vector<float>(w)};
        },
        [&](TRowPositions& at, int32_t y) { RotoTranScaleRow(dest, source, y, tx, ty, s, c, at); });
}

void RotatedBoundingSize(int32_t w, int32_t h, double angleDeg, int32_t& newWidth, int32_t& newHeight)
{
    const double s = std::sin(angleDeg * kRadPerDeg);
    const double c = std::cos(angleDeg * kRadPerDeg);
    newWidth = std::max(std::abs(RoundClamped(w * c + h * s)), std::abs(RoundClamped(w * c - h * s)));
    newHeight = std::max(std::abs(RoundClamped(-w * s + h * c)), std::abs(RoundClamped(-w * s - h * c)));
}

void RotatePointOffset(double ax, double ay, double bx, double by, double angleDeg, double& dx, double& dy)
{
    const double s = std::sin(angleDeg * kRadPerDeg);
    const double c = std::cos(angleDeg * kRadPerDeg);
    dx = bx * c + by * s - ax;
    dy = -bx * s + by * c - ay;
}

void TBWImage::RotateAbout(TBWImage& source, double cx, double cy, double angleDeg)
{
    const double s = std::sin(angleDeg * kRadPerDeg);
    const double c = std::cos(angleDeg * kRadPerDeg);
    double ex = cx;
    double ey = cy;
    if (!SameSize(source)) {
        ex = CenterX();
        ey = CenterY();
    }
    RotoTranScaleBW(*this, source, static_cast<float>(cx - c * ex - s * ey),
                    static_cast<float>(cy + s * ex - c * ey), static_cast<float>(s), static_cast<float>(c),
                    source.EdgeExtend);
}

void TAImage::RotoTranScale(const TAImage* source, float tx, float ty, float s, float c, bool withWcs,
                            bool edge)
{
    if (source == this) source = nullptr;
    const std::unique_ptr<TBWImage> scratch = NewPlane(source);
    RotoTranScaleBW(*Main, SourcePlane(*this, source, scratch.get(), kPlaneMain), tx, ty, s, c, edge);
    if (IsColor()) {
        RotoTranScaleBW(*Red, SourcePlane(*this, source, scratch.get(), kPlaneRed), tx, ty, s, c, edge);
        RotoTranScaleBW(*Blue, SourcePlane(*this, source, scratch.get(), kPlaneBlue), tx, ty, s, c, edge);
    }
    if (HasWcs && withWcs) TransformWcs(tx, ty, s, c);
}

void TAImage::ApplyAlignMatrix(const TAImage* source, const TAlignMatrix& m, bool invert)
{
    TAlignMatrix t = m;
    if (invert) t.Invert();
    if (t.MaxEdgeShift(Width(), Height()) < kShiftOnlyEdgeMove) {
        ShiftSelf(*this, -t.TX, -t.TY, false, true);
        return;
    }
    RotoTranScale(source, static_cast<float>(t.TX), static_cast<float>(t.TY),
                  static_cast<float>(t.ScaleSin()), static_cast<float>(t.ScaleCos()), true, true);
}

void TAImage::RotateAbout(const TAImage* source, double cx, double cy, double angleDeg, bool withWcs)
{
    if (cx == kCenterSentinel && cy == kCenterSentinel) {
        cx = CenterX();
        cy = CenterY();
    }
    std::unique_ptr<TAImage> copy;
    if (source == nullptr || source == this) {
        copy = CreateLike(true, true);
        source = copy.get();
    }
    Main->RotateAbout(*source->Main, cx, cy, angleDeg);
    if (source->IsColor() && IsColor()) {
        Red->RotateAbout(*source->Red, cx, cy, angleDeg);
        Blue->RotateAbout(*source->Blue, cx, cy, angleDeg);
    }
    if (source->HasActiveMask()) {
        // Allocated to be filled: every value is written.
        Mask.Allocate();
        Mask.RotateFrom(source->Mask, static_cast<float>(cx), static_cast<float>(cy),
                        static_cast<float>(angleDeg));
        Mask.UpdateBounds();
        Mask.MarkRedraw();
    }
    if (source->HasWcs && withWcs) {
        // The point of this image that shows the source's (CX, CY), as the
        // planes placed it.
        const bool sameSize = SameSize(*source, false);
        const double ex = sameSize ? cx : CenterX();
        const double ey = sameSize ? cy : CenterY();
        double dx, dy;
        RotatePointOffset(cx, cy, ex, ey, angleDeg, dx, dy);
        source->CopyInfoTo(*this, false, true, false);
        RotateWcs(angleDeg * kRadPerDeg, -dx, -dy);
    }
}

void TAImage::RotateAboutCenter(const TAImage* source, double angleDeg, bool withWcs)
{
    const TAImage& from = source != nullptr ? *source : *this;
    RotateAbout(source, from.CenterX(), from.CenterY(), angleDeg, withWcs);
}

} // namespace ov
