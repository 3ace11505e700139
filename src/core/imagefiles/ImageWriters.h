#pragma once

#include "vcl/TRect.h"

#include <cstdint>
#include <span>
#include <string>

namespace ov {

namespace vcl {
class TBitmap;
}
class TAImage;

// Writers of what the program shows: a bitmap as a BMP file, and sequences
// of display bitmaps (the blink tools' frames) as animated GIF, animated PNG
// and MPEG-1 video. The selection mask as a grey PNG is TAMask::SavePNG and
// a document image as a PNG with its header TAImage::SaveToPNG
// (PngImageFiles.cpp).
//
// Frames are display bitmaps of whole images: bitmap row r from the top
// shows image row (bitmap height - 1 - r). A crop rectangle is given in image
// coordinates, rows counted from the bottom, both ends included
// (Left <= Right, Bottom <= Top); the output is Right - Left + 1 pixels wide
// and Top - Bottom + 1 rows high, image row Top its top row. Every writer
// writes a temporary file that replaces an older file of the name only once
// complete: a failure never leaves a half-written file.
//
//   std::vector<const vcl::TBitmap*> frames = {&a, &b};
//   SaveAnimatedPNG(frames, {left, top, right, bottom}, name, 500, 256, false);

// The data writers: the document image with its header (the caller
// prepared it), for the data save of the formats without a writer of
// their own.
// A TIFF file of samples as TAImage::SaveToPNG chooses them (8 or 16 bits,
// grey or RGB), the header in its ImageDescription as the TIFF reader takes
// it back.
bool SaveImageTIFF(const TAImage& image, const std::string& fileName);
// A text image as the text reader takes it: the width, the height and
// "MONO" or "COLOR" on a line each, then one pixel a line from the bottom
// row up, red, green and blue separated by a blank; each value the shortest
// text that reads back as the same 32-bit value.
bool SaveImageText(const TAImage& image, const std::string& fileName);
// 32-bit little-endian IEEE floats without a header, the bottom row first;
// a colour image as its red, green and blue planes one after the other (the
// user raw options' three-plane kind reads it back).
bool SaveImageRaw(const TAImage& image, const std::string& fileName);

// The view writers: what the image window shows. A 32-bit bitmap as an
// 8-bit TIFF or PNG file, grey when every pixel is grey, else RGB; false for
// another bitmap.
bool SaveBitmapTIFF(vcl::TBitmap& bitmap, const std::string& fileName);
bool SaveBitmapPNG(vcl::TBitmap& bitmap, const std::string& fileName);
// A 32-bit bitmap as a JPEG file at the compression of the JPEG options
// (1 .. 100; the quality is 101 minus it).
bool SaveBitmapJPEG(const vcl::TBitmap& bitmap, const std::string& fileName, int32_t compression);
// The image through its display levels and curve at 16 bits (the palette
// and the overlays are not drawn): TIFF, else PNG.
bool SaveView16(const TAImage& image, const std::string& fileName, bool tiff);

// A 32-bit bitmap as a BMP file (TImg32::SaveBmp): 24-bit colour, or 8-bit
// grey with a grey palette when Colour is false. Raises "BMP not 32 bit" for
// another bitmap.
bool SaveBitmap(vcl::TBitmap& bitmap, const std::string& fileName, bool colour);

// The bits ORed into 8-bit channel values so that Levels distinct values a
// channel remain: 8 -> 31, 16 -> 15, 32 -> 7, 64 -> 3, 128 -> 1, else 0.
int32_t GifColorBits(int32_t levels);

// An endless animated GIF of up to three frames of the first bitmap's size
// (a null second or third bitmap is left out; a null first gives false),
// each shown DelayMs: frame 2 shifted by (Dx2, Dy2), frame 3 by (Dx3, Dy3)
// (positive dy up) on black. Each frame is reduced to a palette of its own:
// its colours when they are 256 or fewer, else FreeImage's quantiser.
bool SaveAnimatedGIF(const vcl::TBitmap* bitmap1, const vcl::TBitmap* bitmap2, const vcl::TBitmap* bitmap3,
                     const std::string& fileName, int32_t delayMs, int32_t dx2, int32_t dy2, int32_t dx3,
                     int32_t dy3, int32_t levels);
// An endless animated GIF of one frame per bitmap, cropped to Rect. A frame
// that does not cover the crop leaves the previous frame's pixels there.
bool SaveFramesGIF(std::span<const vcl::TBitmap* const> frames, const TRect& rect,
                   const std::string& fileName, int32_t delayMs, int32_t levels);
// An animated PNG of one 8-bit frame per bitmap, cropped to Rect: grey
// ((R + 2G + B) / 4) or RGB, with GifColorBits(Levels) ORed into red, green
// and grey and twice as many levels kept in blue; reduced colours are not
// row-filtered. Compressed fast with option FastSavePNG.
bool SaveAnimatedPNG(std::span<const vcl::TBitmap* const> frames, const TRect& rect,
                     const std::string& fileName, int32_t delayMs, int32_t levels, bool grey);
// An MPEG-1 video of the frames cropped to Rect at the quantiser (1..31):
// 25 pictures a second above 35 ms a frame, each frame repeated to stay
// about DelayMs on screen; 30 a second for 18..35 ms and 60 below, one
// picture a frame. False when the file or the encoder cannot be started; a
// write error while adding frames raises "File write error".
bool SaveMPEG(std::span<const vcl::TBitmap* const> frames, const TRect& rect, const std::string& fileName,
              int32_t delayMs, int32_t quantiser);

// Draws Source stretched over the whole of Target, each target pixel taking
// the source pixel under its centre.
void StretchBitmapInto(const vcl::TBitmap& source, vcl::TBitmap& target);
// Resizes the bitmap to the largest size of aspect Width : Height inside a
// square box as wide as the bitmap now is: the longer side becomes the box
// side, the other box side x shorter / longer (at least 1). The pixels are
// cleared. Nothing for sides below 1.
void FitInto(vcl::TBitmap& bitmap, int32_t width, int32_t height);

} // namespace ov
