#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace ov {

class TAImage;

namespace vcl {
class TBitmap;
}

// What the loaders of 8-bit pictures share (JPEG, BMP, the clipboard, the
// picture in PendingPictureBitmap and the first frame of an AVI video), and
// the size probes of JPEG and BMP files. The loaders themselves are slots of
// the loader table (ImaFiles.h).

// The side of a picture in pixels.
struct TPictureSize
{
    int32_t Width = 0;
    int32_t Height = 0;
};

// The header and status of an 8-bit picture of Width x Height pixels: format
// cards that say colour (BITPIX 8, NAXIS3 = 3) even for a grey picture, then
// InfoText (header lines, TFitsStrings::AddFromText); status 1, 4 and 128.
void MarkPictureLoaded(int32_t width, int32_t height, std::string_view infoText, TAImage& image);

// Hands a decoded 24- or 32-bit bitmap of Width x Height pixels over to the
// image with MarkPictureLoaded.
// - With a thumbnail: status 8; the thumbnail takes the picture's aspect
//   (FitInto) and the bitmap is stretched onto it; the image gets no pixels.
// - Without: the image becomes mono or colour by IsColorBitmap and takes the
//   bitmap's pixels (TAImage::LoadFromBitmap).
// So that no image is ever marked loaded with pixels it did not get, sides
// outside 1..30,000 give status 768, and a bitmap that is not Width x Height
// (without a thumbnail) status 256, and nothing else is done.
void HandOverBitmap(vcl::TBitmap& bitmap, int32_t width, int32_t height, std::string_view infoText,
                    vcl::TBitmap* thumbnail, TAImage& image);

// The frame size of a JPEG file from its first start-of-frame marker (SOF0,
// SOF1, SOF2, SOF9 or SOF10); 0 x 0 when the file does not start with
// 0xFFD8, another marker breaks the chain, or the file ends first.
TPictureSize JpegReadSize(const std::string& fileName);

// A JPEG file held in memory decoded into a new 24-bit bitmap; null when
// the bytes are no JPEG picture, are damaged or give a side above 30,000.
std::unique_ptr<vcl::TBitmap> JpegDecodeBitmap(const std::string& bytes);

// A JPEG picture of Size bytes held in memory (a video frame) decoded at
// Width x Height into Bitmap, which must be a 24-bit bitmap of that size;
// without a bitmap the rows go into one row's buffer, which tells whether the
// picture decodes whole before anything of its size is reserved. False when
// the picture is another size, when libjpeg reports an error or a warning
// (corrupt data, data that end before the picture does), or when its
// whole-picture buffers (the coefficients a progressive picture keeps) would
// take more than MaxMemory bytes.
bool JpegDecodeFrame(const uint8_t* bytes, size_t size, int32_t width, int32_t height, int64_t maxMemory,
                     vcl::TBitmap* bitmap);

// The sides of a BMP file from its header (the absolute values of the signed
// width and height); 0 x 0 unless the file starts with "BM".
TPictureSize BmpReadSize(const std::string& fileName);

// The decoder's scale for a JPEG thumbnail: 1/2 above 800 pixels on either
// side, 1/4 above 1,600, 1/8 above 3,200; else 1 (whole size).
int32_t JpegThumbnailDenominator(int32_t width, int32_t height);

} // namespace ov
