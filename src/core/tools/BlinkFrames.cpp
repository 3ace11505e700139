/*
 * Prepares the display bitmaps of a blink run and hands them to the animation writers. A frame is
 * attached to its bitmap, then shifted in place or resampled through a work image and copied back,
 * and tinted either during that copy or in a pass of its own. The matrix used for this can come
 * from the star matching here, which changes the caller's matrix only on success. Frame and work
 * images belong to the caller, and the frame is attached only during the call.
 */
#include "tools/BlinkFrames.h"

#include "base/image/TAImage.h"
#include "documents/drawing/TImg32.h"
#include "imagefiles/ImageWriters.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace ov {

namespace {

// Lets the frame's bitmap go however the preparation ends.
struct TBlinkAttachment
{
    TImg32& Surface;
    ~TBlinkAttachment() { Surface.Clear(); }
};

// Work's pixels into the frame, bottom rows on bottom rows; what Work does
// not cover turns black as the resampling's outside does. A tint channel of
// 0 or more tints each row while it is still in the cache.
void CopyBackInto(const TImg32& work, TImg32& frame, int32_t tint)
{
    // Only the width is cut to the smaller image here; with a 100 pixel wide work image and a 120
    // pixel wide frame, 100 pixels are copied and 20 turn black.
    const int32_t w = std::min(work.Width, frame.Width);
    for (int32_t y = 0; y < frame.Height; ++y) {
        uint32_t* row = frame.PixelPtr(0, y);
        if (y >= work.Height) {
            std::fill(row, row + frame.Width, 0u);
        } else {
            const uint32_t* source = work.PixelPtr(0, y);
            std::copy(source, source + w, row);
            std::fill(row + w, row + frame.Width, 0u);
        }
        if (tint >= 0) TintChannelPixels(row, frame.Width, tint);
    }
}

// True when the tint (a channel of 0 or more) was laid on with the copy.
bool DrawAlignment(TImg32& frame, TImg32& work, const TAlignMatrix& alignment, int32_t w0, int32_t h0,
                   const TBlinkFrameLook& look, int32_t tint)
{
    // A pure shift needs no work image and ignores the tint, so the false returned here leaves the
    // tinting to the caller.
    if (alignment.IsPureShift()) {
        double tx = alignment.TX;
        double ty = alignment.TY;
        if (!look.Fractional) {
            tx = RoundClamped(tx);
            ty = RoundClamped(ty);
        }
        frame.ShiftSubPixel(tx, ty, look.Sse);
        return false;
    }
    // Inverted in a copy, as the caller's matrix is const. A singular matrix raises here, before
    // any pixel has changed.
    TAlignMatrix m = alignment;
    m.Invert();
    // The work image has the size of frame 0, which may differ from this frame's; the copy back
    // copes with both cases.
    work.SetSize(w0, h0);
    frame.AffineTo(work, static_cast<float>(m.A11), static_cast<float>(m.A12), static_cast<float>(m.A21),
                   static_cast<float>(m.A22), static_cast<float>(m.TX), static_cast<float>(m.TY), look.Sse);
    CopyBackInto(work, frame, tint);
    return tint >= 0;
}

} // namespace

bool PrepareBlinkFrame(vcl::TBitmap& bitmap, int32_t i, int32_t count, const TAlignMatrix& alignment,
                       int32_t w0, int32_t h0, const TBlinkFrameLook& look, TImg32& frame, TImg32& work)
{
    frame.AttachBitmap(bitmap);
    // Declared right after attaching, so the bitmap is released on the normal return and also when
    // the inversion raises.
    const TBlinkAttachment attachment{frame};
    const int32_t tint = look.FalseColors ? BlinkTintChannel(i, count) : -1;
    bool drawn = false;
    bool tinted = false;
    if (i > 0 && !alignment.IsIdentity()) {
        tinted = DrawAlignment(frame, work, alignment, w0, h0, look, tint);
        drawn = true;
    }
    if (look.FalseColors) {
        // Tinted only if the copy back has not done it already, so no frame gets its tint twice.
        if (!tinted) frame.TintChannel(tint);
        drawn = true;
    }
    return drawn;
}

bool FindBlinkAlignment(TBlinkAlignKind kind, TAImage& reference, TAImage& image, TAlignMatrix& alignment)
{
    switch (kind) {
    case TBlinkAlignKind::Shift: {
        float dx = 0;
        float dy = 0;
        if (!reference.FindShiftByStars(image, dx, dy)) return false;
        alignment.SetTranslation(-dx, -dy);
        return true;
    }
    case TBlinkAlignKind::ShiftRotation: {
        float dx = 0;
        float dy = 0;
        float angle = 0;
        if (!reference.FindShiftRotationByStars(image, 180.0f, dx, dy, angle)) return false;
        TAlignMatrix m;
        m.SetRotation(angle, -dx, -dy, image.Width(), image.Height());
        alignment = m;
        return true;
    }
    case TBlinkAlignKind::Affine: {
        // Matched into a local matrix, so a failed match cannot leave a half-written result with
        // the caller.
        TAlignMatrix m;
        if (!reference.FindAlignMatrix(image, 700, true, m)) return false;
        alignment = m;
        return true;
    }
    }
    return false;
}

bool SaveBlinkAnimation(TAnimationFormat format, std::span<const vcl::TBitmap* const> frames,
                        const TRect& rect, const std::string& fileName, int32_t intervalMs, int32_t q,
                        bool grey)
{
    // Computed outside the try block, so an invalid item raises to the caller instead of ending as
    // a plain false.
    const int32_t levels = AnimationLevels(q);
    const int32_t quantiser = AnimationQuantiser(q);
    try {
        switch (format) {
        case TAnimationFormat::Png:
            return SaveAnimatedPNG(frames, rect, fileName, intervalMs, levels, grey);
        case TAnimationFormat::Mpeg:
            return SaveMPEG(frames, rect, fileName, intervalMs, quantiser);
        default:
            return SaveFramesGIF(frames, rect, fileName, intervalMs, levels);
        }
    } catch (const std::exception&) {
        // The caller shows the write-error box for any failure.
        return false;
    }
}

} // namespace ov
