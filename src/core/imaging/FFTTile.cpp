#include "base/image/TBWImage.h"
#include "imaging/FFT.h"
#include "imaging/FFTSteps.h"
#include "imaging/FFTTileLanes.h"
#include "imaging/FFTTileLines.h"
#include "imaging/FloatLanes.h"

#include <cstdint>
#include <xmmintrin.h>

// The 64-point tile engine. One radix-2 transform of 64 complex values serves
// the columns (two real columns as the real and imaginary parts of one
// sequence) and the frequency rows. The lane forms run four (SSE2) or eight
// (AVX2, where the processor has it) such sequences at once, one in each
// lane, with the same operations in the same order as the one-at-a-time
// form, so all give the same values (FFTTileLines.h).

namespace ov {

namespace {

using tiles::kFreqRows;
using tiles::kN;
using tiles::kReverse;

// The pixel lanes of FloatLanes.h with the moves of the tile transforms.
struct TOne : lanes::TOneLane
{
    static void Split(const float* p, T& even, T& odd)
    {
        even = p[0];
        odd = p[1];
    }
    static void Join(float* p, T even, T odd)
    {
        p[0] = even;
        p[1] = odd;
    }
    static void Transpose(T (&)[1]) {}
};

struct TLanes4 : lanes::TFourLanes
{
    static void Split(const float* p, T& even, T& odd)
    {
        const T a = _mm_loadu_ps(p), b = _mm_loadu_ps(p + 4);
        even = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        odd = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
    }
    static void Join(float* p, T even, T odd)
    {
        _mm_storeu_ps(p, _mm_unpacklo_ps(even, odd));
        _mm_storeu_ps(p + 4, _mm_unpackhi_ps(even, odd));
    }
    static void Transpose(T (&r)[4]) { _MM_TRANSPOSE4_PS(r[0], r[1], r[2], r[3]); }
};

bool IsTilePlane(const TBWImage& plane)
{
    return plane.Width == kTileSide && plane.Height == kTileRows && plane.Data != nullptr;
}

bool UseAvx2()
{
    return fft::Avx2Enabled();
}

} // namespace

void ComplexFFT64(float* data, bool forward)
{
    float re[kN], im[kN];
    for (int32_t i = 0; i < kN; ++i) {
        re[kReverse.Index[i]] = data[2 * i];
        im[kReverse.Index[i]] = data[2 * i + 1];
    }
    tiles::Stages64<TOne>(re, im, forward);
    for (int32_t i = 0; i < kN; ++i) {
        data[2 * i] = re[i];
        data[2 * i + 1] = im[i];
    }
}

void TileColumnsForward(TBWImage& plane, bool lanes)
{
    if (!IsTilePlane(plane)) return;
    if (!lanes)
        tiles::ColumnsForward<TOne>(plane.Data);
    else if (UseAvx2())
        tiles::ColumnsForwardAvx2(plane.Data);
    else
        tiles::ColumnsForward<TLanes4>(plane.Data);
}

void TileRowsTransform(TBWImage& plane, bool inverse, bool lanes)
{
    if (!IsTilePlane(plane)) return;
    int32_t v = 0;
    if (lanes && UseAvx2()) {
        tiles::RowsAvx2(plane.Data, !inverse);
        v = kFreqRows - 1;
    } else if (lanes) {
        for (; v + TLanes4::N <= kFreqRows; v += TLanes4::N)
            tiles::Rows<TLanes4>(plane.Data, v, !inverse);
    }
    for (; v < kFreqRows; ++v)
        tiles::Rows<TOne>(plane.Data, v, !inverse);
}

void TileColumnsInverse(TBWImage& plane, bool lanes)
{
    if (!IsTilePlane(plane)) return;
    if (!lanes)
        tiles::ColumnsInverse<TOne>(plane.Data);
    else if (UseAvx2())
        tiles::ColumnsInverseAvx2(plane.Data);
    else
        tiles::ColumnsInverse<TLanes4>(plane.Data);
}

void TileSpectrumMultiply(TBWImage& plane, const TBWImage& kernel, bool lanes)
{
    if (!IsTilePlane(plane) || !IsTilePlane(kernel)) return;
    if (!lanes)
        tiles::Multiply<TOne>(plane.Data, kernel.Data);
    else if (UseAvx2())
        tiles::MultiplyAvx2(plane.Data, kernel.Data);
    else
        tiles::Multiply<TLanes4>(plane.Data, kernel.Data);
}

} // namespace ov
