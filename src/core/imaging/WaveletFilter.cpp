#include "imaging/WaveletFilter.h"

#include "base/NumericHelpers.h"
#include "base/image/BandImages.h"
#include "base/image/PlaneStatistics.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "imaging/FloatLanes.h"
#include "imaging/OperationFrame.h"
#include "platform/Processor.h"
#include "vcl/EOrvetica.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <immintrin.h>
#include <vector>

namespace ov {

namespace {

constexpr int32_t kLevels = 4;
// Rows of the plane above and below each band. Two levels reach 6 rows, well
// inside; four reach 30, so the rows next to a band boundary are worked
// partly from the band's mirrored rows.
constexpr int32_t kOverlap = 24;
// Mirrored pixels on either side of a row buffer: the widest step, 2 * 8,
// fits with room to spare.
constexpr int32_t kRowMargin = 24;

constexpr float kCentre = 0.375f;
constexpr float kNear = 0.25f;
constexpr float kFar = 0.0625f;

// The soft threshold T and the gain G of one level.
struct TLevelCut
{
    float T;
    float G;
};

TLevelCut LevelCut(float range, double threshold, double gain, int32_t level)
{
    const double scale = static_cast<double>(1 << (level - 1));
    const double t = threshold / std::sqrt(scale);
    const float tt = static_cast<float>((t + t * t) * 0.5);
    const float gg = static_cast<float>(gain * 0.01 + gain * gain * gain * 0.99);
    return {static_cast<float>(static_cast<double>(range) * tt * 0.31),
            static_cast<float>(static_cast<double>(gg) * 200.0 / scale + 1.0)};
}

float CutCoefficient(float d, const TLevelCut& cut)
{
    if (std::fabs(d) < cut.T) return 0.0f;
    return (d > 0.0f ? d - cut.T : d + cut.T) * cut.G;
}

using lanes::TFourLanes;
using lanes::TOneLane;

float CutLanes(float d, const TLevelCut& cut, float, float)
{
    return CutCoefficient(d, cut);
}

// CutCoefficient without branches: both signs computed, one kept; NaN passes
// the "not below T" test as it does in the scalar form.
__m128 CutLanes(__m128 d, const TLevelCut&, __m128 t, __m128 g)
{
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 keep = _mm_cmpnlt_ps(_mm_and_ps(d, absMask), t);
    const __m128 positive = _mm_cmpgt_ps(d, _mm_setzero_ps());
    const __m128 shrunk =
        _mm_or_ps(_mm_and_ps(positive, _mm_sub_ps(d, t)), _mm_andnot_ps(positive, _mm_add_ps(d, t)));
    return _mm_and_ps(keep, _mm_mul_ps(shrunk, g));
}

// 0.375 c + 0.25 (a1 + b1) + 0.0625 (a2 + b2).
template <class L>
typename L::T Spline(typename L::T c, typename L::T a1, typename L::T b1, typename L::T a2, typename L::T b2)
{
    return L::Add(L::Add(L::Mul(L::Set(kCentre), c), L::Mul(L::Set(kNear), L::Add(a1, b1))),
                  L::Mul(L::Set(kFar), L::Add(a2, b2)));
}

// The row buffer of one band: Width pixels with kRowMargin on either side.
class TRowBuffer
{
public:
    explicit TRowBuffer(int32_t width) : values_(static_cast<size_t>(width) + 2 * kRowMargin) {}
    float* Row() { return values_.data() + kRowMargin; }

private:
    std::vector<float> values_;
};

// The passes of one level over a band image, in lanes of L.
template <class L> struct TLevelPasses
{
    // Out row Y: the spline along the column through In (rows reflected at
    // the band image's first and last rows), then along the row, the row
    // reflected at its ends.
    static void SmoothRow(const TBWImage& in, TBWImage& out, int32_t y, int32_t s, float* buffer)
    {
        const int32_t w = in.Width;
        const int32_t rows = in.Height;
        const float* c = in.PixelPtr(0, y);
        const float* a1 = in.PixelPtr(0, MirrorIndex(y + s, rows));
        const float* b1 = in.PixelPtr(0, MirrorIndex(y - s, rows));
        const float* a2 = in.PixelPtr(0, MirrorIndex(y + 2 * s, rows));
        const float* b2 = in.PixelPtr(0, MirrorIndex(y - 2 * s, rows));
        int32_t x = 0;
        for (; x + L::N <= w; x += L::N)
            L::Store(buffer + x, Spline<L>(L::Load(c + x), L::Load(a1 + x), L::Load(b1 + x), L::Load(a2 + x),
                                           L::Load(b2 + x)));
        for (; x < w; ++x)
            buffer[x] = Spline<TOneLane>(c[x], a1[x], b1[x], a2[x], b2[x]);
        for (int32_t j = 1; j <= kRowMargin; ++j) {
            buffer[-j] = buffer[MirrorIndex(-j, w)];
            buffer[w - 1 + j] = buffer[MirrorIndex(w - 1 + j, w)];
        }
        float* o = out.PixelPtr(0, y);
        x = 0;
        for (; x + L::N <= w; x += L::N) {
            const float* b = buffer + x;
            L::Store(o + x, Spline<L>(L::Load(b), L::Load(b + s), L::Load(b - s), L::Load(b + 2 * s),
                                      L::Load(b - 2 * s)));
        }
        for (; x < w; ++x) {
            const float* b = buffer + x;
            o[x] = Spline<TOneLane>(b[0], b[s], b[-s], b[2 * s], b[-2 * s]);
        }
    }

    // In row Y becomes the cut detail In - Out.
    static void CutRow(TBWImage& in, const TBWImage& out, int32_t y, const TLevelCut& cut)
    {
        const int32_t w = in.Width;
        float* d = in.PixelPtr(0, y);
        const float* smooth = out.PixelPtr(0, y);
        const typename L::T t = L::Set(cut.T);
        const typename L::T g = L::Set(cut.G);
        int32_t x = 0;
        for (; x + L::N <= w; x += L::N)
            L::Store(d + x, CutLanes(L::Sub(L::Load(d + x), L::Load(smooth + x)), cut, t, g));
        for (; x < w; ++x)
            d[x] = CutCoefficient(d[x] - smooth[x], cut);
    }

    // Out = smooth(In) at step S; In becomes its cut detail. A detail row is
    // written once no later smooth row reads it: 2S rows behind.
    static void Level(TBWImage& in, TBWImage& out, int32_t s, const TLevelCut& cut, float* buffer)
    {
        const int32_t rows = in.Height;
        for (int32_t y = 0; y < rows; ++y) {
            SmoothRow(in, out, y, s, buffer);
            if (y >= 2 * s) CutRow(in, out, y - 2 * s, cut);
        }
        for (int32_t y = std::max(0, rows - 2 * s); y < rows; ++y)
            CutRow(in, out, y, cut);
    }

    // Level 0's own rows become the sum of the details and the last smooth
    // level, added in level order.
    static void Recombine(TBWStripe& bands, int32_t levels)
    {
        TBWImage& sum = *bands.GetImage(0);
        const int32_t w = sum.Width;
        const int32_t first = sum.BandMargin;
        const int32_t last = sum.Height - sum.BandMargin;
        for (int32_t y = first; y < last; ++y) {
            float* p = sum.PixelPtr(0, y);
            const float* q[kLevels];
            for (int32_t k = 1; k <= levels; ++k)
                q[k - 1] = bands.GetImage(k)->PixelPtr(0, y);
            int32_t x = 0;
            for (; x + L::N <= w; x += L::N) {
                typename L::T v = L::Load(p + x);
                for (int32_t k = 0; k < levels; ++k)
                    v = L::Add(v, L::Load(q[k] + x));
                L::Store(p + x, v);
            }
            for (; x < w; ++x) {
                float v = p[x];
                for (int32_t k = 0; k < levels; ++k)
                    v += q[k][x];
                p[x] = v;
            }
        }
    }

    static void Band(TBWStripe& bands, int32_t levels, const TLevelCut (&cuts)[kLevels], float* buffer)
    {
        for (int32_t k = 1; k <= levels; ++k)
            Level(*bands.GetImage(k - 1), *bands.GetImage(k), 1 << (k - 1), cuts[k - 1], buffer);
        Recombine(bands, levels);
    }
};

bool FitsPlane(const TBWStripe& bands, const TBWImage& plane, int32_t images, int32_t overlap)
{
    if (bands.BandCount() <= 0) return false;
    const int32_t inner = (plane.Height + bands.BandCount() - 1) / bands.BandCount();
    for (int32_t i = 0; i < images; ++i) {
        const TBWImage* level = bands.GetImage(i);
        if (level == nullptr || !level->IsAllocated() || level->Width != plane.Width ||
            level->BandMargin != overlap || level->BandInnerHeight() != inner)
            return false;
    }
    return bands.BandCount() == ClampInt(RoundClamped(plane.Height / 300.0), 2, 100);
}

} // namespace

bool TWaveletSettings::UsesDeepLevels() const
{
    return Threshold[2] > 0 || Threshold[3] > 0 || Gain[2] > 0 || Gain[3] > 0;
}

void WaveletFilterPlane(TBWImage& dest, const TBWImage& source, TBWStripe* bands,
                        const TWaveletSettings& settings)
{
    if (!dest.SameSize(source) || !dest.IsAllocated() || !source.IsAllocated()) return;
    const int32_t levels = settings.UsesDeepLevels() ? 4 : 2;
    TBWStripe own;
    TBWStripe& set = bands != nullptr ? *bands : own;
    if (!FitsPlane(set, source, levels + 1, kOverlap)) {
        set.Allocate(levels + 1, source, kOverlap);
        if (!FitsPlane(set, source, levels + 1, kOverlap)) {
            set.Clear();
            throw EOrvetica("Out of memory");
        }
    }

    const TValueRange p = SamplePercentileRange(source, 0.1, 0.9);
    const float range = ClampSingle(p.Hi - p.Lo, 0.001f, 1e9f);
    TLevelCut cuts[kLevels];
    for (int32_t k = 0; k < kLevels; ++k)
        cuts[k] = LevelCut(range, settings.Threshold[k], settings.Gain[k], k + 1);

    const bool fourLanes = platform::UseSSE();
    TRowBuffer buffer(source.Width);
    const TBWImage::TRowRange rows = dest.MaskRowRange();
    const int32_t inner = set.GetImage(0)->BandInnerHeight();
    const auto opacity = static_cast<float>(settings.Opacity);
    for (int32_t n = 0; n < set.BandCount(); ++n) {
        if ((n + 1) * inner < rows.First || n * inner > rows.Last) continue;
        source.FillBand(*set.GetImage(0), n);
        if (fourLanes)
            TLevelPasses<TFourLanes>::Band(set, levels, cuts, buffer.Row());
        else
            TLevelPasses<TOneLane>::Band(set, levels, cuts, buffer.Row());
        if (settings.Opacity >= 0.999)
            dest.StoreBand(*set.GetImage(0), n);
        else
            dest.StoreBandMixed(*set.GetImage(0), n, source, opacity);
    }
}

void WaveletFilter(TAImage& dest, const TAImage& source, double t1, double t2, double t3, double t4,
                   double g1, double g2, double g3, double g4, double o)
{
    const TWaveletSettings settings{
        {t1 * 0.01, t2 * 0.01, t3 * 0.01, t4 * 0.01}, {g1 * 0.01, g2 * 0.01, g3 * 0.01, g4 * 0.01}, o * 0.01};
    const TRunSource from(dest, &source);
    RunPlanesAtOnce(dest, from.Image(), [&](TBWImage& to, const TBWImage& plane, const TPlaneRun&) {
        WaveletFilterPlane(to, plane, nullptr, settings);
        to.MaskBlendRows(plane, 0, true);
    });
}

} // namespace ov
