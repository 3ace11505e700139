/*
 * Paints stars over with an estimate of the sky plus random noise, so the patches do not look
 * smooth. RemoveStarsBW takes the stars in list order; RemoveOneStar settles the disc radius H and
 * then calls RemoveStarDisc for a constant level or RemoveStarInterpolated for a surface fitted to
 * the surroundings. Both walk the disc through ForDiscSquare and fade its rim with SoftDiscEdge.
 * When source and destination are the same plane, later stars measure and read what earlier ones
 * painted, so the list order affects the result.
 */
#include "imaging/StarRemoval.h"

#include "base/Random.h"
#include "base/image/LocalMeasures.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "base/stars/TStarItem.h"
#include "base/stars/TStarList.h"
#include "imaging/OperationFrame.h"
#include "imaging/StarSky.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ov {

namespace {

constexpr int32_t kRemovalRingPoints = 16;
constexpr int32_t kRemovalAdaptiveStop = 13;
constexpr float kRemovalNoiseFactor = 0.82f;
constexpr float kRemovalExcessSigmas = 2.0f;

// What every star of a plane shares.
struct TRemovalPlane
{
    TBWImage& Dest;
    const TBWImage& Source;
    int32_t SizeClass;
    bool UseMask;
};

// The square of half-side H about (X0, Y0) cut to the plane: Fn(x, y, i, j)
// with (i, j) the offset from the centre.
template <class Fn> void ForDiscSquare(const TBWImage& plane, int32_t x0, int32_t y0, int32_t h, Fn&& fn)
{
    // The limits are computed in 64 bits, so a centre far off the plane cannot overflow them; it
    // just leaves the loops empty.
    const int64_t ja = std::max<int64_t>(-h, -static_cast<int64_t>(y0));
    const int64_t jb = std::min<int64_t>(h, static_cast<int64_t>(plane.Height) - 1 - y0);
    const int64_t ia = std::max<int64_t>(-h, -static_cast<int64_t>(x0));
    const int64_t ib = std::min<int64_t>(h, static_cast<int64_t>(plane.Width) - 1 - x0);
    for (int64_t j = ja; j <= jb; ++j)
        for (int64_t i = ia; i <= ib; ++i)
            fn(static_cast<int32_t>(x0 + i), static_cast<int32_t>(y0 + j), static_cast<double>(i),
               static_cast<double>(j));
}

// Fill mixed with the source by the soft edge of the disc: full up to E =
// distance - 0.5 <= H - 1, fading to nothing at E = H.
float SoftDiscEdge(float fill, float source, double e, int32_t h)
{
    // With H = 5 the fill is complete up to e = 4, half at 4.5 and gone at 5. With H = 0 only the
    // centre pixel is reached, at e = -0.5, and it gets half the fill.
    if (e <= h - 1) return fill;
    const float a = static_cast<float>(h - e);
    return fill * a + source * (1.0f - a);
}

void RemoveStarDisc(const TRemovalPlane& p, int32_t x0, int32_t y0, int32_t h, float level, float sigma)
{
    ForDiscSquare(p.Source, x0, y0, h, [&](int32_t x, int32_t y, double i, double j) {
        const double e = std::sqrt(i * i + j * j) - 0.5;
        if (e > h) return;
        const float fill = level + RandomGaussApprox(kRemovalNoiseFactor * sigma);
        p.Dest.SetPixelMasked(x, y, SoftDiscEdge(fill, p.Source.GetPixelFast(x, y), e, h), p.UseMask);
    });
}

// The fill is a mean of 16 ring samples weighted by inverse squared distance, so each pixel leans
// towards the sky nearest to it and a gradient across the star survives.
void RemoveStarInterpolated(const TRemovalPlane& p, int32_t x0, int32_t y0, int32_t h, float sigma)
{
    int32_t px[kRemovalRingPoints];
    int32_t py[kRemovalRingPoints];
    float pv[kRemovalRingPoints];
    // The samples are taken before the first pixel is painted: their 3 x 3 squares reach into the
    // disc, and in place they would otherwise pick up new values. On small discs rounding makes
    // points coincide; at H = 0 the 16 points cover just the 8 neighbours, and repeated ones count
    // more.
    for (int32_t k = 0; k < kRemovalRingPoints; ++k) {
        const double a = k * 2.0 * std::numbers::pi / kRemovalRingPoints;
        px[k] = x0 + RoundClamped(std::cos(a) * (h + 1));
        py[k] = y0 + RoundClamped(std::sin(a) * (h + 1));
        pv[k] = p.Source.Sum3x3Clamped(px[k], py[k]) * (1.0f / 9.0f);
    }
    ForDiscSquare(p.Source, x0, y0, h, [&](int32_t x, int32_t y, double i, double j) {
        const double d = std::sqrt(i * i + j * j);
        if (d > h + 0.5) return;
        double sum = 0.0;
        double weights = 0.0;
        for (int32_t k = 0; k < kRemovalRingPoints; ++k) {
            const double dx = static_cast<double>(x) - px[k];
            const double dy = static_cast<double>(y) - py[k];
            // The 0.1 keeps the weight finite, at 10, when a pixel falls on a ring point. One
            // pixel away it is about 0.91, three pixels away about 0.11.
            const double w = 1.0 / (dx * dx + dy * dy + 0.1);
            sum += w * pv[k];
            weights += w;
        }
        const float fill = static_cast<float>(sum / weights) + RandomGaussApprox(kRemovalNoiseFactor * sigma);
        p.Dest.SetPixelMasked(x, y, SoftDiscEdge(fill, p.Source.GetPixelFast(x, y), d - 0.5, h), p.UseMask);
    });
}

void RemoveOneStar(const TRemovalPlane& p, const TStarItem& star, double size, bool gradient)
{
    int32_t x0 = 0;
    int32_t y0 = 0;
    StarPixel(star, x0, y0);
    const int32_t c = p.SizeClass;
    const float sigma = PlaneLocalNoiseAt(p.Source, x0, y0, c / 2, 3 * c / 2);
    int32_t h = 0;
    float level = 0.0f;
    if (size >= 0.5) {
        // FWHM 6 and Aperture 4 give min(6, 4.8) = 4.8: size 50 makes H = 5, size 100 makes it 10.
        h = RoundClamped(std::min(star.FWHM, star.Aperture * 1.2f) * size / 50.0);
        // 2 H + 1 is the diameter of the disc to be painted, so the sky ring starts outside it.
        // The gradient form takes its level from its own ring points and needs none here.
        if (!gradient) level = AnnulusLevel(p.Source, x0, y0, 2 * h + 1, 1, 3 * c);
    } else {
        // The radius search already yields the sky level of its last round, so no second ring is
        // measured.
        const TStarRadius r =
            StarRadius(p.Source, x0, y0, c, 1, 3 * c, kRemovalAdaptiveStop, kRemovalExcessSigmas * sigma);
        h = r.Radius;
        level = r.Level;
    }
    // A disc wider than the plane paints nothing more; garbage sizes stop here.
    h = std::clamp(h, 0, p.Source.Width + p.Source.Height);
    if (gradient)
        RemoveStarInterpolated(p, x0, y0, h, sigma);
    else
        RemoveStarDisc(p, x0, y0, h, level, sigma);
}

} // namespace

void RemoveStarsBW(TBWImage& dest, const TBWImage& source, const TStarList& list, double size, bool gradient)
{
    if (!dest.SameSize(source) || !source.IsAllocated()) return;
    const TRemovalPlane p{dest, source, StarSizeClass(source), dest.HasActiveMask()};
    for (const TStarItem& star : list.Items())
        RemoveOneStar(p, star, size, gradient);
    // In place the original pixels are already overwritten, so there is nothing left to blend with
    // and only the masked stores apply.
    if (&dest != &source) dest.MaskBlend(source);
}

void RemoveStars(TAImage& dest, const TAImage* source, const TStarList& list, double size, bool adaptive,
                 bool gradient)
{
    if (list.Count() == 0) return;
    // Any size below 0.5 makes RemoveOneStar measure the radius.
    if (adaptive) size = 0.0;
    RunPlanesInTurn(dest, source, [&](TBWImage& d, const TBWImage& s) {
        RemoveStarsBW(d, s, list, size, gradient);
        return true;
    });
}

} // namespace ov
