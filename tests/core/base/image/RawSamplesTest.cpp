/*
 * Checks how a plane turns raw integer samples into float pixels, mostly inside its own storage.
 * The usual path is that Encode lays out known values as bytes, PutBytes copies them over the
 * start of the pixel array, a Convert call widens them where they lie, and Pixels is compared with
 * AsFloats of the same values. Loads from a separate buffer, an in-place swap of float bytes and
 * the single-word swaps are checked with fixed numbers.
 */
#include "base/BitFlags.h"
#include "base/image/TBWImage.h"
#include "core/support/PlaneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <type_traits>
#include <vector>

namespace ov {
namespace {

using test::Pixels;

// Puts Bytes at the start of the plane's storage, the way a reader copies a
// file's samples, after filling the rest of the pixels with a marker.
void PutBytes(TBWImage& p, const std::vector<uint8_t>& bytes)
{
    std::fill(p.Data, p.Data + p.Count, -12345.0f);
    // A pixel is a four-byte float, which gives the limit. A failed assertion returns from this
    // helper only, so the calling test carries on with the marker pixels.
    ASSERT_LE(bytes.size(), static_cast<size_t>(p.Count) * 4);
    std::memcpy(p.Data, bytes.data(), bytes.size());
}

// The samples' bytes, each sample big- or little-endian.
template <typename T> std::vector<uint8_t> Encode(const std::vector<T>& samples, bool bigEndian)
{
    std::vector<uint8_t> bytes;
    for (T s : samples) {
        // The unsigned copy keeps the bit pattern, so the shift below yields plain bytes: the
        // int16 -2 becomes 0xFFFE and is stored as FF FE in big-endian order.
        auto u = static_cast<std::make_unsigned_t<T>>(s);
        for (size_t k = 0; k < sizeof(T); ++k) {
            // For a four-byte sample, k = 0 shifts by 24 in big-endian order and by 0 in
            // little-endian order.
            const size_t shift = 8 * (bigEndian ? sizeof(T) - 1 - k : k);
            bytes.push_back(static_cast<uint8_t>(u >> shift));
        }
    }
    return bytes;
}

template <typename T> std::vector<float> AsFloats(const std::vector<T>& samples)
{
    return std::vector<float>(samples.begin(), samples.end());
}

TEST(RawSamples, BigEndianSixteenBitBytesGiveTheirValue)
{
    TBWImage p;
    p.SetSize(3, 3);
    // Eighteen bytes hold nine samples but only four and a half pixels, so the last sample moves
    // from byte 16 to byte 32 as it widens.
    PutBytes(p, {0x12, 0x34, 0x00, 0x01, 0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00, 0x12, 0x34, 0x34, 0x12, 0x00,
                 0xFF, 0x01, 0x00});
    p.ConvertUInt16(true);
    EXPECT_EQ(Pixels(p), (std::vector<float>{4660, 1, 65535, 32768, 0, 4660, 13330, 255, 256}));
    EXPECT_EQ(p.Data[p.Count], 1.0f) << "the tail is not touched";

    // The same value, 0x1234 = 4660, with its low byte first.
    p.SetSize(1, 1);
    PutBytes(p, {0x34, 0x12});
    p.ConvertUInt16(false);
    EXPECT_EQ(p.Data[0], 4660.0f);
}

// Odd sizes, and enough samples that a conversion running forward would
// overwrite samples it has not read yet.
class RawSamplesInPlace : public testing::TestWithParam<std::pair<int32_t, int32_t>>
{
};

TEST_P(RawSamplesInPlace, EveryTypeAndByteOrderConvertsExactly)
{
    const auto [w, h] = GetParam();
    const size_t n = static_cast<size_t>(w) * h;
    std::mt19937 gen(w * 1000 + h);
    auto random = [&](auto lo, auto hi) {
        std::vector<decltype(lo)> v(n);
        // The distribution draws int64_t because the standard does not define it for 8-bit types,
        // and that range also holds both the int32 and uint32 limits.
        std::uniform_int_distribution<int64_t> d(lo, hi);
        for (auto& s : v)
            s = static_cast<decltype(lo)>(d(gen));
        // The extremes of the type take part wherever there is room.
        v[0] = lo;
        // With a single sample this overwrites lo, so the 1 x 1 plane tests the upper extreme
        // alone.
        v[n - 1] = hi;
        return v;
    };
    const auto u8 = random(uint8_t{0}, uint8_t{255});
    const auto i16 = random(int16_t{-32768}, int16_t{32767});
    const auto u16 = random(uint16_t{0}, uint16_t{65535});
    const auto i32 = random(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    const auto u32 = random(uint32_t{0}, std::numeric_limits<uint32_t>::max());

    TBWImage p;
    p.SetSize(w, h);
    PutBytes(p, u8);
    p.ConvertUInt8();
    EXPECT_EQ(Pixels(p), AsFloats(u8)) << "8-bit";
    for (bool big : {false, true}) {
        PutBytes(p, Encode(i16, big));
        p.ConvertInt16(big);
        EXPECT_EQ(Pixels(p), AsFloats(i16)) << "signed 16-bit, big-endian " << big;
        PutBytes(p, Encode(u16, big));
        p.ConvertUInt16(big);
        EXPECT_EQ(Pixels(p), AsFloats(u16)) << "unsigned 16-bit, big-endian " << big;
        PutBytes(p, Encode(i32, big));
        p.ConvertInt32(big);
        EXPECT_EQ(Pixels(p), AsFloats(i32)) << "signed 32-bit, big-endian " << big;
        PutBytes(p, Encode(u32, big));
        p.ConvertUInt32(big);
        EXPECT_EQ(Pixels(p), AsFloats(u32)) << "unsigned 32-bit, big-endian " << big;
    }
}

// 1001 x 7 gives 7007 samples, an odd count that leaves a remainder after blocks of an even size,
// while 64 x 64 divides evenly into blocks of a power of two.
INSTANTIATE_TEST_SUITE_P(Sizes, RawSamplesInPlace,
                         testing::Values(std::pair{1, 1}, std::pair{3, 3}, std::pair{5, 1},
                                         std::pair{1001, 7}, std::pair{64, 64}));

TEST(RawSamples, ThirtyTwoBitSamplesRoundToTheNearestFloat)
{
    TBWImage p;
    p.SetSize(3, 1);
    // Floats are two apart just above 2^24, so both odd values are ties and go to the even
    // mantissa: 16777217 down to 16777216, -16777219 away from zero to -16777220.
    PutBytes(p, Encode(std::vector<int32_t>{16777217, -16777219, std::numeric_limits<int32_t>::min()}, true));
    p.ConvertInt32(true);
    EXPECT_EQ(Pixels(p), (std::vector<float>{16777216.0f, -16777220.0f, -2147483648.0f}));
    PutBytes(p, Encode(std::vector<uint32_t>{0xFFFFFFFFu, 0x80000000u, 16777217}, false));
    p.ConvertUInt32(false);
    EXPECT_EQ(Pixels(p), (std::vector<float>{4294967296.0f, 2147483648.0f, 16777216.0f}));
}

TEST(RawSamples, SwapBytesInPlaceTurnsBigEndianFloats)
{
    const std::vector<float> values = {1.5f, -0.0f, 3.4028235e38f, -1e-40f, 12345.678f};
    std::vector<uint32_t> words;
    for (float v : values) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        words.push_back(bits);
    }
    TBWImage p;
    p.SetSize(5, 1);
    PutBytes(p, Encode(words, true));
    p.SwapBytesInPlace();
    for (size_t i = 0; i < values.size(); ++i) {
        // Bits are compared because a float comparison would accept 0.0 for -0.0.
        uint32_t bits;
        std::memcpy(&bits, p.Data + i, 4);
        EXPECT_EQ(bits, words[i]) << i;
    }
}

TEST(RawSamples, LoadFromInt16FillsRowsWithOrWithoutBitmapPadding)
{
    // Three samples a row (6 bytes); bitmap rows are padded to 8.
    const std::vector<int16_t> rows = {-1, 2, -3, 400, -500, 32767};
    alignas(4) uint8_t packed[16];
    std::memcpy(packed, rows.data(), 12);
    alignas(4) uint8_t padded[16];
    // Padding read as a sample would show up as 0xABAB, which is -21589 when signed.
    std::memset(padded, 0xAB, sizeof padded);
    std::memcpy(padded, rows.data(), 6);
    std::memcpy(padded + 8, rows.data() + 3, 6);

    TBWImage p;
    p.SetSize(3, 2);
    p.LoadFromInt16(packed, true, false);
    EXPECT_EQ(Pixels(p), (std::vector<float>{-1, 2, -3, 400, -500, 32767}));
    p.LoadFromInt16(padded, true, true);
    EXPECT_EQ(Pixels(p), (std::vector<float>{-1, 2, -3, 400, -500, 32767}));
    // Read as unsigned, the negative samples gain 65536: -1 gives 65535 and -500 gives 65036.
    p.LoadFromInt16(packed, false, false);
    EXPECT_EQ(Pixels(p), (std::vector<float>{65535, 2, 65533, 400, 65036, 32767}));

    // The padding goes to an address that is a multiple of 4, not to a row
    // length: rows starting 2 bytes past such an address end on one.
    alignas(4) uint8_t shifted[16];
    // The first row takes bytes 2 to 7 and ends at 8, a multiple of 4, so the second row follows
    // with no gap.
    std::memcpy(shifted + 2, rows.data(), 12);
    p.LoadFromInt16(shifted + 2, true, true);
    EXPECT_EQ(Pixels(p), (std::vector<float>{-1, 2, -3, 400, -500, 32767}));
}

TEST(RawSamples, LoadFromInt32TakesSignedOrUnsignedSamples)
{
    // The last two samples tell the readings apart: 0xFFFFFFFF is -1 or, rounded to a float, 2^32.
    const std::vector<uint32_t> samples = {0, 1, 0xFFFFFFFFu, 0x80000000u};
    TBWImage p;
    p.SetSize(2, 2);
    p.LoadFromInt32(samples.data(), true);
    EXPECT_EQ(Pixels(p), (std::vector<float>{0, 1, -1, -2147483648.0f}));
    p.LoadFromInt32(samples.data(), false);
    EXPECT_EQ(Pixels(p), (std::vector<float>{0, 1, 4294967296.0f, 2147483648.0f}));
}

TEST(RawSamples, SingleWordSwaps)
{
    EXPECT_EQ(SwapBytes32(0x12345678u), 0x78563412u);
    EXPECT_EQ(SwapBytes16(0x1234), 0x3412);
    // The low byte 0x80 moves to the top and brings the sign bit with it, so a positive input
    // gives a negative result.
    EXPECT_EQ(SwapBytes16Signed(static_cast<int16_t>(0x0180)), static_cast<int16_t>(0x8001));
    EXPECT_EQ(SwapBytes16Signed(-2), static_cast<int16_t>(0xFEFF));
}

} // namespace
} // namespace ov
