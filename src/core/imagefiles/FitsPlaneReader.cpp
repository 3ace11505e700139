#include "imagefiles/FitsPlaneReader.h"

#include "base/ParallelFor.h"
#include "base/image/RowKernels.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "imagefiles/BinaryReads.h"
#include "platform/FileServices.h"
#include "platform/Processor.h"
#include "vcl/EOrvetica.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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
    // False when a value stored is one the planes cannot hold (DecodeSamples).
    bool Decode(const uint8_t* samples, int64_t first, int64_t n, int32_t sampleType, bool bigEndian,
                const TSampleScale& scale, int32_t sampleBytes) const
    {
        if (!TopRowFirst)
            return DecodeSamples(samples, Plane.Data + first, n, sampleType, bigEndian, scale, Stores());
        bool fits = true;
        const int64_t w = Plane.Width;
        for (int64_t i = 0; i < n; i += w) {
            const auto fileRow = static_cast<int32_t>((first + i) / w);
            fits = DecodeSamples(samples + i * sampleBytes, Plane.PixelPtr(0, Plane.Height - 1 - fileRow), w,
                                 sampleType, bigEndian, scale, Stores()) &&
                   fits;
        }
        return fits;
    }
};

// The extremes of the plane's runs as they are decoded, taken by the kernel
// TBWImage::GetMinMax uses (repairing unusable values the same way), while
// the run is still in the cache: the plane needs no second pass of its own.
class TRunExtremes
{
public:
    TRunExtremes(TBWImage& plane, int64_t items) : plane_(plane), parts_(static_cast<size_t>(items))
    {
        if (vector_) kernel_ = platform::CPUHasAVX2() ? RowMinMaxAvx2 : RowMinMaxVec;
    }

    // Run Item of N samples from sample First; the last run's blocks read
    // into the guard, which holds the last value then, as in GetMinMax.
    void Take(int64_t item, int64_t first, int64_t n)
    {
        if (first + n == plane_.Count) plane_.FillGuardWithLast();
        TBWImage::TMinMax& part = parts_[static_cast<size_t>(item)];
        kernel_(plane_.Data + first, static_cast<int32_t>(n), part.Min, part.Max);
    }

    TBWImage::TMinMax Range() const
    {
        TBWImage::TMinMax m{1e25f, -1e25f};
        for (const TBWImage::TMinMax& part : parts_) {
            m.Min = std::min(m.Min, part.Min);
            m.Max = std::max(m.Max, part.Max);
        }
        return m;
    }

private:
    using TKernel = void (*)(float* a, int32_t n, float& min, float& max);

    TBWImage& plane_;
    std::vector<TBWImage::TMinMax> parts_;
    const bool vector_ = platform::UseSSE();
    TKernel kernel_ = RowMinMax;
};

// Reads the plane; false when a run holds a value the planes cannot hold
// and Judge is set (the runs still to come are then left unread).
bool ReadPlaneAt(int fd, int64_t offset, const TRunTarget& target, int32_t sampleType, bool bigEndian,
                 const TSampleScale& scale, TBWImage::TMinMax* range, bool judge)
{
    TBWImage& plane = target.Plane;
    const int32_t sampleBytes = SampleTypeBytes(sampleType);
    if (sampleBytes == 0 || plane.Data == nullptr || plane.Count <= 0) return true;
    const int64_t count = plane.Count;
    const int64_t runSamples = target.RunSamples();
    const int64_t items = (count + runSamples - 1) / runSamples;
    std::atomic<bool> failed{false};
    std::atomic<bool> outOfRange{false};
    std::optional<TRunExtremes> extremes;
    if (range != nullptr) extremes.emplace(plane, items);
    auto readRuns = [&](auto nextItem) {
        const auto buffer = std::make_unique<uint8_t[]>(static_cast<size_t>(runSamples * sampleBytes));
        for (int64_t item = nextItem(); item < items && !failed.load(std::memory_order_relaxed) &&
                                        !outOfRange.load(std::memory_order_relaxed);
             item = nextItem()) {
            const int64_t first = item * runSamples;
            const int64_t n = std::min(runSamples, count - first);
            if (platform::ReadAt(fd, buffer.get(), n * sampleBytes, offset + first * sampleBytes) !=
                n * sampleBytes) {
                failed.store(true, std::memory_order_relaxed);
                return;
            }
            // Judged before the range pass, which would repair such values.
            if (!target.Decode(buffer.get(), first, n, sampleType, bigEndian, scale, sampleBytes) && judge) {
                outOfRange.store(true, std::memory_order_relaxed);
                return;
            }
            if (extremes) extremes->Take(item, first, n);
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
    if (outOfRange) return false;
    if (extremes) *range = extremes->Range();
    return true;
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
        ReadPlaneAt(fd, start, target, sampleType, bigEndian, TSampleScale{}, nullptr, false);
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

bool FitsReadPlaneAt(int fd, int64_t offset, TBWImage& plane, int32_t sampleType, bool bigEndian,
                     const TSampleScale& scale, TBWImage::TMinMax* range)
{
    return ReadPlaneAt(fd, offset, TRunTarget{plane, false}, sampleType, bigEndian, scale, range, true);
}

std::unique_ptr<TBWImage> NewReaderPlane(TAImage& image, int32_t width, int32_t height)
{
    auto plane = std::make_unique<TBWImage>();
    plane->SetSize(width, height);
    if (plane->IsAllocated()) return plane;
    image.OutOfMemory = true;
    throw EOrvetica("Out of memory");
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
