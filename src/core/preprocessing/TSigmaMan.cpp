#include "preprocessing/TSigmaMan.h"

#include "base/ParallelFor.h"
#include "base/image/TAImage.h"
#include "imagefiles/FitsSamples.h"
#include "platform/FileDescriptor.h"
#include "platform/FileLimits.h"
#include "platform/FileServices.h"
#include "platform/Processor.h"
#include "platform/SystemMemory.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <type_traits>
#include <unistd.h>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ov {

namespace {

// Spare bytes after every value buffer.
constexpr int64_t kSpareReadBytes = 16;

// The planes of an image in the order of a frame's values.
std::vector<const TBWImage*> PlanesOf(const TAImage& image)
{
    if (image.IsColor()) return {image.Main.get(), image.Red.get(), image.Blue.get()};
    return {image.Main.get()};
}

// Runs Proc(plane, first, end) over runs of 65536 values of the planes,
// on all processors once there are enough of them.
template <class F> void ForValueRuns(const std::vector<const TBWImage*>& planes, int64_t planeValues, F proc)
{
    constexpr int64_t kRun = 65536;
    constexpr int64_t kRunsForThreads = 16;
    const int64_t perPlane = (planeValues + kRun - 1) / kRun;
    const int64_t total = perPlane * static_cast<int64_t>(planes.size());
    TSyncCounter counter(total >= kRunsForThreads ? ThreadCount() : 1);
    TSyncCounter::ParCall(counter, [&] {
        for (int64_t r = counter.NextIndex(); r < total; r = counter.NextIndex()) {
            const int64_t first = (r % perPlane) * kRun;
            proc(static_cast<size_t>(r / perPlane), first, std::min(first + kRun, planeValues));
        }
    });
}

struct TRunRange
{
    float Min, Max;
    bool NaN;
};

// The smallest and the largest of Start and the N values at P, and whether
// any is NaN (which counts in neither).
TRunRange RunRange(const float* p, int64_t n, float start)
{
    int64_t i = 0;
    TRunRange r{start, start, false};
#if defined(__SSE2__)
    __m128 low = _mm_set1_ps(start);
    __m128 high = low;
    __m128 unordered = _mm_setzero_ps();
    for (; i + 4 <= n; i += 4) {
        const __m128 v = _mm_loadu_ps(p + i);
        low = _mm_min_ps(v, low);
        high = _mm_max_ps(v, high);
        unordered = _mm_or_ps(unordered, _mm_cmpunord_ps(v, v));
    }
    alignas(16) float four[4];
    _mm_store_ps(four, low);
    for (const float v : four)
        r.Min = std::min(r.Min, v);
    _mm_store_ps(four, high);
    for (const float v : four)
        r.Max = std::max(r.Max, v);
    r.NaN = _mm_movemask_ps(unordered) != 0;
#endif
    for (; i < n; ++i) {
        r.Min = std::min(r.Min, p[i]);
        r.Max = std::max(r.Max, p[i]);
        r.NaN = r.NaN || std::isnan(p[i]);
    }
    return r;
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

bool OutOfDescriptors(int error)
{
    return error == EMFILE || error == ENFILE;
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
    if (!folder_.empty()) {
        const std::string lock = folder_ + "/" + std::string(kSpillLockName);
        unlink(lock.c_str());
        rmdir(folder_.c_str());
    }
    // Released last: until the folder is gone no cleaner takes it for a
    // crashed run's leftover.
    if (lockFd_ >= 0) close(lockFd_);
}

std::string TSigmaMan::FileNameOf(int32_t i) const
{
    return folder_ + "/" + PreprocTempFileName(i);
}

TPlaneBlock TSigmaMan::StoreValues(const std::vector<const TBWImage*>& planes, int64_t planeValues,
                                   int32_t& state)
{
    const auto bufferOf = [&](int64_t bytesPerValue) {
        return TPlaneBlock(static_cast<size_t>(
            planeValues * static_cast<int64_t>(planes.size()) * bytesPerValue + kSpareReadBytes));
    };
    const auto copyReals = [&](uint8_t* data) {
        ForValueRuns(planes, planeValues, [&](size_t k, int64_t first, int64_t end) {
            std::memcpy(reinterpret_cast<float*>(data) + static_cast<int64_t>(k) * planeValues + first,
                        planes[k]->Data + first, static_cast<size_t>(end - first) * 4);
        });
    };
    // Fresh buffers are touched first by the threads that fill them.
    TPlaneBlock buffer = bufferOf(BytesPerValue(state));
    if (!buffer) return buffer;
    uint8_t* data = buffer.get();
    if (state == kStateMemoryReal) {
        copyReals(data);
        return buffer;
    }
    // Whole numbers go to 16 bits unless a value of any plane needs more:
    // the range is found on the way, while each run is in the cache.
    std::mutex lock;
    float smallest = 0.0f;
    float largest = -1.0f;
    bool undefined = false;
    ForValueRuns(planes, planeValues, [&](size_t k, int64_t first, int64_t end) {
        const float* p = planes[k]->Data + first;
        const TRunRange r = RunRange(p, end - first, 0.0f);
        EncodeSamples(p, data + 2 * (static_cast<int64_t>(k) * planeValues + first), end - first, kSaveCode17,
                      TSampleLayout::Native);
        std::lock_guard guard(lock);
        smallest = std::min(smallest, r.Min);
        largest = std::max(largest, r.Max);
        undefined = undefined || r.NaN;
    });
    if (smallest < 0.0f || undefined) {
        // A dark-subtracted frame: its values below 0 count in a median or
        // a clipped mean as much as any other, so it keeps them as reals.
        // An undefined pixel (NaN) stays undefined, so that it is left out
        // of its pixel's combine as in a real frame, never taken as 0.
        state = kStateMemoryReal;
        buffer = TPlaneBlock();
        buffer = bufferOf(4);
        if (buffer) copyReals(buffer.get());
        return buffer;
    }
    if (largest < 65536.0f) return buffer;

    state = kStateMemory32;
    buffer = TPlaneBlock();
    buffer = bufferOf(4);
    if (!buffer) return buffer;
    auto* out = reinterpret_cast<int32_t*>(buffer.get());
    ForValueRuns(planes, planeValues, [&](size_t k, int64_t first, int64_t end) {
        const float* p = planes[k]->Data;
        int32_t* o = out + static_cast<int64_t>(k) * planeValues;
        for (int64_t i = first; i < end; ++i)
            o[i] = RoundClamped(p[i]);
    });
    return buffer;
}

int32_t TSigmaMan::AddImage(const TAImage& image, float weight)
{
    if (count_ >= kMaxFrames || image.Main == nullptr) return kNoResources;
    const std::vector<const TBWImage*> planes = PlanesOf(image);
    const int64_t planeValues = image.PixelCount();
    // Real values would lose their fractions as integers.
    const bool real = image.FloatData;
    const int64_t values = planeValues * static_cast<int64_t>(planes.size());
    int32_t state = real ? kStateMemoryReal : kStateMemory16;
    TPlaneBlock buffer = StoreValues(planes, planeValues, state);
    if (!buffer) return kNoResources;
    memoryUsed_ += values * BytesPerValue(state) / 1000;

    const int32_t i = count_;
    TFrame& frame = frames_[static_cast<size_t>(i)];
    frame.State = state;
    frame.Values = values;
    frame.Weight = weight;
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
        pattern += std::string(kSpillFolderPrefix) + "XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) return false;
        folder_ = pattern;
        // Held while the engine lives, so that another instance cleaning the
        // temporary folder leaves these blocks alone.
        const std::string lock = folder_ + "/" + std::string(kSpillLockName);
        lockFd_ = open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (lockFd_ >= 0 && flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
            close(lockFd_);
            lockFd_ = -1;
        }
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
    TPlaneBlock block(kBlockValues * 4 + kSpareReadBytes);
    if (!block) return false;
    frame.Buffer = std::move(block);
    // Each memory state has its file state four above it.
    frame.State += kStateFile16 - kStateMemory16;
    return true;
}

void TSigmaMan::FailFrame(TFrame& frame)
{
    CloseBlockFile(frame);
    frame.State = kStateFailed;
    readFailed_ = true;
}

void TSigmaMan::CloseBlockFile(TFrame& frame)
{
    if (frame.Fd >= 0) close(frame.Fd);
    frame.Fd = -1;
}

void TSigmaMan::OpenBlockFiles()
{
    // Half of the descriptors still free stay open through the combine; the
    // rest of the program keeps the other half for its own files, and the
    // frames beyond open their file for each block.
    int64_t keep = platform::FreeFileDescriptors() / 2;
    for (int32_t i = 0; i < count_; ++i) {
        TFrame& frame = frames_[static_cast<size_t>(i)];
        CloseBlockFile(frame);
        if (!InFile(frame.State) || keep <= 0) continue;
        frame.Fd = open(FileNameOf(i).c_str(), O_RDONLY | O_CLOEXEC);
        if (frame.Fd >= 0) {
            --keep;
        } else if (OutOfDescriptors(errno)) {
            keep = 0;
        } else {
            FailFrame(frame);
        }
    }
}

bool TSigmaMan::ReadBlock(int64_t block)
{
    if (block == 0) OpenBlockFiles();
    bool ok = true;
    for (int32_t i = 0; i < count_; ++i) {
        TFrame& frame = frames_[static_cast<size_t>(i)];
        if (!InFile(frame.State)) continue;
        const int64_t first = block * kBlockValues;
        const int64_t n = std::min<int64_t>(kBlockValues, frame.Values - first);
        if (n <= 0) continue;
        const int64_t bytesPerValue = BytesPerValue(frame.State);
        platform::TFd opened(frame.Fd >= 0 ? -1 : open(FileNameOf(i).c_str(), O_RDONLY | O_CLOEXEC));
        const int fd = frame.Fd >= 0 ? frame.Fd : opened.Get();
        if (fd < 0 || platform::ReadAt(fd, frame.Buffer.get(), n * bytesPerValue, first * bytesPerValue) !=
                          n * bytesPerValue) {
            FailFrame(frame);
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
};

// A tile holds a chunk of values of every live frame, one row a frame, as
// CombinePixelRun takes them.
template <typename Out, typename In> void FillRow(const In* in, int32_t len, Out* row)
{
    int32_t i = 0;
    if constexpr (std::is_same_v<Out, In>) {
        std::memcpy(row, in, static_cast<size_t>(len) * sizeof(Out));
        return;
    }
#if defined(__SSE2__)
    if constexpr (std::is_same_v<In, uint16_t>) {
        const __m128i zero = _mm_setzero_si128();
        for (; i + 8 <= len; i += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            const __m128i lo = _mm_unpacklo_epi16(v, zero);
            const __m128i hi = _mm_unpackhi_epi16(v, zero);
            if constexpr (std::is_same_v<Out, float>) {
                _mm_storeu_ps(row + i, _mm_cvtepi32_ps(lo));
                _mm_storeu_ps(row + i + 4, _mm_cvtepi32_ps(hi));
            } else {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), lo);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i + 4), hi);
            }
        }
    } else if constexpr (std::is_same_v<In, int32_t> && std::is_same_v<Out, float>) {
        for (; i + 4 <= len; i += 4)
            _mm_storeu_ps(row + i,
                          _mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i))));
    }
#endif
    for (; i < len; ++i)
        row[i] = static_cast<Out>(in[i]);
}

// Count combined values times Scale into Target as floats.
void StoreScaled(const double* out, int32_t count, double scale, float* target)
{
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128d factor = _mm_set1_pd(scale);
    for (; i + 4 <= count; i += 4) {
        const __m128 lo = _mm_cvtpd_ps(_mm_mul_pd(_mm_loadu_pd(out + i), factor));
        const __m128 hi = _mm_cvtpd_ps(_mm_mul_pd(_mm_loadu_pd(out + i + 2), factor));
        _mm_storeu_ps(target + i, _mm_movelh_ps(lo, hi));
    }
#endif
    for (; i < count; ++i)
        target[i] = static_cast<float>(out[i] * scale);
}

// Values At .. At + Len - 1 of every live frame into the rows of Tile, Stride
// apart; spilled frames hold the block that starts at BlockStart.
template <typename Out>
void FillTile(const std::vector<TLiveFrame>& live, int64_t at, int64_t blockStart, int32_t len,
              int32_t stride, Out* tile)
{
    for (size_t k = 0; k < live.size(); ++k) {
        const TLiveFrame& f = live[k];
        const int64_t pos = TSigmaMan::InFile(f.State) ? at - blockStart : at;
        Out* row = tile + k * static_cast<size_t>(stride);
        if (TSigmaMan::IsWordState(f.State))
            FillRow(reinterpret_cast<const uint16_t*>(f.Data) + pos, len, row);
        else if (TSigmaMan::IsRealState(f.State))
            FillRow(reinterpret_cast<const float*>(f.Data) + pos, len, row);
        else
            FillRow(reinterpret_cast<const int32_t*>(f.Data) + pos, len, row);
    }
}

// Values a participant combines at a time: a power of two that divides a
// block, so that a tile of all frames stays near 256 KB.
int32_t ChunkLength(int32_t frames)
{
    int32_t len = 2048;
    while (len > 16 && static_cast<int64_t>(len) * frames > TSigmaMan::kBlockValues)
        len /= 2;
    return len;
}

// The ticket of the last block: no chunk is left, the workers end.
constexpr uint64_t kNoMoreBlocks = ~uint64_t{0} >> 1;
// Spins between yields of a waiting participant; the reader may take a
// while to read a block of spilled frames.
constexpr int32_t kSpinsBeforeYield = 16;
// Progress is reported before every sixteenth block.
constexpr int64_t kProgressBlocks = 16;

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
    readFailed_ = false;
    const int64_t planeSize = target.PixelCount();
    std::vector<TBWImage*> planes = {target.Main.get()};
    if (target.IsColor()) planes = {target.Main.get(), target.Red.get(), target.Blue.get()};
    int64_t valuesPerFrame = planeSize * static_cast<int64_t>(planes.size());
    bool spilled = false;
    // One real-valued frame makes the whole combine real-valued.
    bool real = false;
    for (int32_t i = 0; i < count_; ++i) {
        const TFrame& frame = frames_[static_cast<size_t>(i)];
        valuesPerFrame = std::min(valuesPerFrame, frame.Values);
        spilled = spilled || InFile(frame.State);
        real = real || IsRealState(frame.State);
    }
    if (spilled) platform::RaiseOpenFileLimit();
    const int64_t blocks = (valuesPerFrame + kBlockValues - 1) / kBlockValues;
    const int32_t len = ChunkLength(count_);
    const int64_t chunksPerBlock = kBlockValues / len;

    // The frames that still give values; the reader rebuilds the list before
    // it hands out a block, when a block file may have failed.
    std::vector<TLiveFrame> live;
    std::vector<float> weights;
    const auto collectLive = [&] {
        live.clear();
        weights.clear();
        for (int32_t i = 0; i < count_; ++i) {
            const TFrame& frame = frames_[static_cast<size_t>(i)];
            if (frame.State == kStateFailed) continue;
            live.push_back({frame.Buffer.get(), frame.State});
            weights.push_back(frame.Weight);
        }
    };
    collectLive();

    int64_t progressBlock = kProgressBlocks - 1;
    // Progress of every sixteenth block up to Block, in order.
    const auto reportUpTo = [&](int64_t block) {
        for (; progressBlock <= block && progressBlock < blocks; progressBlock += kProgressBlocks)
            if (OnProgress)
                OnProgress(
                    static_cast<int32_t>((progressBlock * kBlockValues + 1) / (valuesPerFrame / 1000 + 1)));
    };

    // Combines the values From .. From + Len - 1 (fewer at the end).
    const auto combineChunk = [&](int64_t from, int64_t blockStart, std::vector<int32_t>& ints,
                                  std::vector<float>& reals, std::vector<double>& out,
                                  TCombineCounters& counts) {
        const auto count = static_cast<int32_t>(std::min<int64_t>(len, valuesPerFrame - from));
        if (count <= 0) return;
        const auto n = static_cast<int32_t>(live.size());
        const double scale = method == kCombineSigmaMean && n > 0 ? 1.0 / n : 1.0;
        if (real) {
            FillTile(live, from, blockStart, count, len, reals.data());
            CombinePixelRun(reals.data(), len, count, weights.data(), n, method, kappa, counts, out.data());
        } else {
            FillTile(live, from, blockStart, count, len, ints.data());
            CombinePixelRun(ints.data(), len, count, weights.data(), n, method, kappa, counts, out.data());
        }
        // A chunk may end one plane and begin the next.
        int64_t p = from / planeSize;
        int64_t at = from % planeSize;
        for (int32_t i = 0; i < count;) {
            const auto run = static_cast<int32_t>(std::min<int64_t>(count - i, planeSize - at));
            StoreScaled(out.data() + i, run, scale, planes[static_cast<size_t>(p)]->Data + at);
            i += run;
            at = 0;
            ++p;
        }
    };

    // Without block files every chunk can be combined at any time: the
    // participants take them in turn. With them, the calling thread reads
    // each block and hands it out by a ticket (block << 32 | next chunk),
    // reading the next once every chunk of this one is done.
    const int64_t totalChunks = (valuesPerFrame + len - 1) / len;
    std::atomic<int64_t> nextChunk{0};
    std::atomic<int64_t> chunksDone{0};
    std::atomic<uint64_t> ticket{static_cast<uint64_t>(chunksPerBlock)};
    const std::thread::id callerThread = std::this_thread::get_id();

    const size_t tileSize = static_cast<size_t>(len) * static_cast<size_t>(count_);
    TSyncCounter participants(Workers > 0 ? Workers : std::max(1, ThreadCount()));
    TSyncCounter::ParCall(participants, [&] {
        const bool caller = std::this_thread::get_id() == callerThread;
        std::vector<int32_t> ints(real ? 0 : tileSize);
        std::vector<float> reals(real ? tileSize : 0);
        std::vector<double> out(static_cast<size_t>(len));
        TCombineCounters counts;
        if (!spilled) {
            for (int64_t c = nextChunk.fetch_add(1); c < totalChunks; c = nextChunk.fetch_add(1)) {
                combineChunk(c * len, 0, ints, reals, out, counts);
                const int64_t done = chunksDone.fetch_add(1, std::memory_order_acq_rel) + 1;
                if (caller) reportUpTo(done * len / kBlockValues);
            }
        } else {
            int32_t spins = 0;
            // Combines chunks while the block in hand has some; false once
            // the reader said there are no more blocks.
            const auto takeChunks = [&] {
                uint64_t t = ticket.load(std::memory_order_acquire);
                for (;;) {
                    if (t == kNoMoreBlocks) return false;
                    const auto block = static_cast<int64_t>(t >> 32);
                    const auto chunk = static_cast<int64_t>(t & 0xFFFFFFFFu);
                    if (chunk >= chunksPerBlock) return true;
                    if (!ticket.compare_exchange_weak(t, t + 1, std::memory_order_acq_rel,
                                                      std::memory_order_acquire))
                        continue;
                    const int64_t blockStart = block * kBlockValues;
                    combineChunk(blockStart + chunk * len, blockStart, ints, reals, out, counts);
                    chunksDone.fetch_add(1, std::memory_order_release);
                    t = ticket.load(std::memory_order_acquire);
                }
            };
            if (caller) {
                try {
                    for (int64_t b = 0; b < blocks; ++b) {
                        while (chunksDone.load(std::memory_order_acquire) < b * chunksPerBlock)
                            WaitPause(spins);
                        ReadBlock(b);
                        reportUpTo(b);
                        collectLive();
                        ticket.store(static_cast<uint64_t>(b) << 32, std::memory_order_release);
                        takeChunks();
                    }
                    while (chunksDone.load(std::memory_order_acquire) < blocks * chunksPerBlock)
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
        }
        counters_.Seen.fetch_add(counts.Seen.load(std::memory_order_relaxed), std::memory_order_relaxed);
        counters_.Rejected.fetch_add(counts.Rejected.load(std::memory_order_relaxed),
                                     std::memory_order_relaxed);
    });
    reportUpTo(blocks);
    for (int32_t i = 0; i < count_; ++i)
        CloseBlockFile(frames_[static_cast<size_t>(i)]);
    return readFailed_ ? kDiskProblem : 1;
}

} // namespace ov
