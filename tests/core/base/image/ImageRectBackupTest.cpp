// The kept rectangle of the document image: a local undo that swaps the kept
// pixels with the image's, so that restoring twice redoes the edit.

#include "base/image/TAImage.h"

#include "core/base/image/ImageOpsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>

namespace ov {
namespace {

using test::PaintPlane;

constexpr int64_t kSlack = 100000;

void Paint(TAImage& image, int32_t w, int32_t h, bool color)
{
    image.Resize(w, h, color);
    PaintPlane(*image.Main, [](int32_t x, int32_t y) { return x + 100 * y; });
    if (color) {
        PaintPlane(*image.Red, [](int32_t x, int32_t y) { return -(x + 100 * y); });
        PaintPlane(*image.Blue, [](int32_t x, int32_t y) { return 0.5 + x + 100 * y; });
    }
}

// Paints every pixel of every plane within X1..X2 x Y1..Y2 (clipped) with V.
void Edit(TAImage& image, int32_t x1, int32_t x2, int32_t y1, int32_t y2, float v)
{
    for (int32_t y = y1; y <= y2; ++y)
        for (int32_t x = x1; x <= x2; ++x)
            image.SetPixelAll(x, y, v);
}

TEST(ImageRectBackup, RestoreUndoesAndRestoringAgainRedoes)
{
    for (bool color : {false, true}) {
        TAImage image;
        Paint(image, 12, 10, color);
        const auto original = image.CreateLike(true, true);

        image.BackupRect(5, 5, 2, 2, 1);
        EXPECT_EQ(image.BackupRectangle.X1, 1);
        EXPECT_EQ(image.BackupRectangle.X2, 6);
        EXPECT_EQ(image.BackupRectangle.Y1, 1);
        EXPECT_EQ(image.BackupRectangle.Y2, 6);
        EXPECT_EQ(static_cast<int64_t>(image.BackupValues.size()), 36 * (color ? 3 : 1) + kSlack);

        Edit(image, 2, 5, 2, 5, 999.0f);
        const auto edited = image.CreateLike(true, true);
        image.RestoreRect();
        EXPECT_TRUE(image.SameContent(*original)) << color;
        image.RestoreRect();
        EXPECT_TRUE(image.SameContent(*edited)) << color;
        image.RestoreRect();
        EXPECT_TRUE(image.SameContent(*original)) << color;
    }
}

TEST(ImageRectBackup, OnlyTheKeptRectangleComesBack)
{
    TAImage image;
    Paint(image, 12, 10, true);
    image.BackupRect(3, 2, 4, 3, 0);
    Edit(image, 0, 11, 0, 9, 7.0f);
    image.RestoreRect();
    for (int32_t y = 0; y < 10; ++y) {
        for (int32_t x = 0; x < 12; ++x) {
            const bool kept = x >= 3 && x <= 4 && y >= 2 && y <= 3;
            const TAImage::TRgb c = image.GetRGB(x, y);
            EXPECT_EQ(c.G, kept ? static_cast<float>(x + 100 * y) : 7.0f) << x << ", " << y;
            EXPECT_EQ(c.R, kept ? -static_cast<float>(x + 100 * y) : 7.0f) << x << ", " << y;
            EXPECT_EQ(c.B, kept ? 0.5f + x + 100 * y : 7.0f) << x << ", " << y;
        }
    }
}

TEST(ImageRectBackup, ValuesGrowWithSlackAndAreReused)
{
    TAImage image;
    Paint(image, 50, 40, false);
    image.BackupRect(0, 0, 9, 9, 0);
    EXPECT_EQ(static_cast<int64_t>(image.BackupValues.size()), 100 + kSlack);
    // Smaller, and larger within the slack: the values stay as they are.
    image.BackupRect(0, 0, 1, 1, 0);
    EXPECT_EQ(static_cast<int64_t>(image.BackupValues.size()), 100 + kSlack);
    image.BackupRect(0, 0, 49, 39, 0);
    EXPECT_EQ(static_cast<int64_t>(image.BackupValues.size()), 100 + kSlack);
    image.SetColor(true);
    image.BackupRect(0, 0, 49, 39, 0);
    EXPECT_EQ(static_cast<int64_t>(image.BackupValues.size()), 100 + kSlack);

    TAImage large;
    Paint(large, 400, 300, true);
    large.BackupRect(0, 0, 399, 299, 0);
    EXPECT_EQ(static_cast<int64_t>(large.BackupValues.size()), 3 * 400 * 300 + kSlack);
}

TEST(ImageRectBackup, PixelsOutsideTheImageAreNeitherKeptNorWritten)
{
    TAImage image;
    Paint(image, 10, 8, true);
    const auto original = image.CreateLike(true, true);
    // A rectangle over the corner: stored as asked, kept where it meets the image.
    image.BackupRect(-3, -2, 2, 1, 1);
    EXPECT_EQ(image.BackupRectangle.X1, -4);
    EXPECT_EQ(image.BackupRectangle.X2, 3);
    EXPECT_EQ(image.BackupRectangle.Y1, -3);
    EXPECT_EQ(image.BackupRectangle.Y2, 2);
    EXPECT_EQ(static_cast<int64_t>(image.BackupValues.size()), 4 * 3 * 3 + kSlack);
    Edit(image, 0, 3, 0, 2, -8.0f);
    image.RestoreRect();
    EXPECT_TRUE(image.SameContent(*original));

    // Far outside: nothing kept, so nothing of an earlier backup comes back.
    image.BackupRect(1, 1, 1, 1, 0);
    image.BackupRect(100, 100, 120, 130, 2);
    EXPECT_EQ(image.BackupRectangle.X1, 98);
    Edit(image, 1, 1, 1, 1, 5.0f);
    image.RestoreRect();
    EXPECT_EQ(image.Main->GetPixel(1, 1), 5.0f);
}

TEST(ImageRectBackup, ExtremeRectangleKeepsNoMoreThanTheImage)
{
    TAImage image;
    Paint(image, 30, 20, true);
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    image.BackupRect(kMax, kMax, kMin, kMin, kMax);
    EXPECT_EQ(image.BackupRectangle.X1, kMin);
    EXPECT_EQ(image.BackupRectangle.X2, kMax);
    EXPECT_EQ(image.BackupRectangle.Y1, kMin);
    EXPECT_EQ(image.BackupRectangle.Y2, kMax);
    EXPECT_EQ(static_cast<int64_t>(image.BackupValues.size()), 3 * 30 * 20 + kSlack);
    const auto original = image.CreateLike(true, true);
    image.Fill(1.0f);
    image.RestoreRect();
    EXPECT_TRUE(image.SameContent(*original));
}

TEST(ImageRectBackup, NothingKeptNothingRestored)
{
    TAImage image;
    Paint(image, 10, 8, false);
    const auto original = image.CreateLike(true, true);
    EXPECT_TRUE(image.BackupRectangle.IsEmpty());
    image.RestoreRect();
    EXPECT_TRUE(image.SameContent(*original));

    image.BackupRect(2, 2, 4, 4, 0);
    image.ClearRectBackup();
    EXPECT_TRUE(image.BackupRectangle.IsEmpty());
    EXPECT_TRUE(image.BackupValues.empty());
    Edit(image, 2, 4, 2, 4, 0.0f);
    const auto edited = image.CreateLike(true, true);
    image.RestoreRect();
    EXPECT_TRUE(image.SameContent(*edited));

    // Emptied values alone also stop it.
    image.BackupRect(2, 2, 4, 4, 0);
    image.BackupValues.clear();
    image.RestoreRect();
    EXPECT_TRUE(image.SameContent(*edited));
}

TEST(ImageRectBackup, ChangedColourStateOrSizeNeverMisplacesValues)
{
    // Kept from a mono image, restored into a colour one: three values per
    // pixel would be read from one per pixel.
    TAImage image;
    Paint(image, 10, 8, false);
    image.BackupRect(0, 0, 3, 3, 0);
    image.SetColor(true);
    const auto before = image.CreateLike(true, true);
    image.RestoreRect();
    EXPECT_TRUE(image.SameContent(*before));

    // Kept, then the image shrank: only pixels still inside are written, each
    // at its own position.
    TAImage shrunk;
    Paint(shrunk, 10, 8, false);
    shrunk.BackupRect(2, 2, 7, 6, 0);
    shrunk.CropMargins(0, 4, 0, 3); // 6 x 5; the block keeps the old values in new rows
    PaintPlane(*shrunk.Main, [](int32_t, int32_t) { return -1.0f; });
    shrunk.RestoreRect();
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_EQ(shrunk.Main->GetPixel(x, y), x >= 2 && y >= 2 ? x + 100.0f * y : -1.0f)
                << x << ", " << y;
    // The tail after the last pixel is untouched.
    EXPECT_EQ(shrunk.Main->Data[shrunk.Main->Count], 1.0f);
}

} // namespace
} // namespace ov
