#include "imaging/WaveletFilter.h"

#include "base/image/BandImages.h"
#include "base/image/PlaneStatistics.h"
#include "base/image/TAImage.h"
#include "core/imaging/ImagingTestSupport.h"
#include "platform/Processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ov {
namespace {

using test::FillRandom;
using test::SamePixels;
using test::TSseGuard;

TWaveletSettings Settings(std::vector<double> t, std::vector<double> g, double o)
{
    TWaveletSettings s{};
    for (int k = 0; k < 4; ++k) {
        s.Threshold[k] = t[k];
        s.Gain[k] = g[k];
    }
    s.Opacity = o;
    return s;
}

// ---- The filter written out over the whole plane, without bands ----

using TLevel = std::vector<float>;

float Spline(float c, float a1, float b1, float a2, float b2)
{
    return 0.375f * c + 0.25f * (a1 + b1) + 0.0625f * (a2 + b2);
}

TLevel Smooth(const TLevel& in, int w, int h, int s)
{
    TLevel column(in.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            auto at = [&](int r) { return in[static_cast<size_t>(MirrorIndex(r, h)) * w + x]; };
            column[static_cast<size_t>(y) * w + x] =
                Spline(at(y), at(y + s), at(y - s), at(y + 2 * s), at(y - 2 * s));
        }
    }
    TLevel out(in.size());
    for (int y = 0; y < h; ++y) {
        auto at = [&](int c) { return column[static_cast<size_t>(y) * w + MirrorIndex(c, w)]; };
        for (int x = 0; x < w; ++x)
            out[static_cast<size_t>(y) * w + x] =
                Spline(at(x), at(x + s), at(x - s), at(x + 2 * s), at(x - 2 * s));
    }
    return out;
}

// The thresholded levels of W x H values added back up, mirrored at the
// edges of those values; Range from the whole plane.
TLevel WaveletSum(const TLevel& values, int w, int h, float range, const TWaveletSettings& st)
{
    const int levels = st.UsesDeepLevels() ? 4 : 2;
    std::vector<TLevel> l(1, values);
    for (int k = 1; k <= levels; ++k) {
        l.push_back(Smooth(l[k - 1], w, h, 1 << (k - 1)));
        const double scale = 1 << (k - 1);
        const double t = st.Threshold[k - 1] / std::sqrt(scale);
        const double g = st.Gain[k - 1];
        const float cutT =
            static_cast<float>(range * static_cast<double>(static_cast<float>((t + t * t) * 0.5)) * 0.31);
        const float cutG =
            static_cast<float>(static_cast<float>(g * 0.01 + g * g * g * 0.99) * 200.0 / scale + 1.0);
        for (size_t i = 0; i < l[k].size(); ++i) {
            const float d = l[k - 1][i] - l[k][i];
            l[k - 1][i] = std::fabs(d) < cutT ? 0.0f : (d > 0 ? d - cutT : d + cutT) * cutG;
        }
    }
    TLevel sum(values.size());
    for (size_t i = 0; i < sum.size(); ++i) {
        float v = l[0][i];
        for (int k = 1; k <= levels; ++k)
            v += l[k][i];
        sum[i] = v;
    }
    return sum;
}

float MixWithSource(float v, float source, const TWaveletSettings& st)
{
    return st.Opacity >= 0.999
               ? v
               : static_cast<float>((static_cast<double>(v) - source) * static_cast<float>(st.Opacity) +
                                    source);
}

float PlaneRange(const TBWImage& source)
{
    const TValueRange p = SamplePercentileRange(source, 0.1, 0.9);
    return std::clamp(p.Hi - p.Lo, 0.001f, 1e9f);
}

void WaveletReference(const TBWImage& source, const TWaveletSettings& st, TBWImage& dest)
{
    const TLevel sum = WaveletSum(TLevel(source.Data, source.Data + source.Count), source.Width,
                                  source.Height, PlaneRange(source), st);
    for (int i = 0; i < source.Count; ++i)
        dest.Data[i] = MixWithSource(sum[static_cast<size_t>(i)], source.Data[i], st);
}

// The filter as the bands work it: each band of Inner rows with 24 rows of
// the plane above and below (mirrored at the plane's edges) filtered on its
// own, its own rows kept.
void BandedWaveletReference(const TBWImage& source, const TWaveletSettings& st, int inner, TBWImage& dest)
{
    constexpr int kMargin = 24;
    const int w = source.Width;
    const int h = source.Height;
    const int rows = inner + 2 * kMargin;
    const float range = PlaneRange(source);
    for (int first = 0; first < h; first += inner) {
        TLevel band;
        for (int i = 0; i < rows; ++i) {
            const float* row = source.Data + static_cast<size_t>(MirrorIndex(first + i - kMargin, h)) * w;
            band.insert(band.end(), row, row + w);
        }
        const TLevel sum = WaveletSum(band, w, rows, range, st);
        for (int y = first; y < std::min(first + inner, h); ++y)
            for (int x = 0; x < w; ++x) {
                const size_t i = static_cast<size_t>(y) * w + x;
                dest.Data[i] =
                    MixWithSource(sum[static_cast<size_t>(y - first + kMargin) * w + x], source.Data[i], st);
            }
    }
}

// A smooth sky with noise and a few stars: every level has something to cut.
void PaintSky(TBWImage& p, uint32_t seed)
{
    FillRandom(p, seed, -20.0f, 20.0f);
    for (int y = 0; y < p.Height; ++y) {
        for (int x = 0; x < p.Width; ++x) {
            float v = 1000.0f + 0.3f * x + 0.2f * y;
            for (int s = 0; s < 5; ++s) {
                const float cx = static_cast<float>((37 * s + 11) % std::max(p.Width, 1));
                const float cy = static_cast<float>((53 * s + 7) % std::max(p.Height, 1));
                const float r2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                v += 5000.0f * std::exp(-r2 / 8.0f);
            }
            *p.PixelPtr(x, y) += v;
        }
    }
}

// A painted source of W x H and two planes of its size for results.
struct TPlanes
{
    TBWImage Source, Dest, Expected;
    TPlanes(int w, int h, uint32_t seed)
    {
        for (TBWImage* p : {&Source, &Dest, &Expected})
            p->SetSize(w, h);
        PaintSky(Source, seed);
    }
};

// Bands overlap by 24 rows: two levels reach 6 rows, well inside, so the
// bands join without a trace; four levels reach 30, so the rows near a band
// boundary see the band's mirrored rows where the plane goes on.
TEST(WaveletFilterPlane, BandsOverlapBy24Rows)
{
    struct TCase
    {
        int Width, Height;
        TWaveletSettings Settings;
        bool Seamless;
    };
    // 700 rows: two bands of 350 joined at row 350; 1000 rows: three bands.
    const TCase cases[] = {
        {64, 700, Settings({0.3, 0.2, 0.1, 0.1}, {0.5, 0.4, 0.3, 0.2}, 1.0), false},
        {57, 1000, Settings({0.5, 0.25, 0, 0}, {0.2, 0.1, 0, 0}, 0.6), true},
    };
    for (const TCase& c : cases) {
        TPlanes p(c.Width, c.Height, 5);
        TBWStripe bands;
        WaveletFilterPlane(p.Dest, p.Source, &bands, c.Settings);
        EXPECT_EQ(bands.GetImage(0)->BandMargin, 24);
        EXPECT_EQ(bands.GetImage(3) != nullptr, !c.Seamless) << "levels 3 and 4 run only when asked";
        BandedWaveletReference(p.Source, c.Settings, bands.GetImage(0)->BandInnerHeight(), p.Expected);
        EXPECT_TRUE(SamePixels(p.Dest, p.Expected)) << c.Height;
        WaveletReference(p.Source, c.Settings, p.Expected);
        EXPECT_EQ(SamePixels(p.Dest, p.Expected), c.Seamless) << c.Height;
    }
}

TEST(WaveletFilterPlane, CutsBandsOfAbout300Rows)
{
    struct TCase
    {
        int32_t Height, Bands, Inner;
    };
    for (const TCase c : {TCase{200, 2, 100}, TCase{1000, 3, 334}, TCase{3000, 10, 300}, TCase{40, 2, 20}}) {
        TPlanes p(9, c.Height, 7);
        TBWStripe bands;
        WaveletFilterPlane(p.Dest, p.Source, &bands, Settings({0.1, 0, 0, 0}, {0, 0, 0, 0}, 1));
        EXPECT_EQ(bands.BandCount(), c.Bands) << c.Height;
        EXPECT_EQ(bands.GetImage(0)->BandInnerHeight(), c.Inner) << c.Height;
        EXPECT_EQ(bands.GetImage(0)->Height, c.Inner + 48) << c.Height;
    }
}

TEST(WaveletFilterPlane, ZeroSettingsAtFullOpacityGiveTheSource)
{
    TPlanes p(80, 90, 8);
    for (const bool deep : {false, true}) {
        // A tiny gain on level 4 makes it run while changing nothing.
        WaveletFilterPlane(p.Dest, p.Source, nullptr, Settings({0, 0, 0, 0}, {0, 0, 0, deep ? 1e-12 : 0}, 1));
        for (int i = 0; i < p.Source.Count; ++i)
            ASSERT_NEAR(p.Dest.Data[i], p.Source.Data[i], 1e-6 * std::fabs(p.Source.Data[i]) + 1e-3) << i;
    }
}

TEST(WaveletFilterPlane, ZeroOpacityGivesTheSourceExactly)
{
    TPlanes p(40, 50, 9);
    WaveletFilterPlane(p.Dest, p.Source, nullptr, Settings({1, 1, 1, 1}, {1, 1, 1, 1}, 0));
    EXPECT_TRUE(SamePixels(p.Dest, p.Source));
}

// A single bright pixel on a dark plane, worked out by hand: its level-1
// detail at the pixel is (1 - 0.375^2) of it, its level-2 detail 0.140625 -
// 0.171875^2 of it; a gain of 100 % multiplies a level-1 detail by 201 and a
// level-2 detail by 101, without threshold nothing else changes.
TEST(WaveletFilterPlane, FullGainAmplifiesEachLevelsDetailByItsFactor)
{
    struct TCase
    {
        int Level;
        double Factor;
    };
    for (const TCase c : {TCase{1, 1.0 + 200.0 * (1.0 - 0.140625)},
                          TCase{2, 1.0 + 100.0 * (0.140625 - 0.171875 * 0.171875)}}) {
        TBWImage source, dest;
        source.SetSize(64, 64);
        dest.SetSize(64, 64);
        test::FillPlaneWith(source, 0.0f);
        *source.PixelPtr(32, 32) = 1000.0f;
        std::vector<double> gains(4, 0.0);
        gains[static_cast<size_t>(c.Level - 1)] = 1.0;
        WaveletFilterPlane(dest, source, nullptr, Settings({0, 0, 0, 0}, gains, 1));
        EXPECT_NEAR(*dest.PixelPtr(32, 32), 1000.0 * c.Factor, 1e-4 * 1000.0 * c.Factor) << c.Level;
    }
}

TEST(WaveletFilterPlane, ConstantPlaneStaysConstant)
{
    TBWImage source, dest;
    source.SetSize(33, 41);
    dest.SetSize(33, 41);
    test::FillPlaneWith(source, 1234.5f);
    WaveletFilterPlane(dest, source, nullptr, Settings({0.5, 0.5, 0.5, 0.5}, {1, 1, 1, 1}, 1));
    for (int i = 0; i < dest.Count; ++i)
        ASSERT_NEAR(dest.Data[i], 1234.5f, 0.01f) << i;
}

TEST(WaveletFilterPlane, OnlyTheFinestLevelLosesSmallCoefficients)
{
    // Only t1: details of level 1 below range * 0.31 * (t1 + t1^2) / 2 go,
    // everything else is kept, so the change is the removed fine detail.
    TPlanes p(48, 48, 10);
    const TWaveletSettings st = Settings({0.8, 0, 0, 0}, {0, 0, 0, 0}, 1);
    TBWStripe bands;
    WaveletFilterPlane(p.Dest, p.Source, &bands, st);
    WaveletReference(p.Source, st, p.Expected);
    EXPECT_EQ(bands.GetImage(3), nullptr);
    EXPECT_TRUE(SamePixels(p.Dest, p.Expected));
    EXPECT_FALSE(SamePixels(p.Dest, p.Source));
}

TEST(WaveletFilterPlane, NarrowAndShortPlanesStayInsideTheirRows)
{
    // Rows narrower than the 24-pixel margin are reflected once, then
    // clamped; the results match the filter written out band by band, which
    // reflects the same way. (Run under AddressSanitizer to see every read
    // stay inside.)
    for (const int w : {1, 2, 7, 24, 25}) {
        for (const int h : {1, 3, 60}) {
            TPlanes p(w, h, 11);
            const TWaveletSettings st = Settings({0.2, 0.1, 0.1, 0.1}, {0.3, 0.2, 0.1, 0.1}, 1);
            WaveletFilterPlane(p.Dest, p.Source, nullptr, st);
            if (h >= 60) {
                BandedWaveletReference(p.Source, st, h / 2, p.Expected);
                EXPECT_TRUE(SamePixels(p.Dest, p.Expected)) << w << " x " << h;
            }
            for (int i = 0; i < p.Dest.Count; ++i)
                ASSERT_TRUE(std::isfinite(p.Dest.Data[i])) << w << " x " << h;
        }
    }
}

TEST(WaveletFilterPlane, FourLanesGiveTheScalarBits)
{
    TPlanes p(103, 333, 12);
    const TWaveletSettings st = Settings({0.4, 0.3, 0.2, 0.1}, {0.6, 0.5, 0.4, 0.3}, 0.7);
    {
        const TSseGuard sse(false);
        WaveletFilterPlane(p.Dest, p.Source, nullptr, st);
    }
    {
        const TSseGuard sse(true);
        WaveletFilterPlane(p.Expected, p.Source, nullptr, st);
    }
    EXPECT_TRUE(SamePixels(p.Dest, p.Expected));
}

TEST(WaveletFilterPlane, ComputesOnlyTheBandsOfTheMaskRows)
{
    TAImage image;
    image.Resize(20, 1000, false);
    PaintSky(*image.Main, 13);
    image.Mask.Allocate();
    image.Mask.SetValue(5, 100, 65535);
    TBWImage dest;
    dest.SetSize(20, 1000);
    dest.SetMask(&image.Mask);
    test::FillPlaneWith(dest, -7.0f);
    WaveletFilterPlane(dest, *image.Main, nullptr, Settings({0.5, 0, 0, 0}, {0.5, 0, 0, 0}, 1));
    // Three bands of 334 rows: only the first meets row 100.
    EXPECT_NE(dest.GetPixel(0, 333), -7.0f);
    EXPECT_EQ(dest.GetPixel(0, 334), -7.0f);
    EXPECT_EQ(dest.GetPixel(19, 999), -7.0f);
}

TEST(WaveletFilter, ColourPlanesEachFollowTheirSourceAndTheMask)
{
    TAImage source, dest;
    source.Resize(30, 40, true);
    dest.Resize(30, 40, true);
    PaintSky(*source.Main, 14);
    PaintSky(*source.Red, 15);
    PaintSky(*source.Blue, 16);
    dest.Mask.Allocate();
    for (int x = 0; x < 30; ++x) {
        dest.Mask.SetValue(x, 10, 65535);
        dest.Mask.SetValue(x, 11, 32768);
    }
    WaveletFilter(dest, source, 30, 20, 10, 10, 40, 30, 20, 10, 100);
    const TWaveletSettings st = Settings({0.3, 0.2, 0.1, 0.1}, {0.4, 0.3, 0.2, 0.1}, 1);
    for (TBWImage* from : {source.Main.get(), source.Red.get(), source.Blue.get()}) {
        TBWImage expected;
        expected.SetSize(30, 40);
        WaveletReference(*from, st, expected);
        const TBWImage& got = from == source.Main.get()  ? *dest.Main
                              : from == source.Red.get() ? *dest.Red
                                                         : *dest.Blue;
        for (int x = 0; x < 30; ++x) {
            EXPECT_EQ(got.GetPixel(x, 10), expected.GetPixel(x, 10));
            const float w = 32768 * (1.0f / 65535);
            EXPECT_FLOAT_EQ(got.GetPixel(x, 11),
                            expected.GetPixel(x, 11) * w + from->GetPixel(x, 11) * (1 - w));
            EXPECT_EQ(got.GetPixel(x, 12), from->GetPixel(x, 12)) << "outside the mask rows: the source";
            EXPECT_EQ(got.GetPixel(x, 0), from->GetPixel(x, 0));
        }
    }
}

TEST(WaveletFilter, InPlaceEqualsFromACopy)
{
    TAImage image, copy, dest;
    image.Resize(50, 620, false);
    PaintSky(*image.Main, 17);
    image.CopyTo(copy);
    dest.Resize(50, 620, false);
    WaveletFilter(dest, copy, 40, 30, 20, 10, 50, 40, 30, 20, 80);
    WaveletFilter(image, image, 40, 30, 20, 10, 50, 40, 30, 20, 80);
    EXPECT_TRUE(SamePixels(image, dest));
}

} // namespace
} // namespace ov
