#pragma once

#include "base/image/PlaneMemory.h"
#include "preprocessing/CombinePixelValues.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

class TAImage;
class TBWImage;

// The combine engine: frames of one size are added one after the other and
// then combined pixel by pixel by median or kappa-sigma clipping into a
// target image.
//
//   TSigmaMan engine(PreprocMemoryBudgetMono(), tempFolder);
//   for (...) if (engine.AddImage(frame, 1.0f) != 0) ...;   // 1 memory, 2 disk
//   engine.Calculate(kCombineMedian, 0.0, result);
//
// Frames are kept as whole numbers: 16 bits when the frame allows, else 32;
// real-valued frames (TAImage::FloatData) as 32-bit floats.
// While their total stays within the memory budget they stay in memory;
// beyond it each further frame goes to a block file of its own, read back in
// blocks of kBlockValues while combining. The block files live in a private
// folder (mode 0700) made inside the temporary folder on the first spill,
// created exclusively, and the folder goes with them when the engine ends,
// whatever happened before.
//
// Calculate reads the block files on the calling thread and combines each
// block on all participants of the parallel-for; the result does not depend
// on how many there are.
class TSigmaMan
{
public:
    static constexpr int32_t kMaxFrames = 2000;
    static constexpr int32_t kBlockValues = 65536;

    // The results of AddImage.
    static constexpr int32_t kAdded = 0;
    static constexpr int32_t kNoResources = 1;
    static constexpr int32_t kDiskProblem = 2;

    // The storage states of a frame.
    static constexpr int32_t kStateFailed = 0;
    static constexpr int32_t kStateMemory16 = 1;
    static constexpr int32_t kStateMemory32 = 2;
    static constexpr int32_t kStateMemoryReal = 3;
    static constexpr int32_t kStateFile16 = 5;
    static constexpr int32_t kStateFile32 = 6;
    static constexpr int32_t kStateFileReal = 7;

    static bool IsWordState(int32_t state) { return state == kStateMemory16 || state == kStateFile16; }
    static bool IsRealState(int32_t state) { return state == kStateMemoryReal || state == kStateFileReal; }
    static bool InFile(int32_t state) { return state >= kStateFile16 && state <= kStateFileReal; }

    // BudgetMB megabytes of frames stay in memory; TempFolder receives the
    // private folder of the block files.
    TSigmaMan(int32_t budgetMB, std::string tempFolder);
    ~TSigmaMan();
    TSigmaMan(const TSigmaMan&) = delete;
    TSigmaMan& operator=(const TSigmaMan&) = delete;

    // Stores the image's pixels (main plane, then red and blue) with the
    // weight. kAdded; kNoResources (no memory, or kMaxFrames frames held: the
    // frame is not added); kDiskProblem (its block file could not be
    // written, or the temporary disk is nearly full: the frame stays added).
    int32_t AddImage(const TAImage& image, float weight);

    // Combines the frames into Target's planes (the frames' size and
    // colour): kCombineMedian, kCombineSigmaMean (weighted clipped mean) or
    // kCombineSigmaSum (clipped sum scaled to all frames). 0 with Target
    // unchanged when no frame was added, else 1; kDiskProblem when a frame's
    // block file could not be read back: the frame is left out of the rest
    // of the combine, whose result is then incomplete.
    int32_t Calculate(int32_t method, double kappa, TAImage& target);

    int32_t FrameCount() const { return count_; }
    int32_t FrameState(int32_t i) const { return frames_[static_cast<size_t>(i)].State; }
    // Values looked at and replaced by the clipped methods.
    const TCombineCounters& Counters() const { return counters_; }
    // The private folder of the block files; empty until the first spill.
    const std::string& SpillFolder() const { return folder_; }

    // Progress in thousandths, every 16 blocks of a combine.
    std::function<void(int32_t)> OnProgress;
    // Participants of Calculate; 0 for ThreadCount().
    int32_t Workers = 0;

private:
    struct TFrame
    {
        TPlaneBlock Buffer;
        int64_t Values = 0;
        int32_t State = kStateFailed;
        float Weight = 1.0f;
        int Fd = -1;
        bool HasFile = false;
    };

    static int64_t BytesPerValue(int32_t state) { return IsWordState(state) ? 2 : 4; }
    // A new buffer with the values of the planes for a frame of State
    // kStateMemoryReal or kStateMemory16, which becomes kStateMemoryReal when
    // a value is below 0, else kStateMemory32 when a value needs more than 16
    // bits; empty when there is no memory for it.
    static TPlaneBlock StoreValues(const std::vector<const TBWImage*>& planes, int64_t planeValues,
                                   int32_t& state);
    std::string FileNameOf(int32_t i) const;
    bool SpillToFile(int32_t i);
    // Block B of every spilled frame into its block buffer. The first block
    // opens the files that may stay open within the descriptors left free;
    // the others are opened for each block, so any number of frames fits
    // under the open-file limit. A frame that cannot be read is failed.
    bool ReadBlock(int64_t block);
    void OpenBlockFiles();
    static void CloseBlockFile(TFrame& frame);
    void FailFrame(TFrame& frame);

    int32_t count_ = 0;
    int64_t memoryUsed_ = 0;
    int64_t budget_ = 0;
    std::string tempFolder_;
    std::string folder_;
    std::array<TFrame, kMaxFrames> frames_;
    TCombineCounters counters_;
    bool readFailed_ = false;
    int lockFd_ = -1;
};

// The private folder of an engine's block files is this prefix and six
// random characters; the engine holds an exclusive flock on the lock file in
// it while it lives.
inline constexpr std::string_view kSpillFolderPrefix = "OrveticaCombine";
inline constexpr std::string_view kSpillLockName = "Combine.lock";

// The temporary file name of frame I (from 0): "PreProc%.4d.tmp".
std::string PreprocTempFileName(int32_t i);

// The memory budgets of a combine in megabytes (MemoryBudgetMB).
int32_t PreprocMemoryBudgetColour();
int32_t PreprocMemoryBudgetMono();

} // namespace ov
