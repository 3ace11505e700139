/*
 * Equalises each pixel by the clipped histogram of the disc around it and checks the result
 * against a slow, plain version. LocalHistoReference builds that histogram for one pixel, and
 * LocalHistoFilterBW must match it; the quick variant, which interpolates between grid points, is
 * then measured against LocalHistoFilterBW. Above these, LocalHistoFilter handles whole images: it
 * passes a grey plane through, or equalises the luminance of a colour image and scales the three
 * colours by the gain. Masks, progress reports, cancelling and threads are checked along the way,
 * with the order of reports fixed by running on one thread.
 */
#include "imaging/LocalHistoFilter.h"

#include "base/image/TAImage.h"
#include "core/imaging/ImagingTestSupport.h"
#include "imaging/LocalHistoWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace ov {
namespace {

using test::FillRandom;
using test::SamePixels;
using test::TProgressRecorder;
using test::TThreadsGuard;

// A real frame (ccdproc's a8280271.fits, 536 x 520) with display levels that
// leave its darkest and brightest pixels outside.
void LoadFrame(TAImage& image)
{
    ASSERT_EQ(OpenImageInto(std::string(ORVETICA_TEST_DATA) + "/fits/a8280271.fits", image), "");
    // Sorts a copy, since the frame itself must keep its pixel order. The levels are the values 5
    // % and 95 % of the way through the sorted list, so about a tenth of the pixels lies outside
    // them.
    std::vector<float> v(image.Main->Data, image.Main->Data + image.PixelCount());
    std::sort(v.begin(), v.end());
    image.SetBlackLevel(v[v.size() / 20]);
    image.SetWhiteLevel(v[v.size() * 19 / 20]);
}

// The equalised value of pixel (X, Y) written out plainly: a histogram of
// 4097 entries from 1 with 1000 per sample read mirrored at the disc offsets,
// cut to the clip limit, summed up, and the value mapped through it.
float LocalHistoReference(const TBWImage& p, int x, int y, float lo, float hi, int radius, double s, double o)
{
    const float v = p.GetPixel(x, y);
    // Written as a negated range so that NaN, which fails both comparisons, is also returned
    // unchanged.
    if (!(lo <= v && v <= hi)) return v;
    const THistoOffsets offsets(radius, p.Width);
    // Starting every entry at 1 keeps the total above zero even when no sample falls in the range,
    // so the final division is always defined. The entry past 4095 exists only for the
    // interpolation, which reads j + 1.
    std::vector<int64_t> h(4097, 1);
    for (const THistoOffsets::TOffset& k : offsets.Offsets) {
        const float u = p.GetPixelMirrored(x + k.DX, y + k.DY);
        // The bin is computed with 10 extra bits and then shifted down, which truncates after one
        // rounding at the finer scale. For lo = 0, hi = 1000 and u = 500 that is 2096640 >> 10 =
        // 2047; u = hi gives 4095, the last real bin.
        if (lo <= u && u <= hi)
            h[static_cast<int>(std::nearbyint((u - static_cast<double>(lo)) * 4095 * 1024 /
                                              (static_cast<double>(hi) - lo))) >>
              10] += 1000;
    }
    // The constants reduce to 25000 times the cubic in s: s = 1 gives 2 * 25000 = 50000, and the
    // 0.8 used below gives 1.096 * 25000 = 27400. At s = 0 the limit is 0, every count becomes
    // excess and the mapping turns into the identity.
    const auto limit =
        static_cast<int64_t>(std::nearbyint((1.75 * s * s * s + 0.25 * s) * 100 * 1024000 / 4096));
    int64_t excess = 0;
    // Clips and sums in one pass. An entry must be clipped before the running sum is added to it,
    // because h[i - 1] is already cumulative and may well exceed the limit.
    for (int i = 0; i < 4096; ++i) {
        if (h[i] > limit) {
            excess += h[i] - limit;
            h[i] = limit;
        }
        if (i > 0) h[i] += h[i - 1];
    }
    h[4096] = h[4095];
    const double range = static_cast<double>(hi) - lo;
    const double m = 4095 / range * (v - lo);
    // Acts as a floor, except that a whole m may land one lower. The interpolation absorbs this: m
    // = 1 gives j = 0 and f = 1, which still picks h[1]. If rounding carries m just past 4095, j
    // becomes 4095 and the extra entry is read.
    const double j = std::nearbyint(m - 0.5);
    const double f = m - j;
    const double c = h[static_cast<int>(j)] * (1 - f) + h[static_cast<int>(j) + 1] * f;
    // The clipped excess is spread evenly over the range, so v receives the share of it that lies
    // below v. Dividing by sum plus excess, which is the unclipped total, maps hi back onto hi.
    const double mapped = (c + (v - lo) / range * excess) * range / (h[4095] + excess);
    return static_cast<float>((lo + mapped) * o + v * (1 - o));
}

TEST(HistoOffsets, ScaleTheDiscAndDropRepeats)
{
    EXPECT_EQ(HistoClipLimit(1.0), 50000);
    EXPECT_EQ(HistoClipLimit(0.0), 0);
    for (const int radius : {0, 3, 7, 12, 30, 125}) {
        const THistoOffsets offsets(radius, 500);
        // Radii below 7 are raised to 7, so 0 and 3 must give an extent of 7 as well.
        const int s = std::max(radius, 7);
        ASSERT_LE(offsets.Offsets.size(), 1024u);
        EXPECT_EQ(offsets.Extent, s) << radius;
        for (size_t i = 0; i < offsets.Offsets.size(); ++i) {
            const auto& o = offsets.Offsets[i];
            // Scaled offsets are whole pixels, so one pixel beyond the radius is allowed for
            // rounding.
            EXPECT_LE(o.DX * o.DX + o.DY * o.DY, (s + 1) * (s + 1)) << radius;
            // Linear counts from the top left corner of the window, not from its centre, so it is
            // never negative. With s = 7 the corner (-7, -7) is 0 and the centre is 3507.
            EXPECT_EQ(offsets.Linear[i], 500 * (o.DY + s) + o.DX + s);
            // Compares with the 50 entries before this one only. The conditional start keeps the
            // unsigned index from wrapping for the first entries.
            for (size_t k = i >= 50 ? i - 50 : 0; k < i; ++k)
                ASSERT_FALSE(offsets.Offsets[k].DX == o.DX && offsets.Offsets[k].DY == o.DY)
                    << radius << " " << i;
        }
    }
    // A radius of 3 samples the disc of 7.
    const THistoOffsets three(3, 100);
    const THistoOffsets seven(7, 100);
    ASSERT_EQ(three.Offsets.size(), seven.Offsets.size());
    for (size_t i = 0; i < three.Offsets.size(); ++i) {
        EXPECT_EQ(three.Offsets[i].DX, seven.Offsets[i].DX);
        EXPECT_EQ(three.Offsets[i].DY, seven.Offsets[i].DY);
    }
    // At the table's own scale every point is its own offset.
    const THistoOffsets full(125, 300);
    std::set<std::pair<int, int>> distinct;
    for (const auto& o : full.Offsets)
        distinct.insert({o.DX, o.DY});
    EXPECT_EQ(full.Offsets.size(), 1024u);
    EXPECT_EQ(distinct.size(), 1024u);
}

TEST(LocalHistoFilterBW, EqualsThePlainHistogramOfEachWindow)
{
    TAImage frame;
    LoadFrame(frame);
    const float lo = frame.BlackLevel();
    const float hi = frame.WhiteLevel();
    for (const int radius : {7, 30}) {
        TBWImage dest;
        dest.SetSize(frame.Width(), frame.Height());
        // Rows near both edges, so mirrored windows are checked as well.
        frame.Mask.Allocate();
        // A mask value of 1 out of 65535 is enough to have a pixel computed, and the expected
        // values are the full result: at this level the mask chooses pixels and does not blend.
        for (const int y : {0, 3, 17, 260, 518, 519}) {
            for (int x = 0; x < frame.Width(); ++x)
                frame.Mask.SetValue(x, y, 1);
        }
        dest.SetMask(&frame.Mask);
        ASSERT_TRUE(LocalHistoFilterBW(dest, *frame.Main, lo, hi, radius, 0.8, 0.9));
        // Counts compared pixels whose expected value differs from the source, so that a filter
        // which merely copied its input could not pass.
        int changed = 0;
        for (const int y : {0, 3, 17, 260, 518, 519}) {
            for (int x = 0; x < frame.Width(); x += 7) {
                const float expected = LocalHistoReference(*frame.Main, x, y, lo, hi, radius, 0.8, 0.9);
                ASSERT_FLOAT_EQ(dest.GetPixel(x, y), expected) << radius << " at " << x << ", " << y;
                changed += expected != frame.Main->GetPixel(x, y);
            }
        }
        EXPECT_GT(changed, 100);
        // Drops the selection, so each radius starts from a freshly allocated mask.
        frame.Mask.FreeData();
    }
}

TEST(LocalHistoFilterBW, ValuesOutsideTheRangeStayAndCountNothing)
{
    TBWImage a, b, da, db;
    for (TBWImage* p : {&a, &b, &da, &db})
        p->SetSize(40, 40);
    FillRandom(a, 1, 0, 1000);
    a.CopyDataTo(b);
    // The same pixels outside 100 .. 900 in both, with other values.
    for (int i = 0; i < a.Count; ++i) {
        // The replacements stay on the same side of the range as the old values. Equal results
        // inside the range then prove that outside pixels add nothing to their neighbours'
        // histograms.
        if (a.Data[i] < 100) b.Data[i] = -5000;
        if (a.Data[i] > 900) b.Data[i] = 1e6f;
    }
    LocalHistoFilterBW(da, a, 100, 900, 5, 1.0, 1.0);
    LocalHistoFilterBW(db, b, 100, 900, 5, 1.0, 1.0);
    for (int i = 0; i < a.Count; ++i) {
        if (a.Data[i] < 100 || a.Data[i] > 900) {
            ASSERT_EQ(da.Data[i], a.Data[i]);
            ASSERT_EQ(db.Data[i], b.Data[i]);
        } else {
            ASSERT_EQ(da.Data[i], db.Data[i]) << i;
        }
    }
}

TEST(LocalHistoFilterBW, HalfOpacityIsTheMeanOfEqualisedAndSource)
{
    TBWImage source, full, half;
    source.SetSize(30, 30);
    full.SetSize(30, 30);
    half.SetSize(30, 30);
    FillRandom(source, 2, 0, 1000);
    LocalHistoFilterBW(full, source, 0, 1000, 8, 0.5, 1.0);
    LocalHistoFilterBW(half, source, 0, 1000, 8, 0.5, 0.5);
    for (int i = 0; i < source.Count; ++i)
        ASSERT_NEAR(half.Data[i], 0.5f * (full.Data[i] + source.Data[i]), 1e-3f) << i;
}

TEST(LocalHistoFilterBW, ReportsEveryRowAsOnePlaneAndCloses)
{
    TBWImage source, dest;
    source.SetSize(12, 9);
    dest.SetSize(12, 9);
    FillRandom(source, 3);
    TProgressRecorder progress;
    const TThreadsGuard one(false);
    EXPECT_TRUE(LocalHistoFilterBW(dest, source, 0, 1000, 7, 1.0, 1.0));
    using C = TProgressRecorder::TCall;
    // One opening report with a count of 1, then one per row with the rows done so far, then two
    // closing ones. The exact sequence only holds because the rows run on a single thread.
    std::vector<C> expected{{9, 0, 0, 1}};
    for (int row = 0; row < 9; ++row)
        expected.push_back({9, row, 0, 0});
    expected.push_back({1, 1, -1, -1});
    expected.push_back({1, 1, 0, 0});
    EXPECT_EQ(progress.Calls(), expected);
}

TEST(LocalHistoQuickBW, GivesTheExactValuesAtTheGridPoints)
{
    TAImage frame;
    LoadFrame(frame);
    const float lo = frame.BlackLevel();
    const float hi = frame.WhiteLevel();
    TBWImage exact, quick;
    exact.SetSize(frame.Width(), frame.Height());
    quick.SetSize(frame.Width(), frame.Height());
    LocalHistoFilterBW(exact, *frame.Main, lo, hi, 12, 1.2, 0.7);
    LocalHistoQuickBW(quick, *frame.Main, lo, hi, 12, 1.2, 0.7);
    double between = 0;
    for (int y = 0; y < frame.Height(); ++y) {
        for (int x = 0; x < frame.Width(); ++x) {
            // Grid points lie 8 pixels apart in both directions, and there no interpolation takes
            // place, so the values must agree exactly.
            if (x % 8 == 0 && y % 8 == 0)
                ASSERT_EQ(quick.GetPixel(x, y), exact.GetPixel(x, y)) << x << ", " << y;
            else
                between = std::max(
                    between, std::fabs(static_cast<double>(quick.GetPixel(x, y)) - exact.GetPixel(x, y)));
        }
    }
    // In between the mappings are interpolated: close, not equal.
    EXPECT_GT(between, 0.0);
    // A loose bound of a quarter of the display range, while the check above it makes sure the
    // quick path really does interpolate.
    EXPECT_LT(between, 0.25 * (hi - lo));
}

TEST(LocalHistoQuickBW, ComputesTheTilesThatMeetTheMask)
{
    TAImage image;
    image.Resize(40, 40, false);
    FillRandom(*image.Main, 4, 0, 1000);
    image.Mask.Allocate();
    image.Mask.SetValue(13, 21, 65535);
    TBWImage dest;
    dest.SetSize(40, 40);
    dest.SetMask(&image.Mask);
    // Marks untouched pixels. Source and range both lie in 0 .. 1000, so an equalised value cannot
    // be -1.
    test::FillPlaneWith(dest, -1.0f);
    LocalHistoQuickBW(dest, *image.Main, 0, 1000, 7, 1.0, 1.0);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            // Pixel (13, 21) falls in tile 1 across and tile 2 down, which covers columns 8 .. 15
            // and rows 16 .. 23. The tile is written whole although a single pixel is selected.
            const bool inTile = x >= 8 && x < 16 && y >= 16 && y < 24;
            ASSERT_EQ(dest.GetPixel(x, y) != -1.0f, inTile) << x << ", " << y;
        }
    }
}

TEST(LocalHistoFilter, OneThreadGivesTheBitsOfAll)
{
    TAImage source;
    source.Resize(70, 45, true);
    FillRandom(source, 5);
    source.SetBlackLevel(50);
    source.SetWhiteLevel(950);
    for (const bool fast : {false, true}) {
        TAImage one, all;
        one.Resize(70, 45, true);
        all.Resize(70, 45, true);
        {
            const TThreadsGuard threads(false);
            EXPECT_TRUE(LocalHistoFilter(one, &source, 9, 0.7, 0.8, fast));
        }
        {
            const TThreadsGuard threads(true);
            EXPECT_TRUE(LocalHistoFilter(all, &source, 9, 0.7, 0.8, fast));
        }
        EXPECT_TRUE(SamePixels(one, all)) << fast;
    }
}

TEST(LocalHistoFilter, NothingToDoCopiesTheSource)
{
    TAImage source;
    source.Resize(20, 20, false);
    FillRandom(source, 6);
    source.SetBlackLevel(0);
    source.SetWhiteLevel(1000);
    struct TCase
    {
        double Strength, Opacity;
        float White;
    };
    // Zero strength, zero opacity, negative strength, and a white level equal to the black level,
    // which leaves an empty range. The call still succeeds, and a separate destination must
    // receive the source pixels.
    for (const TCase c : {TCase{0, 1, 1000}, TCase{1, 0, 1000}, TCase{-1, 1, 1000}, TCase{1, 1, 0}}) {
        source.SetWhiteLevel(c.White);
        TAImage dest;
        dest.Resize(20, 20, false);
        EXPECT_TRUE(LocalHistoFilter(dest, &source, 7, c.Strength, c.Opacity, false));
        EXPECT_TRUE(SamePixels(dest, source));
        TAImage inPlace;
        source.CopyTo(inPlace);
        EXPECT_TRUE(LocalHistoFilter(inPlace, nullptr, 7, c.Strength, c.Opacity, true));
        EXPECT_TRUE(SamePixels(inPlace, source));
    }
}

TEST(LocalHistoFilter, ColourIsEqualisedOnTheLuminance)
{
    TAImage source, dest;
    source.Resize(33, 27, true);
    FillRandom(source, 7);
    source.SetBlackLevel(0);
    source.SetWhiteLevel(1000);
    dest.Resize(33, 27, true);
    EXPECT_TRUE(LocalHistoFilter(dest, &source, 6, 1.0, 0.6, false));
    TBWImage luminance, equalised;
    luminance.SetSize(33, 27);
    equalised.SetSize(33, 27);
    for (int i = 0; i < luminance.Count; ++i)
        luminance.Data[i] = static_cast<float>(0.30 * source.Red->Data[i] + 0.59 * source.Main->Data[i] +
                                               0.11 * source.Blue->Data[i]);
    // The luminance is equalised at full opacity; the 0.6 enters only later, in the gain. Applying
    // it here too would count it twice.
    LocalHistoFilterBW(equalised, luminance, 0, 1000, 6, 1.0, 1.0);
    for (int i = 0; i < luminance.Count; ++i) {
        const double l = luminance.Data[i];
        double gain = 1;
        // Gain 1 is the neutral value that opacity blends towards: a ratio of 1.5 at 0.6 gives 0.9
        // - 0.6 + 1 = 1.3. Dividing by at least 0.1 and capping the ratio at 100 keep dark pixels
        // from exploding.
        if (l > 0 && l < 1000) gain = std::min(equalised.Data[i] / std::max(l, 0.1), 100.0) * 0.6 - 0.6 + 1;
        ASSERT_NEAR(dest.Red->Data[i], source.Red->Data[i] * gain, 1e-3) << i;
        ASSERT_NEAR(dest.Main->Data[i], source.Main->Data[i] * gain, 1e-3) << i;
        ASSERT_NEAR(dest.Blue->Data[i], source.Blue->Data[i] * gain, 1e-3) << i;
    }
}

TEST(LumCombineForHisto, KeepsColoursOutsideTheRangeAndLimitsTheGain)
{
    TAImage source, dest;
    source.Resize(4, 1, true);
    dest.Resize(4, 1, true);
    source.SetBlackLevel(10);
    source.SetWhiteLevel(110);
    for (int x = 0; x < 4; ++x)
        test::SetRgb(source, x, 0, 3, 4, 5);
    // Luminance before (red plane) and after (main plane).
    const float before[4] = {10, 110, 50, 11};
    const float after[4] = {80, 80, 75, 1e6f};
    for (int x = 0; x < 4; ++x) {
        *dest.Red->PixelPtr(x, 0) = before[x];
        *dest.Main->PixelPtr(x, 0) = after[x];
    }
    // The destination's red and main planes carry the luminances in and the colours out, so both
    // must be read for a pixel before either is overwritten.
    LumCombineForHisto(dest, source, 0.5);
    const double gains[4] = {1, 1, 1.5 * 0.5 - 0.5 + 1, 100 * 0.5 - 0.5 + 1};
    for (int x = 0; x < 4; ++x) {
        EXPECT_FLOAT_EQ(dest.Red->GetPixel(x, 0), 3 * gains[x]) << x;
        EXPECT_FLOAT_EQ(dest.Main->GetPixel(x, 0), 4 * gains[x]) << x;
        EXPECT_FLOAT_EQ(dest.Blue->GetPixel(x, 0), 5 * gains[x]) << x;
    }
}

TEST(LocalHistoFilter, CancelSkipsTheColourCombinationButBlends)
{
    TAImage image, before;
    image.Resize(30, 40, true);
    FillRandom(image, 8);
    image.SetBlackLevel(0);
    image.SetWhiteLevel(1000);
    image.Mask.Allocate();
    for (int y = 10; y <= 30; ++y) {
        for (int x = 0; x < 30; ++x)
            image.Mask.SetValue(x, y, 65535);
    }
    image.CopyTo(before);
    // Once the user cancelled, every report answers false until one with
    // done = 0 clears it, as the wait window does.
    bool cancelled = false;
    TProgressRecorder progress([&](const TProgressRecorder::TCall& c) {
        if (c.Done == 0) cancelled = false;
        // The total of 40 is the number of rows, and the count of 0 leaves out the opening report.
        // The cancel thus falls in the middle of the row pass, inside the masked rows 10 .. 30.
        if (c.Total == 40 && c.Count == 0 && c.Done >= 15) cancelled = true;
        return !cancelled;
    });
    const TThreadsGuard one(false);
    EXPECT_FALSE(LocalHistoFilter(image, nullptr, 5, 1.0, 1.0, false));
    for (int x = 0; x < 30; ++x) {
        // Outside the mask's rows: the source, every plane.
        EXPECT_EQ(image.GetRGB(x, 5).R, before.GetRGB(x, 5).R);
        EXPECT_EQ(image.GetRGB(x, 35).G, before.GetRGB(x, 35).G);
        // Inside: the red plane still holds the luminance, the blue plane
        // was never touched.
        const TAImage::TRgb c = before.GetRGB(x, 12);
        // These are the working planes of the abandoned run, which the final blend copies in
        // wherever the mask is full.
        EXPECT_FLOAT_EQ(image.Red->GetPixel(x, 12), static_cast<float>(0.30 * c.R + 0.59 * c.G + 0.11 * c.B));
        EXPECT_EQ(image.Blue->GetPixel(x, 12), c.B);
    }
}

TEST(LocalHistoFilter, HugeRadiusOnASmallImageStaysInside)
{
    TAImage image;
    image.Resize(5, 3, false);
    FillRandom(*image.Main, 9);
    image.SetBlackLevel(0);
    image.SetWhiteLevel(1000);
    for (const bool fast : {false, true}) {
        // With a radius of 1000000 on a 5 x 3 image the samples lie far outside, and mirroring has
        // to fold them back over many image widths. The second pass runs on the output of the
        // first.
        EXPECT_TRUE(LocalHistoFilter(image, nullptr, 1000000, 1.0, 1.0, fast));
        for (int i = 0; i < image.PixelCount(); ++i)
            ASSERT_TRUE(std::isfinite(image.Main->Data[i]));
    }
}

} // namespace
} // namespace ov
