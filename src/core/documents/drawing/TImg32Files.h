#pragma once

#include <memory>
#include <string>

// FreeImage's bitmap handle (FreeImage.h).
struct FIBITMAP;

namespace ov {

// The pictures of other formats that a drawing surface loads through
// FreeImage (TImg32::LoadFromFile); the surface's BMP writer is
// TImg32::SaveBmp.

// A picture file as a FreeImage bitmap, or null: the format is taken from the
// file's content, else from its name, and must be one FreeImage can read.
// Flags are FreeImage's load flags. The caller unloads the bitmap.
FIBITMAP* LoadFreeImageBitmap(const std::string& fileName, int flags);

// Bitmap itself when it is a standard bitmap of 24 or 32 bits per pixel;
// otherwise its conversion to 32 bits (null when FreeImage cannot convert it),
// Bitmap being unloaded. Null gives null.
FIBITMAP* ToFreeImage32(FIBITMAP* bitmap);

// Unloads a FreeImage bitmap when its owner goes.
struct TFreeImageUnload
{
    void operator()(FIBITMAP* bitmap) const;
};
using TFreeImagePtr = std::unique_ptr<FIBITMAP, TFreeImageUnload>;

} // namespace ov
