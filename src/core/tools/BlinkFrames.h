#pragma once

#include "base/geometry/TAlignMatrix.h"
#include "tools/BlinkRules.h"
#include "vcl/TRect.h"

#include <cstdint>
#include <span>
#include <string>

namespace ov {

class TAImage;
class TImg32;

namespace vcl {
class TBitmap;
}

// What the full-screen blink window does to its frames' display bitmaps:
// lay frame i onto frame 0 by its alignment, tint it, find the alignments by
// star matching and write the frames as an animation. Every bitmap is 32-bit,
// rows counted from the bottom as image rows are.

struct TBlinkFrameLook
{
    // Shift by fractions of a pixel; otherwise pure shifts are rounded.
    bool Fractional = false;
    // "Alternate colors".
    bool FalseColors = false;
    // Allow the processor's vector path.
    bool Sse = true;
};

// Draws Alignment (frame I onto frame 0 of W0 x H0) and the tint of frame I
// of Count into Bitmap, through Frame (attached for the call) and Work (the
// resampling target). True when the bitmap was drawn on. Frame 0 and the
// identity are left as they are. A matrix that is no pure shift is sampled
// bilinearly at its inverse, black outside the frame; the inverse of a
// singular matrix raises "Inverse align matrix".
bool PrepareBlinkFrame(vcl::TBitmap& bitmap, int32_t i, int32_t count, const TAlignMatrix& alignment,
                       int32_t w0, int32_t h0, const TBlinkFrameLook& look, TImg32& frame, TImg32& work);

enum class TBlinkAlignKind
{
    Shift,
    ShiftRotation,
    Affine,
};
// The alignment of Image onto Reference by star matching; false, Alignment
// untouched, when the stars do not match.
bool FindBlinkAlignment(TBlinkAlignKind kind, TAImage& reference, TAImage& image, TAlignMatrix& alignment);

// Writes Frames cropped to Rect (image pixels, rows upward: Bottom <= Top)
// as Format, each shown IntervalMs, at compression item Q (raises
// "Compression quality" outside 0..5 before anything is written). False when
// the writer fails or raises.
bool SaveBlinkAnimation(TAnimationFormat format, std::span<const vcl::TBitmap* const> frames,
                        const TRect& rect, const std::string& fileName, int32_t intervalMs, int32_t q,
                        bool grey);

} // namespace ov
