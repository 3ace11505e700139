#include "preprocessing/TSigmaMan.h"

#include "base/ParallelFor.h"
#include "base/Rounding.h"
#include "base/image/TAImage.h"
#include "platform/FileServices.h"
#include "platform/Processor.h"
#include "platform/SystemMemory.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ov {

namespace {

// Spare bytes after every value buffer.
constexpr int64_t kSpareBytes = 16;

uint16_t ToWord(float v)
{
    if (!(v > 0.0f)) return 0; // negative values and NaN
    if (v >= 65535.0f) return 65535;
    return static_cast<uint16_t>(std::nearbyint(v));
}

// The largest value of any plane, so that no plane of a colour frame is cut
// to 16 bits because the main plane happens to fit.
float LargestValue(const TAImage& image)
{
    float largest = -1.0f;
    for (const TBWImage* plane : {image.Main.get(), image.Red.get(), image.Blue.get()}) {
        if (plane == nullptr || plane->Data == nullptr) continue;
        for (int32_t i = 0; i < plane->Count; ++i)
            largest = std::max(largest, plane->Data[i]);
    }
    return largest;
}

// The planes of an image in the order of a frame's values.
std::vector<const TBWImage*> PlanesOf(const TAImage& image)
{
    if (image.IsColor()) return {image.Main.get(), image.Red.get(), image.Blue.get()};
    return {image.Main.get()};
}

bool WriteAll(int fd, const uint8_t* data, int64_t size)
{
    while (size > 0) {
        const ssize_t put = write(fd, data, static_cast<size_t>(std::min<int64_t>(size, 1 << 30)));
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += put;
        size -= put;
    }
    return true;
}

bool ReadAll(int fd, uint8_t* data, int64_t size)
{
    while (size > 0) {
        const ssize_t got = read(fd, data, static_cast<size_t>(size));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        data += got;
        size -= got;
    }
    return true;
}

} // namespace

std::string PreprocTempFileName(int32_t i)
{
    char name[32];
    std::snprintf(name, sizeof name, "PreProc%.4d.tmp", i);
    return name;
}

int32_t PreprocMemoryBudgetColour()
{
    return platform::MemoryBudgetMB();
}

int32_t PreprocMemoryBudgetMono()
{
    return platform::MemoryBudgetMB();
}

TSigmaMan::TSigmaMan(int32_t budgetMB, std::string tempFolder)
    : budget_(static_cast<int64_t>(budgetMB) * 1000), tempFolder_(std::move(tempFolder))
{
}

TSigmaMan::~TSigmaMan()
{
    for (int32_t i = 0; i < count_; ++i) {
        TFrame& frame = frames_[static_cast<size_t>(i)];
        if (frame.Fd >= 0) close(frame.Fd);
        if (frame.HasFile) unlink(FileNameOf(i).c_str());
    }
    if (!folder_.empty()) rmdir(folder_.c_str());
}

std::string TSigmaMan::FileNameOf(int32_t i) const
{
    return folder_ + "/" + PreprocTempFileName(i);
}

int32_t TSigmaMan::AddImage(const TAImage& image, float weight)
{
    if (count_ >= kMaxFrames || image.Main == nullptr) return kNoResources;
    // Real values would lose their fractions as integers.
    const bool real = image.FloatData;
    const bool words = !real && LargestValue(image) < 65536.0f;
    const int64_t bytesPerValue = words ? 2 : 4;
    const std::vector<const TBWImage*> planes = PlanesOf(image);
    const int64_t planeValues = image.PixelCount();
    const int64_t values = planeValues * static_cast<int64_t>(planes.size());
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[values * bytesPerValue + kSpareBytes]);
    if (!buffer) return kNoResources;
    memoryUsed_ += values * bytesPerValue / 1000;

    const int32_t i = count_;
    TFrame& frame = frames_[static_cast<size_t>(i)];
    frame.State = real ? kStateMemoryReal : words ? kStateMemory16 : kStateMemory32;
    frame.Values = values;
    frame.Weight = weight;
    int64_t at = 0;
    for (const TBWImage* plane : planes) {
        const float* p = plane->Data;
        if (real) {
            std::memcpy(reinterpret_cast<float*>(buffer.get()) + at, p, static_cast<size_t>(planeValues) * 4);
        } else if (words) {
            auto* out = reinterpret_cast<uint16_t*>(buffer.get()) + at;
            for (int64_t k = 0; k < planeValues; ++k)
                out[k] = ToWord(p[k]);
        } else {
            auto* out = reinterpret_cast<int32_t*>(buffer.get()) + at;
            for (int64_t k = 0; k < planeValues; ++k)
                out[k] = RoundClamped(p[k]);
        }
        at += planeValues;
    }
    frame.Buffer = std::move(buffer);
    ++count_;

    if (memoryUsed_ <= budget_) return kAdded;
    if (!SpillToFile(i)) return kDiskProblem;
    const double freeGB = platform::DiskFreeGB(tempFolder_);
    if (freeGB >= 0.2 && freeGB <= 1.2) return kDiskProblem;
    return kAdded;
}

bool TSigmaMan::SpillToFile(int32_t i)
{
    if (folder_.empty()) {
        std::string pattern = tempFolder_;
        if (!pattern.empty() && pattern.back() != '/') pattern += '/';
        pattern += "OrveticaCombineXXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) return false;
        folder_ = pattern;
    }
    TFrame& frame = frames_[static_cast<size_t>(i)];
    const std::string name = FileNameOf(i);
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    frame.HasFile = true;
    const int64_t bytes = frame.Values * BytesPerValue(frame.State);
    const bool written = WriteAll(fd, frame.Buffer.get(), bytes);
    if (close(fd) != 0 || !written) {
        // The frame keeps its values in memory.
        unlink(name.c_str());
        frame.HasFile = false;
        return false;
    }
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[kBlockValues * 4 + kSpareBytes]);
    if (!block) return false;
    frame.Buffer = std::move(block);
    // Each memory state has its file state four above it.
    frame.State += kStateFile16 - kStateMemory16;
    return true;
}

bool TSigmaMan::ReadBlock(int64_t block)
{
    bool ok = true;
    for (int32_t i = 0; i < count_; ++i) {
        TFrame& frame = frames_[static_cast<size_t>(i)];
        if (!InFile(frame.State)) continue;
        if (block == 0) {
            if (frame.Fd >= 0) close(frame.Fd);
            frame.Fd = open(FileNameOf(i).c_str(), O_RDONLY | O_CLOEXEC);
            if (frame.Fd < 0) {
                frame.State = kStateFailed;
                ok = false;
                continue;
            }
        }
        const int64_t first = block * kBlockValues;
        const int64_t n = std::min<int64_t>(kBlockValues, frame.Values - first);
        if (n <= 0) continue;
        const int64_t bytesPerValue = BytesPerValue(frame.State);
        if (!ReadAll(frame.Fd, frame.Buffer.get(), n * bytesPerValue)) {
            frame.State = kStateFailed;
            ok = false;
        }
    }
    return ok;
}

namespace {

// A frame as the participants of a combine read it.
struct TLiveFrame
{
    const uint8_t* Data;
    int32_t State;
    bool InFile;
    float Weight;

    // The value at Index of the frame; spilled frames hold the block that
    // starts at First.
    int32_t IntAt(int64_t index, int64_t first) const
    {
        const int64_t at = InFile ? index - first : index;
        if (TSigmaMan::IsWordState(State)) return reinterpret_cast<const uint16_t*>(Data)[at];
        return reinterpret_cast<const int32_t*>(Data)[at];
    }
    float RealAt(int64_t index, int64_t first) const
    {
        if (!TSigmaMan::IsRealState(State)) return static_cast<float>(IntAt(index, first));
        return reinterpret_cast<const float*>(Data)[InFile ? index - first : index];
    }
};

// One participant's arrays for the values of a pixel, kept for the whole
// combine.
struct TCombineScratch
{
    std::vector<int32_t> Values = std::vector<int32_t>(TSigmaMan::kMaxFrames + 1);
    std::vector<float> Reals = std::vector<float>(TSigmaMan::kMaxFrames + 1);
    std::vector<float> Weights = std::vector<float>(TSigmaMan::kMaxFrames + 1);

    void Prepare(const std::vector<TLiveFrame>& live)
    {
        for (size_t k = 0; k < live.size(); ++k)
            Weights[k] = live[k].Weight;
    }
};

// Blocks are handed out to the participants in chunks of this many values:
// enough chunks for every processor, few enough to keep the hand-off rare.
constexpr int32_t kChunkValues = 2048;
constexpr int32_t kChunksPerBlock = TSigmaMan::kBlockValues / kChunkValues;
// The ticket of the last block: no chunk is left, the workers end.
constexpr uint64_t kNoMoreBlocks = ~uint64_t{0} >> 1;
// Spins between yields of a waiting participant; the reader may take a
// while to read a block of spilled frames.
constexpr int32_t kSpinsBeforeYield = 16;

void WaitPause(int32_t& spins)
{
    if (++spins < kSpinsBeforeYield) {
        platform::SpinPause();
    } else {
        std::this_thread::yield();
        spins = 0;
    }
}

} // namespace

int32_t TSigmaMan::Calculate(int32_t method, double kappa, TAImage& target)
{
    if (count_ == 0) return 0;
    const int64_t planeSize = target.PixelCount();
    std::vector<TBWImage*> planes = {target.Main.get()};
    if (target.IsColor()) planes = {target.Main.get(), target.Red.get(), target.Blue.get()};
    int64_t valuesPerFrame = planeSize * static_cast<int64_t>(planes.size());
    for (int32_t i = 0; i < count_; ++i)
        valuesPerFrame = std::min(valuesPerFrame, frames_[static_cast<size_t>(i)].Values);
    const int64_t blocks = (valuesPerFrame + kBlockValues - 1) / kBlockValues;

    // The frames that still give values, rebuilt by the reader before each
    // block is handed out.
    std::vector<TLiveFrame> live;
    const auto collectLive = [&] {
        live.clear();
        for (int32_t i = 0; i < count_; ++i) {
            const TFrame& frame = frames_[static_cast<size_t>(i)];
            if (frame.State != kStateFailed)
                live.push_back({frame.Buffer.get(), frame.State, InFile(frame.State), frame.Weight});
        }
    };
    // One real-valued frame makes the whole combine real-valued.
    bool real = false;
    for (int32_t i = 0; i < count_; ++i)
        real = real || IsRealState(frames_[static_cast<size_t>(i)].State);

    // Ticket = block << 32 | next chunk; published by the reader once the
    // block is read, taken chunk by chunk by every participant.
    std::atomic<uint64_t> ticket{kChunksPerBlock};
    std::atomic<int32_t> chunksDone{0};
    const std::thread::id readerThread = std::this_thread::get_id();

    const auto combineChunk = [&](int64_t block, int32_t chunk, TCombineScratch& scratch,
                                  TCombineCounters& counts) {
        const int64_t first = block * kBlockValues;
        const int64_t from = first + static_cast<int64_t>(chunk) * kChunkValues;
        const int64_t to = std::min(from + kChunkValues, valuesPerFrame);
        const auto n = static_cast<int32_t>(live.size());
        const double scale = method == kCombineSigmaMean && n > 0 ? 1.0 / n : 1.0;
        for (int64_t index = from; index < to; ++index) {
            double v = 0.0;
            if (real) {
                for (int32_t k = 0; k < n; ++k)
                    scratch.Reals[static_cast<size_t>(k)] = live[static_cast<size_t>(k)].RealAt(index, first);
                v = CombinePixelValues(scratch.Reals.data(), scratch.Weights.data(), n, method, kappa,
                                       counts);
            } else {
                for (int32_t k = 0; k < n; ++k)
                    scratch.Values[static_cast<size_t>(k)] = live[static_cast<size_t>(k)].IntAt(index, first);
                v = CombinePixelValues(scratch.Values.data(), scratch.Weights.data(), n, method, kappa,
                                       counts);
            }
            planes[static_cast<size_t>(index / planeSize)]->Data[index % planeSize] =
                static_cast<float>(v * scale);
        }
    };

    TSyncCounter participants(Workers > 0 ? Workers : std::max(1, ThreadCount()));
    TSyncCounter::ParCall(participants, [&] {
        const bool reader = std::this_thread::get_id() == readerThread;
        TCombineScratch scratch;
        TCombineCounters counts;
        int64_t block = -1;
        int32_t spins = 0;
        // Combines chunks while the block in hand has some; false once the
        // reader said there are no more blocks.
        const auto takeChunks = [&] {
            uint64_t t = ticket.load(std::memory_order_acquire);
            for (;;) {
                const auto b = static_cast<int64_t>(t >> 32);
                const auto chunk = static_cast<int32_t>(t & 0xFFFFFFFFu);
                if (t == kNoMoreBlocks) return false;
                if (chunk >= kChunksPerBlock) return true;
                if (!ticket.compare_exchange_weak(t, t + 1, std::memory_order_acq_rel,
                                                  std::memory_order_acquire))
                    continue;
                if (b != block) {
                    scratch.Prepare(live);
                    block = b;
                }
                combineChunk(b, chunk, scratch, counts);
                chunksDone.fetch_add(1, std::memory_order_release);
                t = ticket.load(std::memory_order_acquire);
            }
        };
        if (reader) {
            try {
                for (int64_t b = 0; b < blocks; ++b) {
                    if (b > 0)
                        while (chunksDone.load(std::memory_order_acquire) < kChunksPerBlock)
                            WaitPause(spins);
                    ReadBlock(b);
                    if (OnProgress && b % 16 == 15)
                        OnProgress(
                            static_cast<int32_t>((b * kBlockValues + 1) / (valuesPerFrame / 1000 + 1)));
                    collectLive();
                    chunksDone.store(0, std::memory_order_relaxed);
                    ticket.store(static_cast<uint64_t>(b) << 32, std::memory_order_release);
                    takeChunks();
                }
                while (chunksDone.load(std::memory_order_acquire) < kChunksPerBlock)
                    WaitPause(spins);
            } catch (...) {
                ticket.store(kNoMoreBlocks, std::memory_order_release);
                throw;
            }
            ticket.store(kNoMoreBlocks, std::memory_order_release);
        } else {
            while (takeChunks())
                WaitPause(spins);
        }
        counters_.Seen.fetch_add(counts.Seen.load(std::memory_order_relaxed), std::memory_order_relaxed);
        counters_.Rejected.fetch_add(counts.Rejected.load(std::memory_order_relaxed),
                                     std::memory_order_relaxed);
    });
    return 1;
}

} // namespace ov
