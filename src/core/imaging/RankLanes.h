#pragma once

#include <cstdint>

// The inner row loops of the rank-order and selective filters (median,
// erosion and dilation, adaptive median, hot-pixel repair, selective-mean
// denoise), in three builds with the same arithmetic: one pixel at a time
// (RankLanesScalar.cpp), four neighbouring pixels in SSE registers
// (RankLanesSse.cpp) and eight in AVX2 registers (RankLanesAvx2.cpp). Every
// pixel goes through the same float operations in the same order in all
// three, so they give bit-identical rows and the lane count only changes the
// speed.
//
// A window row loop takes Rows, the source rows around the destination row
// (Rows[k] is window row k, top first), each readable from index -HX to
// Count - 1 + HX for the window's half-width HX, and writes Out[0 .. Count - 1].
// Index j of a row and of Out is the same column.
namespace ov::rank {

// Columns the 5 x 5 median handles per pass of its column sort; its Scratch
// holds kMedianScratchFloats floats.
inline constexpr int32_t kMedianChunk = 256;
inline constexpr int32_t kMedianScratchFloats = 8 * (kMedianChunk + 8);

struct TRankKernels
{
    // 3 x 3 median (HX = 1, three rows).
    void (*Median3)(const float* const* rows, float* out, int32_t count);
    // 5 x 5 median, or the median of the 21-pixel disc with Disc (HX = 2,
    // five rows).
    void (*Median5)(const float* const* rows, float* out, int32_t count, bool disc, float* scratch);
    // Adaptive median (HX = 1, three rows): the window median where it
    // differs from the centre by more than (w7 - w1) * Factor, else the centre.
    void (*AdaptiveMedian)(const float* const* rows, float* out, int32_t count, float factor);
    // Hot pixels among the eight neighbours (HX = 1, three rows); Top blends
    // the replacement from the largest towards the second largest neighbour.
    void (*HotPixelPlain)(const float* const* rows, float* out, int32_t count, float factor, float top);
    // Hot pixels of a Bayer mosaic (HX = 2, five rows); with Top, T moves the
    // ends of the same-colour cross inwards.
    void (*HotPixelBayer)(const float* const* rows, float* out, int32_t count, float factor, bool top,
                          float t);
    // Selective mean (HX = R, 2R + 1 rows): HalfWidths[k] columns either side
    // in window row k; values within Threshold of the centre are averaged,
    // then mixed with the centre by Opacity when it is below 1.
    void (*Denoise)(const float* const* rows, const int32_t* halfWidths, int32_t r, float* out, int32_t count,
                    float threshold, float opacity);
    // Out[j] = the extreme of Row[j - G .. j + G] for j = 0 .. Count - 1 (Row
    // readable from -G to Count - 1 + G); the minimum with Minimum, else the
    // maximum. Work holds 2 (Count + 2 G) floats.
    void (*RowExtreme)(const float* row, float* out, int32_t count, int32_t g, bool minimum, float* work);
    // Out[j] = the extreme of Rows[0][j] .. Rows[N - 1][j] for j = 0 .. Count - 1;
    // Out may be Rows[0].
    void (*ColumnExtreme)(const float* const* rows, int32_t n, float* out, int32_t count, bool minimum);
};

const TRankKernels& ScalarRankKernels();
const TRankKernels& SseRankKernels();
const TRankKernels& Avx2RankKernels();

// The scalar build, or with Vector the widest build the processor runs.
const TRankKernels& RankKernels(bool vector);

} // namespace ov::rank
