#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ov {

// One 8-bit sample plane of the MPEG-1 encoder (TMpegImage): Width x Height
// samples in use, padded to Stride x PaddedHeight (whole macroblocks), row 0
// the top row.
class TImageBW
{
public:
    // Stride x (PaddedHeight + 1) samples, row after row.
    std::vector<uint8_t> Data;
    int32_t Height = 64;
    int32_t Width = 64;
    int32_t Stride = 64;
    int32_t PaddedHeight = 64;

    TImageBW() : Data(4096) {}

    // Width x Height in a stride and padded height of the sides rounded up
    // to multiples of 16.
    void SetSize(int32_t width, int32_t height);
    // The same with the padded sizes given (multiples of 8).
    void SetSize(int32_t width, int32_t height, int32_t stride, int32_t paddedHeight);
    void Fill(uint8_t value);
    // Stores inside Stride x PaddedHeight; nothing outside.
    void SetPixel(int32_t x, int32_t y, uint8_t value)
    {
        if (Inside(x, y)) Data[Index(x, y)] = value;
    }
    // The stored sample becomes the mean of it and Value (rounded down).
    void AveragePixel(int32_t x, int32_t y, uint8_t value)
    {
        if (Inside(x, y)) Data[Index(x, y)] = static_cast<uint8_t>((Data[Index(x, y)] + value) >> 1);
    }
    // Copies the last column in use to the right up to the stride, then the
    // last row in use down to the padded height.
    void PadEdges();
    // The 8 x 8 samples whose top-left one is (X, Y), row after row.
    void GetBlock8x8(int32_t x, int32_t y, int32_t block[64]) const;

private:
    bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < Stride && y < PaddedHeight; }
    size_t Index(int32_t x, int32_t y) const
    {
        return static_cast<size_t>(y) * static_cast<size_t>(Stride) + static_cast<size_t>(x);
    }
};

} // namespace ov
