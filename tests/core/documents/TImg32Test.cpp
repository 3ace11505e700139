#include "documents/drawing/TImg32.h"

#include "base/EOrvetica.h"
#include "vcl/TBitmap.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace ov {
namespace {

TEST(TImg32, PlainMemoryIsAlignedAndKeptForTheSameSize)
{
    TImg32 surface(false);
    EXPECT_EQ(surface.Pixels, nullptr);
    surface.SetSize(3, 2);
    EXPECT_EQ(surface.Count, 6);
    EXPECT_EQ(surface.Bitmap, nullptr);
    ASSERT_NE(surface.Pixels, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(surface.Pixels) % 16, 0u);
    surface.SetPixel(2, 1, 0x123456);
    EXPECT_EQ(surface.Pixels[2 + 1 * 3], 0x123456u);
    const uint32_t* before = surface.Pixels;
    surface.SetSize(3, 2);
    EXPECT_EQ(surface.Pixels, before);
    EXPECT_EQ(surface.GetPixel(2, 1), 0x123456u);
    surface.Clear();
    EXPECT_EQ(surface.Pixels, nullptr);
    EXPECT_EQ(surface.Width, 0);
    EXPECT_EQ(surface.GetPixelClamped(0, 0), 0u);
}

TEST(TImg32, ReadsOutsideGiveZeroOrTheEdge)
{
    TImg32 surface(false);
    surface.SetSize(4, 3);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x)
            surface.SetPixel(x, y, static_cast<uint32_t>(10 * y + x + 1));
    surface.SetPixel(-1, 0, 99);
    surface.SetPixel(0, 3, 99);
    EXPECT_EQ(surface.GetPixel(-1, 0), 0u);
    EXPECT_EQ(surface.GetPixel(4, 0), 0u);
    EXPECT_EQ(surface.GetPixelClamped(-5, 3 + 3), surface.GetPixel(0, 2));
    EXPECT_EQ(surface.GetPixelClamped(9, -2), surface.GetPixel(3, 0));
    EXPECT_EQ(*surface.PixelPtr(1, 2), 22u);
}

TEST(TImg32, AttachedBitmapKeepsRowZeroAtTheBottom)
{
    vcl::TBitmap bitmap(4, 3, vcl::TPixelFormat::pf32bit);
    TImg32 surface(false);
    EXPECT_EQ(surface.AttachBitmap(bitmap), bitmap.Pixels32FromBottom(0));
    EXPECT_TRUE(surface.Attached);
    EXPECT_TRUE(surface.UseBitmap);
    EXPECT_EQ(surface.Count, 12);
    surface.SetPixel(0, 0, 0xABCDEF);
    surface.SetPixel(3, 2, 0x010203);
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(bitmap.ScanLine(2))[0], 0xABCDEFu);
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(bitmap.ScanLine(0))[3], 0x010203u);

    // Resizing makes a bitmap of the surface's own; the attached one stays.
    surface.SetSize(5, 5);
    EXPECT_FALSE(surface.Attached);
    ASSERT_NE(surface.Bitmap, nullptr);
    EXPECT_NE(surface.Bitmap, &bitmap);
    EXPECT_EQ(surface.Bitmap->Width(), 5);
    surface.SetPixel(4, 4, 7);
    EXPECT_EQ(surface.Bitmap->Pixels32FromBottom(4)[4], 7u);
    EXPECT_EQ(bitmap.Width(), 4);
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(bitmap.ScanLine(2))[0], 0xABCDEFu);
    surface.SetSize(2, 6);
    EXPECT_EQ(surface.Bitmap->Height(), 6);
}

TEST(TImg32, OnlyThirtyTwoBitBitmapsAttach)
{
    vcl::TBitmap own(2, 2, vcl::TPixelFormat::pf32bit);
    TImg32 surface(true);
    surface.AttachBitmap(own);
    vcl::TBitmap rgb24(3, 3, vcl::TPixelFormat::pf24bit);
    try {
        surface.AttachBitmap(rgb24);
        ADD_FAILURE() << "a 24-bit bitmap was attached";
    } catch (const EOrvetica& e) {
        EXPECT_STREQ(e.what(), "BMP not 32 bit");
    }
    EXPECT_EQ(surface.Bitmap, &own);
    EXPECT_EQ(surface.Width, 2);
}

} // namespace
} // namespace ov
