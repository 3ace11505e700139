// The loaders of pictures that arrive as bitmaps: JPEG files (against
// libjpeg-turbo's own djpeg), BMP files (against netpbm), the picture left
// in PendingPictureBitmap and the clipboard's picture.

#include "core/imagefiles/PictureTestSupport.h"
#include "core/imaging/ImagingTestSupport.h"

#include "base/options/TOVOptions.h"
#include "imagefiles/ImaFiles.h"
#include "imagefiles/ImageWriters.h"
#include "imagefiles/PictureLoaders.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <jpeglib.h>

namespace ov {
namespace {

using namespace picturetest;

// Fixture for opening pictures through the dispatcher. Options, UI services and the
// pending-picture slot are process-wide state, so they are put in a known state around a test, and
// no test may rely on what an earlier one left there.
class PictureLoaders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGlobalOptions();
        // The services hold a pointer to a member of this fixture, so TearDown has to take it back
        // before the fixture is destroyed.
        vcl::SetUiServices(&ui_);
    }
    void TearDown() override
    {
        vcl::SetUiServices(nullptr);
        // Tests put the address of a local bitmap in this slot. A test that stops at a failed
        // ASSERT before opening it would otherwise leave a dangling pointer for the next test.
        PendingPictureBitmap = nullptr;
    }

    // Also serves as the clipboard: tests set its ClipboardBitmap to decide what a paste finds.
    vcl::TRecordingUiServices ui_;
    TTempFolder folder_;
};

// A 24-bit bitmap whose pixel (x, row from the top) has the colour of F.
template <typename F> vcl::TBitmap MakeBitmap(int32_t w, int32_t h, F color)
{
    vcl::TBitmap bitmap(w, h, vcl::TPixelFormat::pf24bit);
    for (int32_t row = 0; row < h; ++row)
        for (int32_t x = 0; x < w; ++x) {
            // The colour is 0xRRGGBB while the bitmap stores blue first: 0x102030 becomes the
            // bytes 0x30, 0x20, 0x10.
            const uint32_t c = color(x, row);
            uint8_t* p = bitmap.ScanLine(row) + 3 * x;
            p[0] = static_cast<uint8_t>(c);
            p[1] = static_cast<uint8_t>(c >> 8);
            p[2] = static_cast<uint8_t>(c >> 16);
        }
    return bitmap;
}

// The bitmap's pixels as a test picture (red, green, blue), top row first.
TPixels BitmapPixels(const vcl::TBitmap& bitmap)
{
    TPixels p{bitmap.Width(), bitmap.Height(), 3, {}};
    for (int32_t row = 0; row < bitmap.Height(); ++row)
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            // Stepping by the bitmap's own pixel size lets 24-bit and 32-bit bitmaps be compared
            // with each other; the fourth byte of a 32-bit pixel is ignored. A palette bitmap must
            // not be passed, as three bytes are read per pixel.
            const uint8_t* q = bitmap.ScanLine(row) + bitmap.BytesPerPixel() * x;
            p.Values.insert(p.Values.end(), {q[2], q[1], q[0]});
        }
    return p;
}

TEST_F(PictureLoaders, JpegFrameSizeFromTheMarkers)
{
    const std::string soi("\xFF\xD8", 2);
    // A segment's length counts its own two bytes but not the marker: 2 + 4 letters = 6.
    const std::string app0 = std::string("\xFF\xE0", 2) + Be16(6) + "JFIF";
    // A frame header stores the height before the width, hence the parameter order; the expected
    // values in the table below are width first.
    auto sof = [](int marker, int h, int w) {
        // The length of 17 is that of a three-component header (8 + 3 x 3), but the string ends
        // after the width. The probe therefore has to answer from these nine bytes alone, without
        // reading the component entries.
        return std::string{'\xFF', static_cast<char>(marker)} + Be16(17) + '\x08' + Be16(h) + Be16(w);
    };
    // A size of 0 x 0 stands for "no size found". Among the cut inputs, app0.substr(0, 5) ends
    // inside the segment's payload, and sof(...).substr(0, 8) lacks just the low byte of the
    // width. The cases with 0xDA and 0xD9 put a valid frame header after the stop marker, so they
    // fail if the probe reads on past it.
    const struct
    {
        std::string bytes;
        int32_t width;
        int32_t height;
    } cases[] = {
        {soi + app0 + sof(0xC0, 480, 640), 640, 480},
        {soi + sof(0xC2, 30000, 2), 2, 30000},
        {soi + sof(0xC1, 3, 4), 4, 3},
        {soi + sof(0xC9, 5, 6), 6, 5},
        {soi + sof(0xCA, 7, 8), 8, 7},
        // SOF3 (lossless) is not among the markers read.
        {soi + sof(0xC3, 7, 8), 0, 0},
        // Fill bytes before a marker, and stray bytes (a stuffed 0xFF 0x00
        // among them) that libjpeg skips with a warning.
        {soi + "\xFF\xFF" + app0 + "\xFF\xFF\xFF" + sof(0xC0, 480, 640), 640, 480},
        {soi + "\x12\x34" + sof(0xC0, 7, 8), 8, 7},
        {soi + app0 + std::string("\x00\xFF\x00\x41", 4) + sof(0xC2, 9, 10), 10, 9},
        // A restart marker has no length.
        {soi + "\xFF\xD0" + sof(0xC0, 7, 8), 8, 7},
        // Scan data or the end of the picture before any frame header.
        {soi + app0 + "\xFF\xDA" + Be16(8) + std::string(6, '\x11') + sof(0xC0, 7, 8), 0, 0},
        {soi + "\xFF\xD9" + sof(0xC0, 7, 8), 0, 0},
        {soi + "\x12\x34", 0, 0},
        {std::string("\xFF\xD9", 2) + sof(0xC0, 7, 8), 0, 0},
        {soi + app0.substr(0, 5), 0, 0},
        {soi + sof(0xC0, 7, 8).substr(0, 8), 0, 0},
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        const std::string path = folder_.Write("probe.jpg", c.bytes);
        const TPictureSize size = JpegReadSize(path);
        EXPECT_EQ(size.Width, c.width) << testing::PrintToString(c.bytes);
        EXPECT_EQ(size.Height, c.height) << testing::PrintToString(c.bytes);
    }
    // A file that cannot be opened gives the same zero size as one without a frame header.
    EXPECT_EQ(JpegReadSize(folder_ / "missing.jpg").Width, 0);
}

TEST_F(PictureLoaders, JpegThumbnailScale)
{
    // The longer side decides, whichever it is: up to 800 is decoded in full, up to 1600 at 1/2,
    // up to 3200 at 1/4 and beyond that at 1/8. The pairs 1600/1601 and 3200/3201 pin the limits
    // as inclusive; 700 x 801 shows that the height counts too.
    const struct
    {
        int32_t width;
        int32_t height;
        int32_t denominator;
    } cases[] = {{800, 600, 1}, {1000, 700, 2}, {700, 801, 2},   {1600, 10, 2},
                 {1601, 10, 4}, {10, 3200, 4},  {4000, 3000, 8}, {3201, 1, 8}};
    for (const auto& c : cases)
        EXPECT_EQ(JpegThumbnailDenominator(c.width, c.height), c.denominator) << c.width << "x" << c.height;
}

TEST_F(PictureLoaders, HubbleJpegWithItsExifLines)
{
    const std::string path = DataFile("jpeg/hubble_deep_field.jpg");
    const TOpened opened = Open(path);
    ASSERT_EQ(opened.Status, kPicture);
    const TAImage& image = *opened.Image;
    EXPECT_EQ(image.Width(), 1000);
    EXPECT_EQ(image.Height(), 872);
    EXPECT_TRUE(image.IsColor());
    // The EXIF lines follow the format cards, in directory order.
    const int software = FindCard(image, "COMMENT Adobe Photoshop CS5 Macintosh");
    // FindCard gives the card's position, or -1 if there is none. Since the software line is
    // required to be at 0 or later, the order check below also proves that the date was found.
    const int date = FindCard(image, "DATE-OBS= '2012-09-17T15:53:45-04:00'");
    ASSERT_GE(software, 0) << testing::PrintToString(Cards(image));
    EXPECT_GT(date, software);
    EXPECT_EQ(image.Header.GetInteger("NAXIS3"), 3);
    // Then the dispatcher's comment with the name.
    EXPECT_GT(FindCard(image, "COMMENT " + path.substr(0, 20)), date);
#ifdef ORVETICA_TEST_DJPEG
    const std::string ppm = folder_ / "hubble.ppm";
    ASSERT_EQ(
        RunCommand(std::string(ORVETICA_TEST_DJPEG) + " -ppm -outfile " + Quoted(ppm) + " " + Quoted(path)),
        0);
    // The planes must equal djpeg's output exactly; there is no tolerance for a different decoding
    // method.
    EXPECT_EQ(ImagePixels(image), ReadPnm(ppm));
#endif
}

TEST_F(PictureLoaders, JpegThumbnailIsDecodedFastAtHalfSize)
{
    const std::string path = DataFile("jpeg/hubble_deep_field.jpg");
    vcl::TBitmap thumbnail(200, 200, vcl::TPixelFormat::pf32bit);
    const TOpened opened = Open(path, 0, &thumbnail);
    // The extra flag tells the caller that the bitmap was drawn but the image holds no picture.
    EXPECT_EQ(opened.Status, kPicture | kStatusThumbnailOnly);
    EXPECT_EQ(thumbnail.Width(), 200);
    // The width fills the 200 pixels and the height follows the proportions: 200 x 872 / 1000 =
    // 174.4, cut to 174.
    EXPECT_EQ(thumbnail.Height(), 174);
    // No pixels were read: the image is still the fresh 16 x 16 one.
    EXPECT_EQ(opened.Image->Width(), 16);
#ifdef ORVETICA_TEST_DJPEG
    const std::string ppm = folder_ / "half.ppm";
    // The longer side of 1000 lies between 800 and 1600, so the thumbnail is decoded at 1/2. The
    // reference needs the same scale and the same fast decoding, which gives slightly different
    // pixels from the default one.
    ASSERT_EQ(RunCommand(std::string(ORVETICA_TEST_DJPEG) + " -fast -scale 1/2 -ppm -outfile " + Quoted(ppm) +
                         " " + Quoted(path)),
              0);
    const TPixels half = ReadPnm(ppm);
    ASSERT_EQ(half.Width, 500);
    vcl::TBitmap decoded = MakeBitmap(half.Width, half.Height, [&](int32_t x, int32_t row) {
        const size_t i = 3 * (static_cast<size_t>(row) * half.Width + x);
        // Packs red, green and blue into the 0xRRGGBB form that MakeBitmap takes apart again.
        return static_cast<uint32_t>(half.Values[i] << 16 | half.Values[i + 1] << 8 | half.Values[i + 2]);
    });
    vcl::TBitmap expected(200, 174, vcl::TPixelFormat::pf32bit);
    // The 500 x 436 reference is reduced by the same stretch function as is expected of the
    // loader, so a difference points at the decoding scale or method.
    StretchBitmapInto(decoded, expected);
    EXPECT_EQ(BitmapPixels(thumbnail), BitmapPixels(expected));
#endif
}

TEST_F(PictureLoaders, JpegWithoutExifAndCutJpeg)
{
    const TOpened rocket = Open(DataFile("jpeg/rocket.jpg"));
    ASSERT_EQ(rocket.Status, kPicture);
    EXPECT_EQ(FindCard(*rocket.Image, "DATE-OBS"), -1);
    // The format cards, then only the dispatcher's comment.
    EXPECT_EQ(FindCard(*rocket.Image, "COMMENT "), rocket.Image->Header.Count() - 2);

    // libjpeg's warning of a premature end counts as a decoder error.
    const TOpened cut = Open(DataFile("jpeg/truncated.jpg"));
    EXPECT_EQ(cut.Status, kStatusNotLoaded);
    EXPECT_EQ(OpenErrorText(cut.Status), "Incompatible file format");
}

#ifdef ORVETICA_TEST_DJPEG
// libjpeg's warnings after which every pixel is still the file's own leave
// the picture open, as djpeg decodes it (with the same warning): stray bytes
// before a marker, before the end marker as webcams' frames often carry or
// before a table or the frame header, and an unknown JFIF revision; fill
// bytes before a marker are no fault at all. Warnings of pixels libjpeg makes
// up refuse it: a file cut in half, or a marker amid the scan data, after
// which libjpeg fills the rest of the scan with zeros.
TEST_F(PictureLoaders, JpegWarningsRefuseOnlyMadeUpPixels)
{
    std::ifstream in(DataFile("jpeg/rocket.jpg"), std::ios::binary);
    const std::string rocket{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The case with stray bytes before the end marker cuts off the last two bytes and puts them
    // back, which works only if the file ends exactly with that marker.
    ASSERT_EQ(rocket.substr(rocket.size() - 2), "\xFF\xD9");
    // The explicit length keeps the zero bytes, at which a plain literal would stop. The pair 0xFF
    // 0x00 inside is no marker, so libjpeg counts all five bytes as extraneous, as the expected
    // warnings say.
    const std::string stray("\x00\x11\xFF\x00\x22", 5);
    const std::string fill(3, '\xFF');
    const size_t jfif = rocket.find(std::string("JFIF\0", 5));
    ASSERT_NE(jfif, std::string::npos);
    std::string newerJfif = rocket;
    // The major version follows the five bytes of "JFIF" and its zero, so this turns revision 1.x
    // into 2.x.
    newerJfif[jfif + 5] = 2;
    const size_t scan = rocket.find("\xFF\xDA");
    ASSERT_NE(scan, std::string::npos);
    std::string markerAmidScan = rocket;
    // The two bytes after the marker give the scan header's length, themselves included, so scan +
    // 2 + length is the first byte of compressed data; 64 more lands amid it. With a length of 00
    // 0C the marker goes in at scan + 78. The casts to uint8_t keep a byte of 0x80 or more from
    // turning negative where char is signed.
    markerAmidScan.insert(
        scan + 2 + (static_cast<uint8_t>(rocket[scan + 2]) << 8 | static_cast<uint8_t>(rocket[scan + 3])) +
            64,
        "\xFF\xD3");
    const struct
    {
        const char* Name;
        std::string Bytes;
        // Text that djpeg has to print for the file; empty means that it must print nothing at
        // all.
        const char* Warning;
        bool Opens;
    } cases[] = {
        {"stray-bytes-before-eoi.jpg",
         rocket.substr(0, rocket.size() - 2) + std::string(16, '\0') + "\xFF\xD9",
         "extraneous bytes before marker 0xd9", true},
        {"stray-bytes-before-dqt.jpg", JpegWithBytesBefore(rocket, 0xDB, stray),
         "5 extraneous bytes before marker 0xdb", true},
        {"stray-bytes-before-frame.jpg", JpegWithBytesBefore(rocket, 0xC0, stray),
         "5 extraneous bytes before marker 0xc0", true},
        {"fill-bytes-before-app0.jpg", JpegWithBytesBefore(rocket, 0xE0, fill), "", true},
        {"fill-bytes-before-frame.jpg", JpegWithBytesBefore(rocket, 0xC0, fill), "", true},
        {"newer-jfif.jpg", newerJfif, "unknown JFIF revision number 2.", true},
        {"cut-in-half.jpg", rocket.substr(0, rocket.size() / 2), "Premature end of JPEG file", false},
        {"marker-amid-scan.jpg", markerAmidScan, "premature end of data segment", false},
    };
    for (const auto& c : cases) {
        const std::string path = folder_.Write(c.Name, c.Bytes);
        const std::string ppm = folder_ / "decoded.ppm";
        // djpeg also runs on the files that are to be refused: its message proves that the refusal
        // comes with the intended warning and not with some other damage.
        const TToolRun run = RunTool(
            std::string(ORVETICA_TEST_DJPEG) + " -ppm -outfile " + Quoted(ppm) + " " + Quoted(path), folder_);
        if (*c.Warning == '\0')
            EXPECT_EQ(run.Output, "") << c.Name;
        else
            EXPECT_NE(run.Output.find(c.Warning), std::string::npos) << c.Name << ": " << run.Output;
        const TOpened opened = Open(path);
        if (!c.Opens) {
            EXPECT_EQ(opened.Status, kStatusNotLoaded) << c.Name;
            // The pixels are not compared here, as djpeg's output for these files contains made-up
            // ones.
            continue;
        }
        ASSERT_EQ(opened.Status, kPicture) << c.Name;
        EXPECT_EQ(ImagePixels(*opened.Image), ReadPnm(ppm)) << c.Name;
    }
}
#endif

// The picture is large enough for its rows to be taken into the planes by
// other threads while it decodes: one thread gives the same pixels. Cut in
// the middle of its rows it is refused either way.
TEST_F(PictureLoaders, JpegOnAllThreadsAsOnOneAndCutMidway)
{
    const std::string path = DataFile("jpeg/hubble_deep_field.jpg");
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string cut = folder_.Write("cut.jpg", bytes.substr(0, bytes.size() / 2));
    std::vector<TPixels> decoded;
    // The guard lasts for one turn of the loop, so both the whole and the cut file are opened
    // under the same setting. The result with threads ends up in decoded[0], the one without in
    // decoded[1].
    for (const bool threads : {true, false}) {
        const test::TThreadsGuard guard(threads);
        const TOpened opened = Open(path);
        ASSERT_EQ(opened.Status, kPicture);
        decoded.push_back(ImagePixels(*opened.Image));
        EXPECT_EQ(Open(cut).Status, kStatusNotLoaded) << threads;
    }
    EXPECT_EQ(decoded[0], decoded[1]);
}

#ifdef ORVETICA_TEST_CJPEG
TEST_F(PictureLoaders, GreyJpegIsMonoWithColourFormatCards)
{
    const std::string ppm = folder_ / "astronaut.ppm";
    // The upper-case extension is deliberate cover for the choice of loader, which must not depend
    // on the case of the name.
    const std::string jpeg = folder_ / "GREY.JPG";
    const std::string pgm = folder_ / "grey.pgm";
    ASSERT_EQ(RunCommand("pngtopnm " + Quoted(DataFile("png/astronaut.png")) + " > " + Quoted(ppm) +
                         " 2>/dev/null"),
              0);
    ASSERT_EQ(RunCommand(std::string(ORVETICA_TEST_CJPEG) + " -grayscale -outfile " + Quoted(jpeg) + " " +
                         Quoted(ppm)),
              0);
    const TOpened opened = Open(jpeg);
    ASSERT_EQ(opened.Status, kPicture);
    EXPECT_FALSE(opened.Image->IsColor());
    // The header describes three planes even though the image holds one: the format cards are
    // those of a colour picture.
    EXPECT_EQ(opened.Image->Header.GetInteger("NAXIS"), 3);
    EXPECT_EQ(opened.Image->Header.GetInteger("NAXIS3"), 3);
#ifdef ORVETICA_TEST_DJPEG
    ASSERT_EQ(
        RunCommand(std::string(ORVETICA_TEST_DJPEG) + " -pnm -outfile " + Quoted(pgm) + " " + Quoted(jpeg)),
        0);
    // For a one-component JPEG djpeg writes a PGM, so both sides have one value per pixel and need
    // no widening.
    EXPECT_EQ(ImagePixels(*opened.Image), ReadPnm(pgm));
#endif
}
#endif

#ifdef ORVETICA_TEST_CJPEG
TEST_F(PictureLoaders, ColourJpegOfAGreySceneIsMono)
{
    const std::string ppm = folder_ / "grey.ppm";
    const std::string jpeg = folder_ / "grey.jpg";
    // pgmtoppm gives the grey picture three equal channels. Without -grayscale, cjpeg then stores
    // a colour JPEG, so the loader can tell that the scene is grey only from the decoded pixels.
    ASSERT_EQ(RunCommand("pngtopnm " + Quoted(DataFile("png/camera.png")) +
                         " 2>/dev/null | pgmtoppm white > " + Quoted(ppm)),
              0);
    ASSERT_EQ(RunCommand(std::string(ORVETICA_TEST_CJPEG) + " -quality 95 -outfile " + Quoted(jpeg) + " " +
                         Quoted(ppm)),
              0);
    const TOpened opened = Open(jpeg);
    ASSERT_EQ(opened.Status, kPicture);
    EXPECT_FALSE(opened.Image->IsColor());
    EXPECT_EQ(opened.Image->Header.GetInteger("NAXIS3"), 3);
#ifdef ORVETICA_TEST_DJPEG
    const std::string decoded = folder_ / "decoded.ppm";
    ASSERT_EQ(RunCommand(std::string(ORVETICA_TEST_DJPEG) + " -ppm -outfile " + Quoted(decoded) + " " +
                         Quoted(jpeg)),
              0);
    // djpeg writes three channels for this file, so the mono image is widened to three before the
    // comparison.
    EXPECT_EQ(AsRgb(ImagePixels(*opened.Image)), ReadPnm(decoded));
#endif
}
#endif

// With inverted inks a channel is ink x black / 255, where cyan gives red, magenta green and
// yellow blue. The block {255, 128, 0, 255} becomes (255, 128, 0), and {255, 255, 255, 64} becomes
// (64, 64, 64).
TEST_F(PictureLoaders, CmykJpegInAdobeInvertedInks)
{
    // Four flat 8 x 8 blocks: inks as Adobe stores them (255 is no ink).
    const uint8_t inks[4][4] = {
        {255, 255, 255, 255}, {255, 128, 0, 255}, {0, 255, 255, 255}, {255, 255, 255, 64}};
    const std::string path = folder_ / "cmyk.jpg";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error manager has to be in place before jpeg_create_compress, which already reports its
    // errors through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = 32;
    info.image_height = 8;
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    // Must come after the input colour space is set, from which it derives the file's colour
    // space. For CMYK it also turns on the Adobe marker.
    jpeg_set_defaults(&info);
    // Top quality and flat colours aligned to the 8 x 8 blocks keep the compression loss within
    // the tolerance of 2 used below.
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(32 * 4);
    for (int x = 0; x < 32; ++x)
        std::copy_n(inks[x / 8], 4, row.data() + 4 * x);
    // All image_height rows have to be written before jpeg_finish_compress, which treats missing
    // rows as an error. The eight rows are identical, so the check does not depend on the image's
    // row direction.
    for (int y = 0; y < 8; ++y) {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Closing flushes the buffered output; opening the picture before this could read an
    // incomplete file.
    std::fclose(file);

    const TOpened opened = Open(path);
    ASSERT_EQ(opened.Status, kPicture);
    ASSERT_TRUE(opened.Image->IsColor());
    const int expected[4][3] = {{255, 255, 255}, {255, 128, 0}, {0, 255, 255}, {64, 64, 64}};
    for (int block = 0; block < 4; ++block) {
        // Samples x = 3, 11, 19 and 27, one pixel well inside each block.
        const TAImage::TRgb c = opened.Image->GetRGB(8 * block + 3, 4);
        EXPECT_NEAR(c.R, expected[block][0], 2) << block;
        EXPECT_NEAR(c.G, expected[block][1], 2) << block;
        EXPECT_NEAR(c.B, expected[block][2], 2) << block;
    }
}

#ifdef ORVETICA_TEST_PPMTOBMP
TEST_F(PictureLoaders, BmpFilesDecodeAsTheirPpm)
{
    const std::string ppm = folder_ / "astronaut.ppm";
    ASSERT_EQ(RunCommand("pngtopnm " + Quoted(DataFile("png/astronaut.png")) + " > " + Quoted(ppm) +
                         " 2>/dev/null"),
              0);
    const TPixels expected = ReadPnm(ppm);
    for (const std::string options : {"-bpp=24", "-windows -bpp=24"}) {
        const std::string bmp = folder_ / "astronaut.bmp";
        ASSERT_EQ(RunCommand(std::string(ORVETICA_TEST_PPMTOBMP) + " " + options + " " + Quoted(ppm) + " > " +
                             Quoted(bmp) + " 2>/dev/null"),
                  0);
        // The probe reads the size from the header, and the full decode further down must agree
        // with the same reference picture.
        const TPictureSize size = BmpReadSize(bmp);
        EXPECT_EQ(size.Width, 512);
        EXPECT_EQ(size.Height, 512);
        const TOpened opened = Open(bmp);
        ASSERT_EQ(opened.Status, kPicture) << options;
        EXPECT_EQ(ImagePixels(*opened.Image), expected) << options;
    }
    // An 8-bit palette picture of a grey scene: a mono image.
    const std::string pgm = folder_ / "grey.pgm";
    // The name ends in .dib, so this also covers the second extension under which a BMP is opened.
    const std::string bmp = folder_ / "grey.dib";
    ASSERT_EQ(RunCommand("ppmtopgm " + Quoted(ppm) + " > " + Quoted(pgm)), 0);
    ASSERT_EQ(RunCommand(std::string(ORVETICA_TEST_PPMTOBMP) + " -bpp=8 " + Quoted(pgm) + " > " +
                         Quoted(bmp) + " 2>/dev/null"),
              0);
    const TOpened grey = Open(bmp);
    ASSERT_EQ(grey.Status, kPicture);
    EXPECT_FALSE(grey.Image->IsColor());
    EXPECT_EQ(ImagePixels(*grey.Image), ReadPnm(pgm));
}
#endif

TEST_F(PictureLoaders, BmpSizeProbe)
{
    // The width lies at offset 18 (2 letters + 16 bytes) and the height at 22, so these 26 bytes
    // are all the probe needs. Both are stored negative here, and the probe gives their
    // magnitudes, 640 and 480; a negative height is how a BMP marks rows stored from the top down.
    std::string header =
        "BM" + std::string(16, '\0') + Le32(static_cast<uint32_t>(-640)) + Le32(static_cast<uint32_t>(-480));
    EXPECT_EQ(BmpReadSize(folder_.Write("a.bmp", header)).Width, 640);
    EXPECT_EQ(BmpReadSize(folder_.Write("a.bmp", header)).Height, 480);
    header[0] = 'X';
    // A wrong signature and a file that ends before the size fields both give a width of 0.
    EXPECT_EQ(BmpReadSize(folder_.Write("b.bmp", header)).Width, 0);
    EXPECT_EQ(BmpReadSize(folder_.Write("c.bmp", "BM")).Width, 0);

    // A BMP header that says 40000 pixels: too large, before any decoding.
    const std::string huge = "BM" + std::string(16, '\0') + Le32(40000) + Le32(10) + std::string(40, '\0');
    EXPECT_EQ(Open(folder_.Write("huge.bmp", huge)).Status, kStatusNotLoaded | kStatusTooLarge);
    // A header FreeImage cannot decode.
    const std::string broken = "BM" + std::string(16, '\0') + Le32(10) + Le32(10) + std::string(40, '\0');
    EXPECT_EQ(Open(folder_.Write("broken.bmp", broken)).Status, kStatusNotLoaded);
}

TEST_F(PictureLoaders, PendingPictureIsTakenButNotFreed)
{
    // The channels differ, so the picture stays a colour image. The largest factor is 5 + 3 = 8,
    // and 0x102030 x 8 = 0x810180 still fits in 24 bits, although blue and green carry into the
    // next channel.
    vcl::TBitmap picture = MakeBitmap(6, 4, [](int32_t x, int32_t row) { return 0x102030u * (x + row); });
    PendingPictureBitmap = &picture;
    const TOpened opened = Open(std::string(PendingPictureFileName));
    // Opening empties the slot, so the same bitmap cannot be taken a second time.
    EXPECT_EQ(PendingPictureBitmap.load(), nullptr);
    ASSERT_EQ(opened.Status, kPicture);
    EXPECT_EQ(ImagePixels(*opened.Image), BitmapPixels(picture));
    EXPECT_GE(FindCard(*opened.Image, "COMMENT GTestBMP_.bmp"), 0);
    // The bitmap is still its maker's.
    EXPECT_EQ(picture.Width(), 6);

    // A 32-bit picture too; an 8-bit one is declined, and the slot is cleared.
    vcl::TBitmap wide(3, 2, vcl::TPixelFormat::pf32bit);
    PendingPictureBitmap = &wide;
    EXPECT_EQ(Open(std::string(PendingPictureFileName)).Status, kPicture);
    vcl::TBitmap indexed(3, 2, vcl::TPixelFormat::pf8bit);
    PendingPictureBitmap = &indexed;
    const TOpened declined = Open(std::string(PendingPictureFileName));
    // The slot is emptied on refusal too; otherwise a later open would find a pointer to a bitmap
    // that may be gone.
    EXPECT_EQ(PendingPictureBitmap.load(), nullptr);
    EXPECT_EQ(OpenErrorText(declined.Status), "Incompatible file format");
    // Nothing pending at all.
    EXPECT_EQ(Open(std::string(PendingPictureFileName)).Status, kStatusNotLoaded);
}

TEST_F(PictureLoaders, GreyBitmapGivesMonoImageWithColourFormatCards)
{
    // Multiplying by 0x010101 gives three equal channels: pixel (4, 2) is 42, or 0x2A2A2A. That
    // equality is what makes the result mono.
    vcl::TBitmap grey = MakeBitmap(5, 3, [](int32_t x, int32_t row) { return 0x010101u * (10 * x + row); });
    PendingPictureBitmap = &grey;
    const TOpened opened = Open(std::string(PendingPictureFileName));
    ASSERT_EQ(opened.Status, kPicture);
    EXPECT_FALSE(opened.Image->IsColor());
    EXPECT_EQ(opened.Image->Header.GetInteger("NAXIS3"), 3);
    EXPECT_EQ(AsRgb(ImagePixels(*opened.Image)), BitmapPixels(grey));
    // Levels 0..255 for 8-bit pictures.
    EXPECT_EQ(opened.Image->BlackLevel(), 0.0f);
    EXPECT_EQ(opened.Image->WhiteLevel(), 255.0f);
}

TEST_F(PictureLoaders, ClipboardPicture)
{
    // No picture on the clipboard.
    TOpened none = Open(std::string(ClipboardFileName));
    EXPECT_EQ(none.Status, kStatusNotLoaded);

    // Blue grows with the column and green with the row, so swapped axes or channels would show:
    // pixel (6, 4) is 0x0044B4. Red stays 0, which keeps the picture from being taken as grey.
    ui_.ClipboardBitmap = std::make_unique<vcl::TBitmap>(MakeBitmap(
        7, 5, [](int32_t x, int32_t row) { return static_cast<uint32_t>(x * 30 + row * 0x1100); }));
    const TOpened opened = Open(std::string(ClipboardFileName));
    ASSERT_EQ(opened.Status, kPicture);
    EXPECT_EQ(ImagePixels(*opened.Image), BitmapPixels(*ui_.ClipboardBitmap));
    // No comment with a file name: there is none.
    EXPECT_EQ(FindCard(*opened.Image, "COMMENT"), -1);

    // A thumbnail is drawn directly.
    vcl::TBitmap thumbnail(70, 70, vcl::TPixelFormat::pf32bit);
    const TOpened preview = Open(std::string(ClipboardFileName), 0, &thumbnail);
    EXPECT_EQ(preview.Status, kPicture | kStatusThumbnailOnly);
    // The 7 x 5 picture is enlarged by 10 to fill the width, and the bitmap's height is cut from
    // 70 to 50 to keep the proportions.
    EXPECT_EQ(thumbnail.Width(), 70);
    EXPECT_EQ(thumbnail.Height(), 50);

    // One column more than the 30000 allowed, with a single row to keep the bitmap small.
    ui_.ClipboardBitmap = std::make_unique<vcl::TBitmap>(30001, 1, vcl::TPixelFormat::pf24bit);
    EXPECT_EQ(Open(std::string(ClipboardFileName)).Status, kStatusNotLoaded | kStatusTooLarge);
}

TEST_F(PictureLoaders, HandOverRefusesABitmapOfAnotherSize)
{
    vcl::TBitmap bitmap(4, 4, vcl::TPixelFormat::pf24bit);
    TAImage image;
    // The stated width of 5 disagrees with the bitmap's 4, so the image is left unloaded instead
    // of rows being read past their end.
    HandOverBitmap(bitmap, 5, 4, {}, nullptr, image);
    EXPECT_EQ(image.LoadStatus, kStatusNotLoaded);
    TAImage empty;
    vcl::TBitmap none;
    // A stated size of 0 x 0 gets the too-large flag as well, so a caller must read that flag as
    // "size out of range", not only as "too big".
    HandOverBitmap(none, 0, 0, {}, nullptr, empty);
    EXPECT_EQ(empty.LoadStatus, kStatusNotLoaded | kStatusTooLarge);
}

} // namespace
} // namespace ov
