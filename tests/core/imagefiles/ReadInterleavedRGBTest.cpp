/*
 * Checks ReadInterleavedRGB against files whose bytes are composed sample by sample. Each test
 * puts its bytes in a temporary file, has them read into a TAImage sized beforehand, and compares
 * pixels of the planes, where Main holds green. The file position is checked as well in several
 * cases, to show how much was consumed or that a refusal came before any read.
 */
#include "imagefiles/InterleavedPixels.h"

#include "base/image/TAImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace ov {
namespace {

// unique_ptr calls this only for a pointer that isn't null. Closing a file from tmpfile also
// deletes it.
struct TFileCloser
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using TFile = std::unique_ptr<std::FILE, TFileCloser>;

// An anonymous file holding Bytes, positioned at its start.
TFile FileWith(const std::vector<uint8_t>& bytes)
{
    TFile file(std::tmpfile());
    // An ASSERT can't be used here, as it returns without a value and this function returns a
    // file.
    EXPECT_NE(file, nullptr);
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file.get());
    // Writing leaves the position at the end, and C requires a reposition between writing and
    // reading the same stream.
    std::rewind(file.get());
    return file;
}

// Copies the value as it lies in memory and reverses it for big-endian, so it counts on a
// little-endian host: 1000 is E8 03, reversed 03 E8.
template <class T> void Put(std::vector<uint8_t>& out, T v, bool bigEndian)
{
    uint8_t b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    if (bigEndian) std::reverse(b, b + sizeof(T));
    out.insert(out.end(), b, b + sizeof(T));
}

TEST(ReadInterleavedRGB, SixteenBitRgbaBlueFirstBigEndianSkipsTheFourthSample)
{
    TAImage image;
    image.Resize(3, 2, true);
    std::vector<uint8_t> bytes;
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 3; ++x) {
            // The three bases lie far apart, so swapped planes show up, and the last two exceed
            // 32767, so a signed reading would too. Pixel (2, 1) holds 1012, 40012 and 65012.
            Put<uint16_t>(bytes, static_cast<uint16_t>(1000 + 10 * y + x), true);  // blue
            Put<uint16_t>(bytes, static_cast<uint16_t>(40000 + 10 * y + x), true); // green
            Put<uint16_t>(bytes, static_cast<uint16_t>(65000 + 10 * y + x), true); // red
            Put<uint16_t>(bytes, 12345, true);                                     // skipped
        }
    }
    TFile file = FileWith(bytes);
    // Sample type 2 (unsigned 16-bit), four samples a pixel, big-endian, blue first.
    ASSERT_TRUE(ReadInterleavedRGB(file.get(), image, 2, 4, true, true));
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 3; ++x) {
            EXPECT_EQ(image.Blue->GetPixel(x, y), 1000 + 10 * y + x);
            EXPECT_EQ(image.Main->GetPixel(x, y), 40000 + 10 * y + x);
            EXPECT_EQ(image.Red->GetPixel(x, y), 65000 + 10 * y + x);
        }
    }
    // 6 pixels of 8 bytes: the position must be 48, past the skipped sample of the last pixel as
    // well.
    EXPECT_EQ(std::ftell(file.get()), static_cast<long>(bytes.size()));
}

TEST(ReadInterleavedRGB, EverySampleTypeInBothByteOrders)
{
    // Each case: the sample type and the six samples of two pixels (red,
    // green, blue each), values the type holds exactly as floats.
    struct Case
    {
        // The code passed to the reader; the switch below shows the C++ type each one is written
        // as.
        int32_t type;
        float values[6];
    };
    // The 32-bit limits are the largest floats below 2^31 and 2^32, 2147483520 and 4294967040,
    // because the true maxima have no exact float.
    const Case cases[] = {
        {0, {0, 255, 7, 128, 1, 200}},
        {1, {-32768, 32767, -1, 0, 5, -300}},
        {2, {0, 65535, 1, 32768, 300, 2}},
        {3, {-2147483648.0f, 2147483520.0f, -1, 0, 70000, -70000}},
        {4, {0, 4294967040.0f, 1, 2147483648.0f, 70000, 3}},
        {5, {-1.5f, 3e30f, 0.25f, -0.0f, 1e-30f, 42.0f}},
    };
    for (const Case& c : cases) {
        for (const bool big : {false, true}) {
            std::vector<uint8_t> bytes;
            for (const float v : c.values) {
                switch (c.type) {
                case 0:
                    // A single byte has no order, so both rounds of this case read the same bytes.
                    bytes.push_back(static_cast<uint8_t>(v));
                    break;
                case 1:
                    Put<int16_t>(bytes, static_cast<int16_t>(v), big);
                    break;
                case 2:
                    Put<uint16_t>(bytes, static_cast<uint16_t>(v), big);
                    break;
                case 3:
                    Put<int32_t>(bytes, static_cast<int32_t>(static_cast<double>(v)), big);
                    break;
                case 4:
                    Put<uint32_t>(bytes, static_cast<uint32_t>(static_cast<double>(v)), big);
                    break;
                default:
                    Put<float>(bytes, v, big);
                    break;
                }
            }
            TAImage image;
            image.Resize(2, 1, true);
            TFile file = FileWith(bytes);
            ASSERT_TRUE(ReadInterleavedRGB(file.get(), image, c.type, 3, big, false)) << c.type;
            for (int32_t x = 0; x < 2; ++x) {
                // Pixel 1 starts at values[3], its red sample.
                EXPECT_EQ(image.Red->GetPixel(x, 0), c.values[3 * x]) << c.type << " " << big;
                EXPECT_EQ(image.Main->GetPixel(x, 0), c.values[3 * x + 1]) << c.type << " " << big;
                EXPECT_EQ(image.Blue->GetPixel(x, 0), c.values[3 * x + 2]) << c.type << " " << big;
            }
        }
    }
}

TEST(ReadInterleavedRGB, RowsThatCannotBeReadLeaveDefinedZeros)
{
    // The file ends in the second row: the first row is read, the rest is 0.
    TAImage image;
    image.Resize(2, 2, true);
    // Filled with 77 so that the zeros expected below can only come from the call.
    image.Fill(77.0f);
    // A row takes 6 bytes, which leaves 2 for the second. Those are not kept: pixel (0, 1) must
    // have red 0, not 7.
    TFile shortFile = FileWith({1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_FALSE(ReadInterleavedRGB(shortFile.get(), image, 0, 3, false, false));
    EXPECT_EQ(image.Red->GetPixel(1, 0), 4.0f);
    EXPECT_EQ(image.Blue->GetPixel(1, 0), 6.0f);
    for (const TBWImage* plane : {image.Red.get(), image.Main.get(), image.Blue.get()}) {
        EXPECT_EQ(plane->GetPixel(0, 1), 0.0f);
        EXPECT_EQ(plane->GetPixel(1, 1), 0.0f);
    }

    // 15001 pixels of three 32-bit samples make a row of 180012 bytes, longer
    // than a row may be: nothing is read.
    TAImage wide;
    wide.Resize(15001, 1, true);
    wide.Fill(77.0f);
    TFile data = FileWith(std::vector<uint8_t>(180012, 1));
    EXPECT_FALSE(ReadInterleavedRGB(data.get(), wide, 5, 3, false, false));
    // The position shows that the length was refused before reading, yet the plane is still
    // cleared from 77 to 0.
    EXPECT_EQ(std::ftell(data.get()), 0);
    EXPECT_EQ(wide.Main->GetPixel(15000, 0), 0.0f);

    // The longest row that may be read: 60000 bytes of 8-bit samples.
    TAImage widest;
    widest.Resize(20000, 1, true);
    TFile bytes = FileWith(std::vector<uint8_t>(60000, 9));
    EXPECT_TRUE(ReadInterleavedRGB(bytes.get(), widest, 0, 3, false, false));
    // The last pixel's blue is the last of the 60000 bytes.
    EXPECT_EQ(widest.Blue->GetPixel(19999, 0), 9.0f);
}

TEST(ReadInterleavedRGB, MonoImagesAndUnknownLayoutsAreRefused)
{
    // The 64 bytes exceed the 12 that a 2 x 2 image of 8-bit samples needs, so those refusals
    // aren't for want of data.
    TFile file = FileWith(std::vector<uint8_t>(64, 1));
    TAImage mono;
    mono.Resize(2, 2, false);
    mono.Fill(5.0f);
    EXPECT_FALSE(ReadInterleavedRGB(file.get(), mono, 0, 3, false, false));
    // A mono image keeps its pixels, unlike a colour image whose rows can't be read.
    EXPECT_EQ(mono.Main->GetPixel(1, 1), 5.0f);

    TAImage image;
    image.Resize(2, 2, true);
    // One call each for a sample type past the last known, two samples a pixel, and no file.
    EXPECT_FALSE(ReadInterleavedRGB(file.get(), image, 6, 3, false, false));
    EXPECT_FALSE(ReadInterleavedRGB(file.get(), image, 0, 2, false, false));
    EXPECT_FALSE(ReadInterleavedRGB(nullptr, image, 0, 3, false, false));
    // The calls share this file, so a read by one of them would have moved it.
    EXPECT_EQ(std::ftell(file.get()), 0);
}

} // namespace
} // namespace ov
