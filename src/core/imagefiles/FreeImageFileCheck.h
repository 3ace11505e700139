#pragma once

#include "documents/drawing/TImg32Files.h"

#include <string>

namespace ov {

// The check every picture file passes before FreeImage reads it, for the
// image loaders and the drawing surface's logos alike (SetPictureFileCheck;
// the image-file unit installs it at start). FreeImage reserves the pixels a
// header promises before it reads one, so what the header promises is held
// against what the file can hold (FilePromise.h): the exact bytes of the
// uncompressed layouts (BMP, the PNM kinds, WBMP, XBM's values, DDS, SGI,
// IFF, KOALA's fixed picture, every strip of an uncompressed TIFF wherever
// the file keeps it), else the largest ratio of the format's coding on the
// bytes it stores (a PNG's filtered rows at their own bit depth, each pass
// of an interlaced one), with the sides of the format's own header or of
// FreeImage's header-only load. Codings without a largest ratio (arithmetic
// JPEG, JPEG 2000, WebP) are held to the memory the process can still take.
// A PNG or MNG file must hold every chunk it announces before anything reads
// them, which would reserve the claim. Sizes are counted in a type that
// cannot overflow, whatever the header says.
//
// Unreadable: no regular file, a format FreeImage does not know, a header
// that promises more than the file can hold (or, without a ratio, than the
// memory can), or a format whose header can be read neither here nor by
// FreeImage alone. TooLarge: the file holds its picture, but a side is above
// 30,000 pixels.
TPictureVerdict CheckFreeImageFile(const std::string& fileName);

} // namespace ov
