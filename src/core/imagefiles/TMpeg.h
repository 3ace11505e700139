#pragma once

#include "imagefiles/TMpegImage.h"
#include "imagefiles/TMpegStream.h"

#include <cstdint>

namespace ov {

namespace vcl {
class TBitmap;
}

// The program's MPEG-1 video encoder: every frame an intra-coded picture at
// one fixed quantiser, a frame that stays longer on screen followed by
// "repeat" pictures that copy it; no motion search, no rate control, no
// B-pictures. The result is an elementary video stream any MPEG-1 decoder
// plays.
//
//   TMpeg mpeg;
//   mpeg.Start(width, height, 8, 2000, 2, output);   // 25 pictures a second
//   for (...) { mpeg.AddFrame(bitmap, -left, top + 1 - bitmap.Height()); mpeg.RepeatFrame(4); }
//   mpeg.Finish();
class TMpeg
{
public:
    // The error Start raises for arguments it cannot code.
    static constexpr const char* kStartError = "MPEGPas initialization failed.\rCheck the input parameters.";
    // Picture-rate indices 0..7: the rates 23.976, 24, 25, 29.97, 30, 50,
    // 59.94 and 60 a second.
    static constexpr int32_t kRateCount = 8;

    TMpegImage Frame;
    TMpegStream Writer;
    bool Started = false;
    int32_t Quantiser = 0;
    // Pictures written since Start, repeats included.
    int32_t PictureCount = 0;
    // Whole pictures a second at the chosen rate.
    int32_t GroupLength = 0;

    // Begins a sequence of Width x Height pictures (1..4095 each) at
    // quantiser 1..31 and picture-rate index RateIndex into Output (not
    // owned): sequence header and a first group of pictures. BitRate is not
    // used. Raises kStartError for other arguments or when already started.
    void Start(int32_t width, int32_t height, int32_t quantiser, int32_t bitRate, int32_t rateIndex,
               IMpegOutput& output);
    // Codes the 24- or 32-bit bitmap as the next picture, its bottom row at
    // picture row bitmap height + OffsetY - 1 (TMpegImage::FromBitmap). Once
    // more than a second of pictures was written, every frame opens a closed
    // group of its own. Raises "MPEGPas not initialized" before Start and
    // "MPEGPas: Bitmap must be 24 or 32 bit" for other bitmaps.
    void AddFrame(const vcl::TBitmap& bitmap, int32_t offsetX, int32_t offsetY);
    // Count pictures that repeat the last one (nothing for Count <= 0).
    void RepeatFrame(int32_t count);
    // Ends the sequence and hands the last bytes to the output; nothing when
    // not started.
    void Finish();
};

} // namespace ov
