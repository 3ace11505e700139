/*
 * Finds star-like peaks by cutting the image into overlapping windows and repeatedly taking the
 * highest pixel of each, scoring it and flattening its surroundings. Workers draw rows of cells
 * from a shared counter; each has its own TWindow, on which Load, Statistics and then the Maximum,
 * IsCandidate and ClearAround rounds must follow in that order. Accepted peaks go through Push,
 * under a lock, into one fixed-size array. After the workers end, the array is sorted by position,
 * duplicates from overlapping windows are zeroed, and a sort by score leaves the usable candidates
 * in front, best first. A run overwrites the results of the one before.
 */
#include "base/stars/TStarFinder.h"

#include "base/NumericHelpers.h"
#include "base/ParallelFor.h"
#include "base/image/TAImage.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <memory>

namespace ov {

namespace {

constexpr int32_t kW = TStarFinder::kWindow;
constexpr int32_t kPixels = kW * kW;
// Window values stay within +-2^27, so that sums of nine and levels of up to
// 20 noise units keep well inside 64-bit arithmetic and every written level
// fits 32 bits; unusable pixels (NaN, infinities) sit below any floor.
constexpr double kValueLimit = 134217728.0;
constexpr int32_t kUnusable = -268435456;
// Bounds the rounds per window, rejected peaks included, so a window full of noise peaks cannot
// hold up a worker.
constexpr int32_t kMaxRounds = 101;
// 31 shares no factor with the window width of 72, so the samples shift from column to column
// instead of following a few. The 5184 pixels give 168 samples, the last at index 5177.
constexpr int32_t kSampleStep = 31;
constexpr int32_t kSamples = (kPixels + kSampleStep - 1) / kSampleStep;

int32_t WindowValue(double v)
{
    // NaN has to be caught first, since it passes both comparisons below; the limits then keep the
    // conversion to an integer in range.
    if (!std::isfinite(v)) return kUnusable;
    if (v > kValueLimit) v = kValueLimit;
    if (v < -kValueLimit) v = -kValueLimit;
    return detail::RoundInRange(v);
}

int32_t Clamp32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// One worker's integer copy of a 72 x 72 piece of the image, searched for
// peaks that it flattens one after the other.
class TWindow
{
public:
    int32_t OriginX = 0;
    int32_t OriginY = 0;
    bool Edge = false;

    void Load(const TAImage& image, int32_t cellX, int32_t cellY, bool floatMode);
    void Statistics(int32_t k);
    // Index of the highest value strictly above the level, the first in row
    // order on ties; -1 when none (0 is the window's first pixel, which may
    // hold the peak).
    int32_t Maximum() const;
    bool IsCandidate(int32_t x, int32_t y, float& score) const;
    void ClearAround(int32_t x, int32_t y);

private:
    int32_t At(int32_t x, int32_t y) const { return v_[y * kW + x]; }
    void UpdateRow(int32_t y);

    // These two arrays are a cache of v_: after any change to a row UpdateRow has to run for it,
    // or Maximum returns a peak that is no longer there.
    std::array<int32_t, kPixels> v_;
    // The largest value of each row and the first column holding it.
    std::array<int32_t, kW> rowMax_;
    std::array<int32_t, kW> rowArg_;
    int64_t background_ = 0;
    int64_t noise_ = 1;
    int64_t level_ = 0;
    int64_t floor_ = 0;
};

void TWindow::Load(const TAImage& image, int32_t cellX, int32_t cellY, bool floatMode)
{
    const int32_t w = image.Width();
    const int32_t h = image.Height();
    OriginX = TStarFinder::kCell * cellX;
    OriginY = TStarFinder::kCell * cellY;
    Edge = false;
    // A window that would overrun the image is moved back inside, which needs an image at least
    // one window wide and high; RunWithThreads checks that. At width 1000 the furthest origin is
    // 928.
    if (OriginX + kW - 1 >= w) {
        OriginX = w - kW;
        Edge = true;
    }
    if (OriginY + kW - 1 >= h) {
        OriginY = h - kW;
        Edge = true;
    }
    // Normalised data would collapse to a few integers without scaling; here 0.5 becomes 8192.
    const double scale = floatMode ? 16384.0 : 1.0;
    const bool color = image.IsColor();
    for (int32_t y = 0; y < kW; ++y) {
        const float* main = image.Main->PixelPtr(OriginX, OriginY + y);
        const float* red = color ? image.Red->PixelPtr(OriginX, OriginY + y) : nullptr;
        const float* blue = color ? image.Blue->PixelPtr(OriginX, OriginY + y) : nullptr;
        int32_t* out = &v_[y * kW];
        for (int32_t x = 0; x < kW; ++x) {
            const double value = color ? TAImage::GrayOf(main[x], red[x], blue[x]) : main[x];
            out[x] = WindowValue(value * scale);
        }
        UpdateRow(y);
    }
}

void TWindow::Statistics(int32_t k)
{
    std::array<int32_t, kSamples> s;
    for (int32_t i = 0; i < kSamples; ++i)
        s[i] = v_[i * kSampleStep];
    std::sort(s.begin(), s.end());
    const int32_t m = kSamples;
    // The median stands for the sky and half the distance between the terciles for the noise, so a
    // few stars among the samples hardly matter. The + 1 keeps the noise at 1 or more on a flat
    // window. With terciles 1000 and 1040 and median 1020, noise is 21; k = 4 then gives level
    // 1104 and floor 1083.
    background_ = s[RoundClamped(m / 2.0)];
    noise_ = (static_cast<int64_t>(s[RoundClamped(0.667 * m)]) - s[RoundClamped(0.333 * m)]) / 2 + 1;
    level_ = k * noise_ + background_;
    floor_ = level_ - noise_;
}

void TWindow::UpdateRow(int32_t y)
{
    const int32_t* row = &v_[y * kW];
    int32_t best = row[0];
    int32_t arg = 0;
    for (int32_t x = 1; x < kW; ++x) {
        if (row[x] > best) {
            best = row[x];
            arg = x;
        }
    }
    rowMax_[y] = best;
    rowArg_[y] = arg;
}

// Compares 72 row maxima instead of 5184 pixels. Starting at the level makes -1 the signal that
// the window is exhausted.
int32_t TWindow::Maximum() const
{
    int64_t best = level_;
    int32_t index = -1;
    for (int32_t y = 0; y < kW; ++y) {
        if (rowMax_[y] > best) {
            best = rowMax_[y];
            index = y * kW + rowArg_[y];
        }
    }
    return index;
}

bool TWindow::IsCandidate(int32_t x, int32_t y, float& score) const
{
    // Peaks further right or down are left to the next window, which sees them with more
    // surroundings; an edge window has to take them itself. Even at 69 two pixels remain on that
    // side.
    const int32_t last = Edge ? 69 : 62;
    if (x < 2 || y < 2 || x > last || y > last) return false;
    // A star spreads over its neighbours, so at least one pixel beside the peak in each axis has
    // to reach the floor. This drops lone hot pixels and lines one pixel wide. Flattened pixels
    // lie below the floor and count as missing.
    if (At(x - 1, y) < floor_ && At(x + 1, y) < floor_) return false;
    if (At(x, y - 1) < floor_ && At(x, y + 1) < floor_) return false;
    int64_t sum = 0;
    for (int32_t j = -1; j <= 1; ++j)
        for (int32_t i = -1; i <= 1; ++i)
            sum += At(x + i, y + j);
    double s = static_cast<double>(sum - 9 * background_);
    if (!(s > 0.5)) return false;
    // Broad and flat-topped (bright or saturated) stars score higher.
    const int64_t h = RoundClamped(0.8 * static_cast<double>(At(x, y) - background_));
    const int64_t arm = background_ + h;
    static constexpr int32_t kDirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& d : kDirs) {
        if (At(x + d[0], y + d[1]) <= arm) continue;
        for (int32_t px = x + 2 * d[0], py = y + 2 * d[1]; px >= 0 && py >= 0 && px < kW && py < kW;
             px += d[0], py += d[1]) {
            if (At(px, py) < arm) break;
            s += static_cast<double>(h);
        }
    }
    score = static_cast<float>(s);
    return true;
}

// Walks from the peak in four directions and flattens the rectangle these walks span. The peak
// itself is always overwritten with a value below the level, so Maximum cannot return it again and
// the rounds make progress.
void TWindow::ClearAround(int32_t x, int32_t y)
{
    const int64_t p = At(x, y);
    // With a peak of 1500, level 1104 and noise 21 the step limit is max(24, 63) = 63 and the half
    // height 1302. A rise of up to 63 thus passes as noise.
    const int64_t stepLimit = std::max((p - level_) / 16, 3 * noise_);
    const int64_t half = level_ + (p - level_) / 2;
    static constexpr int32_t kDirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    int32_t reach[4];
    for (int32_t k = 0; k < 4; ++k) {
        int64_t previous = p;
        int32_t d = 1;
        for (;; ++d) {
            const int32_t px = x + d * kDirs[k][0];
            const int32_t py = y + d * kDirs[k][1];
            if (px < 0 || py < 0 || px >= kW || py >= kW) {
                --d;
                break;
            }
            const int64_t v = At(px, py);
            // The pixel that falls below the floor still counts in the reach, whereas at the
            // border or before a neighbouring star the walk steps back one pixel, keeping the fill
            // in the window and the neighbour intact.
            if (v < floor_) break;
            // A rise beyond the step limit, low on the flank: a neighbouring star.
            if (d > 3 && v - previous > stepLimit && previous < half) {
                --d;
                break;
            }
            previous = v;
        }
        reach[k] = d;
    }
    // One below the floor, so that later walks end here and IsCandidate does not take these pixels
    // for part of a star.
    const int32_t fill = Clamp32(floor_ - 1);
    for (int32_t py = y - reach[3]; py <= y + reach[2]; ++py) {
        std::fill(&v_[py * kW + x - reach[1]], &v_[py * kW + x + reach[0]] + 1, fill);
        UpdateRow(py);
    }
}

struct TCandidateOrder
{
    // Column, row, then score: the merge sees the same sequence whatever
    // order the workers pushed in.
    static bool ByPosition(const TStarFinderCandidate& a, const TStarFinderCandidate& b)
    {
        if (a.Column != b.Column) return a.Column < b.Column;
        if (a.Row != b.Row) return a.Row < b.Row;
        return a.Score < b.Score;
    }
    // Position breaks ties, so equal scores come out in the same order in each run.
    static bool ByScore(const TStarFinderCandidate& a, const TStarFinderCandidate& b)
    {
        if (a.Score != b.Score) return a.Score > b.Score;
        if (a.Column != b.Column) return a.Column < b.Column;
        return a.Row < b.Row;
    }
};

} // namespace

TStarFinder::TStarFinder() : candidates_(kMaxCandidates) {}

// A leftover strip of more than 12 pixels gets a further cell, whose window Load moves back inside
// if it overruns; a narrower strip gets none.
int32_t TStarFinder::CellCount(int32_t side)
{
    return side / kCell + (side % kCell > 12 ? 1 : 0);
}

// A low image gives too few rows of cells to share: height 3000 allows at most 3 workers, height
// 4000 at most 4.
int32_t TStarFinder::WorkerCount(int32_t height)
{
    return ClampInt(ThreadCount(), 1, height / 2000 + 2);
}

bool TStarFinder::UsesFloatMode(const TAImage& image)
{
    return image.FloatData && image.Maximum < 50.0f && image.Main->ReachesSampledMax(50.0f);
}

void TStarFinder::Run(const TAImage& image, int32_t n, int32_t k)
{
    RunWithThreads(image, n, k, WorkerCount(image.Height()));
}

// Returns false once the array is full and stores nothing. Positions are kept in 16 bits, so
// columns and rows have to be below 65536.
bool TStarFinder::Push(int32_t column, int32_t row, float score)
{
    std::lock_guard<std::mutex> lock(pushLock_);
    if (len_ >= kMaxCandidates) return false;
    candidates_[len_++] = {static_cast<uint16_t>(column), static_cast<uint16_t>(row), score};
    return true;
}

void TStarFinder::RunWithThreads(const TAImage& image, int32_t n, int32_t k, int32_t threads)
{
    count_ = 0;
    len_ = 0;
    const int32_t cellsX = CellCount(image.Width());
    const int32_t cellsY = CellCount(image.Height());
    // An image narrower or lower than a window holds no candidate.
    if (cellsX == 0 || cellsY == 0 || image.Width() < kWindow || image.Height() < kWindow) return;
    if (!image.Main->IsAllocated()) return;
    const bool floatMode = UsesFloatMode(image);
    // Shares about five times n among the cells, so that one crowded area cannot fill the list.
    // For 300 cells, n = 1000 gives 17 per cell and n = 100 gives the minimum of 2.
    const int32_t perCell = ClampInt(RoundClamped(5.0 * n / (static_cast<double>(cellsX) * cellsY)), 2, 100);

    std::atomic<bool> full{false};
    TSyncCounter counter(std::max(threads, 1));
    TSyncCounter::ParCall(counter, [&] {
        auto window = std::make_unique<TWindow>();
        for (int32_t cy = counter.NextIndex(); cy < cellsY; cy = counter.NextIndex()) {
            for (int32_t cx = 0; cx < cellsX; ++cx) {
                // The flag merely lets the other workers stop early; the array is guarded by the
                // lock in Push, so relaxed order is enough.
                if (full.load(std::memory_order_relaxed)) return;
                window->Load(image, cx, cy, floatMode);
                window->Statistics(k);
                int32_t accepted = 0;
                for (int32_t round = 0; round < kMaxRounds; ++round) {
                    const int32_t peak = window->Maximum();
                    if (peak < 0) break;
                    const int32_t x = peak % kW;
                    const int32_t y = peak / kW;
                    float score = 0.0f;
                    if (window->IsCandidate(x, y, score)) {
                        if (!Push(window->OriginX + x, window->OriginY + y, score)) {
                            full.store(true, std::memory_order_relaxed);
                            break;
                        }
                        if (++accepted >= perCell) break;
                    }
                    // Rejected peaks are flattened as well; otherwise Maximum would return the
                    // same pixel in the next round.
                    window->ClearAround(x, y);
                }
            }
        }
    });

    if (len_ > 1) {
        // MergeNeighbours stops looking once the column distance exceeds 3, which is right only
        // for a list sorted by column.
        std::sort(candidates_.begin(), candidates_.begin() + len_, TCandidateOrder::ByPosition);
        MergeNeighbours();
        std::sort(candidates_.begin(), candidates_.begin() + len_, TCandidateOrder::ByScore);
    }
    // Merged duplicates have score 0 and stand last after the sort, so counting ends at the first
    // of them.
    while (count_ < len_ && candidates_[count_].Score > 0.0f)
        ++count_;
}

void TStarFinder::MergeNeighbours()
{
    // Overlapping windows can report one star twice: the stronger report stays.
    for (int32_t i = 0; i < len_; ++i) {
        TStarFinderCandidate& a = candidates_[i];
        if (a.Score == 0.0f) continue;
        // Looks at no more than 30 followers, which bounds the work where many candidates share a
        // few columns.
        const int32_t last = std::min(i + 30, len_ - 1);
        for (int32_t j = i + 1; j <= last; ++j) {
            TStarFinderCandidate& b = candidates_[j];
            if (b.Column - a.Column > 3) break;
            if (std::abs(a.Row - b.Row) >= 4) continue;
            // On equal scores the earlier entry stays. With 5000 at (100, 200) and 5200 at (102,
            // 201) the first is zeroed, and the second is compared with its own followers when its
            // turn comes.
            if (b.Score <= a.Score) {
                b.Score = 0.0f;
            } else {
                a.Score = 0.0f;
                break;
            }
        }
    }
}

} // namespace ov
