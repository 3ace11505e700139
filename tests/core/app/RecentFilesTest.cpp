/*
 * Tests the recent files list: adding moves a path to the top, sixteen entries are kept, and the
 * list is saved and loaded as text lines that start with "File=". The file tests work in a
 * temporary folder and compare the captions in order, newest first. Glyphs are stored as text with
 * one character per colour channel, which keeps only multiples of 8, so loaded colours are
 * compared after the low three bits are masked off.
 */
#include "app/dialogs/uRecent.h"

#include "core/platform/TempFolder.h"
#include "platform/TextFileUTF8.h"
#include "vcl/BitmapDraw.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

using platform::test::TTempFolder;

std::vector<std::string> Captions(const TRecentFilesManager& manager)
{
    std::vector<std::string> captions;
    for (const auto& entry : manager.Entries())
        captions.push_back(entry.Caption);
    return captions;
}

// A fixed pattern for each seed, so a failure repeats and two glyphs can be told apart. The
// arithmetic is unsigned and may wrap; the mask keeps 24 bits of colour.
vcl::TBitmap Picture(uint32_t seed)
{
    vcl::TBitmap bitmap(16, 16, vcl::TPixelFormat::pf32bit);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            vcl::SetBitmapColor(bitmap, x, y,
                                (seed * 2654435761u + static_cast<uint32_t>(y * 16 + x) * 40503u) & 0xFFFFFF);
    return bitmap;
}

TEST(RecentFilesTest, AddingMovesAListedPathUpAndDropsTheSeventeenth)
{
    TRecentFilesManager manager;
    int changes = 0;
    manager.OnChanged = [&] { ++changes; };
    EXPECT_FALSE(manager.Enabled);
    // The seventeenth path pushes out the oldest, so 17 stands in front and 2 at the end.
    for (int i = 1; i <= 17; ++i)
        manager.AddFile("/img/" + std::to_string(i) + ".fit", {}, nullptr);
    EXPECT_TRUE(manager.Enabled);
    EXPECT_EQ(changes, 17);
    ASSERT_EQ(manager.Entries().size(), 16u);
    EXPECT_EQ(manager.Entries().front().Caption, "/img/17.fit");
    EXPECT_EQ(manager.Entries().back().Caption, "/img/2.fit");

    manager.AddFile("/img/5.fit", {}, nullptr);
    EXPECT_EQ(manager.Entries().front().Caption, "/img/5.fit");
    EXPECT_EQ(manager.Entries().size(), 16u);
    // Linux names differ by letter case: a second entry, not a move.
    manager.AddFile("/img/5.FIT", {}, nullptr);
    EXPECT_EQ(Captions(manager)[0], "/img/5.FIT");
    EXPECT_EQ(Captions(manager)[1], "/img/5.fit");
}

TEST(RecentFilesTest, GlyphsRoundTripToMultiplesOfEight)
{
    TTempFolder temp;
    const std::string folder = temp.Path() + "/";
    TRecentFilesManager manager;
    const vcl::TBitmap a = Picture(1), b = Picture(2);
    // Added in the reverse of the expected order, since each new path goes to the front: the list
    // ends up as m, a, b.
    manager.AddFile("/data/b.fit", {}, &b);
    manager.AddFile("/data/a.fit", {}, &a);
    manager.AddFile("/masks/m.msk", {}, nullptr);
    manager.SaveToFile(folder, RecentFilesFileName);
    EXPECT_FALSE(manager.Modified);

    TRecentFilesManager loaded;
    loaded.LoadFromFile(folder, RecentFilesFileName);
    EXPECT_FALSE(loaded.Modified);
    EXPECT_TRUE(loaded.Enabled);
    EXPECT_EQ(Captions(loaded), (std::vector<std::string>{"/masks/m.msk", "/data/a.fit", "/data/b.fit"}));
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            // Each channel loses its low three bits in the file, for example 0xFF comes back as
            // 0xF8.
            EXPECT_EQ(vcl::GetBitmapColor(loaded.Entries()[1].Glyph, x, y),
                      vcl::GetBitmapColor(a, x, y) & 0xF8F8F8);
            // The entry added without a picture loads with a black glyph.
            EXPECT_EQ(vcl::GetBitmapColor(loaded.Entries()[0].Glyph, x, y), 0u);
        }
    // Comparing the text forms does without the mask, because both sides are cut to multiples of 8
    // in the same way.
    EXPECT_EQ(IconToText(loaded.Entries()[2].Glyph), IconToText(b));
}

TEST(RecentFilesTest, LoadingKeepsTheFirstSixteenLinesInOrderAndSkipsMalformedOnes)
{
    TTempFolder temp;
    // The first three lines give no entry: no key, a key in lower case, and an empty path.
    std::string text = "garbage\nfile=/lower/case.fit\nFile=\nFile=*noglyph\n";
    for (int i = 1; i <= 20; ++i)
        text += "File=/f/" + std::to_string(i) + ".fit\n";
    temp.Write("list.ini", text);
    TRecentFilesManager manager;
    manager.LoadFromFile(temp.Path() + "/", "list.ini");
    // A star at the very start does not split off a glyph, so the line stays whole as a caption.
    // It takes one of the sixteen places, which leaves room for only 15 of the 20 files.
    std::vector<std::string> expected = {"*noglyph"};
    for (int i = 1; i <= 15; ++i)
        expected.push_back("/f/" + std::to_string(i) + ".fit");
    EXPECT_EQ(Captions(manager), expected);
    EXPECT_FALSE(manager.Modified);
}

TEST(RecentFilesTest, ADuplicateTakesTheUpperPlaceAndTheLowerGlyph)
{
    TTempFolder temp;
    // 768 is 16 x 16 pixels with three channels each. A character stands for its distance from '0'
    // times 8, so '4' is 4 x 8 = 0x20 and 'O' is 31 x 8 = 0xF8; the colour below therefore shows
    // that the lower line's glyph was taken.
    const std::string upper(768, 'O'), lower(768, '4');
    temp.Write("list.ini", "File=/x.fit*" + upper + "\nFile=/y.fit\nFile=/x.fit*" + lower + "\n");
    TRecentFilesManager manager;
    manager.LoadFromFile(temp.Path() + "/", "list.ini");
    EXPECT_EQ(Captions(manager), (std::vector<std::string>{"/x.fit", "/y.fit"}));
    EXPECT_EQ(vcl::GetBitmapColor(manager.Entries()[0].Glyph, 3, 3), 0x202020u);
}

TEST(RecentFilesTest, UnchangedListsAreNotRewrittenAndMissingFilesGiveAnEmptyList)
{
    TTempFolder temp;
    const std::string folder = temp.Path() + "/";
    TRecentFilesManager manager;
    manager.LoadFromFile(folder, "missing.ini");
    EXPECT_TRUE(manager.Entries().empty());
    EXPECT_FALSE(manager.Enabled);
    temp.Write("list.ini", "File=/a.fit\n");
    // Loading does not mark the list as modified, so the save after it leaves the bytes as they
    // were.
    manager.LoadFromFile(folder, "list.ini");
    manager.SaveToFile(folder, "list.ini");
    EXPECT_EQ(platform::test::ReadBytes(temp / "list.ini"), "File=/a.fit\n");
}

TEST(RecentFilesTest, ShortOrStrangeGlyphTexts)
{
    vcl::TBitmap glyph(16, 16, vcl::TPixelFormat::pf24bit);
    // Set to white first, so the black found below shows that a text one character short clears
    // the glyph and does not leave it untouched.
    vcl::SetBitmapColor(glyph, 0, 0, 0xFFFFFF);
    TextToIcon(std::string(767, 'O'), glyph);
    EXPECT_EQ(vcl::GetBitmapColor(glyph, 0, 0), 0u);
    std::string text(768, '0');
    text[0] = '~'; // beyond "O"
    text[1] = ' '; // below "0"
    TextToIcon(text, glyph);
    // Characters out of range are clamped: '~' counts as 31 and gives 0xF8 in the top byte, the
    // blank counts as 0.
    EXPECT_EQ(vcl::GetBitmapColor(glyph, 0, 0), 0xF80000u);
    EXPECT_TRUE(IconToText(vcl::TBitmap()).empty());
}

} // namespace
} // namespace ov
