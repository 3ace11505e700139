/*
 * Judges the colour-filter phase of a raw frame. For Bayer frames the pixel data gives the first
 * scores, the frame size shifts them a little, and normalising makes them comparable for
 * BestPatternIndex and PatternIsClear. For X-Trans frames a vote over random blocks finds the
 * offsets, which can be read from and kept in GlobalOptions. PlaneCellMedians stands apart and
 * only turns sampled levels into greys for a preview.
 */
#include "base/image/ColorFilterPattern.h"

#include "base/ArraySorts.h"
#include "base/Random.h"
#include "base/SliderScales.h"
#include "base/image/TBWImage.h"
#include "base/options/TOVOptions.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ov {

namespace {

// Pattern is an index into TPatternScores, so it has to stay within 0..3.
struct TSensorSize
{
    int32_t Width;
    int32_t Height;
    int32_t Pattern;
};

// Cameras whose raw frames are known, by exact size.
constexpr TSensorSize kSensors[] = {
    {2176, 1448, 3}, {3088, 2056, 3}, {3522, 2348, 3}, {3474, 2314, 3}, {3908, 2602, 3}, {3906, 2602, 3},
    {4290, 2856, 3}, {4770, 3178, 3}, {5208, 3476, 3}, {5796, 3870, 3}, {6880, 4544, 3}, {5496, 3670, 3},
    {6384, 4224, 3}, {6024, 4022, 3}, {6096, 4056, 3}, {4386, 2920, 3}, {8736, 5856, 3}, {5640, 3752, 3},
    {5218, 3482, 3}, {6034, 4028, 3}, {6036, 4020, 3}, {4948, 3280, 3}, {6016, 4016, 3}, {6034, 4012, 3},
    {6032, 4032, 3}, {7378, 4924, 3}, {7380, 4928, 3}, {8288, 5520, 3}, {4940, 3292, 3}, {5599, 3728, 3},
    {4936, 3272, 3}, {5488, 3664, 3}, {6028, 4024, 3}, {6024, 4024, 3}, {4256, 2848, 3}, {8000, 5320, 3},
    {5202, 3465, 1}, {5634, 3753, 1}, {4916, 3273, 1}, {4644, 3084, 1}, {4310, 2868, 1}, {3672, 2486, 1},
    {2012, 1324, 2}, {4640, 3472, 2}, {4096, 3084, 2}, {4624, 3472, 2}, {4128, 3104, 2}, {3034, 2024, 0},
};
static_assert(std::size(kSensors) == 48);

// The cell positions of PlaneCellMedians as (column, row).
constexpr int32_t kCellPositions[8][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}, {0, 3}, {1, 3}};

constexpr int32_t kXTransRounds = 10001;
// More votes than this (about 14.4 % of the rounds) make a phase credible.
constexpr int32_t kXTransVotesNeeded = 1442;

} // namespace

int32_t SensorBayerPattern(const TBWImage& plane)
{
    for (const TSensorSize& s : kSensors) {
        // Width and height must both match exactly; a crop by one pixel is already another size.
        if (s.Width == plane.Width && s.Height == plane.Height) return s.Pattern;
    }
    return -1;
}

void GuessBayerPattern(TPatternScores& scores, const TBWImage& plane)
{
    // The data only weighs indexes 0 and 1 against 2 and 3. With a = 0.6 the scores are 0.2, 0.2,
    // 0.3, 0.3, and the size has to break the tie within a pair.
    const float a = plane.BayerLevelScore(true);
    scores = {(1.0f - a) / 2.0f, (1.0f - a) / 2.0f, a / 2.0f, a / 2.0f};
    const int32_t known = SensorBayerPattern(plane);
    if (known >= 0) {
        // Continuing with a = 0.6 and known index 3, 0.33 against 0.30 becomes about 0.320 against
        // 0.291 after normalising. That gap of 0.029 is enough for PatternIsClear.
        scores[static_cast<size_t>(known)] += 0.03f;
    } else if (plane.Width >= 4000) {
        // This breaks the tie for BestPatternIndex but never makes the result clear: the best
        // score leads its pair partner by at most 0.01 before the division by 1.02.
        scores[1] += 0.01f;
        scores[3] += 0.01f;
    }
    NormalizeFour(scores);
}

void PatternScoresEqual(TPatternScores& scores)
{
    scores = {0.25f, 0.25f, 0.25f, 0.25f};
}

void NormalizeFour(TPatternScores& scores)
{
    const float sum = scores[0] + scores[1] + scores[2] + scores[3];
    // Written as a negation so that a NaN sum also leaves the scores alone.
    if (!(sum > 0.0f)) return;
    for (float& s : scores)
        s /= sum;
}

int32_t BestPatternIndex(const TPatternScores& scores)
{
    int32_t best = 0;
    for (int32_t i = 1; i < 4; ++i) {
        if (scores[static_cast<size_t>(i)] > scores[static_cast<size_t>(best)]) best = i;
    }
    return best;
}

bool PatternIsClear(const TPatternScores& scores)
{
    TPatternScores sorted = scores;
    std::sort(sorted.begin(), sorted.end());
    return sorted[3] - sorted[2] > 0.02f;
}

std::string PatternPercentText(const TPatternScores& scores, int32_t index)
{
    if (index < 0 || index > 3) return "?";
    return std::to_string(RoundClamped(static_cast<double>(scores[static_cast<size_t>(index)]) * 100.0)) +
           "%";
}

void PlaneCellMedians(const TBWImage& plane, int32_t (&out)[8])
{
    const int32_t count = plane.Count;
    const int32_t n = std::min(5000, count);
    if (plane.Data == nullptr || n < 50 || plane.Height < 4) return;
    const int32_t w = plane.Width;
    const float step = static_cast<float>(count) / static_cast<float>(n);
    // The farthest pixel read from p is one column right and three rows down. On a 100 x 100 plane
    // the limit is 9698, and 9698 + 301 is 9999, the last pixel.
    const int64_t limit = static_cast<int64_t>(count) - 3 * static_cast<int64_t>(w) - 2;
    float levels[8];
    std::vector<float> samples;
    samples.reserve(static_cast<size_t>(n));
    for (int32_t cell = 0; cell < 8; ++cell) {
        const int32_t dx = kCellPositions[cell][0], dy = kCellPositions[cell][1];
        samples.clear();
        for (int32_t k = 0; k < n; ++k) {
            const int32_t p = RoundClamped(step * static_cast<float>(k));
            // The test is on the cell's origin, not on the pixel read, so all eight positions are
            // sampled from the same cells.
            if ((p % w) % 2 != 0 || (p / w) % 4 != 0 || p > limit) continue;
            samples.push_back(plane.Data[p + dx + static_cast<int64_t>(dy) * w]);
        }
        const int32_t got = static_cast<int32_t>(samples.size());
        // The median is read from the middle of the sorted samples, the upper of the two middle
        // ones for an even number.
        if (got >= 2) QuickSortSingles(samples.data(), 0, got - 1);
        // Sample 0 always qualifies on planes that pass the size test; the
        // fallback only keeps the value defined.
        levels[cell] = got > 0 ? samples[static_cast<size_t>(got / 2)] : 0.0f;
    }
    // The margin of 50 keeps the range from closing and small differences from filling the whole
    // scale. On a flat plane each level lies midway, at 75, and comes out as 135.
    const float lo = *std::min_element(levels, levels + 8) - 50.0f;
    const float hi = *std::max_element(levels, levels + 8) + 50.0f;
    for (int32_t cell = 0; cell < 8; ++cell)
        out[cell] = RoundClamped(MapRangeClamped(lo, hi, levels[cell], 0.0, 150.0)) + 60;
}

void FindXTransOffsets(const TBWImage& plane, int32_t& offX, int32_t& offY, bool useOptions)
{
    if (useOptions) {
        offX = GlobalOptions.Demosaic.TrOffX;
        offY = GlobalOptions.Demosaic.TrOffY;
    } else {
        offX = -1;
        offY = -1;
    }
    const int32_t w = plane.Width, h = plane.Height;
    if (w < 12 || h < 12) return;
    int32_t votes[9] = {};
    // The seed depends on the size alone, so a repeated call on the same frame gives the same
    // answer. Unsigned arithmetic lets tall frames wrap without signed overflow.
    int32_t seed = static_cast<int32_t>(static_cast<uint32_t>(h) * 65536u + static_cast<uint32_t>(w));
    const auto p = [&](int32_t c, int32_t r) { return plane.GetPixel(c, r); };
    for (int32_t round = 0; round < kXTransRounds; ++round) {
        // Blocks start at multiples of 3, the period of the pattern, so an offset inside a block
        // means the same phase in each of them. The size test above keeps the random range at 2 or
        // more.
        const int32_t x = RandomLCG(w / 3 - 2, seed) * 3 + 3;
        const int32_t y = RandomLCG(h / 3 - 2, seed) * 3 + 3;
        int32_t best = 0;
        float smallest = 0.0f;
        for (int32_t i = 0; i < 3; ++i) {
            for (int32_t j = 0; j < 3; ++j) {
                const int32_t c = x + j, r = y + i;
                // The sum runs along the four sides of a 2 x 2 square. It is small where all four
                // pixels have the same colour, as in a green square, and large where colours meet.
                const float v = std::fabs(p(c, r) - p(c + 1, r)) + std::fabs(p(c, r) - p(c, r + 1)) +
                                std::fabs(p(c + 1, r + 1) - p(c + 1, r)) +
                                std::fabs(p(c + 1, r + 1) - p(c, r + 1));
                const int32_t index = j + 3 * i;
                // Index 0 sets the first value to beat, and a tie keeps the earlier index, so a
                // perfectly flat block votes for 0.
                if (index == 0 || v < smallest) {
                    smallest = v;
                    best = index;
                }
            }
        }
        ++votes[best];
    }
    const int32_t winner = static_cast<int32_t>(std::max_element(votes, votes + 9) - votes);
    // Votes spread evenly over the nine phases would give each about 1111. A winner below the
    // limit leaves the starting offsets in place.
    if (votes[winner] < kXTransVotesNeeded) return;
    // The index was built as column + 3 * row, so winner 5 means column 2, row 1.
    offX = winner % 3;
    offY = winner / 3;
    if (useOptions) {
        GlobalOptions.Demosaic.TrOffX = offX;
        GlobalOptions.Demosaic.TrOffY = offY;
    }
}

} // namespace ov
