#include "imaging/EroDilaFilter.h"

#include "base/image/TAImage.h"
#include "base/image/TAMask.h"
#include "core/imaging/ImagingTestSupport.h"
#include "core/imaging/RankTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#if defined(ORVETICA_TEST_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace ov {
namespace {

using test::FillRandom;
using test::SamePixels;

// The plain scan: the extreme over the window cut at the plane's edges.
void ReferenceExtreme(const TBWImage& source, TBWImage& dest, const std::vector<int32_t>& widths,
                      bool erosion)
{
    const int32_t h = static_cast<int32_t>(widths.size()) / 2;
    dest.SetSize(source.Width, source.Height);
    for (int32_t y = 0; y < source.Height; ++y) {
        for (int32_t x = 0; x < source.Width; ++x) {
            float m = source.GetPixelFast(x, y);
            for (int32_t dy = std::max(-h, -y); dy <= std::min(h, source.Height - 1 - y); ++dy) {
                const int32_t g = widths[dy + h];
                for (int32_t dx = std::max(-g, -x); dx <= std::min(g, source.Width - 1 - x); ++dx) {
                    const float v = source.GetPixelFast(x + dx, y + dy);
                    m = erosion ? std::min(m, v) : std::max(m, v);
                }
            }
            *dest.PixelPtr(x, y) = m;
        }
    }
}

TEST(ErosionDisc, RowsOfTheDisc)
{
    EXPECT_EQ(ErosionDiscHalfWidths(3), (std::vector<int32_t>{0, 1, 0}));
    EXPECT_EQ(ErosionDiscHalfWidths(5), (std::vector<int32_t>{1, 2, 2, 2, 1}));
    EXPECT_EQ(ErosionDiscHalfWidths(4), ErosionDiscHalfWidths(5));
    EXPECT_EQ(ErosionDiscHalfWidths(9), (std::vector<int32_t>{1, 3, 3, 4, 4, 4, 3, 3, 1}));
}

TEST(EroDilaFilterBW, EqualsThePlainWindowScan)
{
    struct TCase
    {
        int32_t W, H, N;
    };
    const TCase cases[] = {{40, 30, 2},  {40, 30, 3},  {40, 30, 5}, {40, 30, 10}, {40, 30, 11},
                           {23, 60, 17}, {70, 55, 49}, {5, 3, 9},   {1, 1, 3},    {2, 40, 7}};
    for (const TCase& c : cases) {
        TBWImage source;
        test::SizePlane(source, c.W, c.H);
        FillRandom(source, static_cast<uint32_t>(c.N * 7 + c.W));
        for (const bool disc : {false, true}) {
            const int32_t h = c.N / 2;
            const std::vector<int32_t> widths = disc ? ErosionDiscHalfWidths(c.N) : test::SquareWidths(h);
            for (const bool erosion : {true, false}) {
                TBWImage expected;
                ReferenceExtreme(source, expected, widths, erosion);
                for (const bool vector : {false, true}) {
                    const test::TVectorGuard v(vector);
                    TBWImage dest;
                    test::SizePlane(dest, c.W, c.H, -5.0f);
                    ASSERT_TRUE(EroDilaFilterBW(dest, source, c.N, erosion, disc));
                    EXPECT_TRUE(SamePixels(dest, expected))
                        << c.W << " x " << c.H << " n " << c.N << " disc " << disc << " erosion " << erosion
                        << " vector " << vector;
                }
            }
        }
    }
}

TEST(EroDilaFilterBW, SizesOutsideTwoToNinetyNineCopy)
{
    TBWImage source, dest;
    test::SizePlane(source, 17, 9);
    FillRandom(source, 2);
    for (const int32_t n : {-1, 0, 1, 100, 250}) {
        test::SizePlane(dest, 17, 9);
        ASSERT_TRUE(EroDilaFilterBW(dest, source, n, true, false));
        EXPECT_TRUE(SamePixels(dest, source)) << n;
    }
}

TEST(EroDilaFilterBW, CutsTheWindowAtTheCornerAndUsesTheCross)
{
    TBWImage source, dest;
    test::SizePlane(source, 6, 6, 50.0f);
    *source.PixelPtr(2, 0) = 1.0f; // beyond the corner's 2 x 2 window
    *source.PixelPtr(1, 1) = 10.0f;
    test::SizePlane(dest, 6, 6);
    EroDilaFilterBW(dest, source, 3, true, false);
    EXPECT_EQ(dest.GetPixelFast(0, 0), 10.0f);
    EXPECT_EQ(dest.GetPixelFast(1, 0), 1.0f);
    // The disc of size 3 is the cross: the diagonal neighbour does not count.
    EroDilaFilterBW(dest, source, 3, true, true);
    EXPECT_EQ(dest.GetPixelFast(0, 0), 50.0f);
    EXPECT_EQ(dest.GetPixelFast(1, 0), 1.0f);
    EXPECT_EQ(dest.GetPixelFast(2, 1), 1.0f);
    EXPECT_EQ(dest.GetPixelFast(2, 2), 50.0f);
}

TEST(EroDilaFilterBW, ComputesOnlyTheMaskRowsAndBlends)
{
    TBWImage source, dest, full;
    test::SizePlane(source, 30, 30);
    FillRandom(source, 11);
    test::SizePlane(full, 30, 30);
    EroDilaFilterBW(full, source, 7, false, false);
    TAMask mask;
    mask.SetSize(30, 30);
    mask.Allocate();
    for (int32_t x = 0; x < 30; ++x) {
        mask.SetValue(x, 12, 65535);
        mask.SetValue(x, 13, x < 15 ? 65535 : 0);
    }
    mask.BoundsValid = false;
    test::SizePlane(dest, 30, 30, -7.0f);
    dest.SetMask(&mask);
    ASSERT_TRUE(EroDilaFilterBW(dest, source, 7, false, false));
    for (int32_t x = 0; x < 30; ++x) {
        EXPECT_EQ(dest.GetPixelFast(x, 5), -7.0f);
        EXPECT_EQ(dest.GetPixelFast(x, 12), full.GetPixelFast(x, 12));
        EXPECT_EQ(dest.GetPixelFast(x, 13), x < 15 ? full.GetPixelFast(x, 13) : source.GetPixelFast(x, 13));
    }
}

TEST(EroDilaFilter, RunsEveryPlaneAgainstTheSourceImage)
{
    TAImage image, source;
    test::MakeBlank(image, 20, 16, true);
    test::MakeBlank(source, 20, 16, true);
    FillRandom(source, 21);
    ASSERT_TRUE(EroDilaFilter(image, source, 5, true, true));
    for (const auto& [dest, from] :
         {std::pair{image.Main.get(), source.Main.get()}, std::pair{image.Red.get(), source.Red.get()},
          std::pair{image.Blue.get(), source.Blue.get()}}) {
        TBWImage expected;
        ReferenceExtreme(*from, expected, ErosionDiscHalfWidths(5), true);
        EXPECT_TRUE(SamePixels(*dest, expected));
    }
    // The image itself is no source: it would be read while it is written.
    EXPECT_FALSE(EroDilaFilter(image, image, 5, true, true));
}

// ---- Ring erosion ----

TEST(RingErosionFilter, ScaledMinimumOverTheRing)
{
    TAImage flat, out;
    test::MakeBlank(flat, 15, 12, false);
    test::FillPlaneWith(*flat.Main, 40.0f);
    test::MakeBlank(out, 15, 12, false);
    RingErosionFilter(out, flat, 1.0f);
    EXPECT_TRUE(SamePixels(*out.Main, *flat.Main));

    TAImage source;
    test::MakeBlank(source, 15, 12, true);
    FillRandom(source, 9);
    test::MakeBlank(out, 15, 12, true);
    RingErosionFilter(out, source, 0.9f);
    const int32_t ring[9][2] = {{0, 0}, {-3, 0}, {3, 0}, {-2, 2}, {2, 2}, {-2, -2}, {2, -2}, {0, -3}, {0, 3}};
    for (const auto& [d, s] :
         {std::pair{out.Main.get(), source.Main.get()}, std::pair{out.Red.get(), source.Red.get()},
          std::pair{out.Blue.get(), source.Blue.get()}}) {
        for (int32_t y = 0; y < 12; ++y) {
            for (int32_t x = 0; x < 15; ++x) {
                float m = s->GetPixelFast(x, y);
                for (const auto& p : ring)
                    m = std::min(m, s->GetPixelMirrored(x + p[0], y + p[1]));
                ASSERT_EQ(d->GetPixelFast(x, y), 0.9f * m) << x << ", " << y;
            }
        }
    }
    // In place it reads a copy of itself.
    TAImage copy;
    source.CopyTo(copy);
    RingErosionFilter(copy, copy, 0.9f);
    EXPECT_TRUE(SamePixels(copy, out));
}

#if defined(ORVETICA_TEST_OPENCV)
// OpenCV's erode and dilate with a square kernel and replicated edges: the
// replicated pixels are already in the cut window, so the extremes agree.
TEST(EroDilaFilterBW, MatchesOpenCVErodeAndDilate)
{
    TAImage image;
    test::LoadSkyImage(image);
    TBWImage& sky = *image.Main;
    const cv::Mat from(sky.Height, sky.Width, CV_32F, sky.Data);
    for (const int32_t n : {3, 9, 25, 49}) {
        const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(n, n));
        for (const bool erosion : {true, false}) {
            cv::Mat peer;
            if (erosion)
                cv::erode(from, peer, kernel, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
            else
                cv::dilate(from, peer, kernel, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
            TBWImage dest;
            test::SizePlane(dest, sky.Width, sky.Height);
            ASSERT_TRUE(EroDilaFilterBW(dest, sky, n, erosion, false));
            for (int32_t y = 0; y < sky.Height; ++y) {
                for (int32_t x = 0; x < sky.Width; ++x)
                    ASSERT_EQ(dest.GetPixelFast(x, y), peer.at<float>(y, x))
                        << n << (erosion ? " erode" : " dilate") << " at " << x << ", " << y;
            }
        }
    }
}
#endif

} // namespace
} // namespace ov
