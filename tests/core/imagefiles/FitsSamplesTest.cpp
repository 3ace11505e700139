#include "imagefiles/FitsSamples.h"

#include "base/image/TBWImage.h"
#include "core/imagefiles/FitsTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

namespace ov {
namespace {

using namespace fitstest;

Floats Decode(const std::string& bytes, int32_t type, bool bigEndian, TSampleScale scale = {})
{
    const int64_t n = static_cast<int64_t>(bytes.size()) / SampleTypeBytes(type);
    Floats out(static_cast<size_t>(n), -99.0f);
    DecodeSamples(reinterpret_cast<const uint8_t*>(bytes.data()), out.data(), n, type, bigEndian, scale);
    return out;
}

// Little-endian bytes: the big-endian ones reversed sample by sample.
std::string Reversed(const std::string& big, size_t sampleBytes)
{
    std::string little = big;
    for (size_t i = 0; i < little.size(); i += sampleBytes)
        std::reverse(little.begin() + static_cast<ptrdiff_t>(i),
                     little.begin() + static_cast<ptrdiff_t>(i + sampleBytes));
    return little;
}

TEST(FitsSamples, EveryTypeInBothByteOrders)
{
    struct Case
    {
        int32_t type;
        std::string big;
        Floats expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {kSampleUInt8, BigEndian<uint8_t>({0, 1, 200, 255}), {0, 1, 200, 255}},
        {kSampleInt16, BigEndian<int16_t>({-32768, -1, 0, 32767}), {-32768, -1, 0, 32767}},
        {kSampleUInt16, BigEndian<uint16_t>({0, 1, 40000, 65535}), {0, 1, 40000, 65535}},
        {kSampleInt32,
         BigEndian<int32_t>({-2147483648.0, -7, 16777217, 2147483647}),
         {-2147483648.0f, -7, 16777216, 2147483648.0f}},
        {kSampleUInt32, BigEndian<uint32_t>({0, 4294967295.0}), {0, 4294967296.0f}},
        {kSampleFloat32, BigEndian<float>({1.5, -0.25, 1e-40, nan}), {1.5f, -0.25f, 1e-40f, NAN}},
        {kSampleInt64, BigEndian<int64_t>({-5, 9007199254740993.0}), {-5, 9007199254740992.0f}},
        {kSampleFloat64, BigEndian<double>({0.1, -1e300, 3.0}), {0.1f, -INFINITY, 3.0f}},
    };
    for (const Case& c : cases) {
        // Lengths around the block size exercise the whole blocks and the rest.
        for (const int repeat : {1, 5, 9}) {
            std::string big;
            Floats expected;
            for (int r = 0; r < repeat; ++r) {
                big += c.big;
                expected.insert(expected.end(), c.expected.begin(), c.expected.end());
            }
            const size_t bytes = static_cast<size_t>(SampleTypeBytes(c.type));
            EXPECT_TRUE(SameBits(Decode(big, c.type, true), expected)) << c.type;
            EXPECT_TRUE(SameBits(Decode(Reversed(big, bytes), c.type, false), expected)) << c.type;
        }
    }
    EXPECT_EQ(SampleTypeBytes(8), 0);
}

// For samples a float holds exactly, applying the scale as the samples are
// decoded gives what MultiplyAdd gives afterwards. (Wider samples take the
// scale before they are rounded to float, as CFITSIO does: FitsReaderTest
// compares them with the library.)
TEST(FitsSamples, ScalingDuringTheReadEqualsMultiplyAddAfterIt)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(-32768, 32767);
    std::vector<double> samples(1000);
    for (double& s : samples)
        s = value(random);
    const std::string bytes = BigEndian<int16_t>(samples);
    for (const TSampleScale scale :
         {TSampleScale{1.0, 32768.0}, TSampleScale{0.045777764213996, 1500.0}, TSampleScale{3.0, 0.0},
          TSampleScale{1.0, 0.0}, TSampleScale{-0.1, 1e-3}, TSampleScale{1.0, 0.5},
          TSampleScale{1.0, -70000.0}, TSampleScale{1.0, 3e9}, TSampleScale{1.0, 16777217.0}}) {
        for (const int32_t type : {kSampleInt16, kSampleUInt16, kSampleUInt8, kSampleFloat32}) {
            const std::string typed = bytes.substr(0, bytes.size() / 4 * 4);
            const Floats raw = Decode(typed, type, true);
            TBWImage plane;
            plane.SetSize(static_cast<int32_t>(raw.size()), 1);
            std::copy(raw.begin(), raw.end(), plane.Data);
            plane.MultiplyAdd(scale.A, scale.B);
            EXPECT_TRUE(SameBits(Decode(typed, type, true, scale), PlaneValues(plane)))
                << scale.A << " " << scale.B;
        }
    }
}

// Signed samples with BSCALE 1 and BZERO half their unsigned range are the
// unsigned values, exactly, as the FITS rules store them: the stored value
// with its top bit turned. Adding 2^31 or 2^63 to the sample rounded to float
// would lose every small value.
TEST(FitsSamples, SignedSamplesOffsetByHalfTheirRangeAreTheUnsignedValues)
{
    const uint64_t big = (uint64_t{1} << 53) + 1;
    const std::vector<uint64_t> values = {0, 1, 40, 4095, 1000000, big, uint64_t{1} << 63, ~uint64_t{0}};
    Floats expected;
    for (const uint64_t v : values)
        expected.push_back(static_cast<float>(v));
    // Long enough for whole blocks and a rest.
    std::string many;
    Floats manyExpected;
    for (int r = 0; r < 5; ++r) {
        many += StoredUnsigned64(values);
        manyExpected.insert(manyExpected.end(), expected.begin(), expected.end());
    }
    const TSampleScale unsigned64{1.0, 9223372036854775808.0};
    EXPECT_TRUE(SameBits(Decode(StoredUnsigned64(values), kSampleInt64, true, unsigned64), expected));
    EXPECT_TRUE(SameBits(Decode(many, kSampleInt64, true, unsigned64), manyExpected));
    EXPECT_TRUE(SameBits(Decode(Reversed(many, 8), kSampleInt64, false, unsigned64), manyExpected));

    // 32 bits: 100 is stored as 100 - 2^31, which a float rounds to a
    // multiple of 128.
    const std::string stored32 =
        BigEndian<int32_t>({-2147483648.0, -2147483548.0, -2147483647.0, 2147483647.0});
    EXPECT_TRUE(SameBits(Decode(stored32, kSampleInt32, true, {1.0, 2147483648.0}),
                         Floats({0, 100, 1, 4294967296.0f})));
    // 16 bits, the one way and the other.
    const std::string stored16 = BigEndian<int16_t>({-32768, -32767, 7232, 32767});
    EXPECT_EQ(Decode(stored16, kSampleInt16, true, {1.0, 32768.0}), Floats({0, 1, 40000, 65535}));
}

// Big-endian samples of the type.
std::string SamplesOfType(int32_t type, const std::vector<double>& values)
{
    switch (type) {
    case kSampleInt16:
        return BigEndian<int16_t>(values);
    case kSampleInt32:
        return BigEndian<int32_t>(values);
    case kSampleInt64:
        return BigEndian<int64_t>(values);
    case kSampleFloat32:
        return BigEndian<float>(values);
    default:
        return BigEndian<double>(values);
    }
}

// The scale spoils a sample that it carries to 2^63 or beyond though the
// sample lies within as it stands. A sample out of range as it stands and NaN
// are the file's own. A product with BSCALE that underflows to 0 is stored as
// 0 and noted as such when the sample is a normal number; one that stays a
// number other than 0 is noted as kept; 0 and NaN are neither. Judged
// wherever the sample lies in a run of zeros.
TEST(FitsSamples, TheScaleSpoilsSamplesItCarriesOutOfRangeAndNotesThoseItTurnsIntoZero)
{
    const double below = std::bit_cast<float>(0x5EFFFFFFu);
    const double at = std::bit_cast<float>(0x5F000000u);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* what;
        int32_t type;
        double sample;
        TSampleScale scale;
        bool fits;
        bool zeroed;
        bool kept;
    };
    const Case cases[] = {
        {"a float just below 2^63", kSampleFloat32, below, {}, true, false, false},
        {"a float of 2^63", kSampleFloat32, at, {}, true, false, false},
        {"a float of 1e30", kSampleFloat32, 1e30, {}, true, false, false},
        {"an infinity", kSampleFloat32, -inf, {}, true, false, false},
        {"an infinity doubled", kSampleFloat32, inf, {2.0, 0.0}, true, false, true},
        {"NaN scaled", kSampleFloat32, nan, {2.0, 1.0}, true, false, false},
        {"a float just below 2^63 doubled", kSampleFloat32, below, {2.0, 0.0}, false, false, true},
        {"a float of 1e12 times 1e8", kSampleFloat32, 1e12, {1e8, 0.0}, false, false, true},
        {"a float of 1e-20 times 1e-30", kSampleFloat32, 1e-20, {1e-30, 0.0}, true, true, false},
        {"a float of 0 times 1e-30", kSampleFloat32, 0.0, {1e-30, 0.0}, true, false, false},
        {"a subnormal float times 1e-10", kSampleFloat32, 1e-40, {1e-10, 0.0}, true, false, false},
        {"16-bit plus 9.3e18", kSampleInt16, 1, {1.0, 9.3e18}, false, false, false},
        {"16-bit times 1e-300", kSampleInt16, -4, {1e-300, 0.0}, true, true, false},
        {"16-bit times 1e-300 plus 5", kSampleInt16, 1, {1e-300, 5.0}, true, true, false},
        {"16-bit times 4.9e-324", kSampleInt16, 1, {4.9e-324, 0.0}, true, true, false},
        {"32-bit times 1e-45, a subnormal float", kSampleInt32, 1, {1e-45, 0.0}, true, false, true},
        {"32-bit times 1e-46", kSampleInt32, 1, {1e-46, 0.0}, true, true, false},
        {"a 64-bit sample that rounds to 2^63", kSampleInt64, 9223372036854774784.0, {}, true, false, false},
        {"a 64-bit sample that rounds to 2^63, plus 1",
         kSampleInt64,
         9223372036854774784.0,
         {1.0, 1.0},
         true,
         false,
         false},
        {"64-bit 2^62 doubled", kSampleInt64, 4611686018427387904.0, {2.0, 0.0}, false, false, true},
        {"64-bit -1 as unsigned", kSampleInt64, -1, {1.0, 9223372036854775808.0}, false, false, false},
        {"a double of 1e300", kSampleFloat64, 1e300, {}, true, false, false},
        {"a double of 1e300 times 1e-290", kSampleFloat64, 1e300, {1e-290, 0.0}, true, false, true},
        {"a double of 1e-300 halved", kSampleFloat64, 1e-300, {0.5, 0.0}, true, false, false},
        {"a float of 1e30 halved", kSampleFloat32, 1e30, {0.5, 0.0}, true, false, true},
        {"a double of 1e15 plus 1e19", kSampleFloat64, 1e15, {1.0, 1e19}, false, false, false},
    };
    for (const Case& c : cases) {
        for (const int64_t n : {1, 15, 16, 17, 40}) {
            for (int64_t place = 0; place < n; ++place) {
                std::vector<double> values(static_cast<size_t>(n), 0.0);
                values[static_cast<size_t>(place)] = c.sample;
                const std::string bytes = SamplesOfType(c.type, values);
                Floats out(static_cast<size_t>(n));
                TScaleUnderflow underflow;
                TSampleScale scale = c.scale;
                scale.Underflow = &underflow;
                EXPECT_EQ(DecodeSamples(reinterpret_cast<const uint8_t*>(bytes.data()), out.data(), n, c.type,
                                        true, scale),
                          c.fits)
                    << c.what << " " << n << " " << place;
                EXPECT_EQ(underflow.Zeroed.load(), c.zeroed) << c.what << " " << n << " " << place;
                EXPECT_EQ(underflow.Kept.load(), c.kept) << c.what << " " << n << " " << place;
                if (c.zeroed) {
                    EXPECT_EQ(out[static_cast<size_t>(place)], static_cast<float>(c.scale.B))
                        << c.what << " " << n << " " << place;
                }
            }
        }
    }
}

// The vector paths (16 samples at a time, both byte orders, 8-bit samples
// with a whole offset) and the streamed stores, which start at any float of
// the target, give what the samples one by one give, and judge the run and
// note its products as the samples one by one do (random bytes hold
// infinities, NaN and values past 2^63 as floats and doubles, and samples
// whose product with 1e-40 underflows beside others that keep a value).
TEST(FitsSamples, RunsOfAnyLengthAndPlaceDecodeAlike)
{
    std::mt19937 random(3);
    std::string bytes(8 * 80, '\0');
    for (char& b : bytes)
        b = static_cast<char>(random());
    for (const TSampleScale scale :
         {TSampleScale{}, TSampleScale{1.0, 32768.0}, TSampleScale{1.0, -3.0}, TSampleScale{2.0, 1.0},
          TSampleScale{1.0, 2147483648.0}, TSampleScale{1.0, 9223372036854775808.0}, TSampleScale{1e15, 0.0},
          TSampleScale{1e-300, 0.0}, TSampleScale{1e-40, 0.0}}) {
        for (int32_t type = kSampleUInt8; type <= kSampleFloat64; ++type) {
            const int32_t sampleBytes = SampleTypeBytes(type);
            for (const bool bigEndian : {true, false}) {
                for (int64_t n = 0; n <= 70; n += 7) {
                    Floats single(static_cast<size_t>(n));
                    bool singlesFit = true;
                    TScaleUnderflow singlesUnderflow;
                    TSampleScale singleScale = scale;
                    singleScale.Underflow = &singlesUnderflow;
                    for (int64_t i = 0; i < n; ++i)
                        singlesFit =
                            DecodeSamples(reinterpret_cast<const uint8_t*>(bytes.data()) + i * sampleBytes,
                                          single.data() + i, 1, type, bigEndian, singleScale) &&
                            singlesFit;
                    for (const TSampleStores stores : {TSampleStores::Cached, TSampleStores::Streamed}) {
                        for (const size_t offset : {0, 1, 3}) {
                            Floats out(static_cast<size_t>(n) + offset, -99.0f);
                            TScaleUnderflow underflow;
                            TSampleScale runScale = scale;
                            runScale.Underflow = &underflow;
                            const bool fits =
                                DecodeSamples(reinterpret_cast<const uint8_t*>(bytes.data()),
                                              out.data() + offset, n, type, bigEndian, runScale, stores);
                            EXPECT_TRUE(SameBits(
                                Floats(out.begin() + static_cast<ptrdiff_t>(offset), out.end()), single))
                                << type << " " << bigEndian << " " << n << " " << offset << " " << scale.B;
                            // The judgement made on the way is that of the samples one by one.
                            EXPECT_EQ(fits, singlesFit)
                                << type << " " << bigEndian << " " << n << " " << offset << " " << scale.B;
                            EXPECT_EQ(underflow.Zeroed.load(), singlesUnderflow.Zeroed.load())
                                << type << " " << bigEndian << " " << n << " " << offset << " " << scale.A;
                            EXPECT_EQ(underflow.Kept.load(), singlesUnderflow.Kept.load())
                                << type << " " << bigEndian << " " << n << " " << offset << " " << scale.A;
                        }
                    }
                }
            }
        }
    }
}

std::string Encode(const Floats& values, int32_t code, TSampleLayout layout)
{
    std::string out(values.size() * static_cast<size_t>(SaveCodeBytes(code)), '\x5a');
    EncodeSamples(values.data(), reinterpret_cast<uint8_t*>(out.data()), static_cast<int64_t>(values.size()),
                  code, layout);
    return out;
}

TEST(FitsSamples, EncodingRoundsHalvesToEvenAndClamps)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Floats values = {0.5f,           1.5f, 2.5f, -0.5f, -1.5f,    254.5f,   255.5f,   300.0f,
                           -3.0f,          nan,  inf,  -inf,  32767.5f, 40000.2f, 65535.7f, 2147483648.0f,
                           -2147483648.0f, 1e30f};
    struct Case
    {
        int32_t code;
        std::string file;
    };
    const Case cases[] = {
        {kSaveCode8,
         BigEndian<uint8_t>({0, 2, 2, 0, 0, 254, 255, 255, 0, 0, 255, 0, 255, 255, 255, 255, 0, 255})},
        {kSaveCode16, BigEndian<int16_t>({0, 2, 2, 0, -2, 254, 256, 300, -3, 0, 32767, -32768, 32767, 32767,
                                          32767, 32767, -32768, 32767})},
        {kSaveCode17, BigEndian<int16_t>({-32768, -32766, -32766, -32768, -32768, 254 - 32768, 256 - 32768,
                                          300 - 32768, -32768, -32768, 32767, -32768, 32768 - 32768,
                                          40000 - 32768, 32767, 32767, -32768, 32767})},
        {kSaveCode32, BigEndian<int32_t>({0, 2, 2, 0, -2, 254, 256, 300, -3, 0, 2147483647, -2147483648.0,
                                          32768, 40000, 65536, 2147483647, -2147483648.0, 2147483647})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Encode(values, c.code, TSampleLayout::FitsFile), c.file) << c.code;
        // The machine's order; code 17 then holds the unsigned values.
        std::string native = Reversed(c.file, static_cast<size_t>(SaveCodeBytes(c.code)));
        if (c.code == kSaveCode17)
            for (size_t i = 1; i < native.size(); i += 2)
                native[i] = static_cast<char>(native[i] ^ 0x80);
        EXPECT_EQ(Encode(values, c.code, TSampleLayout::Native), native) << c.code;
    }
    // Floats keep every bit.
    EXPECT_EQ(Encode(values, kSaveCodeFloat, TSampleLayout::FitsFile),
              BigEndian<float>(std::vector<double>(values.begin(), values.end())));
}

TEST(FitsSamples, RunsOfAnyLengthEncodeAlike)
{
    // The whole blocks go through vector code, the rest one by one: both
    // must give the same bytes for every length and value.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-70000.0f, 70000.0f);
    Floats values(77);
    for (float& v : values)
        v = std::nearbyint(value(random)) + (random() % 4) * 0.25f;
    values[3] = std::numeric_limits<float>::quiet_NaN();
    for (const int32_t code : {kSaveCode8, kSaveCode16, kSaveCode17, kSaveCode32, kSaveCodeFloat}) {
        for (const TSampleLayout layout : {TSampleLayout::FitsFile, TSampleLayout::Native}) {
            for (size_t n = 0; n <= values.size(); n += 7) {
                const Floats head(values.begin(), values.begin() + static_cast<ptrdiff_t>(n));
                std::string single;
                for (const float v : head)
                    single += Encode({v}, code, layout);
                EXPECT_EQ(Encode(head, code, layout), single) << code << " " << n;
            }
        }
    }
}

TEST(FitsSamples, SaveCodes)
{
    EXPECT_EQ(SaveCodeBitpix(kSaveCode8), 8);
    EXPECT_EQ(SaveCodeBitpix(kSaveCode16), 16);
    EXPECT_EQ(SaveCodeBitpix(kSaveCode17), 16);
    EXPECT_EQ(SaveCodeBitpix(kSaveCode32), 32);
    EXPECT_EQ(SaveCodeBitpix(kSaveCodeFloat), -32);
    EXPECT_EQ(SaveCodeBytes(kSaveCode17), 2);
    EXPECT_EQ(SaveCodeBytes(kSaveCodeFloat), 4);
    EXPECT_EQ(SaveCodeBytes(64), 0);
}

} // namespace
} // namespace ov
