#include "preprocessing/TSigmaMan.h"

#include "base/Rounding.h"
#include "base/image/TAImage.h"
#include "platform/FileServices.h"
#include "platform/SystemMemory.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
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
    const bool words = LargestValue(image) < 65536.0f;
    const int64_t bytesPerValue = words ? 2 : 4;
    const std::vector<const TBWImage*> planes = PlanesOf(image);
    const int64_t planeValues = image.PixelCount();
    const int64_t values = planeValues * static_cast<int64_t>(planes.size());
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[values * bytesPerValue + kSpareBytes]);
    if (!buffer) return kNoResources;
    memoryUsed_ += values * bytesPerValue / 1000;

    const int32_t i = count_;
    TFrame& frame = frames_[static_cast<size_t>(i)];
    frame.State = words ? kStateMemory16 : kStateMemory32;
    frame.Values = values;
    frame.Weight = weight;
    int64_t at = 0;
    for (const TBWImage* plane : planes) {
        const float* p = plane->Data;
        if (words) {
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
    const int64_t bytes = frame.Values * (Is16(frame.State) ? 2 : 4);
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
    frame.State = frame.State == kStateMemory16 ? kStateFile16 : kStateFile32;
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
        const int64_t bytesPerValue = Is16(frame.State) ? 2 : 4;
        if (!ReadAll(frame.Fd, frame.Buffer.get(), n * bytesPerValue)) {
            frame.State = kStateFailed;
            ok = false;
        }
    }
    return ok;
}

int32_t TSigmaMan::Calculate(int32_t method, double kappa, TAImage& target)
{
    if (count_ == 0) return 0;
    const int64_t planeSize = target.PixelCount();
    std::vector<TBWImage*> planes = {target.Main.get()};
    if (target.IsColor()) planes = {target.Main.get(), target.Red.get(), target.Blue.get()};
    int64_t valuesPerFrame = planeSize * static_cast<int64_t>(planes.size());
    for (int32_t i = 0; i < count_; ++i)
        valuesPerFrame = std::min(valuesPerFrame, frames_[static_cast<size_t>(i)].Values);

    std::vector<int32_t> values(static_cast<size_t>(count_) + 1);
    std::vector<float> weights(static_cast<size_t>(count_) + 1);
    for (int64_t block = 0; block * kBlockValues < valuesPerFrame; ++block) {
        ReadBlock(block);
        if (OnProgress && block % 16 == 15)
            OnProgress(static_cast<int32_t>((block * kBlockValues + 1) / (valuesPerFrame / 1000 + 1)));
        const int64_t first = block * kBlockValues;
        const int64_t end = std::min<int64_t>(first + kBlockValues, valuesPerFrame);
        for (int64_t index = first; index < end; ++index) {
            int32_t n = 0;
            for (int32_t i = 0; i < count_; ++i) {
                const TFrame& frame = frames_[static_cast<size_t>(i)];
                if (frame.State == kStateFailed) continue;
                const int64_t at = InFile(frame.State) ? index - first : index;
                values[static_cast<size_t>(n)] =
                    Is16(frame.State) ? reinterpret_cast<const uint16_t*>(frame.Buffer.get())[at]
                                      : reinterpret_cast<const int32_t*>(frame.Buffer.get())[at];
                weights[static_cast<size_t>(n)] = frame.Weight;
                ++n;
            }
            double v = CombinePixelValues(values.data(), weights.data(), n, method, kappa, counters_);
            if (method == kCombineSigmaMean && n > 0) v *= 1.0 / n;
            TBWImage* plane = planes[static_cast<size_t>(index / planeSize)];
            plane->Data[index % planeSize] = static_cast<float>(v);
        }
    }
    return 1;
}

} // namespace ov
