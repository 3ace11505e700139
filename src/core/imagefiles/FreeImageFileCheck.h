#pragma once

#include "documents/drawing/TImg32Files.h"

#include <string>

namespace ov {

// The check every picture file passes before FreeImage reads it, for the
// image loaders and the drawing surface's logos alike (SetPictureFileCheck;
// the image-file unit installs it at start). FreeImage reserves the pixels a
// header promises before it reads one, so what the header promises is held
// against what the file can hold (FilePromise.h): the exact bytes of the
// uncompressed layouts (BMP, the PNM kinds, uncompressed TIFF), else the
// largest ratio of the format's coding, with the sides of the format's own
// header (BMP, PNM, GIF) or of FreeImage's header-only load. A PNG file must
// hold every chunk it announces before that load, which would reserve the
// claim.
//
// Unreadable: no regular file, a format FreeImage does not know, a header
// that promises more than the file can hold, or a format whose header can be
// read neither here nor by FreeImage alone. TooLarge: the file holds its
// picture, but a side is above 30,000 pixels.
TPictureVerdict CheckFreeImageFile(const std::string& fileName);

} // namespace ov
