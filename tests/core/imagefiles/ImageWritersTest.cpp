/*
 * Writes masks, images and display bitmaps as PNG, BMP, GIF, animated PNG and MPEG, and checks the
 * files by reading them back or by looking at their bytes. Most bitmaps come from PositionBitmap,
 * whose colours encode column, row and frame, so a shift, flip or wrong crop shows as a wrong
 * colour. Image rows count from the bottom while the files' rows are compared from the top, hence
 * the many flipped indices. Checks with outside tools such as ffmpeg and pngcheck are compiled in
 * only where their macros are defined. Tests that replace a library must put it back before they
 * end, as the replacement outlasts them.
 */
#include "core/imagefiles/PngTestSupport.h"

#include "base/image/TAImage.h"
#include "base/image/TAMask.h"
#include "documents/drawing/TImg32.h"
#include "imagefiles/ImageWriters.h"
#include "imagefiles/LibDeflateLibrary.h"
#include "vcl/BitmapDraw.h"
#include "vcl/EOrvetica.h"
#include "vcl/TBitmap.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace ov {
namespace {

using namespace pngtest;
using Frames = std::vector<const vcl::TBitmap*>;

// A display bitmap whose every pixel tells its position: red the column,
// green the image row (counted from the bottom), blue the frame.
vcl::TBitmap PositionBitmap(int32_t width, int32_t height, int32_t frame,
                            vcl::TPixelFormat format = vcl::TPixelFormat::pf32bit)
{
    // Each part has one byte of the colour, so width and height must not pass 256 and the frame
    // not 6 (6 * 40 + 3 = 243). Frame 1 has blue 43, or 0x2B, which the BMP and GIF checks use.
    vcl::TBitmap bitmap(width, height, format);
    for (int32_t r = 0; r < height; ++r)
        for (int32_t x = 0; x < width; ++x)
            vcl::SetBitmapColor(bitmap, x, r,
                                static_cast<uint32_t>(x << 16 | (height - 1 - r) << 8 | (frame * 40 + 3)));
    return bitmap;
}

// --- Mask PNG ---

TEST(MaskPng, BottomLeftValueIsTheFilesBottomLeftPixel)
{
    TTempFolder folder;
    TAMask mask;
    mask.SetSize(4, 2);
    mask.Allocate();
    mask.SetValue(0, 0, 65535);
    // Mask row 1 is the upper one, so this value must appear in the file's row 0 and the one at
    // (0, 0) in row 1.
    mask.SetValue(3, 1, 0x1234);
    for (const int32_t depth : {8, 16}) {
        const std::string file = folder / ("mask" + std::to_string(depth) + ".png");
        ASSERT_TRUE(mask.SavePNG(file, depth));
        TPNGManager png;
        ASSERT_TRUE(png.ReadPixelsFile(file, true));
        EXPECT_EQ(png.BitDepth, depth);
        EXPECT_EQ(png.Text, "");
        const int32_t full = depth == 8 ? 255 : 65535;
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 4; ++x) {
                int32_t expected = x == 0 && y == 1 ? full : 0;
                // Eight bits keep the high byte of the 16-bit value: 0x1234 becomes 0x12 and 65535
                // becomes 255.
                if (x == 3 && y == 0) expected = depth == 8 ? 0x12 : 0x1234;
                EXPECT_EQ(png.GetPixelColor(x, y).Green, expected) << depth << ": " << x << ", " << y;
            }
#ifdef ORVETICA_TEST_PNGCHECK
        ExpectPngcheckOk(file, folder);
#endif
    }
    // 12 is not a bit depth that PNG knows, so the call must fail.
    EXPECT_FALSE(mask.SavePNG(folder / "mask12.png", 12));
}

// --- Document image PNG ---

std::string ImportedObject(const std::string& file, int32_t& bitpix, TFitsStrings& header)
{
    // Reads the information without the pixels and builds a header from the PNG's text, size and
    // depth. It gives back OBJECT, with BITPIX through the reference parameter. A palette file
    // counts as colour.
    TPNGManager png;
    EXPECT_TRUE(png.ReadInfoFile(file));
    header.ImportText(png.Text, png.Width, png.Height, png.BitDepth, png.IsColor || png.IsPalette);
    bitpix = header.GetInteger("BITPIX");
    bool found = false;
    return header.GetString("OBJECT", found);
}

TEST(ImagePng, WholeNumbersAreKeptExactly)
{
    TTempFolder folder;
    struct TCase
    {
        float Low, High;
        bool Color;
        int32_t Depth;
    };
    for (const TCase& c : {TCase{0, 255, false, 8}, TCase{3, 200, true, 8}, TCase{0, 65535, false, 16},
                           TCase{0, 1000, true, 16}}) {
        TAImage image;
        image.Resize(7, 5, c.Color);
        // The header says 16 bits in each case, so a file with 8 shows that the depth follows the
        // pixel values and not this card.
        image.Header.SetImageFormat(7, 5, 16, c.Color);
        image.Header.SetString("OBJECT", "M 51", true);
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 7; ++x) {
                // x + 7 * y runs from 0 to 34 over the 7 x 5 pixels, so v takes both Low and High.
                // The other two formulas stay within the same range, so the expected depth holds
                // for all three channels.
                const float v = c.Low + (c.High - c.Low) * static_cast<float>((x + 7 * y) % 35) / 34.0f;
                image.SetPixelRGB(x, y, std::round(v), std::round(c.High - v + c.Low),
                                  std::round(v / 2 + c.Low / 2));
            }
        const std::string file = folder / "image.png";
        ASSERT_TRUE(image.SaveToPNG(file));
#ifdef ORVETICA_TEST_PNGCHECK
        ExpectPngcheckOk(file, folder);
#endif
        TPNGManager png;
        ASSERT_TRUE(png.ReadPixelsFile(file, true));
        EXPECT_EQ(png.BitDepth, c.Depth);
        EXPECT_EQ(png.IsColor, c.Color);
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 7; ++x) {
                // The PNG's row 0 is the top and the image's row 0 the bottom, hence 4 - y for
                // five rows.
                const TPNGManager::TColor p = png.GetPixelColor(x, 4 - y);
                const TAImage::TRgb v = image.GetRGB(x, y);
                EXPECT_EQ(p.Green, v.G);
                // A grey PNG gives its one sample for all three channels.
                EXPECT_EQ(p.Red, c.Color ? v.R : v.G);
                EXPECT_EQ(p.Blue, c.Color ? v.B : v.G);
            }
        int32_t bitpix = 0;
        TFitsStrings header;
        EXPECT_EQ(ImportedObject(file, bitpix, header), "M 51");
        EXPECT_EQ(bitpix, c.Depth);
        EXPECT_EQ(header.GetInteger("NAXIS"), c.Color ? 3 : 2);
    }
}

TEST(ImagePng, OtherDataAreWrittenFromBzeroInStepsOfBscale)
{
    // Samples = (value - BZERO) / BSCALE: whole numbers spanning at most
    // 65535 in steps of 1 from their minimum, anything else in 65535 steps
    // over its range; the display levels stay in the image's units.
    struct TCase
    {
        bool FloatData;
        std::vector<float> Values;
        double Bzero, Bscale;
        std::vector<int32_t> Samples;
    };
    // In the first case 11693 - (-1356) = 13049 fits in 16 bits, so the step is 1. In the third
    // the span is 131070, the step 2, and 0 becomes 100000 / 2 = 50000. In the last, 0.25 lies
    // 1.25 above the minimum: 1.25 / 3 * 65535 = 27306.25, stored as 27306.
    const TCase cases[] = {
        {false, {-1356.0f, 0.0f, 5.0f, 11693.0f}, -1356.0, 1.0, {0, 1356, 1361, 13049}},
        {false, {70000.0f, 100000.0f, 100000.0f, 70001.0f}, 70000.0, 1.0, {0, 30000, 30000, 1}},
        {false,
         {-100000.0f, 0.0f, 31070.0f, 31070.0f},
         -100000.0,
         131070.0 / 65535.0,
         {0, 50000, 65535, 65535}},
        {true, {-1.0f, 0.25f, 0.5f, 2.0f}, -1.0, 3.0 / 65535.0, {0, 27306, 32768, 65535}},
    };
    TTempFolder folder;
    for (const TCase& c : cases) {
        TAImage image;
        image.Resize(4, 1, false);
        image.FloatData = c.FloatData;
        for (int32_t x = 0; x < 4; ++x)
            image.Main->SetPixel(x, 0, c.Values[static_cast<size_t>(x)]);
        image.Header.SetImageFormat(4, 1, -32, false);
        image.Header.SetDisplayLevels(0.0f, 1.0f, 0.0f);
        const std::string file = folder / "scaled.png";
        ASSERT_TRUE(image.SaveToPNG(file));
        TPNGManager png;
        ASSERT_TRUE(png.ReadPixelsFile(file, true));
        EXPECT_EQ(png.BitDepth, 16);
        // The image is one row high, so no flip is needed here.
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(png.GetPixelColor(x, 0).Green, c.Samples[static_cast<size_t>(x)])
                << c.Values[0] << " " << x;
        TFitsStrings stored;
        stored.SetMinimal();
        stored.AddFromText(png.Text);
        bool found = false;
        // The tolerance is relative to BZERO, so each case needs a BZERO other than 0; otherwise
        // only an exact match would pass.
        EXPECT_NEAR(stored.GetFloat("BZERO", found), c.Bzero, 1e-9 * std::fabs(c.Bzero));
        EXPECT_TRUE(found);
        EXPECT_NEAR(stored.GetFloat("BSCALE", found), c.Bscale, 1e-12 * c.Bscale);
        EXPECT_TRUE(found);
        double black = 0, white = 0;
        int32_t type = 0;
        std::string curve;
        ASSERT_TRUE(stored.GetDisplayLevels(black, white, type, curve));
        // Levels turned into sample units would differ: in the last case the value 1.0 is sample
        // 43690.
        EXPECT_EQ(black, 0.0);
        EXPECT_EQ(white, 1.0);
    }
}

TEST(ImagePng, WithoutLibdeflateNothingIsWritten)
{
    TTempFolder folder;
    const std::string file = folder.Write("kept.png", "older");
    TAImage image;
    LibDeflateReplaceLibrary("libdeflate-missing.so.0");
    // EXPECT and not ASSERT, here and for the mask, so that the test goes on after a failure and
    // reaches the line that puts the library back.
    EXPECT_FALSE(image.SaveToPNG(file));
    TAMask mask;
    mask.SetSize(3, 3);
    EXPECT_FALSE(mask.SavePNG(file, 8));
    LibDeflateReplaceLibrary(TLibDeflateLibrary::kLibraryFile);
    EXPECT_EQ(ReadBytes(file), "older");
}

// --- BMP ---

TEST(BmpWriter, RowsPadAndDecodeInNetpbm)
{
    TTempFolder folder;
    vcl::TBitmap bitmap = PositionBitmap(3, 2, 1);
    // Gives the middle pixel of the top row three different channels, so a swapped order or a
    // wrong grey weight shows.
    vcl::SetBitmapColor(bitmap, 1, 0, 0xFF8040);
    const std::string colourFile = folder / "colour.bmp";
    const std::string greyFile = folder / "grey.bmp";
    ASSERT_TRUE(SaveBitmap(bitmap, colourFile, true));
    ASSERT_TRUE(SaveBitmap(bitmap, greyFile, false));
    const std::string colour = ReadBytes(colourFile), grey = ReadBytes(greyFile);
    // 54 bytes are the file header (14) and the info header (40). Three pixels take 9 bytes,
    // filled up to 12 because BMP rows end on a multiple of four.
    EXPECT_EQ(colour.size(), 54u + 12 * 2);
    // The grey form adds a palette of 256 entries of 4 bytes, and its rows of three bytes are
    // filled up to 4.
    EXPECT_EQ(grey.size(), 54u + 1024 + 4 * 2);
    EXPECT_EQ(colour.substr(0, 2), "BM");
    // The bottom row first: blue, green, red of (0, 0), ... then 3 zero bytes.
    EXPECT_EQ(colour.substr(54, 12), std::string("\x2B\x00\x00\x2B\x00\x01\x2B\x00\x02\0\0\0", 12));
    // The weights add up to 256, so white stays 255 after the shift. 0xFF8040 gives (19635 + 19328
    // + 1792) >> 8 = 159.
    const auto greyOf = [](uint32_t c) {
        return static_cast<char>((77 * (c >> 16 & 0xFF) + 151 * (c >> 8 & 0xFF) + 28 * (c & 0xFF)) >> 8);
    };
    // Past headers and palette, + 4 skips the bottom row and + 1 goes to the middle pixel of the
    // top row. The offset + 3 below is the filler byte of the bottom row.
    EXPECT_EQ(grey[54 + 1024 + 4 + 1], greyOf(0xFF8040));
    EXPECT_EQ(grey[54 + 1024 + 3], '\0');

    TImg32 square(false);
    square.SetSize(2, 2);
    const std::string small = folder / "small.bmp";
    ASSERT_TRUE(square.SaveBmp(small, true));
    // 54 + 1024 + two rows of 4 bytes: the form with a palette, although true is passed. Three
    // bytes per pixel would give only 70.
    EXPECT_EQ(ReadBytes(small).size(), 1086u);

    vcl::TBitmap wide(30000, 1, vcl::TPixelFormat::pf32bit);
    ASSERT_TRUE(SaveBitmap(wide, folder / "wide.bmp", true));
    // A row of 90000 bytes is already a multiple of four and gets no filler.
    EXPECT_EQ(ReadBytes(folder / "wide.bmp").size(), 54u + 90000);

    vcl::TBitmap rgb24(2, 2, vcl::TPixelFormat::pf24bit);
    // A 24-bit bitmap is refused with an exception, not with a false result.
    EXPECT_THROW(SaveBitmap(rgb24, folder / "no.bmp", true), EOrvetica);
#ifdef ORVETICA_TEST_BMPTOPNM
    for (const bool isGrey : {false, true}) {
        EXPECT_EQ(RunCommand(std::string(ORVETICA_TEST_BMPTOPNM) + " " +
                             Quoted(isGrey ? greyFile : colourFile) + " 2>/dev/null > " +
                             Quoted(folder / "out.pnm")),
                  0);
        const std::string pnm = ReadBytes(folder / "out.pnm");
        const std::string head = isGrey ? "P5\n3 2\n255\n" : "P6\n3 2\n255\n";
        ASSERT_TRUE(pnm.starts_with(head)) << pnm.substr(0, 20);
        std::string pixels;
        // A PNM file starts with the top row, as the bitmap's r does, so the BMP's order from the
        // bottom must have been undone by the decoder.
        for (int32_t r = 0; r < 2; ++r)
            for (int32_t x = 0; x < 3; ++x) {
                const uint32_t c = vcl::GetBitmapColor(bitmap, x, r);
                if (isGrey)
                    pixels += greyOf(c);
                else
                    pixels += {static_cast<char>(c >> 16), static_cast<char>(c >> 8), static_cast<char>(c)};
            }
        EXPECT_EQ(pnm.substr(head.size()), pixels);
    }
#endif
}

// --- Small bitmap helpers ---

TEST(BitmapHelpers, FitIntoKeepsTheAspectInsideTheBox)
{
    struct TCase
    {
        int32_t Width, Height, ExpectedWidth, ExpectedHeight;
    };
    // The expected sizes fill a 100 x 100 box, whatever the bitmap's height of 7 was before. 300 x
    // 700 gives 300 * 100 / 700 = 42.9, cut to 42; 1 x 1000 would come to a width of 0.1 and is
    // raised to 1.
    for (const TCase& c : {TCase{4000, 1000, 100, 25}, TCase{1, 1000, 1, 100}, TCase{1000, 1000, 100, 100},
                           TCase{300, 700, 42, 100}}) {
        vcl::TBitmap bitmap(100, 7, vcl::TPixelFormat::pf32bit);
        FitInto(bitmap, c.Width, c.Height);
        EXPECT_EQ(bitmap.Width(), c.ExpectedWidth);
        EXPECT_EQ(bitmap.Height(), c.ExpectedHeight);
    }
    vcl::TBitmap untouched(100, 7, vcl::TPixelFormat::pf32bit);
    // A width of 0 has no aspect, so the bitmap keeps its size.
    FitInto(untouched, 0, 10);
    EXPECT_EQ(untouched.Height(), 7);
}

TEST(BitmapHelpers, StretchTakesThePixelUnderEachCentre)
{
    // Each source column covers two target columns and each source row three target rows. The
    // centre of row 2 lies at 2.5 * 2 / 6 = 0.83, still row 0, and that of row 3 at 1.17, in row
    // 1. Source and target also differ in pixel format.
    const vcl::TBitmap source = PositionBitmap(2, 2, 0);
    vcl::TBitmap target(4, 6, vcl::TPixelFormat::pf24bit);
    StretchBitmapInto(source, target);
    for (int32_t r = 0; r < 6; ++r)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(vcl::GetBitmapColor(target, x, r), vcl::GetBitmapColor(source, x / 2, r / 3))
                << x << ", " << r;
}

// --- GIF ---

TEST(GifWriter, ColorBitsByLevels)
{
    // For powers of two from 8 to 256 the result is 256 / levels - 1, the low bits to be set: 32
    // levels give 7. Other counts, such as 100, give 0 and leave the colours as they are.
    const int32_t levels[] = {8, 16, 32, 64, 128, 256, 0, 7, 100};
    const int32_t bits[] = {31, 15, 7, 3, 1, 0, 0, 0, 0};
    for (size_t i = 0; i < std::size(levels); ++i)
        EXPECT_EQ(GifColorBits(levels[i]), bits[i]) << levels[i];
}

// The frames of a GIF file decoded by giflib, as 0x00RRGGBB rows from the top.
struct TGif
{
    // Size of the whole GIF screen. Frames and Delays have one entry for each image in the file,
    // the delays in hundredths of a second. Loops is true only for an endless repeat.
    int Width = 0, Height = 0;
    std::vector<std::vector<uint32_t>> Frames;
    std::vector<int> Delays;
    bool Loops = false;
};

TGif ReadGif(const std::string& file)
{
    TGif result;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(file.c_str(), &error);
    // DGifSlurp reads the whole file into SavedImages. If that fails, the file is closed, the test
    // marked as failed and an empty result returned.
    if (gif == nullptr || DGifSlurp(gif) != GIF_OK) {
        ADD_FAILURE() << "giflib cannot read " << file;
        if (gif != nullptr) DGifCloseFile(gif, &error);
        return result;
    }
    result.Width = gif->SWidth;
    result.Height = gif->SHeight;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        // A frame's own colour table takes precedence over the one shared by the file.
        const ColorMapObject* map =
            image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
        std::vector<uint32_t> pixels;
        for (int p = 0; p < image.ImageDesc.Width * image.ImageDesc.Height; ++p) {
            const GifColorType c = map->Colors[image.RasterBits[p]];
            pixels.push_back(static_cast<uint32_t>(c.Red << 16 | c.Green << 8 | c.Blue));
        }
        result.Frames.push_back(pixels);
        GraphicsControlBlock control;
        DGifSavedExtensionToGCB(gif, i, &control);
        result.Delays.push_back(control.DelayTime);
        // giflib attaches an extension to the image that follows it, so the loop notice is looked
        // for at the first image only. The name and its data are two neighbouring blocks, and e +
        // 1 stays below the count so that the second exists. Data 1, 0, 0 means repeat without
        // end.
        for (int e = 0; i == 0 && e + 1 < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& app = image.ExtensionBlocks[e];
            const ExtensionBlock& data = image.ExtensionBlocks[e + 1];
            result.Loops =
                result.Loops ||
                (app.Function == APPLICATION_EXT_FUNC_CODE && app.ByteCount == 11 &&
                 std::string(reinterpret_cast<const char*>(app.Bytes), 11) == "NETSCAPE2.0" &&
                 data.ByteCount == 3 && data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0);
        }
    }
    DGifCloseFile(gif, &error);
    return result;
}

TEST(GifWriter, ThreeFramesShiftedOnBlackWithReducedLevels)
{
    TTempFolder folder;
    const vcl::TBitmap first = PositionBitmap(6, 4, 0), third = PositionBitmap(6, 4, 2);
    const std::string file = folder / "blink.gif";
    // The missing second frame is left out together with its shift of 9, 9, so two frames remain.
    // 104 ms become 10 hundredths of a second, and the 105 ms further down are rounded up to 11.
    ASSERT_TRUE(SaveAnimatedGIF(&first, nullptr, &third, file, 104, 9, 9, 2, 1, 32));
    const TGif gif = ReadGif(file);
    ASSERT_EQ(gif.Frames.size(), 2u);
    EXPECT_EQ(gif.Width, 6);
    EXPECT_EQ(gif.Height, 4);
    EXPECT_TRUE(gif.Loops);
    EXPECT_EQ(gif.Delays, (std::vector<int>{10, 10}));
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t x = 0; x < 6; ++x) {
            // 32 levels set the three low bits of each channel, hence the 0x070707.
            EXPECT_EQ(gif.Frames[0][static_cast<size_t>(r * 6 + x)],
                      vcl::GetBitmapColor(first, x, r) | 0x070707);
            // Third frame drawn 2 to the right and 1 up, black elsewhere.
            const bool covered = x >= 2 && r + 1 < 4;
            // Moved up by 1, the frame's row r + 1 appears at row r, so the last row stays
            // uncovered. The black background goes through the level reduction too and comes out
            // as 0x070707.
            const uint32_t expected = covered ? vcl::GetBitmapColor(third, x - 2, r + 1) : 0;
            EXPECT_EQ(gif.Frames[1][static_cast<size_t>(r * 6 + x)], expected | 0x070707) << x << ", " << r;
        }

    // Here the second place is used, with no shift and all 256 levels, so the colours must come
    // back exactly.
    ASSERT_TRUE(SaveAnimatedGIF(&first, &first, nullptr, file, 105, 0, 0, 0, 0, 256));
    const TGif exact = ReadGif(file);
    EXPECT_EQ(exact.Delays, (std::vector<int>{11, 11}));
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_EQ(exact.Frames[1][static_cast<size_t>(r * 6 + x)], vcl::GetBitmapColor(first, x, r));
    // The first frame is required, even when a second one is given.
    EXPECT_FALSE(SaveAnimatedGIF(nullptr, &first, nullptr, folder / "none.gif", 100, 0, 0, 0, 0, 256));
#ifdef ORVETICA_TEST_GIFTEXT
    const TToolRun run = RunTool(std::string(ORVETICA_TEST_GIFTEXT) + " " + Quoted(file), folder);
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_NE(run.Output.find("application block"), std::string::npos) << run.Output;
    // The loop notice has to stand before the first image.
    EXPECT_LT(run.Output.find("application block"), run.Output.find("Image #1"));
    EXPECT_NE(run.Output.find("DelayTime: 11"), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("GIF file terminated normally"), std::string::npos) << run.Output;
#endif
}

TEST(GifWriter, ManyColoursAreQuantised)
{
    TTempFolder folder;
    vcl::TBitmap noise(40, 30, vcl::TPixelFormat::pf32bit);
    std::mt19937 random(5);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x)
            noise.Pixels32FromBottom(y)[x] = random() & 0xFFFFFF;
    const std::string file = folder / "noise.gif";
    ASSERT_TRUE(SaveAnimatedGIF(&noise, nullptr, nullptr, file, 100, 0, 0, 0, 0, 256));
    const TGif gif = ReadGif(file);
    ASSERT_EQ(gif.Frames.size(), 1u);
    double error = 0;
    for (int32_t r = 0; r < 30; ++r)
        for (int32_t x = 0; x < 40; ++x) {
            const uint32_t a = gif.Frames[0][static_cast<size_t>(r * 40 + x)],
                           b = vcl::GetBitmapColor(noise, x, r);
            for (int shift : {0, 8, 16})
                error += std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF));
        }
    // 1200 random colours in 256: a palette colour lies near each of them.
    EXPECT_LT(error / (40 * 30 * 3), 40.0);
}

TEST(GifWriter, FramesAreCroppedAndUncoveredPixelsStay)
{
    TTempFolder folder;
    const vcl::TBitmap large = PositionBitmap(10, 8, 0), small = PositionBitmap(4, 3, 1);
    const Frames frames = {&large, &small};
    // Columns 2..5, image rows 1..4.
    const std::string file = folder / "frames.gif";
    // The rectangle is left, top, right, bottom with both ends included, and the top is the larger
    // number as rows count from the bottom: 5 - 2 + 1 = 4 columns and 4 - 1 + 1 = 4 rows.
    ASSERT_TRUE(SaveFramesGIF(frames, TRect{2, 4, 5, 1}, file, 50, 256));
    const TGif gif = ReadGif(file);
    ASSERT_EQ(gif.Frames.size(), 2u);
    EXPECT_EQ(gif.Width, 4);
    EXPECT_EQ(gif.Height, 4);
    EXPECT_EQ(gif.Delays, (std::vector<int>{5, 5}));
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t x = 0; x < 4; ++x) {
            // The file's first row is the crop's top, image row 4, and its first column is image
            // column 2.
            const int32_t imageRow = 4 - r, column = x + 2;
            const uint32_t fromLarge = static_cast<uint32_t>(column << 16 | imageRow << 8 | 3);
            EXPECT_EQ(gif.Frames[0][static_cast<size_t>(r * 4 + x)], fromLarge);
            // The small frame covers columns 2..3 and image rows 1..2.
            const bool covered = column <= 3 && imageRow <= 2;
            // Both bitmaps share the bottom-left corner. Where the small one has no pixel, the
            // large frame stays visible; blue tells them apart, 3 for the first and 43 for the
            // second.
            EXPECT_EQ(gif.Frames[1][static_cast<size_t>(r * 4 + x)],
                      covered ? static_cast<uint32_t>(column << 16 | imageRow << 8 | 43) : fromLarge)
                << x << ", " << r;
        }
    EXPECT_FALSE(SaveFramesGIF(Frames{}, TRect{0, 1, 1, 0}, folder / "none.gif", 50, 256));
    // Right lies left of left, so the crop is empty and the call must fail.
    EXPECT_FALSE(SaveFramesGIF(frames, TRect{3, 1, 2, 0}, folder / "none.gif", 50, 256));
}

// --- Animated PNG ---

TEST(ApngWriter, CroppedFramesWithReducedLevels)
{
    TTempFolder folder;
    const vcl::TBitmap a = PositionBitmap(12, 9, 0), b = PositionBitmap(12, 9, 1, vcl::TPixelFormat::pf24bit);
    const Frames frames = {&a, &b};
    // Eight columns, 3 to 10, and five rows, 6 down to 2. Mixing a 32-bit with a 24-bit frame
    // covers both pixel formats in one file.
    const TRect crop{3, 6, 10, 2};
    const std::string file = folder / "blink.png";
    ASSERT_TRUE(SaveAnimatedPNG(frames, crop, file, 200, 16, false));
#ifdef ORVETICA_TEST_PNGCHECK
    ExpectPngcheckOk(file, folder);
#endif
    std::string expected;
    // With 16 levels red and green get their four low bits set but blue five, so the blue values 3
    // and 43 become 31 and 63.
    for (int32_t k = 0; k < 2; ++k)
        for (int32_t r = 0; r < 5; ++r)
            for (int32_t x = 0; x < 8; ++x)
                expected += {static_cast<char>((x + 3) | 15), static_cast<char>((6 - r) | 15),
                             static_cast<char>((k * 40 + 3) | 31)};
    const std::vector<TChunk> chunks = ChunksOf(ReadBytes(file));
    ASSERT_GE(chunks.size(), 2u);
    EXPECT_EQ(BigEndianAt(chunks[0].Data, 0), 8u);
    EXPECT_EQ(BigEndianAt(chunks[0].Data, 4), 5u);
    // A PNG counts as animated only if acTL comes before the image data; here it must follow IHDR
    // directly.
    EXPECT_EQ(chunks[1].Type, "acTL");
#ifdef ORVETICA_TEST_FFMPEG
    EXPECT_EQ(FfmpegFrames(file, "apng", "rgb24", folder), expected);
#endif

    ASSERT_TRUE(SaveAnimatedPNG(frames, crop, file, 200, 256, true));
#ifdef ORVETICA_TEST_FFMPEG
    const std::string grey = FfmpegFrames(file, "apng", "gray", folder);
    // Two frames of 8 x 5 pixels at one byte each, since the last argument true asks for grey.
    ASSERT_EQ(grey.size(), 80u);
    // (R + 2G + B) / 4 of the first frame's top-left pixel: column 3, row 6.
    EXPECT_EQ(static_cast<unsigned char>(grey[0]), (3 + 2 * 6 + 3) >> 2);
#endif
    EXPECT_FALSE(SaveAnimatedPNG(Frames{}, crop, folder / "none.png", 200, 256, true));
}

// --- MPEG ---

struct TMpegFile
{
    int32_t RateCode = 0;
    int32_t Pictures = 0;
};

TMpegFile MpegFacts(const std::string& file)
{
    const std::string bytes = ReadBytes(file);
    TMpegFile facts;
    // The low half of byte 7 in an MPEG sequence header is the frame rate code: 3 is 25 pictures a
    // second, 5 is 30 and 8 is 60.
    if (bytes.size() > 8) facts.RateCode = static_cast<unsigned char>(bytes[7]) & 0x0F;
    // Counts the start code 00 00 01 00, which opens each picture. Writing the bound as i + 3 <
    // size avoids the wrap-around that size - 3 would have on a very short file.
    for (size_t i = 0; i + 3 < bytes.size(); ++i)
        if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1 && bytes[i + 3] == 0) ++facts.Pictures;
    return facts;
}

TEST(MpegWriter, RateAndRepeatsFollowTheDelay)
{
    TTempFolder folder;
    const vcl::TBitmap a = PositionBitmap(40, 30, 0), b = PositionBitmap(40, 30, 1);
    const Frames frames = {&a, &b, &a};
    const TRect crop{4, 25, 35, 2};
    struct TCase
    {
        int32_t DelayMs, RateCode, Pictures;
    };
    // Long delays repeat pictures at 25 a second, 40 ms each: 200 ms need 5 of them, so three
    // frames give 15, and 100 ms give 2 for each frame. Short delays move to a faster rate with
    // one picture for each frame: 35 ms to 30 a second, 17 ms to 60.
    for (const TCase& c : {TCase{200, 3, 15}, TCase{100, 3, 6}, TCase{36, 3, 3}, TCase{35, 5, 3},
                           TCase{30, 5, 3}, TCase{18, 5, 3}, TCase{17, 8, 3}}) {
        const std::string file = folder / "video.mpg";
        ASSERT_TRUE(SaveMPEG(frames, crop, file, c.DelayMs, 8));
        const TMpegFile facts = MpegFacts(file);
        EXPECT_EQ(facts.RateCode, c.RateCode) << c.DelayMs;
        EXPECT_EQ(facts.Pictures, c.Pictures) << c.DelayMs;
#ifdef ORVETICA_TEST_FFMPEG
        std::string log;
        const std::string decoded = FfmpegFrames(file, "mpegvideo", "yuv420p", folder, &log);
        EXPECT_EQ(log, "");
        // The crop is 32 x 24 pixels, and yuv420p takes one and a half bytes for each, as the two
        // colour planes have half the width and height.
        EXPECT_EQ(decoded.size(), static_cast<size_t>(c.Pictures) * (32 * 24 * 3 / 2)) << c.DelayMs;
#endif
    }
    const std::string kept = folder.Write("kept.mpg", "older");
    EXPECT_FALSE(SaveMPEG(frames, crop, kept, 100, 0));
    // Columns 0 to 4095 make 4096, one more than the 12-bit width field of the sequence header can
    // hold.
    EXPECT_FALSE(SaveMPEG(frames, TRect{0, 0, 4095, 0}, kept, 100, 8));
    EXPECT_EQ(ReadBytes(kept), "older");
    // The cases all wrote to the same video.mpg, so with kept.mpg there are two files, and no
    // partial output remains from the refused calls.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2);
}

} // namespace
} // namespace ov
