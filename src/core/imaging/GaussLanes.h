#pragma once

#include <cstdint>
#include <memory>

namespace ov {

class TBWImage;

// The inner passes of the Gaussian blur (GaussFilter.cpp), in three builds
// with the same arithmetic: one value at a time (GaussLanesScalar.cpp), four
// in the lanes of SSE registers (GaussLanesSse.cpp) and eight in AVX2
// registers (GaussLanesAvx2.cpp). The lanes hold neighbouring pixels of a row,
// or, where a row is filtered at half resolution, the same pixel of
// neighbouring rows. Every value is computed by the same float operations in
// the same order in all three, so they give bit-identical planes and the lane
// count only changes the speed.
//
// The direct and half-resolution methods work on bands of rows: source rows
// are filtered along the row into a ring of lines as the band moves down, and
// the column kernel runs over the ring in vectors along the rows, so the
// plane is read once and written once, and never walked down a column.
namespace gauss {

// Samples of a gathered line before its first and after its last sample:
// the half-resolution line reads up to 89 beyond either end.
inline constexpr int32_t kLineMargin = 90;
// Half-resolution samples computed beyond either end of the half line.
inline constexpr int32_t kHalfMargin = 44;
// Rows of the destination per work item of the enlargement.
inline constexpr int32_t kEnlargeBand = 32;

// The kernel of a run: K holds k0 .. k40 (offset -i uses ki), Taps of them
// applied per side, directly or at half resolution (the weights then already
// divided by 8).
struct TGaussKernel
{
    const float* K;
    int32_t Taps;
    bool HalfResolution;
};

// A block of floats aligned to 64 bytes.
class TFloatBlock
{
public:
    explicit TFloatBlock(int64_t floats);
    float* Data() const { return data_; }

private:
    std::unique_ptr<float[]> block_;
    float* data_;
};

// The buffers of one participant for one line of up to Length samples in up to
// Lanes interleaved lanes: sample s of lane l is element s * Lanes + l.
class TLineScratch
{
public:
    TLineScratch(int32_t length, int32_t lanes);
    // The gathered line at its sample 0, kLineMargin samples before and after.
    float* Line() const { return line_; }
    // The filtered line.
    float* Out() const { return out_; }
    // Half-resolution samples at h(0), kHalfMargin before and after.
    float* Half() const { return half_; }
    // The blurred half line.
    float* Coarse() const { return coarse_; }
    // The line brought back to full resolution at u(0); u(-1) before it.
    float* Fine() const { return fine_; }

private:
    TFloatBlock block_;
    float* line_;
    float* out_;
    float* half_;
    float* coarse_;
    float* fine_;
};

// The buffers of one participant of the 4x reduction of a plane Width wide:
// one source row with mirrored margins and, per tap row, its four phases
// (every fourth sample).
class TReduceScratch
{
public:
    explicit TReduceScratch(int32_t width);
    // The source row at its sample 0; 4 samples before it, and past its end
    // room up to sample Stride() * 4 - 5.
    float* Line() const { return line_; }
    // Phase Q of tap row R (0 .. 6): element m is line sample 4 (m - 1) + Q.
    float* Phase(int32_t r, int32_t q) const { return phases_ + (static_cast<int64_t>(r) * 4 + q) * stride_; }
    int32_t Stride() const { return stride_; }

private:
    int32_t stride_;
    TFloatBlock block_;
    float* line_;
    float* phases_;
};

// The buffers of one participant of the enlargement from a reduced plane
// ReducedWidth wide: the interpolated reduced row and three enlarged rows.
class TEnlargeScratch
{
public:
    explicit TEnlargeScratch(int32_t reducedWidth);
    float* Coarse() const { return coarse_; }
    float* Row(int32_t k) const { return rows_ + static_cast<int64_t>(k) * stride_; }

private:
    int32_t stride_;
    TFloatBlock block_;
    float* coarse_;
    float* rows_;
};

// Output rows the direct method completes per step: its row-filtered lines
// are kept for 2 taps + this many rows.
inline constexpr int32_t kBandGroup = 32;

// The buffers of one participant of the direct method over a band of rows of
// a plane Width wide: one source row with mirrored margins, the ring of
// row-filtered lines the columns are filtered from (twice, so that any
// RingRows consecutive lines follow each other), and for an in-place run the
// row-filtered lines below the plane (reflections of rows the band will have
// overwritten by the time it needs them).
class TBandScratch
{
public:
    TBandScratch(int32_t width, int32_t taps, bool inPlace);
    // The source row at its sample 0; Taps samples before and after.
    float* Line() const { return line_; }
    // Line slot K of the ring (0 .. 2 RingRows() - 1: two copies of the ring
    // one after the other).
    float* Ring(int32_t k) const { return ring_ + static_cast<int64_t>(k) * stride_; }
    int32_t RingRows() const { return ringRows_; }
    // Floats from one line slot to the next.
    int32_t Stride() const { return stride_; }
    // Line of the row Plane height + K (0 .. Taps).
    float* Below(int32_t k) const { return below_ + static_cast<int64_t>(k) * stride_; }

private:
    int32_t stride_;
    int32_t ringRows_;
    TFloatBlock block_;
    float* line_;
    float* ring_;
    float* below_;
};

// The buffers of one participant of the half-resolution method over a band of
// rows of a plane Width wide: the line buffers of the row filter, a ring of
// row-filtered lines, the doubled ring of half-resolution rows the column
// kernel runs over, for an in-place run the half-resolution rows that reflect
// lines past the plane, and the blurred and full-resolution rows of one group
// of output rows.
class THalfBandScratch
{
public:
    THalfBandScratch(int32_t width, int32_t lanes, int32_t taps, bool inPlace);
    const TLineScratch& Row() const { return row_; }
    // Row-filtered line slot K (0 .. LineSlots() - 1).
    float* Line(int32_t k) const { return lines_ + static_cast<int64_t>(k) * stride_; }
    int32_t LineSlots() const { return lineSlots_; }
    // Half-resolution row slot K (0 .. 2 HalfRows() - 1: the ring twice).
    float* Half(int32_t k) const { return halves_ + static_cast<int64_t>(k) * stride_; }
    int32_t HalfRows() const { return halfRows_; }
    // Half-resolution row L / 2 + K (0 .. Taps) of a plane L high.
    float* Below(int32_t k) const { return below_ + static_cast<int64_t>(k) * stride_; }
    // Blurred half-resolution row K of a group (0 .. kBandGroup / 2 + 1).
    float* Coarse(int32_t k) const { return coarse_ + static_cast<int64_t>(k) * stride_; }
    // Full-resolution row K of a group (0 .. kBandGroup + 1).
    float* Fine(int32_t k) const { return fine_ + static_cast<int64_t>(k) * stride_; }
    int32_t Stride() const { return stride_; }

private:
    TLineScratch row_;
    int32_t stride_;
    int32_t lineSlots_;
    int32_t halfRows_;
    TFloatBlock block_;
    float* lines_;
    float* halves_;
    float* below_;
    float* coarse_;
    float* fine_;
};

// How a pass that repairs its final rows as it stores them leaves them: as
// computed, or repaired as the min/max kernels that repair a run in place do
// (RowKernels.h: unusable values +0), with Whole also rounded.
enum class TRowRepair : uint8_t
{
    None,
    Usable,
    Whole
};

// What the caller does with each group of destination rows a pass has just
// written, while they are still in the cache (Call null: nothing). Groups of
// different bands may come from several threads at once. With Repair set, the
// direct method repairs every value so as it stores it and tells Repaired,
// not Call, of each group, with the group's extremes as the min/max kernels
// report them; the other passes always tell Call.
struct TRowsWritten
{
    void (*Call)(void* context, TBWImage& dest, int32_t y0, int32_t y1) = nullptr;
    void* Context = nullptr;
    TRowRepair Repair = TRowRepair::None;
    void (*Repaired)(void* context, TBWImage& dest, int32_t y0, int32_t y1, float min, float max) = nullptr;

    void operator()(TBWImage& dest, int32_t y0, int32_t y1) const
    {
        if (Call != nullptr) Call(Context, dest, y0, y1);
    }
};

struct TLaneKernels
{
    // Rows filtered along the row at once by the half-resolution method.
    int32_t Lanes;
    // Rows Y0 .. Y1 of Dest from Source (which may be Dest when Y0 .. Y1 are
    // all rows) by the direct method: each source line filtered along its row,
    // then along the columns, all in vectors along the rows. Written is told
    // of every group of rows once they are final, the values repaired as they
    // are stored when Written asks for it.
    void (*DirectBand)(const TBWImage& source, TBWImage& dest, int32_t y0, int32_t y1,
                       const TGaussKernel& kernel, TBandScratch& scratch, const TRowsWritten& written);
    // The same by the half-resolution method: Lanes source rows at a time
    // filtered along the row in the lanes of one line, the column steps in
    // vectors along the rows.
    void (*HalfBand)(const TBWImage& source, TBWImage& dest, int32_t y0, int32_t y1,
                     const TGaussKernel& kernel, THalfBandScratch& scratch, const TRowsWritten& written);
    // Row I of Reduced: the 7 x 7 tent of Source around every fourth pixel.
    void (*ReduceRow)(const TBWImage& source, TBWImage& reduced, int32_t i, TReduceScratch& scratch);
    // Rows Y0 .. Y1 of Dest: Reduced enlarged 4 times and smoothed 3 x 3;
    // Written is told of them at the end.
    void (*EnlargeRows)(const TBWImage& reduced, TBWImage& dest, int32_t y0, int32_t y1,
                        TEnlargeScratch& scratch, const TRowsWritten& written);
};

const TLaneKernels& ScalarLaneKernels();
const TLaneKernels& SseLaneKernels();
// Only on processors with AVX2.
const TLaneKernels& Avx2LaneKernels();

} // namespace gauss

} // namespace ov
