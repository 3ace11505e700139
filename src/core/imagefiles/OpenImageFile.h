#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ov {

class TAImage;

namespace vcl {
class TBitmap;
}

// The open dispatcher: every image file the program opens goes through
// OpenImageFile, which hands the name to the loaders of LoaderTable
// (ImaFiles.h) one after the other until one takes the file, then finishes
// the image the same way for every format: minimum, maximum and background,
// display levels, a COMMENT card with the file name and the observatory
// keywords, or a preview drawn into a bitmap instead.
//
//   auto image = OpenImage("/data/M42.fits", 0, true);   // null on failure
//
//   TAImage image;
//   std::string why = OpenImageInto(name, image);        // empty when loaded
//
// Loads never overlap: calls from the GUI thread and the read-ahead thread
// wait for each other, since the loaders share process-wide state.

// Fills Image (created by the caller) from the file and returns its load
// status, bit 128 (kStatusLoaded) when loaded. FrameIndex is the image of a
// multi-image FITS file or the frame of a video. Thumbnail, when not null,
// asks for a preview: loaders that can draw it themselves skip the pixels;
// otherwise the image is loaded and drawn into it (TAImage::DrawThumbnail).
int32_t OpenImageFile(const std::string& fileName, int32_t frameIndex, vcl::TBitmap* thumbnail,
                      TAImage& image);

// A new image loaded from the file, or null. On failure with ShowErrors an
// error box titled Translate("Open") shows OpenErrorText, "\r" and the name;
// a name that is no file (missing, or a folder) gets ShowCannotFindFile
// titled "Error" instead.
std::unique_ptr<TAImage> OpenImage(const std::string& fileName, int32_t frameIndex, bool showErrors);

// The error box of a name that is no file to open: titled Caption,
// "Cannot find file:" (translated) and the name on the next line.
void ShowCannotFindFile(const std::string& caption, const std::string& fileName);

// Clears Image's load status, loads the file's first image into it and
// returns OpenErrorText of the status (empty when loaded). A failed load may
// leave pixels and header cards in the image.
std::string OpenImageInto(const std::string& fileName, TAImage& image);

// The message for a load status: empty when loaded, else (the first that
// applies) "Out of memory", "Max size is : 30000 x 30000", "Cannot load the
// plugin for compressed FITS" or "Incompatible file format", translated.
std::string OpenErrorText(int32_t status);

// The file can be opened for reading and holds at least 4 bytes.
bool FileIsReadable(const std::string& fileName);

} // namespace ov
