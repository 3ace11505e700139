#pragma once

#include "documents/drawing/TImg32.h"
#include "vcl/TBitmap.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ov::testing {

// Every pixel of a drawing surface, rows from the bottom.
inline std::vector<uint32_t> Dump(const TImg32& s)
{
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < s.Height; ++y)
        for (int32_t x = 0; x < s.Width; ++x)
            out.push_back(s.GetPixel(x, y));
    return out;
}

// The three ways a surface holds its pixels.
enum class TStorage
{
    Plain,
    OwnBitmap,
    Attached,
};

inline constexpr TStorage kAllStorages[] = {TStorage::Plain, TStorage::OwnBitmap, TStorage::Attached};

inline const char* NameOf(TStorage s)
{
    return s == TStorage::Plain ? "plain" : s == TStorage::OwnBitmap ? "own bitmap" : "attached";
}

// A W x H surface of the given storage with the bitmap it may show.
struct TSurface
{
    TSurface(TStorage storage, int32_t w, int32_t h) : Surface(storage != TStorage::Plain)
    {
        if (storage == TStorage::Attached) {
            Shown = std::make_unique<vcl::TBitmap>(w, h, vcl::TPixelFormat::pf32bit);
            Surface.AttachBitmap(*Shown);
        } else {
            Surface.SetSize(w, h);
        }
    }
    std::unique_ptr<vcl::TBitmap> Shown;
    TImg32 Surface;
};

// Pixel (x, y) of a numbered surface: distinct and opaque.
inline uint32_t Numbered(int32_t x, int32_t y)
{
    return static_cast<uint32_t>(0x010000 * (y + 1) + x + 1);
}

inline void FillNumbered(TImg32& s)
{
    for (int32_t y = 0; y < s.Height; ++y)
        for (int32_t x = 0; x < s.Width; ++x)
            s.SetPixel(x, y, Numbered(x, y));
}

} // namespace ov::testing
