#include "imagefiles/TMpegImage.h"

#include "imagefiles/MpegBlocks.h"
#include "imagefiles/TMpegStream.h"
#include "vcl/TBitmap.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ov {

namespace {

// The luma weights times each 8-bit value, summed in the same order for every
// pixel: red, then green, then blue.
struct TLumaTables
{
    std::array<double, 256> Red, Green, Blue;
    TLumaTables()
    {
        for (int32_t v = 0; v < 256; ++v) {
            Red[static_cast<size_t>(v)] = 0.2578125 * v;
            Green[static_cast<size_t>(v)] = 0.50703125 * v;
            Blue[static_cast<size_t>(v)] = 0.09453125 * v;
        }
    }
};

const TLumaTables& LumaTables()
{
    static const TLumaTables tables;
    return tables;
}

struct TRgb
{
    int32_t R = 0, G = 0, B = 0;
};

// The sample on the chroma planes for the mean of two pixels.
void StoreChroma(TMpegImage& frame, TRgb kept, TRgb current, int32_t x, int32_t y, bool store)
{
    const int32_t r = (kept.R + current.R) >> 1;
    const int32_t g = (kept.G + current.G) >> 1;
    const int32_t b = (kept.B + current.B) >> 1;
    const auto cb = static_cast<uint8_t>((63 * b - 21 * r - 42 * g) / 128 + 128);
    const auto cr = static_cast<uint8_t>((63 * r - 53 * g - 10 * b) / 128 + 128);
    if (store) {
        frame.Cb.SetPixel(x, y, cb);
        frame.Cr.SetPixel(x, y, cr);
    } else {
        frame.Cb.AveragePixel(x, y, cb);
        frame.Cr.AveragePixel(x, y, cr);
    }
}

} // namespace

void TMpegImage::SetSize(int32_t width, int32_t height)
{
    Y.SetSize(width, height);
    // The chroma planes cover the macroblocks of Y whatever its sides.
    const int32_t chromaWidth = std::max(width / 2, 1), chromaHeight = std::max(height / 2, 1);
    Cb.SetSize(chromaWidth, chromaHeight, Y.Stride / 2, Y.PaddedHeight / 2);
    Cr.SetSize(chromaWidth, chromaHeight, Y.Stride / 2, Y.PaddedHeight / 2);
    Y.Fill(0);
    Cb.Fill(128);
    Cr.Fill(128);
}

void TMpegImage::FromBitmap(const vcl::TBitmap& bitmap, int32_t offsetX, int32_t offsetY)
{
    const TLumaTables& luma = LumaTables();
    const int32_t bytesPerPixel = bitmap.BytesPerPixel();
    const int32_t width = bitmap.Width();
    const int32_t height = bitmap.Height();
    // The pixel kept for the chroma of the next odd column; not reset
    // between rows.
    TRgb kept;
    for (int32_t i = 0; i < height; ++i) {
        const int32_t f = height + offsetY - i - 1;
        const bool rowInside = f >= 0 && f < Y.PaddedHeight;
        const bool storeChroma = f % 2 != 0 || i == 0;
        const uint8_t* row = bitmap.RowFromBottom(i);
        for (int32_t j = 0; j < width; ++j) {
            const int32_t c = offsetX + j;
            const bool last = j == width - 1;
            const bool even = c % 2 == 0;
            if (!rowInside || c < 0 || c >= Y.Stride) {
                // Outside the picture only the kept pixel follows the row.
                if (even && !last)
                    kept = {row[bytesPerPixel * j + 2], row[bytesPerPixel * j + 1], row[bytesPerPixel * j]};
                continue;
            }
            const uint8_t* p = row + static_cast<ptrdiff_t>(bytesPerPixel) * j;
            const TRgb current{p[2], p[1], p[0]};
            const double y = luma.Red[p[2]] + luma.Green[p[1]] + luma.Blue[p[0]];
            Y.SetPixel(c, f, static_cast<uint8_t>(std::lrint(y) + 16));
            if (even && !last)
                kept = current;
            else
                StoreChroma(*this, kept, current, c / 2, f / 2, storeChroma);
        }
    }
    Y.PadEdges();
    Cb.PadEdges();
    Cr.PadEdges();
}

void TMpegImage::EncodePicture(TMpegStream& stream, int32_t quantiser) const
{
    MpegStartPicture(stream);
    stream.PutSliceHeader(quantiser);
    for (int32_t y = 0; y < Y.PaddedHeight; y += 16)
        for (int32_t x = 0; x < Y.Stride; x += 16) {
            stream.PutBit(1); // address increment 1
            stream.PutBit(1); // intra
            EncodeMacroblock(stream, x, y, quantiser);
        }
}

void TMpegImage::EncodeMacroblock(TMpegStream& stream, int32_t x, int32_t y, int32_t quantiser) const
{
    int32_t block[64];
    for (const auto [bx, by] :
         {std::array{x, y}, std::array{x + 8, y}, std::array{x, y + 8}, std::array{x + 8, y + 8}}) {
        Y.GetBlock8x8(bx, by, block);
        MpegEncodeBlock(stream, block, quantiser, kMpegLuma);
    }
    Cb.GetBlock8x8(x / 2, y / 2, block);
    MpegEncodeBlock(stream, block, quantiser, kMpegCb);
    Cr.GetBlock8x8(x / 2, y / 2, block);
    MpegEncodeBlock(stream, block, quantiser, kMpegCr);
}

} // namespace ov
