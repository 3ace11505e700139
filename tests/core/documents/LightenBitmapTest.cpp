/*
 * Checks LightenBitmap on two pixels with amounts between and at both ends of the range, and that
 * an 8-bit bitmap stays as it was.
 */
#include "documents/drawing/LightenBitmap.h"
#include "vcl/TBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ov {
namespace {

TEST(LightenBitmap, MovesEachChannelTowardsWhite)
{
    vcl::TBitmap bitmap(2, 1, vcl::TPixelFormat::pf32bit);
    uint8_t* p = bitmap.ScanLine(0);
    const uint8_t before[8] = {0, 100, 255, 7, 40, 200, 10, 0};
    std::copy(before, before + 8, p);
    // For example 100 becomes 100 + 155 x 64 / 255 = 138.9, stored as 139.
    LightenBitmap(bitmap, 64);
    // c + (255 - c) * 64 / 255, rounded; the fourth byte is left alone.
    const uint8_t after[8] = {64, 139, 255, 7, 94, 214, 71, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(p[i], after[i]) << i;
    LightenBitmap(bitmap, 0);
    EXPECT_EQ(p[0], 64);
    // At 255 the formula gives c + (255 - c), so each colour channel ends at 255.
    LightenBitmap(bitmap, 255);
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[5], 255);
    EXPECT_EQ(p[3], 7);

    // Other formats are not touched.
    vcl::TBitmap grey(2, 1, vcl::TPixelFormat::pf8bit);
    grey.ScanLine(0)[0] = 10;
    LightenBitmap(grey, 128);
    EXPECT_EQ(grey.ScanLine(0)[0], 10);
}

} // namespace
} // namespace ov
