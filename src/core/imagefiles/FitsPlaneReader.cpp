#include "imagefiles/FitsPlaneReader.h"

#include "base/ParallelFor.h"
#include "base/image/TBWImage.h"
#include "imagefiles/BinaryReads.h"
#include "platform/FileServices.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace ov {

namespace {

// Samples per work item: the item's bytes stay in the thread's cache between
// the read and the conversion.
constexpr int64_t kRunSamples = 65536;
// Work items per participant at least: a thread started for fewer costs more
// than it saves, most of all on a busy machine.
constexpr int64_t kRunsPerThread = 32;

// Where the samples of a run go: the plane's storage in order, or, for a
// picture stored top row first, each file row into the plane's row from the
// top (runs are then whole rows).
struct TRunTarget
{
    TBWImage& Plane;
    bool TopRowFirst;

    TSampleStores Stores() const { return StoresForTarget(Plane.Count); }

    int64_t RunSamples() const
    {
        return TopRowFirst ? std::max<int64_t>(1, kRunSamples / Plane.Width) * Plane.Width : kRunSamples;
    }
    void Decode(const uint8_t* samples, int64_t first, int64_t n, int32_t sampleType, bool bigEndian,
                const TSampleScale& scale, int32_t sampleBytes) const
    {
        if (!TopRowFirst) {
            DecodeSamples(samples, Plane.Data + first, n, sampleType, bigEndian, scale, Stores());
            return;
        }
        const int64_t w = Plane.Width;
        for (int64_t i = 0; i < n; i += w) {
            const auto fileRow = static_cast<int32_t>((first + i) / w);
            DecodeSamples(samples + i * sampleBytes, Plane.PixelPtr(0, Plane.Height - 1 - fileRow), w,
                          sampleType, bigEndian, scale, Stores());
        }
    }
};

void ReadPlaneAt(int fd, int64_t offset, const TRunTarget& target, int32_t sampleType, bool bigEndian,
                 const TSampleScale& scale)
{
    TBWImage& plane = target.Plane;
    const int32_t sampleBytes = SampleTypeBytes(sampleType);
    if (sampleBytes == 0 || plane.Data == nullptr || plane.Count <= 0) return;
    const int64_t count = plane.Count;
    const int64_t runSamples = target.RunSamples();
    const int64_t items = (count + runSamples - 1) / runSamples;
    std::atomic<bool> failed{false};
    auto readRuns = [&](auto nextItem) {
        const auto buffer = std::make_unique<uint8_t[]>(static_cast<size_t>(runSamples * sampleBytes));
        for (int64_t item = nextItem(); item < items && !failed.load(std::memory_order_relaxed);
             item = nextItem()) {
            const int64_t first = item * runSamples;
            const int64_t n = std::min(runSamples, count - first);
            if (platform::ReadAt(fd, buffer.get(), n * sampleBytes, offset + first * sampleBytes) !=
                n * sampleBytes) {
                failed.store(true, std::memory_order_relaxed);
                return;
            }
            target.Decode(buffer.get(), first, n, sampleType, bigEndian, scale, sampleBytes);
        }
    };

    const auto threads = static_cast<int32_t>(std::min<int64_t>(ThreadCount(), items / kRunsPerThread));
    if (threads < 2) {
        int64_t next = 0;
        readRuns([&next] { return next++; });
    } else {
        TSyncCounter counter(threads);
        TSyncCounter::ParCall(counter,
                              [&] { readRuns([&counter] { return int64_t{counter.NextIndex()}; }); });
    }
    if (failed) ThrowFileReadError();
}

void ReadPlaneFile(std::FILE* file, const TRunTarget& target, int32_t sampleType, bool bigEndian)
{
    TBWImage& plane = target.Plane;
    const int32_t sampleBytes = SampleTypeBytes(sampleType);
    if (sampleBytes == 0 || plane.Data == nullptr || plane.Count <= 0) return;
    const int64_t bytes = static_cast<int64_t>(plane.Count) * sampleBytes;

    const int fd = fileno(file);
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // The stream's position counts what it has buffered; the plane is
        // read past the buffer, which the final seek then drops.
        const off_t start = ftello(file);
        if (start < 0) ThrowFileReadError();
        ReadPlaneAt(fd, start, target, sampleType, bigEndian, TSampleScale{});
        if (fseeko(file, start + bytes, SEEK_SET) != 0) ThrowFileReadError();
        return;
    }

    // A stream without a file of its own is read in order.
    const int64_t runSamples = target.RunSamples();
    const auto buffer = std::make_unique<uint8_t[]>(static_cast<size_t>(runSamples * sampleBytes));
    for (int64_t first = 0; first < plane.Count; first += runSamples) {
        const int64_t n = std::min<int64_t>(runSamples, plane.Count - first);
        if (std::fread(buffer.get(), static_cast<size_t>(sampleBytes), static_cast<size_t>(n), file) !=
            static_cast<size_t>(n))
            ThrowFileReadError();
        target.Decode(buffer.get(), first, n, sampleType, bigEndian, TSampleScale{}, sampleBytes);
    }
}

} // namespace

void FitsReadPlaneAt(int fd, int64_t offset, TBWImage& plane, int32_t sampleType, bool bigEndian,
                     const TSampleScale& scale)
{
    ReadPlaneAt(fd, offset, TRunTarget{plane, false}, sampleType, bigEndian, scale);
}

void FitsReadPlaneFile(std::FILE* file, TBWImage& plane, int32_t sampleType, bool bigEndian)
{
    ReadPlaneFile(file, TRunTarget{plane, false}, sampleType, bigEndian);
}

void FitsReadPlaneTopDown(std::FILE* file, TBWImage& plane, int32_t sampleType, bool bigEndian)
{
    ReadPlaneFile(file, TRunTarget{plane, true}, sampleType, bigEndian);
}

} // namespace ov
