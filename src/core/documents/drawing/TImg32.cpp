#include "documents/drawing/TImg32.h"

#include "base/Colors.h"
#include "base/NumericHelpers.h"
#include "vcl/EOrvetica.h"
#include "vcl/SystemColors.h"
#include "vcl/TBitmap.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace ov {

namespace {

constexpr uintptr_t kAlignment = 16;
// Room for the alignment of plain memory.
constexpr size_t kImg32SpareBytes = 64;

// Pixels of a W x H surface; "Out of memory" when Count cannot hold them.
int32_t PixelCount(int32_t w, int32_t h)
{
    const int64_t n = static_cast<int64_t>(w) * h;
    if (n > std::numeric_limits<int32_t>::max()) throw EOrvetica("Out of memory");
    return static_cast<int32_t>(n);
}

uint32_t ChannelOf(uint32_t pixel, int32_t shift)
{
    return pixel >> shift & 0xFFu;
}

uint32_t WithChannel(uint32_t pixel, int32_t shift, uint32_t value)
{
    return (pixel & ~(0xFFu << shift)) | value << shift;
}

constexpr int32_t kBlue = 0;
constexpr int32_t kGreen = 8;
constexpr int32_t kRed = 16;

} // namespace

TImg32::TImg32(bool useBitmap) : UseBitmap(useBitmap) {}

TImg32::~TImg32()
{
    Clear();
}

void TImg32::Clear()
{
    Memory.reset();
    ownBitmap_.reset();
    Bitmap = nullptr;
    Pixels = nullptr;
    Width = Height = Count = 0;
}

void TImg32::SetSize(int32_t w, int32_t h)
{
    if (Pixels != nullptr && w == Width && h == Height) return;
    if (w < 1 || h < 1) {
        Clear();
        Attached = false;
        return;
    }
    const int32_t count = PixelCount(w, h);
    if (UseBitmap && !Attached && ownBitmap_ != nullptr) {
        ownBitmap_->SetSize(w, h);
    } else {
        Clear();
        Attached = false;
        if (UseBitmap) {
            ownBitmap_ = std::make_unique<vcl::TBitmap>(w, h, vcl::TPixelFormat::pf32bit);
            Bitmap = ownBitmap_.get();
        } else {
            try {
                Memory = std::make_unique<uint8_t[]>(static_cast<size_t>(count) * 4 + kImg32SpareBytes);
            } catch (const std::bad_alloc&) {
                throw EOrvetica("Out of memory");
            }
            uint8_t* p = Memory.get();
            AlignPointer16(p);
            Pixels = reinterpret_cast<uint32_t*>(p);
        }
    }
    Width = w;
    Height = h;
    Count = count;
    if (Bitmap != nullptr) Pixels = Bitmap32BottomRow(*Bitmap);
}

uint32_t* TImg32::AttachBitmap(vcl::TBitmap& bitmap)
{
    if (bitmap.PixelFormat() != vcl::TPixelFormat::pf32bit) throw EOrvetica("BMP not 32 bit");
    const int32_t count = PixelCount(bitmap.Width(), bitmap.Height());
    Clear();
    Width = bitmap.Width();
    Height = bitmap.Height();
    Count = count;
    Attached = true;
    UseBitmap = true;
    Bitmap = &bitmap;
    Pixels = Count > 0 ? Bitmap32BottomRow(bitmap) : nullptr;
    return Pixels;
}

uint32_t* TImg32::PixelPtr(int32_t x, int32_t y)
{
    if (Bitmap != nullptr) return Bitmap->Pixels32FromBottom(y) + x;
    return Pixels + static_cast<ptrdiff_t>(y) * Width + x;
}

const uint32_t* TImg32::PixelPtr(int32_t x, int32_t y) const
{
    if (Bitmap != nullptr) return static_cast<const vcl::TBitmap*>(Bitmap)->Pixels32FromBottom(y) + x;
    return Pixels + static_cast<ptrdiff_t>(y) * Width + x;
}

uint32_t TImg32::GetPixelClamped(int32_t x, int32_t y) const
{
    if (Pixels == nullptr) return 0;
    ClampPoint(x, y);
    return *PixelPtr(x, y);
}

uint32_t TImg32::GetPixelWrapped(int32_t x, int32_t y) const
{
    if (Pixels == nullptr) return 0;
    // -1 is the last pixel of a row or column.
    return *PixelPtr(FloorMod(x, Width), FloorMod(y, Height));
}

void TImg32::ClampPoint(int32_t& x, int32_t& y) const
{
    x = std::max(0, std::min(x, Width - 1));
    y = std::max(0, std::min(y, Height - 1));
}

void TImg32::FillRow(int32_t x1, int32_t x2, int32_t y, uint32_t color)
{
    // Four pixels a store: the compiler leaves std::fill a pixel at a time,
    // and clearing the atlas's surface runs on every redraw.
    uint32_t* row = PixelPtr(0, y);
    const __m128i four = _mm_set1_epi32(static_cast<int32_t>(color));
    int32_t x = x1;
    for (; x + 3 <= x2; x += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), four);
    for (; x <= x2; ++x)
        row[x] = color;
}

void TImg32::Fill(uint32_t color)
{
    for (int32_t y = 0; y < Height; ++y)
        FillRow(0, Width - 1, y, color);
}

void TImg32::FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color)
{
    const int32_t left = std::max(std::min(x1, x2), 0);
    const int32_t right = std::min(std::max(x1, x2), Width - 1);
    const int32_t bottom = std::max(std::min(y1, y2), 0);
    const int32_t top = std::min(std::max(y1, y2), Height - 1);
    if (left > right) return;
    for (int32_t y = bottom; y <= top; ++y)
        FillRow(left, right, y, color);
}

void TImg32::HLine(int32_t x1, int32_t x2, int32_t y, uint32_t color)
{
    if (y < 0 || y >= Height) return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, Width - 1);
    if (x1 <= x2) FillRow(x1, x2, y, color);
}

void TImg32::VLine(int32_t x, int32_t y1, int32_t y2, uint32_t color)
{
    if (x < 0 || x >= Width) return;
    for (int32_t y = std::max(y1, 0); y <= std::min(y2, Height - 1); ++y)
        *PixelPtr(x, y) = color;
}

void TImg32::FrameRect(int32_t x1, int32_t x2, int32_t y1, int32_t y2, uint32_t color)
{
    HLine(x1, x2, y1, color);
    HLine(x1, x2, y2, color);
    VLine(x1, y1, y2, color);
    VLine(x2, y1, y2, color);
}

void TImg32::CopyFrom(const TImg32& source, bool centred)
{
    if (&source == this || Pixels == nullptr) return;
    if (SameSize(source)) {
        if (Bitmap == nullptr && source.Bitmap == nullptr) {
            std::memcpy(Pixels, source.Pixels, static_cast<size_t>(Count) * 4);
            return;
        }
        for (int32_t y = 0; y < Height; ++y)
            std::memcpy(PixelPtr(0, y), source.PixelPtr(0, y), static_cast<size_t>(Width) * 4);
        return;
    }
    const int32_t dx = centred ? (source.Width - Width) / 2 : 0;
    const int32_t dy = centred ? (source.Height - Height) / 2 : 0;
    // Target columns first..last see source columns first + dx..last + dx.
    const int32_t first = std::clamp(-dx, 0, Width);
    const int32_t last = std::clamp(source.Width - dx, first, Width);
    for (int32_t y = 0; y < Height; ++y) {
        uint32_t* row = PixelPtr(0, y);
        const int32_t sy = y + dy;
        if (sy < 0 || sy >= source.Height || first == last) {
            std::fill(row, row + Width, 0u);
            continue;
        }
        std::fill(row, row + first, 0u);
        std::memcpy(row + first, source.PixelPtr(first + dx, sy), static_cast<size_t>(last - first) * 4);
        std::fill(row + last, row + Width, 0u);
    }
}

void TImg32::LoadPixels(const uint32_t* source, bool alphaToTransparency)
{
    const uint32_t flip = alphaToTransparency ? 0xFF000000u : 0u;
    for (int32_t y = 0; y < Height; ++y) {
        const uint32_t* from = source + static_cast<ptrdiff_t>(y) * Width;
        uint32_t* row = PixelPtr(0, y);
        if (flip == 0) {
            std::memcpy(row, from, static_cast<size_t>(Width) * 4);
            continue;
        }
        for (int32_t x = 0; x < Width; ++x)
            row[x] = from[x] ^ flip;
    }
}

void TImg32::LoadRGB24(const uint8_t* source, bool alignRows)
{
    const uint8_t* p = source;
    for (int32_t y = 0; y < Height; ++y) {
        uint32_t* row = PixelPtr(0, y);
        for (int32_t x = 0; x < Width; ++x, p += 3)
            row[x] = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                     static_cast<uint32_t>(p[2]) << 16;
        if (alignRows) p += (4 - reinterpret_cast<uintptr_t>(p) % 4) % 4;
    }
}

template <class F> void TImg32::ForEachPixel(F f)
{
    for (int32_t y = 0; y < Height; ++y) {
        uint32_t* row = PixelPtr(0, y);
        for (int32_t x = 0; x < Width; ++x)
            row[x] = f(row[x]);
    }
}

void TImg32::TintChannel(int32_t which)
{
    for (int32_t y = 0; y < Height; ++y)
        TintChannelPixels(PixelPtr(0, y), Width, which);
}

void TImg32::TintFromRed()
{
    ForEachPixel([](uint32_t p) {
        const uint32_t half = ChannelOf(p, kRed) / 2;
        return WithChannel(WithChannel(p, kBlue, half), kGreen, half);
    });
}

void TImg32::TintFromBlue()
{
    ForEachPixel([](uint32_t p) {
        const uint32_t half = ChannelOf(p, kBlue) / 2;
        return WithChannel(WithChannel(p, kGreen, half), kRed, half);
    });
}

void TImg32::TintFromGreen()
{
    ForEachPixel([](uint32_t p) {
        const uint32_t quarter = ChannelOf(p, kGreen) / 4;
        return WithChannel(WithChannel(p, kBlue, quarter), kRed, quarter);
    });
}

void TintChannelPixels(uint32_t* pixels, int32_t count, int32_t which)
{
    const int32_t shift = which == 0 ? kBlue : which == 1 ? kRed : kGreen;
    const uint32_t add = which == 0 ? 16 : which == 1 ? 20 : 6;
    // A saturating add of the one byte, four pixels at a time: the tint
    // passes over every frame of a blink.
    const __m128i adds = _mm_set1_epi32(static_cast<int32_t>(add << shift));
    int32_t x = 0;
    for (; x + 4 <= count; x += 4) {
        auto* four = reinterpret_cast<__m128i*>(pixels + x);
        _mm_storeu_si128(four, _mm_adds_epu8(_mm_loadu_si128(four), adds));
    }
    for (; x < count; ++x)
        pixels[x] = WithChannel(pixels[x], shift, std::min(ChannelOf(pixels[x], shift) + add, 255u));
}

uint32_t SysColorToPixel(int32_t index)
{
    return SwapRB(vcl::SysColor(vcl::kSystemColorFlag | (static_cast<uint32_t>(index) & 0xFFu)));
}

// The TColor helpers treat the three bytes alike and clear the top byte, so
// they serve pixel values as they are.
void AddColorSat(uint32_t& pixel, uint32_t color)
{
    pixel = ColorAdd(pixel, color);
}

void SubColorSat(uint32_t& pixel, uint32_t color)
{
    pixel = ColorSub(pixel, color);
}

void BlendColor256(uint32_t& pixel, uint32_t color, int32_t w)
{
    pixel = ColorBlend(color, pixel, w);
}

void SwapRedBlueInPlace(uint32_t& color)
{
    color = SwapRB(color);
}

uint32_t* Bitmap32BottomRow(vcl::TBitmap& bitmap)
{
    return bitmap.Pixels32FromBottom(0);
}

void AlignPointer16(uint8_t*& p)
{
    p += (kAlignment - reinterpret_cast<uintptr_t>(p) % kAlignment) % kAlignment;
}

} // namespace ov
