#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ov::vcl {

// Bits per pixel of a bitmap. 24- and 32-bit pixels hold the bytes blue,
// green, red (and a fourth byte, 0 for opaque); an 8-bit pixel is an index
// into the bitmap's ColorTable, which readers of indexed pictures fill.
enum class TPixelFormat : uint8_t
{
    pf8bit,
    pf24bit,
    pf32bit,
};

// Pixel memory of a picture, without any drawing: what image readers fill,
// what the renderer writes display pixels into, and what the windows blit.
//
// Rows are stored top-down, each padded to a multiple of 4 bytes. Image rows
// count from the bottom, so code that walks an image asks RowFromBottom(y)
// for every row; no code steps a pointer from one row into the next.
//
//   vcl::TBitmap bitmap(width, height, vcl::TPixelFormat::pf32bit);
//   for (int32_t y = 0; y < height; ++y)
//       FillRow(bitmap.Pixels32FromBottom(y), width);   // image row y
class TBitmap
{
public:
    // An empty 32-bit bitmap (0 x 0).
    TBitmap() = default;
    // Sides below 0 count as 0; every pixel 0. Raises "Out of memory" when the
    // pixels cannot be allocated.
    TBitmap(int32_t width, int32_t height, TPixelFormat format);

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    TPixelFormat PixelFormat() const { return format_; }
    // Bytes of one pixel: 1, 3 or 4.
    int32_t BytesPerPixel() const;
    // Bytes from the start of one row to the next: the pixels' bytes rounded
    // up to a multiple of 4.
    int32_t BytesPerRow() const { return stride_; }

    // New sides; every pixel 0. Raises "Out of memory" as the constructor.
    void SetSize(int32_t width, int32_t height);

    // Row Row counted from the top (0 is the top row); no check.
    uint8_t* ScanLine(int32_t row) { return Bytes() + static_cast<ptrdiff_t>(row) * stride_; }
    const uint8_t* ScanLine(int32_t row) const { return Bytes() + static_cast<ptrdiff_t>(row) * stride_; }
    // Image row Y counted from the bottom: ScanLine(Height - 1 - Y); no check.
    uint8_t* RowFromBottom(int32_t y) { return ScanLine(height_ - 1 - y); }
    const uint8_t* RowFromBottom(int32_t y) const { return ScanLine(height_ - 1 - y); }
    // The same row as 32-bit pixels 0x00RRGGBB; meaningful for pf32bit only.
    uint32_t* Pixels32FromBottom(int32_t y) { return words_.data() + WordOffset(height_ - 1 - y); }
    const uint32_t* Pixels32FromBottom(int32_t y) const
    {
        return words_.data() + WordOffset(height_ - 1 - y);
    }

    // The colours of the 8-bit indices, 0x00RRGGBB; grey (i, i, i) at first.
    std::array<uint32_t, 256> ColorTable = GreyColorTable();

    // Makes the bitmap 24-bit with the same colours: 32-bit pixels lose their
    // fourth byte, 8-bit pixels take their ColorTable colour. Nothing for a
    // 24-bit bitmap. Raises "Out of memory" as the constructor.
    void ConvertTo24Bit();
    // Makes the bitmap 32-bit with the same colours (0x00RRGGBB), as the
    // views draw it: 8-bit pixels take their ColorTable colour. Nothing for a
    // 32-bit bitmap. Raises "Out of memory" as the constructor.
    void ConvertTo32Bit();

    static std::array<uint32_t, 256> GreyColorTable();

private:
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(words_.data()); }
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(words_.data()); }
    ptrdiff_t WordOffset(int32_t row) const { return static_cast<ptrdiff_t>(row) * (stride_ / 4); }
    static int32_t StrideOf(int32_t width, TPixelFormat format);
    // Words for the current sides and format, all 0.
    static std::vector<uint32_t> Allocate(int32_t width, int32_t height, TPixelFormat format);

    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t stride_ = 0;
    TPixelFormat format_ = TPixelFormat::pf32bit;
    // The pixels in 32-bit words, so every row and every 32-bit pixel is
    // aligned and may be read as uint32_t.
    std::vector<uint32_t> words_;
};

} // namespace ov::vcl
