#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace ov {

class TAImage;

struct TStarFinderCandidate
{
    uint16_t Column;
    uint16_t Row;
    float Score;
};

// Finds star candidates: local peaks that stand k noise units above the
// local sky, each scored by its brightness and extent. The image is read in
// 72 x 72 integer windows laid in 60-pixel steps (the last one of a row or
// column moved back inside the image); sky and noise come from 168 samples
// per window; rows of windows run on worker threads. Measuring and limits
// are the search driver's (DetectStars).
//
//   TStarFinder finder;
//   finder.Run(image, 50, 4);
//   for (const TStarFinderCandidate& c : finder.Candidates()) ...  // best first
//
// The result does not depend on the number of threads: candidates are
// ordered by position before neighbours are merged and by (score, column,
// row) afterwards. Only when kMaxCandidates are reached does the set kept
// depend on which windows finished first.
class TStarFinder
{
public:
    static constexpr int32_t kMaxCandidates = 250000;
    static constexpr int32_t kWindow = 72;
    static constexpr int32_t kCell = 60;

    TStarFinder();

    // Candidates over the whole image for N wanted stars with the threshold
    // factor K; afterwards Candidates() holds Count candidates, best first.
    void Run(const TAImage& image, int32_t n, int32_t k);
    // Run on a given number of threads (the calling one included).
    void RunWithThreads(const TAImage& image, int32_t n, int32_t k, int32_t threads);

    int32_t Count() const { return count_; }
    std::span<const TStarFinderCandidate> Candidates() const { return {candidates_.data(), size_t(count_)}; }

    // Cells across a side: Side div 60, plus one when Side mod 60 exceeds 12.
    static int32_t CellCount(int32_t side);
    // Clamp(ThreadCount, 1, Height div 2000 + 2).
    static int32_t WorkerCount(int32_t height);
    // Whether Run reads the image in float mode (values x 16384): float data
    // whose maximum is below 50 and whose sampled values peak in (0, 50].
    static bool UsesFloatMode(const TAImage& image);

private:
    bool Push(int32_t column, int32_t row, float score);
    void MergeNeighbours();

    std::vector<TStarFinderCandidate> candidates_;
    int32_t len_ = 0;
    int32_t count_ = 0;
    std::mutex pushLock_;
};

} // namespace ov
