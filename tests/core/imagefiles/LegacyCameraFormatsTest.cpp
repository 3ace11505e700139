// The legacy camera formats on frames built here: SBIG (plain and
// compressed), PIC, ST4, PIX (whole and in parts), CCD, IMG and headerless
// frames, each through the dispatcher.

#include "core/imagefiles/PictureTestSupport.h"

#include "base/options/TOVOptions.h"
#include "imagefiles/ImaFiles.h"
#include "imagefiles/LegacyCameraFormats.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

using namespace picturetest;

// GoogleTest builds a new fixture object for each test, so the tests share no folder, and SetUp
// resets the global options so that settings changed by one test do not reach the next.
class LegacyFormats : public ::testing::Test
{
protected:
    void SetUp() override { ResetGlobalOptions(); }
    TTempFolder folder_;
};

// The test scene: a value for every pixel, (x, row) with row 0 the top.
uint16_t Scene(int32_t x, int32_t row)
{
    // Neighbours in a row differ by 37, which fits a one-byte step, until the value wraps: in row
    // 0, x = 1771 gives 65527 and x = 1772 gives 28. Wide frames therefore also exercise the
    // escape code of the compressed format.
    return static_cast<uint16_t>((x * 37 + row * 1013) % 65536);
}

// The one-channel picture the loaders are expected to give, top row first. A different scene
// function can be passed in place of Scene.
TPixels ScenePixels(int32_t w, int32_t h, uint16_t (*scene)(int32_t, int32_t) = Scene)
{
    TPixels p{w, h, 1, {}};
    for (int32_t row = 0; row < h; ++row)
        for (int32_t x = 0; x < w; ++x)
            p.Values.push_back(scene(x, row));
    return p;
}

// The scene's rows, top first, as little-endian 16-bit samples.
std::string SceneBytes16(int32_t w, int32_t h)
{
    std::string bytes;
    for (int32_t row = 0; row < h; ++row)
        for (int32_t x = 0; x < w; ++x)
            bytes += Le16(Scene(x, row));
    return bytes;
}

TEST_F(LegacyFormats, HeaderNumbers)
{
    // The last argument of HeaderReadNumber, -1.0, comes back when no number can be read. A number
    // that runs into something malformed, such as "5-3" or "1e", gives that fallback and not its
    // readable part. A bare leading point is skipped, so ".5" reads as 5, but after a sign it
    // counts, so "-.5" reads as -0.5.
    const struct
    {
        const char* text;
        int32_t start;
        double value;
    } cases[] = {
        {"width = 512\r\n", 6, 512.0},
        {"x = -3.5e2 ", 1, -350.0},
        {"abc", 1, -1.0},
        {"a 5-3", 1, -1.0},
        {"a +7 b", 1, 7.0},
        {"n = 1e", 1, -1.0},
        {"12 34", 3, 34.0},
        {"12", 5, -1.0},
        {"", 1, -1.0},
        {"v=.5", 1, 5.0},
        {"v=-.5", 1, -0.5},
        {"v=+-5", 1, -1.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HeaderReadNumber(c.text, c.start, -1.0), c.value) << c.text;
    EXPECT_EQ(HeaderNumberChar('e'), 'e');
    EXPECT_EQ(HeaderNumberChar('+'), '+');
    EXPECT_EQ(HeaderNumberChar('x'), 0);
}

TEST_F(LegacyFormats, SbigRowDecoder)
{
    // A row starts with a plain little-endian pixel, then come signed one-byte steps, with 0x80
    // announcing another plain pixel. In the first case 0x0010 is 16, 0x05 gives 21, 0xFE is -2
    // and gives 19, and 0x80 brings in 0x1234, which is 4660. In the wrapping case 65535 + 5
    // becomes 4, and 4 - 127 becomes 65413.
    const struct
    {
        std::vector<uint8_t> bytes;
        int32_t width;
        bool ok;
        std::vector<float> pixels;
    } cases[] = {
        {{0x10, 0x00, 0x05, 0xFE, 0x80, 0x34, 0x12}, 4, true, {16, 21, 19, 4660}},
        // As many bytes as plain pixels: stored plain.
        {{0x01, 0x00, 0x02, 0x00}, 2, true, {1, 2}},
        {{0x01, 0x00, 0x02, 0x00, 0x09}, 2, true, {1, 2}},
        // Steps stay within 16 bits.
        {{0xFF, 0xFF, 0x05, 0x81}, 3, true, {65535, 4, 65413}},
        // The bytes end before the pixels.
        {{0x10, 0x00, 0x05}, 4, false, {}},
        {{0x10, 0x00, 0x80, 0x34}, 3, false, {}},
        {{0x10}, 2, false, {}},
    };
    for (const auto& c : cases) {
        // No decoded pixel can be -1, so a pixel the decoder leaves unwritten shows up in the
        // comparison.
        std::vector<float> pixels(static_cast<size_t>(c.width), -1.0f);
        EXPECT_EQ(SbigDecodeRow(c.bytes.data(), c.bytes.size(), c.width, pixels.data()), c.ok)
            << testing::PrintToString(c.bytes);
        if (c.ok) {
            EXPECT_EQ(pixels, c.pixels) << testing::PrintToString(c.bytes);
        }
    }
}

// An SBIG file of the scene: the text header, then plain rows or compressed
// ones (delta coded where the steps allow it, else stored plain).
std::string SbigFile(int32_t w, int32_t h, const std::string& firstLines, bool compress)
{
    std::string header = firstLines + "File_version = 3\r\nData_Type = 2\r\nWidth = " + std::to_string(w) +
                         "\r\nHeight = " + std::to_string(h) + "\r\nExposure = 100\r\nEnd\r\n";
    // The pixel data starts at byte 2048 whatever the length of the text, so the header is padded
    // with zeros to that size.
    header.resize(2048, '\0');
    if (!compress) return header + SceneBytes16(w, h);
    std::string rows;
    for (int32_t row = 0; row < h; ++row) {
        std::string coded = Le16(Scene(0, row));
        for (int32_t x = 1; x < w; ++x) {
            const int32_t step = Scene(x, row) - Scene(x - 1, row);
            // A step of -128 would be the byte 0x80, which is the escape code, so it must be
            // written as a plain pixel. Zero steps are written that way here too.
            if (step > -128 && step < 128 && step != 0)
                coded += static_cast<char>(step < 0 ? step + 256 : step);
            else
                coded += '\x80' + Le16(Scene(x, row));
        }
        // The decoder takes a row of 2 * w bytes or more as plain pixels, so a coded row that long
        // has to be replaced by the plain one or it would be misread.
        if (coded.size() >= static_cast<size_t>(2 * w)) coded = SceneBytes16(w, h).substr(2 * w * row, 2 * w);
        // The byte count in front of the row lets the reader find the next one; it has 16 bits, so
        // a row must stay below 65536 bytes.
        rows += Le16(static_cast<uint32_t>(coded.size())) + coded;
    }
    return header + rows;
}

TEST_F(LegacyFormats, SbigPlainAndCompressedGiveTheSameImage)
{
    // At this size the scene never wraps, so a packed row takes 2 + 29 = 31 bytes against 60 plain
    // ones. The two files differ in ending, first header line and coding, yet must give the same
    // content.
    const TOpened plain = Open(folder_.Write("m51.st7", SbigFile(30, 20, "ST-7 Image\r\n", false)));
    const TOpened packed =
        Open(folder_.Write("m51.any", SbigFile(30, 20, "ST-7 Compressed Image\r\n", true)));
    ASSERT_EQ(plain.Status, kStatusLoaded);
    ASSERT_EQ(packed.Status, kStatusLoaded);
    EXPECT_EQ(ImagePixels(*plain.Image), ScenePixels(30, 20));
    EXPECT_TRUE(plain.Image->SameContent(*packed.Image));
    EXPECT_EQ(plain.Image->Header.GetInteger("BITPIX"), 16);
    // Every header line is a comment, as written.
    EXPECT_GE(FindCard(*plain.Image, "COMMENT ST-7 Image"), 0);
    EXPECT_GE(FindCard(*plain.Image, "COMMENT File_version = 3"), 0);
    EXPECT_GE(FindCard(*plain.Image, "COMMENT End"), 0);

    // "Compressed" at position 50 or later does not count.
    const std::string late = std::string(49, '-') + "Compressed\r\n";
    const TOpened notPacked = Open(folder_.Write("late.sbig", SbigFile(30, 20, late, false)));
    ASSERT_EQ(notPacked.Status, kStatusLoaded);
    EXPECT_EQ(ImagePixels(*notPacked.Image), ScenePixels(30, 20));
}

TEST_F(LegacyFormats, SbigWideCompressedFrameLoadsWhole)
{
    // Rows of 8,400 plain bytes in a compressed file.
    const TOpened wide = Open(folder_.Write("wide.sbig", SbigFile(4200, 3, "Compressed\r\n", true)));
    ASSERT_EQ(wide.Status, kStatusLoaded);
    EXPECT_EQ(ImagePixels(*wide.Image), ScenePixels(4200, 3));
}

TEST_F(LegacyFormats, SbigFilesThatAreNotOrAreBroken)
{
    // "file_version" beyond position 100: not an SBIG header.
    const std::string far = SbigFile(8, 8, std::string(100, ' '), false);
    EXPECT_EQ(OpenErrorText(Open(folder_.Write("far.sbig", far)).Status), "Incompatible file format");
    // Shorter than a header: not one either.
    EXPECT_EQ(Open(folder_.Write("short.sbig", far.substr(0, 2000))).Status, kStatusNotLoaded);
    // Cut in the data.
    const std::string packed = SbigFile(30, 20, "Compressed\r\n", true);
    EXPECT_EQ(Open(folder_.Write("cut.sbig", packed.substr(0, packed.size() - 5))).Status, kStatusNotLoaded);
    const std::string plain = SbigFile(30, 20, "", false);
    EXPECT_EQ(Open(folder_.Write("cut2.sbig", plain.substr(0, plain.size() - 5))).Status, kStatusNotLoaded);
    // Only the header is kept, and the status must still name the size as the reason, not just the
    // absent data.
    const std::string huge = SbigFile(30001, 2, "", false).substr(0, 2048);
    EXPECT_EQ(Open(folder_.Write("huge.sbig", huge)).Status, kStatusNotLoaded | kStatusTooLarge);
}

TEST_F(LegacyFormats, PicFiles)
{
    // A 290-byte header holds width at 68 and height at 70, both little-endian, and texts at 94,
    // 132 and 210. The pixels follow directly.
    std::string head(290, '\0');
    head.replace(68, 2, Le16(12));
    head.replace(70, 2, Le16(5));
    head.replace(94, 7, "Jupiter");
    head.replace(132, 7, "/05/97 ");
    head.replace(210, 4, "note");
    const TOpened opened = Open(folder_.Write("jup.PIC", head + SceneBytes16(12, 5)));
    ASSERT_EQ(opened.Status, kStatusLoaded);
    // Not turned: the file's first row is image row 0.
    TPixels rows = ScenePixels(12, 5);
    // ScenePixels lists the file's first row first, but image row 0 is the bottom one, so the
    // expected rows are reversed: r = 4 copies values 48 to 59 to the front.
    TPixels turned{12, 5, 1, {}};
    for (int32_t r = 4; r >= 0; --r)
        turned.Values.insert(turned.Values.end(), rows.Values.begin() + 12 * r,
                             rows.Values.begin() + 12 * r + 12);
    EXPECT_EQ(ImagePixels(*opened.Image), turned);
    EXPECT_GE(FindCard(*opened.Image, "COMMENT Jupiter"), 0);
    EXPECT_GE(FindCard(*opened.Image, "COMMENT 0"), 0);
    EXPECT_GE(FindCard(*opened.Image, "COMMENT note"), 0);

    // A width of zero is reported with the same status as a frame that is too large.
    head.replace(68, 2, Le16(0));
    EXPECT_EQ(Open(folder_.Write("zero.pic", head)).Status, kStatusNotLoaded | kStatusTooLarge);
}

TEST_F(LegacyFormats, St4Files)
{
    // 192 x 165 one-byte pixels make 31680 bytes, and a file of just that size is accepted; only
    // the low byte of the scene value is kept.
    std::string pixels;
    for (int32_t row = 0; row < 165; ++row)
        for (int32_t x = 0; x < 192; ++x)
            pixels += static_cast<char>(Scene(x, row) & 0xFF);
    const TOpened bare = Open(folder_.Write("a.st4", pixels));
    ASSERT_EQ(bare.Status, kStatusLoaded);
    EXPECT_EQ(bare.Image->Header.GetInteger("BITPIX"), 8);
    // The first COMMENT card is the last card but one, so a frame without texts gets no run of
    // comments.
    EXPECT_EQ(FindCard(*bare.Image, "COMMENT"), bare.Image->Header.Count() - 2);
    TPixels expected = ScenePixels(192, 165);
    for (uint16_t& v : expected.Values)
        v &= 0xFF;
    EXPECT_EQ(ImagePixels(*bare.Image), expected);

    // The second accepted size is 31872 bytes, 192 more than the pixels. The first text starts at
    // 31681 and the second at 31680 + 1 + 82 + 1 = 31764.
    std::string texts = pixels + '\0' + std::string("first text").append(72, '\0') + '\0' + "second text";
    texts.resize(31872, '\0');
    const TOpened withTexts = Open(folder_.Write("b.sbi", texts));
    ASSERT_EQ(withTexts.Status, kStatusLoaded);
    EXPECT_GE(FindCard(*withTexts.Image, "COMMENT first text"), 0);
    EXPECT_GE(FindCard(*withTexts.Image, "COMMENT second text"), 0);

    // Another size is not an ST4 frame.
    EXPECT_EQ(OpenErrorText(Open(folder_.Write("c.08b", pixels + "x")).Status), "Incompatible file format");
}

TEST_F(LegacyFormats, PixFilesWholeAndInParts)
{
    const TOpened whole = Open(folder_.Write("a.pix", std::string(7, 'h') + SceneBytes16(192, 165)));
    ASSERT_EQ(whole.Status, kStatusLoaded);
    EXPECT_EQ(ImagePixels(*whole.Image), ScenePixels(192, 165));

    // A 378 x 242 frame in three parts; the second is missing.
    const std::string frame = SceneBytes16(378, 242);
    // Parts break at whole rows: 61236 bytes are 81 rows of 756, which leaves 80 rows for the
    // third part. Each part repeats the 7-byte header.
    folder_.Write("b.p1", std::string(7, 'h') + frame.substr(0, 61236));
    folder_.Write("b.p3", std::string(7, 'h') + frame.substr(2 * 61236));
    const TOpened parts = Open(folder_ / "b.p1");
    ASSERT_EQ(parts.Status, kStatusLoaded);
    TPixels expected = ScenePixels(378, 242);
    // The missing part leaves zeros in its place, values 30618 to 61235, and the third part must
    // not move up to fill the gap.
    std::fill(expected.Values.begin() + 61236 / 2, expected.Values.begin() + 61236, 0);
    EXPECT_EQ(ImagePixels(*parts.Image), expected);

    // 252 x 242 in two parts, named in capitals; the second is missing.
    const std::string narrow = SceneBytes16(252, 242);
    // Here 63000 bytes are 125 rows of 504, and the remaining 117 rows belong to the second part.
    folder_.Write("C.PA", std::string(7, 'h') + narrow.substr(0, 63000));
    const TOpened two = Open(folder_ / "C.PA");
    ASSERT_EQ(two.Status, kStatusLoaded);
    TPixels expectedNarrow = ScenePixels(252, 242);
    std::fill(expectedNarrow.Values.begin() + 63000 / 2, expectedNarrow.Values.end(), 0);
    EXPECT_EQ(ImagePixels(*two.Image), expectedNarrow);
    // Once the second part exists, opening the same first file gives the whole frame.
    folder_.Write("C.PB", std::string(7, 'h') + narrow.substr(63000));
    EXPECT_EQ(ImagePixels(*Open(folder_ / "C.PA").Image), ScenePixels(252, 242));
}

TEST_F(LegacyFormats, CcdFilesOfTwelveBitPairs)
{
    // Pixel pairs (a, b) packed as a low, a high | b high, b low.
    auto value = [](int32_t x, int32_t row) { return static_cast<uint16_t>((x * 21 + row * 301) % 4096); };
    std::string bytes;
    for (int32_t row = 0; row < 165; ++row)
        for (int32_t x = 0; x < 192; x += 2) {
            const uint16_t a = value(x, row);
            const uint16_t b = value(x + 1, row);
            bytes += static_cast<char>(a & 0xFF);
            bytes += static_cast<char>((a >> 8) | ((b >> 8) << 4));
            bytes += static_cast<char>(b & 0xFF);
        }
    // The packed pixels take 192 * 165 * 3 / 2 = 47520 bytes; the rest is padding. The 46999 bytes
    // tried below are too few for the frame.
    bytes.resize(48000, '\0');
    const TOpened opened = Open(folder_.Write("frame.lnx", bytes));
    ASSERT_EQ(opened.Status, kStatusLoaded);
    TPixels expected{192, 165, 1, {}};
    for (int32_t row = 0; row < 165; ++row)
        for (int32_t x = 0; x < 192; ++x)
            expected.Values.push_back(value(x, row));
    EXPECT_EQ(ImagePixels(*opened.Image), expected);
    EXPECT_EQ(OpenErrorText(Open(folder_.Write("small.ccd", bytes.substr(0, 46999))).Status),
              "Incompatible file format");
}

TEST_F(LegacyFormats, ImgFilesOfBothLayouts)
{
    // Layout A, 252 wide: exposure 250 x 20 / 1000 s, -12.5 degrees.
    std::string a(528, '\0');
    // 250 * 20 / 1000 gives the 5.000 s, and -125 is stored in two's complement as tenths of a
    // degree.
    a.replace(4, 2, Le16(250));
    a.replace(6, 2, Le16(20));
    a.replace(14, 2, Le16(static_cast<uint16_t>(-125)));
    const std::string frame = SceneBytes16(252, 242);
    a += frame.substr(0, 63000);
    // The pixels are not contiguous: after the first 125 rows, 1000 bytes lie between them and the
    // rest.
    a.resize(64528, '\0');
    a += frame.substr(63000);
    a.resize(128566 - 28, '\0');
    // The trailer fills the last 28 bytes. Its six distinct values show the order of the fields:
    // day, month, minute, hour, the digit after the seconds' point, seconds.
    a += Le16(1998) + std::string("\x01\x02\x03\x04\x05\x06", 6) + "Saturn" + std::string(14, '\0');
    ASSERT_EQ(a.size(), 128566u);
    const TOpened opened = Open(folder_.Write("sat.img", a));
    ASSERT_EQ(opened.Status, kStatusLoaded);
    EXPECT_EQ(ImagePixels(*opened.Image), ScenePixels(252, 242));
    EXPECT_EQ(opened.Image->Header[FindCard(*opened.Image, "COMMENT 5.000s")],
              "COMMENT 5.000s -12.5\u00b0 1998/2/1 4:3:6.5 Saturn");

    // Layout B: a header read field after field.
    std::string b = Le16(11) + std::string(6 + 8, '\0') + Le16(5) + Le16(4) + std::string(14, '\0') +
                    Le16(2) + std::string(4 + 62, '\0') + '\x01' + std::string(8 + 29, '\0');
    const TOpened second = Open(folder_.Write("b.IMG", b + SceneBytes16(5, 4)));
    ASSERT_EQ(second.Status, kStatusLoaded);
    EXPECT_EQ(ImagePixels(*second.Image), ScenePixels(5, 4));
    // A header that gives no usable size is no IMG frame.
    EXPECT_EQ(OpenErrorText(Open(folder_.Write("c.img", std::string(300, '\0'))).Status),
              "Incompatible file format");
}

TEST_F(LegacyFormats, HeaderlessFramesByTheirSize)
{
    // The ending is no known format and there is no header, so the 660000 bytes alone must lead to
    // 660 x 500 at 16 bits. One byte more and the size no longer matches.
    const TOpened opened = Open(folder_.Write("frame.xyz", SceneBytes16(660, 500)));
    ASSERT_EQ(opened.Status, kStatusLoaded);
    EXPECT_EQ(ImagePixels(*opened.Image), ScenePixels(660, 500));
    EXPECT_EQ(opened.Image->Header.GetInteger("BITPIX"), 16);
    EXPECT_EQ(OpenErrorText(Open(folder_.Write("other.xyz", SceneBytes16(660, 500) + "x")).Status),
              "Incompatible file format");
}

} // namespace
} // namespace ov
