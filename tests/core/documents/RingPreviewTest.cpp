#include "documents/drawing/RingPreview.h"
#include "documents/drawing/TImg32.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

TEST(RingPreviewTest, TilesShrinkOnlyWhenTheRingsWouldNotFit)
{
    // Aperture 6, gap 2, background 10: 15 pixels out, 31 tiles across.
    EXPECT_EQ(RingPreviewTile(400, 400, 6, 2, 10, 10), 10);
    EXPECT_EQ(RingPreviewTile(200, 160, 6, 2, 10, 10), 5);
    EXPECT_EQ(RingPreviewTile(20, 20, 99, 20, 99, 10), 1);
    EXPECT_EQ(RingPreviewTile(400, 400, 3, 1, 1, 0), 1);
}

TEST(RingPreviewTest, RingsByDistanceFromTheStarTile)
{
    TImg32 surface(false);
    surface.SetSize(200, 200);
    surface.Fill(0);
    DrawRingPreview(surface, 6, 2, 3, 10); // 8 out -> 17 tiles, 10 px each fit
    // The star tile covers 95..104; tiles count from there in steps of 10.
    const auto tileColor = [&surface](int32_t i, int32_t j) {
        return surface.GetPixel(100 + 10 * i, 100 + 10 * j);
    };
    const uint32_t aperture = tileColor(0, 0);
    const uint32_t gap = tileColor(4, 0);
    const uint32_t background = tileColor(6, 0);
    const uint32_t outside = tileColor(9, 0);
    EXPECT_NE(aperture, gap);
    EXPECT_NE(gap, background);
    EXPECT_NE(background, outside);
    // Radius 3 is the aperture's edge, 5 the gap's, 8 the background's;
    // tiles compared share their chequer shade.
    EXPECT_EQ(tileColor(3, 0), tileColor(1, 0));
    EXPECT_EQ(tileColor(5, 0), tileColor(4, 1));
    EXPECT_NE(tileColor(5, 0), tileColor(3, 0));
    EXPECT_EQ(tileColor(8, 0), background);
    EXPECT_EQ(tileColor(0, -8), background);
    EXPECT_NE(tileColor(9, 1), background);
    // Diagonal (6, 6) is 8.49 out: outside the background ring.
    EXPECT_NE(tileColor(6, 6), background);
    // Every pixel of a tile has the tile's colour.
    EXPECT_EQ(surface.GetPixel(95, 95), surface.GetPixel(104, 104));
    EXPECT_NE(surface.GetPixel(94, 100), surface.GetPixel(95, 100)); // chequer step
}

TEST(RingPreviewTest, EmptySurfaceIsLeftAlone)
{
    TImg32 surface(false);
    DrawRingPreview(surface, 6, 2, 10, 10);
    EXPECT_EQ(surface.Width, 0);
}

} // namespace
} // namespace ov
