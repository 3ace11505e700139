/*
 * Changes saturation and hue pixel by pixel. Each public filter condenses its arguments into a
 * parameter struct once, and RunColorPixels then applies a pixel kernel to the rows, four pixels
 * at a time where allowed and singly for the rest. The kernels are written once against a lane
 * type, so choices that differ between pixels are selects with both sides computed, while choices
 * fixed for the whole call are plain ifs. Negative amounts of the adaptive filter are passed on to
 * HueSaturateFilter.
 */
#include "imaging/HueSaturation.h"

#include "base/image/PlaneStatistics.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "imaging/ColorPixelRows.h"
#include "imaging/FloatLanes.h"
#include "imaging/OperationFrame.h"

#include <cmath>

namespace ov {

namespace {

// The highest sextant position: a turn never reaches 6 and wraps to 0.
constexpr float kSextantCap = 5.9999938f;

struct THueSaturation
{
    // K is 1 + G, so that X + G (X - luminance) can be computed as K X - G luminance.
    float G;
    float K;
    // Saturation raised: negative channels become 0.
    bool Positive;
    // False when the turn reduces to 0, as it does for whole turns.
    bool Hue;
    // 6 H reduced into (-6, 6), so that one step of 6 wraps every position.
    float Turn6;
    bool Spare;
    float Low;
    float High;
    // Divisor of the background fade; not 0 whenever Spare is set.
    float Span;
};

template <class L> struct THuePixel
{
    using T = typename L::T;
    using M = typename L::M;

    static void Apply(const THueSaturation& p, T sr, T sg, T sb, T& outR, T& outG, T& outB)
    {
        const T zero = L::Set(0.0f);
        const T one = L::Set(1.0f);
        // The luminance already multiplied by G. For (100, 50, 0) and G = 1 it is 59.5, and with K
        // = 2 the channels become 140.5, 40.5 and -59.5, the last one then raised to 0 if Positive
        // is set.
        const T y = L::Mul(L::Set(p.G), L::Add(L::Add(L::Mul(L::Set(0.3f), sr), L::Mul(L::Set(0.59f), sg)),
                                               L::Mul(L::Set(0.11f), sb)));
        const T k = L::Set(p.K);
        T r = L::Sub(L::Mul(k, sr), y);
        T g = L::Sub(L::Mul(k, sg), y);
        T b = L::Sub(L::Mul(k, sb), y);
        if (p.Positive) {
            r = L::Max(r, zero);
            g = L::Max(g, zero);
            b = L::Max(b, zero);
        }
        if (p.Hue) {
            const T top = L::Max(L::Max(r, g), b);
            const T bottom = L::Min(L::Min(r, g), b);
            // Grey and black pixels have no hue to turn.
            const M keep = L::Or(L::Equal(top, bottom), L::LessEqual(top, zero));
            T c = L::Sub(top, bottom);
            // Grey pixels divide by 0 here; whatever comes out is dropped by the final selects on
            // keep.
            const T fromR = L::Div(L::Sub(g, b), c);
            const T fromG = L::Add(L::Div(L::Sub(b, r), c), L::Set(2.0f));
            const T fromB = L::Add(L::Div(L::Sub(r, g), c), L::Set(4.0f));
            // The hue position in sextants: around 0 where red is largest, around 2 for green and
            // around 4 for blue. On a tie red goes before green, and green before blue.
            T v = L::Select(L::Equal(r, top), fromR, L::Select(L::Equal(g, top), fromG, fromB));
            v = L::Add(v, L::Set(p.Turn6));
            v = L::Select(L::Less(v, zero), L::Add(v, L::Set(6.0f)), v);
            v = L::Select(L::GreaterEqual(v, L::Set(6.0f)), L::Sub(v, L::Set(6.0f)), v);
            v = L::Min(v, L::Set(kSextantCap));
            // After a desaturation the smallest channel can be negative and c larger than top; the
            // limit keeps low from falling below 0. It has to follow the quotients above, which
            // need the true spread.
            c = L::Min(c, top);
            // Rounding v - 0.5 serves as a floor: 2.3 gives n = 2 and f = 0.3. A whole position
            // may land one sextant lower, as 3 gives n = 2 with f = 1, but that is the same colour
            // as n = 3 with f = 0.
            const T n = L::RoundHalfEven(L::Sub(v, L::Set(0.5f)));
            const T f = L::Sub(v, n);
            const T low = L::Sub(top, c);
            // Within a sextant one channel climbs from low to top or drops from top to low. With
            // top = 200, c = 150 and f = 0.3, rising is 95 and falling is 155.
            const T rising = L::Sub(top, L::Mul(c, L::Sub(one, f)));
            const T falling = L::Sub(top, L::Mul(c, f));
            const M n0 = L::Equal(n, zero), n1 = L::Equal(n, one), n2 = L::Equal(n, L::Set(2.0f));
            const M n3 = L::Equal(n, L::Set(3.0f)), n4 = L::Equal(n, L::Set(4.0f));
            // The last alternative of each select stands for sextant 5. Pure red turned by a third
            // has v = 2, hence n = 2 and f = 0: red becomes low, green top, and blue starts at
            // low, which is green.
            const T newR = L::Select(
                n0, top, L::Select(n1, falling, L::Select(L::Or(n2, n3), low, L::Select(n4, rising, top))));
            const T newG = L::Select(n0, rising, L::Select(L::Or(n1, n2), top, L::Select(n3, falling, low)));
            const T newB =
                L::Select(L::Or(n0, n1), low, L::Select(n2, rising, L::Select(L::Or(n3, n4), top, falling)));
            r = L::Select(keep, r, newR);
            g = L::Select(keep, g, newG);
            b = L::Select(keep, b, newB);
        }
        if (p.Spare) {
            // The fade goes by the green of the source, not by the changed one. With Low = 100 and
            // High = 300, a green of 150 takes a quarter of the new colour and three quarters of
            // the old.
            const M full = L::GreaterEqual(sg, L::Set(p.High));
            const M none = L::LessEqual(sg, L::Set(p.Low));
            const T d = L::Div(L::Sub(sg, L::Set(p.Low)), L::Set(p.Span));
            const T e = L::Sub(one, d);
            r = L::Select(full, r, L::Select(none, sr, L::Add(L::Mul(r, d), L::Mul(sr, e))));
            g = L::Select(full, g, L::Select(none, sg, L::Add(L::Mul(g, d), L::Mul(sg, e))));
            b = L::Select(full, b, L::Select(none, sb, L::Add(L::Mul(b, d), L::Mul(sb, e))));
        }
        outR = r;
        outG = g;
        outB = b;
    }
};

struct TAdaptiveSaturation
{
    float TwoA;
    // Highlight fade from U0 (full effect) to U1 (none).
    float U0;
    float U1;
    // Background fade from B0 (none) to B1 (full).
    float B0;
    float B1;
};

template <class L> struct TSaturatePixel
{
    using T = typename L::T;

    static void Apply(const TAdaptiveSaturation& p, T sr, T sg, T sb, T& outR, T& outG, T& outB)
    {
        const T zero = L::Set(0.0f);
        const T one = L::Set(1.0f);
        const T u0 = L::Set(p.U0), u1 = L::Set(p.U1), b0 = L::Set(p.B0), b1 = L::Set(p.B1);
        // The quotient is computed in every lane but chosen only for U0 < green < U1, where the
        // divisor is positive. The background weight below works the same way.
        const T wh =
            L::Select(L::LessEqual(sg, u0), one,
                      L::Select(L::Less(sg, u1), L::Sub(one, L::Div(L::Sub(sg, u0), L::Sub(u1, u0))), zero));
        const T wb = L::Select(L::LessEqual(sg, b0), zero,
                               L::Select(L::Less(sg, b1), L::Div(L::Sub(sg, b0), L::Sub(b1, b0)), one));
        const T y =
            L::Add(L::Add(L::Mul(L::Set(0.3f), sr), L::Mul(L::Set(0.59f), sg)), L::Mul(L::Set(0.11f), sb));
        // Both fades multiply. With TwoA = 1, wh = 0.5 and wb = 1, a channel of 100 over a
        // luminance of 60 moves to 120.
        const T j = L::Mul(L::Mul(L::Set(p.TwoA), wh), wb);
        outR = L::Max(L::Add(sr, L::Mul(L::Sub(sr, y), j)), zero);
        outG = L::Max(L::Add(sg, L::Mul(L::Sub(sg, y), j)), zero);
        outB = L::Max(L::Add(sb, L::Mul(L::Sub(sb, y), j)), zero);
    }
};

// Pixel<Lanes>::Apply(params, r, g, b, out r, out g, out b) over every pixel
// of the rows of Dest's mask rectangle; four lanes at a time when Four.
template <template <class> class Pixel, class Params>
void RunColorPixels(TAImage& dest, const TAImage& source, const Params& params, bool four)
{
    const int32_t w = dest.Width();
    RunColorPixelRows(dest, source, [&](int32_t y) {
        const float* sr = source.Red->PixelPtr(0, y);
        const float* sg = source.Main->PixelPtr(0, y);
        const float* sb = source.Blue->PixelPtr(0, y);
        float* dr = dest.Red->PixelPtr(0, y);
        float* dg = dest.Main->PixelPtr(0, y);
        float* db = dest.Blue->PixelPtr(0, y);
        int32_t x = 0;
        if (four) {
            using L = lanes::TFourLanes;
            for (; x + L::N <= w; x += L::N) {
                L::T r, g, b;
                // All three channels are loaded before any is stored, which lets Dest be Source.
                Pixel<L>::Apply(params, L::Load(sr + x), L::Load(sg + x), L::Load(sb + x), r, g, b);
                L::Store(dr + x, r);
                L::Store(dg + x, g);
                L::Store(db + x, b);
            }
        }
        // Takes the pixels left over at the end of the row, or the whole row when Four is off.
        for (; x < w; ++x)
            Pixel<lanes::TOneLane>::Apply(params, sr[x], sg[x], sb[x], dr[x], dg[x], db[x]);
    });
}

// Has to hold before RunColorPixels, which uses the red and blue planes of both images unchecked.
bool ColorPair(const TAImage& dest, const TAImage& source)
{
    return dest.IsColor() && source.SameSize(dest, true);
}

} // namespace

void HueSaturateFilter(TAImage& dest, const TAImage& source, float h, float s, float low, float high,
                       bool spareBackground)
{
    if (!ColorPair(dest, source)) return;
    THueSaturation p{};
    p.Positive = s > 0.0f;
    p.G = p.Positive ? 2.0f * s : s;
    p.K = 1.0f + p.G;
    // The remainder keeps the sign of H: 1.25 turns give 1.5, and -0.25 turns give -1.5.
    p.Turn6 = std::fmod(6.0f * h, 6.0f);
    p.Hue = p.Turn6 != 0.0f;
    p.Spare = spareBackground && low != high;
    p.Low = low;
    p.High = high;
    p.Span = std::fabs(high - low);
    RunColorPixels<THuePixel>(dest, source, p, UseFourLanes(dest));
}

void SaturateFilterAdaptive(TAImage& dest, const TAImage& source, float amount, float highLights,
                            float background)
{
    if (amount < 0.0f) {
        // The two levels have no effect here, because the background is not spared.
        HueSaturateFilter(dest, source, 0.0f, amount, 1000.0f, 2000.0f, false);
        return;
    }
    if (amount == 0.0f) {
        source.CopyPixelsTo(dest);
        return;
    }
    if (!ColorPair(dest, source)) return;
    // Sampled before any pixel is written, since Dest may be Source.
    const TValueRange upper = SamplePercentileRange(*source.Main, 0.2, 0.9);
    const TValueRange lower = SamplePercentileRange(*source.Main, 0.1, 0.8);
    const double q20 = upper.Lo, q90 = upper.Hi, q10 = lower.Lo, q80 = lower.Hi;
    const double hl = highLights, bg = background;
    // Grows slowly at first and steeply near the end: HighLights of 0, 0.5 and 1 give 0, 0.85 and
    // 8.
    const double l = 8.0 * (0.1 * hl + 0.9 * hl * hl * hl * hl);
    TAdaptiveSaturation p{};
    p.TwoA = 2.0f * amount;
    // A larger HighLights moves the fade to brighter pixels. With q20 = 100, q90 = 200 and l =
    // 0.85, it runs from 265 to about 505.
    p.U0 = static_cast<float>(q90 + (q90 - q20) * (l - 0.2));
    p.U1 = static_cast<float>((q90 + (q90 - q20) * (3.0 * l + 0.5)) * 1.000001 + 1e-6);
    // A larger Background moves the fade down, so more of the sky is saturated. With q10 = 100 and
    // q80 = 200, it runs from 120 to about 320 for 0, and from -30 to about 170 for 0.5.
    const double b0 = q10 - (q80 - q10) * (3.0 * bg - 0.2);
    p.B0 = static_cast<float>(b0);
    p.B1 = static_cast<float>((b0 + 2.0 * (q80 - q10)) * 1.000001 + 1e-6);
    RunColorPixels<TSaturatePixel>(dest, source, p, UseFourLanes(dest));
}

} // namespace ov
