/*
 * Checks the lines of text that describe an image file and the small readers beside them: PNM
 * headers, dates in the first bytes and star list titles. The tests call FileInfoText with a path,
 * or with an empty path and a FITS header in memory, and compare the lines by position, since
 * their order is part of the result. Sample pictures come from the data folder, while broken and
 * borderline files are written to a temporary folder first. Lines put into the vector beforehand
 * show whether a format keeps or discards what the caller had.
 */
#include "imagefiles/FileInfo.h"

#include "base/fits/TFitsStrings.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "imagefiles/PictureLoaders.h"

#include "core/imagefiles/PictureTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov {
namespace {

using namespace picturetest;

// GoogleTest builds a new fixture for each test, so folder_ and the options start afresh. The
// options are global state, and without the reset a test could depend on what ran before it.
class FileInfo : public ::testing::Test
{
protected:
    void SetUp() override { ResetGlobalOptions(); }

    TTempFolder folder_;
};

// Tests the shape only, not that the other characters are digits. Three characters of prefix and
// nineteen of date make 22, so the first colon falls at index 7. The length is compared first,
// which keeps the indexing below within the string.
bool IsModificationDateLine(const std::string& line)
{
    // " ? yyyy:mm:dd hh:nn:ss"
    return line.size() == 22 && line.starts_with(" ? ") && line[7] == ':' && line[10] == ':' &&
           line[13] == ' ' && line[16] == ':' && line[19] == ':';
}

TEST_F(FileInfo, FitsFilesShowTheirInformationTextSizeAndCards)
{
    // A FITS file keeps the caller's lines: the information text and the size go in front of
    // "kept" and the cards follow it. PNG and TIFF files replace the lines instead, as the tests
    // further down show.
    std::vector<std::string> lines{"kept"};
    ASSERT_TRUE(FileInfoText(lines, DataFile("fits/a8280271.fits"), nullptr));
    ASSERT_GT(lines.size(), 4u);
    EXPECT_NE(lines[0].find("2013-07-13"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("150"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0][0], ' ');
    EXPECT_EQ(lines[1], " 536 x 520 x 16");
    EXPECT_EQ(lines[2], "kept");
    EXPECT_TRUE(lines[3].starts_with("SIMPLE  =")) << lines[3];
    // Only three characters are compared, so blanks after END do not matter.
    EXPECT_EQ(lines.back().substr(0, 3), "END");
}

TEST_F(FileInfo, AHeaderInMemoryStandsForTheFile)
{
    TFitsStrings header;
    header.SetImageFormat(40, 30, -32, true);
    header.AddHistory("plain history");
    std::vector<std::string> lines;
    EXPECT_TRUE(FileInfoText(lines, "", &header));
    // One line more than the header has cards: the size line. BITPIX -32 appears there as 32,
    // without its sign.
    ASSERT_EQ(lines.size(), header.Lines().size() + 1);
    EXPECT_EQ(lines[0], " 40 x 30 x 32");
    // No information text, yet no date line: the header was given.
    EXPECT_EQ(lines[1], header.Lines()[0]);
}

TEST_F(FileInfo, HistoryItemCardsAreCutForDisplay)
{
    TFitsStrings header;
    header.SetImageFormat(4, 4, 16, false);
    // The item has 38 characters of date and text, 40 dots and 5 more at the end, 83 in all. That
    // is more than an 80-column card holds even before "HISTORY " is added.
    header.StoreHistoryItems({"2023-05-17 21:30:00  Gaussian blur 1.5" + std::string(40, '.') + " A042"});
    std::vector<std::string> lines;
    ASSERT_TRUE(FileInfoText(lines, "", &header));
    bool item = false;
    for (const std::string& line : lines)
        if (line.starts_with("HISTORY ") && line.find("Gaussian") != std::string::npos) {
            item = true;
            EXPECT_LE(line.size(), 76u) << line;
        }
    // Without this flag the test would also pass if no line matched and the length were never
    // compared.
    EXPECT_TRUE(item);
}

TEST_F(FileInfo, ProgramPngShowsItsHeaderCards)
{
    TAImage image;
    image.Resize(12, 8, false);
    image.Fill(300.0f);
    image.Header.SetImageFormat(12, 8, 16, false);
    image.Header.SetString("OBJECT", "M42", true);
    const std::string path = folder_ / "m42.png";
    ASSERT_TRUE(image.SaveToPNG(path));
    std::vector<std::string> lines{"replaced"};
    ASSERT_TRUE(FileInfoText(lines, path, nullptr));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_TRUE(IsModificationDateLine(lines[0])) << lines[0];
    EXPECT_EQ(lines[1], " 12 x 8 x 16");
    bool object = false;
    for (const std::string& line : lines) {
        EXPECT_NE(line, "replaced");
        // The cards must come out as lines of their own, with no line carrying the keyword
        // FITS_HEADER.
        EXPECT_EQ(line.find("FITS_HEADER"), std::string::npos);
        object = object || line.starts_with("OBJECT  = 'M42'");
    }
    EXPECT_TRUE(object);
}

TEST_F(FileInfo, PngWithoutHeaderShowsSizeAndDate)
{
    std::vector<std::string> lines;
    ASSERT_TRUE(FileInfoText(lines, DataFile("png/camera.png"), nullptr));
    // Exactly two lines, so nothing stands in for the missing header cards.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(IsModificationDateLine(lines[0])) << lines[0];
    EXPECT_EQ(lines[1], " 512 x 512 x 8");
    // An unreadable PNG ends without a date line.
    lines.clear();
    EXPECT_FALSE(FileInfoText(lines, folder_.Write("bad.png", "not a png at all"), nullptr));
    EXPECT_TRUE(lines.empty());
}

TEST_F(FileInfo, JpegWithoutExifGetsTheFilesDate)
{
    std::vector<std::string> lines;
    ASSERT_TRUE(FileInfoText(lines, DataFile("jpeg/rocket.jpg"), nullptr));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(IsModificationDateLine(lines[0])) << lines[0];
    // The expected size comes from JpegReadSize, so this checks that both functions agree and not
    // a fixed size.
    const TPictureSize size = JpegReadSize(DataFile("jpeg/rocket.jpg"));
    EXPECT_EQ(lines[1], " " + std::to_string(size.Width) + " x " + std::to_string(size.Height) + " x 8");
}

TEST_F(FileInfo, TiffShowsItsSize)
{
    std::vector<std::string> lines{"replaced"};
    ASSERT_TRUE(FileInfoText(lines, DataFile("tiff/chessboard_GRAY_U16.tif"), nullptr));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(IsModificationDateLine(lines[0])) << lines[0];
    EXPECT_TRUE(lines[1].ends_with(" x 16")) << lines[1];
    for (const std::string& line : lines)
        EXPECT_NE(line, "replaced");
}

TEST_F(FileInfo, PnmHeaders)
{
    // A maximum from 256 to 65535 gives 16 bits. 255, the excessive 65536 and P1, which has no
    // maximum, give 8. A header that is refused gives 0 for both sides, even where only one is
    // wrong, as with 30001 x 2.
    const struct
    {
        const char* text;
        int width, height, bits;
    } cases[] = {
        {"P5\n640 480\n4095\n", 640, 480, 16},
        {"P5 640 480 255\n", 640, 480, 8},
        {"P2\n# made by hand\n# twice\n3 2\n65535\n", 3, 2, 16},
        {"P5\n3 2\n65536\n", 3, 2, 8},
        {"P1\n7 5\n", 7, 5, 8},
        {"P5\n0 480\n255\n", 0, 0, 8},
        {"P5\n30001 2\n255\n", 0, 0, 8},
        {"P5\n640\n", 0, 0, 8},
        {"Q5\n640 480\n255\n", 0, 0, 8},
    };
    for (const auto& c : cases) {
        const TPnmSize size = PnmReadHeader(folder_.Write("case.pgm", c.text));
        EXPECT_EQ(size.Width, c.width) << c.text;
        EXPECT_EQ(size.Height, c.height) << c.text;
        EXPECT_EQ(size.Bits, c.bits) << c.text;
    }
    const auto withComments = [](int n) {
        std::string text = "P5\n";
        for (int i = 0; i < n; ++i)
            text += "# comment line\n";
        return text + "20 10\n255\n";
    };
    // Ten comment lines are still passed over; the eleventh makes the header unreadable.
    EXPECT_EQ(PnmReadHeader(folder_.Write("ten.pgm", withComments(10))).Width, 20);
    EXPECT_EQ(PnmReadHeader(folder_.Write("eleven.pgm", withComments(11))).Width, 0);
    // Blanks beyond byte 800 end the search.
    EXPECT_EQ(PnmReadHeader(folder_.Write("far.pgm", "P5" + std::string(800, ' ') + "20 10 255\n")).Width, 0);

    std::vector<std::string> lines;
    ASSERT_TRUE(FileInfoText(lines, folder_.Write("deep.pgm", "P5\n64 32\n4095\n"), nullptr));
    EXPECT_EQ(lines.back(), " 64 x 32 x 16");
    lines.clear();
    // The header fails here because of its twelve comments, yet the date line stays although the
    // result is false. An unreadable PNG leaves no line at all.
    EXPECT_FALSE(FileInfoText(lines, folder_.Write("chatty.pgm", withComments(12)), nullptr));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(IsModificationDateLine(lines[0]));
}

TEST_F(FileInfo, DatesInTheFirstBytes)
{
    // A string of length one, because a zero byte inside a literal would end the text when it is
    // converted to std::string.
    const std::string zero(1, '\0');
    const struct
    {
        std::string bytes;
        std::string date;
    } cases[] = {
        {"Exif" + zero + "2023:05:17 21:30:00" + zero + std::string(40, 'x'), "2023:05:17 21:30:00"},
        {"ab2001:01:02 03:04:05" + std::string(30, ' '), "2001:01:02 03:04:05"},
        // Double colons and dates too near the end are not dates.
        {"ab2001::1:02 03:04:05" + std::string(30, ' '), ""},
        {"ab2001:01:02 03:04:05" + std::string(8, ' '), ""},
        {"2023-05-17T21:30:00" + std::string(40, ' '), ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadFileDate(folder_.Write("d.bin", c.bytes)), c.date) << c.bytes;
    // Only the first 8,000 bytes are searched.
    const std::string late = std::string(7990, ' ') + "2001:01:02 03:04:05" + std::string(40, ' ');
    // The date starts at byte 7990 and needs 19 bytes, so it runs past the limit of 8,000.
    EXPECT_EQ(ReadFileDate(folder_.Write("late.bin", late)), "");
    EXPECT_EQ(ReadFileDate(folder_ / "missing.bin"), "");

    std::vector<std::string> lines;
    FileInfoText(lines,
                 folder_.Write("shot.jpg", "xx" + std::string("2020:02:29 23:59:58") + std::string(40, ' ')),
                 nullptr);
    // The bytes are no JPEG, so there is no size line. A date found in the content follows a
    // single blank; the " ? " form marks the date of the file itself.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], " 2020:02:29 23:59:58");
}

TEST_F(FileInfo, StarListTitles)
{
    // The extension may be in either case but the title may not: "a.STA" passes and "Star File"
    // fails. A zero byte between the program's name and "star file" also spoils the title.
    const struct
    {
        const char* name;
        std::string bytes;
        bool starList;
    } cases[] = {
        {"a.txt", "Orvetica 9 star file\r\n12 3", true},
        {"a.sta", "Orvetica 9 star file", true},
        {"a.STA", "Orvetica 9 star file", true},
        {"a.txt", "Orvetica Photometry file", true},
        {"a.txt", "Orvetica stars database", true},
        {"a.txt", "My stars database", false},
        {"a.txt", "star file at the start", false},
        {"a.txt", "Orvetica 9 Star File", false},
        {"a.txt", "640 480\r\n1 2 3 4", false},
        {"a.txt", std::string("Orvetica") + '\0' + " star file", false},
        {"a.txt", std::string(25, ' ') + "star file", false},
        {"a.csv", "Orvetica 9 star file", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsStarListFile(folder_.Write(c.name, c.bytes)), c.starList) << c.name << " " << c.bytes;
    EXPECT_FALSE(IsStarListFile(folder_ / "missing.sta"));
}

TEST_F(FileInfo, MissingFilesGiveNothing)
{
    for (const char* name : {"none.fits", "none.jpg", "none.png", "none.tif", "none.pgm", "none.xyz"}) {
        // A new vector for each name, so a line left by one format cannot be mistaken for
        // another's. "none.xyz" covers an extension of no known picture format.
        std::vector<std::string> lines;
        EXPECT_FALSE(FileInfoText(lines, folder_ / name, nullptr)) << name;
        EXPECT_TRUE(lines.empty()) << name;
    }
}

} // namespace
} // namespace ov
