/*
 * Runs the per-pixel arithmetic of two iterative deconvolutions, changing the first image argument
 * in place and reading the others. The Richardson-Lucy steps go plane after plane through
 * PairPass, which splits one plane into runs; the maximum entropy steps go through PlaneJobs,
 * which can also work on the three planes at the same time. Nothing is kept between calls, so the
 * caller's loop holds the estimate, the accumulated logarithms and the flux sums. Floors on
 * divisors and logarithm arguments keep a single dark pixel from spoiling later iterations.
 */
#include "imaging/DeconvolutionSteps.h"

#include "base/ParallelFor.h"
#include "base/image/PlaneRuns.h"
#include "base/image/TAImage.h"
#include "imaging/OperationFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ov {

namespace {

// Per-plane values in the order main, red, blue.
struct TTriple
{
    double Main, Red, Blue;
    double Of(int32_t i) const { return i == 0 ? Main : (i == 1 ? Red : Blue); }
};

// Lends the plane without passing ownership. An index other than 0 or 1 gives blue, so callers
// settle first whether the image has colour planes.
TBWImage* PlaneAt(const TAImage& image, int32_t i)
{
    return i == 0 ? image.Main.get() : (i == 1 ? image.Red.get() : image.Blue.get());
}

// The planes an operation between two images covers: main, and red and blue
// when both are colour.
int32_t SharedPlanes(const TAImage& a, const TAImage& b)
{
    return a.IsColor() && b.IsColor() ? 3 : 1;
}

// P[i] = F(P[i], Q[i]) over the parallel-for when the planes agree in size.
template <class F> void PairPass(TBWImage& p, const TBWImage& q, F f)
{
    // A mismatch is skipped silently and P keeps its old values, so a caller gets no sign that the
    // step did nothing.
    if (!p.SameSize(q) || p.Data == nullptr || q.Data == nullptr) return;
    ForEachRun(p.Count, true,
               [&](int64_t first, int64_t n) { MapRunPairs(p.Data + first, q.Data + first, n, f); });
}

// The three plane jobs of the ME steps: at once on large colour images.
template <class F> void PlaneJobs(const TAImage& switchImage, bool color, F job)
{
    TSyncRGB sync(switchImage.UseColorThreads());
    TSyncRGB::ParCall3(
        sync, color, [&] { job(0); }, [&] { job(1); }, [&] { job(2); });
}

// The low levels of the damping and the protection: V = F(v, r, low, high)
// where the reference r is below High; planes whose High - Low is below 1e-9
// are left as they are.
template <class F>
void LowLevelPass(TAImage& image, const TAImage& reference, const TTriple& low, const TTriple& high, F f)
{
    for (int32_t i = 0; i < SharedPlanes(image, reference); ++i) {
        // Equal limits switch the plane off. If two limits differ here but become the same float
        // below, the division by high - low is still not reached: each r is then either at least
        // hi or below lo.
        if (high.Of(i) - low.Of(i) < 1e-9) continue;
        const float lo = static_cast<float>(low.Of(i)), hi = static_cast<float>(high.Of(i));
        PairPass(*PlaneAt(image, i), *PlaneAt(reference, i), [=](float v, float r) {
            if (r >= hi) return v;
            return f(v, r, lo, hi);
        });
    }
}

} // namespace

void DeconvRatioImage(TAImage& model, const TAImage& observed, double sM, double sR, double sB, double bM,
                      double bR, double bB)
{
    const TTriple s{sM, sR, sB}, b{bM, bR, bB};
    for (int32_t i = 0; i < SharedPlanes(model, observed); ++i) {
        const float scale = static_cast<float>(s.Of(i)), background = static_cast<float>(b.Of(i));
        // With o = 110, background 10, e = 50 and scale 1 the ratio is 2. A pixel at or below the
        // background counts as 1e-6, which keeps the ratio positive for a positive scale.
        PairPass(*PlaneAt(model, i), *PlaneAt(observed, i), [=](float e, float o) {
            return std::max(o - background, 1e-6f) * scale / std::max(e, 1e-6f);
        });
    }
}

void DeconvSubtractBackground(TAImage& image, double bM, double bR, double bB)
{
    const TTriple b{bM, bR, bB};
    for (int32_t i = 0; i < (image.IsColor() ? 3 : 1); ++i) {
        // A plane with background 0 is skipped entirely, so its zero or negative pixels are not
        // raised to 1e-6 either.
        if (b.Of(i) == 0.0) continue;
        const float background = static_cast<float>(b.Of(i));
        TBWImage& p = *PlaneAt(image, i);
        ForEachRun(p.Count, true, [&](int64_t first, int64_t n) {
            MapRun(p.Data + first, n, [=](float v) { return std::max(v - background, 1e-6f); });
        });
    }
}

void DeconvDampLowLevels(TAImage& correction, const TAImage& reference, double lowM, double highM,
                         double lowR, double highR, double lowB, double highB)
{
    LowLevelPass(correction, reference, {lowM, lowR, lowB}, {highM, highR, highB},
                 [](float q, float r, float low, float high) {
                     // A correction of 1 leaves the estimate unchanged when it is multiplied in.
                     if (r < low) return 1.0f;
                     // The blend is continuous at both limits: c = 0 gives 1 and c = 1 gives q.
                     // With low 100, high 200, r = 150 and q = 1.4, c is 0.5 and the result 1.2.
                     const float c = (r - low) * (1.0f / (high - low));
                     return c * q - c + 1.0f;
                 });
}

void DeconvProtectLowLevels(TAImage& result, const TAImage& reference, double lowM, double highM, double lowR,
                            double highR, double lowB, double highB)
{
    LowLevelPass(result, reference, {lowM, lowR, lowB}, {highM, highR, highB},
                 [](float x, float r, float low, float high) {
                     // Unlike the damping, which falls back to 1, this falls back to the reference
                     // pixel itself. With limits 100 and 200, r = 150 and x = 300, t is 0.5 and
                     // the result 225.
                     if (r < low) return r;
                     const float t = (r - low) / (high - low);
                     return t * x + (1.0f - t) * r;
                 });
}

void StepMELog(TAImage& r, const TAImage& a, const TAImage& b, double bM, double bR, double bB)
{
    const TTriple bg{bM, bR, bB};
    const bool color = b.IsColor() && a.IsColor() && r.IsColor();
    const int32_t threads = PlaneThreads(b);
    PlaneJobs(b, color, [&](int32_t i) {
        TBWImage& acc = *PlaneAt(r, i);
        const TBWImage& model = *PlaneAt(a, i);
        const TBWImage& observed = *PlaneAt(b, i);
        // Runs index all three planes with the same offset, so their sizes must agree before any
        // is read.
        if (!acc.SameSize(model) || !acc.SameSize(observed) || acc.Data == nullptr) return;
        const float background = static_cast<float>(bg.Of(i));
        ForEachRunWith(acc.Count, threads, [&](int64_t first, int64_t n) {
            float* p = acc.Data + first;
            const float* m = model.Data + first;
            const float* o = observed.Data + first;
            for (int64_t k = 0; k < n; ++k) {
                float q = (o[k] - background) / std::max(m[k], 1e-9f);
                // An observed pixel at or below the background would give the logarithm of zero or
                // of a negative number. As p accumulates over the iterations, that infinity or NaN
                // would stay; the floor adds about -20.7 instead.
                if (static_cast<double>(q) < 1e-9) q = 1e-9f;
                p[k] = static_cast<float>(p[k] + std::log(static_cast<double>(q)));
            }
        });
    });
}

void StepMeExpAndBkg(TAImage& x, double sumM, double sumR, double sumB, double bM, double bR, double bB)
{
    const TTriple sum{sumM, sumR, sumB}, bg{bM, bR, bB};
    const int32_t threads = PlaneThreads(x);
    PlaneJobs(x, x.IsColor(), [&](int32_t i) {
        TBWImage& p = *PlaneAt(x, i);
        // An empty plane has S = 0 and would divide by zero below.
        if (p.Data == nullptr || p.Count == 0) return;
        // When even the largest exponential vanishes in float, S would be 0:
        // the exponentials are taken relative to the largest value instead.
        float top = -INFINITY;
        // The cap of 40 matches the one in the exponential pass, so top is the largest exponent
        // really used there.
        for (int32_t k = 0; k < p.Count; ++k)
            top = std::max(top, std::min(p.Data[k], 40.0f));
        // With a largest value of -200 each exponential would round to 0 in float. Shifting by
        // -200 turns the largest into exp(0) = 1 and a pixel at -201 into about 0.37; the factor
        // cancels in the division by S.
        const double shift = static_cast<float>(std::exp(static_cast<double>(top))) == 0.0f ? top : 0.0;
        ForEachRunWith(p.Count, threads, [&](int64_t first, int64_t n) {
            MapRun(p.Data + first, n, [shift](float v) {
                return static_cast<float>(std::exp(static_cast<double>(std::min(v, 40.0f)) - shift));
            });
        });
        // S is summed after the pass has overwritten the pixels, and serially, so it does not
        // depend on how the runs were divided among threads.
        double s = 0.0;
        for (int32_t k = 0; k < p.Count; ++k)
            s += p.Data[k];
        // With sum 1000, S = 250 and background 10, a pixel of 2 becomes 2 x 4 + 10 = 18.
        p.MultiplyAdd(sum.Of(i) / s, bg.Of(i));
    });
}

} // namespace ov
