#include "base/ParallelFor.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "imaging/Demosaic.h"
#include "imaging/FloatLanes.h"
#include "platform/Processor.h"

#include <algorithm>
#include <emmintrin.h>

// Full-resolution Bayer demosaicing. Every pixel keeps its own sample; the
// two missing colours come from its neighbours. A row holds either red and
// green or blue and green: the pixel's "own" colour is the row's red or blue,
// the "other" colour the one of the rows above and below.
//
// Pixels at least one (bilinear) or two (gradients) pixels inside the frame
// read their neighbourhood straight from the rows, four at a time in SSE lanes
// when the vector switch is on; the others read mirrored coordinates. Both
// lane widths perform the same float operations in the same order, so the
// results do not depend on the path.

namespace ov {

namespace {

// Rows Y - 2 .. Y + 2 of the frame, mirrored at its first and last rows.
struct TFrameRows
{
    const float* Row[5];
    int32_t Width;

    TFrameRows(const TBWImage& frame, int32_t y) : Width(frame.Width)
    {
        for (int32_t k = 0; k < 5; ++k)
            Row[k] = frame.PixelPtr(0, TBWImage::MirrorCoord(y + k - 2, frame.Height));
    }
};

// The neighbourhood of the centre C at (x, y): up = (x, y - 1), down = (x, y +
// 1), left = (x - 1, y), right = (x + 1, y), the same at distance 2, and the
// diagonals. The bilinear algorithm reads only the 3 x 3 square.
template <class L> struct BayerWindow
{
    using T = typename L::T;
    T C, Up, Down, Left, Right, UL, UR, DL, DR;
    T Up2, Down2, Left2, Right2;

    // Read(dy, dx) gives the sample at (x + dx, y + dy).
    template <class Read> static BayerWindow Load(Read read, bool wide)
    {
        BayerWindow n;
        n.C = read(0, 0);
        n.Up = read(-1, 0);
        n.Down = read(1, 0);
        n.Left = read(0, -1);
        n.Right = read(0, 1);
        n.UL = read(-1, -1);
        n.UR = read(-1, 1);
        n.DL = read(1, -1);
        n.DR = read(1, 1);
        if (wide) {
            n.Up2 = read(-2, 0);
            n.Down2 = read(2, 0);
            n.Left2 = read(0, -2);
            n.Right2 = read(0, 2);
        }
        return n;
    }

    static T Clamp(T v, T lo, T hi) { return L::Min(L::Max(v, lo), hi); }
    static T K(float v) { return L::Set(v); }

    // (ul + ur + dl + dr) x 0.25.
    T Diagonal() const { return L::Mul(L::Add(L::Add(L::Add(UL, UR), DL), DR), K(0.25f)); }

    // Green at a red or blue pixel: the vertical and horizontal estimates,
    // each corrected by the centre's second difference, weighted by the
    // inverse of their gradients.
    T GreenFromGradients() const
    {
        const T gv =
            L::Add(L::Add(L::Abs(L::Sub(Up, Down)), L::Abs(L::Sub(C, Down2))), L::Abs(L::Sub(C, Up2)));
        const T gh =
            L::Add(L::Add(L::Abs(L::Sub(Right, Left)), L::Abs(L::Sub(C, Right2))), L::Abs(L::Sub(C, Left2)));
        const T wv = L::Div(K(1.0f), L::Add(gv, K(0.001f)));
        const T wh = L::Div(K(1.0f), L::Add(gh, K(0.001f)));
        const T ev = L::Add(L::Add(L::Add(Up, Down), L::Mul(K(0.6f), L::Sub(C, Down2))),
                            L::Mul(K(0.6f), L::Sub(C, Up2)));
        const T eh = L::Add(L::Add(L::Add(Left, Right), L::Mul(K(0.6f), L::Sub(C, Right2))),
                            L::Mul(K(0.6f), L::Sub(C, Left2)));
        const T g = L::Div(L::Mul(L::Add(L::Mul(ev, wv), L::Mul(eh, wh)), K(0.5f)), L::Add(wv, wh));
        return Clamp(g, L::Min(L::Min(L::Min(Up, Down), Left), Right),
                     L::Max(L::Max(L::Max(Up, Down), Left), Right));
    }

    // The opposite colour at a red or blue pixel from the diagonals,
    // corrected by the green differences along the smoother axis.
    T OtherFromDiagonals() const
    {
        const T gV = L::Mul(L::Add(Up, Down), K(0.5f));
        const T gH = L::Mul(L::Add(Left, Right), K(0.5f));
        const T s1 = L::Add(L::Add(L::Add(L::Add(L::Add(UL, DL), L::Mul(K(1.2f), L::Sub(gV, Left))), UR), DR),
                            L::Mul(K(1.2f), L::Sub(gV, Right)));
        const T s2 = L::Add(L::Add(L::Add(L::Add(L::Add(UL, UR), L::Mul(K(1.2f), L::Sub(gH, Up))), DL), DR),
                            L::Mul(K(1.2f), L::Sub(gH, Down)));
        const T w1 = L::Div(K(1.0f), L::Add(L::Abs(L::Sub(Down, Up)), K(0.001f)));
        const T w2 = L::Div(K(1.0f), L::Add(L::Abs(L::Sub(Right, Left)), K(0.001f)));
        const T v = L::Div(L::Mul(L::Add(L::Mul(s1, w1), L::Mul(s2, w2)), K(0.25f)), L::Add(w1, w2));
        return Clamp(v, L::Min(L::Min(L::Min(UL, UR), DL), DR), L::Max(L::Max(L::Max(UL, UR), DL), DR));
    }

    // The row's colour at a green pixel.
    T FromHorizontal() const
    {
        const T half = K(0.5f);
        const T v = L::Mul(
            L::Add(L::Add(L::Add(Left, L::Mul(K(0.6f), L::Sub(C, L::Mul(L::Add(UL, DL), half)))), Right),
                   L::Mul(K(0.6f), L::Sub(C, L::Mul(L::Add(UR, DR), half)))),
            half);
        return Clamp(v, L::Min(Left, Right), L::Max(Left, Right));
    }

    // The column's colour at a green pixel.
    T FromVertical() const
    {
        const T half = K(0.5f);
        const T v =
            L::Mul(L::Add(L::Add(L::Add(Down, L::Mul(K(0.6f), L::Sub(C, L::Mul(L::Add(DL, DR), half)))), Up),
                          L::Mul(K(0.6f), L::Sub(C, L::Mul(L::Add(UL, UR), half)))),
                   half);
        return Clamp(v, L::Min(Up, Down), L::Max(Up, Down));
    }
};

// The three results of a pixel: green, the row's colour and the other colour.
template <class L> struct TBayerResult
{
    typename L::T Green, Own, Other;
};

// Colour: the pixel lies behind the row's red or blue filter (per lane).
template <class L> TBayerResult<L> BilinearPixel(const BayerWindow<L>& n, typename L::M colour)
{
    using T = typename L::T;
    const T h = L::Add(n.Left, n.Right);
    const T v = L::Add(n.Up, n.Down);
    if constexpr (L::N == 1) {
        if (colour) return {L::Mul(L::Add(h, v), L::Set(0.25f)), n.C, n.Diagonal()};
        return {n.C, L::Mul(h, L::Set(0.5f)), L::Mul(v, L::Set(0.5f))};
    } else {
        return {L::Select(colour, L::Mul(L::Add(h, v), L::Set(0.25f)), n.C),
                L::Select(colour, n.C, L::Mul(h, L::Set(0.5f))),
                L::Select(colour, n.Diagonal(), L::Mul(v, L::Set(0.5f)))};
    }
}

template <class L> TBayerResult<L> GradientPixel(const BayerWindow<L>& n, typename L::M colour, bool four)
{
    using T = typename L::T;
    const auto atColour = [&]() -> TBayerResult<L> {
        return {n.GreenFromGradients(), n.C, four ? n.OtherFromDiagonals() : n.Diagonal()};
    };
    const auto atGreen = [&]() -> TBayerResult<L> {
        if (four) return {n.C, n.FromHorizontal(), n.FromVertical()};
        return {n.C, L::Mul(L::Add(n.Left, n.Right), L::Set(0.5f)),
                L::Mul(L::Add(n.Up, n.Down), L::Set(0.5f))};
    };
    if constexpr (L::N == 1) {
        return colour ? atColour() : atGreen();
    } else {
        const TBayerResult<L> c = atColour(), g = atGreen();
        const auto pick = [&](T a, T b) { return L::Select(colour, a, b); };
        return {pick(c.Green, g.Green), pick(c.Own, g.Own), pick(c.Other, g.Other)};
    }
}

// One output row: Pixel(window, colour mask) gives the results; Margin is
// the reach of the window.
template <class PixelFn>
void DemosaicRow(TAImage& output, const TBWImage& frame, const TBayerPattern& p, int32_t y, int32_t margin,
                 bool wide, bool vector, PixelFn&& pixel)
{
    using One = lanes::TOneLane;
    using Four = lanes::TFourLanes;
    const TFrameRows rows(frame, y);
    const int32_t w = frame.Width;
    const int32_t cp = p.ColorColumn(y);
    float* green = output.Main->PixelPtr(0, y);
    float* own = (p.IsRedRow(y) ? output.Red : output.Blue)->PixelPtr(0, y);
    float* other = (p.IsRedRow(y) ? output.Blue : output.Red)->PixelPtr(0, y);
    const auto store = [&](int32_t x, const TBayerResult<One>& r) {
        green[x] = r.Green;
        own[x] = r.Own;
        other[x] = r.Other;
    };
    const auto mirrored = [&](int32_t x) {
        const auto read = [&](int32_t dy, int32_t dx) {
            return rows.Row[dy + 2][TBWImage::MirrorCoord(x + dx, w)];
        };
        store(x, pixel(BayerWindow<One>::Load(read, wide), (x & 1) == cp));
    };
    const int32_t first = std::min(margin, w), last = std::max(first, w - margin);
    int32_t x = 0;
    for (; x < first; ++x)
        mirrored(x);
    if (vector) {
        // Lanes 0 and 2 lie on the row's colour pixels when X has their parity.
        const __m128 even = _mm_castsi128_ps(_mm_setr_epi32(-1, 0, -1, 0));
        const __m128 odd = _mm_castsi128_ps(_mm_setr_epi32(0, -1, 0, -1));
        for (; x + Four::N <= last; x += Four::N) {
            const auto read = [&](int32_t dy, int32_t dx) { return Four::Load(rows.Row[dy + 2] + x + dx); };
            const TBayerResult<Four> r =
                pixel(BayerWindow<Four>::Load(read, wide), (x & 1) == cp ? even : odd);
            Four::Store(green + x, r.Green);
            Four::Store(own + x, r.Own);
            Four::Store(other + x, r.Other);
        }
    }
    for (; x < last; ++x) {
        const auto read = [&](int32_t dy, int32_t dx) { return rows.Row[dy + 2][x + dx]; };
        store(x, pixel(BayerWindow<One>::Load(read, wide), (x & 1) == cp));
    }
    for (; x < w; ++x)
        mirrored(x);
}

} // namespace

void TAImage::DemosaicBilinearRows(const TBWImage& frame, int32_t pattern, TSyncCounter& counter)
{
    const TBayerPattern p = TBayerPattern::FromIndex(pattern);
    const bool vector = platform::UseSSE();
    for (int32_t y = counter.NextIndex(); y < Height(); y = counter.NextIndex()) {
        DemosaicRow(*this, frame, p, y, 1, false, vector,
                    [](const auto& n, auto colour) { return BilinearPixel(n, colour); });
    }
}

void TAImage::DemosaicGradientRows(const TBWImage& frame, int32_t pattern, int32_t code,
                                   TSyncCounter& counter)
{
    const TBayerPattern p = TBayerPattern::FromIndex(pattern);
    const bool vector = platform::UseSSE();
    const bool four = code == kDemosaicFourGradients;
    for (int32_t y = counter.NextIndex(); y < Height(); y = counter.NextIndex()) {
        DemosaicRow(*this, frame, p, y, 2, true, vector,
                    [four](const auto& n, auto colour) { return GradientPixel(n, colour, four); });
    }
}

void GRGBSynth1x1(TAImage& output, const TBWImage& frame, int32_t pattern, int32_t code)
{
    if (!output.IsColor() || !output.Main->SameSize(frame)) return;
    TSyncCounter counter(ThreadCount());
    TSyncCounter::ParCall(counter, [&] {
        if (code == kDemosaicBilinear)
            output.DemosaicBilinearRows(frame, pattern, counter);
        else
            output.DemosaicGradientRows(frame, pattern, code, counter);
    });
}

} // namespace ov
