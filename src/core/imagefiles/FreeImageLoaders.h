#pragma once

#include "documents/drawing/TImg32Files.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ov {

class TAImage;

namespace vcl {
class TBitmap;
}

// The picture formats read through the FreeImage library: GIF, PCX, PSD, the
// PNM family, HDR, EXR, BMP files, and the TIFF and PNG files the program's
// own readers leave. FreeImage keeps its scan lines bottom-up, so its rows
// are the image's rows as they stand.

// The file as a FreeImage bitmap, or null: the format is taken from the
// content, else from the name; a format FreeImage cannot read, or a file the
// picture file check does not find readable (CheckFreeImageFile, its verdict
// in Verdict when given), gives null (LoadFreeImageBitmap with no flags).
// Names are UTF-8, as the file system takes them.
TFreeImagePtr FreeImageLoadFile(const std::string& fileName, TPictureVerdict* verdict = nullptr);

// The picture as a 24-bit bitmap (FreeImage_ConvertTo24Bits: palette, grey,
// 16- and 32-bit pictures alike); null when FreeImage cannot convert it.
std::unique_ptr<vcl::TBitmap> BitmapOfFreeImage(FIBITMAP* dib);

// The loader-shaped fallback of the picture, PNG and TIFF loaders (FrameIndex
// and Thumbnail are not used; a GIF gives its first frame): the FreeImage
// bitmap becomes the image by its type.
// - 8-bit pictures (FIT_BITMAP): colour, mono for ".pgm" and ".pbm"; 16 bits
//   per pixel or fewer are made 32-bit first; an alpha channel fills the mask
//   (257 x alpha). BITPIX 8, status 1, 4 and 128.
// - FIT_UINT16 / FIT_INT16: mono, BITPIX 16; FIT_UINT32 / FIT_INT32: mono,
//   BITPIX 32; FIT_FLOAT: mono, BITPIX 32, FloatData. Status 128.
// - FIT_RGB16 / FIT_RGBA16: colour, BITPIX 16 (alpha into the mask);
//   FIT_RGBF / FIT_RGBAF: colour, BITPIX 32, FloatData. Status 128.
// - Any other type (double, complex): status 256. No file or no readable
//   format: 256. A side above 30,000: 768. A file that cannot hold what its
//   header promises (CheckFreeImageFile): 256, before FreeImage reserves
//   anything; one whose header gives a side above 30,000 gets its 768 there
//   too.
void FreeImageLoadBitmap(const std::string& fileName, int32_t frameIndex, vcl::TBitmap* thumbnail,
                         TAImage& image);

} // namespace ov
