/*
 * Checks listing a folder by mask and finding a file or a nested path in it without regard to
 * case. A fixture fills a temporary folder with files, a subfolder and links, and the tests
 * compare whole result lists or paths with it. The finders return the spelling found on disk and
 * give an empty string for no answer. Names that could lead out of the folder or act as a pattern
 * must give no answer either.
 */
#include "platform/FolderListing.h"

#include "core/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace ov::platform {
namespace {

using test::TTempFolder;

// Each test gets a fresh folder, so files it adds do not show up in the others.
class FolderListingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : {"a.fit", "B.FIT", ".hidden.fit", "c.fits", "noext", "img1.fit", "img12.fit"})
            folder_.Write(name, "x");
        // The subfolder and the links carry the .fit extension, so the mask alone cannot leave
        // them out. Of the links, link.fit is listed because it leads to a file, while dirlink.fit
        // leads to a folder and broken.fit to nothing.
        std::filesystem::create_directory(folder_ / "sub.fit");
        std::filesystem::create_symlink(folder_ / "a.fit", folder_ / "link.fit");
        std::filesystem::create_directory_symlink(folder_ / "sub.fit", folder_ / "dirlink.fit");
        std::filesystem::create_symlink(folder_ / "gone", folder_ / "broken.fit");
    }

    std::vector<std::string> Sorted(const std::string& mask, bool namesOnly = true)
    {
        // The old entry must vanish: the listing replaces the contents of the list, it does not
        // append.
        std::vector<std::string> list{"left over"};
        ListFolderFiles(folder_.Path(), mask, list, namesOnly);
        // A folder is read in no fixed order. Sorting by byte value puts ".hidden.fit" before
        // "B.FIT" and capitals before small letters, as the expected lists do.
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
    // A separator already at the end is not doubled, so both forms give the same name.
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
    // No file is spelled "a.FIT", and both "A.fit" and "a.fit" match without case. The expected
    // answer is the one that sorts first by byte value.
    EXPECT_EQ(FindFolderFile(folder_.Path(), "a.FIT"), folder_.Path() + "/A.fit");
    // Folders are not files; no such name; an empty folder name.
    EXPECT_EQ(FindFolderFile(folder_.Path(), "SUB.fit"), "");
    EXPECT_EQ(FindFolderFile(folder_.Path(), "a.fi"), "");
    EXPECT_EQ(FindFolderFile("", "a.fit"), "");
}

TEST_F(FolderListingTest, FindFolderFileStaysInsideTheFolder)
{
    std::filesystem::create_directory(folder_ / "sub.fit/inner");
    // This file really exists, so the path to it below is refused for its separators and not
    // because nothing is there. The masks would likewise match files if they were taken as
    // patterns.
    folder_.Write("sub.fit/inner/deep.fit", "x");
    for (const char* name : {"", ".", "..", "sub.fit/inner/deep.fit", "../a.fit", "*.fit", "?.fit", "a.*"})
        EXPECT_EQ(FindFolderFile(folder_.Path(), name), "") << name;
}

TEST_F(FolderListingTest, FindFolderSubPathResolvesEachPartWithoutCase)
{
    std::filesystem::create_directory(folder_ / "U4B");
    folder_.Write("U4B/Z001", "x");
    folder_.Write("U4B/z002", "x");
    std::filesystem::create_directory(folder_ / "U4B/z003");
    const std::string base = folder_.Path();
    // Both parts are corrected on the way: "u4b" becomes "U4B" and "z001" becomes "Z001".
    EXPECT_EQ(FindFolderSubPath(base, "u4b/z001"), base + "/U4B/Z001");
    EXPECT_EQ(FindFolderSubPath(base + "/", "U4B/Z002"), base + "/U4B/z002");
    EXPECT_EQ(FindFolderSubPath(base, "b.fit"), base + "/B.FIT");
    // A trailing "/" asks for a folder; without it a folder is no answer.
    EXPECT_EQ(FindFolderSubPath(base, "u4b/"), base + "/U4B");
    EXPECT_EQ(FindFolderSubPath(base, "u4b"), "");
    EXPECT_EQ(FindFolderSubPath(base, "u4b/z003"), "");
    EXPECT_EQ(FindFolderSubPath(base, "u4b/z003/"), base + "/U4B/z003");
    // A linked folder counts as the folder it points to.
    EXPECT_EQ(FindFolderSubPath(base, "DIRLINK.FIT/"), base + "/dirlink.fit");
}

TEST_F(FolderListingTest, FindFolderSubPathStaysInsideTheFolder)
{
    std::filesystem::create_directory(folder_ / "U4B");
    folder_.Write("U4B/z001", "x");
    // Several of these would reach a real file if the system resolved them, such as
    // "u4b/../a.fit". Empty parts, dots and wildcards are refused, and "u4b/z001/" asks for a
    // folder where there is a file.
    for (const char* sub : {"", "/", "u4b//z001", "/u4b/z001", "u4b/../a.fit", "./a.fit", "u4b/./z001",
                            "*/z001", "u4b/z00?", "u4b/z001/", "..", "../"})
        EXPECT_EQ(FindFolderSubPath(folder_.Path(), sub), "") << sub;
    EXPECT_EQ(FindFolderSubPath("", "a.fit"), "");
}

} // namespace
} // namespace ov::platform
