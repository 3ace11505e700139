// Text images (kernels among them) and the user raw format in both of its
// table slots.

#include "core/imagefiles/FitsTestSupport.h"
#include "core/imagefiles/PictureTestSupport.h"

#include "base/options/TOVOptions.h"
#include "imagefiles/ImaFiles.h"
#include "imagefiles/TextImages.h"
#include "platform/SystemMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace ov {
namespace {

using namespace picturetest;

class TextImages : public ::testing::Test
{
protected:
    void SetUp() override { ResetGlobalOptions(); }
    void TearDown() override { ResetGlobalOptions(); }
    TTempFolder folder_;
};

TEST_F(TextImages, MonoAndColourFiles)
{
    const TOpened mono =
        Open(folder_.Write("kernel.cnv", " 3 \r\n2\r\nmono\r\n1\r\n2.5\r\n-3\r\n4\r\n5e1\r\n6\r\n"));
    ASSERT_EQ(mono.Status, kStatusLoaded);
    EXPECT_EQ(mono.Image->Header.GetInteger("BITPIX"), 32);
    // Row 0, the bottom row, comes first.
    EXPECT_EQ(mono.Image->Main->GetPixel(1, 0), 2.5f);
    EXPECT_EQ(mono.Image->Main->GetPixel(2, 0), -3.0f);
    EXPECT_EQ(mono.Image->Main->GetPixel(1, 1), 50.0f);

    const TOpened colour = Open(folder_.Write("rgb.TXT", "2\n1\nCoLoR\n1 2 3\n4.5 5 6\n"));
    ASSERT_EQ(colour.Status, kStatusLoaded);
    ASSERT_TRUE(colour.Image->IsColor());
    EXPECT_EQ(colour.Image->Header.GetInteger("NAXIS3"), 3);
    EXPECT_EQ(colour.Image->Red->GetPixel(0, 0), 1.0f);
    EXPECT_EQ(colour.Image->Main->GetPixel(0, 0), 2.0f);
    EXPECT_EQ(colour.Image->Blue->GetPixel(0, 0), 3.0f);
    EXPECT_EQ(colour.Image->Red->GetPixel(1, 0), 4.5f);

    // An empty kind is mono; a line of one number gives it to all three.
    const TOpened noKind = Open(folder_.Write("nokind.txt", "1\n1\n\n7\n"));
    ASSERT_EQ(noKind.Status, kStatusLoaded);
    EXPECT_FALSE(noKind.Image->IsColor());
    const TOpened one = Open(folder_.Write("one.txt", "1\n1\ncolor\n7\n"));
    EXPECT_EQ(one.Image->Blue->GetPixel(0, 0), 7.0f);
}

TEST_F(TextImages, ShortFilesLeaveZeros)
{
    TAImage image;
    image.Resize(4, 4, false);
    image.Fill(9.0f);
    // Fewer lines than pixels, but the bytes of a digit and a line end for
    // each: the missing pixels are 0.
    const std::string lines = "1.0000000000\n2.0000000000\n3.0000000000\n";
    LoadTextImage(folder_.Write("short.txt", "4\n4\nMONO\n" + lines), 0, nullptr, image);
    EXPECT_EQ(image.LoadStatus, kStatusLoaded);
    EXPECT_EQ(image.Main->GetPixel(2, 0), 3.0f);
    EXPECT_EQ(image.Main->GetPixel(3, 0), 0.0f);
    EXPECT_EQ(image.Main->GetPixel(3, 3), 0.0f);

    // Too few bytes for its pixels: refused, the image as it was.
    TAImage kept;
    kept.Resize(4, 4, false);
    kept.Fill(9.0f);
    LoadTextImage(folder_.Write("cut.txt", "4\n4\nMONO\n1\n2\n3\n"), 0, nullptr, kept);
    EXPECT_EQ(kept.LoadStatus, kStatusNotLoaded);
    EXPECT_EQ(kept.Main->GetPixel(3, 3), 9.0f);
}

TEST_F(TextImages, FilesThatAreNoTextImages)
{
    for (const char* text : {"3\n2\nRGB\n1\n", "0\n2\nMONO\n", "x\n2\n", "", "3\n"}) {
        TAImage image;
        LoadTextImage(folder_.Write("other.txt", text), 0, nullptr, image);
        EXPECT_EQ(image.LoadStatus, 0) << text;
    }
    EXPECT_EQ(OpenErrorText(Open(folder_.Write("other.txt", "3\n2\nRGB\n")).Status),
              "Incompatible file format");
    EXPECT_EQ(Open(folder_.Write("huge.txt", "30001\n2\n")).Status, kStatusNotLoaded | kStatusTooLarge);
    // Two header lines promising 10.8 GB are refused as a cut file before
    // any plane is asked for.
    {
        TBWImage::SetAllocationGate([](int64_t floats) {
            if (floats > 1000000) ADD_FAILURE() << "a plane of " << floats << " floats was asked for";
            return floats <= 1000000;
        });
        EXPECT_EQ(Open(folder_.Write("claim.cnv", "30000\n30000\nCOLOR\n")).Status, kStatusNotLoaded);
        TBWImage::SetAllocationGate(nullptr);
    }
    TAImage wrongName;
    LoadTextImage(folder_.Write("a.dat", "1\n1\n\n1\n"), 0, nullptr, wrongName);
    EXPECT_EQ(wrongName.LoadStatus, 0);
}

// A file long enough for every pixel it declares, so it is no cut file, but
// declaring more than the memory budget: refused before any plane is asked
// for, the image as it was.
TEST_F(TextImages, ImagesBeyondTheMemoryBudgetAreRefusedUnallocated)
{
    const int64_t budgetBytes = int64_t{platform::MemoryBudgetMB()} * 1000000;
    const int32_t width = TAImage::kMaxSide;
    const int32_t height =
        static_cast<int32_t>(budgetBytes / (int64_t{width} * 3 * int64_t{sizeof(float)}) + 1);
    ASSERT_LE(height, TAImage::kMaxSide);
    const std::string header = std::to_string(width) + "\n" + std::to_string(height) + "\nCOLOR\n";
    const std::string path = folder_.Write("budget.txt", header);
    // The length the cut-file check asks for, left sparse: nothing is read.
    std::filesystem::resize_file(path, header.size() + 2 * uintmax_t(width) * uintmax_t(height));

    // Refuses every large plane, and goes away however the test ends.
    struct TRefusingGate
    {
        TRefusingGate()
        {
            TBWImage::SetAllocationGate([](int64_t floats) {
                if (floats > 1000000) ADD_FAILURE() << "a plane of " << floats << " floats was asked for";
                return floats <= 1000000;
            });
        }
        ~TRefusingGate() { TBWImage::SetAllocationGate(nullptr); }
    } gate;
    TAImage kept;
    kept.Resize(4, 4, false);
    kept.Fill(9.0f);
    LoadTextImage(path, 0, nullptr, kept);
    EXPECT_EQ(kept.LoadStatus, kStatusNotLoaded | kStatusOutOfMemory);
    EXPECT_TRUE(kept.HasSize(4, 4));
    EXPECT_FALSE(kept.IsColor());
    EXPECT_EQ(kept.Main->GetPixel(3, 3), 9.0f);

    const TOpened opened = Open(path);
    EXPECT_EQ(opened.Status, kStatusNotLoaded | kStatusOutOfMemory);
    EXPECT_EQ(OpenErrorText(opened.Status), "Out of memory");
}

class UserRaw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGlobalOptions();
        TRawOptions& raw = GlobalOptions.Raw;
        raw.Enabled = true;
        raw.FileExt = "*.RAW;*.bin";
        raw.DimX = 3;
        raw.DimY = 2;
        raw.DimHeader = 5;
    }
    void TearDown() override { ResetGlobalOptions(); }
    TTempFolder folder_;
};

TEST_F(UserRaw, SampleTypesAndOrders)
{
    TRawOptions& raw = GlobalOptions.Raw;
    const std::string head(5, 'h');
    std::string bytes = head;
    for (const uint32_t v : {1u, 2u, 3u, 40000u, 5u, 6u})
        bytes += Be16(v);
    raw.EndianPC = false;
    const TOpened unsigned16 = Open(folder_.Write("a.raw", bytes));
    ASSERT_EQ(unsigned16.Status, kStatusLoaded);
    EXPECT_EQ(unsigned16.Image->Header.GetInteger("BITPIX"), 16);
    // Row 0 first unless YFlipped.
    EXPECT_EQ(unsigned16.Image->Main->GetPixel(0, 1), 40000.0f);

    raw.UnsignedValues = false;
    raw.YFlipped = true;
    const TOpened signed16 = Open(folder_.Write("a.bin", bytes));
    ASSERT_EQ(signed16.Status, kStatusLoaded);
    EXPECT_EQ(signed16.Image->Main->GetPixel(0, 0), -25536.0f);

    raw.BitsKind = 0;
    raw.YFlipped = false;
    const TOpened bytes8 = Open(folder_.Write("b.raw", head + "\x01\x02\x03\x04\x05\xFF"));
    ASSERT_EQ(bytes8.Status, kStatusLoaded | kStatus8Bit);
    EXPECT_EQ(bytes8.Image->Main->GetPixel(2, 1), 255.0f);

    raw.BitsKind = 3;
    raw.EndianPC = true;
    std::string floats = head;
    for (const float f : {0.5f, -1.0f, 2.0f, 3.0f, 4.0f, 1e10f}) {
        char b[4];
        std::memcpy(b, &f, 4);
        floats.append(b, 4);
    }
    const TOpened float32 = Open(folder_.Write("c.raw", floats));
    ASSERT_EQ(float32.Status, kStatusLoaded);
    EXPECT_EQ(float32.Image->Header.GetInteger("BITPIX"), 32);
    EXPECT_EQ(float32.Image->Main->GetPixel(2, 1), 1e10f);

    // A file shorter than its layout.
    EXPECT_EQ(Open(folder_.Write("d.raw", floats.substr(0, 20))).Status, kStatusNotLoaded);
}

TEST_F(UserRaw, ColourLayouts)
{
    TRawOptions& raw = GlobalOptions.Raw;
    raw.DimX = 2;
    raw.DimY = 1;
    raw.DimHeader = 0;
    raw.BitsKind = 1;
    // Blue, green, red and a fourth sample per pixel, 16-bit little-endian.
    raw.ImageKind = 4;
    std::string bgra;
    for (const uint32_t v : {1u, 2u, 3u, 99u, 4u, 5u, 6u, 99u})
        bgra += Le16(v);
    const TOpened opened = Open(folder_.Write("bgra.raw", bgra));
    ASSERT_EQ(opened.Status, kStatusLoaded);
    EXPECT_EQ(ImagePixels(*opened.Image), (TPixels{2, 1, 3, {3, 2, 1, 6, 5, 4}}));

    const struct
    {
        int32_t kind;
        std::vector<uint16_t> rgb;
    } cases[] = {
        {1, {1, 2, 3, 4, 5, 6}}, {2, {3, 2, 1, 6, 5, 4}}, {3, {1, 2, 3, 5, 6, 99}},
        {5, {1, 3, 5, 2, 4, 6}}, {6, {5, 3, 1, 6, 4, 2}}, {7, {0, 0, 0, 0, 0, 0}},
    };
    std::string six;
    for (const uint32_t v : {1u, 2u, 3u, 4u, 5u, 6u, 99u, 99u})
        six += Le16(v);
    for (const auto& c : cases) {
        raw.ImageKind = c.kind;
        const TOpened layout = Open(folder_.Write("layout.raw", six));
        ASSERT_EQ(layout.Status, kStatusLoaded) << c.kind;
        EXPECT_EQ(ImagePixels(*layout.Image), (TPixels{2, 1, 3, c.rgb})) << c.kind;
    }
}

TEST_F(UserRaw, PriorityAndTheExtensions)
{
    TRawOptions& raw = GlobalOptions.Raw;
    raw.DimX = 4;
    raw.DimY = 1;
    raw.DimHeader = 0;
    raw.BitsKind = 0;
    const std::string fits = fitstest::FitsBytes(fitstest::ImageCards(8, {2, 2}), "\x01\x02\x03\x04");
    const std::string fitsFile = folder_.Write("m42.fits", fits);

    // Without priority FITS files stay FITS files.
    raw.FileExt = "*.*";
    const TOpened normal = Open(fitsFile);
    EXPECT_EQ(normal.Status & kStatusHeaderFromFile, kStatusHeaderFromFile);
    EXPECT_EQ(normal.Image->Width(), 2);

    // With priority and "*.*" every readable file is raw data.
    raw.Priority = true;
    const TOpened first = Open(fitsFile);
    EXPECT_EQ(first.Status, kStatusLoaded | kStatus8Bit);
    EXPECT_EQ(first.Image->Width(), 4);
    EXPECT_EQ(first.Image->Main->GetPixel(0, 0), static_cast<float>('S'));

    // The extension list is a text search; no extension matches nothing.
    raw.Priority = false;
    raw.FileExt = "*.raw;*.BIN";
    EXPECT_EQ(Open(folder_.Write("frame.bin", "abcd")).Status, kStatusLoaded | kStatus8Bit);
    EXPECT_EQ(OpenErrorText(Open(folder_.Write("frame.dat", "abcd")).Status), "Incompatible file format");
    EXPECT_EQ(OpenErrorText(Open(folder_.Write("noextension", "abcd")).Status), "Incompatible file format");
    raw.Enabled = false;
    EXPECT_EQ(OpenErrorText(Open(folder_.Write("frame.raw", "abcd")).Status), "Incompatible file format");
    raw.Enabled = true;
    raw.DimX = 30001;
    EXPECT_EQ(Open(folder_.Write("frame.raw", "abcd")).Status, kStatusNotLoaded | kStatusTooLarge);
    raw.DimX = 0;
    EXPECT_EQ(OpenErrorText(Open(folder_.Write("frame.raw", "abcd")).Status), "Incompatible file format");
}

} // namespace
} // namespace ov
