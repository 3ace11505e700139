/*
 * Checks the float and byte block routines for exact extent, overlap, rounding and alignment.
 * Guard values around the destination show whether a routine writes outside its count, and counts
 * around multiples of 4 and 16 exercise group edges and tails. CopyFloats runs under both settings
 * of a process-wide switch, which the fixture saves and restores so that later tests are not
 * affected. Counts of zero or less must leave the destination untouched.
 */
#include "base/FloatMoves.h"

#include "platform/Processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace ov {
namespace {

// Runs the test body once with the string move and once with the plain move,
// then puts the process-wide switch back.
class FastMove : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        saved_ = platform::UseFastMove();
        platform::SetFastMove(GetParam());
    }
    void TearDown() override { platform::SetFastMove(saved_); }

private:
    bool saved_ = false;
};

// Exactly representable and absent from the data being written, so plain equality shows whether a
// cell was touched.
constexpr float kCanary = -7.25f;

TEST_P(FastMove, CopyFloatsCopiesExactlyCountFloats)
{
    ASSERT_EQ(platform::UseFastMove(), GetParam());
    // The largest count is 262144; its last value, 262143.5, is still exact in a float, so every
    // source element is distinct.
    for (int64_t count : {1, 3, 16, 17, 1000, 1 << 18}) {
        std::vector<float> src(count);
        std::iota(src.begin(), src.end(), 0.5f);
        // One guard on each side; the copy starts at the second element, so the destination is
        // also off the vector's own alignment.
        std::vector<float> dst(count + 2, kCanary);
        CopyFloats(dst.data() + 1, src.data(), count);
        EXPECT_EQ(dst.front(), kCanary) << count;
        EXPECT_EQ(dst.back(), kCanary) << count;
        EXPECT_TRUE(std::equal(src.begin(), src.end(), dst.begin() + 1)) << count;
    }
}

TEST_P(FastMove, CopyFloatsOfZeroOrNegativeCountMovesNothing)
{
    const std::vector<float> src(8, 1.0f);
    std::vector<float> dst(8, kCanary);
    // A negative count converted to an unsigned size would become huge, so it has to be treated as
    // zero.
    for (int64_t count : {0, -1, -1000000}) {
        CopyFloats(dst.data(), src.data(), count);
        EXPECT_EQ(dst, std::vector<float>(8, kCanary)) << count;
    }
}

INSTANTIATE_TEST_SUITE_P(BothMoves, FastMove, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "StringMove" : "PlainMove"; });

TEST(FloatMoves, MoveFloatsForwardIntoALowerOverlappingRange)
{
    std::vector<float> buf(100);
    std::iota(buf.begin(), buf.end(), 0.0f);
    // The destination lies below the source, so copying upward reads each value before it is
    // overwritten. The 97 floats end at index 96, and the last three cells keep their old values.
    MoveFloats(buf.data(), buf.data() + 3, 97);
    for (int i = 0; i < 97; ++i)
        ASSERT_EQ(buf[i], static_cast<float>(i + 3)) << i;
    EXPECT_EQ(buf[97], 97.0f);
    EXPECT_EQ(buf[99], 99.0f);

    // Moving even one float would make buf[0] 4, since buf[1] holds 4 by now.
    MoveFloats(buf.data(), buf.data() + 1, -5);
    EXPECT_EQ(buf[0], 3.0f);
}

TEST(FloatMoves, FillFloatsSetsExactlyCountFloats)
{
    for (int64_t count : {0, 1, 3, 4, 15, 16, 17, 35, 1000}) {
        std::vector<float> buf(count + 2, kCanary);
        FillFloats(buf.data() + 1, 2.5f, count);
        EXPECT_EQ(buf.front(), kCanary) << count;
        EXPECT_EQ(buf.back(), kCanary) << count;
        EXPECT_EQ(std::count(buf.begin() + 1, buf.end() - 1, 2.5f), count) << count;
    }
    std::vector<float> buf(4, kCanary);
    FillFloats(buf.data(), 1.0f, -3);
    EXPECT_EQ(buf, std::vector<float>(4, kCanary));
}

TEST(FloatMoves, MoveBytesHandlesOverlapBothWays)
{
    std::vector<uint8_t> up(20), down(20);
    std::iota(up.begin(), up.end(), uint8_t{0});
    std::iota(down.begin(), down.end(), uint8_t{0});
    // Here the destination lies above the source, so a plain upward copy would overwrite bytes 5
    // to 9 before reading them, and up[10] would become 0 instead of 5. The next call is the
    // opposite case.
    MoveBytes(up.data() + 5, up.data(), 10);
    MoveBytes(down.data(), down.data() + 5, 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(up[5 + i], i);
        EXPECT_EQ(down[i], 5 + i);
    }
    EXPECT_EQ(up[4], 4);
    EXPECT_EQ(up[15], 15);
}

TEST(FloatMoves, LerpFloatsBlendsTowardA)
{
    const float a[4] = {10.0f, -2.0f, 1e8f, 0.0f};
    const float b[4] = {0.0f, 2.0f, 0.0f, 1.0f};
    float d[5] = {kCanary, kCanary, kCanary, kCanary, kCanary};
    // Each result is a * t + b * (1 - t): for the second element -2 * 0.25 + 2 * 0.75 = 1.
    LerpFloats(d, a, b, 0.25f, 4);
    EXPECT_EQ(d[0], 2.5f);
    EXPECT_EQ(d[1], 1.0f);
    EXPECT_EQ(d[2], 2.5e7f);
    EXPECT_EQ(d[3], 0.75f);
    EXPECT_EQ(d[4], kCanary);

    // The ends of the blend must be exact: t = 1 gives A and t = 0 gives B, with no rounding
    // residue.
    LerpFloats(d, a, b, 1.0f, 4);
    EXPECT_TRUE(std::equal(a, a + 4, d));
    LerpFloats(d, a, b, 0.0f, 4);
    EXPECT_TRUE(std::equal(b, b + 4, d));

    LerpFloats(d, b, b, 0.5f, -3);
    EXPECT_EQ(d[0], 0.0f); // unchanged from the last call
}

TEST(FloatMoves, LerpFloatsComputesInDoubleOnEveryElement)
{
    // Found with Python's struct module: in double then narrowed this gives
    // 407.6806945800781, in single arithmetic 407.68072509765625.
    const float a = 763.7745971679688f, b = 255.06903076171875f, t = 0.3f;
    // Eleven elements: whole groups of four and a tail, with the odd value at
    // both ends. Dest is A itself.
    std::vector<float> va(11, 1.0f), vb(11, 0.0f);
    va[0] = va[10] = a;
    vb[0] = vb[10] = b;
    LerpFloats(va.data(), va.data(), vb.data(), t, 11);
    EXPECT_EQ(va[0], 407.6806945800781f);
    EXPECT_EQ(va[10], 407.6806945800781f);
    // 1 * t + 0 * (1 - t) is t itself, so narrowing back to float gives exactly 0.3f.
    for (int i = 1; i < 10; ++i)
        EXPECT_EQ(va[i], 0.3f) << i;
}

TEST(FloatMoves, Alignment)
{
    // The base is aligned, so the offsets pass through each remainder modulo 16. The highest, 47,
    // is rounded up to 48, well inside the block.
    alignas(64) static char block[128];
    for (int offset = 0; offset < 48; ++offset) {
        char* p = block + offset;
        char* q = AlignPtr16(p);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % 16, 0u) << offset;
        EXPECT_GE(q, p);
        EXPECT_LT(q - p, 16);
    }
    EXPECT_EQ(AlignUp64(0), 0);
    EXPECT_EQ(AlignUp64(1), 64);
    EXPECT_EQ(AlignUp64(64), 64);
    EXPECT_EQ(AlignUp64(65), 128);
    // Above the 32-bit range: 5000000000 is a multiple of 64, so one more goes up to 5000000064.
    EXPECT_EQ(AlignUp64(5000000001), 5000000064);
}

} // namespace
} // namespace ov
