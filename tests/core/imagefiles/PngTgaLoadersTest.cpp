// The PNG loader (against libpng), with the program's header chunk and the
// FreeImage fallback for files the codec refuses; the TGA loader (against
// the PPM files netpbm's ppmtotga starts from).

#include "core/imagefiles/PictureTestSupport.h"

#include "base/options/TOVOptions.h"
#include "imagefiles/ImaFiles.h"
#include "imagefiles/TPNGManager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ov {
namespace {

using namespace picturetest;

// The global options are reset on both sides of a test because tests here change them and the
// loaders run with them. A value left behind, such as the AddObsKeysOnImport set further down,
// would otherwise reach the next test.
class PngLoader : public ::testing::Test
{
protected:
    void SetUp() override { ResetGlobalOptions(); }
    void TearDown() override { ResetGlobalOptions(); }
    TTempFolder folder_;
};

#ifdef ORVETICA_TEST_LIBPNG
// LibPNG's samples without the alpha channel, and the alpha channel alone.
TPixels ColourOf(const pngtest::TSamples& s, bool alpha)
{
    // With alpha the last channel is left out: RGBA keeps 3 of its 4 channels, grey with alpha 1
    // of 2.
    const int colours = alpha ? s.Channels - 1 : s.Channels;
    TPixels p{s.Width, s.Height, colours, {}};
    // The index moves one whole pixel at a time and copies the leading colour samples, so RGBA
    // takes samples 0 to 2, then 4 to 6, and so on. Samples without values, as a failed libpng
    // decode returns them, never enter the loop, which matters because their channel count of 0
    // would not advance it.
    for (size_t i = 0; i < s.Values.size(); i += static_cast<size_t>(s.Channels))
        p.Values.insert(p.Values.end(), s.Values.begin() + static_cast<ptrdiff_t>(i),
                        s.Values.begin() + static_cast<ptrdiff_t>(i + colours));
    return p;
}

// Takes the last channel of the pixels, so for RGBA the samples 3, 7, 11 and onward, in libpng's
// order from the top row down.
std::vector<uint16_t> AlphaOf(const pngtest::TSamples& s)
{
    std::vector<uint16_t> alpha;
    for (size_t i = static_cast<size_t>(s.Channels) - 1; i < s.Values.size();
         i += static_cast<size_t>(s.Channels))
        alpha.push_back(s.Values[i]);
    return alpha;
}

// The mask values, the top row first.
std::vector<uint16_t> MaskOf(const TAImage& image)
{
    std::vector<uint16_t> values;
    // The image counts its rows from the bottom, so the walk starts at the highest y to give the
    // same order as AlphaOf.
    for (int32_t y = image.Height() - 1; y >= 0; --y)
        for (int32_t x = 0; x < image.Width(); ++x)
            values.push_back(image.Mask.GetValue(x, y));
    return values;
}

// Status and BITPIX depend on the sample depth: the 8-bit files are expected as kPicture, the
// 16-bit one with the plain loaded status. None of these files carries alpha, so no mask may be
// allocated for them.
TEST_F(PngLoader, PublishedFilesMatchLibpng)
{
    const struct
    {
        const char* file;
        bool color;
        int32_t status;
        int32_t bitpix;
    } cases[] = {
        {"camera.png", false, kPicture, 8},
        {"astronaut.png", true, kPicture, 8},
        {"chessboard_RGB.png", true, kStatusLoaded, 16},
        {"palette_color.png", true, kPicture, 8},
        // One-bit grey is widened to 0 and 255: 8-bit data.
        {"checker_bilevel.png", false, kPicture, 8},
    };
    for (const auto& c : cases) {
        const std::string path = pngtest::TestFile(c.file);
        const TOpened opened = Open(path);
        ASSERT_EQ(opened.Status, c.status) << c.file;
        EXPECT_EQ(opened.Image->IsColor(), c.color) << c.file;
        EXPECT_EQ(opened.Image->Header.GetInteger("BITPIX"), c.bitpix) << c.file;
        // When libpng cannot read the file this comes back empty with size 0 x 0, so the
        // comparison below fails instead of passing on nothing.
        const pngtest::TSamples s = pngtest::LibpngSamples(path);
        EXPECT_EQ(ImagePixels(*opened.Image), ColourOf(s, false)) << c.file;
        EXPECT_FALSE(opened.Image->Mask.IsAllocated()) << c.file;
    }
}

TEST_F(PngLoader, AlphaGoesIntoTheMaskOpaqueAs65535)
{
    const std::string path = pngtest::TestFile("logo.png");
    const TOpened opened = Open(path);
    ASSERT_EQ(opened.Status, kPicture);
    const pngtest::TSamples s = pngtest::LibpngSamples(path);
    EXPECT_EQ(ImagePixels(*opened.Image), ColourOf(s, true));
    std::vector<uint16_t> expected = AlphaOf(s);
    // Without a fully opaque pixel in the logo, the comparison would not show that opaque becomes
    // 65535.
    ASSERT_TRUE(std::count(expected.begin(), expected.end(), 255) > 0);
    // Multiplying by 257 spreads 8-bit alpha over the whole 16-bit range: 0 stays 0, 128 becomes
    // 32896 and 255 becomes 65535.
    for (uint16_t& a : expected)
        a = static_cast<uint16_t>(a * 257);
    EXPECT_EQ(MaskOf(*opened.Image), expected);

    // Alpha 0, 128 and 255 of a file written here, 8 and 16 bits deep.
    for (const int32_t depth : {8, 16}) {
        TPNGManager png;
        png.Width = 3;
        png.Height = 1;
        png.BitDepth = depth;
        png.IsColor = true;
        png.HasAlpha = true;
        ASSERT_TRUE(png.Allocate());
        const int32_t top = depth == 8 ? 255 : 65535;
        // The three pixels share one colour and differ in alpha alone, from transparent through
        // half to opaque.
        png.SetRGB(0, 0, 10, 20, 30, 0);
        png.SetRGB(1, 0, 10, 20, 30, depth == 8 ? 128 : 32768);
        png.SetRGB(2, 0, 10, 20, 30, top);
        const std::string file = folder_ / "alpha.png";
        ASSERT_TRUE(png.SaveToFile(file));
        const TOpened small = Open(file);
        // The status is masked because this test asks just whether the file loaded; other bits may
        // be set as well.
        ASSERT_EQ(small.Status & kStatusLoaded, kStatusLoaded);
        // Alpha of 8 bits is widened to 128 * 257 = 32896, while 16-bit alpha must arrive
        // unchanged as 32768.
        const uint16_t half = depth == 8 ? 128 * 257 : 32768;
        EXPECT_EQ(MaskOf(*small.Image), (std::vector<uint16_t>{0, half, 65535})) << depth;
    }
}

// The fallback decoder has to deliver the same row order, colours and mask scale as the codec does
// for other files, so the checks are those of the alpha test.
TEST_F(PngLoader, InterlacedFileThroughFreeImage)
{
    const std::string path = pngtest::TestFile("pngtest.png");
    const TOpened opened = Open(path);
    ASSERT_EQ(opened.Status, kPicture);
    EXPECT_TRUE(opened.Image->IsColor());
    const pngtest::TSamples s = pngtest::LibpngSamples(path);
    // Both helpers below treat the last channel as alpha, so the reference must really have four.
    ASSERT_EQ(s.Channels, 4);
    EXPECT_EQ(ImagePixels(*opened.Image), ColourOf(s, true));
    std::vector<uint16_t> expected = AlphaOf(s);
    for (uint16_t& a : expected)
        a = static_cast<uint16_t>(a * 257);
    EXPECT_EQ(MaskOf(*opened.Image), expected);
}
#endif

TEST_F(PngLoader, SixteenBitPngKeepsItsHeaderAndLevels)
{
    TAImage saved;
    saved.Resize(9, 6, false);
    saved.Header.SetImageFormat(9, 6, 16, false);
    saved.Header.SetString("OBJECT", "NGC 7000", true);
    saved.Header.SetFloat("AVISUMIN", 100.0, true);
    // These levels differ from the pixel range of 0 to 53000, so finding 100 and 3000 again shows
    // that they came from the stored header and not from the data.
    saved.Header.SetFloat("AVISUMAX", 3000.0, true);
    saved.Header.SetInteger("AVISUTYP", 0, true);
    // The 54 pixels get 0, 1000, 2000 up to 53000, all different whole numbers within 16 bits, so
    // a shifted or swapped pixel would be noticed.
    for (int32_t i = 0; i < saved.PixelCount(); ++i)
        saved.Main->Data[i] = static_cast<float>(i * 1000 % 65536);
    const std::string path = folder_ / "header.png";
    ASSERT_TRUE(saved.SaveToPNG(path));

    // Even with this option on, a header restored from the file must gain no ORIGIN and no COMMENT
    // card, which the last two checks confirm.
    GlobalOptions.Files.AddObsKeysOnImport = true;
    const TOpened opened = Open(path);
    ASSERT_EQ(opened.Status, kStatusLoaded | kStatusHeaderFromFile);
    EXPECT_TRUE(opened.Image->SameContent(saved));
    bool found = false;
    EXPECT_EQ(opened.Image->Header.GetString("OBJECT", found), "NGC 7000");
    EXPECT_EQ(opened.Image->BlackLevel(), 100.0f);
    EXPECT_EQ(opened.Image->WhiteLevel(), 3000.0f);
    EXPECT_FALSE(opened.Image->Header.HasKey("ORIGIN"));
    EXPECT_EQ(FindCard(*opened.Image, "COMMENT"), -1);
}

TEST_F(PngLoader, ValuesOutsideSixteenBitsComeBackThroughTheHeaderScale)
{
    // A camera frame after dark subtraction (negative values), large whole
    // numbers, and real values: saved as PNG and opened again.
    struct TCase
    {
        bool FloatData;
        bool Color;
        float Low, High;
        float Tolerance;
    };
    // The whole-number cases span 13049 and 60000, which fit into 65535 steps, so they must come
    // back exactly. The real values span 1.25, making one step 1.25 / 65535, and rounding can move
    // a value by half a step; 0.6 of a step leaves a little room for float arithmetic.
    for (const TCase& c :
         {TCase{false, false, -1356.0f, 11693.0f, 0.0f}, TCase{false, true, 40000.0f, 100000.0f, 0.0f},
          TCase{true, false, -0.5f, 0.75f, 0.6f * 1.25f / 65535.0f}}) {
        TAImage saved;
        saved.Resize(9, 6, c.Color);
        saved.FloatData = c.FloatData;
        saved.Header.SetImageFormat(9, 6, c.FloatData ? -32 : 32, c.Color);
        saved.Header.SetString("OBJECT", "M 42", true);
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 9; ++x) {
                // Gives 0 to 1 in steps of 1/53 in a scattered order; pixel (4, 5), for example,
                // yields 53 and so exactly 1.
                const float t = static_cast<float>((x * 7 + y * 5) % 54) / 53.0f;
                float v = c.Low + (c.High - c.Low) * t;
                if (!c.FloatData) v = std::round(v);
                // Red runs against green and blue but stays within Low and High: where v is 40000
                // in the second case, red is 100000. Swapped planes would therefore show.
                saved.SetPixelRGB(x, y, c.High + c.Low - v, v, v);
            }
        // Both ends of the range are set outright, after the pattern, so the Minimum and Maximum
        // checks below do not depend on the pattern reaching them.
        saved.Main->SetPixel(0, 0, c.Low);
        saved.Main->SetPixel(1, 0, c.High);
        const std::string path = folder_ / "values.png";
        ASSERT_TRUE(saved.SaveToPNG(path));

        const TOpened opened = Open(path);
        ASSERT_EQ(opened.Status, kStatusLoaded | kStatusHeaderFromFile);
        const TAImage& image = *opened.Image;
        EXPECT_EQ(image.FloatData, c.FloatData);
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 9; ++x) {
                const TAImage::TRgb want = saved.GetRGB(x, y), got = image.GetRGB(x, y);
                EXPECT_NEAR(got.G, want.G, c.Tolerance) << x << "," << y;
                EXPECT_NEAR(got.R, want.R, c.Tolerance) << x << "," << y;
                EXPECT_NEAR(got.B, want.B, c.Tolerance) << x << "," << y;
            }
        EXPECT_NEAR(image.Minimum, c.Low, c.Tolerance);
        EXPECT_NEAR(image.Maximum, c.High, c.Tolerance);
        bool found = false;
        EXPECT_EQ(image.Header.GetString("OBJECT", found), "M 42");
        // The scale served the file only: the image holds the values.
        EXPECT_FALSE(image.Header.HasKey("BZERO"));
        EXPECT_FALSE(image.Header.HasKey("BSCALE"));
    }
}

// A header whose BZERO or BSCALE would take the samples to 2^63 or beyond
// (infinity among them) is no file the program wrote: refused, where the
// planes' range pass would repair every such value to 0 and the file open as
// zeros. A scale that keeps the samples within reach still loads.
TEST_F(PngLoader, HeaderScalesBeyondTheUsableRangeAreRefused)
{
    // Writes a 3 x 2 grey PNG whose header text is exactly the given cards. The samples are 0, 20,
    // 40 in the top row and 1, 21, 41 below it. The checks inside are EXPECT because ASSERT cannot
    // be used in a function that returns a value.
    const auto writePng = [&](const std::string& name, const std::string& cards, int32_t depth) {
        TPNGManager png;
        png.Width = 3;
        png.Height = 2;
        png.BitDepth = depth;
        EXPECT_TRUE(png.Allocate());
        png.UpdateBytesPerPixel();
        png.Text = std::string(TPNGManager::kTextKey) + cards;
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 3; ++x)
                png.SetGray(x, y, 20 * x + y, 0);
        const std::string path = folder_ / name;
        EXPECT_TRUE(png.SaveToFile(path));
        return path;
    };
    // The limit is reckoned with the largest sample the depth can hold, not with the 41 in the
    // file: 65535 * 1.4074E14 passes 2^63 and is refused, 65535 * 1.4073E14 stays below and loads.
    // For 8 bits the same border lies between 255 * 3.6E16 and 255 * 3.7E16.
    const struct
    {
        const char* Cards;
        int32_t Depth;
        // Pixel (2, 1), the sample 40 scaled, for a file that loads.
        double Value;
    } cases[] = {
        {"BZERO   = 1E39\nBSCALE  = 1\n", 16, 0},
        {"BZERO   = 0\nBSCALE  = 1E308\n", 16, 0},
        {"BZERO   = -1E308\n", 8, 0},
        {"BZERO   = 0\nBSCALE  = 1E34\n", 16, 0}, // 65535 x 1e34 exceeds single precision
        {"BZERO   = 3.4E38\nBSCALE  = 1E34\n", 8, 0},
        {"BSCALE  = -1E36\n", 16, 0},
        // Every sample at 3.5e24 and more, or at 9.3e18: all would be 0.
        {"BZERO   = 0.5\nBSCALE  = 2.5E20\n", 16, 0},
        {"BZERO   = 9.3E18\nBSCALE  = 1\n", 16, 0},
        {"BZERO   = -9.3E18\n", 8, 0},
        // The largest samples beyond 2^63, either way.
        {"BSCALE  = 1.4074E14\n", 16, 0},
        {"BSCALE  = -3.7E16\n", 8, 0},
        // Within reach.
        {"BZERO   = 0.5\nBSCALE  = 2.5\n", 16, 100.5},
        {"BZERO   = 32768\nBSCALE  = 1\n", 16, 32808},
        {"BSCALE  = -1\n", 8, -40},
        {"BSCALE  = 1.4073E14\n", 16, 40 * 1.4073E14},
        {"BSCALE  = -3.6E16\n", 8, 40 * -3.6E16},
    };
    for (const auto& c : cases) {
        const TOpened opened = Open(writePng("scaled.png", c.Cards, c.Depth));
        // A Value of 0 marks a file that must be refused, so a case meant to load needs an
        // expected value other than 0.
        if (c.Value == 0) {
            EXPECT_EQ(opened.Status, kStatusNotLoaded) << c.Cards;
            continue;
        }
        ASSERT_EQ(opened.Status, kStatusLoaded | kStatusHeaderFromFile) << c.Cards;
        // The image counts rows from the bottom, so its row 1 is the PNG's top row, where x = 2
        // holds 40. With BZERO 0.5 and BSCALE 2.5 that gives 0.5 + 2.5 * 40 = 100.5.
        EXPECT_FLOAT_EQ(opened.Image->Main->GetPixel(2, 1), static_cast<float>(c.Value)) << c.Cards;
        // The samples differ, so equal extremes would mean that the plane had been flattened, for
        // instance to zeros.
        EXPECT_NE(opened.Image->Minimum, opened.Image->Maximum) << c.Cards;
    }
}

TEST_F(PngLoader, ANonPngFileIsAFormatErrorAndATooWideOneTooLarge)
{
    std::string noise;
    // Unsigned arithmetic wraps, so the bytes are the same on every run; the first one is 0, which
    // no PNG signature starts with.
    for (int32_t i = 0; i < 4096; ++i)
        noise += static_cast<char>((i * 2654435761u) >> 13);
    EXPECT_EQ(OpenErrorText(Open(folder_.Write("noise.png", noise)).Status), "Incompatible file format");
    EXPECT_EQ(OpenErrorText(Open(folder_.Write("short.png", "not a png at all")).Status),
              "Incompatible file format");
    // One pixel wider than the limit of 30000 and without any image data, so the size has to be
    // judged from the header chunk alone.
    const std::string wide = pngtest::kSignature +
                             pngtest::ChunkBytes("IHDR", pngtest::IhdrData(30001, 1, 8, 0)) +
                             pngtest::ChunkBytes("IEND", "");
    EXPECT_EQ(OpenErrorText(Open(folder_.Write("wide.png", wide)).Status), "Max size is : 30000 x 30000");
}

// The tests compare TGA files with the netpbm picture they were made from. SetUp converts the
// astronaut PNG once per test, and a failed conversion stops the test before its body runs.
class TgaLoader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGlobalOptions();
        ppm_ = folder_ / "astronaut.ppm";
        ASSERT_EQ(RunCommand("pngtopnm " + Quoted(DataFile("png/astronaut.png")) + " > " + Quoted(ppm_) +
                             " 2>/dev/null"),
                  0);
    }
    // The TGA file ppmtotga makes of the PPM (or PGM) with the options.
    std::string Tga(const std::string& options, const std::string& input)
    {
        // A second call overwrites this file, which is harmless because the caller gets the bytes
        // and writes its variants under other names.
        const std::string tga = folder_ / "picture.tga";
#ifdef ORVETICA_TEST_PPMTOTGA
        EXPECT_EQ(RunCommand(std::string(ORVETICA_TEST_PPMTOTGA) + " " + options + " " + Quoted(input) +
                             " > " + Quoted(tga) + " 2>/dev/null"),
                  0);
#endif
        return ReadBytes(tga);
    }
    TTempFolder folder_;
    std::string ppm_;
};

// The picture's rows in the other order, with the top-origin bit set.
std::string TopFirst(const std::string& tga, size_t dataOffset, size_t rowBytes, int32_t height)
{
    std::string turned = tga.substr(0, dataOffset);
    // Bit 0x20 of the descriptor byte says that the first stored row is the top one; without it
    // the turned rows would open upside down.
    turned[17] = static_cast<char>(turned[17] | 0x20);
    // Rows are copied from the last to the first, and anything behind the pixel data is dropped.
    for (int32_t r = height - 1; r >= 0; --r)
        turned += tga.substr(dataOffset + static_cast<size_t>(r) * rowBytes, rowBytes);
    return turned;
}

#ifdef ORVETICA_TEST_PPMTOTGA
TEST_F(TgaLoader, TrueColourFilesEqualTheirPpm)
{
    const std::string tga = Tga("-rgb -norle", ppm_);
    // Byte 2 is the image type; 2 is uncompressed true colour, which the fixed row offsets used
    // below depend on.
    ASSERT_EQ(tga[2], 2);
    const TPixels expected = ReadPnm(ppm_);
    const size_t idLength = static_cast<unsigned char>(tga[0]);
    const size_t data = 18 + idLength;

    const TOpened plain = Open(folder_.Write("plain.tga", tga));
    ASSERT_EQ(plain.Status, kPicture);
    EXPECT_EQ(ImagePixels(*plain.Image), expected);

    // A longer image ID.
    std::string withId = tga;
    // The length byte and the inserted bytes must grow by the same 40. A reader that assumed a
    // fixed data offset would take the letters for pixels.
    withId[0] = static_cast<char>(idLength + 40);
    withId.insert(data, std::string(40, 'i'));
    EXPECT_EQ(ImagePixels(*Open(folder_.Write("id.tga", withId)).Image), expected);

    // The rows stored top row first.
    const std::string turned = TopFirst(tga, data, 512 * 3, 512);
    EXPECT_EQ(ImagePixels(*Open(folder_.Write("top.tga", turned)).Image), expected);

    // Run-length compressed files are left to later slots (none takes them).
    const TOpened rle = Open(folder_.Write("rle.tga", Tga("-rgb", ppm_)));
    EXPECT_EQ(OpenErrorText(rle.Status), "Incompatible file format");
}

TEST_F(TgaLoader, GreyAndColourMappedFilesAreOnePlane)
{
    const std::string pgm = folder_ / "grey.pgm";
    ASSERT_EQ(RunCommand("ppmtopgm " + Quoted(ppm_) + " > " + Quoted(pgm)), 0);
    const TPixels grey = ReadPnm(pgm);
    const std::string mono = Tga("-mono -norle", pgm);
    ASSERT_EQ(mono[2], 3);
    const TOpened opened = Open(folder_.Write("grey.tga", mono));
    ASSERT_EQ(opened.Status, kPicture);
    EXPECT_FALSE(opened.Image->IsColor());
    EXPECT_EQ(ImagePixels(*opened.Image), grey);

    // Colour-mapped: the indexes become the values, read after the map.
    const std::string mapped = Tga("-cmap -norle", pgm);
    ASSERT_EQ(mapped[2], 1);
    const TOpened indexes = Open(folder_.Write("mapped.tga", mapped));
    ASSERT_EQ(indexes.Status, kPicture);
    const size_t map = 18 + static_cast<unsigned char>(mapped[0]);
    // The entry size is given in bits and rounded up to whole bytes, so 24 bits make 3 bytes and
    // 15 bits make 2.
    const int entryBytes = (static_cast<unsigned char>(mapped[7]) + 7) / 8;
    TPixels looked{512, 512, 1, {}};
    // The map was made from a grey picture, so the first byte of an entry stands for its whole
    // colour. Index 10 with 3-byte entries is looked up at map + 30.
    for (const uint16_t index : ImagePixels(*indexes.Image).Values)
        looked.Values.push_back(static_cast<unsigned char>(mapped[map + index * entryBytes]));
    EXPECT_EQ(looked, grey);
}
#endif

TEST_F(TgaLoader, ThirtyTwoBitPixelsSkipTheirFourthByte)
{
    // 2 x 2, bottom row first: blue, green, red, alpha.
    std::string tga(18, '\0');
    // Type 2, width 2, height 2 and 32 bits per pixel; the other header bytes stay 0, so there is
    // no ID, no map and the rows start at the bottom.
    tga[2] = 2;
    tga[12] = 2;
    tga[14] = 2;
    tga[16] = 32;
    // The explicit length of 16 is needed because the data contains a zero byte. The fourth bytes
    // all differ, so any use of them would show up.
    tga += std::string("\x01\x02\x03\xFF\x04\x05\x06\x00\x07\x08\x09\x80\x0A\x0B\x0C\x01", 16);
    const TOpened opened = Open(folder_.Write("small.tga", tga));
    ASSERT_EQ(opened.Status, kPicture);
    // The second stored row is the top one, so 07 08 09 in blue, green, red order comes out first,
    // as 9, 8, 7.
    EXPECT_EQ(ImagePixels(*opened.Image), (TPixels{2, 2, 3, {9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}}));

    // A cut file is not loaded; a 16-bit true-colour file is not this reader's.
    EXPECT_EQ(Open(folder_.Write("cut.tga", tga.substr(0, 25))).Status, kStatusNotLoaded);
    tga[16] = 16;
    EXPECT_EQ(OpenErrorText(Open(folder_.Write("sixteen.tga", tga)).Status), "Incompatible file format");
    tga[16] = 32;
    // Bytes 12 and 13 hold the width, low byte first: 0x7531 is 30001, one above the limit. The 16
    // data bytes are also too few for it, yet the status must name the size.
    tga[12] = 0x31;
    tga[13] = 0x75;
    EXPECT_EQ(Open(folder_.Write("wide.tga", tga)).Status, kStatusNotLoaded | kStatusTooLarge);
}

} // namespace
} // namespace ov
