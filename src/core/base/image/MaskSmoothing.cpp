#include "base/image/MaskSmoothing.h"

#include "base/ParallelFor.h"
#include "base/image/TAMask.h"
#include "vcl/EOrvetica.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ov {

namespace {

// Pads on each side of a full-resolution line and of a half-resolution line.
constexpr int32_t kSmallPad = 24;
constexpr int32_t kLargePad = 84;
constexpr int32_t kSmallTaps = 20;
constexpr int32_t kLargeTaps = 80;
// Columns smoothed together: their values are gathered row by row, so the
// vertical pass reads the mask in memory order.
constexpr int32_t kStripColumns = 64;
// Outputs convolved per block, small enough to stay in the first-level cache
// while every tap passes over them.
constexpr int64_t kConvolveBlock = 2048;

uint16_t ToMaskValue(float v)
{
    return static_cast<uint16_t>(std::clamp(RoundClamped(v), 0, 65535));
}

// Taps per side that ConvolveNTaps reaches with N = 81 for kernel K: it stops
// after the first group of four whose last weight is 0.
int32_t EffectiveNTaps(const float* k, int32_t n)
{
    int32_t taps = 0;
    for (int32_t g = 0; g < n / 4; ++g) {
        taps = 4 * g + 4;
        if (k[taps] == 0.0f) break;
    }
    return taps;
}

// Out[f] = K[0] P[f] + sum over i = 1..Taps of K[i] (P[f - i S] + P[f + i S])
// for f in 0..Count - 1, summed in exactly that order for every f, so each
// output equals the single-position convolutions above. Lines of one value
// per position have S = 1; a strip of columns S = its width.
void ConvolveFlat(const float* p, int64_t count, int64_t stride, const float* k, int32_t taps, float* out)
{
    for (int64_t b0 = 0; b0 < count; b0 += kConvolveBlock) {
        const int64_t b1 = std::min(count, b0 + kConvolveBlock);
        int64_t f = b0;
#if defined(__SSE2__)
        const __m128 k0 = _mm_set1_ps(k[0]);
        for (; f + 4 <= b1; f += 4)
            _mm_storeu_ps(out + f, _mm_mul_ps(k0, _mm_loadu_ps(p + f)));
#endif
        for (; f < b1; ++f)
            out[f] = k[0] * p[f];
        for (int32_t i = 1; i <= taps; ++i) {
            const float* lo = p - i * stride;
            const float* hi = p + i * stride;
            const float ki = k[i];
            f = b0;
#if defined(__SSE2__)
            const __m128 kv = _mm_set1_ps(ki);
            for (; f + 4 <= b1; f += 4) {
                const __m128 s = _mm_add_ps(_mm_loadu_ps(lo + f), _mm_loadu_ps(hi + f));
                _mm_storeu_ps(out + f, _mm_add_ps(_mm_loadu_ps(out + f), _mm_mul_ps(kv, s)));
            }
#endif
            for (; f < b1; ++f)
                out[f] += ki * (lo[f] + hi[f]);
        }
    }
}

// One smoothing setup: the kernel and how many taps per side it uses.
struct TKernel
{
    float K[kLargeTaps + 1] = {};
    int32_t Taps = 0;
};

TKernel SmallKernel(double sigma)
{
    TKernel k;
    GaussKernel1D(sigma, k.K, kSmallTaps);
    k.Taps = sigma > 3.0 ? 20 : 10;
    return k;
}

TKernel LargeKernel(double sigma)
{
    TKernel k;
    GaussKernel1D(sigma / 2.0, k.K, kLargeTaps);
    for (float& w : k.K)
        w *= 0.5f;
    k.Taps = sigma > 12.0 ? EffectiveNTaps(k.K, kLargeTaps + 1) : 20;
    return k;
}

// Lines of N values, Lanes of them side by side (value i of lane l at
// In[i * InStride + l]), are laid out for the convolution: position p of
// lane l at Buf[p * Lanes + l].

// Full resolution: positions Pad .. Pad + N - 1 hold the values; the Pad
// positions before them hold values 0, 1, ... (position Pad - 1 value 0) and
// those after values N - 1, N - 2, ..., clamped into the line.
void LayOutSmall(const uint16_t* in, int64_t inStride, int32_t n, int32_t lanes, float* buf)
{
    auto put = [&](int64_t pos, int32_t i) {
        const uint16_t* src = in + static_cast<int64_t>(std::clamp(i, 0, n - 1)) * inStride;
        float* dst = buf + pos * lanes;
        for (int32_t l = 0; l < lanes; ++l)
            dst[l] = src[l];
    };
    for (int32_t i = 0; i < n; ++i)
        put(kSmallPad + i, i);
    for (int32_t j = 0; j < kSmallPad; ++j) {
        put(kSmallPad - 1 - j, j);
        put(static_cast<int64_t>(kSmallPad) + n + j, n - 1 - j);
    }
}

// Half resolution: position Pad + k holds value 2k + value 2k + 1 for
// k < N div 2; the Pad positions before hold twice the values 0, 1, ...
// (position Pad - 1 value 0), those after twice N - 1, N - 2, ..., clamped.
// PairSums receives the sum of the pair positions of every lane.
void LayOutLarge(const uint16_t* in, int64_t inStride, int32_t n, int32_t lanes, float* buf,
                 uint64_t* pairSums)
{
    const int32_t half = n / 2;
    auto value = [&](int32_t i, int32_t l) {
        return in[static_cast<int64_t>(std::clamp(i, 0, n - 1)) * inStride + l];
    };
    std::fill(pairSums, pairSums + lanes, 0);
    // A line of one value has no pair; its value stands for the pair sum,
    // or a one-pixel-wide selection would be wiped out.
    if (n == 1)
        for (int32_t l = 0; l < lanes; ++l)
            pairSums[l] = value(0, l);
    for (int32_t k = 0; k < half; ++k) {
        float* dst = buf + static_cast<int64_t>(kLargePad + k) * lanes;
        for (int32_t l = 0; l < lanes; ++l) {
            const uint32_t s = static_cast<uint32_t>(value(2 * k, l)) + value(2 * k + 1, l);
            dst[l] = static_cast<float>(s);
            pairSums[l] += s;
        }
    }
    for (int32_t k = 0; k < kLargePad; ++k) {
        float* before = buf + static_cast<int64_t>(kLargePad - 1 - k) * lanes;
        float* after = buf + static_cast<int64_t>(kLargePad + half + k) * lanes;
        for (int32_t l = 0; l < lanes; ++l) {
            before[l] = 2.0f * value(k, l);
            after[l] = 2.0f * value(n - 1 - k, l);
        }
    }
}

// Back from the half-resolution results R[0..N div 2] to N values: with
// Q[0] = Q[1] = R[0] and Q[2k + 1] = Q[2k + 2] = R[k], value x is
// (Q[x] + 2 Q[x + 1] + Q[x + 2] + 2) >> 2.
inline uint16_t Expanded(const float* r, int64_t x, int32_t lanes, int32_t l)
{
    auto q = [&](int64_t t) -> uint32_t {
        const int64_t k = t == 0 ? 0 : (t - 1) / 2;
        return ToMaskValue(r[k * lanes + l]);
    };
    return static_cast<uint16_t>((q(x) + 2 * q(x + 1) + q(x + 2) + 2) >> 2);
}

// The rows of Source smoothed into Target.
void SmoothRows(const TAMask& source, TAMask& target, const TKernel& k, bool large)
{
    const int32_t w = source.Width();
    const int32_t h = source.Height();
    const int32_t positions = large ? w / 2 + 2 * kLargePad : w + 2 * kSmallPad;
    std::vector<float> buf(positions);
    std::vector<float> out(w + 1);
    std::vector<uint16_t> row(w);
    for (int32_t y = 0; y < h; ++y) {
        const uint16_t* in = source.Data() + static_cast<int64_t>(y) * w;
        uint16_t* dst = target.Data() + static_cast<int64_t>(y) * w;
        if (large) {
            uint64_t sum = 0;
            LayOutLarge(in, 1, w, 1, buf.data(), &sum);
            if (sum == 0) {
                std::fill(dst, dst + w, uint16_t{0});
                continue;
            }
            ConvolveFlat(buf.data() + kLargePad, w / 2 + 1, 1, k.K, k.Taps, out.data());
            for (int32_t x = 0; x < w; ++x)
                row[x] = Expanded(out.data(), x, 1, 0);
            std::copy(row.begin(), row.end(), dst);
        } else {
            if (std::all_of(in, in + w, [](uint16_t v) { return v == 0; })) {
                std::fill(dst, dst + w, uint16_t{0});
                continue;
            }
            LayOutSmall(in, 1, w, 1, buf.data());
            ConvolveFlat(buf.data() + kSmallPad, w, 1, k.K, k.Taps, out.data());
            for (int32_t x = 0; x < w; ++x)
                dst[x] = ToMaskValue(out[x]);
        }
    }
}

// The columns of Target smoothed in place, in strips of columns from the
// last strip to the first; a column whose values (pair sums, for the large
// smoothing) are all 0 is left as it is.
void SmoothMaskColumns(TAMask& target, const TKernel& k, bool large)
{
    const int32_t w = target.Width();
    const int32_t h = target.Height();
    const int32_t positions = large ? h / 2 + 2 * kLargePad : h + 2 * kSmallPad;
    const int32_t outPositions = large ? h / 2 + 1 : h;
    std::vector<float> buf(static_cast<size_t>(positions) * kStripColumns);
    std::vector<float> out(static_cast<size_t>(outPositions) * kStripColumns);
    std::vector<uint64_t> sums(kStripColumns);
    const int32_t strips = (w + kStripColumns - 1) / kStripColumns;
    for (int32_t s = strips - 1; s >= 0; --s) {
        const int32_t c0 = s * kStripColumns;
        const int32_t lanes = std::min(kStripColumns, w - c0);
        uint16_t* base = target.Data() + c0;
        if (large) {
            LayOutLarge(base, w, h, lanes, buf.data(), sums.data());
        } else {
            LayOutSmall(base, w, h, lanes, buf.data());
            std::fill(sums.begin(), sums.end(), 0);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t l = 0; l < lanes; ++l)
                    sums[l] += base[static_cast<int64_t>(y) * w + l];
        }
        if (std::all_of(sums.begin(), sums.begin() + lanes, [](uint64_t v) { return v == 0; })) continue;
        const int32_t pad = large ? kLargePad : kSmallPad;
        ConvolveFlat(buf.data() + static_cast<int64_t>(pad) * lanes,
                     static_cast<int64_t>(outPositions) * lanes, lanes, k.K, k.Taps, out.data());
        for (int32_t y = 0; y < h; ++y) {
            uint16_t* dst = base + static_cast<int64_t>(y) * w;
            for (int32_t l = 0; l < lanes; ++l) {
                if (sums[l] == 0) continue;
                dst[l] = large ? Expanded(out.data(), y, lanes, l)
                               : ToMaskValue(out[static_cast<int64_t>(y) * lanes + l]);
            }
        }
    }
}

bool ReadyToSmooth(const TAMask& source, const TAMask& target)
{
    if (!source.SameSize(target)) throw EOrvetica("Mask Gauss Size");
    return source.IsAllocated() && target.IsAllocated() && source.Count() > 0;
}

// ---- Erosion and dilation ----

// The half-width of the disc's chord at row offset DY: the largest DX up to
// R with DX^2 + DY^2 <= Limit.
int32_t ChordHalfWidth(int32_t dy, int32_t r, int32_t limit)
{
    int32_t g = 0;
    while (g < r && (g + 1) * (g + 1) + dy * dy <= limit)
        ++g;
    return g;
}

// Sliding extremes of one row over windows of 2G + 1 values, pixels outside
// the row taking the neutral value (so they are left out): van Herk's
// forward and backward block passes, linear in the row length.
class TWindowExtreme
{
public:
    void Run(const uint16_t* row, int32_t w, int32_t x0, int32_t x1, int32_t g, bool erode, uint16_t* acc)
    {
        const uint16_t neutral = erode ? 65535 : 0;
        auto pick = [erode](uint16_t a, uint16_t b) { return erode ? std::min(a, b) : std::max(a, b); };
        const int32_t n = x1 - x0 + 1;
        const int32_t len = n + 2 * g;
        const int32_t k = 2 * g + 1;
        padded_.resize(len);
        forward_.resize(len);
        backward_.resize(len);
        for (int32_t j = 0; j < len; ++j) {
            const int32_t x = x0 - g + j;
            padded_[j] = x >= 0 && x < w ? row[x] : neutral;
        }
        for (int32_t b = 0; b < len; b += k) {
            const int32_t e = std::min(len, b + k);
            forward_[b] = padded_[b];
            for (int32_t j = b + 1; j < e; ++j)
                forward_[j] = pick(forward_[j - 1], padded_[j]);
            backward_[e - 1] = padded_[e - 1];
            for (int32_t j = e - 2; j >= b; --j)
                backward_[j] = pick(backward_[j + 1], padded_[j]);
        }
        for (int32_t j = 0; j < n; ++j)
            acc[j] = pick(acc[j], pick(backward_[j], forward_[j + k - 1]));
    }

private:
    std::vector<uint16_t> padded_;
    std::vector<uint16_t> forward_;
    std::vector<uint16_t> backward_;
};

struct TErosionJob
{
    const TAMask* Source;
    TAMask* Target;
    int32_t Size;
    bool Erode;
    int32_t X0, X1, Y0, Y1;
};

// The worker body: rows from the counter until the work area is done. The
// disc is the union of its horizontal chords, so each result is the extreme
// over 2R + 1 sliding chord windows, the same value ErodeDilatePixel gives.
void ErodeDilateRows(const TErosionJob& job, TSyncCounter& counter)
{
    const TAMask& src = *job.Source;
    const int32_t w = src.Width();
    const int32_t h = src.Height();
    const int32_t n = job.X1 - job.X0 + 1;
    const bool copyOnly = job.Size < 2 || job.Size >= 100;
    const int32_t r = job.Size / 2;
    const int32_t limit = RoundClamped((r + 0.5) * (r + 0.5));
    std::vector<int32_t> chord(r + 1);
    for (int32_t dy = 0; dy <= r; ++dy)
        chord[dy] = ChordHalfWidth(dy, r, limit);
    std::vector<uint16_t> acc(n);
    TWindowExtreme window;
    for (int32_t y = job.Y0 + counter.NextIndex(); y <= job.Y1; y = job.Y0 + counter.NextIndex()) {
        const uint16_t* centre = src.Data() + static_cast<int64_t>(y) * w + job.X0;
        uint16_t* dst = job.Target->Data() + static_cast<int64_t>(y) * w + job.X0;
        if (copyOnly) {
            std::copy(centre, centre + n, dst);
            continue;
        }
        std::fill(acc.begin(), acc.end(), job.Erode ? uint16_t{65535} : uint16_t{0});
        for (int32_t dy = -r; dy <= r; ++dy) {
            const int32_t sy = y + dy;
            if (sy < 0 || sy >= h) continue;
            window.Run(src.Data() + static_cast<int64_t>(sy) * w, w, job.X0, job.X1, chord[std::abs(dy)],
                       job.Erode, acc.data());
        }
        std::copy(acc.begin(), acc.end(), dst);
    }
}

} // namespace

void GaussKernel1D(double sigma, float* k, int32_t n)
{
    const double s = std::max(sigma, 1e-9);
    double total = 0.0;
    for (int32_t i = 0; i <= n; ++i) {
        double e = -0.5 * static_cast<double>(i) * i / (s * s);
        if (e < -20.0) e = -20.0;
        float v = static_cast<float>(std::exp(e));
        if (v < 0.001953125f) v = 0.0f;
        k[i] = v;
        total += i == 0 ? v : 2.0 * v;
    }
    for (int32_t i = 0; i <= n; ++i)
        k[i] = static_cast<float>(k[i] / total);
}

float Convolve21Taps(const float* line, int32_t centre, const float* k)
{
    float acc = k[0] * line[centre];
    for (int32_t i = 1; i <= 10; ++i)
        acc += k[i] * (line[centre - i] + line[centre + i]);
    return acc;
}

float Convolve41Taps(const float* line, int32_t centre, const float* k)
{
    float acc = k[0] * line[centre];
    for (int32_t i = 1; i <= 20; ++i)
        acc += k[i] * (line[centre - i] + line[centre + i]);
    return acc;
}

float ConvolveNTaps(const float* line, int32_t centre, const float* k, int32_t n)
{
    float acc = k[0] * line[centre];
    for (int32_t g = 0; g < n / 4; ++g) {
        for (int32_t i = 4 * g + 1; i <= 4 * g + 4; ++i)
            acc += k[i] * (line[centre - i] + line[centre + i]);
        if (k[4 * g + 4] == 0.0f) break;
    }
    return acc;
}

void TAMask::GaussSmooth(TAMask& target, double sigma) const
{
    if (sigma <= 6.0)
        GaussSmall(target, sigma);
    else
        GaussLarge(target, sigma);
}

void TAMask::GaussSmall(TAMask& target, double sigma) const
{
    if (!ReadyToSmooth(*this, target)) return;
    const TKernel k = SmallKernel(sigma);
    SmoothRows(*this, target, k, false);
    SmoothMaskColumns(target, k, false);
}

void TAMask::GaussLarge(TAMask& target, double sigma) const
{
    if (!ReadyToSmooth(*this, target)) return;
    const TKernel k = LargeKernel(sigma);
    SmoothRows(*this, target, k, true);
    SmoothMaskColumns(target, k, true);
}

void TAMask::Threshold(double level)
{
    if (data_ == nullptr) return;
    const int32_t l = RoundClamped(level * 65535.0);
    if (l <= 0 || l >= 65535) return;
    for (int64_t i = 0; i < count_; ++i)
        if (data_[i] <= l) data_[i] = 0;
}

uint16_t TAMask::ErodeDilatePixel(int32_t x, int32_t y, int32_t size, bool erode) const
{
    const uint16_t v = GetMirrored(x, y);
    if (size < 2 || size >= 100) return v;
    if (erode && v == 0) return 0;
    if (!erode && v == kFull) return kFull;
    const int32_t r = size / 2;
    const int32_t limit = RoundClamped((r + 0.5) * (r + 0.5));
    uint16_t result = v;
    for (int32_t dy = -r; dy <= r; ++dy) {
        const int32_t sy = y + dy;
        if (sy < 0 || sy >= height_) continue;
        for (int32_t dx = -r; dx <= r; ++dx) {
            const int32_t sx = x + dx;
            if (dx * dx + dy * dy > limit || sx < 0 || sx >= width_) continue;
            const uint16_t s = data_[sx + static_cast<int64_t>(sy) * width_];
            result = erode ? std::min(result, s) : std::max(result, s);
        }
    }
    return result;
}

void AMaskErosionDilation(TAMask& source, TAMask& target, int32_t size, bool erode)
{
    if (!source.SameSize(target)) throw EOrvetica("Mask Erosion Size");
    if (!source.IsAllocated() || !target.IsAllocated() || source.Count() == 0) return;
    source.EnsureBounds();
    const TMaskRect& b = source.Bounds;
    const int64_t w = source.Width();
    const int64_t h = source.Height();
    auto clampTo = [](int64_t v, int64_t hi) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, hi)); };
    TErosionJob job{&source,
                    &target,
                    size,
                    erode,
                    clampTo(static_cast<int64_t>(b.Left) - size, w - 1),
                    clampTo(static_cast<int64_t>(b.Right) + size, w - 1),
                    clampTo(static_cast<int64_t>(b.Top) - size, h - 1),
                    clampTo(static_cast<int64_t>(b.Bottom) + size, h - 1)};
    if (job.X0 <= job.X1 && job.Y0 <= job.Y1) {
        TSyncCounter counter(ThreadCount());
        TSyncCounter::ParCall(counter, [&] { ErodeDilateRows(job, counter); });
    }
    target.BoundsValid = false;
}

} // namespace ov
