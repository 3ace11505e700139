#include "platform/FolderListing.h"

#include "core/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace ov::platform {
namespace {

using test::TTempFolder;

class FolderListingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : {"a.fit", "B.FIT", ".hidden.fit", "c.fits", "noext", "img1.fit", "img12.fit"})
            folder_.Write(name, "x");
        std::filesystem::create_directory(folder_ / "sub.fit");
        std::filesystem::create_symlink(folder_ / "a.fit", folder_ / "link.fit");
        std::filesystem::create_directory_symlink(folder_ / "sub.fit", folder_ / "dirlink.fit");
        std::filesystem::create_symlink(folder_ / "gone", folder_ / "broken.fit");
    }

    std::vector<std::string> Sorted(const std::string& mask, bool namesOnly = true)
    {
        std::vector<std::string> list{"left over"};
        ListFolderFiles(folder_.Path(), mask, list, namesOnly);
        std::sort(list.begin(), list.end());
        return list;
    }

    TTempFolder folder_;
};

TEST_F(FolderListingTest, FilesMatchingTheMaskWithoutFolders)
{
    using L = std::vector<std::string>;
    EXPECT_EQ(Sorted("*.fit"), (L{".hidden.fit", "B.FIT", "a.fit", "img1.fit", "img12.fit", "link.fit"}));
    EXPECT_EQ(Sorted("*.*"),
              (L{".hidden.fit", "B.FIT", "a.fit", "c.fits", "img1.fit", "img12.fit", "link.fit", "noext"}));
    EXPECT_EQ(Sorted("img?.*"), (L{"img1.fit"}));
    EXPECT_EQ(Sorted("*.xyz"), L{});
}

TEST_F(FolderListingTest, FullNamesGetTheSeparator)
{
    std::vector<std::string> list;
    ListFolderFiles(folder_.Path(), "a.*", list, false);
    EXPECT_EQ(list, (std::vector<std::string>{folder_.Path() + "/a.fit"}));
    ListFolderFiles(folder_.Path() + "/", "a.*", list, false);
    EXPECT_EQ(list, (std::vector<std::string>{folder_.Path() + "/a.fit"}));
}

TEST_F(FolderListingTest, EmptyOrMissingFolderGivesAnEmptyList)
{
    std::vector<std::string> list{"left over"};
    ListFolderFiles("", "*.*", list, true);
    EXPECT_TRUE(list.empty());
    list = {"left over"};
    ListFolderFiles(folder_ / "missing", "*.*", list, true);
    EXPECT_TRUE(list.empty());
}

TEST_F(FolderListingTest, FindFolderFileIgnoresCase)
{
    EXPECT_EQ(FindFolderFile(folder_.Path(), "b.fit"), folder_.Path() + "/B.FIT");
    EXPECT_EQ(FindFolderFile(folder_.Path() + "/", "NOEXT"), folder_.Path() + "/noext");
    EXPECT_EQ(FindFolderFile(folder_.Path(), "a.fit"), folder_.Path() + "/a.fit");
    // The exact spelling wins over another one.
    folder_.Write("A.fit", "y");
    EXPECT_EQ(FindFolderFile(folder_.Path(), "A.fit"), folder_.Path() + "/A.fit");
    EXPECT_EQ(FindFolderFile(folder_.Path(), "a.FIT"), folder_.Path() + "/A.fit");
    // Folders are not files; no such name; an empty folder name.
    EXPECT_EQ(FindFolderFile(folder_.Path(), "SUB.fit"), "");
    EXPECT_EQ(FindFolderFile(folder_.Path(), "a.fi"), "");
    EXPECT_EQ(FindFolderFile("", "a.fit"), "");
}

TEST_F(FolderListingTest, FindFolderFileStaysInsideTheFolder)
{
    std::filesystem::create_directory(folder_ / "sub.fit/inner");
    folder_.Write("sub.fit/inner/deep.fit", "x");
    for (const char* name : {"", ".", "..", "sub.fit/inner/deep.fit", "../a.fit", "*.fit", "?.fit", "a.*"})
        EXPECT_EQ(FindFolderFile(folder_.Path(), name), "") << name;
}

} // namespace
} // namespace ov::platform
