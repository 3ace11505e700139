/*
 * Turns, scales and shifts images by asking, for each destination pixel, which source position it
 * shows, and reading that position bilinearly. RotoTranScaleBW does this for one plane; the
 * angle-based methods work out its translation from a centre point first. The whole-image methods
 * run the planes with the same parameters and then move the mask or the sky solution where they
 * handle one. A plane cannot be its own source, so in-place calls read from a copy.
 */
#include "imaging/RotoTranScale.h"

#include "base/ParallelFor.h"
#include "base/geometry/AngleUnits.h"
#include "base/geometry/TAlignMatrix.h"
#include "base/image/PlaneSelection.h"
#include "base/image/TAImage.h"
#include "imaging/GeometryRows.h"
#include "imaging/ImageShift.h"
#include "imaging/SourcePlaneRules.h"
#include "vcl/Rounding.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace ov {

namespace {

// Rotation and scale that move no corner of the image by this much are
// applied as a shift.
constexpr double kShiftOnlyEdgeMove = 0.1;
// The sentinel centre of RotateAbout: both coordinates exactly this.
constexpr double kCenterSentinel = -1.0;

} // namespace

void RotoTranScaleBW(TBWImage& dest, TBWImage& source, float tx, float ty, float s, float c, bool edge)
{
    if (&dest == &source || !dest.IsAllocated()) return;
    // The edge rule is a setting of the source plane itself, which is why Source is not const.
    const TEdgeRuleScope rule(source, edge);
    ResampleRows(dest, source, [&](int32_t y, TRowPositions& at) {
        const float row = static_cast<float>(y);
        // A row is a straight line through the source: a start point, then a step of (C, -S) per
        // pixel. C = 0.5 with S = 0 therefore magnifies twice.
        LinearRowPositions(s * row + tx, c, c * row + ty, -s, at, dest.Width);
    });
}

void RotatedBoundingSize(int32_t w, int32_t h, double angleDeg, int32_t& newWidth, int32_t& newHeight)
{
    const double s = std::sin(angleDeg * kRadPerDeg);
    const double c = std::cos(angleDeg * kRadPerDeg);
    // The two candidates are the extents of the rectangle's diagonals, and the larger one bounds
    // it. 400 x 300 at 30 degrees gives 496 and 196 across, 60 and 460 down. The absolute values
    // cover the other quadrants.
    newWidth = std::max(std::abs(RoundClamped(w * c + h * s)), std::abs(RoundClamped(w * c - h * s)));
    newHeight = std::max(std::abs(RoundClamped(-w * s + h * c)), std::abs(RoundClamped(-w * s - h * c)));
}

void RotatePointOffset(double ax, double ay, double bx, double by, double angleDeg, double& dx, double& dy)
{
    const double s = std::sin(angleDeg * kRadPerDeg);
    const double c = std::cos(angleDeg * kRadPerDeg);
    // This is the negated translation of RotoTranScaleBW. With A = B = (10, 20) and 90 degrees, DX
    // = 10 and DY = -30, while the planes use TX = -10 and TY = 30.
    dx = bx * c + by * s - ax;
    dy = -bx * s + by * c - ay;
}

void TBWImage::RotateAbout(TBWImage& source, double cx, double cy, double angleDeg)
{
    const double s = std::sin(angleDeg * kRadPerDeg);
    const double c = std::cos(angleDeg * kRadPerDeg);
    double ex = cx;
    double ey = cy;
    // Planes of equal size keep (CX, CY) in place; otherwise that source point lands in the middle
    // of this plane.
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
    // The image itself and null take the same path. The plane read must still differ from the
    // plane written, as RotoTranScaleBW otherwise returns without doing anything.
    if (source == this) source = nullptr;
    const std::unique_ptr<TBWImage> scratch = NewPlane(source);
    RotoTranScaleBW(*Main, WritableSourcePlane(*this, source, scratch.get(), kPlaneMain), tx, ty, s, c, edge);
    if (IsColor()) {
        RotoTranScaleBW(*Red, WritableSourcePlane(*this, source, scratch.get(), kPlaneRed), tx, ty, s, c,
                        edge);
        RotoTranScaleBW(*Blue, WritableSourcePlane(*this, source, scratch.get(), kPlaneBlue), tx, ty, s, c,
                        edge);
    }
    // Transforms the solution this image already holds; unlike RotateAbout, nothing is taken from
    // the source's.
    if (HasWcs && withWcs) TransformWcs(tx, ty, s, c);
}

void TAImage::ApplyAlignMatrix(const TAImage* source, const TAlignMatrix& m, bool invert)
{
    TAlignMatrix t = m;
    // Inverted before the test, so both branches below use the final direction.
    if (invert) t.Invert();
    if (t.MaxEdgeShift(Width(), Height()) < kShiftOnlyEdgeMove) {
        // TX says where a destination pixel reads: with TX = 5, pixel x shows x + 5 and the
        // picture moves 5 to the left, hence the minus signs.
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
    // The planes are overwritten one after another, so an in-place turn needs an unchanged copy to
    // read.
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
        // The bounds follow from the mask's values, so they are updated after the turn.
        Mask.UpdateBounds();
        Mask.MarkRedraw();
    }
    if (source->HasWcs && withWcs) {
        // The point of this image that shows the source's (CX, CY), as the
        // planes placed it.
        const bool sameSize = SameSize(*source, false);
        // Must choose the same point as TBWImage::RotateAbout, or the solution no longer matches
        // the pixels.
        const double ex = sameSize ? cx : CenterX();
        const double ey = sameSize ? cy : CenterY();
        double dx, dy;
        RotatePointOffset(cx, cy, ex, ey, angleDeg, dx, dy);
        // The copy comes first: it brings in the source's solution, which RotateWcs then turns.
        source->CopyInfoTo(*this, false, true, false);
        RotateWcs(angleDeg * kRadPerDeg, -dx, -dy);
    }
}

void TAImage::RotateAboutCenter(const TAImage* source, double angleDeg, bool withWcs)
{
    const TAImage& from = source != nullptr ? *source : *this;
    // Uses the source's centre, so on a larger canvas the source's middle lands in the canvas's
    // middle.
    RotateAbout(source, from.CenterX(), from.CenterY(), angleDeg, withWcs);
}

} // namespace ov
