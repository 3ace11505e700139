#pragma once

#include <cstdint>
#include <memory>

namespace ov {

class TBWImage;

// The inner passes of the Gaussian blur (GaussFilter.cpp), in three builds
// with the same arithmetic: one line at a time (GaussLanesScalar.cpp), four
// lines in the lanes of SSE registers (GaussLanesSse.cpp) and eight in AVX2
// registers (GaussLanesAvx2.cpp). Every value is computed by the same float
// operations in the same order in all three, so they give bit-identical
// planes and the lane count only changes the speed.
namespace gauss {

// Kernel weights k0 .. k40 (offset -i uses ki).
inline constexpr int32_t kKernelSize = 41;
// Samples of a gathered line before its first and after its last sample:
// the half-resolution line reads up to 89 beyond either end.
inline constexpr int32_t kLineMargin = 90;
// Half-resolution samples computed beyond either end of the half line.
inline constexpr int32_t kHalfMargin = 44;
// Rows of the destination per work item of the enlargement.
inline constexpr int32_t kEnlargeBand = 32;

// How one line is filtered: directly with Taps weights per side, or at half
// resolution (the weights then already divided by 8).
struct TLineSpec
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

// The buffers of one participant for lines of up to Length samples in up to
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

struct TLaneKernels
{
    // Lines per call of Rows and Columns.
    int32_t Lanes;
    // Rows Y .. Y + Lanes - 1 of Source filtered into the same rows of Dest
    // (Source may be Dest).
    void (*Rows)(const TBWImage& source, TBWImage& dest, int32_t y, const TLineSpec& spec,
                 TLineScratch& scratch);
    // Rows Y0 .. Y1 of Dest from Source (which may be Dest when Y0 .. Y1 are
    // all rows) by the direct method: each source line filtered along its row,
    // then along the columns, all in vectors along the rows.
    void (*DirectBand)(const TBWImage& source, TBWImage& dest, int32_t y0, int32_t y1, const TLineSpec& spec,
                       TBandScratch& scratch);
    // Columns X .. X + Lanes - 1 of Plane filtered in place.
    void (*Columns)(TBWImage& plane, int32_t x, const TLineSpec& spec, TLineScratch& scratch);
    // Row I of Reduced: the 7 x 7 tent of Source around every fourth pixel.
    void (*ReduceRow)(const TBWImage& source, TBWImage& reduced, int32_t i, TReduceScratch& scratch);
    // Rows Y0 .. Y1 of Dest: Reduced enlarged 4 times and smoothed 3 x 3.
    void (*EnlargeRows)(const TBWImage& reduced, TBWImage& dest, int32_t y0, int32_t y1,
                        TEnlargeScratch& scratch);
};

const TLaneKernels& ScalarLaneKernels();
const TLaneKernels& SseLaneKernels();
// Only on processors with AVX2.
const TLaneKernels& Avx2LaneKernels();

} // namespace gauss

} // namespace ov
