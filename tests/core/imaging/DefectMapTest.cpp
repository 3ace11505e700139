/*
 * Checks the defect map, the Bayer likelihood and the automatic dark scale on synthetic planes.
 * BuildDefectMap turns an image of defect strengths into a list of packed positions kept inside a
 * float plane, with a signature in Data[1] and the count in Data[3]. ApplyDefectMap repairs a
 * frame at those positions, from the map or straight from the defect image. The dark scale tests
 * use frames whose hot pixels sit at the same places, so the right ratio is known beforehand.
 */
#include "imaging/DefectMap.h"

#include "base/image/TAImage.h"
#include "core/imaging/ImagingTestSupport.h"
#include "core/imaging/RankTestSupport.h"
#include "imaging/DarkScale.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <random>
#include <vector>

namespace ov {
namespace {

using test::SamePixels;

// Keeps the stored order, so the comparisons below check the order of the entries as well as their
// positions.
std::vector<int32_t> Entries(const TBWImage& map)
{
    std::vector<int32_t> entries;
    for (int32_t i = 0; i < DefectMapCount(map); ++i)
        entries.push_back(DefectMapEntry(map, i));
    return entries;
}

TEST(DefectMap, NewMapCarriesTheSignatureAndNoEntries)
{
    const std::unique_ptr<TBWImage> map = NewDefectMap();
    EXPECT_EQ(map->Width, kDefectMapSide);
    EXPECT_EQ(map->Height, kDefectMapSide);
    EXPECT_TRUE(IsDefectMap(*map));
    EXPECT_EQ(map->Data[3], 0.0f);
    EXPECT_EQ(DefectMapCount(*map), 0);
    // Changing Data[1] alone must be enough for the plane to stop counting as a map.
    map->Data[1] = 1234566.0f;
    EXPECT_FALSE(IsDefectMap(*map));
    TBWImage plane;
    // Nor is a plane of two pixels a map, even though it is filled with a signature-like value.
    test::SizePlane(plane, 2, 1, -1234567.0f);
    EXPECT_FALSE(IsDefectMap(plane));
}

TEST(DefectMap, OneDefectRepairsItsPixel)
{
    TBWImage defects;
    test::SizePlane(defects, 300, 250);
    *defects.PixelPtr(100, 200) = 1.0f;
    const std::unique_ptr<TBWImage> map = NewDefectMap();
    EXPECT_EQ(BuildDefectMap(defects, *map), 1);
    EXPECT_EQ(map->Data[3], 1.0f);
    // An entry packs x into the low 16 bits and y above them: 100 + 200 * 65536 = 13107300.
    EXPECT_EQ(Entries(*map), (std::vector<int32_t>{100 + 200 * 65536}));

    TAImage frame;
    test::MakeBlank(frame, 300, 250, false);
    test::FillPlaneWith(*frame.Main, 10.0f);
    *frame.Main->PixelPtr(100, 200) = 1000.0f;
    // The neighbours are all 10, so the repair must give exactly 10 in place of 1000.
    ApplyDefectMap(frame, *map, 0);
    EXPECT_EQ(frame.Main->GetPixelFast(100, 200), 10.0f);
    // The defect image itself serves as well.
    *frame.Main->PixelPtr(100, 200) = 1000.0f;
    ApplyDefectMap(frame, defects, 0);
    EXPECT_EQ(frame.Main->GetPixelFast(100, 200), 10.0f);
}

TEST(DefectMap, CrowdedBlocksKeepTheirFiveStrongest)
{
    TBWImage defects;
    test::SizePlane(defects, 64, 40);
    // Block (0, 0): 60 defects valued 1 .. 60; block (1, 0): 49 in scan order.
    auto at = [](int32_t k) { return std::pair{(k % 16) * 2, (k / 16) * 3}; };
    // Positions stay inside one 32 x 32 block: k = 59 falls on x = 22, y = 9 and has the highest
    // strength, 60.
    for (int32_t k = 0; k < 60; ++k)
        *defects.PixelPtr(at(k).first, at(k).second) = static_cast<float>(k + 1);
    std::vector<int32_t> sparse;
    for (int32_t k = 0; k < 49; ++k) {
        // The last one, k = 48, falls on x = 32, y = 6. These are weaker than every defect of the
        // first block and are still all kept, so the limit works per block and not over the image.
        const int32_t x = 32 + k % 16, y = 2 * (k / 16);
        *defects.PixelPtr(x, y) = 0.5f;
        sparse.push_back(x + y * 65536);
    }
    const std::unique_ptr<TBWImage> map = NewDefectMap();
    ASSERT_EQ(BuildDefectMap(defects, *map), 5 + 49);
    std::vector<int32_t> expected;
    // A crowded block lists its survivors strongest first, 60 down to 56, where the sparse block
    // keeps scan order.
    for (int32_t k = 59; k >= 55; --k)
        expected.push_back(at(k).first + at(k).second * 65536);
    expected.insert(expected.end(), sparse.begin(), sparse.end());
    EXPECT_EQ(Entries(*map), expected);
}

TEST(DefectMap, NoisyDefectImageStopsAtTheCapacity)
{
    // 49 defects in each of 13,924 blocks would make 682,276 entries.
    TBWImage defects;
    test::SizePlane(defects, 3776, 3776);
    for (int32_t y = 0; y < defects.Height; ++y) {
        for (int32_t x = 0; x < defects.Width; ++x) {
            // Offsets 0, 4 .. 24 in both directions give 7 * 7 = 49 defects per block, a number
            // the test above shows is kept whole. 3776 / 32 = 118 blocks a side make the 13,924
            // blocks.
            if (x % 32 % 4 == 0 && x % 32 < 28 && y % 32 % 4 == 0 && y % 32 < 28)
                *defects.PixelPtr(x, y) = 1.0f;
        }
    }
    const std::unique_ptr<TBWImage> map = NewDefectMap();
    EXPECT_EQ(BuildDefectMap(defects, *map), kDefectMapCapacity);
    EXPECT_EQ(DefectMapCount(*map), kDefectMapCapacity);
    // A forged count cannot reach past the map either.
    map->Data[3] = 1e30f;
    // 1e30 lies far outside int32_t, so the stored count cannot simply be converted; the capacity
    // has to come back instead.
    EXPECT_EQ(DefectMapCount(*map), kDefectMapCapacity);
}

TEST(DefectMap, EntriesSurviveFlushToZero)
{
    struct TRestoreMxcsr
    {
        // Read on construction and written back by the destructor, so the thread's floating-point
        // mode is restored even when an ASSERT leaves the test early.
        const unsigned saved = _mm_getcsr();
        ~TRestoreMxcsr() { _mm_setcsr(saved); }
    } restore;
    // Flush-to-zero and denormals-are-zero: every small entry is a denormal.
    _mm_setcsr(restore.saved | 0x8040u);
    TBWImage defects;
    test::SizePlane(defects, 40, 40);
    *defects.PixelPtr(13, 10) = 2.0f;
    *defects.PixelPtr(17, 11) = 2.0f;
    const std::unique_ptr<TBWImage> map = NewDefectMap();
    // Entries are integer bits in float storage. Any below 2^23, which means rows under 128, look
    // like denormals: 13 + 10 * 65536 = 655373. Float arithmetic on them would turn them into 0 in
    // this mode.
    ASSERT_EQ(BuildDefectMap(defects, *map), 2);
    EXPECT_EQ(Entries(*map), (std::vector<int32_t>{13 + 10 * 65536, 17 + 11 * 65536}));
    TAImage frame;
    test::MakeBlank(frame, 40, 40, false);
    test::FillPlaneWith(*frame.Main, 20.0f);
    *frame.Main->PixelPtr(13, 10) = 900.0f;
    *frame.Main->PixelPtr(17, 11) = 900.0f;
    ApplyDefectMap(frame, *map, 0);
    EXPECT_EQ(frame.Main->GetPixelFast(13, 10), 20.0f);
    EXPECT_EQ(frame.Main->GetPixelFast(17, 11), 20.0f);
}

TEST(DefectMap, ModesRepairFromTheirNeighbours)
{
    TBWImage defects;
    test::SizePlane(defects, 12, 12);
    *defects.PixelPtr(5, 5) = 1.0f;
    TAImage image;
    test::MakeBlank(image, 12, 12, true);
    // The planes are linear, so neighbours on opposite sides average to the true value: 5040 and
    // 5060 around (5, 5) give 5050.
    for (TBWImage* p : {image.Main.get(), image.Red.get(), image.Blue.get()})
        test::PaintPlane(*p, [](int32_t x, int32_t y) { return 10 * x + 1000 * y; });
    // Taken before the damage, as the target for a full repair.
    TAImage before;
    image.CopyTo(before);
    for (TBWImage* p : {image.Main.get(), image.Red.get(), image.Blue.get()})
        *p->PixelPtr(5, 5) = -7.0f;
    TAImage work;
    image.CopyTo(work);
    ApplyDefectMap(work, defects, 1);
    EXPECT_EQ(work.Main->GetPixelFast(5, 5), 5050.0f);
    // Modes 1 and 2 repair the main plane; mode 1 is seen here to leave red damaged.
    EXPECT_EQ(work.Red->GetPixelFast(5, 5), -7.0f);
    image.CopyTo(work);
    ApplyDefectMap(work, defects, 2);
    EXPECT_EQ(work.Main->GetPixelFast(5, 5), 5050.0f);
    image.CopyTo(work);
    // Mode 7 must bring back red and blue as well.
    ApplyDefectMap(work, defects, 7);
    EXPECT_TRUE(SamePixels(work, before));
}

// ---- Bayer likelihood ----

TEST(BayerLikelihood, MosaicsFlatPlanesAndRowsOfColumns)
{
    TBWImage p;
    test::SizePlane(p, 64, 48);
    // The two equal values lie on a diagonal of the 2 x 2 cell, as the greens of a Bayer mosaic
    // do.
    const float cell[2][2] = {{100.0f, 50.0f}, {50.0f, 10.0f}};
    test::PaintPlane(p, [&](int32_t x, int32_t y) { return cell[y % 2][x % 2]; });
    EXPECT_EQ(p.BayerLikelihood(), 1.0f);
    // Here equal values run down the columns and the diagonals differ, which is no mosaic.
    test::PaintPlane(p, [](int32_t x, int32_t) { return 3.0f * x * x; });
    EXPECT_EQ(p.BayerLikelihood(), 0.0f);
    // With four equal cell values the diagonal matches too, so a likelihood of 1 does not prove a
    // mosaic.
    test::PaintPlane(p, [](int32_t, int32_t) { return 40.0f; });
    EXPECT_EQ(p.BayerLikelihood(), 1.0f);
    TBWImage tiny;
    test::SizePlane(tiny, 1, 1, 5.0f);
    // One pixel holds no complete cell; the comparison also fails on NaN.
    EXPECT_GE(tiny.BayerLikelihood(), 0.0f);
}

// ---- Dark scale ----

// A flat frame with one hot pixel in every 10 x 10 cell.
void HotFrame(TBWImage& p, int32_t w, int32_t h, float scale)
{
    test::SizePlane(p, w, h);
    test::PaintPlane(p, [&](int32_t x, int32_t y) {
        // One pixel in 100 is hot, and its value depends on its place: 500 + 9 + 6 = 515 at (3,
        // 6).
        const bool hot = x % 10 == 3 && y % 10 == 6;
        return scale * (hot ? 500.0f + 3.0f * x + y : 20.0f);
    });
}

TEST(AutoDarkScale, FindsTheRatioOfTheHotPixels)
{
    TBWImage light, dark;
    HotFrame(light, 300, 300, 1.0f);
    EXPECT_EQ(AutoDarkScale(light, light), 1.0);
    HotFrame(dark, 300, 300, 2.0f);
    EXPECT_EQ(AutoDarkScale(light, dark), 0.5);
    HotFrame(dark, 300, 300, 1.0f / 0.37f);
    // The comparison with 0.37 is exact although the planes hold floats scaled by 1 / 0.37f, so
    // the scale has to come back rounded.
    EXPECT_EQ(AutoDarkScale(light, dark), 0.37);
}

TEST(AutoDarkScale, SmallOrMismatchedPlanesGiveOne)
{
    TBWImage light, dark;
    // The ratio here would be 0.5, so a result of 1 shows that a width of 19 is refused.
    HotFrame(light, 19, 100, 1.0f);
    HotFrame(dark, 19, 100, 2.0f);
    EXPECT_EQ(AutoDarkScale(light, dark), 1.0);
    // The dark is still 19 wide, so the sizes now differ.
    HotFrame(light, 100, 100, 1.0f);
    EXPECT_EQ(AutoDarkScale(light, dark), 1.0);
    // No usable ratio: a dark without hot pixels.
    test::SizePlane(dark, 100, 100, 5.0f);
    EXPECT_EQ(AutoDarkScale(light, dark), 1.0);
}

TEST(AutoDarkSubtract, SubtractsTheScaledDarkWhenAsked)
{
    TAImage light, dark;
    test::MakeBlank(light, 200, 200, false);
    test::MakeBlank(dark, 200, 200, false);
    HotFrame(*light.Main, 200, 200, 1.0f);
    HotFrame(*dark.Main, 200, 200, 4.0f);
    TAImage before;
    light.CopyTo(before);
    // Starts at 0 so that a scale that was not written would show.
    double scale = 0.0;
    AutoDarkSubtract(light, dark, false, scale);
    EXPECT_EQ(scale, 0.25);
    // Without the request the scale is reported and the light stays untouched.
    EXPECT_TRUE(SamePixels(light, before));
    AutoDarkSubtract(light, dark, true, scale);
    EXPECT_EQ(scale, 0.25);
    // The dark is four times the light, so 0.25 of it cancels sky and hot pixels alike, up to the
    // largest: 1275 - 0.25 * 5100 = 0.
    for (int32_t i = 0; i < light.PixelCount(); ++i)
        ASSERT_NEAR(light.Main->Data[i], 0.0f, 1e-3f) << i;
}

} // namespace
} // namespace ov
