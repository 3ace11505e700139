/*
 * Draws contour lines where the locally averaged brightness crosses evenly spaced levels, and
 * separately selects pixels by value range. Each contour worker owns a TMeanRows, which turns five
 * source rows into three rows of 3 x 3 means; CrossedLevel then tests the horizontal and the
 * vertical pair of neighbours around each pixel. The functions for whole images compute the main
 * plane only and copy it to red and blue in colour images.
 */
#include "imaging/IsoPhotes.h"

#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "imaging/OperationFrame.h"
#include "vcl/Rounding.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace ov {

namespace {

constexpr float kWhite = 65535.0f;

struct TLevels
{
    float Low;
    float High;
    float Step;
    float InverseStep;
    // A tenth of Step, the slack allowed at both ends of the range so that the outermost levels
    // are still drawn when the mean falls just outside.
    float Tolerance;
    bool White;
};

// The value drawn where the means A and B of two opposite neighbours enclose
// the centre mean K and a level; false where nothing is drawn.
bool CrossedLevel(float a, float b, float k, const TLevels& levels, float& value)
{
    if (a == b) return false;
    const float hi = a > b ? a : b;
    const float lo = a > b ? b : a;
    // Written as a negated test so that a NaN in any of the means draws nothing.
    if (!(lo < k && k < hi)) return false;
    const float mean = (a + b) * 0.5f;
    if (!(levels.Low - levels.Tolerance <= mean && mean <= levels.High + levels.Tolerance)) return false;
    // With Low 100 and Step 10, means 112 and 121 average 116.5, which is 1.65 steps and rounds to
    // level 120; it lies between them and is drawn. Means 114 and 118 also round to 120, but that
    // is above both, so nothing is drawn.
    const float level = levels.Step * RoundSingleSafe((mean - levels.Low) * levels.InverseStep) + levels.Low;
    if (!(lo < level && level < hi)) return false;
    value = levels.White ? kWhite : level;
    return true;
}

// The buffers of one worker: five rows of horizontal 3-sums and three rows of
// 3 x 3 means, each for the columns -1 .. Width (the source reflected about
// its edge pixels), and the reflected source row they are summed from.
class TMeanRows
{
public:
    // The row buffer spans columns -2 to Width + 1, two more than the sums, because the sum for
    // column -1 needs column -2 and the one for column Width needs Width + 1.
    explicit TMeanRows(int32_t width)
        : w_(width), row_(static_cast<size_t>(width) + 4), sums_(5 * (static_cast<size_t>(width) + 2)),
          means_(3 * (static_cast<size_t>(width) + 2))
    {
    }

    // Means of rows Y - 1, Y and Y + 1 of Source; Mean(i)[u + 1] is M(u, Y + i - 1).
    void Compute(const TBWImage& source, int32_t y)
    {
        // Three rows of means, each over three source rows, need the five rows y - 2 to y + 2.
        // Nothing is carried over from the previous call, so a worker may take rows in any order.
        for (int32_t i = 0; i < 5; ++i)
            RowSums(source, y + i - 2, Sums(i));
        const int32_t n = w_ + 2;
        for (int32_t i = 0; i < 3; ++i) {
            const float* a = Sums(i);
            const float* b = Sums(i + 1);
            const float* c = Sums(i + 2);
            float* m = means_.data() + i * (static_cast<size_t>(w_) + 2);
            for (int32_t u = 0; u < n; ++u)
                m[u] = (a[u] + b[u] + c[u]) * (1.0f / 9.0f);
        }
    }
    const float* Mean(int32_t i) const { return means_.data() + i * (static_cast<size_t>(w_) + 2); }

private:
    float* Sums(int32_t i) { return sums_.data() + i * (static_cast<size_t>(w_) + 2); }

    void RowSums(const TBWImage& source, int32_t v, float* out)
    {
        const float* p = source.PixelPtr(0, TBWImage::MirrorCoord(v, source.Height));
        for (int32_t i = -2; i <= w_ + 1; ++i)
            row_[i + 2] = p[TBWImage::MirrorCoord(i, w_)];
        // Entry u stands for column u - 1 and row_[u] for column u - 2, so the three terms are
        // centred on the entry's own column.
        for (int32_t u = 0; u < w_ + 2; ++u)
            out[u] = row_[u] + row_[u + 1] + row_[u + 2];
    }

    int32_t w_;
    std::vector<float> row_;
    std::vector<float> sums_;
    std::vector<float> means_;
};

bool ValidStep(float step)
{
    // A NaN fails the first test and infinity the second; either would spoil InverseStep and the
    // levels.
    return step > 0.0f && std::isfinite(step);
}

} // namespace

void IsoPhotesFilterBW(TBWImage& dest, const TBWImage& source, double low, double high, float step,
                       bool white)
{
    if (!dest.SameSize(source) || !source.IsAllocated() || !ValidStep(step)) return;
    const TLevels levels{
        static_cast<float>(low), static_cast<float>(high), step, 1.0f / step, step / 10.0f, white};
    const int32_t w = dest.Width;
    ForEachItemWithScratch(
        dest.Height, ThreadCount(), [w] { return TMeanRows(w); },
        [&](TMeanRows& rows, int32_t y) {
            rows.Compute(source, y);
            // The + 1 skips the entry for column -1, so that mid[x - 1] at x = 0 and mid[x + 1] at
            // the last column stay inside the buffer.
            const float* above = rows.Mean(0) + 1;
            const float* mid = rows.Mean(1) + 1;
            const float* below = rows.Mean(2) + 1;
            float* out = dest.PixelPtr(0, y);
            for (int32_t x = 0; x < w; ++x) {
                float v = 0.0f;
                float found = 0.0f;
                if (CrossedLevel(mid[x - 1], mid[x + 1], mid[x], levels, found)) v = found;
                // Tested second, so where both pairs cross a level the vertical one decides the
                // value.
                if (CrossedLevel(above[x], below[x], mid[x], levels, found)) v = found;
                out[x] = v;
            }
        });
}

void IsoPhotesFilter(TAImage& image, const TAImage* source, double low, double high, float step, bool white)
{
    if (source != nullptr && !image.SameSize(*source, false)) return;
    if (!ValidStep(step)) return;
    // Has to outlive the filter call, since SelectMainPlane receives its raw pointer.
    const std::unique_ptr<TBWImage> scratch = image.NewPlane(source);
    IsoPhotesFilterBW(*image.Main, SelectMainPlane(image, source, scratch.get()), low, high, step, white);
    if (image.IsColor()) {
        image.Main->CopyDataTo(*image.Red);
        image.Main->CopyDataTo(*image.Blue);
    }
}

void IsoPhotesRangeSelect(TAImage& image, const TAImage& source, double low, double high, bool keepHigh,
                          int32_t& count, double& sum)
{
    count = 0;
    sum = 0.0;
    if (!image.SameSize(source, false)) return;
    const TBWImage& from = *source.Main;
    TBWImage& to = *image.Main;
    // Each value is read before the same position is written, so source may be the image itself.
    for (int32_t i = 0; i < to.Count; ++i) {
        const float v = from.Data[i];
        if (v < low || v > high) {
            to.Data[i] = 0.0f;
            continue;
        }
        to.Data[i] = keepHigh ? static_cast<float>(high) : v;
        // Adds the source value even when keepHigh writes high to the image, so the sum reflects
        // the measured pixels.
        sum += v;
        ++count;
    }
    if (image.IsColor()) {
        image.Main->CopyDataTo(*image.Red);
        image.Main->CopyDataTo(*image.Blue);
    }
}

} // namespace ov
