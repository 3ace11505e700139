#include "app/browser/BrowserLayout.h"

#include "ui/ListHelpers.h"
#include "vcl/KeyCodes.h"

#include <gtest/gtest.h>

namespace ov::test::browser_layout {

TEST(BrowserTexts, SizesAndDateColumnForms)
{
    struct TSize
    {
        int64_t Bytes;
        const char* Text;
    };
    for (const TSize& s :
         {TSize{1023, "0 k "}, TSize{1024000, "1.0 M "}, TSize{10239999, "9.9 M "}, TSize{10240000, "10 M "}})
        EXPECT_EQ(FormatFileSizeK(s.Bytes / 1024), s.Text) << s.Bytes;
    TFileItem item;
    item.Time = 45000.5; // 2023-03-15 12:00
    item.Size = 2048;
    EXPECT_EQ(FileListColumnText(&item, 600, 1000), " 2023 03 15   12:00:00     2 k ");
    EXPECT_EQ(FileListColumnText(&item, 800, 1000), " 2023 03 15  12:00    2 k ");
    EXPECT_EQ(FileListColumnText(&item, 820, 1000), " 03 15 12:00   ");
}

TEST(BrowserLayout, ColumnSplitterAndNarrowPanel)
{
    EXPECT_EQ(ClampDateColumn(100, 1000), 300);
    EXPECT_EQ(ClampDateColumn(950, 1000), 885);
    EXPECT_EQ(ClampDateColumn(500, 1000), 500);
    EXPECT_TRUE(NearDateColumn(504, 500));
    EXPECT_FALSE(NearDateColumn(505, 500));
    EXPECT_DOUBLE_EQ(DraggedSplit(150, 100, 0.5), 0.55);
    EXPECT_DOUBLE_EQ(DraggedSplit(900, 100, 0.65), 0.8);
    EXPECT_DOUBLE_EQ(DraggedSplit(-400, 100, 0.65), 0.3);
    EXPECT_EQ(FileListHeight(0.65, 600, 8, 192), 260);
    const TNarrowPanel n = NarrowPanel(300, 100, 1.25);
    EXPECT_EQ(n.PanelLoss, 90);
    EXPECT_EQ(n.ListLoss, 79); // 90 - Round(11.25)
    EXPECT_EQ(n.ComboLoss, 42);
    EXPECT_EQ(n.OpenLoss, 21);
}

TEST(BrowserGrid, PagesOfFiftyFilesInFourByFour)
{
    TThumbGrid grid;
    grid.FileCount = 50;
    std::vector<int32_t> firsts;
    for (int32_t i = 0; i < 4; ++i) {
        grid.CursorKey(vcl::VK_NEXT);
        firsts.push_back(grid.First);
    }
    for (int32_t i = 0; i < 4; ++i) {
        grid.CursorKey(vcl::VK_PRIOR);
        firsts.push_back(grid.First);
    }
    EXPECT_EQ(firsts, (std::vector<int32_t>{16, 32, 48, 48, 32, 16, 0, 0}));
    EXPECT_EQ(grid.CellWidth(403), 99);
    EXPECT_EQ(grid.CellToIndex(1, 2), 9);
}

TEST(BrowserGrid, ArrowsWrapIntoRowsAndPages)
{
    TThumbGrid grid;
    grid.FileCount = 50;
    grid.CursorCol = 3;
    grid.CursorRow = 3;
    grid.CursorKey(vcl::VK_RIGHT); // last cell: next page, first cell
    EXPECT_EQ(grid.First, 16);
    EXPECT_EQ(grid.CursorIndex(), 16);
    grid.CursorKey(vcl::VK_LEFT); // first cell: previous page, last cell
    EXPECT_EQ(grid.First, 0);
    EXPECT_EQ(grid.CursorIndex(), 15);
    grid.CursorCol = 3;
    grid.CursorRow = 0;
    grid.CursorKey(vcl::VK_NUMPAD0 + 6); // last column: next row
    EXPECT_EQ(grid.CursorIndex(), 4);
    grid.CursorRow = 3;
    grid.CursorKey(vcl::VK_DOWN); // last row, files follow: one row on
    EXPECT_EQ(grid.First, 4);
    grid.CursorRow = 0;
    grid.CursorKey(vcl::VK_UP);
    EXPECT_EQ(grid.First, 0);
    grid.Wheel(-100);
    EXPECT_EQ(grid.First, 48);
    grid.ShowIndex(37);
    EXPECT_EQ(grid.First, 32);
    EXPECT_EQ(grid.CursorIndex(), 37);
    EXPECT_FALSE(grid.CursorKey(vcl::VK_RETURN));
}

TEST(BrowserGrid, CellColoursNamesAndThumbnailPlace)
{
    struct TCase
    {
        bool Cursor, Focused, Marked;
        vcl::TColor Back, Text;
    };
    const TCase cases[] = {
        {false, false, false, 0x202020, 0xC0C0C0}, {true, true, false, 0x643838, 0xD0D0D0},
        {true, false, false, 0x543C28, 0xD0D0D0},  {false, false, true, 0x206060, 0xD0E0FF},
        {true, true, true, 0x647878, 0xF0FFFF},
    };
    for (const TCase& c : cases) {
        const TThumbCellColors colors = ThumbCellColors(c.Cursor, c.Focused, c.Marked);
        EXPECT_EQ(colors.Background, c.Back);
        EXPECT_EQ(colors.Text, c.Text);
    }
    const auto sevenPixels = [](const std::string& s) { return static_cast<int32_t>(s.size()) * 7; };
    EXPECT_EQ(ThumbCellName("m42.fits.fz", 120, sevenPixels), "m42");
    // 30 characters of 210 pixels in a cell with 77 pixels of room: 11.
    EXPECT_EQ(ThumbCellName("abcdefghijklmnopqrstuvwxyz.png", 100, sevenPixels).size(), 11u);
    const TPoint p = ThumbNamePosition({0, 0, 100, 100}, 40, 13);
    EXPECT_EQ(p.x, 30);
    EXPECT_EQ(p.y, 86);
    const TRect r = ThumbImageRect({0, 0, 200, 200}, 400, 200, 1.0);
    EXPECT_EQ(r.Left, 10);
    EXPECT_EQ(r.Right, 190);
    EXPECT_EQ(r.Top, 53);
    EXPECT_EQ(r.Bottom, 143);
    EXPECT_EQ(ThumbImageRect({0, 0, 20, 20}, 400, 200, 1.0).Right, 0);
}

} // namespace ov::test::browser_layout
