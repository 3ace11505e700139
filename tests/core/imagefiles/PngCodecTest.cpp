/*
 * Exercises the PNG manager in both directions and compares it with outside decoders where the
 * build provides them. One group of tests fills an image in memory, saves it, checks the chunk
 * sequence and reads the file into a second manager; another calls row filters and pixel setters
 * directly, without a file. The reading tests assemble files from single chunks, so that a palette
 * or a length can be left out or made wrong. The animation tests follow a fixed order of calls:
 * allocate, begin the file, then add frames by rising index, the last one flagged.
 */
#include "core/imagefiles/ChildOpenTestSupport.h"
#include "core/imagefiles/PngTestSupport.h"

#include "base/fits/TFitsStrings.h"
#include "imagefiles/LibDeflateLibrary.h"
#include "imagefiles/LoadStatus.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace ov {
namespace {

using namespace pngtest;

// One pixel format of the round trip. Name becomes part of both the file name and the test name,
// so it has to be unique and made of letters and digits.
struct TFormat
{
    const char* Name;
    bool Color;
    bool Alpha;
    bool Palette;
    int32_t Depth;
};

// Pixel values with smooth areas, edges and noise, so that every filter
// gets chosen somewhere.
int32_t TestValue(int32_t x, int32_t y, int32_t channel, int32_t maxValue, std::mt19937& random)
{
    // Only every seventh row draws from the generator, beginning with row 3; the other rows depend
    // on position alone.
    if (y % 7 == 3) return static_cast<int32_t>(random() % static_cast<uint32_t>(maxValue + 1));
    // The first five columns are flat. FillManager asks for alpha with x + 3, so in the alpha
    // channel just columns 0 and 1 are.
    if (x < 5) return maxValue;
    // A ramp that wraps and so makes edges: with 8 bits, row 0 of channel 0 gives 222 at x = 6 and
    // 259 % 256 = 3 at x = 7.
    return (x * 37 + y * 11 + channel * 53) % (maxValue + 1);
}

// A manager of the format filled with test values, and the samples it holds.
TSamples FillManager(TPNGManager& png, const TFormat& f, int32_t width, int32_t height)
{
    // Size and format go in before Allocate, which takes no arguments and has only these fields to
    // size the buffer from.
    png.Width = width;
    png.Height = height;
    png.IsColor = f.Color;
    png.HasAlpha = f.Alpha;
    png.IsPalette = f.Palette;
    png.BitDepth = f.Depth;
    EXPECT_TRUE(png.Allocate());
    // Each index gets its own colour (red is the index itself), so a wrongly packed or unpacked
    // index shows up as a wrong sample. The PLTE chunk is expected only for the palette formats.
    for (int32_t i = 0; i < 256; ++i)
        png.Palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                          static_cast<uint8_t>(i * 7)};
    // A seed fixed by the format makes the noise repeatable: the passes with and without text fill
    // the same picture.
    std::mt19937 random(static_cast<unsigned>(f.Depth * 10 + f.Color));
    // The largest sample, or for palette formats the largest index: depth 4 gives 15, depth 16
    // gives 65535.
    const int32_t maxValue = (1 << f.Depth) - 1;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // Alpha is drawn in a statement of its own. The draws inside the SetRGB call below
            // come in an order C++ leaves open, so noise may fall on different channels with
            // another compiler.
            const int32_t alpha = TestValue(x + 3, y, 3, maxValue, random);
            if (f.Color)
                png.SetRGB(x, y, TestValue(x, y, 0, maxValue, random), TestValue(x, y, 1, maxValue, random),
                           TestValue(x, y, 2, maxValue, random), alpha);
            else
                png.SetGray(x, y, TestValue(x, y, 0, maxValue, random), alpha);
        }
    // Samples are read back from the manager instead of being collected in the loop, so the
    // expected picture doesn't depend on the order of those draws.
    return ManagerSamples(png);
}

// Carries no state; it only binds the format parameter to the test below.
class PngRoundTrip : public ::testing::TestWithParam<TFormat>
{
};

// Saves each format twice, without and with header text, and holds the file against the expected
// chunk list, the peers that are available and the codec's own reader.
TEST_P(PngRoundTrip, WrittenFilesPassPeersAndReadBack)
{
    const TFormat f = GetParam();
    TTempFolder folder;
    for (const bool withHeader : {false, true}) {
        TPNGManager png;
        // A width of 61 leaves the last byte of a row partly used at low depths: 1-bit rows need 8
        // bytes with 3 bits spare, 4-bit rows 31 bytes with one nibble spare. The 45 rows make two
        // filter blocks of 16 and one of 13.
        const TSamples written = FillManager(png, f, 61, 45);
        // Text includes the key in front of the cards, and reading returns it with the key, so the
        // same string serves for writing and for the comparison.
        const std::string text = std::string(TPNGManager::kTextKey) + "OBJECT  = 'M 42'\nEXPTIME =  30.0\n";
        if (withHeader) png.Text = text;
        const std::string file = folder / (std::string(f.Name) + (withHeader ? "-text.png" : ".png"));
        ASSERT_TRUE(png.SaveToFile(file));

        const std::vector<TChunk> chunks = ChunksOf(ReadBytes(file));
        std::vector<std::string> types;
        for (const TChunk& c : chunks)
            types.push_back(c.Type);
        // The whole list is compared, so an extra chunk, a second IDAT or a palette placed after
        // the text fails as well.
        std::vector<std::string> expected = {"IHDR"};
        if (f.Palette) expected.push_back("PLTE");
        if (withHeader) expected.push_back("tEXt");
        expected.insert(expected.end(), {"IDAT", "IEND"});
        EXPECT_EQ(types, expected);
        if (f.Palette) {
            // Three bytes for each of the 2^Depth entries: 768 at depth 8, 48 at depth 4. The
            // palette is the second chunk by the order checked above.
            EXPECT_EQ(chunks[1].Data.size(), 3u << f.Depth);
        }
#ifdef ORVETICA_TEST_PNGCHECK
        ExpectPngcheckOk(file, folder);
#endif
#ifdef ORVETICA_TEST_LIBPNG
        TSamples decoded = LibpngSamples(file);
        EXPECT_EQ(decoded, written);
#endif
        // A fresh manager, so that nothing left over from writing can stand in for something the
        // file should have supplied.
        TPNGManager back;
        ASSERT_TRUE(back.ReadPixelsFile(file, true));
        EXPECT_EQ(ManagerSamples(back), written);
        EXPECT_EQ(back.Text, withHeader ? text : "");
        // PNG's colour type adds 2 for colour and 4 for alpha, giving 6 for RGBA and 4 for grey
        // with alpha; palette images are type 3.
        EXPECT_EQ(back.ColorType, f.Palette ? 3 : (f.Color ? 2 : 0) + (f.Alpha ? 4 : 0));
    }
}

// Depths below 8 appear only with a single channel, grey or palette, because PNG allows them for
// no other colour type.
INSTANTIATE_TEST_SUITE_P(
    Formats, PngRoundTrip,
    ::testing::Values(TFormat{"grey1", false, false, false, 1}, TFormat{"grey2", false, false, false, 2},
                      TFormat{"grey4", false, false, false, 4}, TFormat{"grey8", false, false, false, 8},
                      TFormat{"grey16", false, false, false, 16},
                      TFormat{"greyalpha8", false, true, false, 8},
                      TFormat{"greyalpha16", false, true, false, 16}, TFormat{"rgb8", true, false, false, 8},
                      TFormat{"rgb16", true, false, false, 16}, TFormat{"rgba8", true, true, false, 8},
                      TFormat{"rgba16", true, true, false, 16}, TFormat{"palette8", false, false, true, 8},
                      TFormat{"palette4", false, false, true, 4}),
    [](const auto& info) { return std::string(info.param.Name); });

// Allocates a grey image for the tests that work on rows or single pixels; the colour, alpha and
// palette flags keep their defaults.
void MakeGrey(TPNGManager& png, int32_t width, int32_t height, int32_t depth)
{
    png.Width = width;
    png.Height = height;
    png.BitDepth = depth;
    EXPECT_TRUE(png.Allocate());
    // FillManager does without this call because its images go through SaveToFile; the filter
    // tests call FilterRows and ChooseFilter directly and prepare the manager here.
    png.UpdateBytesPerPixel();
}

// Checks exact filtered bytes on two rows. Working upwards matters: had the top row been filtered
// first, its 200 would already be 190 when the bottom row needs it for its prediction.
TEST(PngFilters, RowsAreFilteredFromTheBottomAgainstUnfilteredRows)
{
    TPNGManager png;
    MakeGrey(png, 3, 2, 8);
    // Three pixels and the filter type byte in front of them; two such rows make the 8 bytes of
    // DataSize.
    EXPECT_EQ(png.RowLength, 4u);
    EXPECT_EQ(png.DataSize, 8u);
    const std::vector<uint8_t> raw = {0, 10, 200, 30, 0, 12, 203, 31};
    std::copy(raw.begin(), raw.end(), png.Data.get());
    // Filter arithmetic is modulo 256. The last byte of the top row is 30 with 200 to its left,
    // and 30 - 200 = -170 is stored as 86.
    png.FilterRows(4);
    // Up and Paeth tie on the bottom row and Paeth wins; it predicts from the
    // row above as it was (203 from 200, 31 from 30). The top row takes the
    // same filter, whose prediction there is the left byte.
    EXPECT_EQ(std::vector<uint8_t>(png.Data.get(), png.Data.get() + 8),
              (std::vector<uint8_t>{4, 10, 190, 86, 4, 2, 3, 1}));
    // Restoring goes downwards, the reverse of filtering, because row 1 is predicted from the
    // restored row 0. The comparison with raw also shows that the filter type bytes return to 0.
    png.UnfilterRow(0);
    png.UnfilterRow(1);
    EXPECT_EQ(std::vector<uint8_t>(png.Data.get(), png.Data.get() + 8), raw);
}

TEST(PngFilters, ModeZeroLeavesRowsAndSixteenBitsKeepTheMode)
{
    TPNGManager grey8;
    MakeGrey(grey8, 5, 3, 8);
    grey8.FillData(9);
    grey8.FilterRows(0);
    // Every sixth byte is a row's filter type, since a row is 5 pixels and that byte; it has to be
    // 0 while the pixels stay 9.
    for (size_t i = 0; i < grey8.DataSize; ++i)
        EXPECT_EQ(grey8.Data[i], i % grey8.RowLength == 0 ? 0 : 9);

    TPNGManager grey16;
    // Twenty rows reach past one block of 16, so a new choice at the block border would show if
    // 16-bit images made one.
    MakeGrey(grey16, 5, 20, 16);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 5; ++x)
            grey16.SetGray(x, y, x * 1000, 0);
    grey16.FilterRows(4);
    for (int32_t y = 0; y < 20; ++y)
        EXPECT_EQ(grey16.Row(y)[0], 4) << "row " << y;
}

TEST(PngFilters, ChoiceHoldsForSixteenRowsCountedFromTheBottom)
{
    // The bottom 16 rows are a steep ramp along the row, which the row above
    // predicts badly; the rows above alternate columns and change little from
    // row to row, which the left neighbour predicts worst.
    TPNGManager png;
    MakeGrey(png, 32, 40, 8);
    // Row 24 is 40 - 16, so the change of pattern falls exactly on the border of the bottom block.
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 32; ++x)
            png.SetGray(x, y, y >= 24 ? x * 7 + y * 50 : (x % 2) * 200 + y, 0);
    png.FilterRows(4);
    for (int32_t y = 0; y < 40; ++y) {
        // First row examined in the block of y, counted from the bottom: rows 39 to 24 give 39,
        // rows 23 to 8 give 23, and the short block of rows 7 to 0 gives 7.
        const int32_t blockStart = 39 - (39 - y) / 16 * 16;
        EXPECT_EQ(png.Row(y)[0], png.Row(blockStart)[0]) << "row " << y;
    }
    // Without this a single filter for the whole image would satisfy the loop above.
    EXPECT_NE(png.Row(39)[0], png.Row(23)[0]);
}

TEST(PngFilters, ChooseFilterTiesGoToTheHigherFilter)
{
    TPNGManager flat;
    MakeGrey(flat, 8, 4, 8);
    // The rows are left as Allocate gives them, and the test relies on all filters doing equally
    // well there. The highest number, 4 for Paeth, then wins, also in row 0, which has no row
    // above.
    EXPECT_EQ(flat.ChooseFilter(3, 1), 4);
    EXPECT_EQ(flat.ChooseFilter(0, 1), 4);
    // A ramp along the row under alternating columns: only Sub predicts it.
    TPNGManager ramp;
    MakeGrey(ramp, 8, 2, 8);
    // Row 1 runs from 10 to 17, so Sub leaves 10 and then seven ones, a sum of 17, while the
    // unfiltered row sums to 108. Up and Paeth are thrown off by the 200s in the odd columns
    // above.
    for (int32_t x = 0; x < 8; ++x) {
        ramp.SetGray(x, 0, (x % 2) * 200, 0);
        ramp.SetGray(x, 1, 10 + x, 0);
    }
    EXPECT_EQ(ramp.ChooseFilter(1, 1), 1);
}

TEST(PngFilters, PaethPredictorTies)
{
    // The predictor takes the neighbour closest to Left + Up - UpperLeft. For 10, 25, 20 that is
    // 15, with distances 5, 10 and 5, so left wins its tie with upper-left; for 25, 10, 20 it is
    // 15 again, with distances 10, 5 and 5, and up wins.
    struct TCase
    {
        int32_t Left, Up, UpperLeft, Expected;
    };
    // Ties: left before up and upper-left, up before upper-left.
    for (const TCase& c : {TCase{10, 10, 10, 10}, TCase{10, 25, 20, 10}, TCase{25, 10, 20, 10},
                           TCase{0, 10, 0, 10}, TCase{10, 0, 0, 10}, TCase{100, 40, 60, 100},
                           TCase{1, 3, 2, 2}, TCase{5, 9, 0, 9}, TCase{10, 20, 15, 15}})
        EXPECT_EQ(PaethPredictor(c.Left, c.Up, c.UpperLeft), c.Expected)
            << c.Left << " " << c.Up << " " << c.UpperLeft;
}

TEST(PngPixels, SixteenBitGreyIsClampedAndBigEndian)
{
    TPNGManager png;
    MakeGrey(png, 2, 1, 16);
    // 70000 lies above 65535 and -5 below 0, so both ends of the clamp are hit. Byte 0 of the row
    // is the filter type; pixel 0 has bytes 1 and 2, pixel 1 bytes 3 and 4.
    png.SetGray(0, 0, 70000, 0);
    png.SetGray(1, 0, -5, 0);
    EXPECT_EQ(png.Row(0)[1], 0xFF);
    EXPECT_EQ(png.Row(0)[2], 0xFF);
    EXPECT_EQ(png.Row(0)[3], 0);
    EXPECT_EQ(png.Row(0)[4], 0);
    // The clamped values have two equal bytes and can't show the byte order; 0x1234 does.
    png.SetGray(0, 0, 0x1234, 0);
    EXPECT_EQ(png.Row(0)[1], 0x12);
    EXPECT_EQ(png.Row(0)[2], 0x34);
    EXPECT_EQ(png.GetPixelColor(0, 0).Green, 0x1234);
    // Outside: ignored and read as zeros.
    png.SetGray(2, 0, 7, 0);
    png.SetGray(0, -1, 7, 0);
    // Column 2 is the first one past the width of 2.
    EXPECT_EQ(png.GetPixelColor(2, 0).Green, 0);
    EXPECT_EQ(png.GetPixelColor(-1, 0).Red, 0);
}

TEST(PngPixels, EightBitStoresLowBytes)
{
    TPNGManager png;
    png.Width = 1;
    png.Height = 1;
    png.BitDepth = 8;
    png.IsColor = true;
    png.HasAlpha = true;
    ASSERT_TRUE(png.Allocate());
    // At 8 bits the values are cut to their low byte, not clamped as at 16 bits. Green and alpha
    // tell the two apart: 0x102 becomes 2 and 0x180 becomes 0x80, where clamping would give 255.
    // Red comes out as 0xFF either way.
    png.SetRGB(0, 0, 0x1FF, 0x102, 3, 0x180);
    const TPNGManager::TColor c = png.GetPixelColor(0, 0);
    EXPECT_EQ(c.Red, 0xFF);
    EXPECT_EQ(c.Green, 2);
    EXPECT_EQ(c.Blue, 3);
    EXPECT_EQ(c.Alpha, 0x80);
    // Grey setters leave a colour image alone.
    png.SetGray(0, 0, 9, 9);
    EXPECT_EQ(png.GetPixelColor(0, 0).Red, 0xFF);
}

// A PNG file of the chunks given, after the signature.
std::string PngFile(const std::vector<std::string>& chunks)
{
    // Chunks are joined exactly as given, with none added or reordered, so a test can leave out
    // IHDR or IEND or put text before the header.
    std::string bytes = kSignature;
    for (const std::string& c : chunks)
        bytes += c;
    return bytes;
}

// Data of a PLTE chunk, three bytes a colour; the number of entries follows from its length alone.
std::string Palette(const std::vector<TPngRgb>& colors)
{
    std::string data;
    for (const TPngRgb& c : colors)
        data += {static_cast<char>(c.Red), static_cast<char>(c.Green), static_cast<char>(c.Blue)};
    return data;
}

TEST(PngRead, OneBitPaletteWithDarkSecondColourIsInverted)
{
    TTempFolder folder;
    // Rows of 4 pixels: 1 0 1 1 and 0 0 0 1.
    const std::string raw = std::string("\0\xB0", 2) + std::string("\0\x10", 2);
    // Entry 0 is white and entry 1 black, the reverse of 1-bit grey. Each row is a filter byte of
    // 0 and one byte holding four pixels in its high bits: 0xB0 is 1011 and 0x10 is 0001.
    const std::string file =
        folder.Write("mono.png", PngFile({ChunkBytes("IHDR", IhdrData(4, 2, 1, 3)),
                                          ChunkBytes("PLTE", Palette({{255, 255, 255}, {0, 0, 0}})),
                                          ChunkBytes("IDAT", Deflated(raw)), ChunkBytes("IEND", "")}));
    TPNGManager png;
    ASSERT_TRUE(png.ReadPixelsFile(file, true));
    EXPECT_TRUE(png.InvertedMono);
    // GetBit answers with the colour, not the index: pixel (0, 0) has index 1, which is black and
    // gives 0, and pixel (1, 0) has index 0, white, giving 255.
    EXPECT_EQ(png.GetBit(0, 0), 0);
    EXPECT_EQ(png.GetBit(1, 0), 255);
    EXPECT_EQ(png.GetBit(3, 1), 0);
    EXPECT_EQ(png.GetPixelColor(1, 1).Blue, 255);
    EXPECT_EQ(png.GetPixelColor(0, 0).Alpha, 0);
}

TEST(PngRead, FourBitPaletteHasTheEvenPixelInTheHighNibble)
{
    TTempFolder folder;
    const std::string file = folder.Write(
        "nibbles.png",
        PngFile({ChunkBytes("IHDR", IhdrData(3, 1, 4, 3)),
                 ChunkBytes("PLTE", Palette({{1, 1, 1}, {2, 2, 2}, {30, 40, 50}, {60, 70, 80}})),
                 ChunkBytes("IDAT", Deflated(std::string("\0\x23\x10", 3))), ChunkBytes("IEND", "")}));
    TPNGManager png;
    ASSERT_TRUE(png.ReadPixelsFile(file, true));
    EXPECT_FALSE(png.InvertedMono);
    // The bytes 0x23 and 0x10 hold the indexes 2, 3 and 1, and the last nibble is padding. Red 30
    // thus comes from entry 2, blue 80 from entry 3 and green 2 from entry 1.
    EXPECT_EQ(png.GetPixelColor(0, 0).Red, 30);
    EXPECT_EQ(png.GetPixelColor(1, 0).Blue, 80);
    EXPECT_EQ(png.GetPixelColor(2, 0).Green, 2);
}

TEST(PngRead, ChunksAreFoundByTypeAndOnlyTheProgramsTextIsKept)
{
    TTempFolder folder;
    const std::string idat = ChunkBytes("IDAT", Deflated(std::string("\0\x05\x06", 3)));
    const std::string ihdr = ChunkBytes("IHDR", IhdrData(2, 1, 8, 0));
    const std::string header = std::string(TPNGManager::kTextKey) + "OBJECT  = 'NGC 7000'\n";
    // The explicit length of 22 keeps the zero byte between keyword and text, at which a plain
    // literal would end.
    const std::string foreign = ChunkBytes("tEXt", std::string("Comment\0made elsewhere", 22));
    const std::string ours = ChunkBytes("tEXt", header);
    // Two chunks and a foreign text stand before IHDR, and a second text with the program's key
    // follows the data; the first one with the key is the one kept.
    const std::string late =
        folder.Write("late.png", PngFile({ChunkBytes("gAMA", "\0\0\xB1\x8F"), foreign, ihdr, ours, idat,
                                          ChunkBytes("tEXt", std::string(TPNGManager::kTextKey) + "second"),
                                          ChunkBytes("IEND", "")}));
    TPNGManager png;
    ASSERT_TRUE(png.ReadPixelsFile(late, true));
    EXPECT_EQ(png.Width, 2);
    EXPECT_EQ(png.Text, header);
    EXPECT_EQ(png.GetPixelColor(1, 0).Green, 6);

    const std::string other =
        folder.Write("other.png", PngFile({ihdr, foreign, idat, ChunkBytes("IEND", "")}));
    ASSERT_TRUE(png.ReadInfoFile(other));
    // The same manager still held the cards of the first file, so an empty Text also shows that
    // reading clears what was there.
    EXPECT_EQ(png.Text, "");
}

TEST(PngRead, HeaderTextBecomesTheImageHeader)
{
    TTempFolder folder;
    TPNGManager png;
    MakeGrey(png, 4, 3, 16);
    png.Text = std::string(TPNGManager::kTextKey) +
               "SIMPLE  =                    T\nBITPIX  =                   32\nOBJECT  = 'M 31'\nEND\n";
    const std::string file = folder / "header.png";
    ASSERT_TRUE(png.SaveToFile(file));
    TPNGManager back;
    ASSERT_TRUE(back.ReadInfoFile(file));
    TFitsStrings header;
    // Size and depth come from the picture and override the cards: BITPIX says 32 in the text but
    // reads 16 afterwards, and NAXIS1, which the text lacks, becomes 4. OBJECT passes through
    // unchanged.
    header.ImportText(back.Text, back.Width, back.Height, back.BitDepth, back.IsColor);
    bool found = false;
    EXPECT_EQ(header.GetString("OBJECT", found), "M 31");
    EXPECT_EQ(header.GetInteger("BITPIX"), 16);
    EXPECT_EQ(header.GetInteger("NAXIS1"), 4);
}

#ifdef ORVETICA_TEST_LIBPNG
class PublishedPng : public ::testing::TestWithParam<const char*>
{
};

TEST_P(PublishedPng, ReadsAsLibpngDoes)
{
    const std::string file = TestFile(GetParam());
    TPNGManager png;
    ASSERT_TRUE(png.ReadPixelsFile(file, true)) << file;
    TSamples expected = LibpngSamples(file);
    if (png.IsPalette && expected.Channels == 4) {
        // The codec gives no alpha for palette images.
        TSamples rgb{expected.Width, expected.Height, 3, {}};
        // Values come in fours, red, green, blue and alpha, so the indexes 3, 7, 11 and so on are
        // the alpha samples to drop.
        for (size_t i = 0; i < expected.Values.size(); ++i)
            if (i % 4 != 3) rgb.Values.push_back(expected.Values[i]);
        expected = rgb;
    }
    EXPECT_EQ(ManagerSamples(png), expected);
    EXPECT_EQ(png.Text, "");
}

INSTANTIATE_TEST_SUITE_P(SkimageFiles, PublishedPng,
                         ::testing::Values("camera.png", "astronaut.png", "chessboard_RGB.png",
                                           "checker_bilevel.png", "palette_color.png", "foo3x5x4indexed.png",
                                           "horse.png", "logo.png"),
                         [](const auto& info) {
                             std::string name = info.param;
                             // The test name ends at the first dot, because GoogleTest accepts no
                             // dots in it.
                             return name.substr(0, name.find('.'));
                         });
#endif

TEST(PngRead, InterlacedFileIsRefusedWithoutText)
{
    TPNGManager png;
    // Reading the information succeeds and reports the interlacing; only the request for pixels is
    // refused.
    ASSERT_TRUE(png.ReadInfoFile(TestFile("pngtest.png")));
    EXPECT_TRUE(png.Interlaced);
    EXPECT_EQ(png.Width, 91);
    EXPECT_EQ(png.Text, "");
    EXPECT_FALSE(png.ReadPixelsFile(TestFile("pngtest.png"), true));
    EXPECT_EQ(png.Text, "");
}

// Hostile files are refused by the codec, and opened through the dispatcher
// (whose FreeImage fallback takes what the codec leaves) they are refused or
// taken as far as they hold, without reserving more than a few times their
// size.
TEST(PngRead, HostileFilesAreRefused)
{
    TTempFolder folder;
    const std::string ihdr = ChunkBytes("IHDR", IhdrData(2, 2, 8, 0));
    // Two rows of a filter byte and two pixels: the 6 bytes that a 2 by 2 image of 8-bit grey
    // needs.
    const std::string idat = ChunkBytes("IDAT", Deflated(std::string(6, '\0')));
    const std::string iend = ChunkBytes("IEND", "");
    std::string longChunk = ChunkBytes("IDAT", Deflated(std::string(6, '\0')));
    // The length is the first four bytes of a chunk, so only the claim changes and the data stays
    // whole.
    PutBigEndian32(reinterpret_cast<uint8_t*>(longChunk.data()), 0x7FFFFFF0);
    std::string longText = ChunkBytes("tEXt", "Comment" + std::string(1, '\0') + std::string(300, 'x'));
    PutBigEndian32(reinterpret_cast<uint8_t*>(longText.data()), 0x340000FB);
    std::string damaged = idat;
    // Four bytes of length, four of type and the two of the zlib header come first, so this alters
    // the first byte of the compressed stream.
    damaged[10] ^= 0x55;
    // At 8 bytes a pixel this image would take 3.2 * 10^19 bytes, more than an unsigned 64-bit
    // size can hold.
    const std::string giant = ChunkBytes("IHDR", IhdrData(2000000000, 2000000000, 16, 6));
    constexpr int32_t kGrey8 = kStatusLoaded | kStatusPictureValues | kStatus8Bit;
    // The expected outcome at three stages: reading the information, reading the pixels, and
    // opening through the dispatcher.
    struct TCase
    {
        const char* Name;
        std::string Bytes;
        bool InfoReads;
        bool PixelsRead;
        int32_t Opened;
    };
    // Impossible sizes and a short IHDR already fail the information step, while forbidden pairs
    // of depth and colour type pass it and fail at the pixels. The last case keeps the signature,
    // the whole IHDR chunk and 12 bytes of IDAT, which is its length, its type and four bytes of
    // data.
    const TCase cases[] = {
        {"not a png", "GIF89a" + std::string(40, '\0'), false, false, kStatusNotLoaded},
        {"too short", kSignature + "\0\0\0\0IEND", false, false, kStatusNotLoaded},
        {"no IHDR", PngFile({idat, iend}), false, false, kStatusNotLoaded},
        {"zero width", PngFile({ChunkBytes("IHDR", IhdrData(0, 2, 8, 0)), idat, iend}), false, false,
         kStatusNotLoaded},
        {"width beyond 2^31", PngFile({ChunkBytes("IHDR", IhdrData(0x80000000u, 2, 8, 0)), idat, iend}),
         false, false, kStatusNotLoaded},
        {"IHDR cut", PngFile({ChunkBytes("IHDR", IhdrData(2, 2, 8, 0).substr(0, 10)), idat, iend}), false,
         false, kStatusNotLoaded},
        {"RGB of 4 bits", PngFile({ChunkBytes("IHDR", IhdrData(2, 2, 4, 2)), idat, iend}), true, false,
         kStatusNotLoaded},
        {"grey of 3 bits", PngFile({ChunkBytes("IHDR", IhdrData(2, 2, 3, 0)), idat, iend}), true, false,
         kStatusNotLoaded},
        {"palette of 16 bits",
         PngFile({ChunkBytes("IHDR", IhdrData(2, 2, 16, 3)), ChunkBytes("PLTE", std::string(6, '\x40')), idat,
                  iend}),
         true, false, kStatusNotLoaded},
        {"colour type 5", PngFile({ChunkBytes("IHDR", IhdrData(2, 2, 8, 5)), idat, iend}), true, false,
         kStatusNotLoaded},
        // Palette indexes without the palette they index: no colours to give.
        {"palette without PLTE", PngFile({ChunkBytes("IHDR", IhdrData(2, 2, 8, 3)), idat, iend}), false,
         false, kStatusNotLoaded},
        // Taken as far as the file reaches, where the whole stream lies.
        {"chunk longer than the file", PngFile({ihdr, longChunk, iend}), true, true, kGrey8},
        // A text chunk claiming 872 MB before the data: the codec finds no
        // data, and libpng would reserve the claim for the fallback.
        {"text chunk longer than the file", PngFile({ihdr, longText, idat, iend}), true, false,
         kStatusNotLoaded},
        {"damaged data", PngFile({ihdr, damaged, iend}), true, false, kStatusNotLoaded},
        {"no data", PngFile({ihdr, iend}), true, false, kStatusNotLoaded},
        {"image the data cannot fill", PngFile({giant, idat, iend}), true, false,
         kStatusNotLoaded | kStatusTooLarge},
        {"cut in the data", PngFile({ihdr, idat}).substr(0, 8 + ihdr.size() + 12), true, false,
         kStatusNotLoaded},
    };
    for (const TCase& c : cases) {
        const std::string file = folder.Write("hostile.png", c.Bytes);
        TPNGManager png;
        EXPECT_EQ(png.ReadInfoFile(file), c.InfoReads) << c.Name;
        EXPECT_EQ(png.ReadPixelsFile(file, true), c.PixelsRead) << c.Name;
        // Opened in a child process, so that the peak of memory belongs to this one file.
        const childopentest::TChildReport report = childopentest::OpenInChild(file);
        EXPECT_EQ(report.Status, c.Opened) << c.Name;
        // Keeps a negative reading from slipping through the upper limit below.
        EXPECT_GE(report.PeakGrowthKb, 0) << c.Name;
        // In kilobytes: four times the file's size and 8 MB on top. For files of a few hundred
        // bytes the fixed part is nearly the whole allowance.
        EXPECT_LT(report.PeakGrowthKb, 4 * static_cast<int64_t>(c.Bytes.size()) / 1024 + 8 * 1024) << c.Name;
    }
    EXPECT_FALSE(TPNGManager().ReadPixelsFile(folder / "missing.png", true));
    EXPECT_EQ(FileSizeOf(folder / "missing.png"), -1);
}

// A palette image must carry its palette: the peers refuse the file without
// one, and so does the codec, where it once read every pixel as black.
TEST(PngRead, PaletteImageWithoutItsPaletteIsRefusedAsPeersRefuseIt)
{
    TTempFolder folder;
    const std::string ihdr = ChunkBytes("IHDR", IhdrData(3, 2, 8, 3));
    // Two rows of a filter byte and three indexes, 1 2 0 and 2 1 0. Pixel (0, 0) is therefore
    // entry 1 with red 40, and pixel (0, 1) entry 2 with blue 90.
    const std::string idat = ChunkBytes("IDAT", Deflated(std::string("\0\1\2\0\0\2\1\0", 8)));
    const std::string plte = ChunkBytes("PLTE", Palette({{10, 20, 30}, {40, 50, 60}, {70, 80, 90}}));
    const std::string iend = ChunkBytes("IEND", "");
    const std::string with = folder.Write("d8c3-plte.png", PngFile({ihdr, plte, idat, iend}));
    const std::string without = folder.Write("d8c3-noplte-notext.png", PngFile({ihdr, idat, iend}));

    TPNGManager png;
    ASSERT_TRUE(png.ReadPixelsFile(with, true));
    EXPECT_EQ(png.GetPixelColor(0, 0).Red, 40);
    EXPECT_EQ(png.GetPixelColor(0, 1).Blue, 90);
#ifdef ORVETICA_TEST_LIBPNG
    EXPECT_EQ(LibpngSamples(with), ManagerSamples(png));
    EXPECT_EQ(LibpngSamples(without), TSamples{});
#endif
#ifdef ORVETICA_TEST_PNGCHECK
    ExpectPngcheckOk(with, folder);
    EXPECT_NE(RunTool(std::string(ORVETICA_TEST_PNGCHECK) + " " + Quoted(without), folder).ExitCode, 0);
#endif
    // The manager has just read the good file, so its earlier palette must not serve for the file
    // without one.
    EXPECT_FALSE(png.ReadInfoFile(without));
    EXPECT_FALSE(png.ReadPixelsFile(without, true));
}

TEST(PngRead, ChunkWalkStopsAtTheEndOfTheFile)
{
    TTempFolder folder;
    std::string longText = ChunkBytes("tEXt", "x");
    // The chunk holds one byte but claims 1000, which puts its end far beyond the end of the file.
    PutBigEndian32(reinterpret_cast<uint8_t*>(longText.data()), 1000);
    const std::string bytes = PngFile({ChunkBytes("IHDR", IhdrData(2, 2, 8, 0)), longText});
    const std::string file = folder.Write("walk.png", bytes);
    std::FILE* f = std::fopen(file.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    int64_t position = -1;
    EXPECT_EQ(PngFindChunkFile(f, "IHDR", position), 13);
    // The offset just after the IHDR chunk: 8 bytes of signature, 8 of length and type, 13 of data
    // and 4 of checksum. The failed search below leaves it as it was.
    EXPECT_EQ(position, 33);
    EXPECT_EQ(PngFindChunkFile(f, "tEXt", position), -1);
    EXPECT_EQ(position, 33);
    std::fclose(f);
}

// The sequence number of an fcTL or fdAT chunk.
uint32_t SequenceOf(const TChunk& chunk)
{
    // Both chunk types begin their data with this number, so one reader does for the two.
    return BigEndianAt(chunk.Data, 0);
}

TEST(Apng, ThreeFramesCarrySequenceNumbersAndDecodeInFfmpeg)
{
    TTempFolder folder;
    const std::string file = folder / "anim.png";
    TPNGManager png;
    png.Width = 24;
    png.Height = 10;
    png.BitDepth = 8;
    png.IsColor = true;
    ASSERT_TRUE(png.Allocate());
    png.Text = std::string(TPNGManager::kTextKey) + "OBJECT  = 'blink'\n";
    ASSERT_TRUE(png.BeginAnimated(file, 3));
    std::string frames;
    for (int32_t k = 0; k < 3; ++k) {
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 24; ++x) {
                // Red shifts by 40 and the blue column moves by one from frame to frame, so a
                // frame that is repeated or out of order changes the decoded bytes.
                const int32_t r = (x * 10 + k * 40) % 256, g = (y * 20 + k) % 256, b = x == k ? 255 : 0;
                png.SetRGB(x, y, r, g, b, 0);
                frames += {static_cast<char>(r), static_cast<char>(g), static_cast<char>(b)};
            }
        // Checked before each frame is added, the last included, so the file can't show up before
        // the call that completes it.
        EXPECT_EQ(FileSizeOf(file), -1) << "the file appears only when complete";
        ASSERT_TRUE(png.AddAnimatedFrame(file, k, 200, k == 1 ? 0 : 4, k == 2));
    }

    const std::vector<TChunk> chunks = ChunksOf(ReadBytes(file));
    std::vector<std::string> types;
    for (const TChunk& c : chunks)
        types.push_back(c.Type);
    // The first frame's pixels are in the ordinary IDAT, which readers without animation support
    // show; the later ones are in fdAT.
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "tEXt", "acTL", "fcTL", "IDAT", "fcTL", "fdAT", "fcTL",
                                               "fdAT", "IEND"}));
    EXPECT_EQ(BigEndianAt(chunks[2].Data, 0), 3u);
    // A play count of 0 means that the animation repeats without end.
    EXPECT_EQ(BigEndianAt(chunks[2].Data, 4), 0u);
    // fcTL and fdAT share one counter and IDAT takes no number, which is why chunk 4 isn't in the
    // list. Frame 0 uses 0, frame 1 uses 1 and 2, frame 2 uses 3 and 4.
    const std::vector<uint32_t> sequences = {SequenceOf(chunks[3]), SequenceOf(chunks[5]),
                                             SequenceOf(chunks[6]), SequenceOf(chunks[7]),
                                             SequenceOf(chunks[8])};
    EXPECT_EQ(sequences, (std::vector<uint32_t>{0, 1, 2, 3, 4}));
    const std::string& fctl = chunks[5].Data;
    ASSERT_EQ(fctl.size(), 26u);
    // After the sequence number come width, height and the two offsets, four bytes each; every
    // frame covers the full image at offset 0.
    EXPECT_EQ(BigEndianAt(fctl, 4), 24u);
    EXPECT_EQ(BigEndianAt(fctl, 8), 10u);
    EXPECT_EQ(BigEndianAt(fctl, 12), 0u);
    EXPECT_EQ(BigEndianAt(fctl, 16), 0u);
    EXPECT_EQ(fctl.substr(20), std::string("\x00\xC8\x03\xE8\x00\x00", 6)); // 200/1000, dispose and blend 0
#ifdef ORVETICA_TEST_PNGCHECK
    ExpectPngcheckOk(file, folder);
#endif
#ifdef ORVETICA_TEST_FFMPEG
    EXPECT_EQ(FfmpegFrames(file, "apng", "rgb24", folder), frames);
#endif
}

TEST(Apng, FailedFrameLeavesTheOlderFile)
{
    TTempFolder folder;
    const std::string file = folder.Write("anim.png", "older contents");
    TPNGManager png;
    MakeGrey(png, 4, 4, 8);
    ASSERT_TRUE(png.BeginAnimated(file, 2));
    ASSERT_TRUE(png.AddAnimatedFrame(file, 0, 100, 4, false));
    // A frame for another path than the one the animation began with is refused.
    EXPECT_FALSE(png.AddAnimatedFrame(folder / "other.png", 1, 100, 4, true));
    // With a library name that can't be loaded there is no compression, so both the next frame and
    // a plain save fail.
    LibDeflateReplaceLibrary("libdeflate-missing.so.0");
    EXPECT_FALSE(png.AddAnimatedFrame(file, 1, 100, 4, true));
    EXPECT_FALSE(png.SaveToFile(file));
    // Put back before the last attempt, so that its refusal can't be blamed on the library, and so
    // that later tests in this process can compress again.
    LibDeflateReplaceLibrary(TLibDeflateLibrary::kLibraryFile);
    EXPECT_FALSE(png.AddAnimatedFrame(file, 1, 100, 4, true)) << "the animation ended with the failure";
    EXPECT_EQ(ReadBytes(file), "older contents");
    // One entry means that neither other.png nor a partly written file remains. The manager still
    // exists here, so the clean-up doesn't wait for its destructor.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

} // namespace
} // namespace ov
