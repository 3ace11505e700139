#include "imagefiles/TMpegImage.h"

#include "imagefiles/MpegBlocks.h"
#include "imagefiles/TMpegStream.h"
#include "vcl/Rounding.h"
#include "vcl/TBitmap.h"

#include <algorithm>
#include <array>

namespace ov {

namespace {

// Y = round(0.2578125 R + 0.50703125 G + 0.09453125 B) + 16, halves to even,
// the sum taken in doubles in that order. The weights are 330, 649 and 121
// 1280ths: the whole-number sum decides the rounding, which the doubles
// cannot get wrong by a 1280th; only where it ends in exactly a half do the
// doubles decide, as computed.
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

uint8_t Luma(int32_t r, int32_t g, int32_t b)
{
    const int32_t sum = 330 * r + 649 * g + 121 * b;
    // sum / 1280 as (sum / 256) / 5, the division by 5 by multiplying.
    const int32_t whole = ((sum >> 8) * 52429) >> 18;
    const int32_t rest = sum - whole * 1280;
    int32_t y = whole + static_cast<int32_t>(rest > 640);
    if (rest == 640) [[unlikely]] {
        const TLumaTables& t = LumaTables();
        y = detail::RoundInRange(t.Red[static_cast<size_t>(r)] + t.Green[static_cast<size_t>(g)] +
                                 t.Blue[static_cast<size_t>(b)]);
    }
    return static_cast<uint8_t>(y + 16);
}

struct TRgb
{
    int32_t R = 0, G = 0, B = 0;
};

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
    const int32_t bytesPerPixel = bitmap.BytesPerPixel();
    const int32_t width = bitmap.Width();
    const int32_t height = bitmap.Height();
    // The columns of a row that fall on the picture.
    const int32_t firstInside = std::clamp(-offsetX, 0, width);
    const int32_t endInside = std::clamp(Y.Stride - offsetX, firstInside, width);
    // The pixel kept for the chroma of the next odd column; not reset
    // between rows.
    TRgb kept;
    const auto pixelAt = [bytesPerPixel](const uint8_t* row, int32_t j) {
        const uint8_t* p = row + static_cast<ptrdiff_t>(bytesPerPixel) * j;
        return TRgb{p[2], p[1], p[0]};
    };
    // Keeps the last pixel of columns [From, To) with an even picture column
    // that is not the row's last pixel, as walking them would.
    const auto keepLastEven = [&](const uint8_t* row, int32_t from, int32_t to) {
        to = std::min(to, width - 1);
        if (to <= from) return;
        const int32_t last = (offsetX + to - 1) % 2 == 0 ? to - 1 : to - 2;
        if (last >= from) kept = pixelAt(row, last);
    };
    for (int32_t i = 0; i < height; ++i) {
        const int32_t f = height + offsetY - i - 1;
        const uint8_t* row = bitmap.RowFromBottom(i);
        if (f < 0 || f >= Y.PaddedHeight) {
            // Outside the picture only the kept pixel follows the row.
            keepLastEven(row, 0, width);
            continue;
        }
        keepLastEven(row, 0, firstInside);
        uint8_t* yRow = Y.Data.data() + static_cast<size_t>(f) * static_cast<size_t>(Y.Stride);
        const bool storeChroma = f % 2 != 0 || i == 0;
        uint8_t* cbRow = Cb.Data.data() + static_cast<size_t>(f / 2) * static_cast<size_t>(Cb.Stride);
        uint8_t* crRow = Cr.Data.data() + static_cast<size_t>(f / 2) * static_cast<size_t>(Cr.Stride);
        for (int32_t j = firstInside; j < endInside; ++j) {
            const int32_t c = offsetX + j;
            const TRgb current = pixelAt(row, j);
            yRow[c] = Luma(current.R, current.G, current.B);
            if (c % 2 == 0 && j != width - 1) {
                kept = current;
                continue;
            }
            const int32_t r = (kept.R + current.R) >> 1;
            const int32_t g = (kept.G + current.G) >> 1;
            const int32_t b = (kept.B + current.B) >> 1;
            const auto cb = static_cast<uint8_t>((63 * b - 21 * r - 42 * g) / 128 + 128);
            const auto cr = static_cast<uint8_t>((63 * r - 53 * g - 10 * b) / 128 + 128);
            uint8_t& storedCb = cbRow[c / 2];
            uint8_t& storedCr = crRow[c / 2];
            storedCb = storeChroma ? cb : static_cast<uint8_t>((storedCb + cb) >> 1);
            storedCr = storeChroma ? cr : static_cast<uint8_t>((storedCr + cr) >> 1);
        }
        keepLastEven(row, endInside, width);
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
