/*
 * Keeps pixels in a zero-filled vector of 32-bit words, each row padded to whole words. SetSize
 * works out the stride and allocates. The two converters fill a second bitmap in the target format
 * row by row and then move it over this one, so a failed allocation leaves the original as it was.
 */
#include "vcl/TBitmap.h"

#include "vcl/EOrvetica.h"

#include <algorithm>
#include <limits>
#include <new>

namespace ov::vcl {

namespace {

int32_t BytesOf(TPixelFormat format)
{
    switch (format) {
    case TPixelFormat::pf8bit:
        return 1;
    case TPixelFormat::pf24bit:
        return 3;
    case TPixelFormat::pf32bit:
        break;
    }
    return 4;
}

// The bytes of a 24-bit pixel as they lie in memory: blue, green, red.
void Store24(uint8_t* p, uint32_t color)
{
    p[0] = static_cast<uint8_t>(color);
    p[1] = static_cast<uint8_t>(color >> 8);
    p[2] = static_cast<uint8_t>(color >> 16);
}

} // namespace

TBitmap::TBitmap(int32_t width, int32_t height, TPixelFormat format) : format_(format)
{
    SetSize(width, height);
}

int32_t TBitmap::BytesPerPixel() const
{
    return BytesOf(format_);
}

int32_t TBitmap::StrideOf(int32_t width, TPixelFormat format)
{
    // Rounds the row up to a multiple of four bytes: 5 pixels of 24 bits need 15 bytes, 15 + 3 =
    // 18, and 18 / 4 * 4 = 16. The sum is done in 64 bits so that an oversized row is caught
    // before narrowing.
    const int64_t bytes = (static_cast<int64_t>(width) * BytesOf(format) + 3) / 4 * 4;
    if (bytes > std::numeric_limits<int32_t>::max()) throw EOrvetica("Out of memory");
    return static_cast<int32_t>(bytes);
}

std::vector<uint32_t> TBitmap::Allocate(int32_t width, int32_t height, TPixelFormat format)
{
    const int64_t words = static_cast<int64_t>(StrideOf(width, format) / 4) * height;
    // A vector reports a count beyond its maximum as length_error and exhausted memory as
    // bad_alloc; callers see one exception type for both.
    try {
        return std::vector<uint32_t>(static_cast<size_t>(words), 0u);
    } catch (const std::bad_alloc&) {
        throw EOrvetica("Out of memory");
    } catch (const std::length_error&) {
        throw EOrvetica("Out of memory");
    }
}

void TBitmap::SetSize(int32_t width, int32_t height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    // Allocated before any member changes, so a throw leaves the old size and pixels consistent.
    // Old pixels are not carried over; the new ones are all zero.
    words_ = Allocate(width, height, format_);
    width_ = width;
    height_ = height;
    stride_ = StrideOf(width, format_);
}

void TBitmap::ConvertTo24Bit()
{
    if (format_ == TPixelFormat::pf24bit) return;
    TBitmap converted(width_, height_, TPixelFormat::pf24bit);
    // The final move replaces the whole object, so the colour table would be lost if it were not
    // copied here.
    converted.ColorTable = ColorTable;
    for (int32_t row = 0; row < height_; ++row) {
        const uint8_t* src = ScanLine(row);
        uint8_t* dst = converted.ScanLine(row);
        for (int32_t x = 0; x < width_; ++x) {
            if (format_ == TPixelFormat::pf8bit) {
                Store24(dst + 3 * x, ColorTable[src[x]]);
            } else {
                // Blue, green and red keep their order; the fourth source byte is dropped.
                dst[3 * x] = src[4 * x];
                dst[3 * x + 1] = src[4 * x + 1];
                dst[3 * x + 2] = src[4 * x + 2];
            }
        }
    }
    *this = std::move(converted);
}

void TBitmap::ConvertTo32Bit()
{
    if (format_ == TPixelFormat::pf32bit) return;
    TBitmap converted(width_, height_, TPixelFormat::pf32bit);
    converted.ColorTable = ColorTable;
    for (int32_t row = 0; row < height_; ++row) {
        const uint8_t* src = ScanLine(row);
        uint32_t* dst = converted.words_.data() + converted.WordOffset(row);
        for (int32_t x = 0; x < width_; ++x) {
            if (format_ == TPixelFormat::pf8bit) {
                // The table entry is taken whole, top byte included, unlike Store24, which drops
                // it.
                dst[x] = ColorTable[src[x]];
            } else {
                const uint8_t* pixel = src + 3 * x;
                // Bytes $10, $20, $30 become the word $00302010, with the top byte zero.
                dst[x] = uint32_t{pixel[2]} << 16 | uint32_t{pixel[1]} << 8 | pixel[0];
            }
        }
    }
    *this = std::move(converted);
}

std::array<uint32_t, 256> TBitmap::GreyColorTable()
{
    std::array<uint32_t, 256> table{};
    // The multiplication repeats the index in all three channels: $80 gives $808080.
    for (uint32_t i = 0; i < table.size(); ++i)
        table[i] = i * 0x010101u;
    return table;
}

} // namespace ov::vcl
