#include "imagefiles/FitsPlaneReader.h"

#include "base/image/TBWImage.h"
#include "core/imagefiles/FitsTestSupport.h"
#include "vcl/EOrvetica.h"

#include <gtest/gtest.h>

#include <fcntl.h>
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
