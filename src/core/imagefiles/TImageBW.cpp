/*
 * Keeps samples in a padded buffer: SetSize fixes the layout, and PadEdges, run once the samples
 * are stored, extends the picture so that GetBlock8x8 can read whole blocks at its right and
 * bottom edges.
 */
#include "imagefiles/TImageBW.h"

#include <algorithm>
#include <cstring>

namespace ov {

namespace {

int32_t RoundUp16(int32_t n)
{
    // Integer division drops the remainder: 17 gives 32 / 16 * 16 = 32, while 16 stays 16.
    return (n + 15) / 16 * 16;
}

} // namespace

void TImageBW::SetSize(int32_t width, int32_t height)
{
    SetSize(width, height, RoundUp16(width), RoundUp16(height));
}

void TImageBW::SetSize(int32_t width, int32_t height, int32_t stride, int32_t paddedHeight)
{
    Width = width;
    Height = height;
    const size_t samples = static_cast<size_t>(stride) * static_cast<size_t>(paddedHeight + 1);
    // An unchanged layout keeps its samples; a new one starts at 0.
    if (stride == Stride && paddedHeight == PaddedHeight && Data.size() == samples) return;
    Stride = stride;
    PaddedHeight = paddedHeight;
    Data.assign(samples, 0);
}

void TImageBW::Fill(uint8_t value)
{
    std::fill(Data.begin(), Data.end(), value);
}

void TImageBW::PadEdges()
{
    if (Width < 1 || Height < 1) return;
    const int32_t usedWidth = std::min(Width, Stride);
    const int32_t usedHeight = std::min(Height, PaddedHeight);
    // Columns go first, so the row copied down afterwards is already filled to the stride.
    for (int32_t y = 0; y < usedHeight; ++y) {
        uint8_t* row = Data.data() + Index(0, y);
        std::fill(row + usedWidth, row + Stride, row[usedWidth - 1]);
    }
    const uint8_t* last = Data.data() + Index(0, usedHeight - 1);
    for (int32_t y = usedHeight; y < PaddedHeight; ++y)
        std::memcpy(Data.data() + Index(0, y), last, static_cast<size_t>(Stride));
}

// Unchecked: X + 7 must stay below Stride and Y + 7 below PaddedHeight.
void TImageBW::GetBlock8x8(int32_t x, int32_t y, int32_t block[64]) const
{
    for (int32_t r = 0; r < 8; ++r) {
        const uint8_t* row = Data.data() + Index(x, y + r);
        for (int32_t c = 0; c < 8; ++c)
            block[8 * r + c] = row[c];
    }
}

} // namespace ov
