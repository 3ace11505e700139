#pragma once

#include <cstdint>
#include <emmintrin.h>

namespace ov {

namespace vcl {
class TBitmap;
}

// The work record of the display renderers: a run of an image's pixels that
// becomes 32-bit display pixels 0x00RRGGBB through the display tables and the
// palette. The image model fills it, cuts it into chunks and picks a kernel.
//
// Pixels are numbered as in the planes, i = x + y * width with row 0 at the
// bottom; pixel i goes to DestBase->Pixels32FromBottom(y)[x]. A kernel walks
// its run row by row, so a chunk may start and end anywhere in a row.
//
// One channel value v becomes the display byte 0 when v <= black, 255 when
// v >= white, else Lut[Round((v - black) * scale)], the index kept inside
// 0..4095 whatever the levels. Every kernel of a display case gives exactly
// the same pixels as its scalar form; the vector forms only go faster.
//
//   TRowJob job = ...;                        // levels, tables, planes, bitmap
//   if (job.PrepareChunk(0, job.Total)) job.RenderRGBSse();
struct TRowJob
{
    // Entries of one byte table.
    static constexpr int32_t kTableSize = 4096;

    // Pixels this job renders.
    int32_t Count = 0;
    // Set to 1 by the vector kernels once all their pixels are stored; read
    // by another thread through WaitDone.
    int32_t Done = 0;
    // Pixels of the whole image.
    int32_t Total = 0;
    // Table scale of the main plane (green of colour), about 4095 / (White - Black).
    float Scale = 0.0f;
    float Black = 0.0f;
    float White = 0.0f;
    // The byte table; for the balanced kernels three tables one after the
    // other: green, red, blue.
    const uint8_t* Lut = nullptr;
    // The first output pixel of the job.
    uint32_t* Dest = nullptr;
    // The planes at the job's first pixel; Red and Blue only for colour.
    const float* Red = nullptr;
    const float* Green = nullptr;
    const float* Blue = nullptr;
    // The palette's 256 packed colours.
    const uint32_t* Colors = nullptr;
    // The bitmap of the whole image (32-bit, the image's size) and the planes
    // at pixel 0, from which chunks are cut.
    vcl::TBitmap* DestBase = nullptr;
    const float* RedBase = nullptr;
    const float* GreenBase = nullptr;
    const float* BlueBase = nullptr;
    // Levels and scales of the red and blue channels of the balanced kernels.
    float ScaleRed = 0.0f;
    float ScaleBlue = 0.0f;
    float BlackRed = 0.0f;
    float BlackBlue = 0.0f;
    float WhiteRed = 0.0f;
    float WhiteBlue = 0.0f;
    // Scale * 255 / 4095.
    float Scale255 = 0.0f;
    // The job's first pixel.
    int32_t Start = 0;

    // False when Start is at or past Total; else the job covers
    // min(Total - Start, Size) pixels (at least 1) from pixel Start, and its
    // pointers are the base pointers advanced by Start pixels.
    bool PrepareChunk(int32_t start, int32_t size);
    // On a copy of a job: keeps the second half, Count - Count div 2 pixels
    // from Count div 2 on (the other copy keeps Count div 2, HalveInt).
    void SplitHalf();
    void SetDone();
    // Busy-waits until Done is not 0.
    void WaitDone();

    // Mono: grey (t, t, t) of the main plane's byte t, or Colors[t] with
    // WithColors. Scalar.
    void RenderMonoPalette(bool withColors);
    // Mono, grey, 16 pixels per step.
    void RenderMonoPaletteSse();
    // Mono through Colors, vector form.
    void RenderMonoPalettePair();
    // Colour: blue + 256 green + 65536 red bytes; with Invert each byte is 255
    // minus itself. Scalar.
    void RenderRGB(bool invert);
    // Colour, plain, 4 pixels per step.
    void RenderRGBSse();
    // Colour, plain, linear, without the table: each channel
    // rint((clamp(v, Black, White) - Black) * Scale255), 4 pixels per step.
    void RenderRGBSse2();
    // Colour, inverted, vector form.
    void RenderRGBPair();
    // Colour through Colors by the luminance 0.5 green + 0.375 red + 0.125
    // blue (float). Scalar.
    void RenderLuminancePalette();
    void RenderLuminancePalettePair();
    // Colour with levels, scales and a table per channel (green: Black,
    // White, Scale, Lut[0..4095]; red: BlackRed, WhiteRed, ScaleRed, the
    // second table; blue: the third). Scalar.
    void RenderRGBBalanced();
    void RenderRGBBalancedPair();
};

// Round(T) kept inside 0..4095, so that levels or pixels that are not finite
// never read outside a table; NaN gives 0. Halves go to even, as in the
// vector kernels' conversion.
inline int32_t DisplayTableIndex(float t)
{
    constexpr float kTop = TRowJob::kTableSize - 1;
    t = t > 0.0f ? t : 0.0f;
    t = t < kTop ? t : kTop;
    return _mm_cvtss_si32(_mm_set_ss(t));
}

// The display byte of one value: 0 at or below Black, 255 at or above White,
// else Lut[DisplayTableIndex((V - Black) * Scale)], computed in float.
inline uint32_t DisplayByteOf(float v, float black, float white, float scale, const uint8_t* lut)
{
    if (v <= black) return 0;
    if (v >= white) return 255;
    return lut[DisplayTableIndex((v - black) * scale)];
}

// The vector kernels take their AVX2 form on processors that have it unless
// this switch is off (tests and benchmarks measure the SSE2 form with it).
void SetRowJobAvx2(bool on);
// The processor has AVX2 and the switch is on.
bool RowJobAvx2();

// The direct switch: a colour image with the grey palette and the linear
// curve (kind 0) renders through RenderRGBSse2 on the vector path instead of
// the table. Off by default; only the diagnostics set it.
void SetRowJobDirect(bool on);
bool RowJobDirect();

// N div 2: the first copy of a job keeps the first half of its pixels.
inline void HalveInt(int32_t& n)
{
    n /= 2;
}

} // namespace ov
