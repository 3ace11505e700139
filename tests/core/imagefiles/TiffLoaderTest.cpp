// The TIFF loader: published files and files written here by libtiff and
// tiffcp, read back against libtiff; what the own reader leaves to FreeImage.

#include "core/imagefiles/PictureTestSupport.h"
#include "core/imagefiles/TiffTestSupport.h"

#include "base/options/TOVOptions.h"
#include "imagefiles/ImaFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#ifdef ORVETICA_TEST_LIBTIFF
#include <tiffio.h>
#endif

namespace ov {
namespace {

using namespace picturetest;

// The global options are reset on both sides of a test because FitsHeaderInTheDescription turns on
// an import option, which would otherwise carry over into later tests. GoogleTest builds a new
// fixture object for each test, so folder_ is not shared between them.
class TiffLoader : public ::testing::Test
{
protected:
    void SetUp() override { ResetGlobalOptions(); }
    void TearDown() override { ResetGlobalOptions(); }
    TTempFolder folder_;
};

#ifdef ORVETICA_TEST_LIBTIFF
// The tests fill this by position, so {3, 2, 1, 8} means 3 x 2 pixels, one sample, 8 bits, and the
// fields left out take the defaults below. Reordering the fields would silently change those
// calls.
struct TTiffSpec
{
    uint32_t Width = 4;
    uint32_t Height = 3;
    uint16_t Samples = 1;
    uint16_t Bits = 16;
    uint16_t Format = SAMPLEFORMAT_UINT;
    // 0 stands for a single strip: WriteTiff then puts Height in its place.
    uint32_t RowsPerStrip = 0;
    // When empty, no description tag is written.
    std::string Description = {};
};

// Writes the samples (the machine's order, interleaved, top row first).
void WriteTiff(const std::string& path, const TTiffSpec& s, const void* samples)
{
    // Mode "w" replaces an existing file, which lets a test write the same path twice.
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, s.Width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, s.Height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, s.Samples);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, s.Bits);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, s.Format);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, s.Samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, s.RowsPerStrip == 0 ? s.Height : s.RowsPerStrip);
    // An RGB picture accounts for three samples, so the fourth has to be declared as an extra one.
    // Unassociated alpha means that the colours are not multiplied by it.
    if (s.Samples == 4) {
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    if (!s.Description.empty()) TIFFSetField(tif, TIFFTAG_IMAGEDESCRIPTION, s.Description.c_str());
    // Bytes in one row: 4 pixels of 3 samples at 16 bits give 24, and 2 pixels at 12 bits give 3.
    // The division drops a remainder, so a row has to fill whole bytes.
    const size_t row = static_cast<size_t>(s.Width) * s.Samples * s.Bits / 8;
    // Rows go out in order from the top, and the cast is there because libtiff takes a non-const
    // buffer.
    for (uint32_t r = 0; r < s.Height; ++r)
        TIFFWriteScanline(tif, const_cast<uint8_t*>(static_cast<const uint8_t*>(samples) + r * row), r, 0);
    // Closing writes the directory, so the file can be read only after this.
    TIFFClose(tif);
}

// Only the first file is compared with libtiff. SameContent ties the second to it, so a byte order
// mistake in either one shows.
TEST_F(TiffLoader, GreyFilesOfBothByteOrdersMatchLibtiff)
{
    const TOpened little = Open(DataFile("tiff/chessboard_GRAY_U16.tif"));
    const TOpened big = Open(DataFile("tiff/chessboard_GRAY_U16B.tif"));
    // In these tests the 16-bit and float files open with kStatusLoaded alone, while the 8-bit
    // ones open with kPicture.
    ASSERT_EQ(little.Status, kStatusLoaded);
    ASSERT_EQ(big.Status, kStatusLoaded);
    EXPECT_EQ(little.Image->Header.GetInteger("BITPIX"), 16);
    EXPECT_TRUE(little.Image->SameContent(*big.Image));
    EXPECT_EQ(ImagePixels(*little.Image), LibtiffPixels(DataFile("tiff/chessboard_GRAY_U16.tif")));
}

TEST_F(TiffLoader, FirstDirectoryOfPublishedFiles)
{
    // LibtiffPixels stays on the directory that is current after opening, which is the first, so
    // equal pixels show that the loader took the first page too.
    for (const char* name : {"tiff/multipage.tif", "tiff/_blobs_3d_fiji_skeleton.tif"}) {
        const TOpened opened = Open(DataFile(name));
        ASSERT_EQ(opened.Status, kPicture) << name;
        EXPECT_EQ(ImagePixels(*opened.Image), LibtiffPixels(DataFile(name))) << name;
        EXPECT_EQ(opened.Image->Header.GetInteger("BITPIX"), 8);
    }
    // 64-bit float colour in separate planes is FreeImage's, which has no
    // reader for it.
    EXPECT_EQ(Open(DataFile("tiff/multipage_rgb.tif")).Status, kStatusNotLoaded);
}

TEST_F(TiffLoader, SixteenBitColourIsTurnedTopRowUp)
{
    std::vector<uint16_t> samples;
    // The 36 values run from 7 to 35007 and all differ, so a swapped channel, column or row cannot
    // go unnoticed.
    for (uint16_t i = 0; i < 4 * 3 * 3; ++i)
        samples.push_back(static_cast<uint16_t>(1000 * i + 7));
    const std::string path = folder_ / "rgb48.tif";
    WriteTiff(path, {4, 3, 3, 16}, samples.data());
    const TOpened opened = Open(path);
    ASSERT_EQ(opened.Status, kStatusLoaded);
    ASSERT_TRUE(opened.Image->IsColor());
    EXPECT_EQ(opened.Image->Header.GetInteger("BITPIX"), 16);
    EXPECT_EQ(ImagePixels(*opened.Image), (TPixels{4, 3, 3, samples}));
    // The file's first sample is the top-left red.
    EXPECT_EQ(opened.Image->Red->GetPixel(0, 2), 7.0f);
}

TEST_F(TiffLoader, FloatAndSignedSamples)
{
    // 3e9 lies beyond both the 16-bit and the signed 32-bit integer range, and the fractions would
    // be lost by a detour through integers.
    const float floats[] = {0.5f, -1.25f, 3e9f, 0.0f, 7.0f, 1e-3f};
    const std::string path = folder_ / "float.tif";
    WriteTiff(path, {3, 2, 1, 32, SAMPLEFORMAT_IEEEFP}, floats);
    const TOpened opened = Open(path);
    ASSERT_EQ(opened.Status, kStatusLoaded);
    EXPECT_TRUE(opened.Image->FloatData);
    EXPECT_EQ(opened.Image->Header.GetInteger("BITPIX"), 32);
    // The first three values are the top row, y = 1, and the last three are y = 0, so 1e-3 is
    // found at (2, 0). The comparisons are exact because no scaling may take place.
    EXPECT_EQ(opened.Image->Main->GetPixel(0, 1), 0.5f);
    EXPECT_EQ(opened.Image->Main->GetPixel(2, 1), 3e9f);
    EXPECT_EQ(opened.Image->Main->GetPixel(2, 0), 1e-3f);

    // Read as unsigned, -32768 would come out as 32768 and -1 as 65535, so these two values tell
    // the sample formats apart.
    const int16_t signedValues[] = {-32768, -1, 0, 1, 32767, 100};
    WriteTiff(path, {3, 2, 1, 16, SAMPLEFORMAT_INT}, signedValues);
    const TOpened signed16 = Open(path);
    ASSERT_EQ(signed16.Status, kStatusLoaded);
    EXPECT_EQ(signed16.Image->Main->GetPixel(0, 1), -32768.0f);
    EXPECT_EQ(signed16.Image->Main->GetPixel(1, 1), -1.0f);
}

TEST_F(TiffLoader, FitsHeaderInTheDescription)
{
    const std::string header = "SIMPLE  =                    T\r\nBITPIX  =                    8\r\n"
                               "NAXIS   =                    2\r\nOBJECT  = 'M 42'\r\n"
                               "AVISUMIN=                   10\r\nAVISUMAX=                  200\r\nEND";
    const uint8_t pixels[] = {1, 2, 3, 4, 5, 6};
    const std::string path = folder_ / "header.tif";
    TTiffSpec serSettings{3, 2, 1, 8};
    serSettings.Description = header;
    WriteTiff(path, serSettings, pixels);
    // This has to be set before the file is opened. ORIGIN must stay absent below even with the
    // option on.
    GlobalOptions.Files.AddObsKeysOnImport = true;
    const TOpened opened = Open(path);
    ASSERT_EQ(opened.Status, kPicture | kStatusHeaderFromFile);
    bool found = false;
    EXPECT_EQ(opened.Image->Header.GetString("OBJECT", found), "M 42");
    // The pixels reach only 6, so a white level of 200 can only come from AVISUMAX in the
    // description.
    EXPECT_EQ(opened.Image->WhiteLevel(), 200.0f);
    EXPECT_FALSE(opened.Image->Header.HasKey("ORIGIN"));
    // The description has no NAXIS1, so the 3 has to come from the picture's real width.
    EXPECT_EQ(opened.Image->Header.GetInteger("NAXIS1"), 3);
}

TEST_F(TiffLoader, WhatTheOwnReaderLeavesLoadsThroughFreeImage)
{
    // Four samples a pixel: colour, the fourth into the mask.
    const uint8_t rgba[] = {10, 20, 30, 255, 40, 50, 60, 0};
    const std::string path = folder_ / "rgba.tif";
    WriteTiff(path, {2, 1, 4, 8}, rgba);
    const TOpened opened = Open(path);
    ASSERT_EQ(opened.Status, kPicture);
    EXPECT_EQ(ImagePixels(*opened.Image), (TPixels{2, 1, 3, {10, 20, 30, 40, 50, 60}}));
    // The 8-bit alpha is stretched to the mask's 16 bits: 255 becomes 65535 and 0 stays 0.
    EXPECT_EQ(opened.Image->Mask.GetValue(0, 0), 65535);
    EXPECT_EQ(opened.Image->Mask.GetValue(1, 0), 0);

    // Strips stored out of order.
    const uint8_t grey[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const std::string strips = folder_ / "strips.tif";
    TTiffSpec serSettings{3, 4, 1, 8};
    // Four rows at two a strip make two strips of 3 x 2 = 6 bytes each, the length used in the
    // swap below.
    serSettings.RowsPerStrip = 2;
    WriteTiff(strips, serSettings, grey);
    TIFF* tif = TIFFOpen(strips.c_str(), "r");
    ASSERT_NE(tif, nullptr);
    uint64_t* offsets = nullptr;
    // libtiff hands out a pointer to its own array, so both offsets are copied before TIFFClose
    // frees it.
    ASSERT_TRUE(TIFFGetField(tif, TIFFTAG_STRIPOFFSETS, &offsets));
    const uint64_t first = offsets[0];
    const uint64_t second = offsets[1];
    TIFFClose(tif);
    // The swap relies on two adjacent strips of equal length.
    ASSERT_EQ(second, first + 6);
    // Swap the two strips' bytes and their offsets.
    std::string bytes = ReadBytes(strips);
    const std::string a = bytes.substr(first, 6);
    bytes.replace(first, 6, bytes.substr(second, 6));
    bytes.replace(second, 6, a);
    const std::string firstLe = Le32(static_cast<uint32_t>(first));
    const std::string secondLe = Le32(static_cast<uint32_t>(second));
    // The offset table is found by its content: two little-endian 32-bit numbers side by side, 8
    // bytes in total. Exchanging both the data and the offsets keeps the picture the same while
    // its first strip now lies behind the second.
    const size_t table = bytes.find(firstLe + secondLe);
    ASSERT_NE(table, std::string::npos);
    bytes.replace(table, 8, secondLe + firstLe);
    const TOpened swapped = Open(folder_.Write("swapped.tif", bytes));
    ASSERT_EQ(swapped.Status, kPicture);
    // FreeImage's 8-bit pictures are colour (equal channels here).
    EXPECT_EQ(ImagePixels(*swapped.Image), AsRgb(TPixels{3, 4, 1, std::vector<uint16_t>(grey, grey + 12)}));

    // Data past the end of the file: FreeImage's reading (libtiff's, which
    // fills the rows the file lacks as it may), never the own reader's planes
    // left as they were.
    const std::string whole = DataFile("tiff/chessboard_GRAY_U16.tif");
    const std::string bytes16 = ReadBytes(whole);
    // The 1000 bytes cut off would hold 500 samples of 16 bits.
    const TOpened cut = Open(folder_.Write("cut.tif", bytes16.substr(0, bytes16.size() - 1000)));
    if ((cut.Status & kStatusLoaded) != 0) {
        const TPixels expected = LibtiffPixels(whole);
        const TPixels got = ImagePixels(*cut.Image);
        ASSERT_EQ(got.Values.size(), expected.Values.size());
        // Only the first 38000 values are compared, which leaves out the end of the picture, where
        // the cut can have taken data. A refusal to load is accepted as well.
        EXPECT_TRUE(std::equal(got.Values.begin(), got.Values.begin() + 200 * 190, expected.Values.begin()));
    } else {
        EXPECT_EQ(cut.Status, kStatusNotLoaded);
    }

    // Twelve-bit samples are no own reading either.
    const uint8_t twelve[] = {0x12, 0x34, 0x56};
    const std::string path12 = folder_ / "twelve.tif";
    WriteTiff(path12, {2, 1, 1, 12}, twelve);
    const TOpened opened12 = Open(path12);
    EXPECT_TRUE(opened12.Status == kStatusNotLoaded ||
                ((opened12.Status & kStatusLoaded) != 0 && opened12.Image->Main->GetPixel(0, 0) == 0x123))
        << opened12.Status;
}
#endif

#ifdef ORVETICA_TEST_TIFFCP
TEST_F(TiffLoader, CopiesOfAColourTiffLoadAlike)
{
    // The PPM is the source of both the TIFF and the expected pixels, so the expectation does not
    // depend on a TIFF reader.
    const std::string ppm = folder_ / "astronaut.ppm";
    const std::string tif = folder_ / "astronaut.tif";
    ASSERT_EQ(RunCommand("pngtopnm " + Quoted(DataFile("png/astronaut.png")) + " > " + Quoted(ppm) +
                         " 2>/dev/null"),
              0);
    ASSERT_EQ(RunCommand("pnmtotiff -none " + Quoted(ppm) + " > " + Quoted(tif) + " 2>/dev/null"), 0);
    const TPixels expected = ReadPnm(ppm);
    const TOpened original = Open(tif);
    ASSERT_EQ(original.Status, kPicture);
    EXPECT_EQ(ImagePixels(*original.Image), expected);

    // The copies differ in storage only: separate planes, three rows a strip, LZW, deflate with
    // separate planes, and 64 x 64 tiles. The same pixels are therefore expected from each, and
    // each pass overwrites the previous copy.
    for (const std::string options :
         {"-p separate", "-r 3", "-c lzw", "-c zip -p separate", "-t -w 64 -l 64"}) {
        const std::string copy = folder_ / "copy.tif";
        ASSERT_EQ(RunCommand(std::string(ORVETICA_TEST_TIFFCP) + " " + options + " " + Quoted(tif) + " " +
                             Quoted(copy)),
                  0)
            << options;
        const TOpened opened = Open(copy);
        ASSERT_EQ(opened.Status, kPicture) << options;
        EXPECT_EQ(ImagePixels(*opened.Image), expected) << options;
    }
}
#endif

} // namespace
} // namespace ov
