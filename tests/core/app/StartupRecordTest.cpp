/*
 * Checks what the program remembers between runs and how it uses it: the stored window record, the
 * bounds derived from it and a file checksum. Bounds are clamped when the window closes, kept in
 * the record, and clamped again against the desktop at the next start, where they also place the
 * splash. A stored size of 9 x 9 stands for a maximized window, so the storing and the reading
 * side must agree on it.
 */
#include "app/startup/FileChecksum.h"
#include "app/startup/MainWindowBounds.h"
#include "app/startup/TRegyData.h"
#include "platform/RegIniFile.h"

#include "core/platform/TempFolder.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

using platform::TRegIniFile;
using platform::test::ReadBytes;
using platform::test::TTempFolder;

TEST(RegyDataTest, AbsentRecordGivesDefaultsAndSavingWritesAllSixValues)
{
    TTempFolder temp;
    TRegIniFile registry(temp / "reg.ini");
    TRegyData data;
    // A value other than the default shows that Load overwrites old contents even when the record
    // is absent.
    data.WindowX = 1;
    data.Load(registry);
    EXPECT_EQ(data.WindowX, 0);
    EXPECT_EQ(data.Language, "EN");
    EXPECT_FALSE(data.HasBounds());
    EXPECT_FALSE(data.Maximized());

    data = TRegyData{10, 20, 800, 600, "FR"};
    data.Save(registry, "/opt/orvetica/");
    ASSERT_TRUE(registry.UpdateFile());
    // The file is compared byte for byte, so the order of the keys and the CRLF line ends are part
    // of the format. LastPath comes from the argument of Save.
    EXPECT_EQ(ReadBytes(temp / "reg.ini"),
              "[Misc]\r\nWindowX=10\r\nWindowY=20\r\nWindowW=800\r\nWindowH=600\r\n"
              "Language=FR\r\nLastPath=/opt/orvetica/\r\n");
    TRegyData back;
    back.Load(TRegIniFile(temp / "reg.ini"));
    EXPECT_EQ(back.WindowW, 800);
    EXPECT_EQ(back.Language, "FR");
}

TEST(MainWindowBoundsTest, BoundsAtCloseAreClamped)
{
    struct TCase
    {
        int32_t left, top, width, height;
        bool maximized;
        TRegyData stored;
    };
    // Positions are kept within 0 to 9999, and sizes between 200 x 150 and the screen's 1920 x
    // 1080. A maximized window ignores its real bounds and stores 0, 0, 9, 9.
    const TCase cases[] = {
        {-50, 30, 100, 100, false, {0, 30, 200, 150}},
        {12000, 10000, 5000, 3000, false, {9999, 9999, 1920, 1080}},
        {100, 50, 1024, 768, false, {100, 50, 1024, 768}},
        {-8, -8, 1936, 1056, true, {0, 0, 9, 9}},
    };
    for (const TCase& c : cases) {
        TRegyData data;
        StoreMainWindowBounds(data, c.left, c.top, c.width, c.height, c.maximized, 1920, 1080);
        EXPECT_EQ(data.WindowX, c.stored.WindowX);
        EXPECT_EQ(data.WindowY, c.stored.WindowY);
        EXPECT_EQ(data.WindowW, c.stored.WindowW);
        EXPECT_EQ(data.WindowH, c.stored.WindowH);
    }
}

TEST(MainWindowBoundsTest, StartBoundsStayOnTheDesktop)
{
    const TRect desktop{0, 0, 1920, 1080};
    TStartBounds b = MainWindowStartBounds(TRegyData{5000, -40, 800, 600}, desktop);
    EXPECT_TRUE(b.HasBounds);
    // The left edge is pulled back from 5000 to 1620, so 300 pixels of the window stay within
    // reach on the desktop.
    EXPECT_EQ(b.Left, 1920 - 300);
    EXPECT_EQ(b.Top, 0);
    EXPECT_EQ(b.Width, 800);

    b = MainWindowStartBounds(TRegyData{0, 0, 9, 9}, desktop);
    EXPECT_TRUE(b.Maximized);
    EXPECT_FALSE(b.HasBounds);
    // Only exactly 9 x 9 means maximized. Other tiny sizes, even with just one side too small,
    // count as no stored bounds at all.
    for (const TRegyData& none : {TRegyData{0, 0, 9, 8}, TRegyData{0, 0, 0, 0}, TRegyData{0, 0, 800, 5}}) {
        b = MainWindowStartBounds(none, desktop);
        EXPECT_FALSE(b.HasBounds || b.Maximized);
    }

    const TRect restore = MaximizedRestoreRect(1920, 1080);
    EXPECT_EQ(restore.Left, 200);
    EXPECT_EQ(restore.Top, 100);
    EXPECT_EQ(restore.Right, 1850);
    EXPECT_EQ(restore.Bottom, 1030);
}

TEST(MainWindowBoundsTest, SplashGoesOverTheStoredWindowOrTheMonitorCentre)
{
    const TRect desktop{0, 0, 1920, 1080};
    // Halves are rounded down: 801 / 2 is 400 and 439 / 2 is 219, which puts the splash at x 281.
    const TPoint p = SplashOnSavedBounds(TRegyData{100, 100, 801, 600}, desktop, 439, 330, {1, 2});
    EXPECT_EQ(p.x, 100 + 400 - 219);
    EXPECT_EQ(p.y, 100 + 300 - 165);
    // Centring would give 1800 + 200 - 219 = 1781, which runs off the right side, so x is limited
    // to 1481.
    const TPoint edge = SplashOnSavedBounds(TRegyData{1800, 1000, 400, 300}, desktop, 439, 330, {1, 2});
    EXPECT_EQ(edge.x, 1920 - 439);
    EXPECT_EQ(edge.y, 1080 - 330);
    // A maximized record has no usable centre, so the position passed in last comes back
    // unchanged.
    const TPoint kept = SplashOnSavedBounds(TRegyData{0, 0, 9, 9}, desktop, 439, 330, {1, 2});
    EXPECT_EQ(kept.x, 1);
    EXPECT_EQ(kept.y, 2);

    // The centre is that of the first rectangle, the full 1080 height; the 1040 of the second one
    // would give y 355 and not 375.
    const TPoint centred = SplashOnMonitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 439, 330);
    EXPECT_EQ(centred.x, (1920 - 439) / 2);
    EXPECT_EQ(centred.y, (1080 - 330) / 2);
    // The splash is larger than this monitor and centring gives negative values, so it is held at
    // the second rectangle's top left corner, 0, 30.
    const TPoint small = SplashOnMonitor({0, 0, 400, 300}, {0, 30, 400, 300}, 439, 330);
    EXPECT_EQ(small.x, 0);
    EXPECT_EQ(small.y, 30);
}

TEST(FileChecksumTest, RunningSumsOverEveryBlock)
{
    TTempFolder temp;
    EXPECT_EQ(FileChecksum(temp.Write("ab", "ab")), 0x5C3B71);
    // 5000 bytes of 255 cross the 4096-byte block.
    EXPECT_EQ(FileChecksum(temp.Write("ff", std::string(5000, '\xFF'))), 0x3E4850F2);
    // A file that cannot be read, such as a missing one or a folder, yields 0 and no exception.
    EXPECT_EQ(FileChecksum(temp / "missing"), 0);
    EXPECT_EQ(FileChecksum(temp.Path()), 0);
}

} // namespace
} // namespace ov
