#include "app/browser/BrowserFiles.h"

#include "core/app/browser/GreyFitsFile.h"
#include "core/platform/TempFolder.h"
#include "platform/Clock.h"
#include "ui/ListClicks.h"
#include "ui/ListHelpers.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace ov::test::browser_files {

std::vector<std::string> ListedNames(const TBrowserFileList& files)
{
    std::vector<std::string> names;
    for (const auto& f : files)
        names.push_back(f->Name);
    return names;
}

std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

constexpr const char* kFitsMask = "*.fit*;*.fts;*.fz";

TEST(BrowserListing, FitsMaskListsEachFileOnceAndLeavesOutHiddenFilesAndFolders)
{
    platform::test::TTempFolder dir;
    for (const char* name :
         {"a.fits.fz", "b.fit", "m31.fz", "C.FITS.FZ", ".hidden.fit", "notes.txt", "d.fts"})
        dir.Write(name, "x");
    std::filesystem::create_directory(dir / "folder.fit");
    EXPECT_EQ(Sorted(ListedNames(ListBrowserFiles(dir.Path(), kFitsMask))),
              (std::vector<std::string>{"C.FITS.FZ", "a.fits.fz", "b.fit", "d.fts", "m31.fz"}));
    // The parts are listed in their order: every FITS name before the .fz ones.
    const auto names = ListedNames(ListBrowserFiles(dir.Path(), kFitsMask));
    EXPECT_EQ(names.back(), "m31.fz");
    EXPECT_TRUE(ListBrowserFiles(dir / "missing", "*.*").empty());
}

TEST(BrowserListing, StopsAtTenThousandFiles)
{
    platform::test::TTempFolder dir;
    for (int32_t i = 0; i < 12000; ++i)
        close(open((dir / ("f" + std::to_string(i) + ".fit")).c_str(), O_CREAT | O_WRONLY, 0600));
    EXPECT_EQ(ListBrowserFiles(dir.Path(), kFitsMask).size(), 10000u);
}

TEST(BrowserListing, SizesAboveTwoGigabytesStayPositive)
{
    platform::test::TTempFolder dir;
    const std::string big = dir / "big.fit";
    close(open(big.c_str(), O_CREAT | O_WRONLY, 0600));
    ASSERT_EQ(truncate(big.c_str(), int64_t{3} << 30), 0);
    const auto files = ListBrowserFiles(dir.Path(), "*.*");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0]->Size, int64_t{3} << 30);
    EXPECT_TRUE(FileListColumnText(files[0].get(), 100, 1000).ends_with("3145 M "));
}

TEST(BrowserListing, ListsAgainOnlyWhenFolderOrMaskChanged)
{
    platform::test::TTempFolder dir;
    dir.Write("a.fit");
    TBrowserFiles files;
    EXPECT_TRUE(files.Refresh(dir.Path(), "*.*"));
    files.SetMarked(0, true);
    dir.Write("b.fit");
    EXPECT_FALSE(files.Refresh(dir.Path(), "*.*"));
    EXPECT_EQ(files.Count(), 1);
    EXPECT_TRUE(files.IsMarked(0));
    files.ForgetListing();
    EXPECT_TRUE(files.Refresh(dir.Path(), "*.*"));
    EXPECT_EQ(files.Count(), 2);
    EXPECT_EQ(files.MarkedCount(), 0);
    EXPECT_EQ(files.FilePath(-1), "");
    EXPECT_EQ(files.FilePath(0).substr(0, dir.Path().size() + 1), dir.Path() + "/");
}

TEST(BrowserSorting, OrdersAndTieBreaks)
{
    struct TFile
    {
        const char* Name;
        double Time;
        int64_t Size;
    };
    const TFile files[] = {{"b.FIT", 3, 100}, {"a.fts", 1, 100}, {"C.fit", 2, 50}, {"d.fts", 4, 200}};
    struct TCase
    {
        int32_t Order;
        std::vector<std::string> Expected;
    };
    const TCase cases[] = {
        {1, {"a.fts", "b.FIT", "C.fit", "d.fts"}}, {2, {"d.fts", "C.fit", "b.FIT", "a.fts"}},
        {3, {"b.FIT", "C.fit", "a.fts", "d.fts"}}, {4, {"a.fts", "d.fts", "b.FIT", "C.fit"}},
        {5, {"a.fts", "C.fit", "b.FIT", "d.fts"}}, {6, {"d.fts", "b.FIT", "C.fit", "a.fts"}},
        {7, {"C.fit", "a.fts", "b.FIT", "d.fts"}}, {8, {"d.fts", "a.fts", "b.FIT", "C.fit"}},
    };
    for (const TCase& c : cases) {
        TBrowserFileList list;
        for (const TFile& f : files) {
            auto file = std::make_unique<TBrowserFile>();
            file->Name = f.Name;
            file->Time = f.Time;
            file->Size = f.Size;
            list.push_back(std::move(file));
        }
        SortBrowserFiles(list, c.Order);
        EXPECT_EQ(ListedNames(list), c.Expected) << "order " << c.Order;
    }
}

class BrowserMarks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::SetClock(&clock_);
        ResetListClickTime();
        for (int32_t i = 0; i < 10; ++i) {
            auto file = std::make_unique<TBrowserFile>();
            file->Name = "img_" + std::to_string(i) + ".fit";
            files_.Files.push_back(std::move(file));
        }
    }
    void TearDown() override { platform::SetClock(nullptr); }

    platform::TManualClock clock_{100000};
    TBrowserFiles files_;
};

TEST_F(BrowserMarks, RightDoubleClickMarksAllThenClearsAll)
{
    files_.RightClick(3, 51);
    clock_.AdvanceMs(200);
    files_.RightClick(3, 51);
    EXPECT_EQ(files_.MarkedCount(), 10);
    clock_.AdvanceMs(1000);
    files_.RightClick(3, 51);
    clock_.AdvanceMs(200);
    files_.RightClick(3, 51);
    EXPECT_EQ(files_.MarkedCount(), 0);
    // Half a second apart the clicks are two toggles.
    clock_.AdvanceMs(1000);
    files_.RightClick(3, 51);
    EXPECT_TRUE(files_.IsMarked(3));
    clock_.AdvanceMs(500);
    files_.RightClick(3, 51);
    EXPECT_EQ(files_.MarkedCount(), 0);
}

TEST_F(BrowserMarks, ShiftClickMarksFromTheAnchorAndAfterLeavingOnlyItself)
{
    files_.LastClicked = 2;
    files_.ShiftClick(5);
    EXPECT_EQ(files_.MarkedPaths().size(), 4u);
    EXPECT_EQ(files_.LastClicked, 5);
    files_.MarkAll(false);
    files_.LastClicked = -1; // the list or the grid was left
    files_.ShiftClick(7);
    EXPECT_EQ(files_.MarkedCount(), 1);
    EXPECT_TRUE(files_.IsMarked(7));
    EXPECT_EQ(files_.NextMarked(0, 1), 7);
    EXPECT_EQ(files_.NextMarked(7, 1), -1);
    EXPECT_EQ(files_.NextMarked(9, -1), 7);
    EXPECT_EQ(files_.SelectionInfo(), "1 / 10");
}

TEST(BrowserSeries, DoubleClickWithCtrlMarksTheSeriesOnly)
{
    TBrowserFiles files;
    auto add = [&files](const std::string& name) {
        auto file = std::make_unique<TBrowserFile>();
        file->Name = name;
        files.Files.push_back(std::move(file));
    };
    add("dark_0001.fit");
    for (int32_t i = 1; i <= 50; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "img_%04d.fit", i);
        add(name);
    }
    add("flat.fit");
    files.SetMarked(0, true);
    files.MarkSeries(1);
    EXPECT_EQ(files.MarkedCount(), 50);
    EXPECT_FALSE(files.IsMarked(0));
    files.MarkSeries(51);
    EXPECT_EQ(files.MarkedCount(), 0);
}

} // namespace ov::test::browser_files
