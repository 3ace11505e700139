/*
 * Checks two integer generators and an approximate Gaussian one against fixed numbers and value
 * ranges. TRandom113 carries its state in the object, so the tests seed it before drawing, whereas
 * RandomLCG keeps its state in the caller's seed word and rewrites that word on each call.
 * Expected sequences therefore depend on order: one draw added or dropped shifts the values after
 * it. RandomGaussApprox takes no state argument and is checked by statistics instead.
 */
#include "base/Random.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ov {
namespace {

// Expected values computed independently with Python 3 integer arithmetic:
// the four-word LFSR113 step masked to 32 bits, every word seeded with
// (S & 0xFFFFFF) + 1234567.
TEST(TRandom113, FirstOutputsOfKnownSeeds)
{
    TRandom113 g;
    g.Seed(0);
    for (int32_t expected : {166213035, 23733894, 244173470, 273773278, 525926875})
        EXPECT_EQ(g.Next(), expected);

    g.Seed(12345);
    for (int32_t expected : {304043552, 465654375, 294699740, 480179306, 524806967})
        EXPECT_EQ(g.Next(), expected);
}

TEST(TRandom113, OnlyTheLowTwentyFourBitsOfTheSeedCount)
{
    // The seeds of a, b and c have the same low 24 bits, all zero, so these three must stay in
    // step. d differs in bit 0 and shows that the seed has an effect at all.
    TRandom113 a, b, c, d;
    a.Seed(0);
    b.Seed(0x1000000);
    c.Seed(-16777216); // 0xFF000000
    d.Seed(1);
    bool differsFromD = false;
    for (int i = 0; i < 1000; ++i) {
        const int32_t va = a.Next();
        ASSERT_EQ(va, b.Next()) << "step " << i;
        ASSERT_EQ(va, c.Next()) << "step " << i;
        if (va != d.Next()) differsFromD = true;
    }
    EXPECT_TRUE(differsFromD);
}

TEST(TRandom113, ValuesStayWithinTwentyNineBits)
{
    TRandom113 g;
    // Masked to 24 bits, -1 becomes 0xFFFFFF, the largest seed.
    g.Seed(-1);
    for (int i = 0; i < 100000; ++i) {
        const int32_t v = g.Next();
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 1 << 29);
    }
}

TEST(TRandom113, NextFloatDividesByHalfAboveTheLargestValue)
{
    TRandom113 g;
    g.Seed(0);
    // The divisor is 2^29 - 0.5, so even the largest draw, 2^29 - 1, gives a quotient below 1.
    EXPECT_DOUBLE_EQ(g.NextFloat(), 166213035 / 536870911.5);
    EXPECT_DOUBLE_EQ(g.NextFloat(), 23733894 / 536870911.5);
    double lo = 1.0, hi = 0.0;
    for (int i = 0; i < 100000; ++i) {
        const double v = g.NextFloat();
        lo = std::fmin(lo, v);
        hi = std::fmax(hi, v);
    }
    EXPECT_GE(lo, 0.0);
    EXPECT_LT(hi, 1.0);
    EXPECT_LT(lo, 0.001);
    EXPECT_GT(hi, 0.999);
}

// Expected values computed with Python 3: seed = (seed * 1103515245 + 12345)
// mod 2^32, r = ((seed >> 16) ^ seed) & 0x7FFFFFFF.
TEST(RandomLCG, RawValuesAndSeedWordsFromSeedOne)
{
    int32_t seed = 1;
    EXPECT_EQ(RandomLCG(-1, seed), 1103511392);
    EXPECT_EQ(seed, 1103527590);
    EXPECT_EQ(RandomLCG(-1, seed), 377366169);
    EXPECT_EQ(seed, -1770082073); // the seed word wraps into the negative range
    EXPECT_EQ(RandomLCG(-1, seed), 662815509);
    EXPECT_EQ(RandomLCG(-1, seed), 1147887446);
    EXPECT_EQ(seed, -999580867);
}

TEST(RandomLCG, ReducesModuloN)
{
    int32_t seed = 1;
    // The raw values of the previous test modulo 100: 1103511392 gives 92, 377366169 gives 69.
    for (int32_t expected : {92, 69, 9, 46})
        EXPECT_EQ(RandomLCG(100, seed), expected);
    seed = -7;
    for (int32_t expected : {850, 294, 55})
        EXPECT_EQ(RandomLCG(1000, seed), expected);
}

TEST(RandomLCG, NOfZeroOrOneGivesZeroButAdvancesTheSeed)
{
    // A modulo by 0 would be undefined, so 0 needs its own path; the seed must still advance
    // exactly as it does for -1.
    for (int32_t n : {0, 1}) {
        int32_t seed = 1;
        EXPECT_EQ(RandomLCG(n, seed), 0);
        EXPECT_EQ(seed, 1103527590);
        EXPECT_EQ(RandomLCG(n, seed), 0);
        EXPECT_EQ(seed, -1770082073);
    }
}

TEST(RandomLCG, AnyNegativeNGivesTheRawValue)
{
    // Two seed words let both calls start from the same state; a shared one would be advanced by
    // whichever call ran first.
    int32_t s1 = 1, s2 = 1;
    EXPECT_EQ(RandomLCG(-1000, s1), RandomLCG(-1, s2));
}

TEST(RandomGaussApprox, MeanZeroAndStandardDeviationNearSigma)
{
    const int n = 200000;
    const float sigma = 2.0f;
    double sum = 0.0, sum2 = 0.0;
    // Seven uniform values: the sum lies within 3.5 of its mean.
    const double bound = 3.5 * 1.316 * sigma;
    for (int i = 0; i < n; ++i) {
        const double v = RandomGaussApprox(sigma);
        ASSERT_LE(std::fabs(v), bound);
        sum += v;
        sum2 += v * v;
    }
    const double mean = sum / n;
    const double sd = std::sqrt(sum2 / n - mean * mean);
    // The standard error of the mean is about 2.01 / sqrt(200000) = 0.0045, so 0.03 leaves more
    // than six of them.
    EXPECT_NEAR(mean, 0.0, 0.03);
    // 1.316 * sqrt(7 / 12) = 1.00509
    EXPECT_NEAR(sd / sigma, 1.00509, 0.01);
    EXPECT_EQ(RandomGaussApprox(0.0f), 0.0f);
}

} // namespace
} // namespace ov
