#pragma once

#include "base/image/PlaneSelection.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "imaging/BilinearRuns.h"
#include "imaging/RowBands.h"

#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace ov {

// What the resampling operations share: a destination row is a run of source
// positions, worked out first, then read bilinearly in one run
// (BilinearRun), so the reads take the vector lanes whatever map made the
// positions.

// The source positions of one destination row.
struct TRowPositions
{
    std::vector<float> X;
    std::vector<float> Y;
    explicit TRowPositions(int32_t n) : X(static_cast<size_t>(n)), Y(static_cast<size_t>(n)) {}
};

// X[i] = X0 + DX i and Y[i] = Y0 + DY i for the first N columns, in single
// precision (four columns at a time where SSE2 is there, with the same
// operations, so the results are the same).
inline void LinearRowPositions(float x0, float dx, float y0, float dy, TRowPositions& at, int32_t n)
{
    int32_t x = 0;
#if defined(__SSE2__)
    __m128 col = _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f);
    for (; x + 4 <= n; x += 4) {
        _mm_storeu_ps(&at.X[x], _mm_add_ps(_mm_set1_ps(x0), _mm_mul_ps(_mm_set1_ps(dx), col)));
        _mm_storeu_ps(&at.Y[x], _mm_add_ps(_mm_set1_ps(y0), _mm_mul_ps(_mm_set1_ps(dy), col)));
        col = _mm_add_ps(col, _mm_set1_ps(4.0f));
    }
#endif
    for (; x < n; ++x) {
        const float col = static_cast<float>(x);
        at.X[x] = x0 + dx * col;
        at.Y[x] = y0 + dy * col;
    }
}

// Every row of Dest: Positions(y, at) fills the source positions of row y,
// then the row takes Source's bilinear values there. Rows go in bands over
// all threads (ForEachRowInBands); each row is computed alone.
template <class PositionsFn>
void ResampleRows(TBWImage& dest, const TBWImage& source, PositionsFn&& positions)
{
    const int32_t w = dest.Width;
    ForEachRowInBands(
        dest.Height, kGeometryBandRows, [w] { return TRowPositions(w); },
        [&](TRowPositions& at, int32_t y) {
            positions(y, at);
            BilinearRun(source, at.X.data(), at.Y.data(), dest.PixelPtr(0, y), w);
        });
}

// Plane Kind of a run's source: Source's own, or Image's copied into Scratch
// (SelectPlane). Writable, since drivers switch its reading rules for their run.
inline TBWImage& WritableSourcePlane(const TAImage& image, const TAImage* source, TBWImage* scratch,
                                     int32_t kind)
{
    SelectPlane(image, source, scratch, kind);
    return scratch != nullptr ? *scratch : *PlaneOfCode(*source, kind);
}

} // namespace ov
