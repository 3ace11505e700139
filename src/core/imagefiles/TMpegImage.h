#pragma once

#include "imagefiles/TImageBW.h"

#include <cstdint>

namespace ov {

namespace vcl {
class TBitmap;
}
class TMpegStream;

// One frame of the MPEG-1 encoder as Y, Cb and Cr planes; the chroma planes
// have half the width and height of Y (at least 1) and cover the same
// macroblocks. The planes keep the last frame, so a bitmap that covers only
// part of the picture leaves the rest as it was.
class TMpegImage
{
public:
    TImageBW Y;
    TImageBW Cr;
    TImageBW Cb;

    // Sizes the planes for a Width x Height picture: Y filled with 0, Cb and
    // Cr with 128.
    void SetSize(int32_t width, int32_t height);
    // Takes a 24- or 32-bit bitmap: its bottom row at picture row
    // bitmap height + OffsetY - 1, its column j at picture column
    // OffsetX + j; what falls outside the picture is dropped. Y is the
    // rounded weighted sum of red, green and blue plus 16; Cb and Cr are made
    // from pairs of pixels and averaged over pairs of rows. The planes' edges
    // are then padded to whole macroblocks.
    void FromBitmap(const vcl::TBitmap& bitmap, int32_t offsetX, int32_t offsetY);
    // An intra-coded picture of the planes: header, one slice, and every
    // macroblock from the top left, each four Y blocks, Cb and Cr.
    void EncodePicture(TMpegStream& stream, int32_t quantiser) const;
    // The six blocks of the macroblock whose top-left Y sample is (X, Y).
    void EncodeMacroblock(TMpegStream& stream, int32_t x, int32_t y, int32_t quantiser) const;
};

} // namespace ov
