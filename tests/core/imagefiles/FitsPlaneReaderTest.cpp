#include "imagefiles/FitsPlaneReader.h"

#include "base/image/TBWImage.h"
#include "core/imagefiles/FitsTestSupport.h"
#include "platform/Processor.h"
#include "vcl/EOrvetica.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace ov {
namespace {

using namespace fitstest;

// Samples 0, 1, 2, ... as big-endian 16-bit values.
std::string Ramp16(int n)
{
    std::vector<double> values(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        values[static_cast<size_t>(i)] = i % 60000 - 30000;
    return BigEndian<int16_t>(values);
}

Floats RampValues(int n)
{
    Floats values(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        values[static_cast<size_t>(i)] = static_cast<float>(i % 60000 - 30000);
    return values;
}

TEST(FitsPlaneReader, ReadsFromWhereTheStreamStandsAndLeavesItAfterThePlane)
{
    TTempFolder folder;
    const std::string bytes = "head" + Ramp16(12) + "tail";
    const std::string path = folder.Write("plane.raw", bytes);
    TFilePtr file(std::fopen(path.c_str(), "rb"));
    TMemoryFile memory(bytes);
    // A real file (read past the stream's buffer) and a stream in memory.
    for (std::FILE* f : {file.get(), memory.get()}) {
        char head[4];
        ASSERT_EQ(std::fread(head, 1, 4, f), 4u);
        TBWImage plane;
        plane.SetSize(4, 3);
        FitsReadPlaneFile(f, plane, kSampleInt16, true);
        EXPECT_EQ(PlaneValues(plane), RampValues(12));
        char tail[5] = {};
        EXPECT_EQ(std::fread(tail, 1, 4, f), 4u);
        EXPECT_STREQ(tail, "tail");
    }
}

TEST(FitsPlaneReader, AFileEndingEarlyRaises)
{
    TTempFolder folder;
    const std::string bytes = Ramp16(11);
    const std::string path = folder.Write("short.raw", bytes);
    TFilePtr file(std::fopen(path.c_str(), "rb"));
    TMemoryFile memory(bytes);
    for (std::FILE* f : {file.get(), memory.get()}) {
        TBWImage plane;
        plane.SetSize(4, 3);
        EXPECT_THROW(FitsReadPlaneFile(f, plane, kSampleInt16, true), EOrvetica);
    }
}

TEST(FitsPlaneReader, LargePlanesAreReadInParallelRunsAtAnOffset)
{
    // Enough pixels for many work items and the parallel-for, with a row
    // length that does not divide the runs.
    TTempFolder folder;
    const int width = 1001, height = 700;
    const std::string path = folder.Write("large.raw", std::string(2880, 'x') + Ramp16(width * height));
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    TBWImage plane;
    plane.SetSize(width, height);
    FitsReadPlaneAt(fd, 2880, plane, kSampleInt16, true, TSampleScale{2.0, 1.0});
    Floats expected = RampValues(width * height);
    for (float& v : expected)
        v = static_cast<float>(v * 2.0 + 1.0);
    EXPECT_EQ(PlaneValues(plane), expected);
    // One sample short of the plane.
    EXPECT_THROW(FitsReadPlaneAt(fd, 2882, plane, kSampleInt16, true, {}), EOrvetica);
    close(fd);
}

TEST(FitsPlaneReader, PicturesStoredTopRowFirstAreTurned)
{
    // A small plane from a file and from a stream in memory, and a large one
    // read in parallel runs of whole rows.
    TTempFolder folder;
    for (const auto& [width, height] : {std::pair{4, 3}, std::pair{1001, 700}}) {
        const std::string bytes = "head" + Ramp16(width * height);
        const std::string path = folder.Write("turned.raw", bytes);
        TFilePtr file(std::fopen(path.c_str(), "rb"));
        TMemoryFile memory(bytes);
        const Floats ramp = RampValues(width * height);
        Floats expected;
        for (int row = height - 1; row >= 0; --row)
            expected.insert(expected.end(), ramp.begin() + row * width, ramp.begin() + (row + 1) * width);
        for (std::FILE* f : {file.get(), memory.get()}) {
            ASSERT_EQ(std::fseek(f, 4, SEEK_SET), 0);
            TBWImage plane;
            plane.SetSize(width, height);
            FitsReadPlaneTopDown(f, plane, kSampleInt16, true);
            EXPECT_EQ(PlaneValues(plane), expected) << width;
            EXPECT_EQ(std::ftell(f), static_cast<long>(bytes.size()));
        }
    }
}

// N samples of a ramp with fractions and both signs, and where the type can
// hold them the values the range pass repairs or must not confuse: NaN,
// values just below 2^63, both zeros, a denormal; one of them last, so that
// the guard after the plane starts with it. (Values past 2^63 stop the read:
// ValuesThePlanesCannotHoldStopTheRead.)
std::vector<double> AwkwardValues(int n, bool floating)
{
    std::vector<double> values(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        values[static_cast<size_t>(i)] =
            static_cast<double>(static_cast<int64_t>(i) * 7919 % 20001) - 10000 + (floating ? 0.25 : 0.0);
    if (!floating) return values;
    const double specials[] = {std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::quiet_NaN(),
                               9.2e18,
                               -9.2e18,
                               -0.0,
                               0.0,
                               1e-42,
                               -9e18};
    for (size_t k = 0; k < std::size(specials); ++k)
        values[static_cast<size_t>((static_cast<int64_t>(n) * 3 * static_cast<int64_t>(k + 1) / 31) % n)] =
            specials[k];
    values.back() = specials[0];
    return values;
}

std::string SampleBytes(int32_t sampleType, const std::vector<double>& values)
{
    switch (sampleType) {
    case kSampleUInt8:
        return BigEndian<uint8_t>(values);
    case kSampleInt16:
        return BigEndian<int16_t>(values);
    case kSampleInt32:
        return BigEndian<int32_t>(values);
    case kSampleFloat32:
        return BigEndian<float>(values);
    default:
        return BigEndian<double>(values);
    }
}

TEST(FitsPlaneReader, TheRangeTakenWhileReadingIsThatOfTheSeparatePass)
{
    // Each plane is read with its range taken on the way, and again without,
    // followed by the separate pass the open dispatcher would make: the same
    // pixels (repaired), the same guard after them and the same extremes, in
    // vector code and without. The sizes: one pixel, widths below and past a
    // vector block, runs whose last is short, and a plane large enough for
    // the parallel-for.
    struct TCase
    {
        int32_t Width;
        int32_t Height;
        int32_t SampleType;
        TSampleScale Scale;
    };
    const TCase cases[] = {
        {1, 1, kSampleFloat32, {}},     {7, 3, kSampleFloat32, {}},
        {9, 1, kSampleInt16, {}},       {5, 5, kSampleFloat64, {}},
        {3, 3, kSampleUInt8, {}},       {13, 11, kSampleInt32, {0.5, 3.0}},
        {1001, 70, kSampleFloat32, {}}, {1001, 700, kSampleInt16, {2.0, 1.0}},
        {2049, 2049, kSampleInt16, {}}, {1003, 131, kSampleFloat64, {}},
    };
    TTempFolder folder;
    const bool permitSSE = platform::GetPermitSSE();
    for (const TCase& c : cases) {
        const int32_t n = c.Width * c.Height;
        const bool floating = c.SampleType == kSampleFloat32 || c.SampleType == kSampleFloat64;
        const std::string path =
            folder.Write("range.raw", "pad" + SampleBytes(c.SampleType, AwkwardValues(n, floating)));
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        for (const bool vector : {true, false}) {
            platform::SetPermitSSE(vector);
            TBWImage taken, separate;
            taken.SetSize(c.Width, c.Height);
            separate.SetSize(c.Width, c.Height);
            TBWImage::TMinMax range{-1.0f, -2.0f};
            FitsReadPlaneAt(fd, 3, taken, c.SampleType, true, c.Scale, &range);
            FitsReadPlaneAt(fd, 3, separate, c.SampleType, true, c.Scale);
            const TBWImage::TMinMax expected = separate.GetMinMax(platform::UseSSE());
            const std::string what = std::to_string(c.Width) + "x" + std::to_string(c.Height) + " type " +
                                     std::to_string(c.SampleType) + (vector ? " vector" : " plain");
            EXPECT_TRUE(SameBits(PlaneValues(taken), PlaneValues(separate))) << what;
            EXPECT_TRUE(SameBits(Floats(taken.Data + n, taken.Data + n + TBWImage::kGuardFloats),
                                 Floats(separate.Data + n, separate.Data + n + TBWImage::kGuardFloats)))
                << what;
            EXPECT_EQ(std::bit_cast<uint32_t>(range.Min), std::bit_cast<uint32_t>(expected.Min)) << what;
            EXPECT_EQ(std::bit_cast<uint32_t>(range.Max), std::bit_cast<uint32_t>(expected.Max)) << what;
            if (floating) {
                EXPECT_FALSE(std::isnan(taken.Data[n - 1])) << what;
            }
        }
        platform::SetPermitSSE(permitSSE);
        // A read that fails (one sample short) leaves the range as it was.
        TBWImage plane;
        plane.SetSize(c.Width, c.Height);
        TBWImage::TMinMax range{-1.0f, -2.0f};
        EXPECT_THROW(FitsReadPlaneAt(fd, 3 + SampleTypeBytes(c.SampleType), plane, c.SampleType, true,
                                     c.Scale, &range),
                     EOrvetica);
        EXPECT_EQ(range.Min, -1.0f);
        EXPECT_EQ(range.Max, -2.0f);
        close(fd);
    }
}

// A sample that the scale carries where the planes would turn it into 0
// (2^63 and beyond, the infinities) ends the read with false, wherever it
// lies in a plane read by one thread or by many; the range is left as it
// was. A sample that lies there as it stands is the file's own and does
// not, nor does NaN.
TEST(FitsPlaneReader, SamplesTheScaleSpoilsStopTheRead)
{
    struct TCase
    {
        int32_t SampleType;
        double Value;
        TSampleScale Scale;
        bool Read;
    };
    const TCase cases[] = {
        {kSampleFloat32, std::numeric_limits<double>::infinity(), {}, true},
        {kSampleFloat32, 1e30, {}, true},
        {kSampleFloat64, -3e19, {}, true},
        {kSampleInt16, 3, {1.0, 9.3e18}, false},
        {kSampleInt32, -40, {2.5e20, 0.5}, false},
        {kSampleFloat32, 1e12, {1e8, 0.0}, false},
        {kSampleFloat32, std::numeric_limits<double>::quiet_NaN(), {}, true},
        {kSampleFloat32, 1e12, {1e6, 0.0}, true},
        {kSampleInt16, 3, {1e18, 0.0}, true},
    };
    TTempFolder folder;
    for (const TCase& c : cases) {
        // One run; two runs; runs enough for the parallel-for (one place).
        for (const auto& [width, height] : {std::pair{5, 3}, std::pair{1001, 70}, std::pair{2049, 2049}}) {
            const int32_t n = width * height;
            const bool large = n > 1000000;
            if (large && c.SampleType != kSampleFloat32) continue;
            const std::string one = SampleBytes(c.SampleType, {1.0});
            const std::string odd = SampleBytes(c.SampleType, {c.Value});
            for (const int32_t place : {0, n / 2, n - 1}) {
                if (large && place != n / 2) continue;
                std::string bytes;
                bytes.reserve(one.size() * static_cast<size_t>(n));
                for (int32_t i = 0; i < n; ++i)
                    bytes += i == place ? odd : one;
                const std::string path = folder.Write("held.raw", bytes);
                const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
                ASSERT_GE(fd, 0);
                TBWImage plane;
                plane.SetSize(width, height);
                TBWImage::TMinMax range{-1.0f, -2.0f};
                EXPECT_EQ(FitsReadPlaneAt(fd, 0, plane, c.SampleType, true, c.Scale, &range), c.Read)
                    << c.SampleType << " " << c.Value << " " << n << " " << place;
                if (!c.Read) {
                    EXPECT_EQ(range.Min, -1.0f);
                    EXPECT_EQ(range.Max, -2.0f);
                }
                close(fd);
            }
        }
    }
}

// Samples whose product with BSCALE underflows are read as 0 and noted in
// the scale's Underflow, with those that keep a value, wherever they lie in
// a plane read by one thread or by many: the reader judges the whole image
// from the notes of all its runs.
TEST(FitsPlaneReader, SamplesTheScaleTurnsIntoZeroAreNotedFromEveryRun)
{
    // 1e-30 x 1e-20 underflows; 1 x 1e-20 does not.
    const TSampleScale scale{1e-20, 0.0};
    struct TCase
    {
        double Most;
        // The one sample elsewhere.
        double Odd;
        bool Zeroed;
        bool Kept;
    };
    const TCase cases[] = {
        {1e-30, 1.0, true, true},
        {1.0, 1e-30, true, true},
        {1e-30, 1e-30, true, false},
        {1.0, 1.0, false, true},
    };
    TTempFolder folder;
    for (const TCase& c : cases) {
        // One run; two runs; runs enough for the parallel-for.
        for (const auto& [width, height] : {std::pair{5, 3}, std::pair{1001, 70}, std::pair{2049, 2049}}) {
            const int32_t n = width * height;
            const std::string most = SampleBytes(kSampleFloat32, {c.Most});
            const std::string odd = SampleBytes(kSampleFloat32, {c.Odd});
            for (const int32_t place : {0, n / 2, n - 1}) {
                if (n > 1000000 && place != n / 2) continue;
                std::string bytes;
                bytes.reserve(most.size() * static_cast<size_t>(n));
                for (int32_t i = 0; i < n; ++i)
                    bytes += i == place ? odd : most;
                const std::string path = folder.Write("small.raw", bytes);
                const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
                ASSERT_GE(fd, 0);
                TBWImage plane;
                plane.SetSize(width, height);
                TScaleUnderflow underflow;
                TSampleScale noted = scale;
                noted.Underflow = &underflow;
                const std::string what =
                    std::to_string(c.Most) + " " + std::to_string(n) + " " + std::to_string(place);
                EXPECT_TRUE(FitsReadPlaneAt(fd, 0, plane, kSampleFloat32, true, noted)) << what;
                EXPECT_EQ(underflow.Zeroed.load(), c.Zeroed) << what;
                EXPECT_EQ(underflow.Kept.load(), c.Kept) << what;
                EXPECT_EQ(plane.Data[place], static_cast<float>(c.Odd * 1e-20)) << what;
                close(fd);
            }
        }
    }
}

TEST(FitsPlaneReader, AnUnknownTypeReadsNothing)
{
    TMemoryFile memory(Ramp16(12));
    TBWImage plane;
    plane.SetSize(4, 3);
    plane.Fill(7.0f);
    FitsReadPlaneFile(memory.get(), plane, 9, true);
    EXPECT_EQ(PlaneValues(plane), Floats(12, 7.0f));
    EXPECT_EQ(std::ftell(memory.get()), 0);
}

} // namespace
} // namespace ov
