/*
 * Picks black and white display levels from a bounded, sorted sample of an image's pixels.
 * ComputeAutoLevels lets TAutoSampler draw a jittered grid, sorts the samples together with their
 * positions, and weighs percentiles by how far apart the brightest ones lie. The quick and percent
 * estimators read evenly spaced pixels through EvenSamples and need the values alone. Equal levels
 * are then separated by FixEqualLevels, except on the early exits of ComputeAutoLevels, where
 * Black and White stay the same number.
 */
#include "base/display/DisplayLevels.h"

#include "base/Random.h"
#include "base/image/TBWImage.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ov {

namespace {

constexpr int32_t kAutoSamples = 12000;
constexpr int32_t kAutoSeed = 20949776;
constexpr int32_t kQuickSamples = 3999;
constexpr int32_t kPercentSamples = 19999;
// A position is packed as x + y * 65536 and unpacked with % and /, which holds for x below 65536
// and y below 32768.
constexpr int32_t kPositionRow = 65536;
constexpr double kTiny = 0.000001;

// Up to Limit pixels at the indexes Round(single((count - 1) / n) * k), sorted.
std::vector<float> EvenSamples(const TBWImage& plane, int32_t limit)
{
    const int32_t count = plane.Data ? plane.Count : 0;
    const int32_t n = std::min(limit, count);
    std::vector<float> s(static_cast<size_t>(std::max(n, 0)));
    if (n <= 0) return s;
    // With 7999 pixels and a limit of 3999 the step is 7998 / 3999 = 2, so the indexes are 0, 2, 4
    // up to 7996.
    const float step = static_cast<float>(static_cast<double>(count - 1) / n);
    for (int32_t k = 0; k < n; ++k)
        s[k] = plane.Data[std::min(RoundClamped(static_cast<double>(step) * k), count - 1)];
    std::sort(s.begin(), s.end());
    return s;
}

// The sample at index Trunc(n * Q).
float At(const std::vector<float>& s, double q)
{
    // The samples must not be empty, or size() - 1 wraps around. With 3999 samples and q = 0.333
    // the index is 1331.
    return s[std::min(static_cast<size_t>(static_cast<double>(s.size()) * q), s.size() - 1)];
}

struct TAutoSample
{
    float Value;
    int32_t Position;
};

// Samples of the automatic levels: a grid with pseudo-random offsets inside
// each cell, from a fixed seed.
class TAutoSampler
{
public:
    TAutoSampler(const TBWImage& main, const TBWImage* red, const TBWImage* blue)
        : main_(main), red_(red && blue && red->SameSize(main) ? red : nullptr), blue_(red_ ? blue : nullptr)
    {
        samples_.reserve(kAutoSamples);
    }

    // Meant for one call per object: afterwards the seed has advanced and samples_ has been moved
    // out.
    std::vector<TAutoSample> Take()
    {
        const int64_t count = main_.Count;
        int32_t step = 1;
        int32_t margin = 0;
        if (count >= kAutoSamples) {
            // The step grows with the root of the pixel count: 4000 x 3000 pixels give trunc(31.6)
            // + 1 = 32, hence 126 x 94 = 11844 cells, just under the limit.
            step = static_cast<int32_t>(std::sqrt(static_cast<double>(count) / kAutoSamples)) + 1;
            margin = main_.MinSide() > 50 ? 3 : 0;
        }
        const int32_t columns = main_.Width / step;
        const int32_t rows = main_.Height / step;
        const int32_t u = main_.MinSide() / 20;
        std::vector<TPlace> places;
        places.reserve(kAutoSamples);
        for (int32_t j = 0; j <= rows; ++j) {
            for (int32_t l = 0; l <= columns; ++l) {
                int32_t x = l;
                int32_t y = j;
                if (step > 1) {
                    x = l * step + RandomLCG(step, seed_);
                    y = j * step + RandomLCG(step, seed_);
                    if (u > 4) {
                        // Each number is drawn in a statement of its own, because the order in
                        // which call arguments are evaluated is unspecified. Another order would
                        // change the places and so the levels.
                        const int32_t mx = RandomLCG(u, seed_);
                        const int32_t my = RandomLCG(u, seed_);
                        if (!main_.InsideMargin(x, y, -mx, -my)) continue;
                    }
                }
                if (x + static_cast<int64_t>(y) * main_.Width >= count ||
                    !main_.InsideMargin(x, y, -margin, -margin))
                    continue;
                places.push_back({x, y});
                if (static_cast<int32_t>(places.size()) >= kAutoSamples) return Gather(places);
            }
        }
        return Gather(places);
    }

private:
    struct TPlace
    {
        int32_t X;
        int32_t Y;
    };

    // The samples of the places in order. In a large image each is a cache
    // miss of its own: the pixels are fetched well ahead of their turn
    // instead of one after the other.
    std::vector<TAutoSample> Gather(const std::vector<TPlace>& places)
    {
        constexpr size_t kAhead = 24;
        for (size_t i = 0; i < places.size(); ++i) {
            if (i + kAhead < places.size()) {
                const TPlace& ahead = places[i + kAhead];
                __builtin_prefetch(main_.PixelPtr(ahead.X, ahead.Y));
                if (red_) {
                    __builtin_prefetch(red_->PixelPtr(ahead.X, ahead.Y));
                    __builtin_prefetch(blue_->PixelPtr(ahead.X, ahead.Y));
                }
            }
            // Add must see the places in order, since for colour its choice depends on the running
            // mean so far.
            Add(places[i].X, places[i].Y);
        }
        return std::move(samples_);
    }

    void Add(int32_t x, int32_t y)
    {
        float m = main_.GetPixelFast(x, y);
        if (red_) {
            const float g = m;
            const float r = red_->GetPixelFast(x, y);
            const float b = blue_->GetPixelFast(x, y);
            m = static_cast<float>((static_cast<double>(r) + g + b) * 0.333);
            // Compares m with the mean so far without dividing, so the first sample stays a mean.
            // After two samples summing to 200, r = 300, g = 90, b = 60 has m = 149.85; 299.7 >
            // 200, so 300 is stored and summed.
            if (static_cast<double>(m) * static_cast<double>(samples_.size()) > sum_) m = std::max({g, r, b});
            sum_ += m;
        }
        samples_.push_back({m, x + y * kPositionRow});
    }

    const TBWImage& main_;
    const TBWImage* red_;
    const TBWImage* blue_;
    int32_t seed_ = kAutoSeed;
    double sum_ = 0.0;
    std::vector<TAutoSample> samples_;
};

// 1 when the brightest samples form one compact object, up to 4 when they
// are spread over the image: from the distances between the positions of
// consecutive samples among the brightest 1 %.
int32_t BrightSpread(const std::vector<TAutoSample>& s, int32_t width)
{
    const int32_t n = static_cast<int32_t>(s.size());
    // The samples must be sorted by rising value. 12000 of them give b = 120 and as many
    // neighbouring pairs at the top; the lower bound of 1 avoids a division by zero.
    const int32_t b = std::max(1, static_cast<int32_t>(n * 0.01));
    double sum = 0.0;
    for (int32_t i = std::max(n - b - 1, 0); i <= n - 2; ++i) {
        const double dx = s[i].Position % kPositionRow - s[i + 1].Position % kPositionRow;
        const double dy = s[i].Position / kPositionRow - s[i + 1].Position / kPositionRow;
        sum += dx * dx + dy * dy;
    }
    // The root mean square distance relative to the width: 400 pixels in an image 4000 wide give
    // 0.1 * 20 = 2.
    return std::clamp(RoundClamped(std::sqrt(sum / b) / width * 20.0), 1, 4);
}

} // namespace

void FixEqualLevels(float& black, float& white)
{
    if (black != white) return;
    if (black <= 0.0f)
        white = black + 1.0f;
    else
        black = std::clamp(white - 1.0f, 0.0f, white);
}

TDisplayLevels ComputeAutoLevels(const TBWImage& main, const TBWImage* red, const TBWImage* blue)
{
    TDisplayLevels levels;
    if (main.Data == nullptr) return levels;
    levels.Black = levels.White = main.Data[0];
    if (main.Count < 2) return levels;

    std::vector<TAutoSample> samples = TAutoSampler(main, red, blue).Take();
    if (samples.empty()) return levels;
    // Equal values keep their grid order, so the result never depends on the
    // sort algorithm.
    std::stable_sort(samples.begin(), samples.end(),
                     [](const TAutoSample& a, const TAutoSample& b) { return a.Value < b.Value; });
    std::vector<float> s(samples.size());
    std::transform(samples.begin(), samples.end(), s.begin(), [](const TAutoSample& a) { return a.Value; });
    const int32_t n = static_cast<int32_t>(s.size());

    const int32_t d = BrightSpread(samples, main.Width);
    const double p33 = At(s, 0.333);
    const double p66 = At(s, 0.666);
    const double f = std::max(p66 - p33, kTiny);
    const double lo = std::max<double>(p33 - f, s.front());
    const double hi = std::min<double>(p66 + f, s.back());
    const double p5 = At(s, 0.05);
    const double p995 = At(s, 0.995);

    if (std::fabs(hi) > kTiny) {
        // With p995 = 480 and hi = 120, h is 3. One compact bright object (d = 1) lowers it by two
        // to curve -1, d = 2 gives -2, and a wide spread keeps -3.
        int32_t h = std::clamp(RoundClamped(p995 / hi - 1.0), 0, 5);
        if (d <= 2 && h > 0) --h;
        if (d <= 1 && h > 0) --h;
        levels.Curve = -h;
    }
    double black = (lo + p5) / 2.0;
    double white;
    // The more compact the bright samples, the closer white goes to the top: with hi = 120, a 99.9
    // % value of 1120 gives 1020 for d = 1, while p995 = 480 gives 390 for d = 3 or 4.
    if (d == 1)
        white = (hi + 9.0 * At(s, 0.999)) / 10.0;
    else if (d == 2)
        white = (hi + 5.0 * At(s, 0.997)) / 6.0;
    else
        white = (hi + 3.0 * p995) / 4.0;

    // Data spread evenly about zero: difference images, spectra.
    const double p75 = At(s, 0.75);
    const double p25 = At(s, 0.25);
    if (n >= 1000 && p75 > kTiny && p25 < -kTiny) {
        const double ratio = std::fabs(p75 / p25);
        if ((ratio > 0.25 && ratio < 4.0) || main.SymmetricNoise) {
            // p25 = -2 and p75 = 3 give u = 25. The outer percentiles still cut the range -25 to
            // 25, so the levels need not mirror each other; Curve stays as chosen above.
            const double u = (p75 - p25) * 5.0;
            black = std::max<double>(-u, At(s, 0.005));
            white = std::min<double>(u, p995);
        }
    }
    levels.Black = static_cast<float>(black);
    levels.White = static_cast<float>(white);
    FixEqualLevels(levels.Black, levels.White);
    return levels;
}

TDisplayLevels ComputeQuickLevels(const TBWImage& plane, bool wide)
{
    TDisplayLevels levels;
    const std::vector<float> s = EvenSamples(plane, kQuickSamples);
    if (!s.empty()) {
        float black = At(s, 0.333);
        float white = At(s, 0.666);
        // p33 = 100 and p66 = 110 give f = 5, hence 70 and 170, or 90 and 250 when wide, before
        // the cut to the sampled range.
        const float f = std::max((white - black) / 2.0f, 1.0f);
        black -= wide ? 2.0f * f : 6.0f * f;
        white += wide ? 28.0f * f : 12.0f * f;
        levels.Black = std::max(black, s.front());
        levels.White = std::min(white, s.back());
    }
    // Without pixels both levels are still 0 here and become 0 and 1.
    FixEqualLevels(levels.Black, levels.White);
    return levels;
}

TDisplayLevels ComputePercentLevels(const TBWImage& plane, double a, double b, bool sigmaMode)
{
    TDisplayLevels levels;
    const std::vector<float> s = EvenSamples(plane, kPercentSamples);
    if (!s.empty()) {
        const double e = static_cast<double>(s.size() - 1);
        const auto at = [&](double position) {
            return s[std::clamp<size_t>(static_cast<size_t>(RoundClamped(position)), 0, s.size() - 1)];
        };
        if (sigmaMode) {
            const double median = at(e * 0.5);
            // In a normal distribution 84.1 % of the values lie below the median plus one standard
            // deviation, so spread estimates that deviation. With median 100 and spread 10, a = -2
            // and b = 6 give 80 and 160.
            const double spread = at(e * 0.841) - median;
            levels.Black = static_cast<float>(median + a * spread);
            levels.White = static_cast<float>(median + b * spread);
        } else {
            // Percentages outside 0..100 select the darkest or the brightest sample.
            levels.Black = at(static_cast<float>(std::clamp(a / 100.0, 0.0, 1.0)) * e);
            levels.White = at(static_cast<float>(std::clamp(b / 100.0, 0.0, 1.0)) * e);
        }
    }
    FixEqualLevels(levels.Black, levels.White);
    return levels;
}

} // namespace ov
