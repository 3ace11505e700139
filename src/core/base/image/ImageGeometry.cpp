/*
 * Flips, shifts and crops a whole image: its planes and, as the operation and its flags require,
 * its mask and its astrometric solution. The pixels move first and the solution is adjusted
 * afterwards by the same amounts, so that sky positions stay with their pixels.
 */
#include "base/image/TAImage.h"
#include "vcl/Rounding.h"

#include <cmath>

namespace ov {

namespace {

constexpr double kHalfPixel = 0.5;

} // namespace

void TAImage::FlipHorizontal(bool withWcs, bool withMask)
{
    Main->FlipHorizontal();
    if (IsColor()) {
        Red->FlipHorizontal();
        Blue->FlipHorizontal();
    }
    if (withMask && HasActiveMask()) {
        Mask.FlipHorizontal();
        // The bounds describe the mask before the flip and have to be computed again.
        Mask.UpdateBounds();
    }
    if (withWcs) FlipWcs(false);
}

void TAImage::FlipVertical(bool withWcs, bool withMask)
{
    Main->FlipVertical();
    if (IsColor()) {
        Red->FlipVertical();
        Blue->FlipVertical();
    }
    if (withMask && HasActiveMask()) {
        Mask.FlipVertical();
        Mask.UpdateBounds();
    }
    if (withWcs) FlipWcs(true);
}

void TAImage::Shift(double dx, double dy, bool whole, bool withWcs)
{
    // The planes ignore a shift they cannot make; the solution must too.
    if (!std::isfinite(dx) || !std::isfinite(dy)) return;
    // A whole shift moves the pixels by the rounded amounts, and the solution
    // has to follow what the pixels did.
    if (whole) {
        dx = RoundFloatSafe(dx);
        dy = RoundFloatSafe(dy);
    }
    if (IsColor()) {
        Red->Shift(dx, dy, whole);
        Blue->Shift(dx, dy, whole);
    }
    Main->Shift(dx, dy, whole);
    // The offsets are negated because they give the old position of the new origin: after a shift
    // by +3 pixel 0 holds what was at -3. CopyRegionTo passes its corner unnegated for the same
    // reason.
    if (withWcs) RescaleWcs(1.0, 1.0, -dx, -dy);
}

void TAImage::ShiftHalfPixel(bool positive)
{
    const double d = positive ? kHalfPixel : -kHalfPixel;
    // Not whole, or the half pixel would be rounded away. The solution is left as it was.
    Shift(d, d, false, false);
}

void TAImage::CopyRegionTo(TAImage& target, int32_t x0, int32_t y0, bool withWcs) const
{
    if (&target == this) return;
    // Only the colour state is matched; the target keeps its own size, which sets the extent of
    // the region.
    if (target.IsColor() != IsColor()) target.Resize(target.Width(), target.Height(), IsColor());
    Main->CopyRegionTo(*target.Main, x0, y0);
    if (IsColor()) {
        Red->CopyRegionTo(*target.Red, x0, y0);
        Blue->CopyRegionTo(*target.Blue, x0, y0);
    }
    if (HasActiveMask()) {
        target.Mask.Allocate();
        target.Mask.CopyRegionFrom(Mask, x0, y0);
        target.Mask.UpdateBounds();
    }
    if (HasWcs && withWcs) {
        // The solution has to be in the target before its origin can be moved to the region's
        // corner.
        CopyInfoTo(target, false, true, false);
        target.RescaleWcs(1.0, 1.0, x0, y0);
    }
}

} // namespace ov
