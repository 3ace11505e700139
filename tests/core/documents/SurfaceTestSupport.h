#pragma once

#include "documents/drawing/TImg32.h"
#include "vcl/TBitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace ov::test {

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

// A plain-memory W x H surface filled with Color.
struct TFilledSurface
{
    TFilledSurface(int32_t w, int32_t h, uint32_t color = 0) : Surface(false)
    {
        Surface.SetSize(w, h);
        Surface.Fill(color);
    }
    TImg32 Surface;
};

// The pixels that differ from Background.
inline int32_t CountChanged(const TImg32& s, uint32_t background)
{
    int32_t n = 0;
    for (const uint32_t p : Dump(s))
        n += p != background;
    return n;
}

// A pixel a test expects.
struct TPixelAt
{
    int32_t X, Y;
    uint32_t Want;
};

inline void ExpectPixels(const TImg32& s, std::initializer_list<TPixelAt> pixels)
{
    for (const TPixelAt& p : pixels)
        EXPECT_EQ(s.GetPixel(p.X, p.Y), p.Want) << "at " << p.X << ", " << p.Y;
}

} // namespace ov::test
