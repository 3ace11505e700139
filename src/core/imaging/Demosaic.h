#pragma once

#include <cstdint>

namespace ov {

class TAImage;
class TBWImage;

// Demosaicing: a raw frame of a one-shot colour camera, one plane in which
// every pixel lies behind a red, green or blue filter, becomes a colour image
// or one channel of it. Bayer frames repeat a 2 x 2 cell, X-Trans frames a
// 6 x 6 cell. Rows count from 0 in storage order. The image operations are
// TAImage::SetDemosaicSize and TAImage::Demosaic:
//
//   output.SetDemosaicSize(frame.Width, frame.Height, code);   // raises "Out of memory"
//   output.Demosaic(frame, patternIndex, code, false);         // the frame is only read
//
// or the whole chain of a replayed operation, DemosaicImage.

// Algorithm codes, in the order of the demosaic dialog's list. A code above 7
// counts as half size and colour.
enum : int32_t
{
    kDemosaicBinning = 0,
    kDemosaicBilinear = 1,
    kDemosaicTwoGradients = 2,
    kDemosaicFourGradients = 3,
    kDemosaicGreen = 4,
    kDemosaicRed = 5,
    kDemosaicBlue = 6,
    kDemosaicGrey = 7,
};

// Half-size output: every code but 1, 2 and 3.
bool DemosaicIsBinned(int32_t code);
// What a half-size output needs after the demosaic, on every path (the
// command, a replayed operation, the camera, preprocessing): the header's
// pixel size doubled and the sky solution moved onto the binned pixels.
void ScaleForBinnedDemosaic(TAImage& image);
// Colour output: every code but 4 .. 7.
bool DemosaicIsColor(int32_t code);

// Where red and blue lie in the 2 x 2 Bayer cell, as (row parity, column
// parity); the other two places are green. Pattern index 0: red (odd, odd);
// 1: red (even, even); 2: red (even, odd); 3 and any other value: red (odd,
// even). Blue takes the opposite parities of red.
struct TBayerPattern
{
    int32_t RedRow;
    int32_t RedColumn;

    static TBayerPattern FromIndex(int32_t index);
    // The row holds red (and green), else blue (and green).
    bool IsRedRow(int32_t y) const { return (y & 1) == RedRow; }
    // The column parity of the row's red or blue pixels.
    int32_t ColorColumn(int32_t y) const { return IsRedRow(y) ? RedColumn : 1 - RedColumn; }
};

// Codes 1 .. 3 at full size into a colour Output of the frame's size (nothing
// for a mono output): every pixel keeps its own sample and gets the two
// missing colours from its neighbours, bilinear (1) or along the smoother of
// two (2) or four (3) gradient directions. Rows on all threads; reads beyond
// the frame are mirrored.
void GRGBSynth1x1(TAImage& output, const TBWImage& frame, int32_t pattern, int32_t code);

// The X-Trans green of the whole frame into Dest (of the frame's size) for
// the cell origin (OX, OY); rows on up to 4 threads, reads mirrored.
void XTrGreen(TBWImage& dest, const TBWImage& frame, int32_t ox, int32_t oy);
// A red or blue working plane (TBWImage::XTransRedInit) filled in: every
// missing interior pixel takes the mean of the samples around it, then the
// border is filled and every value made positive.
void XTransFinishPlane(TBWImage& plane);
// The interior fill of XTransFinishPlane, rows on up to 4 threads: a missing
// pixel (sign bit set) becomes -(1e-9 + sum) / count of the samples of its
// 3 x 3 neighbourhood as they were before the pass, stored negated so that
// it never counts as a sample; without samples it keeps its value. Raises
// "Out of memory" when the plane cannot be copied.
void XTrRBFinish1(TBWImage& plane);

// The chain of a replayed demosaic operation on an output of its demosaic
// size: for a Bayer frame with HotPixels above 0 the frame itself is first
// repaired (HotPixelBayerFilterBW; raises "Out of memory", the output
// untouched, when the frame cannot be copied); then TAImage::Demosaic; then
// the white balance in WbMode and BiasMode from a reset record (codes 4 and
// above take neither); then, for Saturation (percent) above 0, the adaptive
// saturation with highlights and background 0.8.
void DemosaicImage(TAImage& output, TBWImage& frame, int32_t pattern, int32_t code, float saturation,
                   float hotPixels, int32_t wbMode, int32_t biasMode, bool xtrans);

} // namespace ov
