/*
 * Checks the kernels that work on one row of floats: extremes with repair of unusable values,
 * rounding, histograms, sums, and the stretch curve with its inverse. The property tests draw
 * seeded runs from RandomRun or ExactRun, place them in a TGuardedRun, fill its guard as the
 * kernel needs, and compare a block form with a plain form or a reference computed in the test.
 * The later tests pin single rules with hand-worked values. Results are often compared as bit
 * patterns, since float equality cannot tell the two zeros apart and fails for NaN.
 */
#include "base/image/RowKernels.h"
#include "core/support/TestNumbers.h"
#include "platform/Processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <random>
#include <vector>

namespace ov {
namespace {

using test::kInf;
using test::kNaN;

// The min/max kernels replace values of this magnitude and above with zero; kBelowTwo63 is the
// largest magnitude they keep.
constexpr float kTwo63 = 0x1p63f;
constexpr float kBelowTwo63 = 0x1.fffffep62f; // 9.2233715e18, the largest float below 2^63
// From 2^23 on a float has no fraction bits, so rounding leaves it as it is. Just below, floats
// are 0.5 apart, which makes kTwo23 - 0.5f the last value that still needs rounding.
constexpr float kTwo23 = 0x1p23f;
constexpr float kDenormal = 0x1p-140f;

// Comparing through this keeps -0.0 apart from 0.0 and lets a NaN match itself, sign and payload
// included.
uint32_t Bits(float v)
{
    return std::bit_cast<uint32_t>(v);
}

float FromBits(uint32_t bits)
{
    return std::bit_cast<float>(bits);
}

// A run of floats laid out as in a plane: 16 floats before the first value, the
// 41-float guard after the last, then canaries. The block ends right after the
// canaries, so the address sanitizer sees any access beyond them. The canaries
// are NaNs with a payload: a sum that read one would come out NaN, a min/max
// pass that read one would zero it, and any write changes the pattern.
class TGuardedRun
{
public:
    // Sixteen floats are 64 bytes, so with offset 0 the first value falls on the block's own
    // alignment boundary.
    static constexpr int32_t kBefore = 16;
    static constexpr int32_t kCanaries = 16;
    static constexpr uint32_t kCanaryBits = 0x7FC0BEEFu;

    // Offset shifts the first value off the 64-byte boundary.
    explicit TGuardedRun(const std::vector<float>& values, int32_t offset = 0)
        : n_(static_cast<int32_t>(values.size())), offset_(offset),
          total_(kBefore + offset + n_ + kRowGuardFloats + kCanaries),
          block_(static_cast<float*>(::operator new[](sizeof(float) * total_, std::align_val_t{64})))
    {
        // The whole block gets the pattern first, guard included. Until FillGuard runs, a kernel
        // that reads past the last value therefore meets NaNs.
        for (int32_t i = 0; i < total_; ++i)
            block_[i] = FromBits(kCanaryBits);
        for (int32_t i = 0; i < n_; ++i)
            Data()[i] = values[i];
    }
    TGuardedRun(const TGuardedRun&) = delete;
    TGuardedRun& operator=(const TGuardedRun&) = delete;
    // Storage from the aligned operator new[] must go back through the matching form with the same
    // alignment.
    ~TGuardedRun() { ::operator delete[](block_, std::align_val_t{64}); }

    float* Data() { return block_ + kBefore + offset_; }
    int32_t N() const { return n_; }

    // The filling depends on the kernel under test: zeros for sums, so that whole blocks can be
    // added, and copies of the last value where extremes are sought or values are repaired.
    void FillGuard(float v)
    {
        for (int32_t i = 0; i < kRowGuardFloats; ++i)
            Data()[n_ + i] = v;
    }
    // Needs at least one value, since it reads the last one. Copies of a value already in the run
    // cannot move its minimum or maximum.
    void FillGuardWithLast() { FillGuard(Data()[n_ - 1]); }

    std::vector<uint32_t> ValueBits()
    {
        std::vector<uint32_t> bits(n_);
        for (int32_t i = 0; i < n_; ++i)
            bits[i] = Bits(Data()[i]);
        return bits;
    }

    // Everything before the first value and after the guard is untouched.
    bool CanariesIntact() const
    {
        const int32_t guardEnd = kBefore + offset_ + n_ + kRowGuardFloats;
        for (int32_t i = 0; i < total_; ++i) {
            // The guard itself is left out of the check, because block forms may repair or round
            // the copies it holds.
            const bool outside = i < kBefore + offset_ || i >= guardEnd;
            if (outside && Bits(block_[i]) != kCanaryBits) return false;
        }
        return true;
    }

private:
    // Members are initialised in the order declared here, whatever the constructor's list says:
    // total_ reads n_ and offset_, and block_ is allocated from total_, so this order has to stay.
    int32_t n_;
    int32_t offset_;
    int32_t total_;
    float* block_;
};

// Random runs mixing ordinary values with everything that breaks naive code:
// NaNs (with payloads and sign), infinities, the 2^63 threshold and its
// neighbour, the 2^23 rounding limit, halves, denormals, both zeros, and 0.1f
// and 0.2f (which lie beside the doubles 0.1 and 0.2 used as stretch bounds).
std::vector<float> RandomRun(std::mt19937& gen, int32_t n)
{
    static const float kSpecial[] = {kNaN,
                                     -kNaN,
                                     FromBits(0x7FA00001u),
                                     FromBits(0xFFC12345u),
                                     kInf,
                                     -kInf,
                                     kTwo63,
                                     -kTwo63,
                                     kBelowTwo63,
                                     -kBelowTwo63,
                                     1e30f,
                                     -1e30f,
                                     kTwo23,
                                     -kTwo23,
                                     kTwo23 - 0.5f,
                                     -(kTwo23 - 0.5f),
                                     kTwo23 + 2.0f,
                                     3e9f,
                                     kDenormal,
                                     -kDenormal,
                                     0.0f,
                                     -0.0f,
                                     0.5f,
                                     -0.5f,
                                     2.5f,
                                     -3.5f,
                                     0.1f,
                                     0.2f};
    // The four kinds are equally likely: a special value, a wide value up to a million, a multiple
    // of 0.5 between -1000 and 1000, and a value between about -1 and 1.
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_int_distribution<size_t> special(0, std::size(kSpecial) - 1);
    std::uniform_real_distribution<float> wide(-1e6f, 1e6f);
    std::uniform_int_distribution<int> halves(-2000, 2000);
    std::vector<float> v(n);
    for (float& x : v) {
        switch (kind(gen)) {
        case 0:
            x = kSpecial[special(gen)];
            break;
        case 1:
            x = wide(gen);
            break;
        case 2:
            x = static_cast<float>(halves(gen)) * 0.5f;
            break;
        default:
            x = wide(gen) * 1e-6f;
            break;
        }
    }
    return v;
}

// Dyadic values whose sums and sums of squares are exact in double whatever
// the order of the additions.
std::vector<float> ExactRun(std::mt19937& gen, int32_t n)
{
    // A value is k / 256 with |k| at most 2^20, so its square is a multiple of 2^-16 and at most
    // 2^24. A hundred such squares stay below 2^31, which needs 47 bits of the 53 a double has.
    // Longer runs or a wider k must keep within that limit.
    std::uniform_int_distribution<int32_t> k(-(1 << 20), 1 << 20);
    std::vector<float> v(n);
    for (float& x : v)
        x = static_cast<float>(k(gen)) / 256.0f;
    return v;
}

// ---- Block forms against plain forms

using TMinMaxKernel = void (*)(float*, int32_t, float&, float&);

// The plain form serves as the reference for the block form beside it.
struct TMinMaxPair
{
    const char* name;
    TMinMaxKernel plain;
    TMinMaxKernel block;
};

// The block forms of the min/max kernels this processor can run.
std::vector<TMinMaxKernel> BlockMinMaxKernels(bool rounded)
{
    std::vector<TMinMaxKernel> kernels{rounded ? RowMinMaxRoundedVec : RowMinMaxVec};
    // The AVX2 form joins only after the processor check, since its instructions would fault on a
    // processor without them.
    if (platform::CPUHasAVX2()) kernels.push_back(rounded ? RowMinMaxRoundedAvx2 : RowMinMaxAvx2);
    return kernels;
}

TEST(RowKernelsProperty, BlockFormsRepairAndMeasureLikePlainForms)
{
    std::vector<TMinMaxPair> pairs = {{"RowMinMax", RowMinMax, RowMinMaxVec},
                                      {"RowMinMaxRounded", RowMinMaxRounded, RowMinMaxRoundedVec}};
    if (platform::CPUHasAVX2()) {
        pairs.push_back({"RowMinMaxAvx2", RowMinMax, RowMinMaxAvx2});
        pairs.push_back({"RowMinMaxRoundedAvx2", RowMinMaxRounded, RowMinMaxRoundedAvx2});
    }
    for (const TMinMaxPair& pair : pairs) {
        for (uint32_t seed = 0; seed < 3000; ++seed) {
            std::mt19937 gen(seed);
            // Lengths run from 1 to 100, thirty seeds for each, which covers full blocks as well
            // as the remainders after them. Because 4 divides 100, the length also fixes the
            // offset below: a run of n values starts (n - 1) % 4 floats past the boundary.
            const int32_t n = 1 + static_cast<int32_t>(seed % 100);
            const std::vector<float> values = RandomRun(gen, n);
            TGuardedRun plain(values), block(values, static_cast<int32_t>(seed % 4));
            // Only the block form gets a filled guard. The plain form's guard keeps its NaN
            // pattern.
            block.FillGuardWithLast();
            float pMin = 0, pMax = 0, bMin = 0, bMax = 0;
            pair.plain(plain.Data(), n, pMin, pMax);
            pair.block(block.Data(), n, bMin, bMax);
            SCOPED_TRACE(testing::Message() << pair.name << " seed " << seed << " n " << n);
            ASSERT_EQ(plain.ValueBits(), block.ValueBits());
            // The extremes are compared as bits too, so both forms have to agree on the sign of a
            // zero.
            ASSERT_EQ(Bits(pMin), Bits(bMin));
            ASSERT_EQ(Bits(pMax), Bits(bMax));
            ASSERT_TRUE(block.CanariesIntact());
            ASSERT_TRUE(plain.CanariesIntact());
            // With the sign bit masked off, the patterns sort by magnitude as integers, infinity
            // and NaN above all finite values. One comparison therefore shows that nothing
            // unusable is left in the run.
            for (uint32_t bits : block.ValueBits())
                ASSERT_LT(bits & 0x7FFFFFFFu, kUnusableBits);
        }
    }
}

TEST(RowKernelsProperty, RoundVecMatchesRound)
{
    for (uint32_t seed = 0; seed < 3000; ++seed) {
        std::mt19937 gen(seed);
        const int32_t n = 1 + static_cast<int32_t>(seed % 100);
        const std::vector<float> values = RandomRun(gen, n);
        TGuardedRun plain(values), block(values, static_cast<int32_t>(seed % 4));
        block.FillGuardWithLast();
        RowRound(plain.Data(), n);
        // Unlike the min/max kernels, rounding repairs nothing, so NaNs and infinities from the
        // run must come through both forms with their bits unchanged.
        RowRoundFast(block.Data(), n);
        SCOPED_TRACE(testing::Message() << "seed " << seed << " n " << n);
        ASSERT_EQ(plain.ValueBits(), block.ValueBits());
        ASSERT_TRUE(block.CanariesIntact());
    }
}

TEST(RowKernelsProperty, HistogramVecMatchesHistogram)
{
    constexpr int32_t kBins = 256;
    // Scale maps lo to bin 0 and hi to bin 255: 255 / 2000 = 0.1275 bins per unit, so the value 0
    // lands at 127.5 before rounding.
    const float lo = -1000.0f, hi = 1000.0f, scale = (kBins - 1) / (hi - lo);
    for (uint32_t seed = 0; seed < 3000; ++seed) {
        std::mt19937 gen(seed);
        const int32_t n = 1 + static_cast<int32_t>(seed % 100);
        const std::vector<float> values = RandomRun(gen, n);
        TGuardedRun run(values, static_cast<int32_t>(seed % 4));
        run.FillGuardWithLast();
        std::vector<uint32_t> plain(kBins, 0), vec(kBins, 0), packed(kBins, 0);
        RowHistogram(run.Data(), plain.data(), n, scale, lo, hi);
        RowHistogramVec(run.Data(), vec.data(), n, TRowHistogramParams{scale, lo, hi});
        RowHistogramPacked(run.Data(), packed.data(), n, scale, lo, hi);
        SCOPED_TRACE(testing::Message() << "seed " << seed << " n " << n);
        ASSERT_EQ(plain, vec);
        ASSERT_EQ(plain, packed);
        // The guard holds copies of a real value, which would raise an ordinary bin if counted.
        // Comparing the total with n shows this even if the forms agreed with each other.
        uint64_t total = 0;
        for (uint32_t c : vec)
            total += c;
        ASSERT_EQ(total, static_cast<uint64_t>(n)); // the guard is never counted
        ASSERT_TRUE(run.CanariesIntact());
    }
}

TEST(RowKernelsProperty, SumsAreExactAndStayInsideTheGuard)
{
    for (uint32_t seed = 0; seed < 3000; ++seed) {
        std::mt19937 gen(seed);
        const int32_t n = 1 + static_cast<int32_t>(seed % 100);
        const std::vector<float> values = ExactRun(gen, n);
        TGuardedRun run(values, static_cast<int32_t>(seed % 4));
        // Zeros let a kernel add whole blocks that run into the guard without changing either sum.
        run.FillGuard(0.0f);
        double sum = 0, sumSquares = 0;
        for (float v : values) {
            sum += v;
            sumSquares += static_cast<double>(v) * v;
        }
        SCOPED_TRACE(testing::Message() << "seed " << seed << " n " << n);
        // The canaries after the guard are NaN: reading one would show here.
        ASSERT_EQ(RowSumVec(run.Data(), n), sum);
        double s = 0, q = 0;
        // s and q are compared for equality, with no tolerance, because ExactRun's sums do not
        // depend on the order in which lanes are added.
        RowSumSquaresVec(run.Data(), n, s, q);
        ASSERT_EQ(s, sum);
        ASSERT_EQ(q, sumSquares);
        ASSERT_TRUE(run.CanariesIntact());
    }
}

TEST(RowKernelsProperty, SumsOfSpecialValuesFollowDoubleArithmetic)
{
    for (uint32_t seed = 0; seed < 1000; ++seed) {
        std::mt19937 gen(seed);
        const int32_t n = 1 + static_cast<int32_t>(seed % 100);
        const std::vector<float> values = RandomRun(gen, n);
        TGuardedRun run(values);
        run.FillGuard(0.0f);
        // The tolerance follows the sum of magnitudes, not the result, since large values can
        // cancel. With 1e30 and -1e30 in a run the sum may be small while rounding errors are not,
        // and the bound becomes about 2e16.
        double reference = 0, magnitude = 0;
        for (float v : values) {
            reference += v;
            magnitude += std::fabs(static_cast<double>(v));
        }
        const double sum = RowSumVec(run.Data(), n);
        SCOPED_TRACE(testing::Message() << "seed " << seed << " n " << n);
        // A run holding a NaN, or infinities of both signs, sums to NaN in whatever order it is
        // added. With infinities of one sign only, the result must be that same infinity.
        if (std::isnan(reference))
            ASSERT_TRUE(std::isnan(sum));
        else if (std::isinf(reference))
            ASSERT_EQ(sum, reference);
        else
            ASSERT_NEAR(sum, reference, magnitude * 1e-14);
    }
}

// The stretch kernels run four lanes at a time and finish with scalar steps;
// a run of one value takes the scalar steps alone.
TEST(RowKernelsProperty, StretchLanesMatchScalarSteps)
{
    struct Range
    {
        double lo, hi;
    };
    // Besides ordinary bounds, these take in bounds that floats cannot hold exactly (0.1 and 0.2),
    // a range of zero width, and one wider than the 1e12 limit on the divisor.
    const Range ranges[] = {{-100.0, 100.0}, {0.0, 1.0}, {0.1, 0.2}, {5.0, 5.0}, {-1e6, 3e13}};
    for (uint32_t seed = 0; seed < 1000; ++seed) {
        std::mt19937 gen(seed);
        const int32_t n = 1 + static_cast<int32_t>(seed % 100);
        std::vector<float> values = RandomRun(gen, n);
        // A third of the values is replaced with numbers on both sides of 0 and 1, so the
        // unstretch kernel often takes its curved branch and its two linear ones.
        std::uniform_real_distribution<float> unit(-0.2f, 1.2f);
        for (int32_t i = 0; i < n; i += 3)
            values[i] = unit(gen); // unstretch inputs around 0..1
        const Range& r = ranges[seed % std::size(ranges)];
        std::vector<float> stretched(n), unstretched(n);
        RowStretchRange(stretched.data(), values.data(), n, r.lo, r.hi);
        RowUnstretchRange(unstretched.data(), values.data(), n, r.lo, r.hi);
        SCOPED_TRACE(testing::Message() << "seed " << seed << " n " << n);
        for (int32_t i = 0; i < n; ++i) {
            // The one-value call is the reference. Any difference in bits means that a lane and a
            // scalar step compute the same formula differently.
            float one = 0;
            RowStretchRange(&one, &values[i], 1, r.lo, r.hi);
            ASSERT_EQ(Bits(stretched[i]), Bits(one)) << values[i];
            RowUnstretchRange(&one, &values[i], 1, r.lo, r.hi);
            ASSERT_EQ(Bits(unstretched[i]), Bits(one)) << values[i];
        }
    }
}

TEST(RowKernelsBlocks, EmptyRunsTouchNothing)
{
    // With no values, Data() points straight at the guard, which still holds the canary pattern.
    TGuardedRun run(std::vector<float>{});
    float min = 0, max = 0;
    RowMinMax(run.Data(), 0, min, max);
    // An empty run gives a minimum above its maximum. Folding such a pair into the extremes of
    // other rows with min and max changes nothing as long as their values lie within 1e25.
    EXPECT_EQ(min, 1e25f);
    EXPECT_EQ(max, -1e25f);
    RowMinMaxVec(run.Data(), 0, min, max);
    EXPECT_EQ(min, 1e25f);
    EXPECT_EQ(max, -1e25f);
    RowMinMaxRoundedVec(run.Data(), 0, min, max);
    EXPECT_EQ(min, 1e25f);
    EXPECT_EQ(max, -1e25f);
    RowRoundVec(run.Data(), 0);
    EXPECT_EQ(RowSumVec(run.Data(), 0), 0.0);
    // Starting at 1 shows that the kernel sets both results to zero itself and does not just leave
    // them alone.
    double s = 1, q = 1;
    RowSumSquaresVec(run.Data(), 0, s, q);
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(q, 0.0);
    // CanariesIntact skips the guard, so the guard is checked here on its own.
    for (int32_t i = 0; i < kRowGuardFloats; ++i)
        EXPECT_EQ(Bits(run.Data()[i]), TGuardedRun::kCanaryBits) << i;
    EXPECT_TRUE(run.CanariesIntact());
}

// ---- Transfer curve and range stretch

TEST(RowKernelsCurve, BranchesAndKnee)
{
    EXPECT_EQ(RowTransferCurve(0.5f), 0.25f);
    EXPECT_EQ(RowTransferCurve(0.05f), 0.05f * 0.07739938f);
    // Negative inputs take the linear branch, so the sign is kept where a square would lose it.
    EXPECT_EQ(RowTransferCurve(-1.0f), -0.07739938f);
    // The knee itself belongs to the squared branch.
    EXPECT_EQ(RowTransferCurve(kTransferKnee), kTransferKnee * kTransferKnee);
    // The two branches meet at the knee within float precision.
    const float below = std::nextafter(kTransferKnee, 0.0f);
    EXPECT_NEAR(RowTransferCurve(below), RowTransferCurve(kTransferKnee), 1e-9);

    EXPECT_EQ(RowInverseCurve(0.25f), 0.5f);
    // The product is formed in double and narrowed once, and the expected value repeats that.
    // Multiplying in float could differ in the last bit.
    EXPECT_EQ(RowInverseCurve(0.005f), static_cast<float>(static_cast<double>(0.005f) * 12.92));
    EXPECT_EQ(RowInverseCurve(-0.1f), static_cast<float>(static_cast<double>(-0.1f) * 12.92));
    // The switch sits at the double 0.005990664148990214: the float just below
    // it takes the linear branch, the float just above the root.
    const float under = std::nextafter(static_cast<float>(kInverseKnee), 0.0f);
    const float over = std::nextafter(static_cast<float>(kInverseKnee), 1.0f);
    ASSERT_LT(under, kInverseKnee);
    ASSERT_GT(over, kInverseKnee);
    EXPECT_EQ(RowInverseCurve(under), static_cast<float>(static_cast<double>(under) * 12.92));
    EXPECT_EQ(RowInverseCurve(over), static_cast<float>(std::sqrt(static_cast<double>(over))));
}

TEST(RowKernelsCurve, InverseUndoesTransferOnZeroToOne)
{
    for (int i = 0; i <= 100000; ++i) {
        const float x = static_cast<float>(i) / 100000.0f;
        // The relative part allows less than two float epsilons of error. The small constant gives
        // zero and the tiniest inputs a bound that is not itself zero.
        EXPECT_NEAR(RowInverseCurve(RowTransferCurve(x)), x, 2e-7 * x + 1e-12) << x;
    }
}

TEST(RowKernelsStretch, StretchRange)
{
    struct Case
    {
        float s;
        double lo, hi;
        float expected;
    };
    // The position is t = (s - lo) / range. For 6 in [2, 10] that is 4 / 8 = 0.5, which the curve
    // squares to 0.25; 12 gives 10 / 8 = 1.25 and stays linear.
    const Case cases[] = {
        {6.0f, 2.0, 10.0, 0.25f},                   // inside: t = 0.5 through the curve
        {2.4f, 2.0, 10.0, RowTransferCurve(0.05f)}, // inside, on the linear toe
        {12.0f, 2.0, 10.0, 1.25f},                  // above Hi: linear, above 1
        {0.0f, 2.0, 10.0, -0.25f},                  // below Lo: linear, below 0
        {2.0f, 2.0, 10.0, 0.0f},                    // equal to Lo
        {5.0f, 5.0, 5.0, 0.0f},                     // Lo = Hi uses Range 1e-6
        {5.5f, 5.0, 5.0, 500000.0f},                // ... so values above run far past 1
        {0.0f, 0.0, 2e12, 0.0f},                    // Range capped at 1e12
        {1e12f, 0.0, 2e12, RowTransferCurve(1.0f)}, // s/1e12, inside the range
    };
    for (const Case& c : cases) {
        // No case expects -99, so a kernel that wrote nothing would fail.
        float d = -99.0f;
        RowStretchRange(&d, &c.s, 1, c.lo, c.hi);
        EXPECT_FLOAT_EQ(d, c.expected) << c.s << " in [" << c.lo << ", " << c.hi << "]";
    }
}

TEST(RowKernelsStretch, BoundsCompareAsFloat)
{
    // 0.1f lies above the double 0.1 but equals Lo as a float: it is not inside
    // the range and keeps its (tiny, positive) linear value.
    const float s = 0.1f;
    float d = 0;
    RowStretchRange(&d, &s, 1, 0.1, 0.2);
    // The float 0.1f exceeds the double 0.1 by about 1.5e-9, so t is about 1.5e-8. The curve's
    // linear toe would shrink that to about 1.2e-9, which is how the last check tells the two
    // paths apart.
    const float t = static_cast<float>((static_cast<double>(s) - 0.1) / (0.2 - 0.1));
    ASSERT_GT(t, 0.0f);
    EXPECT_EQ(d, t);
    EXPECT_NE(d, RowTransferCurve(t));
}

TEST(RowKernelsStretch, UnstretchRange)
{
    struct Case
    {
        float t;
        double lo, hi;
        float expected;
    };
    // The way back is the inverse curve on t, then times the range plus lo. Outside 0 to 1 the
    // curve is skipped: 1.25 * 8 + 2 = 12 and -0.25 * 8 + 2 = 0.
    const Case cases[] = {
        {0.25f, 2.0, 10.0, 6.0f},  // inside: sqrt(0.25) * 8 + 2
        {1.25f, 2.0, 10.0, 12.0f}, // above 1: linear
        {-0.25f, 2.0, 10.0, 0.0f}, // below 0: linear
        {0.0f, 2.0, 10.0, 2.0f},
        {1.0f, 2.0, 10.0, 10.0f},
        {0.5f, 0.0, 0.0, static_cast<float>(std::sqrt(0.5) * 1e-6)}, // Lo = Hi: Range 1e-6
    };
    for (const Case& c : cases) {
        float d = -99.0f;
        RowUnstretchRange(&d, &c.t, 1, c.lo, c.hi);
        EXPECT_FLOAT_EQ(d, c.expected) << c.t;
    }
}

TEST(RowKernelsStretch, UnstretchUndoesStretchInPlace)
{
    std::vector<float> v;
    // The values run from 81.5 to 488.5 around the range 100 to 470, so the round trip crosses the
    // linear parts on both sides as well as the curve.
    for (int i = -50; i <= 1050; ++i)
        v.push_back(100.0f + static_cast<float>(i) * 0.37f);
    const std::vector<float> original = v;
    const int32_t n = static_cast<int32_t>(v.size());
    // Source and destination are the same array, so a kernel must read its inputs before it
    // overwrites them.
    RowStretchRange(v.data(), v.data(), n, 100.0, 470.0);
    RowUnstretchRange(v.data(), v.data(), n, 100.0, 470.0);
    // Floats near 470 are about 3e-5 apart, so the tolerance allows some three steps.
    for (size_t i = 0; i < v.size(); ++i)
        EXPECT_NEAR(v[i], original[i], 1e-4) << i;
}

// ---- Extremes and repair

TEST(RowKernelsMinMax, NaNBecomesZeroAndExtremesAreFound)
{
    std::vector<TMinMaxKernel> kernels = BlockMinMaxKernels(false);
    kernels.push_back(RowMinMaxInt);
    for (TMinMaxKernel kernel : kernels) {
        TGuardedRun run({1.0f, kNaN, -3.0f});
        run.FillGuardWithLast();
        float min = 0, max = 0;
        kernel(run.Data(), 3, min, max);
        EXPECT_EQ(min, -3.0f);
        EXPECT_EQ(max, 1.0f);
        // The bit check requires positive zero, which a float comparison would not enforce.
        EXPECT_EQ(Bits(run.Data()[1]), 0u);
    }
}

TEST(RowKernelsMinMax, UnusableValuesBecomePositiveZero)
{
    struct Case
    {
        float v;
        bool zeroed;
    };
    // The limit applies to the magnitude and includes 2^63 itself. The pattern 0x7F800001 is the
    // one right after infinity, the smallest NaN. Denormals and -0.0 are usable and keep their
    // bits.
    const Case cases[] = {
        {kTwo63, true},
        {-kTwo63, true},
        {kInf, true},
        {-kInf, true},
        {kNaN, true},
        {-kNaN, true},
        {FromBits(0x7F800001u), true},
        {kBelowTwo63, false},
        {-kBelowTwo63, false},
        {1e18f, false},
        {kDenormal, false},
        {-0.0f, false},
        {-5.0f, false},
    };
    std::vector<TMinMaxKernel> kernels = BlockMinMaxKernels(false);
    kernels.push_back(RowMinMax);
    for (TMinMaxKernel kernel : kernels) {
        for (const Case& c : cases) {
            // The value sits between two ordinary ones so it is never at the edge.
            TGuardedRun run({1.0f, c.v, 2.0f});
            run.FillGuardWithLast();
            float min = 0, max = 0;
            kernel(run.Data(), 3, min, max);
            const uint32_t expected = c.zeroed ? 0u : Bits(c.v);
            EXPECT_EQ(Bits(run.Data()[1]), expected) << c.v;
            // A repaired value counts as the zero it became: with infinity between 1 and 2 the
            // minimum is 0 and the maximum 2.
            const float kept = c.zeroed ? 0.0f : c.v;
            EXPECT_EQ(min, std::fmin(kept, 1.0f) + 0.0f) << c.v;
            EXPECT_EQ(max, std::fmax(kept, 2.0f)) << c.v;
        }
    }
}

TEST(RowKernelsMinMax, ZeroExtremesArePositive)
{
    std::vector<TMinMaxKernel> kernels = BlockMinMaxKernels(false);
    for (TMinMaxKernel kernel : BlockMinMaxKernels(true))
        kernels.push_back(kernel);
    kernels.push_back(RowMinMax);
    kernels.push_back(RowMinMaxRounded);
    for (TMinMaxKernel kernel : kernels) {
        TGuardedRun run({-0.0f, 0.0f, -0.0f, kNaN});
        run.FillGuardWithLast();
        // Both start at 1, so the zeros checked below must come from the kernel. A fixed sign for
        // zero keeps the result independent of which of the two zeros is met first.
        float min = 1, max = 1;
        kernel(run.Data(), 4, min, max);
        EXPECT_EQ(Bits(min), 0u);
        EXPECT_EQ(Bits(max), 0u);
    }
}

TEST(RowKernelsMinMax, LastValueUnusableWithGuardCopies)
{
    // The guard holds copies of an unusable last value: they are repaired too
    // and do not disturb the extremes.
    std::vector<TMinMaxKernel> kernels = BlockMinMaxKernels(false);
    for (TMinMaxKernel kernel : BlockMinMaxKernels(true))
        kernels.push_back(kernel);
    for (TMinMaxKernel kernel : kernels) {
        // The extremes lie on both sides of zero, so the zeros that replace infinity in the run
        // and in its guard cannot become the minimum or the maximum.
        TGuardedRun run({-4.0f, 7.0f, kInf});
        run.FillGuardWithLast();
        float min = 0, max = 0;
        kernel(run.Data(), 3, min, max);
        EXPECT_EQ(min, -4.0f);
        EXPECT_EQ(max, 7.0f);
        EXPECT_EQ(Bits(run.Data()[2]), 0u);
        EXPECT_TRUE(run.CanariesIntact());
    }
}

TEST(RowKernelsMinMax, RoundedFormsRoundSmallValuesAndMeasureThemRounded)
{
    std::vector<TMinMaxKernel> kernels = BlockMinMaxKernels(true);
    kernels.push_back(RowMinMaxRoundedInt);
    for (TMinMaxKernel kernel : kernels) {
        TGuardedRun run({2.4f, 7.5f, kNaN, 3e9f, -0.4f, 6.5f, kTwo23 - 0.5f, 1e30f});
        run.FillGuardWithLast();
        float min = 0, max = 0;
        kernel(run.Data(), 8, min, max);
        // 7.5 and 6.5 are ties and go to the even 8 and 6, and 2^23 - 0.5 goes up to 2^23. 3e9 is
        // beyond rounding but usable, so it stays, while 1e30 is past 2^63 and becomes zero. -0.4
        // must give positive zero.
        const std::vector<uint32_t> expected = {Bits(2.0f), Bits(8.0f), 0u,           Bits(3e9f),
                                                0u,         Bits(6.0f), Bits(kTwo23), 0u};
        EXPECT_EQ(run.ValueBits(), expected);
        EXPECT_EQ(min, 0.0f);
        EXPECT_EQ(max, 3e9f);

        // Rounding comes before measuring: the extremes are -2 and 3, not -1.5 and 2.6.
        TGuardedRun small({2.6f, -1.5f});
        small.FillGuardWithLast();
        kernel(small.Data(), 2, min, max);
        EXPECT_EQ(min, -2.0f);
        EXPECT_EQ(max, 3.0f);
    }
}

TEST(RowKernelsMinMax, WholeRunsStayAndOnlyTheirRepairedValuesChange)
{
    // Blocks with nothing to repair or round are skipped by the AVX2 forms'
    // stores: the one repaired value among whole ones must still be written,
    // in a first, a middle and the last block.
    for (const bool rounded : {false, true}) {
        for (TMinMaxKernel kernel : BlockMinMaxKernels(rounded)) {
            // The three places are the first value, one inside the run, and the last. As 37 = 4 *
            // 8 + 5, index 36 falls in a remainder when eight floats are taken at a time.
            for (const int32_t bad : {0, 21, 36}) {
                std::vector<float> values(37);
                // The values are whole numbers from -20 to 20, so both the rounding and the plain
                // kernels leave them unchanged and one expected list serves both.
                for (int32_t i = 0; i < 37; ++i)
                    values[i] = static_cast<float>(i * 97 % 41) - 20.0f;
                std::vector<uint32_t> expected;
                for (float v : values)
                    expected.push_back(Bits(v + 0.0f));
                values[bad] = kNaN;
                expected[bad] = 0u;
                TGuardedRun run(values, bad % 4);
                run.FillGuardWithLast();
                float min = 0, max = 0;
                kernel(run.Data(), 37, min, max);
                SCOPED_TRACE(testing::Message() << "rounded " << rounded << " bad " << bad);
                EXPECT_EQ(run.ValueBits(), expected);
                // Starting from zero is right because the repaired value puts a zero in the run.
                float lo = 0.0f, hi = 0.0f;
                for (uint32_t bits : expected) {
                    lo = std::min(lo, FromBits(bits));
                    hi = std::max(hi, FromBits(bits));
                }
                EXPECT_EQ(min, lo);
                EXPECT_EQ(max, hi);
                EXPECT_TRUE(run.CanariesIntact());
            }
        }
    }
}

// ---- Rounding

TEST(RowKernelsRound, HalvesToEvenAndLargeValuesStay)
{
    struct Case
    {
        float v;
        float expected;
    };
    // Ties go to the even neighbour: 2^23 - 0.5 lies between 2^23 - 1 and 2^23 and goes up, while
    // 2^23 - 1.5 goes down to 2^23 - 2. Negative values that round to zero give positive zero, and
    // infinities stay.
    const Case cases[] = {
        {2.5f, 2.0f},
        {3.5f, 4.0f},
        {-2.5f, -2.0f},
        {-1.5f, -2.0f},
        {0.5f, 0.0f},
        {-0.5f, 0.0f},
        {-0.4f, 0.0f},
        {1.7f, 2.0f},
        {kTwo23 - 0.5f, kTwo23},
        {kTwo23 - 1.5f, kTwo23 - 2.0f},
        {kTwo23, kTwo23},
        {3e9f, 3e9f},
        {1e30f, 1e30f},
        {-1e30f, -1e30f},
        {kInf, kInf},
        {-kInf, -kInf},
        {kDenormal, 0.0f},
    };
    for (auto kernel : {RowRound, RowRoundVec}) {
        for (const Case& c : cases) {
            TGuardedRun run({c.v});
            run.FillGuardWithLast();
            kernel(run.Data(), 1);
            EXPECT_EQ(Bits(run.Data()[0]), Bits(c.expected)) << c.v;
        }
        // A NaN comes through with its sign and payload, since this kernel only rounds.
        TGuardedRun nan({FromBits(0xFFC12345u)});
        nan.FillGuardWithLast();
        kernel(nan.Data(), 1);
        EXPECT_EQ(Bits(nan.Data()[0]), 0xFFC12345u);
    }
}

TEST(RowKernelsRound, ValueAfterALargeOneIsStillRounded)
{
    for (auto kernel : {RowRound, RowRoundFast}) {
        // The large middle value needs no rounding, but it must not keep its neighbours in the
        // same block from being rounded.
        TGuardedRun run({2.5f, 1e30f, 3.5f});
        run.FillGuardWithLast();
        kernel(run.Data(), 3);
        EXPECT_EQ(run.Data()[0], 2.0f);
        EXPECT_EQ(run.Data()[1], 1e30f);
        EXPECT_EQ(run.Data()[2], 4.0f);
    }
}

// ---- Histogram

using THistogramKernel = void (*)(const float*, uint32_t*, int32_t, float, float, float);

// RowHistogramVec takes its bounds in a TRowHistogramParams and so does not fit THistogramKernel;
// the property test above compares it with RowHistogram.
TEST(RowKernelsHistogram, ClampsIntoEndBinsAndRoundsHalvesToEven)
{
    for (THistogramKernel kernel : {RowHistogram, RowHistogramPacked}) {
        // Lo 0, Hi 10, Scale 1: eleven bins, one per whole number.
        const std::vector<float> v = {-5.0f, 0.4f, 10.0f, 20.0f, kNaN, 2.5f, 3.5f, -kInf, kInf, 7.0f};
        std::vector<uint32_t> bins(11, 0);
        kernel(v.data(), bins.data(), static_cast<int32_t>(v.size()), 1.0f, 0.0f, 10.0f);
        // Bin 0 receives -5, 0.4, NaN and minus infinity; bin 10 receives 10, 20 and infinity. The
        // ties 2.5 and 3.5 go to bins 2 and 4, and 7 to its own bin, ten values in all.
        const std::vector<uint32_t> expected = {4, 0, 1, 0, 1, 0, 0, 1, 0, 0, 3};
        EXPECT_EQ(bins, expected);
    }
}

TEST(RowKernelsHistogram, CountsAccumulate)
{
    std::vector<float> v;
    for (int i = 0; i < 1000; ++i)
        v.push_back(static_cast<float>(i % 100)); // ten of each value 0..99
    const int32_t n = static_cast<int32_t>(v.size());
    for (THistogramKernel kernel : {RowHistogram, RowHistogramPacked}) {
        // Scale 0.5 folds about two values into a bin; ties to even decide the
        // odd ones. The kernels add to the counts already there.
        std::vector<uint32_t> bins(51, 7);
        kernel(v.data(), bins.data(), n, 0.5f, 0.0f, 99.0f);
        kernel(v.data(), bins.data(), n, 0.5f, 0.0f, 99.0f);
        uint64_t total = 0;
        for (uint32_t c : bins)
            total += c;
        // The 51 starting counts of 7 make 357, and two passes over 1000 values bring the total to
        // 2357.
        EXPECT_EQ(total, 51u * 7u + 2u * 1000u);
        // 0 and 1 (0.5) go to bin 0; 2 to bin 1; 3 (1.5), 4 and 5 (2.5) to bin 2.
        EXPECT_EQ(bins[0], 7u + 2u * 20u);
        EXPECT_EQ(bins[1], 7u + 2u * 10u);
        EXPECT_EQ(bins[2], 7u + 2u * 30u);
    }
}

} // namespace
} // namespace ov
