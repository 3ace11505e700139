/*
 * Checks how camera raw files become images: which of two routes a file takes, how options turn
 * into decoding parameters, and which part of the sensor ends up in the picture. The first tests
 * call the small deciding functions directly; the later ones write DNG files with computed sensor
 * values, open them, and compare the pixels with the same formula or with the output of LibRaw's
 * own tools. File extension and camera model select the route, and the presence of date and EXIF
 * lines in the header tells which one was taken. Global options, UI services and the loaded LibRaw
 * library are shared by all tests, so whatever a test changes there has to be put back.
 */
#include "imagefiles/RawFiles.h"

#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "imagefiles/ImaFiles.h"
#include "imagefiles/LibRawLibrary.h"
#include "imagefiles/OpenImageFile.h"
#include "imagefiles/RawDecoderLibRaw.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TBitmap.h"

#include "core/imagefiles/PictureTestSupport.h"
#include "core/imagefiles/RawTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace ov {
namespace {

using namespace picturetest;
using rawtest::DngSensorValue;
using rawtest::TDngSettings;
using rawtest::WriteDng;

// Installs UI services that record cursor changes and resets the options around each test.
// TearDown has to take the services out again, since they point at a member that dies with the
// fixture.
class RawFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGlobalOptions();
        vcl::SetUiServices(&ui_);
    }
    void TearDown() override
    {
        vcl::SetUiServices(nullptr);
        ResetGlobalOptions();
    }

    // The content is a DNG whatever the name says, so a test picks the route through the extension
    // alone, such as frame.cr3 or z6.nef. Writing the same name again replaces the file.
    std::string Dng(const std::string& name, const TDngSettings& settings = {})
    {
        const std::string path = folder_ / name;
        WriteDng(path, settings);
        return path;
    }

    vcl::TRecordingUiServices ui_;
    TTempFolder folder_;
};

// The visible part of the test sensor, the top row first.
TPixels VisibleMosaic(const TDngSettings& s)
{
    // The sensor formula takes coordinates of the whole frame, so the walk starts at Left and Top,
    // not at 0. Right and Bottom are exclusive.
    TPixels p{s.Right - s.Left, s.Bottom - s.Top, 1, {}};
    for (int y = s.Top; y < s.Bottom; ++y)
        for (int x = s.Left; x < s.Right; ++x)
            p.Values.push_back(DngSensorValue(x, y));
    return p;
}

TEST_F(RawFiles, DecodingModeFollowsTheOptions)
{
    // The expected modes are written as sums: 1 without high-quality interpolation, 3 for half
    // size, 4 for camera white balance, 8 for software white balance, 16 for a picture without
    // colour synthesis. Colour with both balances and plain interpolation thus gives 1 + 4 + 8.
    struct
    {
        bool colour, binning, hq, cameraWB, softwareWB, thumbnail;
        int32_t mode;
        bool colourResult;
    } cases[] = {
        {false, false, true, false, false, false, 16, false},
        {false, false, false, false, false, false, 1 + 16, false},
        // Binning without colour synthesis is no half-size picture.
        {false, true, false, false, false, false, 1 + 16, false},
        {true, true, false, false, false, false, 3, true},
        {true, false, true, false, false, false, 0, true},
        {true, false, false, true, true, false, 1 + 4 + 8, true},
        {false, false, true, true, false, false, 4 + 16, false},
        // A thumbnail is a half-size colour picture whatever the options say.
        {false, false, true, false, false, true, 3, true},
        {false, false, false, true, false, true, 3 + 4, true},
    };
    for (const auto& c : cases) {
        TDslrOptions options;
        options.DCColorSynthesis = c.colour;
        options.Binning2x2 = c.binning;
        options.HQInterpolation = c.hq;
        options.CameraWB = c.cameraWB;
        options.SoftwareWB = c.softwareWB;
        const TRawDecodingMode mode = RawDecodingMode(options, c.thumbnail);
        // The six flags are printed as a row of digits, which identifies the failing case where
        // several share one mode.
        EXPECT_EQ(mode.Mode, c.mode) << c.colour << c.binning << c.hq << c.cameraWB << c.softwareWB
                                     << c.thumbnail;
        EXPECT_EQ(mode.Colour, c.colourResult);
    }
}

TEST_F(RawFiles, ModeBitsBecomeLibRawParameters)
{
    // The low part of the mode sets size and quality together: 0 is full size at quality 3, 1 is
    // full size at quality 2, 3 is half size at quality 2. Bits 4, 8 and 16 add camera balance,
    // automatic balance and the undeveloped mosaic independently, so 0 + 4 + 8 sets both balances
    // and keeps quality 3.
    struct
    {
        int32_t mode;
        int32_t halfSize, cameraWB, autoWB, quality;
        bool mosaic;
    } cases[] = {
        {0, 0, 0, 0, 3, false},     {1, 0, 0, 0, 2, false},     {3, 1, 0, 0, 2, false},
        {3 + 4, 1, 1, 0, 2, false}, {1 + 8, 0, 0, 1, 2, false}, {0 + 4 + 8, 0, 1, 1, 3, false},
        {1 + 16, 0, 0, 0, 2, true}, {16, 0, 0, 0, 3, true},
    };
    for (const auto& c : cases) {
        const TLibRawDevelopment d = LibRawDevelopmentForMode(c.mode);
        EXPECT_EQ(d.HalfSize, c.halfSize) << c.mode;
        EXPECT_EQ(d.UseCameraWB, c.cameraWB) << c.mode;
        EXPECT_EQ(d.UseAutoWB, c.autoWB) << c.mode;
        EXPECT_EQ(d.Quality, c.quality) << c.mode;
        EXPECT_EQ(d.Mosaic, c.mosaic) << c.mode;
    }
}

TEST_F(RawFiles, NikonZModelsOtherThanTheZ5NeedLibRaw)
{
    // The model has to be found behind another line and with text following the number, as in Z
    // 6_2. The space after the Z counts: NIKON Z5 does not match the pattern.
    EXPECT_TRUE(NeedsLibRaw("COMMENT NIKON CORPORATION\r\nCOMMENT NIKON Z 6_2\r\n"));
    EXPECT_TRUE(NeedsLibRaw("COMMENT NIKON Z 9"));
    EXPECT_FALSE(NeedsLibRaw("COMMENT NIKON Z 5"));
    EXPECT_FALSE(NeedsLibRaw("COMMENT NIKON D850"));
    EXPECT_FALSE(NeedsLibRaw("COMMENT NIKON Z5"));
    EXPECT_FALSE(NeedsLibRaw(""));
}

TEST_F(RawFiles, SizesAreUsableWithinTheirLimits)
{
    // Cases sit on both sides of each limit: a side of 101 is usable and 100 is not, a width of
    // 24999 is and 25000 is not, a margin of 3999 is and 4000 is not.
    struct
    {
        uint16_t width, height, left, top;
        bool usable;
    } cases[] = {
        {101, 101, 0, 0, true},     {100, 200, 0, 0, false},    {200, 100, 0, 0, false},
        {24999, 200, 0, 0, true},   {25000, 200, 0, 0, false},  {200, 200, 3999, 3999, true},
        {200, 200, 4000, 0, false}, {200, 200, 0, 4000, false},
    };
    for (const auto& c : cases) {
        libraw_image_sizes_t record{};
        // The stored frame is made just large enough for margin and visible part, so a refusal can
        // come from the limits alone.
        record.raw_width = static_cast<uint16_t>(c.width + c.left);
        record.raw_height = static_cast<uint16_t>(c.height + c.top);
        record.width = c.width;
        record.height = c.height;
        record.left_margin = c.left;
        record.top_margin = c.top;
        // Starts as the opposite of the expected answer, so a call that left it untouched would
        // fail.
        bool usable = !c.usable;
        const TLibRawSizes sizes = LibRawSizes(record, usable);
        EXPECT_EQ(usable, c.usable) << c.width << " " << c.height << " " << c.left << " " << c.top;
        EXPECT_EQ(sizes.Width, c.width);
        // The record leaves raw_pitch at 0, and the pitch then falls back to the raw width.
        EXPECT_EQ(sizes.PitchValues, record.raw_width);
    }
}

// Rows padded beyond the raw width: the values of a row lie a pitch apart,
// and reading them a raw width apart would shear the picture.
TEST_F(RawFiles, BayerValuesFollowTheRowPitch)
{
    libraw_image_sizes_t record{};
    record.raw_width = 10;
    record.raw_height = 6;
    record.width = 7;
    record.height = 4;
    record.left_margin = 2;
    record.top_margin = 1;
    // The pitch is in bytes: 32 bytes are 16 values of two bytes, 6 more than the 10 that carry
    // data in a row.
    record.raw_pitch = 2 * 16;
    bool usable = true;
    const TLibRawSizes sizes = LibRawSizes(record, usable);
    ASSERT_EQ(sizes.PitchValues, 16u);
    // The padding keeps 0xFFFF, a value no real sample has here, so reading into it cannot go
    // unnoticed.
    std::vector<uint16_t> buffer(16 * 6, 0xFFFF);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            buffer[y * 16 + x] = static_cast<uint16_t>(100 * y + x);

    // Samples encode their place as 100 * row + column. Visible (0, 0) lies behind the margins at
    // row 1, column 2, giving 102; (6, 3) is row 4, column 8, giving 408.
    EXPECT_EQ(LibRawBayerValue(buffer.data(), 0, 0, sizes), 100 * 1 + 2);
    EXPECT_EQ(LibRawBayerValue(buffer.data(), 6, 3, sizes), 100 * 4 + 8);
    // One step outside the 7 x 4 visible area, to the left, right and below, reads 0 even though
    // the buffer holds values there.
    EXPECT_EQ(LibRawBayerValue(buffer.data(), -1, 0, sizes), 0);
    EXPECT_EQ(LibRawBayerValue(buffer.data(), 7, 0, sizes), 0);
    EXPECT_EQ(LibRawBayerValue(buffer.data(), 0, 4, sizes), 0);

    // Margins that reach past the stored frame read 0 there.
    TLibRawSizes past = sizes;
    // With a left margin of 5, visible x = 4 is column 9, the last stored one, and x = 5 would
    // fall into the padding. With a top margin of 3, y = 3 would be row 6 of a frame that ends at
    // row 5.
    past.LeftMargin = 5;
    past.TopMargin = 3;
    EXPECT_EQ(LibRawBayerValue(buffer.data(), 4, 0, past), 100 * 3 + 9);
    EXPECT_EQ(LibRawBayerValue(buffer.data(), 5, 0, past), 0);
    EXPECT_EQ(LibRawBayerValue(buffer.data(), 0, 3, past), 0);

    for (const TLibRawSizes& s : {sizes, past}) {
        // Filled with -1, which no sample can be, so a cell the function skipped would be found.
        // The plane has its bottom row first, hence the visible row Height - 1 - r, and positions
        // past the frame must be 0 here too.
        std::vector<float> plane(static_cast<size_t>(s.Width) * s.Height, -1.0f);
        FillPlaneFromMosaic(buffer.data(), s, plane.data());
        for (int r = 0; r < s.Height; ++r)
            for (int x = 0; x < s.Width; ++x)
                EXPECT_EQ(plane[r * s.Width + x], LibRawBayerValue(buffer.data(), x, s.Height - 1 - r, s))
                    << x << " " << r;
    }

    // A pitch below the raw width cannot hold the rows.
    record.raw_pitch = 2 * 8;
    // 16 bytes hold 8 values, fewer than the 10 of a raw row.
    LibRawSizes(record, usable);
    EXPECT_FALSE(usable);
}

TEST_F(RawFiles, Cr3FilesAlwaysGoToLibRawAsAMonoMosaic)
{
    // The list leaves CR3 out and colour synthesis is on; the file must load all the same and stay
    // a single plane. The capital extension shows that case does not matter.
    GlobalOptions.Dslr.FileExtensions = "*.nef";
    GlobalOptions.Dslr.DCColorSynthesis = true;
    const TDngSettings settings;
    const std::string path = Dng("frame.CR3", settings);
    const TOpened opened = Open(path);
    ASSERT_EQ(opened.Status & kStatusLoaded, kStatusLoaded) << opened.Status;
    EXPECT_FALSE(opened.Image->IsColor());
    EXPECT_EQ(ImagePixels(*opened.Image), VisibleMosaic(settings));
    EXPECT_EQ(opened.Image->Header.GetInteger("BITPIX"), 16);
    // The direct LibRaw route writes no date, although the file contains one.
    EXPECT_FALSE(opened.Image->Header.HasKey("DATE-OBS"));
}

#if defined(ORVETICA_TEST_UNPROCESSED_RAW) && defined(ORVETICA_TEST_RAW_IDENTIFY)
// The numbers that follow Label in a tool's output.
std::vector<int> NumbersAfter(const std::string& output, const std::string& label, int count)
{
    // Collects up to count runs of digits behind the first place the label occurs. A missing label
    // gives an empty list and a text that ends early a shorter one, so callers check the size
    // before indexing. Anything that is no digit separates numbers, line ends and signs included.
    std::vector<int> numbers;
    size_t at = output.find(label);
    if (at == std::string::npos) return numbers;
    at += label.size();
    while (static_cast<int>(numbers.size()) < count && at < output.size()) {
        while (at < output.size() && !std::isdigit(static_cast<unsigned char>(output[at])))
            ++at;
        size_t end = at;
        while (end < output.size() && std::isdigit(static_cast<unsigned char>(output[end])))
            ++end;
        // No digit was found, which happens just at the end of the text.
        if (end == at) break;
        numbers.push_back(std::stoi(output.substr(at, end - at)));
        at = end;
    }
    return numbers;
}

// LibRaw's own tools on the same file: the whole stored frame, the visible
// size and the margins (LibRaw moves an odd top margin of an RGGB sensor to
// the next row, which the tools report).
TEST_F(RawFiles, LibRawPathAgreesWithLibRawsTools)
{
    TDngSettings settings;
    settings.RawWidth = 150;
    settings.RawHeight = 131;
    settings.Top = 7;
    settings.Left = 6;
    settings.Bottom = 129;
    settings.Right = 146;
    const std::string path = Dng("frame.cr3", settings);

    const TToolRun identify =
        RunTool(std::string(ORVETICA_TEST_RAW_IDENTIFY) + " -v " + Quoted(path), folder_);
    ASSERT_EQ(identify.ExitCode, 0) << identify.Output;
    // Expected size and margins are taken from the tools and not from the settings, because LibRaw
    // may shift the odd top margin chosen above.
    const std::vector<int> visible = NumbersAfter(identify.Output, "Image size:", 2);
    ASSERT_EQ(visible.size(), 2u) << identify.Output;

    const TToolRun unpacked =
        RunTool(std::string(ORVETICA_TEST_UNPROCESSED_RAW) + " " + Quoted(path), folder_);
    ASSERT_EQ(unpacked.ExitCode, 0) << unpacked.Output;
    const std::vector<int> margins = NumbersAfter(unpacked.Output, "Margins:", 2);
    ASSERT_EQ(margins.size(), 2u) << unpacked.Output;
    const int top = margins[0];
    const int left = margins[1];
    // The tool leaves its result beside the input, with .pgm added to the full name.
    const TPixels frame = ReadPnm(path + ".pgm");
    // The whole frame with its margins is needed, since the pixel comparison below adds the
    // margins itself and uses 150 as row length.
    ASSERT_EQ(frame.Width, 150);
    ASSERT_EQ(frame.Height, 131);

    TAImage image;
    LoadRawLibRaw(path, image);
    ASSERT_EQ(image.LoadStatus, kStatusLoaded);
    ASSERT_EQ(image.Width(), visible[0]);
    ASSERT_EQ(image.Height(), visible[1]);
    EXPECT_EQ(image.Header.GetInteger("NAXIS1"), visible[0]);
    EXPECT_EQ(image.Header.GetInteger("NAXIS2"), visible[1]);
    const int h = visible[1];
    // Here r counts from the top and the image from the bottom, hence h - 1 - r. The first pixel
    // compared is the frame's value at top * 150 + left.
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < visible[0]; ++x)
            ASSERT_EQ(image.Main->GetPixel(x, h - 1 - r), frame.Values[(r + top) * 150 + x + left])
                << x << " " << r;
}
#endif

TEST_F(RawFiles, SmallVisibleSidesAreDeclined)
{
    // The left margin of the default settings remains, so 108 raw columns leave 100 visible ones,
    // one too few. The second file has one more column, which makes 101 and is accepted.
    TDngSettings settings;
    settings.RawWidth = 108;
    settings.RawHeight = 150;
    settings.Right = 108;
    settings.Bottom = 150;
    TAImage image;
    LoadRawLibRaw(Dng("small.cr3", settings), image);
    EXPECT_EQ(image.LoadStatus, 0);
    settings.RawWidth = 109;
    settings.Right = 109;
    LoadRawLibRaw(Dng("small.cr3", settings), image);
    EXPECT_EQ(image.LoadStatus, kStatusLoaded);
    EXPECT_EQ(image.Width(), 101);
}

TEST_F(RawFiles, ListedExtensionsGoToTheDecoderWithDateAndMosaic)
{
    const TDngSettings settings;
    // DNG belongs to the extensions listed by default, so this file takes the decoder route, which
    // adds the capture time that the CR3 route leaves out.
    const std::string path = Dng("frame.dng", settings);
    const TOpened opened = Open(path);
    ASSERT_EQ(opened.Status & kStatusLoaded, kStatusLoaded) << opened.Status;
    EXPECT_FALSE(opened.Image->IsColor());
    EXPECT_EQ(ImagePixels(*opened.Image), VisibleMosaic(settings));
    bool found = false;
    EXPECT_EQ(opened.Image->Header.GetString("DATE-OBS", found), "2023-05-17T21:30:00.000");
    const int32_t card = opened.Image->Header.IndexOfName("DATE-OBS");
    ASSERT_GE(card, 0);
    // The date itself contains no slash, so finding one would mean that a card comment had been
    // appended.
    EXPECT_EQ(opened.Image->Header[card].find('/'), std::string::npos) << opened.Image->Header[card];
    // The busy cursor shows while decoding and goes again.
    ASSERT_GE(ui_.Cursors.size(), 2u);
    EXPECT_EQ(ui_.Cursors.front(), vcl::TCursorKind::Wait);
    EXPECT_EQ(ui_.Cursors.back(), vcl::TCursorKind::Default);
}

TEST_F(RawFiles, FilesWithoutACaptureTimeGetNoDate)
{
    // An empty capture time must leave the card out altogether, not produce one with an empty or
    // zero date.
    TDngSettings settings;
    settings.DateTime.clear();
    const TOpened opened = Open(Dng("frame.dng", settings));
    ASSERT_EQ(opened.Status & kStatusLoaded, kStatusLoaded);
    EXPECT_FALSE(opened.Image->Header.HasKey("DATE-OBS"));
}

// The camera clock is written as the camera showed it, whatever the time
// zone of the computer that opens the file.
TEST_F(RawFiles, DateObsDoesNotDependOnTheTimeZone)
{
    const std::string path = Dng("frame.dng");
    const char* old = std::getenv("TZ");
    // The text is copied at once, because the pointer from getenv may no longer be valid after
    // setenv.
    const std::string saved = old != nullptr ? old : "";
    std::vector<std::string> dates;
    for (const char* zone : {"UTC", "Asia/Tokyo", "America/Los_Angeles"}) {
        setenv("TZ", zone, 1);
        // Makes the C library take over the changed zone before the file is opened.
        tzset();
        const TOpened opened = Open(path);
        bool found = false;
        dates.push_back(opened.Image->Header.GetString("DATE-OBS", found));
    }
    // Puts the process back as it was for the tests that follow. A variable that did not exist is
    // removed, since an empty TZ is not the same as none.
    if (old != nullptr)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    for (const std::string& date : dates)
        EXPECT_EQ(date, "2023-05-17T21:30:00.000");
}

TEST_F(RawFiles, ExtensionsNotListedAreNotRawFiles)
{
    // A file whose extension is not listed, or that has none, is passed over with status 0, so it
    // is not reported as a damaged raw file. The second list shows that *.DNG also matches a
    // lower-case name.
    GlobalOptions.Dslr.FileExtensions = "*.cr2;*.nef";
    TAImage image;
    LoadDSLRRaw(Dng("frame.dng"), 0, nullptr, image);
    EXPECT_EQ(image.LoadStatus, 0);
    LoadDSLRRaw(Dng("frame"), 0, nullptr, image);
    EXPECT_EQ(image.LoadStatus, 0);
    GlobalOptions.Dslr.FileExtensions = "*.CR2;*.DNG";
    LoadDSLRRaw(Dng("frame.dng"), 0, nullptr, image);
    EXPECT_EQ(image.LoadStatus, kStatusLoaded);
}

TEST_F(RawFiles, NikonZFilesGoToLibRawWithoutInformationLines)
{
    // Both files have a listed extension and the same maker; the model alone decides the route.
    // The missing date and model lines are the sign that the Z 6 went straight to LibRaw.
    TDngSettings settings;
    settings.Make = "NIKON CORPORATION";
    settings.Model = "NIKON Z 6";
    const TOpened z6 = Open(Dng("z6.nef", settings));
    ASSERT_EQ(z6.Status & kStatusLoaded, kStatusLoaded) << z6.Status;
    EXPECT_FALSE(z6.Image->Header.HasKey("DATE-OBS"));
    for (const std::string& line : z6.Image->Header.Lines())
        EXPECT_EQ(line.find("NIKON Z 6"), std::string::npos) << line;

    // The Z 5 goes to the decoder, which adds the date and the EXIF lines.
    settings.Model = "NIKON Z 5";
    const TOpened z5 = Open(Dng("z5.nef", settings));
    ASSERT_EQ(z5.Status & kStatusLoaded, kStatusLoaded) << z5.Status;
    EXPECT_TRUE(z5.Image->Header.HasKey("DATE-OBS"));
    bool model = false;
    for (const std::string& line : z5.Image->Header.Lines())
        model = model || line.find("NIKON Z 5") != std::string::npos;
    EXPECT_TRUE(model);
}

TEST_F(RawFiles, ThumbnailsAreHalfSizeColourWithTheWholeSizeInTheHeader)
{
    const std::string path = Dng("frame.dng");
    // Passing a bitmap is what asks for a thumbnail. The sensor's 160 x 120 visible pixels then
    // become 80 x 60, while the NAXIS cards keep the full size for whoever reads the header.
    vcl::TBitmap thumbnail(64, 64, vcl::TPixelFormat::pf32bit);
    TAImage image;
    const int32_t status = OpenImageFile(path, 0, &thumbnail, image);
    ASSERT_EQ(status & kStatusLoaded, kStatusLoaded) << status;
    EXPECT_TRUE(image.IsColor());
    EXPECT_EQ(image.Width(), 80);
    EXPECT_EQ(image.Height(), 60);
    EXPECT_EQ(image.Header.GetInteger("NAXIS1"), 160);
    EXPECT_EQ(image.Header.GetInteger("NAXIS2"), 120);
    EXPECT_EQ(image.Header.GetInteger("NAXIS3"), 3);
    // A thumbnail shows the AppStart cursor, where opening the whole picture shows Wait.
    EXPECT_EQ(ui_.Cursors.front(), vcl::TCursorKind::AppStart);
}

#ifdef ORVETICA_TEST_DCRAW_EMU
// The developed picture is LibRaw's own with the parameters the mode names:
// dcraw_emu with the same ones writes the same values, top row first.
TEST_F(RawFiles, ColourPicturesMatchDcrawEmu)
{
    // The other options keep their defaults, and the tool's arguments mirror them: quality 2, as
    // for mode bit 1, and the camera's white balance. A change of those defaults has to be matched
    // in the command.
    GlobalOptions.Dslr.DCColorSynthesis = true;
    const std::string path = Dng("frame.dng");
    const TOpened opened = Open(path);
    ASSERT_EQ(opened.Status & kStatusLoaded, kStatusLoaded) << opened.Status;
    ASSERT_TRUE(opened.Image->IsColor());
    const std::string ppm = folder_ / "frame.ppm";
    const TToolRun run = RunTool(std::string(ORVETICA_TEST_DCRAW_EMU) + " -4 -q 2 -w -o 1 -t 0 -Z " +
                                     Quoted(ppm) + " " + Quoted(path),
                                 folder_);
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    const TPixels expected = ReadPnm(ppm);
    // The full width rules out a half-size picture before the values are compared.
    ASSERT_EQ(expected.Width, 160);
    EXPECT_EQ(ImagePixels(*opened.Image), expected);
}
#endif

TEST_F(RawFiles, WithoutLibRawRawFilesAreIncompatible)
{
    const std::string cr2 = Dng("frame.cr2");
    const std::string cr3 = Dng("frame.cr3");
    // A name that cannot be loaded stands in for a computer without LibRaw. Both routes must then
    // end in the ordinary format message.
    LibRawReplaceLibrary("libraw-not-installed.so.20");
    TAImage image;
    EXPECT_EQ(OpenImageInto(cr2, image), "Incompatible file format");
    EXPECT_EQ(OpenImageInto(cr3, image), "Incompatible file format");
    // Two files were opened but the library was tried once: a failed load is remembered and not
    // repeated for the next file.
    EXPECT_EQ(LibRawLibrary().Attempts(), 1);
    // The replacement applies to the whole process, so the real library has to be put back for
    // later tests. The last opening shows that replacing it also clears the remembered failure.
    LibRawReplaceLibrary(TLibRawLibrary::kLibraryFile);
    EXPECT_EQ(OpenImageInto(cr2, image), "");
}

TEST_F(RawFiles, DamagedFilesAreIncompatible)
{
    // The first 600 bytes of a good file are tried under both routes, cr2 for the decoder and cr3
    // for LibRaw directly, and the junk has a listed extension but no raw structure. All must end
    // in the same message.
    std::string bytes = ReadBytes(Dng("whole.dng"));
    TAImage image;
    EXPECT_EQ(OpenImageInto(folder_.Write("cut.cr2", bytes.substr(0, 600)), image),
              "Incompatible file format");
    EXPECT_EQ(OpenImageInto(folder_.Write("cut.cr3", bytes.substr(0, 600)), image),
              "Incompatible file format");
    EXPECT_EQ(OpenImageInto(folder_.Write("junk.nef", std::string(5000, 'x')), image),
              "Incompatible file format");
}

} // namespace
} // namespace ov
