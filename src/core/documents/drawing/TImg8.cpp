/*
 * Keeps a picture as one unpadded block of grey bytes, fills it from an 8-bit bitmap or from
 * 32-bit pixels, and reads it between pixels. SetSize comes before any filling: its size decides
 * how much the filling methods write, and none of them changes it. The grey and blend functions
 * use integer weights adding up to a power of two, so a shift does the division.
 */
#include "documents/drawing/TImg8.h"

#include "vcl/EOrvetica.h"
#include "vcl/Rounding.h"
#include "vcl/TBitmap.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace ov {

namespace {

// Room the block keeps after the last pixel.
constexpr size_t kImg8SpareBytes = 64;
// The least grey a converted picture shows.
constexpr uint32_t kLeastGrey = 20;

} // namespace

void TImg8::Clear()
{
    Memory.reset();
    Pixels = nullptr;
    Width = Height = Count = 0;
}

void TImg8::SetSize(int32_t w, int32_t h)
{
    if (Pixels != nullptr && w == Width && h == Height) return;
    // Emptied before the new block is requested, so a failed request leaves a 0 x 0 surface, not a
    // size without pixels.
    Clear();
    if (w < 1 || h < 1) return;
    // Multiplied in 64 bits, as 65536 x 65536 would not fit in 32 and could slip past the limit.
    const int64_t n = static_cast<int64_t>(w) * h;
    if (n > std::numeric_limits<int32_t>::max()) throw EOrvetica("Out of memory");
    try {
        Memory = std::make_unique<uint8_t[]>(static_cast<size_t>(n) + kImg8SpareBytes);
    } catch (const std::bad_alloc&) {
        throw EOrvetica("Out of memory");
    }
    Pixels = Memory.get();
    Width = w;
    Height = h;
    Count = static_cast<int32_t>(n);
}

bool TImg8::LoadFromBitmap(const vcl::TBitmap& bitmap)
{
    if (Pixels == nullptr || bitmap.PixelFormat() != vcl::TPixelFormat::pf8bit || bitmap.Width() != Width ||
        bitmap.Height() != Height)
        return false;
    // Bitmap rows are padded to 4 bytes and stored top-down: row by row.
    for (int32_t y = 0; y < Height; ++y)
        std::memcpy(Pixels + Index(0, y), bitmap.RowFromBottom(y), static_cast<size_t>(Width));
    return true;
}

uint8_t TImg8::GetPixelClamped(int32_t x, int32_t y) const
{
    // Tested first because std::clamp needs ordered bounds, and an empty surface would give 0 and
    // -1.
    if (Pixels == nullptr) return 0;
    return Pixels[Index(std::clamp(x, 0, Width - 1), std::clamp(y, 0, Height - 1))];
}

void TImg8::FromRGB32(const uint32_t* source)
{
    for (int32_t i = 0; i < Count; ++i)
        Pixels[i] = static_cast<uint8_t>(std::max(GreyOfRGB32(source[i]), kLeastGrey));
}

void TImg8::FromRGB32Half(const uint32_t* source, int32_t sourceWidth)
{
    for (int32_t i = 0; i < Height; ++i) {
        const uint32_t* lower = source + static_cast<ptrdiff_t>(2 * i) * sourceWidth;
        const uint32_t* upper = lower + sourceWidth;
        uint8_t* row = Pixels + Index(0, i);
        for (int32_t j = 0; j < Width; ++j) {
            const uint32_t s = GreyOfRGB32Pair(lower + 2 * j) + GreyOfRGB32Pair(upper + 2 * j);
            // S adds two pair greys, at most 510, so the floor is compared doubled: 39 gives 20,
            // 50 gives 25.
            row[j] = static_cast<uint8_t>(s >= 2 * kLeastGrey ? s >> 1 : kLeastGrey);
        }
    }
}

uint8_t TImg8::SampleBilinear(float x, float y) const
{
    // Halves go to even; the shifts below round toward minus infinity, so a
    // point left of or below the first pixel centre blends with the zero
    // outside.
    const int32_t gx = RoundClamped(256.0f * x - 0.5f);
    const int32_t gy = RoundClamped(256.0f * y - 0.5f);
    // An x of 2.25 gives gx 576: pixel 2, with weight 64 on pixel 3. An x of -0.25 gives -64:
    // pixel -1, with weight 192 on pixel 0.
    const int32_t cx = gx >> 8, cy = gy >> 8;
    const uint32_t wx = static_cast<uint32_t>(gx) & 255, wy = static_cast<uint32_t>(gy) & 255;
    // The direct read needs a right and an upper neighbour; edge points and an empty surface take
    // the GetPixel way.
    if (cx >= 0 && cy >= 0 && cx < Width - 1 && cy < Height - 1) {
        const uint8_t* p = Pixels + Index(cx, cy);
        const uint8_t* q = p + Width;
        return static_cast<uint8_t>(BilinearByte(wx, wy, p[0], p[1], q[0], q[1]));
    }
    return static_cast<uint8_t>(BilinearByte(wx, wy, GetPixel(cx, cy), GetPixel(cx + 1, cy),
                                             GetPixel(cx, cy + 1), GetPixel(cx + 1, cy + 1)));
}

uint32_t GreyOfRGB32(uint32_t pixel)
{
    const uint32_t blue = pixel & 255, green = pixel >> 8 & 255, red = pixel >> 16 & 255;
    return (28 * blue + 151 * green + 77 * red) >> 8;
}

uint32_t GreyOfRGB32Pair(const uint32_t* pair)
{
    const uint32_t a = pair[0], b = pair[1];
    const uint32_t blue = (a & 255) + (b & 255);
    const uint32_t green = (a >> 8 & 255) + (b >> 8 & 255);
    const uint32_t red = (a >> 16 & 255) + (b >> 16 & 255);
    return (28 * blue + 151 * green + 77 * red) >> 9;
}

uint32_t BilinearByte(uint32_t wx, uint32_t wy, uint32_t p0, uint32_t p1, uint32_t q0, uint32_t q1)
{
    // Both weight pairs add up to 256, so the sum is at most 255 * 65536, which fits 32 bits.
    return ((q0 * (256 - wx) + q1 * wx) * wy + (p0 * (256 - wx) + p1 * wx) * (256 - wy)) >> 16;
}

} // namespace ov
