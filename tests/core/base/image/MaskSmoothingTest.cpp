/*
 * Checks Gaussian smoothing, thresholding and erosion or dilation of 16-bit masks. Smoothing
 * results must equal, value for value, two slow reference versions written here: ReferenceSmall
 * for sigma up to 6 and ReferenceLarge, which works on lines of half resolution, above that. Both
 * smooth the rows first, round to 16 bits, and then smooth the columns of that result. They use
 * the tested module's own kernel and single-position convolutions, so those have tests of their
 * own, and OpenCV gives an independent comparison when it is enabled.
 */
#include "base/image/MaskSmoothing.h"

#include "base/image/TAMask.h"
#include "vcl/EOrvetica.h"

#include "core/base/image/MaskTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#if defined(ORVETICA_TEST_OPENCV)
#include <opencv2/imgproc.hpp>
#endif

namespace ov {
namespace {

using test::MakeMask;
using test::PaintShapes;
using test::Values;

// Rounds to the nearest integer and holds the result in 0..65535. In the default rounding mode
// nearbyint takes halves to the even neighbour, so 2.5 gives 2 and 3.5 gives 4; adding 0.5 and
// truncating would differ there and break the exact comparisons.
uint16_t Round16(float v)
{
    return static_cast<uint16_t>(std::clamp(static_cast<int32_t>(std::nearbyint(v)), 0, 65535));
}

// The small smoothing straight from its description, one line at a time
// through the single-position convolutions.
std::vector<uint16_t> ReferenceSmall(const TAMask& src, double sigma)
{
    const int32_t w = src.Width(), h = src.Height();
    // Holds one side of a symmetric kernel: the centre weight at index 0 and 20 weights outwards.
    float k[21];
    GaussKernel1D(sigma, k, 20);
    // At sigma 3 the weights are cut off after about 3.53 * 3 = 10.6 positions, so the 21 taps,
    // reaching 10 to each side, still cover them all. A larger sigma needs the 41 taps.
    auto conv = [&](const std::vector<float>& line, int32_t c) {
        return sigma > 3 ? Convolve41Taps(line.data(), c, k) : Convolve21Taps(line.data(), c, k);
    };
    auto smooth = [&](std::vector<uint16_t> v) {
        const int32_t n = static_cast<int32_t>(v.size());
        // The 24 extra places on each side cover the reach of 20 that the widest convolution has
        // here.
        std::vector<float> line(n + 48);
        for (int32_t i = 0; i < n; ++i)
            line[24 + i] = v[i];
        // The padding mirrors the line with its edge value repeated: a, b, c continues to the left
        // as a, b, c. The clamp serves lines shorter than 24, whose far end value then fills the
        // rest.
        for (int32_t j = 0; j < 24; ++j) {
            line[23 - j] = v[std::clamp(j, 0, n - 1)];
            line[24 + n + j] = v[std::clamp(n - 1 - j, 0, n - 1)];
        }
        // Overwriting v is harmless here, since the convolution reads from the padded copy.
        for (int32_t i = 0; i < n; ++i)
            v[i] = Round16(conv(line, 24 + i));
        return v;
    };
    std::vector<uint16_t> t(src.Count());
    for (int32_t y = 0; y < h; ++y) {
        std::vector<uint16_t> row(src.Data() + static_cast<size_t>(y) * w,
                                  src.Data() + static_cast<size_t>(y + 1) * w);
        row = smooth(row);
        std::copy(row.begin(), row.end(), t.begin() + static_cast<size_t>(y) * w);
    }
    // The columns read the already rounded row results. Each column is copied out, smoothed and
    // put back by itself, so the order of the columns does not affect the result.
    for (int32_t x = w - 1; x >= 0; --x) {
        std::vector<uint16_t> col(h);
        for (int32_t y = 0; y < h; ++y)
            col[y] = t[x + static_cast<size_t>(y) * w];
        col = smooth(col);
        for (int32_t y = 0; y < h; ++y)
            t[x + static_cast<size_t>(y) * w] = col[y];
    }
    return t;
}

// The large smoothing from its description: pair sums, the halved kernel
// and the interpolation back; a line whose pair sum is 0 gives 0 (rows) or
// stays (columns).
std::vector<uint16_t> ReferenceLarge(const TAMask& src, double sigma)
{
    const int32_t w = src.Width(), h = src.Height();
    float k[81];
    // Half the sigma fits the half resolution. The weights are halved as well because the line
    // holds sums of two values: a pair of 1000 and 1000 is stored as 2000 and comes back as 1000.
    GaussKernel1D(sigma / 2, k, 80);
    for (float& v : k)
        v *= 0.5f;
    auto smooth = [&](const std::vector<uint16_t>& v, bool isRow) {
        const int32_t n = static_cast<int32_t>(v.size());
        // With an odd length the last value belongs to no pair. For n = 7 there are three pairs,
        // and v[6] has an effect just through the right padding, which starts with it.
        const int32_t half = n / 2;
        // The last centre is 84 + half, and a reach of 80 takes it to 164 + half, still inside the
        // line.
        std::vector<float> line(half + 168);
        double sum = 0;
        for (int32_t i = 0; i < half; ++i) {
            line[84 + i] = static_cast<float>(v[2 * i] + v[2 * i + 1]);
            sum += line[84 + i];
        }
        for (int32_t i = 0; i < 84; ++i) {
            // The padding takes single values at full resolution and doubles them to match the
            // scale of the pair sums.
            line[83 - i] = 2.0f * v[std::clamp(i, 0, n - 1)];
            line[84 + half + i] = 2.0f * v[std::clamp(n - 1 - i, 0, n - 1)];
        }
        // A line such as 0, 0, 40000 has the pair sum 0 although its last value is set: as a row
        // it becomes all zero, as a column it is returned unchanged.
        if (sum == 0) return isRow ? std::vector<uint16_t>(n, 0) : v;
        std::vector<int32_t> q(2 * half + 3);
        // Position half lies one past the last pair, in the padding. It is needed because the
        // interpolation at the end of the line reads up to q[n + 1].
        for (int32_t i = half; i >= 0; --i) {
            const float c = sigma > 12 ? ConvolveNTaps(line.data(), 84 + i, k, 81)
                                       : Convolve41Taps(line.data(), 84 + i, k);
            // Every pair result is stored twice, and the 1-2-1 average below then blends across
            // the borders between pairs. With neighbouring results 100 and 200, the two positions
            // at their border become (100 + 200 + 200 + 2) >> 2 = 125 and (100 + 400 + 200 + 2) >>
            // 2 = 175.
            q[2 * i + 1] = q[2 * i + 2] = Round16(c);
        }
        // Repeating the first result makes position 0 equal to it exactly.
        q[0] = q[1];
        std::vector<uint16_t> out(n);
        for (int32_t x = 0; x < n; ++x)
            out[x] = static_cast<uint16_t>((q[x] + 2 * q[x + 1] + q[x + 2] + 2) >> 2);
        return out;
    };
    std::vector<uint16_t> t(src.Count());
    for (int32_t y = 0; y < h; ++y) {
        std::vector<uint16_t> row(src.Data() + static_cast<size_t>(y) * w,
                                  src.Data() + static_cast<size_t>(y + 1) * w);
        row = smooth(row, true);
        std::copy(row.begin(), row.end(), t.begin() + static_cast<size_t>(y) * w);
    }
    for (int32_t x = w - 1; x >= 0; --x) {
        std::vector<uint16_t> col(h);
        for (int32_t y = 0; y < h; ++y)
            col[y] = t[x + static_cast<size_t>(y) * w];
        col = smooth(col, false);
        for (int32_t y = 0; y < h; ++y)
            t[x + static_cast<size_t>(y) * w] = col[y];
    }
    return t;
}

TEST(MaskGaussKernel, ZeroSigmaIsTheIdentityAndTailsAreCut)
{
    float k[21];
    GaussKernel1D(0.0, k, 20);
    EXPECT_EQ(k[0], 1.0f);
    for (int32_t i = 1; i <= 20; ++i)
        EXPECT_EQ(k[i], 0.0f);

    // Weights below 1/512 of the centre are cut. For sigma 2 the ratio is exp(-6.125), about
    // 0.0022, at index 7 and exp(-8), about 0.0003, at index 8, so 7 is the last one kept.
    GaussKernel1D(2.0, k, 20);
    double total = k[0];
    for (int32_t i = 1; i <= 20; ++i) {
        // Side weights count twice, as the array holds one half of the kernel; the sum must be 1
        // after the cut so that even areas keep their value.
        total += 2.0 * k[i];
        if (i > 7)
            EXPECT_EQ(k[i], 0.0f) << i;
        else
            EXPECT_GT(k[i], 0.0f) << i;
    }
    EXPECT_NEAR(total, 1.0, 1e-6);
    EXPECT_GT(k[0], k[1]);
}

TEST(MaskGaussKernel, NTapsStopsAfterTheFirstZeroGroup)
{
    float k[81] = {};
    // Centre 100 with a reach of 80 stays within these 200 values.
    std::vector<float> line(200);
    for (size_t i = 0; i < line.size(); ++i)
        line[i] = static_cast<float>(i % 7);
    // With sigma 5 the weights end at index 17, so 41 taps see all of them and both convolutions
    // must return the identical float.
    GaussKernel1D(5.0, k, 80);
    EXPECT_EQ(ConvolveNTaps(line.data(), 100, k, 81), Convolve41Taps(line.data(), 100, k));
    // Weights beyond a zero group are never read.
    k[60] = 1000.0f;
    EXPECT_EQ(ConvolveNTaps(line.data(), 100, k, 81), Convolve41Taps(line.data(), 100, k));
}

TEST(MaskGaussSmooth, SigmaZeroCopiesAndEmptyStaysEmpty)
{
    TAMask src, dst;
    MakeMask(src, 37, 23);
    // The target starts at 5, so a smoothing that wrote nothing would be noticed.
    MakeMask(dst, 37, 23, 5);
    PaintShapes(src);
    src.GaussSmooth(dst, 0.0);
    EXPECT_EQ(Values(dst), Values(src));

    TAMask zero;
    MakeMask(zero, 37, 23);
    // The two sigmas take the small and the large smoothing.
    for (double sigma : {2.0, 30.0}) {
        dst.Fill(5);
        zero.GaussSmooth(dst, sigma);
        EXPECT_TRUE(std::all_of(dst.Data(), dst.Data() + dst.Count(), [](uint16_t v) { return v == 0; }))
            << sigma;
    }
}

TEST(MaskGaussSmooth, OtherSizeRaisesAndLeavesTheTarget)
{
    TAMask src, dst;
    MakeMask(src, 10, 10, 100);
    MakeMask(dst, 10, 11, 7);
    try {
        src.GaussSmooth(dst, 2.0);
        FAIL();
    } catch (const EOrvetica& e) {
        EXPECT_STREQ(e.what(), "Mask Gauss Size");
    }
    // The large smoothing must refuse the size as well, and after both attempts the target still
    // holds its 7s.
    EXPECT_THROW(src.GaussSmooth(dst, 20.0), EOrvetica);
    EXPECT_TRUE(std::all_of(dst.Data(), dst.Data() + dst.Count(), [](uint16_t v) { return v == 7; }));
}

TEST(MaskGaussSmooth, MatchesTheLineByLineDescription)
{
    const struct
    {
        // The sigmas sit at and beyond the points where the method changes: 3 and 4.5 for the
        // taps, 6 and 6.5 for small and large, 12 and 13 for the long kernel. Odd sizes leave a
        // value outside the pairs, and 7 x 5 is far shorter than the padding.
        int32_t w, h;
        double sigma;
    } cases[] = {{37, 23, 1.5},   {130, 71, 3.0},   {64, 65, 4.5}, {3, 90, 6.0},    {129, 70, 6.5},
                 {200, 91, 12.0}, {151, 160, 13.0}, {7, 5, 20.0},  {300, 201, 60.0}};
    for (const auto& c : cases) {
        TAMask src, dst;
        MakeMask(src, c.w, c.h);
        MakeMask(dst, c.w, c.h);
        PaintShapes(src);
        // A lone value in the last column of an odd width: outside every pair.
        src.SetValue(c.w - 1, c.h / 2, 40000);
        src.GaussSmooth(dst, c.sigma);
        const std::vector<uint16_t> expected =
            c.sigma <= 6 ? ReferenceSmall(src, c.sigma) : ReferenceLarge(src, c.sigma);
        EXPECT_TRUE(Values(dst) == expected) << c.w << "x" << c.h << " sigma " << c.sigma;
    }
}

TEST(MaskGaussSmooth, SmoothsInPlace)
{
    TAMask a, b;
    MakeMask(a, 90, 60);
    MakeMask(b, 90, 60);
    PaintShapes(a);
    // The separate target must be computed first, because the next call overwrites its own source.
    a.GaussSmooth(b, 8.0);
    a.GaussSmooth(a, 8.0);
    EXPECT_EQ(Values(a), Values(b));
}

TEST(MaskGaussSmooth, ThinAndLongMasksStayInBounds)
{
    for (const auto& [w, h] :
         {std::pair{1, 1}, std::pair{30000, 1}, std::pair{1, 30000}, std::pair{2, 29999}}) {
        // One sigma for each convolution of the small and the large smoothing.
        for (double sigma : {3.0, 5.0, 10.0, 40.0}) {
            TAMask src, dst;
            MakeMask(src, w, h, 0);
            src.SetValue(0, 0, 65535);
            src.SetValue(w - 1, h - 1, 65535);
            MakeMask(dst, w, h);
            src.GaussSmooth(dst, sigma);
            // A single position has no neighbours to share with, so it must keep its full value;
            // elsewhere the corner merely has to stay above 0.
            if (w * h == 1)
                EXPECT_EQ(dst.GetValue(0, 0), 65535) << sigma;
            else
                EXPECT_GT(dst.GetValue(0, 0), 0) << w << "x" << h << " " << sigma;
        }
    }
}

#if defined(ORVETICA_TEST_OPENCV)
TEST(MaskGaussSmooth, CloseToOpenCvGaussianBlur)
{
    // The kernel drops weights below 1/512 of the centre and the large
    // smoothing works on half-resolution lines: inside, the results stay
    // within 0.1 % of the full scale of an untruncated Gaussian. Near the
    // border the large smoothing pads its half-resolution lines with single
    // full-resolution values (a mirror squeezed by two), which OpenCV's
    // reflection does not share: there only the small smoothing is compared.
    constexpr int32_t kTolerance = 60;
    const struct
    {
        double sigma;
        bool border;
    } cases[] = {{3.0, true}, {20.0, false}};
    for (const auto& c : cases) {
        TAMask src, dst;
        MakeMask(src, 400, 300);
        MakeMask(dst, 400, 300);
        PaintShapes(src);
        src.GaussSmooth(dst, c.sigma);
        // The matrix wraps the mask's values without copying them, so src must outlive it.
        cv::Mat in(300, 400, CV_16U, src.Data());
        cv::Mat out;
        // OpenCV needs an odd kernel size. Four sigmas to each side give 25 for sigma 3 and 161
        // for sigma 20, wide enough to count as untruncated.
        const int32_t k = 2 * static_cast<int32_t>(std::ceil(4 * c.sigma)) + 1;
        cv::GaussianBlur(in, out, cv::Size(k, k), c.sigma, c.sigma, cv::BORDER_REFLECT);
        int32_t worst = 0, worstBorder = 0;
        // Three sigmas, 9 or 60 pixels, separate the border from the inside.
        const int32_t margin = static_cast<int32_t>(3 * c.sigma);
        for (int32_t y = 0; y < 300; ++y)
            for (int32_t x = 0; x < 400; ++x) {
                const int32_t d = std::abs(out.at<uint16_t>(y, x) - dst.GetValue(x, y));
                if (x < margin || y < margin || x >= 400 - margin || y >= 300 - margin)
                    worstBorder = std::max(worstBorder, d);
                else
                    worst = std::max(worst, d);
            }
        EXPECT_LE(worst, kTolerance) << "sigma " << c.sigma;
        if (c.border) {
            EXPECT_LE(worstBorder, kTolerance) << "sigma " << c.sigma;
        }
    }
}
#endif

TEST(MaskThreshold, CutsAtTheRoundedLevel)
{
    TAMask m;
    MakeMask(m, 4, 1);
    const uint16_t v[] = {100, 32768, 32769, 65535};
    for (int32_t i = 0; i < 4; ++i)
        m.Data()[i] = v[i];
    // The level is 0.5 * 65535, rounded to 32768. A value equal to it becomes 0, and higher ones
    // stay as they are instead of turning into full selection.
    m.Threshold(0.5);
    EXPECT_EQ(Values(m), (std::vector<uint16_t>{0, 0, 32769, 65535}));
    // Levels of 0, 1 and beyond leave the mask alone. Applied as a cut, 1.0 would have removed
    // even 65535.
    m.Threshold(0.0);
    m.Threshold(1.0);
    m.Threshold(2.0);
    EXPECT_EQ(Values(m), (std::vector<uint16_t>{0, 0, 32769, 65535}));
}

int32_t CountSet(const TAMask& m)
{
    return static_cast<int32_t>(
        std::count_if(m.Data(), m.Data() + m.Count(), [](uint16_t v) { return v != 0; }));
}

TEST(MaskErosion, SinglePixelDiscs)
{
    TAMask src, dst;
    MakeMask(src, 21, 21);
    src.SetValue(10, 10, 65535);

    MakeMask(dst, 21, 21);
    src.CopyDataTo(dst);
    AMaskErosionDilation(src, dst, 3, true);
    EXPECT_EQ(CountSet(dst), 0);
    EXPECT_FALSE(dst.BoundsValid);

    src.CopyDataTo(dst);
    AMaskErosionDilation(src, dst, 3, false);
    EXPECT_EQ(CountSet(dst), 9);
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
            EXPECT_EQ(dst.GetValue(10 + dx, 10 + dy), 65535);

    src.CopyDataTo(dst);
    // A disc of size 5 is the 5 x 5 square without its four corners, 21 pixels: offset (2, 1) is
    // inside, (2, 2) is not. At size 3 the corners belong to it, which gives the 9 above.
    AMaskErosionDilation(src, dst, 5, false);
    EXPECT_EQ(CountSet(dst), 21);
    EXPECT_EQ(dst.GetValue(12, 12), 0);
    EXPECT_EQ(dst.GetValue(12, 11), 65535);

    // Sizes 1 and 100 leave the copied values unchanged.
    for (int32_t size : {1, 100}) {
        src.CopyDataTo(dst);
        AMaskErosionDilation(src, dst, size, false);
        EXPECT_EQ(Values(dst), Values(src)) << size;
    }
}

TEST(MaskErosion, RowsEqualTheDiscAtEveryPixel)
{
    std::mt19937 rng(11);
    for (int32_t size : {2, 3, 4, 7, 12, 25}) {
        for (bool erode : {true, false}) {
            TAMask src, dst;
            MakeMask(src, 61, 47);
            PaintShapes(src);
            for (int32_t i = 0; i < 40; ++i)
                src.SetValue(static_cast<int32_t>(rng() % 61), static_cast<int32_t>(rng() % 47),
                             static_cast<uint16_t>(rng() % 65536));
            // The bounds decide which area is processed, so they must be brought up to date after
            // the single values were set.
            src.UpdateBounds();
            MakeMask(dst, 61, 47, 3);
            AMaskErosionDilation(src, dst, size, erode);
            // The work area is the bounds widened by Size: here the whole mask.
            for (int32_t y = 0; y < 47; ++y)
                for (int32_t x = 0; x < 61; ++x)
                    ASSERT_EQ(dst.GetValue(x, y), src.ErodeDilatePixel(x, y, size, erode))
                        << size << " " << erode << " " << x << "," << y;
        }
    }
}

TEST(MaskErosion, OnlyTheWidenedBoundsAreWritten)
{
    TAMask src, dst;
    MakeMask(src, 100, 100);
    // Filled as a box, so the selection is exactly columns and rows 40 to 44.
    src.FillEllipse(40, 40, 44, 44, 65535, false);
    MakeMask(dst, 100, 100, 9);
    AMaskErosionDilation(src, dst, 5, false);
    // Bounds 40..44 widened by 5: 35..49.
    EXPECT_EQ(dst.GetValue(34, 42), 9);
    EXPECT_EQ(dst.GetValue(35, 42), 0);
    // Size 5 reaches two pixels, so column 38 is the first one selected; columns 35 to 37 are
    // processed but come out as 0.
    EXPECT_EQ(dst.GetValue(38, 42), 65535);
    EXPECT_EQ(dst.GetValue(42, 50), 9);

    TAMask other;
    MakeMask(other, 100, 99);
    try {
        AMaskErosionDilation(src, other, 3, true);
        FAIL();
    } catch (const EOrvetica& e) {
        EXPECT_STREQ(e.what(), "Mask Erosion Size");
    }
}

} // namespace
} // namespace ov
