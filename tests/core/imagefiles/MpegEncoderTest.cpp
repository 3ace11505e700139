/*
 * Checks an MPEG-1 video encoder from three sides: exact bits of small streams, the colour planes
 * built from bitmaps, and the integer transform and quantiser underneath. The stream tests follow
 * one path: Start binds an in-memory output, AddFrame and RepeatFrame append pictures, Finish ends
 * the sequence, and small helpers then turn the collected bytes into bit strings or look up start
 * codes. The block tests call the transform and quantiser directly and compare them with a plain
 * reference written here. When ORVETICA_TEST_FFMPEG is defined, FFmpeg also decodes whole streams,
 * and the result is measured against the encoder's own luma planes.
 */
#include "core/imagefiles/PngTestSupport.h"

#include "imagefiles/MpegBlocks.h"
#include "imagefiles/TMpeg.h"
#include "vcl/EOrvetica.h"
#include "vcl/TBitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace ov {
namespace {

using namespace pngtest;

// Gathers everything the encoder writes so that a test can inspect it afterwards. Each test
// declares it before the encoder, so it is destroyed after the encoder that was started with it.
class TMemoryOutput : public IMpegOutput
{
public:
    std::string Bytes;
    void Write(const uint8_t* bytes, size_t count) override
    {
        // The explicit count matters: the stream is full of zero bytes, which would end a C string
        // early.
        Bytes.append(reinterpret_cast<const char*>(bytes), count);
    }
};

// Bytes of a bit string ("0110 1..."; blanks are for reading), the last byte
// completed with zeros.
std::string BitsToBytes(const std::string& bits)
{
    std::string bytes;
    int n = 0;
    unsigned byte = 0;
    for (const char c : bits) {
        // Anything but '0' and '1' is skipped and does not count towards the eight, so the spacing
        // in the expected strings can follow the fields instead of the bytes.
        if (c != '0' && c != '1') continue;
        byte = byte << 1 | (c == '1' ? 1u : 0u);
        if (++n == 8) {
            bytes += static_cast<char>(byte);
            n = 0;
            byte = 0;
        }
    }
    // A leftover group is moved to the high end of its byte: "10110" has n = 5, is shifted left by
    // 3 and becomes 10110000. Input of whole bytes leaves n at 0 and adds nothing.
    if (n > 0) bytes += static_cast<char>(byte << (8 - n));
    return bytes;
}

// The stream as a string of '0' and '1'.
std::string BytesToBits(const std::string& bytes)
{
    std::string bits;
    for (const char c : bytes)
        for (int i = 7; i >= 0; --i)
            bits += (static_cast<unsigned char>(c) >> i & 1) != 0 ? '1' : '0';
    return bits;
}

// Positions of every start code with the value (the byte after 00 00 01).
std::vector<size_t> StartCodes(const std::string& bytes, unsigned char value)
{
    std::vector<size_t> found;
    // Writing the bound as i + 3 < size keeps strings shorter than four bytes out of the loop;
    // size() - 3 would wrap around, as it is unsigned. The value is compared as unsigned char
    // because a code such as 0xB8 may be negative in a plain char.
    for (size_t i = 0; i + 3 < bytes.size(); ++i)
        if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1 &&
            static_cast<unsigned char>(bytes[i + 3]) == value)
            found.push_back(i);
    return found;
}

// Value of Count bits from bit Offset after byte Position.
unsigned BitsAt(const std::string& bytes, size_t position, size_t offset, size_t count)
{
    // Only 12 bytes are expanded, so offset + count must stay within 96 bits. Near the end of the
    // stream substr returns fewer bytes and the usable range shrinks with them.
    const std::string bits = BytesToBits(bytes.substr(position, 12));
    return static_cast<unsigned>(std::stoul(bits.substr(offset, count), nullptr, 2));
}

vcl::TBitmap FlatBitmap(int32_t width, int32_t height, uint32_t color, vcl::TPixelFormat format)
{
    vcl::TBitmap bitmap(width, height, format);
    const int32_t bpp = bitmap.BytesPerPixel();
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // Bytes lie in the order blue, green, red: 0x336699 is stored as 99 66 33. Stepping by
            // bpp serves both 24 and 32 bits; the fourth byte of a 32-bit pixel is not written
            // here.
            uint8_t* p = bitmap.ScanLine(y) + bpp * x;
            p[0] = static_cast<uint8_t>(color);
            p[1] = static_cast<uint8_t>(color >> 8);
            p[2] = static_cast<uint8_t>(color >> 16);
        }
    return bitmap;
}

TEST(MpegEncoder, FlatFrameGivesHandDerivedBytes)
{
    TMemoryOutput out;
    TMpeg mpeg;
    // The arguments are width, height, quantiser, 2000, rate index and output. Rate index 2
    // appears in the sequence header as rate code 3 ("0011").
    mpeg.Start(16, 16, 8, 2000, 2, out);
    mpeg.AddFrame(FlatBitmap(16, 16, 0x808080, vcl::TPixelFormat::pf32bit), 0, 0);
    mpeg.Finish();
    // Y = round(0.2578125 * 128 + 0.50703125 * 128 + 0.09453125 * 128) + 16
    // = 126 and Cb = Cr = 128: the DC levels are 126 and 128, and every AC
    // level of a flat block is 0.
    const std::string expected = BitsToBytes(
        // sequence header: 16 x 16, square pixels, rate code 3, variable bit
        // rate, marker, VBV 32, no constraints or matrices
        "00000000 00000000 00000001 10110011  000000010000 000000010000  0001 0011"
        " 111111111111111111 1 0000100000 0 0 0"
        // group of pictures: time code 0, closed
        " 00000000 00000000 00000001 10111000  0 00000 000000 1 000000 000000 1 0 00000"
        // intra picture, temporal reference 0, VBV delay 0xFFFF
        " 00000000 00000000 00000001 00000000  0000000000 001 1111111111111111 000"
        // slice at quantiser 8; one intra macroblock
        " 00000000 00000000 00000001 00000001  01000 0  1 1"
        // first Y block: DC size 2 ("01"), -2 as "01", end of block
        " 01 01 10"
        // three more Y blocks: DC size 0 and end of block; Cb and Cr likewise
        " 100 10  100 10  100 10  00 10  00 10"
        // 32 zero bits, alignment, sequence end
        " 00000000000000000000000000000000 000  00000000 00000000 00000001 10110111");
    // The luma DC is coded as a difference from a predictor that starts at 128: 126 - 128 = -2
    // needs two bits, and a negative value is sent as -2 + 3 = 1, "01". Later Y blocks repeat 126
    // and so have difference 0. Comparing bit strings makes a mismatch readable bit by bit.
    EXPECT_EQ(BytesToBits(out.Bytes), BytesToBits(expected));
}

// 100 x 50 is chosen because neither side is a multiple of 16: it rounds up to 7 x 16 = 112 and 4
// x 16 = 64, and the chroma planes get half of each, 56 x 32.
TEST(MpegEncoder, FramesArePaddedToWholeMacroblocks)
{
    TMemoryOutput out;
    TMpeg mpeg;
    mpeg.Start(100, 50, 8, 2000, 2, out);
    vcl::TBitmap bitmap(100, 50, vcl::TPixelFormat::pf32bit);
    // Blue grows by 2 per column, green by 3 and red by 1 per row. The largest values, 198, 147
    // and 49, fit a byte, so no channel carries into the next.
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 100; ++x)
            bitmap.Pixels32FromBottom(y)[x] = static_cast<uint32_t>(x * 2 + y * 0x10300);
    mpeg.AddFrame(bitmap, 0, 0);
    const TImageBW& luma = mpeg.Frame.Y;
    EXPECT_EQ(luma.Stride, 112);
    EXPECT_EQ(luma.PaddedHeight, 64);
    EXPECT_EQ(mpeg.Frame.Cb.Stride, 56);
    EXPECT_EQ(mpeg.Frame.Cb.PaddedHeight, 32);
    // Samples beyond the picture must repeat its last column and row: position (111, 63) has to
    // equal (99, 49). Inside the picture the comparison is trivially true.
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 112; ++x)
            ASSERT_EQ(luma.Data[static_cast<size_t>(y * 112 + x)],
                      luma.Data[static_cast<size_t>(std::min(y, 49) * 112 + std::min(x, 99))])
                << x << ", " << y;
    // 7 x 4 macroblocks: a repeat picture copies 28.
    mpeg.RepeatFrame(1);
    mpeg.Finish();
    const std::vector<size_t> slices = StartCodes(out.Bytes, 0x01);
    // One slice start code for the added frame and one for the repeat picture; the second is the
    // one examined below.
    ASSERT_EQ(slices.size(), 2u);
    // Quantiser 1, extra bit, then 28 copy macroblocks: fewer than 35 leave
    // no room for an escape.
    const std::string copy = "100111";
    // Each copy macroblock is address increment 1 ("1"), type "001" for motion without coded
    // blocks, and two zero motion components ("1" and "1"). The expected prefix is therefore 6 +
    // 28 * 6 = 174 bits in a single slice.
    std::string expected = "000010";
    for (int32_t i = 0; i < 28; ++i)
        expected += copy;
    // Adding 4 skips the start code itself. Only a prefix is compared, because alignment bits and
    // the sequence end follow.
    EXPECT_EQ(BytesToBits(out.Bytes.substr(slices[1] + 4)).substr(0, expected.size()), expected);
}

TEST(MpegEncoder, TwentyFourBitRowsSkipTheirPadding)
{
    std::mt19937 random(3);
    vcl::TBitmap rgb32(5, 3, vcl::TPixelFormat::pf32bit);
    vcl::TBitmap rgb24(5, 3, vcl::TPixelFormat::pf24bit);
    // Five pixels take 15 bytes, and the row is padded to 16. Without that spare byte the test
    // could not tell a reader that uses the row size from one that runs on through the pixels.
    ASSERT_EQ(rgb24.BytesPerRow(), 16);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x)
            for (int32_t c = 0; c < 3; ++c) {
                // One random byte goes to the same channel of both bitmaps, so they show the same
                // picture in different layouts. The fixed seed makes a failure repeatable.
                const auto v = static_cast<uint8_t>(random());
                rgb32.ScanLine(y)[4 * x + c] = v;
                rgb24.ScanLine(y)[3 * x + c] = v;
            }
    TMemoryOutput out32, out24;
    TMpeg a, b;
    a.Start(5, 3, 4, 2000, 2, out32);
    b.Start(5, 3, 4, 2000, 2, out24);
    a.AddFrame(rgb32, 0, 0);
    b.AddFrame(rgb24, 0, 0);
    // The planes are compared before the streams, so a difference in colour conversion shows up
    // separately from one in the coding.
    EXPECT_EQ(a.Frame.Y.Data, b.Frame.Y.Data);
    EXPECT_EQ(a.Frame.Cb.Data, b.Frame.Cb.Data);
    EXPECT_EQ(a.Frame.Cr.Data, b.Frame.Cr.Data);
    a.Finish();
    b.Finish();
    EXPECT_EQ(out32.Bytes, out24.Bytes);
}

TEST(MpegEncoder, LumaOfEveryColourRoundsTheWeightedSum)
{
    TMpegImage frame;
    frame.SetSize(256, 256);
    vcl::TBitmap bitmap(256, 256, vcl::TPixelFormat::pf32bit);
    // Each pass fixes red, while the row gives green and the column gives blue, so 256 frames of
    // 256 x 256 pixels cover all 16,777,216 colours.
    for (uint32_t red = 0; red < 256; ++red) {
        for (int32_t row = 0; row < 256; ++row)
            for (int32_t x = 0; x < 256; ++x)
                reinterpret_cast<uint32_t*>(bitmap.ScanLine(row))[x] =
                    red << 16 | static_cast<uint32_t>(row) << 8 | x;
        frame.FromBitmap(bitmap, 0, 0);
        for (int32_t g = 0; g < 256; ++g)
            for (int32_t b = 0; b < 256; ++b) {
                // The three weights add up to 0.859375, so luma runs from 16 for black to
                // round(219.14) + 16 = 235 for white.
                const double y = 0.2578125 * red + 0.50703125 * g + 0.09453125 * b;
                // ASSERT rather than EXPECT ends the test at the first wrong colour; otherwise a
                // systematic error could print millions of messages.
                ASSERT_EQ(frame.Y.Data[static_cast<size_t>(g * 256 + b)], std::nearbyint(y) + 16)
                    << red << " " << g << " " << b;
            }
    }
}

TEST(MpegEncoder, PixelsLeftOfAndAboveThePictureLeaveItsChromaAlone)
{
    // A grey bitmap one column wider and one row taller than the picture,
    // whose first column and top row are red; the picture starts at bitmap
    // column 1 and below the top row.
    vcl::TBitmap bitmap = FlatBitmap(17, 17, 0x808080, vcl::TPixelFormat::pf32bit);
    for (int32_t i = 0; i < 17; ++i) {
        // Offset 2 is the red byte of a 32-bit pixel, so the border becomes 0xFF8080, whose chroma
        // differs from that of the grey interior.
        bitmap.ScanLine(0)[4 * i + 2] = 255;
        bitmap.ScanLine(i)[2] = 255;
    }
    TMemoryOutput out;
    TMpeg mpeg;
    mpeg.Start(16, 16, 8, 2000, 2, out);
    // The offsets say where the bitmap's corner lies relative to the picture: with -1, -1, picture
    // pixel (0, 0) is bitmap pixel (1, 1), the first grey one.
    mpeg.AddFrame(bitmap, -1, -1);
    for (const TImageBW* plane : {&mpeg.Frame.Cb, &mpeg.Frame.Cr})
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x)
                EXPECT_EQ(plane->Data[static_cast<size_t>(y * plane->Stride + x)], 128) << x << ", " << y;
    // Grey 128 gives luma 126. If the offset were ignored, the red border pixel would land here
    // with round(65.74 + 64.9 + 12.1) + 16 = 159.
    EXPECT_EQ(mpeg.Frame.Y.Data[0], 126);
}

TEST(MpegEncoder, ArgumentsAreChecked)
{
    struct TCase
    {
        int32_t Width, Height, Quantiser, RateIndex;
    };
    // Each case has a single value just outside its range: sizes 0 and 4096, quantisers 0 and 32,
    // rate indices -1 and 8. The successful Start(4095, 1, 1, 2000, 7) further down marks accepted
    // limits on the other side.
    for (const TCase& c :
         {TCase{4096, 10, 8, 2}, TCase{0, 10, 8, 2}, TCase{10, 4096, 8, 2}, TCase{10, 10, 32, 2},
          TCase{10, 10, 0, 2}, TCase{10, 10, 8, 8}, TCase{10, 10, 8, -1}}) {
        TMemoryOutput out;
        TMpeg mpeg;
        try {
            mpeg.Start(c.Width, c.Height, c.Quantiser, 2000, c.RateIndex, out);
            // Reached only when Start accepts the bad values. A refused Start must also leave
            // Started false, which is checked after the try block.
            ADD_FAILURE() << c.Width << " " << c.Height << " " << c.Quantiser << " " << c.RateIndex;
        } catch (const EOrvetica& e) {
            EXPECT_STREQ(e.what(), "MPEGPas initialization failed.\rCheck the input parameters.");
        }
        EXPECT_FALSE(mpeg.Started);
    }
    TMemoryOutput out;
    TMpeg mpeg;
    const vcl::TBitmap frame = FlatBitmap(4, 4, 0, vcl::TPixelFormat::pf32bit);
    // EXPECT_THROW looks only at the exception type, so the inner handler compares the message and
    // then rethrows for the outer check to see.
    EXPECT_THROW(
        try { mpeg.AddFrame(frame, 0, 0); } catch (const EOrvetica& e) {
            EXPECT_STREQ(e.what(), "MPEGPas not initialized");
            throw;
        },
        EOrvetica);
    mpeg.Start(4095, 1, 1, 2000, 7, out);
    // A second Start during a running sequence must throw and leave that sequence open: the
    // AddFrame below can report the bitmap depth only if the encoder still counts as initialised.
    EXPECT_THROW(mpeg.Start(16, 16, 8, 2000, 2, out), EOrvetica);
    EXPECT_THROW(
        try {
            mpeg.AddFrame(vcl::TBitmap(4, 4, vcl::TPixelFormat::pf8bit), 0, 0);
        } catch (const EOrvetica& e) {
            EXPECT_STREQ(e.what(), "MPEGPas: Bitmap must be 24 or 32 bit");
            throw;
        },
        EOrvetica);
}

TEST(MpegEncoder, GroupsOfPicturesAfterTheFirstSecond)
{
    TMemoryOutput out;
    TMpeg mpeg;
    mpeg.Start(16, 16, 8, 2000, 2, out);
    const vcl::TBitmap frame = FlatBitmap(16, 16, 0x204060, vcl::TPixelFormat::pf32bit);
    // 27 is the smallest number of frames that shows a second group here, since the first one
    // holds 26 pictures.
    for (int32_t i = 0; i < 27; ++i)
        mpeg.AddFrame(frame, 0, 0);
    mpeg.Finish();
    EXPECT_EQ(mpeg.PictureCount, 27);
    const std::vector<size_t> groups = StartCodes(out.Bytes, 0xB8);
    const std::vector<size_t> pictures = StartCodes(out.Bytes, 0x00);
    ASSERT_EQ(groups.size(), 2u);
    ASSERT_EQ(pictures.size(), 27u);
    // The new group header lies between the 26th and 27th pictures. The 26 pictures before it make
    // one second and one picture at 25 per second, hence the time code checked below.
    EXPECT_LT(groups[1], pictures[26]);
    EXPECT_GT(groups[1], pictures[25]);
    // Hours, minutes, marker, seconds, pictures: 0:00:01 and picture 1.
    EXPECT_EQ(BitsAt(out.Bytes, groups[1] + 4, 1, 5), 0u);
    EXPECT_EQ(BitsAt(out.Bytes, groups[1] + 4, 6, 6), 0u);
    // The seconds start at bit 13: one leading flag bit, 5 bits of hours, 6 of minutes and the
    // marker bit come first.
    EXPECT_EQ(BitsAt(out.Bytes, groups[1] + 4, 13, 6), 1u);
    EXPECT_EQ(BitsAt(out.Bytes, groups[1] + 4, 19, 6), 1u);
    // The temporal reference starts again at the new group.
    EXPECT_EQ(BitsAt(out.Bytes, pictures[25] + 4, 0, 10), 25u);
    EXPECT_EQ(BitsAt(out.Bytes, pictures[26] + 4, 0, 10), 0u);
}

TEST(MpegEncoder, RepeatPicturesCopyWithEscapes)
{
    TMemoryOutput out;
    TMpeg mpeg;
    // 5 x 8 = 40 macroblocks.
    mpeg.Start(80, 128, 8, 2000, 2, out);
    mpeg.AddFrame(FlatBitmap(80, 128, 0x336699, vcl::TPixelFormat::pf24bit), 0, 0);
    mpeg.RepeatFrame(3);
    // Zero and negative counts must add no picture, so the total stays at 1 + 3 = 4.
    mpeg.RepeatFrame(0);
    mpeg.RepeatFrame(-2);
    mpeg.Finish();
    EXPECT_EQ(mpeg.PictureCount, 4);
    const std::vector<size_t> pictures = StartCodes(out.Bytes, 0x00);
    ASSERT_EQ(pictures.size(), 4u);
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(BitsAt(out.Bytes, pictures[i] + 4, 0, 10), i);
        // The three bits after the 10-bit temporal reference are the picture type: 1 is intra, 2
        // is predicted.
        EXPECT_EQ(BitsAt(out.Bytes, pictures[i] + 4, 10, 3), i == 0 ? 1u : 2u);
    }
    // Picture header of a predicted picture, then its slice: copy, escape,
    // copy, five copies.
    const std::string copy = "100111";
    // The escape adds 33 to the next address increment, so the second copy stands for an increment
    // of 34. The slice thus covers 1 + 34 + 5 = 40 macroblocks, with the skipped ones in between.
    // The seven zeros after "001" are the extra-information bit and six bits that align the 40-bit
    // picture header before the slice start code.
    const std::string expected = "0000000001"
                                 "010"
                                 "1111111111111111"
                                 "1"
                                 "001"
                                 "0000000"
                                 "00000000000000000000000100000001"
                                 "00001"
                                 "0" +
                                 copy + "00000001000" + copy + copy + copy + copy + copy + copy;
    EXPECT_EQ(BytesToBits(out.Bytes.substr(pictures[1] + 4)).substr(0, expected.size()), expected);
}

TEST(MpegBlocks, LevelsBeyondTheTableAreEscaped)
{
    // A block whose DCT has large levels at low quantisers: a vertical edge.
    int32_t block[64];
    // Columns 0 to 3 are black and 4 to 7 white, so the detail is purely horizontal and gives
    // large coefficients in the first row.
    for (int32_t i = 0; i < 64; ++i)
        block[i] = i % 8 < 4 ? 0 : 255;
    TMpegCodedBlock coded;
    MpegQuantizeBlock(1, block, coded);
    bool escaped = false;
    for (int32_t i = 0; i + 1 < coded.CodeCount; ++i) {
        const TMpegCode& c = coded.Codes[i];
        // An escaped code is the 6-bit prefix 000001, a 6-bit run and a level of 8 or 16 bits, so
        // 20 or 28 bits long. Shifting right by Length - 6 leaves the prefix, which must equal 1.
        // The loop stops before the last entry, which is the end-of-block code "10" checked below.
        if (c.Length == 20 || c.Length == 28) escaped = escaped || c.Bits >> (c.Length - 6) == 1;
    }
    EXPECT_TRUE(escaped);
    EXPECT_EQ(coded.Codes[coded.CodeCount - 1].Bits, 2u);
    EXPECT_EQ(coded.Codes[coded.CodeCount - 1].Length, 2);
    // The mean is 127.5, but truncation pulls it down: the rows give 1020 * 2896 / 8192 = 360, the
    // second pass 2880 * 2896 / 8192 = 1018, and (8 * 1018 + 32) / 64 = 127.
    EXPECT_EQ(coded.Dc, 127);

    TMemoryOutput out;
    TMpegStream stream;
    // Binding an output first rules out an unbound stream as the cause of the exception expected
    // next.
    stream.Bind(out);
    EXPECT_THROW(MpegEncodeBlock(stream, block, 8, 3), EOrvetica);
}

// The transform as written out: one 8-point pass over the rows writing its
// results transposed, then the same over the result, every division
// truncating.
void ReferenceFdct8(const int32_t* in, int32_t* out, int32_t stride)
{
    // These are cos(k * pi / 16) scaled by 4096 and rounded to integers. Dividing by 8192 instead
    // of 4096 adds the factor 1/2 of the 8-point transform.
    const int32_t c1 = 4017, c2 = 3784, c3 = 3406, c4 = 2896, c5 = 2276, c6 = 1567, c7 = 799;
    const int32_t s07 = in[0] + in[7], s16 = in[1] + in[6], s25 = in[2] + in[5], s34 = in[3] + in[4];
    const int32_t d07 = in[0] - in[7], d16 = in[1] - in[6], d25 = in[2] - in[5], d34 = in[3] - in[4];
    const int32_t g = s07 + s34, h = s16 + s25, r = s07 - s34, t = s16 - s25;
    // w and v are truncated here, before they enter the odd outputs. Folding them into the later
    // divisions would be more precise but would give other integers, and the comparison is for
    // exact equality.
    const int32_t w = (d16 + d25) * c4 / 4096, v = (d16 - d25) * c4 / 4096;
    out[0] = (g + h) * c4 / 8192;
    out[4 * stride] = (g - h) * c4 / 8192;
    out[2 * stride] = (r * c2 + t * c6) / 8192;
    out[6 * stride] = (r * c6 - t * c2) / 8192;
    out[1 * stride] = ((d07 + w) * c1 + (d34 + v) * c7) / 8192;
    out[7 * stride] = ((d07 + w) * c7 - (d34 + v) * c1) / 8192;
    out[5 * stride] = ((d07 - w) * c5 + (d34 - v) * c3) / 8192;
    out[3 * stride] = ((d07 - w) * c3 - (d34 - v) * c5) / 8192;
}

TEST(MpegBlocks, ForwardTransformIsTheIntegerArithmeticExactly)
{
    std::mt19937 random(17);
    for (int32_t trial = 0; trial < 3000; ++trial) {
        int32_t block[64], expected[64], transposed[64];
        for (int32_t i = 0; i < 64; ++i) {
            // Noise, extremes and edges, where the largest values arise.
            const uint32_t kind = static_cast<uint32_t>(trial) % 3;
            // The third kind is a checkerboard of 0 and 255 whose phase flips from one such trial
            // to the next, because trial grows by 3 and so changes parity.
            block[i] = kind == 0   ? static_cast<int32_t>(random() % 256)
                       : kind == 1 ? (random() % 2 == 0 ? 0 : 255)
                                   : ((i / 8 + i % 8 + trial) % 2 == 0 ? 255 : 0);
        }
        // Row r is written with stride 8 into column r. The second pass does the same to that
        // result and so transposes it back, leaving expected in the normal row-by-row order.
        for (int32_t row = 0; row < 8; ++row)
            ReferenceFdct8(block + 8 * row, transposed + row, 8);
        for (int32_t row = 0; row < 8; ++row)
            ReferenceFdct8(transposed + 8 * row, expected + row, 8);
        MpegFdct8x8(block);
        ASSERT_TRUE(std::equal(block, block + 64, expected)) << "trial " << trial;
    }
}

TEST(MpegBlocks, QuantisationDividesExactly)
{
    // Divisors in row-by-row order, the same index as the coefficients and Levels, not zigzag
    // order. The first entry is not used below, since the DC divisor is fixed at 64.
    const int32_t matrix[64] = {8,  16, 19, 22, 26, 27, 29, 34, 16, 16, 22, 24, 27, 29, 34, 37,
                                19, 22, 26, 27, 29, 34, 34, 38, 22, 22, 26, 27, 29, 34, 37, 40,
                                22, 26, 27, 29, 32, 35, 40, 48, 26, 27, 29, 32, 35, 40, 48, 58,
                                26, 27, 29, 34, 38, 46, 56, 69, 27, 29, 35, 38, 46, 56, 69, 83};
    std::mt19937 random(23);
    for (int32_t quantiser = 1; quantiser <= 31; ++quantiser)
        for (int32_t trial = 0; trial < 200; ++trial) {
            int32_t block[64];
            for (int32_t i = 0; i < 64; ++i)
                block[i] =
                    trial % 2 == 0 ? static_cast<int32_t>(random() % 256) : (random() % 2 == 0 ? 0 : 255);
            int32_t coefficients[64];
            // MpegFdct8x8 overwrites its argument, while MpegQuantizeBlock expects samples, so the
            // reference transform runs on a copy.
            std::copy(block, block + 64, coefficients);
            MpegFdct8x8(coefficients);
            TMpegCodedBlock coded;
            MpegQuantizeBlock(quantiser, block, coded);
            for (int32_t k = 0; k < 64; ++k) {
                const int32_t divisor = k == 0 ? 64 : quantiser * matrix[k];
                int32_t q = 8 * coefficients[k];
                // Half the divisor is added away from zero because integer division truncates:
                // with divisor 128, coefficient -24 gives (-192 - 64) / 128 = -2, where plain
                // truncation would give -1. The second test cannot undo the first, since a
                // positive q stays positive.
                if (coefficients[k] > 0) q += divisor / 2;
                if (q < 0) q -= divisor / 2;
                // Levels saturate at 255 in either direction. This matters at low quantisers,
                // where the divisors are small.
                ASSERT_EQ(coded.Levels[k], std::clamp(q / divisor, -255, 255))
                    << "quantiser " << quantiser << ", coefficient " << k << " = " << coefficients[k];
            }
            EXPECT_EQ(coded.Dc, coded.Levels[0]);
        }
}

TEST(MpegBlocks, ForwardTransformOfAFlatBlock)
{
    int32_t block[64];
    std::fill(block, block + 64, 128);
    MpegFdct8x8(block);
    // 1023, not 1024: the first pass gives 1024 * 2896 / 8192 = 362 exactly, the second 2896 *
    // 2896 / 8192 = 1023.78, which is truncated. Quantising still restores 128, as (8 * 1023 + 32)
    // / 64 = 128.
    EXPECT_EQ(block[0], 1023);
    for (int32_t i = 1; i < 64; ++i)
        EXPECT_EQ(block[i], 0);
}

#ifdef ORVETICA_TEST_FFMPEG
// A 32-bit bitmap of a published picture (grey pictures in all three bytes).
vcl::TBitmap PictureBitmap(const std::string& name)
{
    TPNGManager png;
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failed read is recorded
    // and execution goes on.
    EXPECT_TRUE(png.ReadPixelsFile(TestFile(name), true));
    vcl::TBitmap bitmap(png.Width, png.Height, vcl::TPixelFormat::pf32bit);
    for (int32_t y = 0; y < png.Height; ++y)
        for (int32_t x = 0; x < png.Width; ++x) {
            const TPNGManager::TColor c = png.GetPixelColor(x, y);
            // The PNG is read from the top row down while this accessor counts from the bottom, so
            // the row index is mirrored to keep the picture upright.
            bitmap.Pixels32FromBottom(png.Height - 1 - y)[x] =
                static_cast<uint32_t>(c.Red << 16 | c.Green << 8 | c.Blue);
        }
    return bitmap;
}

double LumaPsnr(const std::string& decoded, size_t offset, const TImageBW& plane)
{
    double squares = 0;
    for (int32_t y = 0; y < plane.Height; ++y)
        for (int32_t x = 0; x < plane.Width; ++x) {
            // Decoded rows are packed at Width, whereas the plane's rows are Stride apart, so the
            // two indices differ and the padding stays out of the measure. The unsigned cast keeps
            // a sample of 200 from being read as -56 where char is signed.
            const double d =
                static_cast<unsigned char>(decoded[offset + static_cast<size_t>(y * plane.Width + x)]) -
                plane.Data[static_cast<size_t>(y * plane.Stride + x)];
            squares += d * d;
        }
    const double mse = squares / (plane.Width * plane.Height);
    // Identical pictures would divide by zero, so they get 99. For scale, the limit of 30 dB used
    // below corresponds to a mean squared error of about 65.
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// One encoding run: Picture is a PNG file name or the word "noise" for generated pixels, and Width
// and Height give the size of the video, not of the source picture.
struct TVideoCase
{
    const char* Picture;
    int32_t Quantiser;
    int32_t Width, Height;
};

class MpegWithFfmpeg : public ::testing::TestWithParam<TVideoCase>
{
};

TEST_P(MpegWithFfmpeg, DecodesEveryPictureCloseToTheEncodersPlanes)
{
    const TVideoCase c = GetParam();
    vcl::TBitmap picture;
    if (std::string(c.Picture) == "noise") {
        std::mt19937 random(11);
        // The margin of 40 leaves room for the moving crops: the last one starts at column 27 and
        // row 13, so a 64 x 48 crop ends within the 104 x 88 bitmap.
        picture.SetSize(c.Width + 40, c.Height + 40);
        for (int32_t y = 0; y < picture.Height(); ++y)
            for (int32_t x = 0; x < picture.Width(); ++x)
                picture.Pixels32FromBottom(y)[x] = random() & 0xFFFFFF;
    } else {
        picture = PictureBitmap(c.Picture);
    }
    TTempFolder folder;
    TMemoryOutput out;
    TMpeg mpeg;
    mpeg.Start(c.Width, c.Height, c.Quantiser, 2000, 2, out);
    std::vector<TImageBW> planes;
    constexpr int32_t kFrames = 3, kRepeats = 2;
    for (int32_t k = 0; k < kFrames; ++k) {
        // Crops that move over the picture, as the blink tools pass them.
        const int32_t left = 10 * k + 7, top = picture.Height() - 1 - 5 * k - 3;
        // With top substituted, the vertical offset is -5k - 3. The three frames therefore use
        // (-7, -3), (-17, -8) and (-27, -13).
        mpeg.AddFrame(picture, -left, top + 1 - picture.Height());
        // The loop includes kRepeats, storing the plane once for the frame and once per repeat, so
        // planes has 3 * (1 + 2) = 9 entries in decoding order.
        for (int32_t r = 0; r <= kRepeats; ++r)
            planes.push_back(mpeg.Frame.Y);
        mpeg.RepeatFrame(kRepeats);
    }
    mpeg.Finish();
    const std::string file = folder.Write("video.mpg", out.Bytes);
    std::string log;
    const std::string decoded = FfmpegFrames(file, "mpegvideo", "yuv420p", folder, &log);
    EXPECT_EQ(log, "");
    // A yuv420p picture is a full luma plane followed by two planes of half width and height: 320
    // x 240 takes 76800 + 2 * 19200 = 115200 bytes.
    const size_t frameBytes = static_cast<size_t>(c.Width * c.Height + 2 * (c.Width / 2) * (c.Height / 2));
    // This has to be an ASSERT: the loop below indexes decoded by picture, and a shorter result
    // would be read past its end.
    ASSERT_EQ(decoded.size(), frameBytes * planes.size());
    for (size_t i = 0; i < planes.size(); ++i)
        EXPECT_GE(LumaPsnr(decoded, i * frameBytes, planes[i]), 30.0) << "picture " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, MpegWithFfmpeg,
    ::testing::Values(TVideoCase{"astronaut.png", 8, 320, 240}, TVideoCase{"camera.png", 8, 200, 150},
                      TVideoCase{"noise", 2, 64, 48}, TVideoCase{"horse.png", 31, 96, 80}),
    [](const auto& info) {
        // Test names may not contain a dot, so the extension is cut off: "astronaut.png" with
        // quantiser 8 becomes "astronaut_q8". "noise" has no dot, find returns npos, and substr
        // keeps the whole word.
        std::string name = info.param.Picture;
        return name.substr(0, name.find('.')) + "_q" + std::to_string(info.param.Quantiser);
    });
#endif

} // namespace
} // namespace ov
