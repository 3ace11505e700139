/*
 * Checks writing and reading of pictures against bytes and formulas worked out in the tests
 * themselves. Small surfaces are saved as BMP and compared with hand-built files, then read back
 * through FreeImage; PNG and GIF samples are loaded and compared pixel by pixel; a zlib-packed map
 * container is built in memory and unpacked. Each test that writes uses its own temporary folder.
 * The failure tests share one rule: a load that returns false leaves the surface as it was, and a
 * failed save leaves an older file intact.
 */
#include "documents/drawing/Img32UBP.h"
#include "documents/drawing/TImg32.h"
#include "documents/drawing/TImg32Files.h"

#include "core/documents/SurfaceTestSupport.h"
#include "core/platform/TempFolder.h"

#include <FreeImage.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace ov {
namespace {

using test::Dump;

using platform::test::ReadBytes;
using platform::test::TTempFolder;

std::string TestFile(const std::string& relative)
{
    return std::string(ORVETICA_TEST_DATA) + "/" + relative;
}

// Lowest byte first: 0x123456 gives 56 34 12 00. The brace list builds the string from single
// characters, so zero bytes are kept and the result has four bytes for every value.
std::string Le32(uint32_t v)
{
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
            static_cast<char>(v >> 24)};
}

// The 54 header bytes SaveBmp must write.
std::string BmpHeader(uint32_t w, uint32_t h, bool grey)
{
    // Rows are rounded up to a multiple of 4 bytes: three colour pixels take 9 bytes and become
    // 12, three grey ones become 4.
    const uint32_t stride = (w * (grey ? 1 : 3) + 3) / 4 * 4;
    // 256 palette entries of 4 bytes each, which also push the pixel data from offset 54 to 1078.
    const uint32_t palette = grey ? 1024 : 0;
    // The explicit length 2 keeps the zero byte that a plain literal would end at.
    return "BM" + Le32(54 + palette + stride * h) + Le32(0) + Le32(54 + palette) + Le32(40) + Le32(w) +
           Le32(h) + std::string("\x01\x00", 2) + std::string(grey ? "\x08\x00" : "\x18\x00", 2) + Le32(0) +
           Le32(stride * h) + Le32(0) + Le32(0) + Le32(grey ? 256 : 0) + Le32(0);
}

// A 3 x 2 surface with transparency bytes that must not reach the file.
void FillSample(TImg32& s)
{
    s.SetSize(3, 2);
    // The first three values are row y = 0, the bottom one, which the BMP file stores first. The
    // top byte is transparency, from 0xFF (clear) to 0 (opaque).
    const uint32_t pixels[] = {0xFF102030u, 0x00405060u, 0x7F708090u, 0x00A0B0C0u, 0x01D0E0F0u, 0x00FFFFFFu};
    s.LoadPixels(pixels, false);
}

TEST(Img32Files, BmpFilesByteForByte)
{
    TTempFolder folder;
    TImg32 sample(false);
    FillSample(sample);
    ASSERT_TRUE(sample.SaveBmp(folder / "colour.bmp", false));
    // Rows from the bottom: blue, green, red, then 3 padding bytes.
    EXPECT_EQ(ReadBytes(folder / "colour.bmp"),
              BmpHeader(3, 2, false) + std::string("\x30\x20\x10\x60\x50\x40\x90\x80\x70\0\0\0", 12) +
                  std::string("\xC0\xB0\xA0\xF0\xE0\xD0\xFF\xFF\xFF\0\0\0", 12));

    ASSERT_TRUE(sample.SaveBmp(folder / "grey.bmp", true));
    std::string palette;
    // Entry i is the grey of level i (bytes i, i, i, 0), so a pixel's index equals its brightness.
    for (uint32_t i = 0; i < 256; ++i)
        palette += Le32(i * 0x010101u);
    // The weights add up to 256, so white stays 255. For 0x102030: 77 * 16 + 151 * 32 + 28 * 48 =
    // 7408, and shifted right by 8 that is 28.
    const auto grey = [](uint32_t c) {
        return static_cast<char>((77 * (c >> 16 & 255) + 151 * (c >> 8 & 255) + 28 * (c & 255)) >> 8);
    };
    // Three grey bytes need one byte of padding to fill the row of 4.
    const std::string rows = std::string{grey(0x102030), grey(0x405060), grey(0x708090), '\0'} +
                             std::string{grey(0xA0B0C0), grey(0xD0E0F0), grey(0xFFFFFF), '\0'};
    EXPECT_EQ(ReadBytes(folder / "grey.bmp"), BmpHeader(3, 2, true) + palette + rows);

    // Two grey pixels also fill a row of 4, so the size is 54 + 1024 + 2 * 4 = 1086.
    TImg32 square(true);
    square.SetSize(2, 2);
    ASSERT_TRUE(square.SaveBmp(folder / "square.bmp", true));
    EXPECT_EQ(ReadBytes(folder / "square.bmp").size(), 1086u);

    TImg32 wide(false);
    // A row of 90000 bytes is already a multiple of 4, so no padding follows and the last pixel
    // starts at 89997, written blue, green, red.
    wide.SetSize(30000, 1);
    wide.Fill(0x123456);
    ASSERT_TRUE(wide.SaveBmp(folder / "wide.bmp", false));
    const std::string bytes = ReadBytes(folder / "wide.bmp");
    EXPECT_EQ(bytes.substr(0, 54), BmpHeader(30000, 1, false));
    ASSERT_EQ(bytes.size(), 54u + 90000);
    EXPECT_EQ(bytes.substr(54 + 89997), "\x56\x34\x12");
}

TEST(Img32Files, FreeImageReadsTheBmpFilesBack)
{
    TTempFolder folder;
    // Nine columns: two groups of four pixels and one alone.
    TImg32 surface(true);
    surface.SetSize(9, 3);
    // The largest channel values are 224, 160 and 230, so none spills into its neighbour. The
    // transparency 0x9A must have no effect on the files.
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 9; ++x)
            surface.SetPixel(
                x, y, static_cast<uint32_t>(0x9A000000 | (x * 28) << 16 | (y * 80) << 8 | (x + y) * 23));
    for (const bool grey : {false, true}) {
        const std::string file = folder / (grey ? "grey.bmp" : "colour.bmp");
        ASSERT_TRUE(surface.SaveBmp(file, grey));
        const TFreeImagePtr read(FreeImage_Load(FIF_BMP, file.c_str(), 0));
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(FreeImage_GetWidth(read.get()), 9u);
        ASSERT_EQ(FreeImage_GetHeight(read.get()), 3u);
        ASSERT_EQ(FreeImage_GetBPP(read.get()), grey ? 8u : 24u);
        // FreeImage also counts rows from the bottom, so x and y need no flipping.
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 9; ++x) {
                const uint32_t c = surface.GetPixel(x, y);
                const uint32_t r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
                if (grey) {
                    BYTE index = 0;
                    // The raw index is compared, which holds because the palette maps each index
                    // to the grey of the same level.
                    ASSERT_TRUE(FreeImage_GetPixelIndex(read.get(), x, y, &index));
                    EXPECT_EQ(index, (77 * r + 151 * g + 28 * b) >> 8) << x << " " << y;
                } else {
                    RGBQUAD q{};
                    ASSERT_TRUE(FreeImage_GetPixelColor(read.get(), x, y, &q));
                    EXPECT_EQ((uint32_t{q.rgbRed} << 16) | (uint32_t{q.rgbGreen} << 8) | q.rgbBlue,
                              c & 0xFFFFFF)
                        << x << " " << y;
                }
            }
    }
}

// SaveBmp with files limited to 4 KiB, so that the writing fails part-way;
// for a child process only.
bool SaveUnderSizeLimit(const TImg32& surface, const std::string& file)
{
    // By default this signal ends the process. Ignored, it lets the write past the limit return an
    // error that SaveBmp can report.
    std::signal(SIGXFSZ, SIG_IGN);
    // The picture needs 54 + 600 * 200 = 120054 bytes, so the limit is hit after the header and
    // some rows fit. The limit holds for the whole process, hence the child.
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    return surface.SaveBmp(file, false);
}

TEST(Img32Files, AFailedBmpWriteLeavesNoFileAndTheOlderOneWhole)
{
    TTempFolder folder;
    TImg32 surface(false);
    surface.SetSize(200, 200);
    surface.Fill(0x808080);
    // Saving must not create the folders missing from the path either.
    EXPECT_FALSE(surface.SaveBmp(folder / "missing/folder/x.bmp", false));
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));

    // A file size limit makes the write fail half-way, in a child process.
    // The child leaves by _exit: the static destructors would join worker
    // threads the fork did not copy and wait for ever.
    const std::string older = folder.Write("older.bmp", "an older picture");
    // Exit code 0 stands for the expected failure of SaveBmp; a save that reports success exits
    // with 1 and fails the test.
    EXPECT_EXIT(_exit(SaveUnderSizeLimit(surface, older) ? 1 : 0), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadBytes(older), "an older picture");
    // One entry in the folder means that no partly written file stayed beside the older picture.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

TEST(Img32Files, PicturesLoadWithTheirTransparency)
{
    // The PNG's channels follow the formulas it was made with (column X, row Y
    // from the top): red 40 X, green 60 Y, blue 128, alpha 40 X + 10 Y.
    TImg32 png(false);
    ASSERT_TRUE(png.LoadFromFile(TestFile("png/alpha6x4.png")));
    ASSERT_EQ(png.Width, 6);
    ASSERT_EQ(png.Height, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x) {
            // Surface rows count from the bottom, the formulas from the top. Alpha is turned into
            // transparency: at (5, 0) top is 3 and alpha 230, so the pixel is 0x19C8B480 with
            // transparency 25.
            const uint32_t top = 3 - y;
            const uint32_t alpha = 40 * x + 10 * top;
            EXPECT_EQ(png.GetPixel(x, y), (255 - alpha) << 24 | (40u * x) << 16 | (60 * top) << 8 | 128u)
                << x << " " << y;
        }

    // The palette GIF: red 32 X, green 64 Y, blue 200, all opaque.
    TImg32 gif(true);
    ASSERT_TRUE(gif.LoadFromFile(TestFile("gif/palette8x4.gif")));
    ASSERT_EQ(gif.Width, 8);
    ASSERT_EQ(gif.Height, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(gif.GetPixel(x, y), (32u * x) << 16 | (64u * (3 - y)) << 8 | 200u) << x << " " << y;
}

TEST(Img32Files, TwentyFourBitPicturesLoadOpaqueRowByRow)
{
    TTempFolder folder;
    TImg32 sample(false);
    FillSample(sample);
    ASSERT_TRUE(sample.SaveBmp(folder / "sample.bmp", false));
    TImg32 back(false);
    ASSERT_TRUE(back.LoadFromFile(folder / "sample.bmp"));
    // The BMP carries no transparency, so the loaded pixels must equal the sample with its top
    // byte cleared.
    std::vector<uint32_t> opaque = Dump(sample);
    for (uint32_t& p : opaque)
        p &= 0xFFFFFF;
    EXPECT_EQ(Dump(back), opaque);

    ASSERT_TRUE(sample.SaveBmp(folder / "grey.bmp", true));
    ASSERT_TRUE(back.LoadFromFile(folder / "grey.bmp"));
    // The first sample pixel has grey level 28 and comes back as 0x1C1C1C, the palette index
    // expanded to three equal channels.
    const uint32_t g = (77 * 0x10 + 151 * 0x20 + 28 * 0x30) >> 8;
    EXPECT_EQ(back.GetPixel(0, 0), g * 0x010101u);
}

TEST(Img32Files, TheContentNamesTheFormat)
{
    TTempFolder folder;
    const std::string png = ReadBytes(TestFile("png/alpha6x4.png"));
    TImg32 expected(false);
    ASSERT_TRUE(expected.LoadFromFile(TestFile("png/alpha6x4.png")));
    // The same PNG bytes under wrong or absent extensions must load alike, so the extension may
    // not decide the decoder.
    for (const char* name : {"lies.gif", "lies.jpg", "noextension"}) {
        TImg32 s(false);
        EXPECT_TRUE(s.LoadFromFile(folder.Write(name, png))) << name;
        EXPECT_EQ(Dump(s), Dump(expected)) << name;
    }
}

TEST(Img32Files, UnreadablePicturesLeaveTheSurface)
{
    TTempFolder folder;
    const std::string png = ReadBytes(TestFile("png/alpha6x4.png"));
    // The cut PNG keeps its 8 signature bytes, so it is recognised as PNG and has to fail later,
    // in decoding. The last entry is a folder, not a file.
    const std::string files[] = {
        folder / "missing.png",
        folder.Write("text.png", "not a picture at all"),
        folder.Write("garbage.xyz", std::string(100, '\x5A')),
        folder.Write("cut.png", png.substr(0, 40)),
        folder.Path(),
    };
    for (const std::string& file : files) {
        TImg32 s(false);
        FillSample(s);
        const std::vector<uint32_t> before = Dump(s);
        EXPECT_FALSE(s.LoadFromFile(file)) << file;
        EXPECT_EQ(s.Width, 3) << file;
        EXPECT_EQ(Dump(s), before) << file;
    }
    // Null passes through as null, so the result of a failed load can be handed on without a
    // check.
    EXPECT_EQ(LoadFreeImageBitmap(folder / "missing.png", 0), nullptr);
    EXPECT_EQ(ToFreeImage32(nullptr), nullptr);
}

// A container of the given sides around the compressed Pixels; the stream
// length field says StreamBytes when not negative.
std::string Container(uint32_t w, uint32_t h, const std::vector<uint32_t>& pixels, int64_t streamBytes = -1)
{
    // compressBound gives the worst-case length; compress then overwrites size with the real one,
    // and the string is cut to it.
    uLongf size = compressBound(static_cast<uLong>(pixels.size() * 4));
    std::string stream(size, '\0');
    compress(reinterpret_cast<Bytef*>(stream.data()), &size, reinterpret_cast<const Bytef*>(pixels.data()),
             static_cast<uLong>(pixels.size() * 4));
    stream.resize(size);
    const uint32_t declared =
        streamBytes < 0 ? static_cast<uint32_t>(size) : static_cast<uint32_t>(streamBytes);
    // The header is 24 bytes: signature, width, height, stream length and two zero fields. The
    // tests below cut at these offsets.
    return "UBMP" + Le32(w) + Le32(h) + Le32(declared) + Le32(0) + Le32(0) + stream;
}

TEST(Img32Files, WorldMapContainerRoundTrip)
{
    TTempFolder folder;
    std::vector<uint32_t> pixels(7 * 5);
    // The largest factor is 34 and 34 * 7 = 238, so no byte carries into the next. The top byte is
    // not zero, which shows that transparency survives the round trip.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint32_t>(i * 0x01030507u);
    for (const bool useBitmap : {false, true}) {
        TImg32 s(useBitmap);
        ASSERT_TRUE(s.LoadScrambledBitmap(folder.Write("WorldMap.ubp", Container(7, 5, pixels))));
        EXPECT_EQ(s.Width, 7);
        EXPECT_EQ(s.Height, 5);
        EXPECT_EQ(Dump(s), pixels);
    }
}

TEST(Img32Files, DamagedOrForeignContainersLeaveTheSurface)
{
    TTempFolder folder;
    const std::vector<uint32_t> pixels(4 * 3, 0x00112233u);
    const std::string good = Container(4, 3, pixels);
    std::string foreign = good;
    foreign[0] = 'X';
    // The sides 100000 x 100000 give 10^10 pixels, more than 32 bits can count, so a size computed
    // in 32 bits would wrap. The last case keeps a valid header and replaces just the stream.
    const std::string cases[] = {
        "",
        good.substr(0, 20),                        // a cut header
        good.substr(0, good.size() - 3),           // a cut stream
        foreign,                                   // not our signature
        Container(0, 3, pixels),                   // no width
        Container(5, 3, pixels),                   // fewer pixels than the sides say
        Container(3, 3, pixels),                   // more pixels than the sides say
        Container(100000, 100000, pixels),         // a picture too large to be ours
        Container(4, 3, pixels, 0),                // no stream
        Container(4, 3, pixels, 1u << 30),         // a stream longer than any picture of its sides
        good.substr(0, 24) + std::string(40, 'z'), // a stream that is not zlib
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        TImg32 s(false);
        FillSample(s);
        // The sample is 3 x 2, unlike the 4 x 3 container, so a load that had resized or partly
        // filled the surface would show.
        const std::vector<uint32_t> before = Dump(s);
        EXPECT_FALSE(s.LoadScrambledBitmap(folder.Write("map.ubp", cases[i]))) << i;
        EXPECT_EQ(Dump(s), before) << i;
    }
    TImg32 s(false);
    EXPECT_FALSE(s.LoadScrambledBitmap(folder / "WorldMap.ubp"));
    EXPECT_FALSE(s.LoadScrambledBitmap(folder.Path()));
}

TEST(Img32Files, ZLibUncompressToGivesTheSizeOrMinusOne)
{
    const std::string text(1000, 'a');
    uLongf size = compressBound(1000);
    std::vector<uint8_t> stream(size);
    compress(stream.data(), &size, reinterpret_cast<const Bytef*>(text.data()), 1000);
    std::vector<uint8_t> out(1000);
    EXPECT_EQ(ZLibUncompressTo(out.data(), out.size(), stream.data(), size), 1000);
    EXPECT_EQ(std::string(out.begin(), out.end()), text);
    // One byte too little room gives -1, not a truncated result.
    EXPECT_EQ(ZLibUncompressTo(out.data(), 999, stream.data(), size), -1);
    // A stream that ends early is an error too, even though part of the text could be unpacked
    // from it.
    EXPECT_EQ(ZLibUncompressTo(out.data(), out.size(), stream.data(), size / 2), -1);
}

} // namespace
} // namespace ov
