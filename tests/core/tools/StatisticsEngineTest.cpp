/*
 * Checks the statistics numbers and the text lines made from them. Most tests build a small
 * document with known pixels, let ComputeStatistics fill a TStatisticsRecord, hand that record to
 * BuildStatisticsLines and look up single lines by label through the fixture's helpers.
 * RegionMedian is also called directly, because its sampling rule decides which pixels count in
 * large regions. Shared helpers for highlight, font step, window growth and line hit-testing are
 * plain calls without a document. With ORVETICA_TEST_CFITSIO defined, a FITS file is also read
 * through cfitsio and the same figures are computed by hand for comparison.
 */
#include "tools/StatisticsEngine.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "core/documents/DocumentTestSupport.h"
#include "imagefiles/FitsFiles.h"
#include "vcl/SystemColors.h"

#include <gtest/gtest.h>

#ifdef ORVETICA_TEST_CFITSIO
#include <fitsio.h>
#endif

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace ov::test::statistics_engine {

class StatisticsEngineTest : public DocumentTest
{
protected:
    // A line matches only if it starts with a space, the whole label and " =", since rfind from
    // position 0 is a starts-with test. Text further along a line, or a longer label with the same
    // beginning, does not count.
    static bool HasLine(const std::vector<std::string>& lines, const std::string& label)
    {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.rfind(" " + label + " =", 0) == 0; });
    }
    static std::string ValueOf(const std::vector<std::string>& lines, const std::string& label)
    {
        for (const std::string& l : lines)
            if (l.rfind(" " + label + " =", 0) == 0) return StatisticsValuePart(l);
        // The marker keeps a missing line apart from one with an empty value, and shows up in the
        // failure message.
        return "<none>";
    }
};

TEST_F(StatisticsEngineTest, WholeMonoImage)
{
    auto doc = MakeDocument(100, 80);
    doc->FilePath = "/data/frames/x.fit";
    // The values run 0 to 6 and repeat, so many pixels hold the minimum 0. The expected "0 @ 0,0"
    // fixes that the first of them is reported.
    for (int32_t i = 0; i < 8000; ++i)
        doc->Image->Main->Data[i] = static_cast<float>(i % 7);
    // Row 3, column 5 of a plane 100 wide is index 305; the Max line gives it column first, as
    // "5,3".
    doc->Image->Main->Data[100 * 3 + 5] = 50.0f;
    TStatisticsRecord s;
    ComputeStatistics(*doc, 0, 0, s);
    const auto lines = BuildStatisticsLines(doc.get(), s, 0);
    EXPECT_EQ(ValueOf(lines, "Path"), "/data/frames/");
    EXPECT_EQ(ValueOf(lines, "Size"), "100 x 80");
    EXPECT_EQ(ValueOf(lines, "Pixels"), "8000");
    EXPECT_FALSE(HasLine(lines, "Field of view"));
    EXPECT_FALSE(HasLine(lines, "Pixel scale"));
    EXPECT_EQ(ValueOf(lines, "Range"), "0 : 50");
    EXPECT_EQ(ValueOf(lines, "Min"), "0 @ 0,0");
    EXPECT_EQ(ValueOf(lines, "Max"), "50 @ 5,3");
    // The order of the lines.
    std::vector<std::string> labels;
    for (const std::string& l : lines)
        labels.push_back(StatisticsLabelPart(l));
    EXPECT_EQ(labels, (std::vector<std::string>{" Path", " Size", " Pixels", " Range", " Min", " Max",
                                                " Background", " Std.deviation", " Average", " Sum"}));

    // Hidden fields: Range takes Min and Max with it.
    const auto fewer = BuildStatisticsLines(doc.get(), s, sfRange | sfPath | sfPixels | sfAverage);
    // Ten lines less Path and Pixels, less Range, Min and Max, less Average and Sum, leave Size,
    // Background and Std.deviation. The sfAverage flag therefore hides Sum too.
    EXPECT_EQ(fewer.size(), 3u);
    EXPECT_FALSE(HasLine(fewer, "Min"));
    EXPECT_FALSE(HasLine(fewer, "Sum"));
    // No document: no lines.
    EXPECT_TRUE(BuildStatisticsLines(nullptr, s, 0).empty());
}

TEST_F(StatisticsEngineTest, RectangleIsMovedAndClamped)
{
    auto doc = MakeDocument(40, 30, false, 2.0f);
    doc->SelectRect(30, 38, 5, 9);
    TStatisticsRecord s;
    // The selection covers columns 30 to 38 and rows 5 to 9, both ends included. Moved by (5, -7)
    // it is 35 to 43 by -2 to 2, and clamping to 40 x 30 leaves 35 to 39 by 0 to 2: 5 x 3 = 15
    // pixels.
    ComputeStatistics(*doc, 5, -7, s);
    const auto lines = BuildStatisticsLines(doc.get(), s, 0);
    EXPECT_FALSE(HasLine(lines, "Path"));
    EXPECT_EQ(ValueOf(lines, "Rectangle"), "[35,0] [39,2]");
    EXPECT_EQ(s.Image.Count, 15u);
    EXPECT_EQ(ValueOf(lines, "Average"), "2");
    EXPECT_EQ(ValueOf(lines, "Background"), "2");
}

TEST_F(StatisticsEngineTest, RegionMedianSamplesAtMost5000Pixels)
{
    // 200 x 100 = 20000 pixels valued by their order: every fourth is kept,
    // the last pixel rounding to each sample index wins.
    auto doc = MakeDocument(200, 100);
    for (int32_t i = 0; i < 20000; ++i)
        doc->Image->Main->Data[i] = static_cast<float>(i);
    TSelRect all = doc->GetImageRect();
    const float median = RegionMedian(*doc->Image, all, 20000);
    std::vector<float> fourth;
    for (int32_t i = 0; i < 20000; i += 4)
        fourth.push_back(static_cast<float>(i));
    std::nth_element(fourth.begin(), fourth.begin() + 2499, fourth.end());
    // Sample 2499 takes the last pixel k for which k / 4 rounds to 2499. That is 9997, because
    // 9998 / 4 = 2499.5 goes to the even 2500. The result is the lower of the two middle samples,
    // not their mean.
    EXPECT_EQ(median, 9997.0f);
    EXPECT_NEAR(median, fourth[2499], 4.0f);

    // A small region counts every pixel.
    TSelRect small{0, 3, 0, 0};
    // The pixels are 0, 1, 2 and 3, and again the lower middle one is returned.
    EXPECT_EQ(RegionMedian(*doc->Image, small, 4), 1.0f);
    // A count below the pixels found never writes past the samples.
    EXPECT_GE(RegionMedian(*doc->Image, all, 3), 0.0f);
    EXPECT_EQ(RegionMedian(*doc->Image, all, 0), 0.0f);
}

TEST_F(StatisticsEngineTest, RegionMedianKeepsTheLastPixelOfEachSampleForAnySize)
{
    // Pixel k goes to sample round(k * 5000 / n), halves to even, the last
    // one rounding there kept: the samples picked one pixel at a time.
    for (const auto& [w, h] : {std::pair{200, 100}, std::pair{7, 1001}, std::pair{123, 457},
                               std::pair{5001, 1}, std::pair{64, 625}}) {
        auto doc = MakeDocument(w, h);
        // The five sizes give 5001 to 56211 pixels, all above 5000, so sampling is at work in each
        // of them.
        const int64_t n = int64_t{w} * h;
        // Scrambled values make a wrongly picked pixel likely to shift the median, which a smooth
        // ramp could hide.
        for (int64_t i = 0; i < n; ++i)
            doc->Image->Main->Data[i] = static_cast<float>((i * 7919) % 10007);
        // One slot more than 5000, because the last pixels can round up to index 5000: with n =
        // 20000, k = 19999 gives 4999.75. That slot stays out of the median below.
        std::vector<float> samples(5001, 0.0f);
        for (int64_t k = 0; k < n; ++k) {
            const int64_t q = k * 5000 / n;
            const int64_t r = k * 5000 % n;
            // Rounding in whole numbers avoids floating-point ties. For n = 20000, k = 9998 gives
            // q = 2499 and r = 10000, a tie with q odd, so 2500; k = 10002 ties at the even q =
            // 2500 and stays there.
            const int64_t index = q + ((2 * r > n || (2 * r == n && (q & 1) != 0)) ? 1 : 0);
            samples[static_cast<size_t>(index)] = doc->Image->Main->Data[k];
        }
        std::nth_element(samples.begin(), samples.begin() + 2500, samples.begin() + 5000);
        const float upper = samples[2500];
        // After nth_element nothing before position 2500 is larger than the value there, so the
        // maximum of that part is the lower middle sample.
        const float lower = *std::max_element(samples.begin(), samples.begin() + 2500);
        const float median = RegionMedian(*doc->Image, doc->GetImageRect(), static_cast<uint32_t>(n));
        EXPECT_TRUE(median == upper || median == lower || median == 0.5f * (lower + upper))
            << w << " x " << h << ": " << median << " vs " << lower << ", " << upper;
    }
}

TEST_F(StatisticsEngineTest, MaskWithOnePixelHasNoBackground)
{
    auto doc = MakeDocument(20, 10, false, 5.0f);
    TAMask& mask = doc->Image->Mask;
    mask.Allocate();
    mask.SetValue(4, 6, TAMask::kFull);
    mask.UpdateBounds();
    ASSERT_TRUE(doc->Image->HasActiveMask());
    TStatisticsRecord s;
    ComputeStatistics(*doc, 0, 0, s);
    EXPECT_EQ(s.Image.Count, 1u);
    // The one masked pixel is 5, yet the background stays 0: a single pixel is too few for an
    // estimate.
    EXPECT_EQ(s.Background, 0.0f);
    const auto lines = BuildStatisticsLines(doc.get(), s, 0);
    // One pixel of 20 x 10 = 200 is 0.50%.
    EXPECT_EQ(ValueOf(lines, "Mask"), "0.50%");
    EXPECT_FALSE(HasLine(lines, "Path"));
    EXPECT_FALSE(HasLine(lines, "Rectangle"));
}

TEST_F(StatisticsEngineTest, FieldOfViewTexts)
{
    auto doc = MakeDocument(300, 200);
    TStatisticsRecord s;
    // The record is filled by hand, in arc minutes: 90' is 1.5°, and 90 * 60 / 300 pixels gives 18
    // arc seconds per pixel.
    s.FieldWidth = 90;
    s.FieldHeight = 60;
    s.NorthAngle = 12.34;
    auto lines = BuildStatisticsLines(doc.get(), s, 0);
    EXPECT_EQ(ValueOf(lines, "Field of view"), "90.00' x 60.00' (1.5°x 1.0°)  12.3°");
    EXPECT_EQ(ValueOf(lines, "Pixel scale"), "18.000\" x 18.000\"");
    // With both sides under 60' the part in degrees is dropped, while the spacing before the angle
    // remains.
    s.FieldWidth = 50;
    s.FieldHeight = 40;
    lines = BuildStatisticsLines(doc.get(), s, 0);
    EXPECT_EQ(ValueOf(lines, "Field of view"), "50.00' x 40.00'   12.3°");
}

TEST(StatisticsShared, HighlightFontAndFirstShow)
{
    // Double clicks toggle the highlighted label.
    std::string h = "?";
    h = ToggledHighlight(h, " Sum =");
    EXPECT_EQ(h, " Sum =");
    h = ToggledHighlight(h, " Sum =");
    EXPECT_EQ(h, "?");
    EXPECT_EQ(StatisticsHighlightKey(" Sum = 12"), " Sum =");
    // Ctrl+0 after two Ctrl+plus: -1, then plus.
    int32_t delta = StatisticsFontStep(StatisticsFontStep(0, 1), 1);
    EXPECT_EQ(delta, 2);
    // Steps stop at 2 upwards and, as checked below, at -1 downwards.
    EXPECT_EQ(StatisticsFontStep(delta, 1), 2);
    delta = StatisticsFontStep(-1, 1);
    EXPECT_EQ(delta, 0);
    EXPECT_EQ(StatisticsFontStep(-1, -1), -1);
    // Growth of the first calibrated window by the Path and Pixels lines.
    EXPECT_EQ(FirstShowGrowth(0, 16), 2 * 16 + 4 + 1);
    // Each line still to come adds the font height plus 2, and a single 1 is added on top. With
    // both lines already hidden, even that 1 goes.
    EXPECT_EQ(FirstShowGrowth(sfPath, 16), 16 + 2 + 1);
    EXPECT_EQ(FirstShowGrowth(sfPath | sfPixels, 16), 0);
    // Lines under the mouse: pitch 20.
    EXPECT_EQ(StatisticsLineAt(45, 1, 16, 5), 3);
    EXPECT_EQ(StatisticsLineAt(85, 1, 16, 5), -1);
    // Real-time colours differ from the plain ones.
    EXPECT_NE(StatisticsBackColor(true), StatisticsBackColor(false));
    EXPECT_NE(StatisticsGridColor(true), StatisticsGridColor(false));
}

#ifdef ORVETICA_TEST_CFITSIO
TEST(StatisticsPeer, ScaleFitsAgainstCfitsioPixels)
{
    const std::string path = ORVETICA_TEST_DATA "/fits/scale.fits";
    fitsfile* f = nullptr;
    int status = 0;
    ASSERT_EQ(fits_open_file(&f, path.c_str(), READONLY, &status), 0);
    long naxes[2] = {0, 0};
    // cfitsio carries an earlier error along in status, so the one check after closing covers
    // these calls together.
    fits_get_img_size(f, 2, naxes, &status);
    std::vector<double> pixels(static_cast<size_t>(naxes[0] * naxes[1]));
    // cfitsio counts pixels from 1, not 0.
    long first[2] = {1, 1};
    fits_read_pix(f, TDOUBLE, first, static_cast<LONGLONG>(pixels.size()), nullptr, pixels.data(), nullptr,
                  &status);
    fits_close_file(f, &status);
    ASSERT_EQ(status, 0);
    double sum = 0, sumSq = 0;
    for (double v : pixels) {
        sum += v;
        sumSq += v * v;
    }
    const double n = static_cast<double>(pixels.size());
    // This is the deviation over all n pixels, not n - 1: the root of the mean square less the
    // squared mean.
    const double sigma = std::sqrt(sumSq / n - sum * sum / (n * n));
    const auto [lo, hi] = std::minmax_element(pixels.begin(), pixels.end());

    auto doc = TAstroDocument::CreateBlank(1, 1, false, true);
    FitsLoadImage(*doc->Image, path, 0, false);
    ASSERT_TRUE(doc->Image->HasSize(naxes[0], naxes[1]));
    TStatisticsRecord s;
    ComputeStatistics(*doc, 0, 0, s);
    EXPECT_EQ(s.Image.Count, pixels.size());
    EXPECT_NEAR(s.Image.Sum, sum, std::abs(sum) * 1e-6);
    EXPECT_NEAR(s.Image.Sigma, sigma, sigma * 1e-4);
    EXPECT_NEAR(s.Image.MinValue, *lo, std::abs(*lo) * 1e-6);
    EXPECT_NEAR(s.Image.MaxValue, *hi, std::abs(*hi) * 1e-6);
}
#endif

} // namespace ov::test::statistics_engine
