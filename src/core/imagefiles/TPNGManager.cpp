// The scanline buffer of the PNG codec and its pixel access.

#include "imagefiles/TPNGManager.h"

#include "platform/ReplacingFile.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace ov {

// Lays out one image as rows of packed samples in a single block and reads or changes single
// pixels in it. Size, depth and colour flags must be set before Allocate, which derives the row
// length from them; pixel access computes its positions from the same fields, so changing them
// later without allocating again misplaces samples. The colour getters and the setters check
// position and buffer first, because PackedSample, Sample and PutSample check nothing. Pixels are
// taken as they stand in the buffer, so they mean something only while the rows are unfiltered.
TPNGManager::TPNGManager() = default;

// Defined here because the header only forward-declares TReplacingFile, and destroying the
// unique_ptr to it needs the complete type.
TPNGManager::~TPNGManager() = default;

void TPNGManager::UpdateBytesPerPixel()
{
    // Depths below 8 count as one whole byte, the smallest distance a PNG filter uses. RGB with
    // alpha at depth 16 gives (3 + 1) * 2 = 8.
    BytesPerPixel = (IsColor ? 3 : 1) + (HasAlpha ? 1 : 0);
    if (BitDepth == 16) BytesPerPixel *= 2;
}

bool TPNGManager::ScanlineSizes(size_t& rowLength, size_t& dataSize) const
{
    if (Width < 1 || Height < 1) return false;
    const size_t samples = static_cast<size_t>(Width) * ((IsColor ? 3 : 1) + (HasAlpha ? 1 : 0));
    size_t bytes = samples;
    if (BitDepth == 16) bytes = samples * 2;
    // Each row starts on a byte boundary, so a partly used last byte counts whole: 9 one-bit
    // samples take (9 + 7) / 8 = 2 bytes, 3 with the filter byte.
    if (BitDepth == 4) bytes = (samples + 1) / 2;
    if (BitDepth == 2) bytes = (samples + 3) / 4;
    if (BitDepth == 1) bytes = (samples + 7) / 8;
    rowLength = bytes + 1;
    return !__builtin_mul_overflow(rowLength, static_cast<size_t>(Height), &dataSize);
}

bool TPNGManager::Allocate()
{
    // Everything is reset before the size is checked, so a failure leaves no stale sizes beside a
    // null buffer. Text goes too, so it must be set after this call or kept aside during it.
    Text.clear();
    Data.reset();
    DataSize = 0;
    RowLength = 0;
    size_t rowLength = 0, dataSize = 0;
    if (!ScanlineSizes(rowLength, dataSize)) return false;
    Data.reset(new (std::nothrow) uint8_t[dataSize]());
    if (Data == nullptr) return false;
    RowLength = rowLength;
    DataSize = dataSize;
    return true;
}

void TPNGManager::FillData(uint8_t value)
{
    // Covers the filter byte of each row as well as its samples.
    if (Data != nullptr) std::memset(Data.get(), value, DataSize);
}

int32_t TPNGManager::PackedSample(int32_t x, int32_t y) const
{
    // Depth 2, x = 5: 4 samples per byte, so the sample lies in byte 1 + 1 = 2 of the row, shifted
    // down by 8 - 2 * (1 + 1) = 4. The depth must not exceed 8, or perByte becomes 0 and is
    // divided by.
    const int32_t perByte = 8 / BitDepth;
    const uint8_t byte = Row(y)[1 + x / perByte];
    const int32_t shift = 8 - BitDepth * (x % perByte + 1);
    return (byte >> shift) & ((1 << BitDepth) - 1);
}

int32_t TPNGManager::Sample(int32_t x, int32_t y, int32_t index) const
{
    const size_t samplesPerPixel = (IsColor ? 3 : 1) + (HasAlpha ? 1 : 0);
    // Counts samples, not bytes: alpha (index 3) of pixel 2 in an RGBA row is sample 2 * 4 + 3 =
    // 11, at depth 16 bytes 22 and 23 after the filter byte.
    const size_t n = static_cast<size_t>(x) * samplesPerPixel + static_cast<size_t>(index);
    const uint8_t* row = Row(y) + 1;
    if (BitDepth == 16) return row[2 * n] << 8 | row[2 * n + 1];
    return row[n];
}

void TPNGManager::PutSample(int32_t x, int32_t y, int32_t index, int32_t value)
{
    const size_t samplesPerPixel = (IsColor ? 3 : 1) + (HasAlpha ? 1 : 0);
    const size_t n = static_cast<size_t>(x) * samplesPerPixel + static_cast<size_t>(index);
    uint8_t* row = Row(y) + 1;
    if (BitDepth == 16) {
        row[2 * n] = static_cast<uint8_t>(value >> 8);
        row[2 * n + 1] = static_cast<uint8_t>(value);
    } else {
        row[n] = static_cast<uint8_t>(value);
    }
}

TPNGManager::TColor TPNGManager::GetPixelColor(int32_t x, int32_t y) const
{
    if (!InsideImage(x, y) || Data == nullptr) return {};
    if (IsPalette) {
        // Two-colour palette images bypass the palette and come out as pure black or white.
        if (BitDepth != 1) return GetIndexed(x, y);
        const int32_t bit = GetBit(x, y);
        return {bit, bit, bit, 0};
    }
    return IsColor ? GetRGB(x, y) : GetGray(x, y);
}

int32_t TPNGManager::GetBit(int32_t x, int32_t y) const
{
    if (BitDepth != 1) return 0;
    return (PackedSample(x, y) != 0) != InvertedMono ? 255 : 0;
}

TPNGManager::TColor TPNGManager::GetIndexed(int32_t x, int32_t y) const
{
    if (!InsideImage(x, y) || Data == nullptr || BitDepth > 8) return {};
    // The index needs no range check: 8 bits give at most 255, and the palette has 256 entries.
    const TPngRgb& c = Palette[BitDepth == 8 ? Sample(x, y, 0) : PackedSample(x, y)];
    return {c.Red, c.Green, c.Blue, 0};
}

TPNGManager::TColor TPNGManager::GetRGB(int32_t x, int32_t y) const
{
    if (!InsideImage(x, y) || Data == nullptr || !IsColor || BitDepth < 8) return {};
    return {Sample(x, y, 0), Sample(x, y, 1), Sample(x, y, 2), HasAlpha ? Sample(x, y, 3) : 0};
}

TPNGManager::TColor TPNGManager::GetGray(int32_t x, int32_t y) const
{
    if (!InsideImage(x, y) || Data == nullptr) return {};
    if (BitDepth < 8) {
        // As libpng widens them: every level apart by the same step.
        const int32_t grey = PackedSample(x, y) * (255 / ((1 << BitDepth) - 1));
        return {grey, grey, grey, 0};
    }
    const int32_t grey = Sample(x, y, 0);
    return {grey, grey, grey, HasAlpha ? Sample(x, y, 1) : 0};
}

void TPNGManager::SetGray(int32_t x, int32_t y, int32_t grey, int32_t alpha)
{
    if (!InsideImage(x, y) || Data == nullptr || IsColor) return;
    if (BitDepth < 8) {
        const int32_t perByte = 8 / BitDepth;
        uint8_t& byte = Row(y)[1 + x / perByte];
        const int32_t shift = 8 - BitDepth * (x % perByte + 1);
        // The mask keeps the neighbours sharing the byte. Depth 4, x = 2, grey 9: shift 4, mask
        // 0xF0, so 0x90 replaces the upper half and pixel 3 stays.
        const int32_t mask = ((1 << BitDepth) - 1) << shift;
        byte = static_cast<uint8_t>((byte & ~mask) | ((grey << shift) & mask));
        return;
    }
    // Without the clamp 65536 would wrap to 0, turning the brightest pixels black. Depth 8 has no
    // such guard: 256 is stored as 0, so callers must scale first.
    PutSample(x, y, 0, BitDepth == 16 ? std::clamp(grey, 0, 65535) : grey);
    if (HasAlpha) PutSample(x, y, 1, alpha);
}

void TPNGManager::SetRGB(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue, int32_t alpha)
{
    if (!InsideImage(x, y) || Data == nullptr || !IsColor || BitDepth < 8) return;
    const bool wide = BitDepth == 16;
    PutSample(x, y, 0, wide ? std::clamp(red, 0, 65535) : red);
    PutSample(x, y, 1, wide ? std::clamp(green, 0, 65535) : green);
    PutSample(x, y, 2, wide ? std::clamp(blue, 0, 65535) : blue);
    if (HasAlpha) PutSample(x, y, 3, alpha);
}

} // namespace ov
