/*
 * Paints selections into a 16-bit mask and shows them on 32-bit bitmaps. Shapes, fills and value
 * matches write weights from 0 to 65535. The overlays turn a weight's high byte into a mix of the
 * rendered pixel with a tint, a checkerboard or a second bitmap, and the grey preview shows that
 * byte itself. Mask row y pairs with bitmap row y counted from the bottom. A bitmap's top byte
 * carries marks: the grey preview keeps it, and the mark reader turns it back into mask values.
 */
#include "base/image/MaskPainting.h"

#include "base/ParallelFor.h"
#include "base/image/TAMask.h"
#include "base/image/TBWImage.h"
#include "vcl/Rounding.h"
#include "vcl/TBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace ov {

namespace {

// Products of coordinate differences: int32 coordinates give differences up
// to 2^32, whose products overflow 64 bits.
using Wide = __int128;

// Both are 32-bit bitmaps of the mask's size.
bool FitsMask(const TAMask& mask, const vcl::TBitmap& bitmap)
{
    return mask.IsAllocated() && bitmap.PixelFormat() == vcl::TPixelFormat::pf32bit &&
           bitmap.Width() == mask.Width() && bitmap.Height() == mask.Height();
}

constexpr uint32_t kCheckerLight = 0x909090;
constexpr uint32_t kCheckerDark = 0x787878;
// From here on a pixel counts as fully selected for the overlays (value >> 8 = 255).
constexpr uint16_t kOverlayFull = 65280;

// Compresses each channel to an eighth and lifts red most, giving a dark red image of the pixel:
// white becomes 111, 47, 39. The top byte of the result is zero.
uint32_t TintOf(uint32_t p)
{
    const uint32_t r = ((p >> 16) & 0xFF) / 8 + 80;
    const uint32_t g = ((p >> 8) & 0xFF) / 8 + 16;
    const uint32_t b = (p & 0xFF) / 8 + 8;
    return (r << 16) | (g << 8) | b;
}

} // namespace

// Even-odd test: counts the edges that pass above the point, and an odd count means inside. Points
// on the outline may fall either way: for a square from 0 to 10, the side y = 0 is inside and y =
// 10 is not.
bool PointInPolygon(int32_t x, int32_t y, const TPoint* points, int32_t n)
{
    if (n < 3) return false;
    bool inside = false;
    TPoint prev = points[n - 1];
    for (int32_t i = 0; i < n; ++i) {
        const TPoint cur = points[i];
        // An edge counts when exactly one end lies left of x. A corner shared by two edges is thus
        // not counted twice in passing, and vertical edges drop out.
        if ((cur.x < x) != (prev.x < x)) {
            const TPoint l = prev.x >= cur.x ? cur : prev;
            const TPoint r = prev.x >= cur.x ? prev : cur;
            const Wide lhs =
                static_cast<Wide>(static_cast<int64_t>(y) - l.y) * (static_cast<int64_t>(r.x) - l.x);
            const Wide rhs =
                static_cast<Wide>(static_cast<int64_t>(r.y) - l.y) * (static_cast<int64_t>(x) - l.x);
            // Compares y with the edge's height at x without dividing. r.x is greater than l.x
            // here, so multiplying keeps the direction of the comparison.
            if (lhs < rhs) inside = !inside;
        }
        prev = cur;
    }
    return inside;
}

// Mixes all four bytes, the top one too, with w in 0..256 as the share of b: 0 and 200 at w = 128
// give 100. Equal inputs come back unchanged.
uint32_t BlendPixel8(uint32_t a, uint32_t b, uint32_t w)
{
    uint32_t out = 0;
    for (int32_t shift = 0; shift < 32; shift += 8) {
        const uint32_t ca = (a >> shift) & 0xFF;
        const uint32_t cb = (b >> shift) & 0xFF;
        out |= (((ca * (256 - w) + cb * w) >> 8) & 0xFF) << shift;
    }
    return out;
}

void DrawOverRow2(uint32_t* p, const uint32_t* s, const uint16_t* m, int32_t x0, int32_t x1)
{
    // A value is fully selected when its high byte is 255: the wholly
    // selected stretches, which keep the rendered pixels, go four values at a
    // time.
    constexpr uint64_t kHighBytes = 0xFF00FF00FF00FF00u;
    for (int32_t x = x0; x <= x1;) {
        uint64_t four = 0;
        // With fewer than four values left, four stays zero and the test below fails, so nothing
        // is read past x1.
        if (x + 3 <= x1) std::memcpy(&four, m + x, sizeof(four));
        if ((four & kHighBytes) == kHighBytes) {
            x += 4;
            continue;
        }
        // Zero weight takes the source pixel outright; values between mix source and rendered
        // pixel by the high byte.
        if (m[x] < kOverlayFull) p[x] = m[x] == 0 ? s[x] : BlendPixel8(s[x], p[x], m[x] >> 8);
        ++x;
    }
}

void TAMask::FillEllipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t v, bool ellipse)
{
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // Centre, sides and radius come from the corners as given, before they
    // are clamped, so a shape reaching past the border keeps its form.
    const float cx = (static_cast<float>(x1) + static_cast<float>(x2)) / 2.0f;
    const float cy = (static_cast<float>(y1) + static_cast<float>(y2)) / 2.0f;
    // Both corners belong to the shape, hence the + 1: columns 0 to 9 are 10 wide.
    const float wd = static_cast<float>(static_cast<int64_t>(x2) - x1 + 1);
    const float ht = static_cast<float>(static_cast<int64_t>(y2) - y1 + 1);
    const float r = std::max(wd, ht) / 2.0f;
    // Stretches the shorter axis so that one circle test serves the ellipse. A box 10 wide and 5
    // high has r = 5 and sy = 2, so a pixel 2 rows from the centre counts as 4 away.
    const float sx = wd > ht ? 1.0f : ht / wd;
    const float sy = wd > ht ? wd / ht : 1.0f;
    BoundsValid = false;
    if (data_ == nullptr) return;
    ClampPoint(x1, y1);
    ClampPoint(x2, y2);
    const float r2 = r * r;
    for (int32_t y = y1; y <= y2; ++y) {
        uint16_t* row = data_ + static_cast<int64_t>(y) * width_;
        const float dy = (static_cast<float>(y) - cy) * sy;
        for (int32_t x = x1; x <= x2; ++x) {
            if (ellipse) {
                const float dx = (static_cast<float>(x) - cx) * sx;
                if (!(r2 > dx * dx + dy * dy)) continue;
            }
            row[x] = v;
        }
    }
}

// Walks the longer axis one pixel at a time and moves along the other when the error term goes
// negative. From (0, 0) to (4, 2) it sets (0, 0), (1, 0), (2, 1), (3, 1) and (4, 2).
void TAMask::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t v)
{
    if (data_ == nullptr) return;
    // Main axis a, minor axis b.
    const bool flat = std::llabs(static_cast<int64_t>(x2) - x1) >= std::llabs(static_cast<int64_t>(y2) - y1);
    int64_t a1 = flat ? x1 : y1, b1 = flat ? y1 : x1;
    int64_t a2 = flat ? x2 : y2, b2 = flat ? y2 : x2;
    // Walking always upwards along the main axis gives the same pixels whichever end comes first.
    if (a2 < a1) {
        std::swap(a1, a2);
        std::swap(b1, b2);
    }
    const int64_t da = a2 - a1;
    const int64_t db = std::llabs(b2 - b1);
    const int64_t step = b2 > b1 ? 1 : -1;
    const int64_t e0 = da / 2;
    // Only the steps over the mask are walked; the error term of the first
    // one follows in closed form (it stays in 0..da - 1 between steps), so
    // a line far outside costs nothing and the pixels are those of the full walk.
    const int64_t limit = flat ? width_ : height_;
    const int64_t aFirst = std::max<int64_t>(a1, 0);
    const int64_t aLast = std::min<int64_t>(a2, limit - 1);
    if (aFirst > aLast) return;
    int64_t e = e0;
    int64_t b = b1;
    if (aFirst > a1) {
        const Wide k = aFirst - a1;
        const Wide need = k * db - e0;
        // m is the smallest number of minor steps that brings the error back to zero or more after
        // k main steps. From (-3, 0) to (5, 4), k = 3 and need = 8 give m = 1, so the walk starts
        // at (0, 1) with e = 0. The products need 128 bits for distant ends.
        const Wide m = need <= 0 ? 0 : (need + da - 1) / da;
        e = static_cast<int64_t>(e0 - k * db + m * da);
        b = static_cast<int64_t>(b1 + step * m);
    }
    for (int64_t a = aFirst; a <= aLast; ++a) {
        // Minor positions off the mask are drawn in to one pixel beyond its edge; the line relies
        // on SetValue to ignore them there.
        if (flat)
            SetValue(static_cast<int32_t>(a), static_cast<int32_t>(std::clamp<int64_t>(b, -1, height_)), v);
        else
            SetValue(static_cast<int32_t>(std::clamp<int64_t>(b, -1, width_)), static_cast<int32_t>(a), v);
        e -= db;
        if (e < 0) {
            b += step;
            e += da;
        }
    }
}

void TAMask::DrawPolyline(const TPoint* points, int32_t n, uint16_t v)
{
    for (int32_t i = 1; i < n; ++i)
        DrawLine(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, v);
    // Closes the outline. Two points already form the whole line, and a single point draws
    // nothing.
    if (n > 2) DrawLine(points[n - 1].x, points[n - 1].y, points[0].x, points[0].y, v);
}

void TAMask::FillPolygon(const TPoint* points, int32_t n, uint16_t v)
{
    // The outline goes first, because the inside test leaves out some border pixels, and it also
    // gives polygons of fewer than three points their line.
    DrawPolyline(points, n, v);
    if (n < 3 || data_ == nullptr) return;
    int32_t left = points[0].x, right = points[0].x, bottom = points[0].y, top = points[0].y;
    for (int32_t i = 1; i < n; ++i) {
        left = std::min(left, points[i].x);
        right = std::max(right, points[i].x);
        bottom = std::min(bottom, points[i].y);
        top = std::max(top, points[i].y);
    }
    // Limits the search box to the mask, while the test still uses the original corners, so a
    // polygon reaching outside keeps its shape.
    ClampPoint(left, bottom);
    ClampPoint(right, top);
    for (int32_t y = bottom; y <= top; ++y)
        for (int32_t x = left; x <= right; ++x)
            if (PointInPolygon(x, y, points, n)) SetValue(x, y, v);
}

// Fills the region of equal value around the start, joined through sides and not corners. Each
// seed fills its whole horizontal run and leaves one new seed for each matching run in the rows
// below and above.
void TAMask::FloodFill(int32_t x, int32_t y, uint16_t v)
{
    if (data_ == nullptr || x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const uint16_t b = GetClamped(x, y);
    // Filled pixels are told apart only by no longer holding b; with v equal to b the fill would
    // never end.
    if (b == v) return;
    // The pending seeds grow as the region needs: a fixed stack would drop
    // seeds of large combed regions and leave parts of them unfilled.
    std::vector<TPoint> stack;
    stack.push_back({x, y});
    while (!stack.empty()) {
        TPoint p = stack.back();
        stack.pop_back();
        uint16_t* row = data_ + static_cast<int64_t>(p.y) * width_;
        uint16_t* below = p.y > 0 ? row - width_ : nullptr;
        uint16_t* above = p.y < height_ - 1 ? row + width_ : nullptr;
        int32_t px = p.x;
        // A run may have been seeded twice. By the second visit it is filled from end to end, so
        // neither this walk nor the loop below finds anything to do.
        while (px > 0 && row[px - 1] == b)
            --px;
        bool belowOpen = false;
        bool aboveOpen = false;
        for (; px < width_ && row[px] == b; ++px) {
            row[px] = v;
            if (below != nullptr) {
                if (below[px] == b) {
                    // The flag stays set while the neighbouring row keeps matching, so a run gets
                    // one seed here, and a gap allows the next.
                    if (!belowOpen) {
                        stack.push_back({px, p.y - 1});
                        belowOpen = true;
                    }
                } else {
                    belowOpen = false;
                }
            }
            if (above != nullptr) {
                if (above[px] == b) {
                    if (!aboveOpen) {
                        stack.push_back({px, p.y + 1});
                        aboveOpen = true;
                    }
                } else {
                    aboveOpen = false;
                }
            }
        }
    }
}

// Writes full weight up to r - w from the centre, then a linear fall to zero at r. Pixels in the
// circle are replaced even where they held more, and those at r or beyond keep their value.
void TAMask::FillCircleSoft(double cx, double cy, double r, double w)
{
    BoundsValid = false;
    if (data_ == nullptr) return;
    // The shape's box, limited to the mask (what lies outside is not written).
    const int32_t y0 = std::max(RoundClamped(cy - r - 1.0), 0);
    const int32_t y1 = std::min(RoundClamped(cy + r + 1.0), height_ - 1);
    const int32_t x0 = std::max(RoundClamped(cx - r - 1.0), 0);
    const int32_t x1 = std::min(RoundClamped(cx + r + 1.0), width_ - 1);
    const double inner = r - w;
    for (int32_t y = y0; y <= y1; ++y) {
        for (int32_t x = x0; x <= x1; ++x) {
            const double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
            if (d >= r) continue;
            // For r = 10 and w = 4, a distance of 8 gives 1 - 2 / 4 = 0.5. With w = 0 the division
            // is never reached, since each distance below r is also within inner.
            const double l = d <= inner ? 1.0 : 1.0 - (d - inner) / w;
            data_[x + static_cast<int64_t>(y) * width_] = static_cast<uint16_t>(RoundClamped(l * 65535.0));
        }
    }
}

// Replaces the whole selection: pixels outside the tolerance become 0 rather than keeping their
// value. The limit itself still matches, and a NaN pixel does not.
void TAMask::SelectByValue(const TBWImage& plane, float value, float tol, uint16_t mark)
{
    if (data_ == nullptr || plane.Data == nullptr || plane.Width != width_ || plane.Height != height_) return;
    const float* p = plane.Data;
    for (int64_t i = 0; i < count_; ++i)
        data_[i] = std::fabs(value - p[i]) <= tol ? mark : 0;
    BoundsValid = false;
}

void TAMask::SelectByColor(const TBWImage& red, const TBWImage& green, const TBWImage& blue, float r0,
                           float g0, float b0, float tol, uint16_t mark)
{
    // All three planes are checked before the first write, so a mismatch leaves the mask as it
    // was.
    for (const TBWImage* plane : {&red, &green, &blue})
        if (data_ == nullptr || plane->Data == nullptr || plane->Width != width_ || plane->Height != height_)
            return;
    const float* r = red.Data;
    const float* g = green.Data;
    const float* b = blue.Data;
    for (int64_t i = 0; i < count_; ++i) {
        // Each channel must match on its own, which selects a box in colour space, not a sphere.
        const bool hit =
            std::fabs(r0 - r[i]) <= tol && std::fabs(g0 - g[i]) <= tol && std::fabs(b0 - b[i]) <= tol;
        data_[i] = hit ? mark : 0;
    }
    BoundsValid = false;
}

// Fades the unselected parts into a tint of the picture itself or, with checker, into squares of 8
// pixels. It changes the bitmap in place, so a second call would tint the already tinted pixels
// again; render anew first.
void TAMask::DrawOverBitmap(vcl::TBitmap& bitmap, bool checker) const
{
    if (!FitsMask(*this, bitmap)) return;
    for (int32_t y = 0; y < height_; ++y) {
        const uint16_t* m = data_ + static_cast<int64_t>(y) * width_;
        uint32_t* p = bitmap.Pixels32FromBottom(y);
        for (int32_t x = 0; x < width_; ++x) {
            if (m[x] >= kOverlayFull) continue;
            uint32_t o;
            if (checker)
                o = ((x / 8) & 1) == ((y / 8) & 1) ? kCheckerLight : kCheckerDark;
            else
                o = TintOf(p[x]);
            p[x] = m[x] == 0 ? o : BlendPixel8(o, p[x], m[x] >> 8);
        }
    }
}

void TAMask::DrawOverBitmap2(vcl::TBitmap& bitmap, const vcl::TBitmap& source) const
{
    // Both bitmaps must match the mask, because the row helper uses the same index for all three.
    if (!FitsMask(*this, bitmap) || !FitsMask(*this, source)) return;
    for (int32_t y = 0; y < height_; ++y)
        DrawOverRow2(bitmap.Pixels32FromBottom(y), source.Pixels32FromBottom(y),
                     data_ + static_cast<int64_t>(y) * width_, 0, width_ - 1);
}

bool TAMask::DrawGreyToBitmap(vcl::TBitmap& bitmap) const
{
    if (!FitsMask(*this, bitmap)) return false;
    // Live previews repaint whole frames: the rows go out in bands to the workers.
    constexpr int32_t kBandRows = 32;
    // Rounds up so that leftover rows get a band: 100 rows make 4 bands, the last with rows 96 to
    // 99.
    const int32_t bands = (height_ + kBandRows - 1) / kBandRows;
    TSyncCounter counter(ThreadCount());
    TSyncCounter::ParCall(counter, [&] {
        // Each index goes to one worker, and bands share no rows, so the writes need no lock.
        for (int32_t band = counter.NextIndex(); band < bands; band = counter.NextIndex())
            for (int32_t y = band * kBandRows; y < std::min(height_, (band + 1) * kBandRows); ++y) {
                const uint16_t* m = data_ + static_cast<int64_t>(y) * width_;
                uint32_t* p = bitmap.Pixels32FromBottom(y);
                for (int32_t x = 0; x < width_; ++x) {
                    const uint32_t g = m[x] >> 8;
                    const uint32_t t = p[x] >> 24;
                    // Adds the top byte to red, so marked pixels stand out: g = 100 with t = 204
                    // shows full red. The top byte itself is written back, which keeps the marks
                    // through repeated previews.
                    const uint32_t r = std::min<uint32_t>(255, g + t);
                    p[x] = (t << 24) | (r << 16) | (g << 8) | g;
                }
            }
    });
    return true;
}

// Gives v to the pixels whose top byte is exactly 204; the others keep their mask value, so marks
// add to a selection.
void TAMask::SetFromBitmapMarks(const vcl::TBitmap& bitmap, uint16_t v)
{
    if (!FitsMask(*this, bitmap)) return;
    for (int32_t y = 0; y < height_; ++y) {
        uint16_t* m = data_ + static_cast<int64_t>(y) * width_;
        const uint32_t* p = bitmap.Pixels32FromBottom(y);
        for (int32_t x = 0; x < width_; ++x)
            if ((p[x] >> 24) == 204) m[x] = v;
    }
}

} // namespace ov
