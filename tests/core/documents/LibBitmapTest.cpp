#include "documents/LibBitmap.h"

#include "vcl/TBitmap.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

using vcl::TBitmap;
using vcl::TPixelFormat;

TEST(IsColorBitmap, OnePixelWithUnequalChannelsMakesColour)
{
    for (const TPixelFormat format : {TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
        TBitmap bitmap(5, 4, format);
        const int32_t step = bitmap.BytesPerPixel();
        for (int32_t row = 0; row < 4; ++row)
            for (int32_t x = 0; x < 5; ++x)
                for (int32_t c = 0; c < 3; ++c)
                    bitmap.ScanLine(row)[step * x + c] = static_cast<uint8_t>(10 * x + row);
        // The fourth byte of 32-bit pixels is no colour.
        if (step == 4) bitmap.ScanLine(2)[4 * 3 + 3] = 99;
        EXPECT_FALSE(IsColorBitmap(bitmap, false));
        bitmap.ScanLine(3)[step * 4 + 1] = 7;
        EXPECT_TRUE(IsColorBitmap(bitmap, false));
    }
}

TEST(IsColorBitmap, OtherFormatsAreColourUnlessConverted)
{
    TBitmap grey(3, 2, TPixelFormat::pf8bit);
    grey.ScanLine(0)[1] = 200;
    EXPECT_TRUE(IsColorBitmap(grey, false));
    EXPECT_EQ(grey.PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_FALSE(IsColorBitmap(grey, true));
    EXPECT_EQ(grey.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(grey.ScanLine(0)[3 + 2], 200);

    TBitmap indexed(3, 2, TPixelFormat::pf8bit);
    indexed.ColorTable[5] = 0x0000FF;
    indexed.ScanLine(1)[2] = 5;
    EXPECT_TRUE(IsColorBitmap(indexed, true));

    TBitmap empty;
    EXPECT_FALSE(IsColorBitmap(empty, true));
}

} // namespace
} // namespace ov
