#pragma once

#include <memory>
#include <string>

// FreeImage's bitmap handle (FreeImage.h).
struct FIBITMAP;

namespace ov {

// The pictures of other formats that a drawing surface loads through
// FreeImage (TImg32::LoadFromFile); the surface's BMP writer is
// TImg32::SaveBmp.

// What the picture file check makes of a file before FreeImage reads it.
enum class TPictureVerdict
{
    // Its header promises no more than the file holds, within 30,000 pixels
    // a side.
    Readable,
    // The file holds what its header promises, but a side is above 30,000.
    TooLarge,
    // Not a regular file, a header that promises more than the file can
    // hold, or a format whose header the check cannot read.
    Unreadable,
};

// The one check every picture file passes before FreeImage reads it: FreeImage
// reserves what a header promises before it reads a pixel, so a file of a few
// bytes could cost gigabytes. The image-file layer, which knows the formats,
// installs it when the program starts; until then no file is read.
using TPictureFileCheck = TPictureVerdict (*)(const std::string& fileName);
void SetPictureFileCheck(TPictureFileCheck check);

// A picture file as a FreeImage bitmap, or null: the file must pass the
// installed check (its verdict goes to Verdict when given); the format is
// taken from the file's content, else from its name, and must be one
// FreeImage can read. Flags are FreeImage's load flags. The caller unloads
// the bitmap.
FIBITMAP* LoadFreeImageBitmap(const std::string& fileName, int flags, TPictureVerdict* verdict = nullptr);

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
