#include "imagefiles/FitsPlaneReader.h"

#include "base/ParallelFor.h"
#include "base/image/TBWImage.h"
#include "imagefiles/BinaryReads.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace ov {

namespace {

// Samples per work item: the item's bytes stay in the thread's cache between
// the read and the conversion.
constexpr int64_t kRunSamples = 65536;

// Exactly Bytes from Offset; false when the file ends first or fails.
bool ReadFully(int fd, uint8_t* buffer, int64_t bytes, int64_t offset)
{
    while (bytes > 0) {
        const ssize_t got = pread(fd, buffer, static_cast<size_t>(bytes), offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        buffer += got;
        bytes -= got;
        offset += got;
    }
    return true;
}

} // namespace

void FitsReadPlaneAt(int fd, int64_t offset, TBWImage& plane, int32_t sampleType, bool bigEndian,
                     const TSampleScale& scale)
{
    const int32_t sampleBytes = SampleTypeBytes(sampleType);
    if (sampleBytes == 0 || plane.Data == nullptr || plane.Count <= 0) return;
    const int64_t count = plane.Count;
    const int64_t items = (count + kRunSamples - 1) / kRunSamples;
    float* const pixels = plane.Data;
    std::atomic<bool> failed{false};
    auto readRuns = [&](auto nextItem) {
        const auto buffer = std::make_unique<uint8_t[]>(static_cast<size_t>(kRunSamples * sampleBytes));
        for (int64_t item = nextItem(); item < items && !failed.load(std::memory_order_relaxed);
             item = nextItem()) {
            const int64_t first = item * kRunSamples;
            const int64_t n = std::min(kRunSamples, count - first);
            if (!ReadFully(fd, buffer.get(), n * sampleBytes, offset + first * sampleBytes)) {
                failed.store(true, std::memory_order_relaxed);
                return;
            }
            DecodeSamples(buffer.get(), pixels + first, n, sampleType, bigEndian, scale);
        }
    };

    const int32_t threads = plane.IsLargeForThreads() && items > 1
                                ? static_cast<int32_t>(std::min<int64_t>(ThreadCount(), items))
                                : 1;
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

void FitsReadPlaneFile(std::FILE* file, TBWImage& plane, int32_t sampleType, bool bigEndian)
{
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
        FitsReadPlaneAt(fd, start, plane, sampleType, bigEndian, TSampleScale{});
        if (fseeko(file, start + bytes, SEEK_SET) != 0) ThrowFileReadError();
        return;
    }

    // A stream without a file of its own is read in order.
    const auto buffer = std::make_unique<uint8_t[]>(static_cast<size_t>(kRunSamples * sampleBytes));
    for (int64_t first = 0; first < plane.Count; first += kRunSamples) {
        const int64_t n = std::min<int64_t>(kRunSamples, plane.Count - first);
        if (std::fread(buffer.get(), static_cast<size_t>(sampleBytes), static_cast<size_t>(n), file) !=
            static_cast<size_t>(n))
            ThrowFileReadError();
        DecodeSamples(buffer.get(), plane.Data + first, n, sampleType, bigEndian, TSampleScale{});
    }
}

} // namespace ov
