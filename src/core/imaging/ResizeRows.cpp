#include "imaging/ResizeRows.h"

#include "base/NumericHelpers.h"
#include "base/ParallelFor.h"
#include "base/image/TBWImage.h"
#include "imaging/BilinearRuns.h"
#include "imaging/OperationFrame.h"
#include "imaging/Resize.h"
#include "imaging/ResizeSamplers.h"
#include "imaging/RowBands.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace ov {

namespace {

// Reductions beyond these factors in both directions average bilinear
// values over the destination pixel's footprint.
constexpr double kAverage25Above = 4.5;
constexpr double kAverage9Above = 1.5;
constexpr double kAverage25Step = 0.2;
constexpr float kAverage9Step = 0.333f;
// Steps up to this take the centre and the four corners only.
constexpr float kAverage9CornersOnly = 0.5f;
// The smooth area average reaches this far beyond the pixel spacing.
constexpr float kSmoothReach = 1.05f;
constexpr float kSmoothTiny = 1e-12f;
// Destination rows per work item: a participant's rows share source lines.
constexpr int32_t kResizeBandRows = 32;

enum class TSampler
{
    Bilinear,
    Gauss5x5,
    Bicubic,
    Nearest,
    Average9,
    Average25,
    Lanczos
};

TSampler ChooseSampler(int32_t method, double rx, double ry, float& step)
{
    step = 0.0f;
    if (method == kResizeLanczos) return TSampler::Lanczos;
    if (method == kResizeNearest) return TSampler::Nearest;
    if (rx > kAverage25Above && ry > kAverage25Above) {
        step = static_cast<float>(std::max(rx, ry) * kAverage25Step);
        return TSampler::Average25;
    }
    if (rx > kAverage9Above && ry > kAverage9Above) {
        float e = static_cast<float>(std::max(rx, ry)) * kAverage9Step;
        // Slight reductions sample closer to the centre, down to the centre
        // alone at a scale of 1.
        if (e < 1.0f) e = (std::max(e, kAverage9Step) - kAverage9Step) / (1.0f - kAverage9Step);
        step = e;
        return TSampler::Average9;
    }
    if (method == kResizeGauss) return TSampler::Gauss5x5;
    if (method == kResizeBicubic) return TSampler::Bicubic;
    return TSampler::Bilinear;
}

// Destination index K's source position on an axis of ratio R.
float Position(int32_t k, double r)
{
    return static_cast<float>(k * r);
}

// ---- The band runner ----

// Every row of Dest from a row engine per participant (MakeEngine() gives
// one; Engine.Row(y, out) computes row y), each participant reporting its
// start and every row it finished, all stopping after a cancel.
template <class MakeEngine> void RunBands(TBWImage& dest, MakeEngine&& makeEngine)
{
    const TRowProgress progress(dest, true);
    std::atomic<bool> stop{false};
    ForEachRowInBands(
        dest.Height, kResizeBandRows,
        [&] {
            progress.Start();
            return makeEngine();
        },
        [&](auto& engine, int32_t y) {
            if (stop.load(std::memory_order_relaxed)) return;
            engine->Row(y, dest.PixelPtr(0, y));
            if (!progress.RowDone(y)) stop.store(true, std::memory_order_relaxed);
        });
}

// Source lines prepared for destination rows, the most recently used kept:
// Get(row, fill) gives the line of source row Row (0 .. Rows - 1), filling a
// free or the least recently used slot with Fill(row, line) when it is not
// kept. A row asks for at most as many lines as there are slots, so none it
// holds is replaced.
class TLineCache
{
public:
    TLineCache(int32_t slots, int32_t length, int32_t rows)
        : data_(static_cast<size_t>(slots) * length), rowOfSlot_(slots, -1), used_(slots, 0),
          slotOfRow_(rows, -1), length_(length)
    {
    }

    template <class Fill> const float* Get(int32_t row, Fill&& fill)
    {
        int32_t slot = slotOfRow_[row];
        if (slot < 0) {
            slot = static_cast<int32_t>(std::min_element(used_.begin(), used_.end()) - used_.begin());
            if (rowOfSlot_[slot] >= 0) slotOfRow_[rowOfSlot_[slot]] = -1;
            rowOfSlot_[slot] = row;
            slotOfRow_[row] = slot;
            fill(row, Line(slot));
        }
        used_[slot] = ++clock_;
        return Line(slot);
    }

private:
    float* Line(int32_t slot) { return data_.data() + static_cast<size_t>(slot) * length_; }

    std::vector<float> data_;
    std::vector<int32_t> rowOfSlot_;
    std::vector<uint64_t> used_;
    std::vector<int32_t> slotOfRow_;
    int32_t length_;
    uint64_t clock_ = 0;
};

// Acc[i] += W * Line[i].
void AddScaledLine(float* acc, const float* line, float w, int32_t n)
{
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128 wv = _mm_set1_ps(w);
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps(acc + i, _mm_add_ps(_mm_loadu_ps(acc + i), _mm_mul_ps(wv, _mm_loadu_ps(line + i))));
#endif
    for (; i < n; ++i)
        acc[i] += w * line[i];
}

// Out[i] = Line[i] * F.
void ScaleLine(float* out, const float* line, float f, int32_t n)
{
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128 fv = _mm_set1_ps(f);
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps(out + i, _mm_mul_ps(_mm_loadu_ps(line + i), fv));
#endif
    for (; i < n; ++i)
        out[i] = line[i] * f;
}

// ---- Bilinear reads and their averages ----

// The bilinear samples of a destination pixel, added in this order: each
// reads GetBilinearClamped at the position moved by its offsets.
struct TBilinearPlan
{
    struct TSample
    {
        int32_t X;
        int32_t Y;
    };
    std::vector<float> XOffsets;
    std::vector<float> YOffsets;
    std::vector<TSample> Samples;
    // The sum starts from 0 (Average5x5At) instead of the first sample.
    bool FromZero = false;
    // The sum times Factor, or the one sample as it is.
    bool Scaled = false;
    float Factor = 1.0f;
    // Per x offset, every column's clamped position.
    std::vector<TBilinearColumns> Columns;
};

TBilinearPlan BilinearPlan(TSampler sampler, float e)
{
    TBilinearPlan plan;
    if (sampler == TSampler::Bilinear) {
        plan.XOffsets = {0.0f};
        plan.YOffsets = {0.0f};
        plan.Samples = {{0, 0}};
    } else if (sampler == TSampler::Average9) {
        // Offsets 0, -e, e; the centre, the corners, then the edge midpoints.
        plan.XOffsets = {0.0f, -e, e};
        plan.YOffsets = {0.0f, -e, e};
        plan.Samples = {{0, 0}, {1, 1}, {2, 1}, {1, 2}, {2, 2}};
        plan.Scaled = true;
        plan.Factor = 0.2f;
        if (e > kAverage9CornersOnly) {
            plan.Samples.insert(plan.Samples.end(), {{1, 0}, {2, 0}, {0, 1}, {0, 2}});
            plan.Factor = 1.0f / 9.0f;
        }
    } else {
        for (int32_t j = -2; j <= 2; ++j)
            plan.XOffsets.push_back(static_cast<float>(j) * e);
        plan.YOffsets = plan.XOffsets;
        for (int32_t i = 0; i < 5; ++i)
            for (int32_t j = 0; j < 5; ++j)
                plan.Samples.push_back({j, i});
        plan.FromZero = true;
        plan.Scaled = true;
        plan.Factor = 0.04f;
    }
    return plan;
}

class TBilinearRows
{
public:
    TBilinearRows(const TBilinearPlan& plan, const TBWImage& source, int32_t width, double ry)
        : plan_(plan), source_(source), width_(width), ry_(ry), sample_(width), sum_(width)
    {
    }

    void Row(int32_t y, float* out)
    {
        const float py = Position(y, ry_);
        const float last = static_cast<float>(source_.Height - 1);
        const auto read = [&](const TBilinearPlan::TSample s, float* to) {
            BilinearRowRun(source_, plan_.Columns[s.X], ClampSingle(py + plan_.YOffsets[s.Y], 0.0f, last),
                           to);
        };
        if (!plan_.Scaled) {
            read(plan_.Samples[0], out);
            return;
        }
        for (size_t k = 0; k < plan_.Samples.size(); ++k) {
            read(plan_.Samples[k], sample_.data());
            if (k == 0 && !plan_.FromZero) {
                std::copy(sample_.begin(), sample_.end(), sum_.begin());
                continue;
            }
            if (k == 0) std::fill(sum_.begin(), sum_.end(), 0.0f);
            // Times 1 leaves every value as it is: a plain sum.
            AddScaledLine(sum_.data(), sample_.data(), 1.0f, width_);
        }
        ScaleLine(out, sum_.data(), plan_.Factor, width_);
    }

private:
    const TBilinearPlan& plan_;
    const TBWImage& source_;
    int32_t width_;
    double ry_;
    std::vector<float> sample_;
    std::vector<float> sum_;
};

// ---- The cubic spline: along the rows, then down the columns ----

#if defined(__SSE2__)
// CubicInterpolate in four lanes, the same float operations in the same
// order: bit for bit its values.
__m128 CubicLanes(__m128 p0, __m128 p1, __m128 p2, __m128 p3, __m128 t)
{
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 two = _mm_set1_ps(2.0f);
    const __m128 six = _mm_set1_ps(6.0f);
    const __m128 u = _mm_sub_ps(one, t);
    const __m128 u3 = _mm_sub_ps(_mm_mul_ps(_mm_mul_ps(u, u), u), u);
    const __m128 t3 = _mm_sub_ps(_mm_mul_ps(_mm_mul_ps(t, t), t), t);
    __m128 v = _mm_add_ps(_mm_mul_ps(u, p1), _mm_mul_ps(t, p2));
    v = _mm_add_ps(v, _mm_div_ps(_mm_mul_ps(_mm_sub_ps(_mm_add_ps(p2, p0), _mm_mul_ps(two, p1)), u3), six));
    return _mm_add_ps(v,
                      _mm_div_ps(_mm_mul_ps(_mm_sub_ps(_mm_add_ps(p3, p1), _mm_mul_ps(two, p2)), t3), six));
}
#endif

struct TCubicColumns
{
    std::vector<int32_t> C;
    std::vector<float> T;
};

class TBicubicRows
{
public:
    // Four lines a row, and some kept for the next rows.
    static constexpr int32_t kSlots = 8;

    TBicubicRows(const TCubicColumns& columns, const TBWImage& source, int32_t width, double ry)
        : columns_(columns), source_(source), width_(width), ry_(ry), lines_(kSlots, width, source.Height)
    {
    }

    void Row(int32_t y, float* out)
    {
        const float py = Position(y, ry_);
        const int32_t cy = RoundClamped(py - 0.5f);
        const float ty = py - static_cast<float>(cy);
        const float* l[4];
        for (int32_t i = 0; i < 4; ++i)
            l[i] = lines_.Get(std::clamp(cy - 1 + i, 0, source_.Height - 1),
                              [&](int32_t r, float* line) { FillLine(r, line); });
        int32_t x = 0;
#if defined(__SSE2__)
        const __m128 t = _mm_set1_ps(ty);
        for (; x + 4 <= width_; x += 4)
            _mm_storeu_ps(out + x, CubicLanes(_mm_loadu_ps(l[0] + x), _mm_loadu_ps(l[1] + x),
                                              _mm_loadu_ps(l[2] + x), _mm_loadu_ps(l[3] + x), t));
#endif
        for (; x < width_; ++x)
            out[x] = CubicInterpolate(l[0][x], l[1][x], l[2][x], l[3][x], ty);
    }

private:
    void FillLine(int32_t r, float* line) const
    {
        const float* row = source_.PixelPtr(0, r);
        int32_t x = 0;
#if defined(__SSE2__)
        for (; x + 4 <= width_; x += 4) {
            const int32_t* c = columns_.C.data() + x;
            // Columns only grow: the first and the last tell whether all
            // four blocks lie inside.
            if (c[0] < 1 || c[3] + 2 >= source_.Width) {
                for (int32_t k = x; k < x + 4; ++k)
                    line[k] = Spline(row, r, k);
                continue;
            }
            const auto column = [&](int32_t k) {
                return _mm_setr_ps(row[c[0] + k], row[c[1] + k], row[c[2] + k], row[c[3] + k]);
            };
            _mm_storeu_ps(line + x, CubicLanes(column(-1), column(0), column(1), column(2),
                                               _mm_loadu_ps(columns_.T.data() + x)));
        }
#endif
        for (; x < width_; ++x)
            line[x] = Spline(row, r, x);
    }

    // The spline along source row R (whose pixels are Row) at column X.
    float Spline(const float* row, int32_t r, int32_t x) const
    {
        const int32_t c = columns_.C[x];
        if (c >= 1 && c + 2 < source_.Width)
            return CubicInterpolate(row[c - 1], row[c], row[c + 1], row[c + 2], columns_.T[x]);
        return CubicInterpolate(source_.GetPixelClamped(c - 1, r), source_.GetPixelClamped(c, r),
                                source_.GetPixelClamped(c + 1, r), source_.GetPixelClamped(c + 2, r),
                                columns_.T[x]);
    }

    const TCubicColumns& columns_;
    const TBWImage& source_;
    int32_t width_;
    double ry_;
    TLineCache lines_;
};

// ---- Windows whose weights are a row factor times a column factor ----

// Per destination index K the source indexes and weights of its window,
// Offset[K] .. Offset[K + 1] - 1, and the sum of the weights.
struct TTaps
{
    std::vector<int32_t> Offset{0};
    std::vector<int32_t> Index;
    std::vector<float> Weight;
    std::vector<float> Total;

    void Add(int32_t index, float weight)
    {
        Index.push_back(index);
        Weight.push_back(weight);
    }
    // The first index of a window whose indexes follow one another, else -1.
    std::vector<int32_t> Run;

    void Close()
    {
        const size_t first = static_cast<size_t>(Offset.back());
        float total = 0.0f;
        bool run = true;
        for (size_t i = first; i < Weight.size(); ++i) {
            total += Weight[i];
            run = run && Index[i] == Index[first] + static_cast<int32_t>(i - first);
        }
        Total.push_back(total);
        Run.push_back(run && first < Index.size() ? Index[first] : -1);
        Offset.push_back(static_cast<int32_t>(Index.size()));
    }
    int32_t Count(int32_t k) const { return Offset[k + 1] - Offset[k]; }
    int32_t MaxCount() const
    {
        int32_t m = 0;
        for (size_t k = 0; k + 1 < Offset.size(); ++k)
            m = std::max(m, Count(static_cast<int32_t>(k)));
        return m;
    }
};

// The Lanczos window of every destination index of an axis: the centre and
// offset of LanczosSample, the indexes reflected at the edges.
TTaps LanczosTaps(int32_t destN, int32_t sourceN, double r, float scale, int32_t n, const int16_t* table)
{
    TTaps taps;
    for (int32_t k = 0; k < destN; ++k) {
        const TWindowCentre c = WindowCentreOnAxis(Position(k, r), sourceN);
        for (int32_t j = -n; j <= n; ++j)
            taps.Add(TBWImage::MirrorCoord(c.C + j, sourceN),
                     LanczosLookup(table, (c.F - static_cast<float>(j)) / scale));
        taps.Close();
    }
    return taps;
}

float SmoothStepF(float t)
{
    return 3.0f * t * t - 2.0f * t * t * t;
}

// The smooth area average of an axis: the source indexes within 1.05
// spacings of the position (limited to the plane), each weighing
// S(1 - distance / reach).
TTaps SmoothTaps(int32_t destN, int32_t sourceN, float r)
{
    const float reach = kSmoothReach * r;
    TTaps taps;
    for (int32_t k = 0; k < destN; ++k) {
        const float c = static_cast<float>(k) * r;
        const int32_t first = std::clamp(TruncSafe(std::floor(c - reach)), 0, sourceN - 1);
        const int32_t last = std::clamp(TruncSafe(std::ceil(c + reach)), 0, sourceN - 1);
        for (int32_t i = first; i <= last; ++i) {
            const float d = std::fabs(static_cast<float>(i) - c);
            taps.Add(i, d < reach ? SmoothStepF(1.0f - d / reach) : 0.0f);
        }
        taps.Close();
    }
    return taps;
}

// Sum of W[k] * min(P[k], Ceiling) over k = 0 .. N - 1, in four partial sums;
// a NaN pixel stays NaN, as std::min leaves it.
float ResizeWindowSum(const float* p, const float* w, int32_t n, float ceiling)
{
    int32_t k = 0;
    float sum = 0.0f;
#if defined(__SSE2__)
    const __m128 top = _mm_set1_ps(ceiling);
    __m128 acc = _mm_setzero_ps();
    for (; k + 4 <= n; k += 4)
        acc = _mm_add_ps(acc, _mm_mul_ps(_mm_loadu_ps(w + k), _mm_min_ps(top, _mm_loadu_ps(p + k))));
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, acc);
    sum = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
#endif
    for (; k < n; ++k)
        sum += w[k] * std::min(p[k], ceiling);
    return sum;
}

struct TWindowPlan
{
    TTaps Columns;
    TTaps Rows;
    // Values read above this are taken as it.
    float Ceiling;
    // Added to the weights' sum before dividing.
    float Tiny;
};

class TResampleWindowRows
{
public:
    TResampleWindowRows(const TWindowPlan& plan, const TBWImage& source, int32_t width, int32_t slots)
        : plan_(plan), source_(source), width_(width), lines_(slots, width, source.Height), sum_(width)
    {
    }

    void Row(int32_t y, float* out)
    {
        std::fill(sum_.begin(), sum_.end(), 0.0f);
        const TTaps& rows = plan_.Rows;
        for (int32_t t = rows.Offset[y]; t < rows.Offset[y + 1]; ++t) {
            const float* line = lines_.Get(rows.Index[t], [&](int32_t r, float* l) { FillLine(r, l); });
            AddScaledLine(sum_.data(), line, rows.Weight[t], width_);
        }
        const float totalY = rows.Total[y];
        for (int32_t x = 0; x < width_; ++x)
            out[x] = sum_[x] / (plan_.Tiny + totalY * plan_.Columns.Total[x]);
    }

private:
    void FillLine(int32_t r, float* line) const
    {
        const float* row = source_.PixelPtr(0, r);
        const TTaps& cols = plan_.Columns;
        const float ceiling = plan_.Ceiling;
        for (int32_t x = 0; x < width_; ++x) {
            const int32_t first = cols.Offset[x];
            if (cols.Run[x] >= 0) {
                line[x] =
                    ResizeWindowSum(row + cols.Run[x], cols.Weight.data() + first, cols.Count(x), ceiling);
                continue;
            }
            float sum = 0.0f;
            for (int32_t t = first; t < cols.Offset[x + 1]; ++t)
                sum += cols.Weight[t] * std::min(row[cols.Index[t]], ceiling);
            line[x] = sum;
        }
    }

    const TWindowPlan& plan_;
    const TBWImage& source_;
    int32_t width_;
    TLineCache lines_;
    std::vector<float> sum_;
};

void RunWindowed(TBWImage& dest, const TBWImage& source, const TWindowPlan& plan, double ry)
{
    // A row's lines, and as many again as the next rows of a band need anew.
    const int32_t slots = plan.Rows.MaxCount() + 2 * static_cast<int32_t>(std::ceil(ry)) + 4;
    RunBands(dest, [&] { return std::make_unique<TResampleWindowRows>(plan, source, dest.Width, slots); });
}

// ---- Per pixel: the nearest pixel and the Gauss window ----

template <class Sample> class TPixelRows
{
public:
    TPixelRows(Sample sample, int32_t width, double rx, double ry)
        : sample_(sample), width_(width), rx_(rx), ry_(ry)
    {
    }
    void Row(int32_t y, float* out)
    {
        const float py = Position(y, ry_);
        for (int32_t x = 0; x < width_; ++x)
            out[x] = sample_(x, Position(x, rx_), py);
    }

private:
    Sample sample_;
    int32_t width_;
    double rx_;
    double ry_;
};

template <class Sample> void RunPixels(TBWImage& dest, Sample sample, double rx, double ry)
{
    RunBands(dest, [&] { return std::make_unique<TPixelRows<Sample>>(sample, dest.Width, rx, ry); });
}

} // namespace

void CopyResizeRows(TBWImage& dest, const TBWImage& source, int32_t method, int32_t a, float clampValue)
{
    const double rx = static_cast<double>(source.Width) / dest.Width;
    const double ry = static_cast<double>(source.Height) / dest.Height;
    if (method == kResizeGauss && dest.Width < source.Width && dest.Height < source.Height) {
        const TWindowPlan plan{SmoothTaps(dest.Width, source.Width, static_cast<float>(rx)),
                               SmoothTaps(dest.Height, source.Height, static_cast<float>(ry)),
                               std::numeric_limits<float>::infinity(), kSmoothTiny};
        RunWindowed(dest, source, plan, ry);
        return;
    }
    float step;
    switch (const TSampler sampler = ChooseSampler(method, rx, ry, step)) {
    case TSampler::Bilinear:
    case TSampler::Average9:
    case TSampler::Average25: {
        TBilinearPlan plan = BilinearPlan(sampler, step);
        const float last = static_cast<float>(source.Width - 1);
        for (const float u : plan.XOffsets) {
            std::vector<float> xs(dest.Width);
            for (int32_t x = 0; x < dest.Width; ++x)
                xs[x] = ClampSingle(Position(x, rx) + u, 0.0f, last);
            plan.Columns.emplace_back(std::move(xs));
        }
        RunBands(dest, [&] { return std::make_unique<TBilinearRows>(plan, source, dest.Width, ry); });
        break;
    }
    case TSampler::Bicubic: {
        TCubicColumns columns;
        for (int32_t x = 0; x < dest.Width; ++x) {
            const float px = Position(x, rx);
            columns.C.push_back(RoundClamped(px - 0.5f));
            columns.T.push_back(px - static_cast<float>(columns.C.back()));
        }
        RunBands(dest, [&] { return std::make_unique<TBicubicRows>(columns, source, dest.Width, ry); });
        break;
    }
    case TSampler::Lanczos: {
        std::vector<int16_t> table(kLanczosTableSize);
        LanczosFillTable(table.data(), a);
        float scale = static_cast<float>(std::min(rx, ry));
        const int32_t n = LanczosReach(a, scale);
        const TWindowPlan plan{LanczosTaps(dest.Width, source.Width, rx, scale, n, table.data()),
                               LanczosTaps(dest.Height, source.Height, ry, scale, n, table.data()),
                               clampValue, 0.0f};
        RunWindowed(dest, source, plan, ry);
        break;
    }
    case TSampler::Nearest:
        RunPixels(
            dest,
            [&source](int32_t, float x, float y) { return source.GetPixel(TruncSafe(x), TruncSafe(y)); }, rx,
            ry);
        break;
    case TSampler::Gauss5x5:
        RunPixels(
            dest, [&source](int32_t, float x, float y) { return source.GaussSample5x5(x, y); }, rx, ry);
        break;
    }
}

} // namespace ov
