/*
 * Pins down, with fixed values, byte swapping, the setting, toggling and testing of flag bits, and
 * the conversion of booleans to numbers; the swaps and flag changes work in place, except
 * ByteSwap32, which returns its result.
 */
#include "base/BitFlags.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ov {
namespace {

TEST(BitFlags, ByteSwaps)
{
    EXPECT_EQ(ByteSwap32(0x12345678u), 0x78563412u);

    uint64_t i = 0x0102030405060708ull;
    ByteSwap64(i);
    EXPECT_EQ(i, 0x0807060504030201ull);

    // 1.0 as a big-endian file stores it.
    const unsigned char bigEndianOne[8] = {0x3F, 0xF0, 0, 0, 0, 0, 0, 0};
    double d = 0;
    std::memcpy(&d, bigEndianOne, 8);
    // On a little-endian machine the copied bytes read as a wrong number until the swap moves 0x3F
    // to the top byte.
    ByteSwap64(d);
    EXPECT_EQ(d, 1.0);
}

TEST(BitFlags, SetToggleAndTest)
{
    uint32_t f32 = 0x0F0u;
    SetFlags32(f32, 0x300u, true);
    EXPECT_EQ(f32, 0x3F0u);
    SetFlags32(f32, 0x030u, false);
    EXPECT_EQ(f32, 0x3C0u);
    // Bits 0x0C0 were set and go off; bits 0x003 were clear and come on.
    ToggleFlags32(f32, 0x0C3u);
    EXPECT_EQ(f32, 0x303u);

    uint16_t f16 = 0xFFFF;
    SetFlags16(f16, 0x8001, false);
    EXPECT_EQ(f16, 0x7FFE);
    SetFlags16(f16, 0x8000, true);
    EXPECT_EQ(f16, 0xFFFE);

    uint8_t f8 = 0x81;
    SetFlags8(f8, 0x80, false);
    EXPECT_EQ(f8, 0x01);
    SetFlags8(f8, 0x10, true);
    EXPECT_EQ(f8, 0x11);

    // Any bit of the mask is enough.
    EXPECT_TRUE(HasFlags(0b1010u, 0b0011u));
    EXPECT_FALSE(HasFlags(0b1010u, 0b0101u));
    EXPECT_FALSE(HasFlags(0b1010u, 0u));
}

TEST(BitFlags, BooleanConversions)
{
    EXPECT_EQ(BoolToInt(true), 1);
    EXPECT_EQ(BoolToInt(false), 0);
    EXPECT_EQ(BoolToFloat(false), 0.0);
    EXPECT_EQ(BoolToSignFloat(true), 1.0);
    EXPECT_EQ(BoolToSignFloat(false), -1.0);
}

} // namespace
} // namespace ov
