/*
 * Checks the browser's thumbnail cache, the sweep that fills it a few files at a time, and the
 * loading of real thumbnails. The cache and sweep tests pass in a counting loader and run on a
 * manual clock, so ages and time budgets follow from numbers set in the test and not from the
 * machine's speed. Ensure returns whether it made a thumbnail; with true as its second argument it
 * also looks for a change of the file. The last test calls Load directly on entries that name real
 * files.
 */
#include "app/browser/CachedBitmaps.h"

#include "app/browser/BrowserLayout.h"
#include "core/app/browser/GreyFitsFile.h"
#include "core/platform/TempFolder.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace ov::test::cached_bitmaps {

// A loader that costs CostMs on the clock and counts its calls.
struct TFakeThumbnails
{
    platform::TManualClock& Clock;
    uint32_t CostMs = 0;
    int32_t Loads = 0;

    TThumbnailLoader Loader()
    {
        // The lambda holds this, so the object must outlive the cache that is given the loader;
        // the tests declare it before the cache.
        return [this](TCachedBMP& entry) {
            ++Loads;
            Clock.AdvanceMs(CostMs);
            entry.Bitmap = std::make_unique<vcl::TBitmap>(4, 4, vcl::TPixelFormat::pf32bit);
            entry.HeaderText = "header of " + entry.FileName;
        };
    }
};

std::string CachePath(int32_t i)
{
    return "/nowhere/f" + std::to_string(i) + ".fit";
}

class CachedBitmapsClock : public ::testing::Test
{
protected:
    void SetUp() override { platform::SetClock(&clock_); }
    // Takes the manual clock out again before the fixture that owns it is destroyed.
    void TearDown() override { platform::SetClock(nullptr); }

    platform::TManualClock clock_{1000};
};

TEST_F(CachedBitmapsClock, HoldsAtMost101AndDropsTheLeastRecentlyDrawn)
{
    TFakeThumbnails fake{clock_};
    TCachedBitmaps cache(fake.Loader());
    for (int32_t i = 0; i <= 100; ++i) {
        clock_.AdvanceMs(1);
        EXPECT_TRUE(cache.Ensure(CachePath(i), false));
    }
    clock_.AdvanceMs(1000);
    // Drawing files 0 to 9 after the pause makes them the most recently used, though they were
    // loaded first.
    for (int32_t i = 0; i < 10; ++i)
        ASSERT_NE(cache.Bitmap(CachePath(i)), nullptr);
    // These 19 files push out the 19 longest unused, which are now 10 to 28; file 29 is the oldest
    // that stays.
    for (int32_t i = 101; i < 120; ++i) {
        clock_.AdvanceMs(1);
        cache.Ensure(CachePath(i), false);
    }
    EXPECT_EQ(cache.Items.size(), 101u);
    EXPECT_EQ(cache.Made, 120);
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_GE(cache.IndexOf(CachePath(i)), 0) << i;
    for (int32_t i = 10; i < 29; ++i)
        EXPECT_EQ(cache.IndexOf(CachePath(i)), -1) << i;
    EXPECT_GE(cache.IndexOf(CachePath(29)), 0);
    EXPECT_FALSE(cache.Ensure(CachePath(119), false));
    EXPECT_EQ(cache.HeaderText(CachePath(119)), "header of " + CachePath(119));
    EXPECT_EQ(cache.HeaderText("/nowhere/F119.fit"), "");
}

TEST_F(CachedBitmapsClock, RecheckRenewsAfterAChangeOfTimeOrSize)
{
    platform::test::TTempFolder dir;
    const std::string file = dir.Write("a.fit", "1234");
    TFakeThumbnails fake{clock_};
    TCachedBitmaps cache(fake.Loader());
    EXPECT_TRUE(cache.Ensure(file, false));
    EXPECT_FALSE(cache.Ensure(file, true));
    dir.Write("a.fit", "12345");
    EXPECT_FALSE(cache.Ensure(file, false));
    EXPECT_TRUE(cache.Ensure(file, true));
    // Same size, another time, however far from the last show.
    const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    EXPECT_TRUE(cache.Ensure(file, true));
    EXPECT_FALSE(cache.Ensure(file, true));
    // A file gone keeps its thumbnail.
    std::filesystem::remove(file);
    EXPECT_FALSE(cache.Ensure(file, true));
    EXPECT_EQ(cache.Items.size(), 1u);
    // One load at first, one for the new size and one for the new time.
    EXPECT_EQ(fake.Loads, 3);
}

TEST_F(CachedBitmapsClock, APageFillsOverSeveralPasses)
{
    TFakeThumbnails fake{clock_, 30};
    TCachedBitmaps cache(fake.Loader());
    TThumbGrid grid;
    grid.FileCount = 40;
    TThumbnailSweep sweep;
    std::vector<int32_t> made;
    auto pass = [&] {
        made.clear();
        sweep.Pass(grid, CachePath, cache, [&made](int32_t index) { made.push_back(index); });
    };
    pass();
    EXPECT_EQ(made, (std::vector<int32_t>{0, 1, 2})); // the third ends past 80 ms
    EXPECT_FALSE(sweep.Recheck);
    int32_t passes = 1;
    // At three files a pass the 17 take six passes: 3, 6, 9, 12, 15, 17. The bound of 20 ends the
    // loop if the sweep stalls.
    while (cache.Made < 17 && passes < 20) {
        pass();
        ++passes;
    }
    EXPECT_EQ(passes, 6);
    EXPECT_GE(cache.IndexOf(CachePath(16)), 0); // the file after the page too
    pass();
    pass();
    // The list is cleared at the start of each pass, so this looks at the last one; the count of
    // 17 below covers both.
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(cache.Made, 17);
}

TEST(CachedBMPLoad, ForeignFileGetsAFramedSquareAndFitsAThumbnailWithHeader)
{
    platform::test::TTempFolder dir;
    TCachedBMP foreign;
    foreign.FileName = dir.Write("notes.xyz", "these are notes, not an image\n");
    foreign.Load();
    ASSERT_NE(foreign.Bitmap, nullptr);
    EXPECT_EQ(foreign.Bitmap->Width(), 200);
    EXPECT_EQ(foreign.Bitmap->Height(), 200);
    // The mask drops the top byte. The frame's colour still shows at the fifth pixel of row 100,
    // while 20 pixels in from both edges the square is black.
    EXPECT_EQ(foreign.Bitmap->Pixels32FromBottom(0)[0] & 0xFFFFFF, 0xC01040u);
    EXPECT_EQ(foreign.Bitmap->Pixels32FromBottom(100)[4] & 0xFFFFFF, 0xC01040u);
    EXPECT_EQ(foreign.Bitmap->Pixels32FromBottom(20)[20] & 0xFFFFFF, 0u);
    EXPECT_EQ(foreign.HeaderText, "");

    TCachedBMP fits;
    fits.FileName = dir / "ramp.fit";
    ASSERT_TRUE(WriteGreyFits(fits.FileName, 64, 32, true));
    fits.Load();
    ASSERT_NE(fits.Bitmap, nullptr);
    EXPECT_LE(fits.Bitmap->Width(), 400);
    EXPECT_NE(fits.HeaderText.find("64 x 32"), std::string::npos) << fits.HeaderText;
    EXPECT_NE(fits.HeaderText.find("NAXIS1  ="), std::string::npos);
}

} // namespace ov::test::cached_bitmaps
