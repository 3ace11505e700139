#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "imagefiles/LoadStatus.h"

namespace ov {

class TAImage;

namespace vcl {
class TBitmap;
}

// The image-file unit: the table of loaders the open dispatcher walks
// (OpenImageFile.h), the process-wide state the loaders share, and the unit's
// start and end.
//
// A loader decides by itself, from the file name's extension, the file's size
// or its first bytes, whether the file is its format. It reports only through
// the image's load status: a loader that does not recognise the file returns
// without setting a bit; one that took it sets kStatusLoaded; one that
// recognised it but could not read it sets kStatusNotLoaded. FrameIndex is the
// image of a multi-image FITS file or the frame of a video (others ignore it);
// Thumbnail, when not null, asks for a preview (loaders that can draw it
// themselves skip the pixels and set kStatusThumbnailOnly).
using TLoaderProc = void (*)(const std::string& fileName, int32_t frameIndex, vcl::TBitmap* thumbnail,
                             TAImage& image);

// The loader slots: filled at unit start in this order, the last nine stay
// empty. The order matters: the user raw format with priority takes any file
// before every other loader, the DSLR loader comes before the TIFF loader, the
// SBIG loader (no extension test) before most binary formats, and the
// size-only loader last.
inline constexpr int32_t kLoaderSlots = 30;
inline constexpr int32_t kLoadersInUse = 21;
extern std::array<TLoaderProc, kLoaderSlots> LoaderTable;

// Names that stand for no file: the clipboard picture, and the picture a
// caller left in PendingPictureBitmap. The dispatcher does not test them for
// readability.
inline constexpr std::string_view ClipboardFileName = "Clipboard_.bmp";
inline constexpr std::string_view PendingPictureFileName = "GTestBMP_.bmp";

// A picture held in memory (24- or 32-bit) that the next open of
// PendingPictureFileName takes: the BMP loader exchanges it for null and
// never frees it, the bitmap stays its maker's.
extern std::atomic<vcl::TBitmap*> PendingPictureBitmap;

// The raw-decoding library of the DSLR loader: the four functions bound at
// unit start (RawDecoderLibRaw.h serves them through LibRaw). A null
// InitializeW tells the loader that this decoder is not available.
struct TRawDecoderLibrary
{
    // di_initializew (8-bit name, mode, UTF-16 name): not 0 when decoded.
    int32_t (*InitializeW)(const char* name, int32_t mode, const char16_t* wideName) = nullptr;
    // di_finalize (red or mono, green or null, blue or null): the pixels.
    void (*Finalize)(float* first, float* second, float* third) = nullptr;
    // di_activate (width, height) of the decoded picture.
    void (*Activate)(int32_t* width, int32_t* height) = nullptr;
    // di_time: capture time in seconds since 1970.
    void (*Time)(double* seconds) = nullptr;
};
extern TRawDecoderLibrary RawDecoder;

// Unit start: binds the raw-decoding library and fills the loader table.
// Runs when the program starts; calling it again starts afresh.
void ImaFilesInit();
// Unit end: drops a picture the raw decoder still holds, unbinds it and
// closes LibRaw's processing handle (LibRawFree).
void ImaFilesDone();

// The loaders of the table, in slot order. Slot 6 (FITS) reads the file and,
// with option RowOrderFITS, turns images stored top row first.
void LoadClipboard(const std::string& fileName, int32_t frameIndex, vcl::TBitmap* thumbnail, TAImage& image);
void LoadUserRawFirst(const std::string& fileName, int32_t frameIndex, vcl::TBitmap* thumbnail,
                      TAImage& image);
void LoadBMP(const std::string& fileName, int32_t frameIndex, vcl::TBitmap* thumbnail, TAImage& image);
void LoadAVIFrame(const std::string& fileName, int32_t frameIndex, vcl::TBitmap* thumbnail, TAImage& image);
void LoadJPEG(const std::string& fileName, int32_t frameIndex, vcl::TBitmap* thumbnail, TAImage& image);
void LoadPNG(const std::string& fileName, int32_t frameIndex, vcl::TBitmap* thumbnail, TAImage& image);
void LoadFITS(const std::string& fileName, int32_t frameIndex, vcl::TBitmap* thumbnail, TAImage& image);
void LoadTextImage(const std::string& fileName, int32_t frameIndex, vcl::TBitmap* thumbnail, TAImage& image);
void LoadSBIG(const std::string& fileName, int32_t frameIndex, vcl::TBitmap* thumbnail, TAImage& image);
void LoadPIC(const std::string& fileName, int32_t frameIndex, vcl::TBitmap* thumbnail, TAImage& image);
void LoadDSLRRaw(const std::string& fileName, int32_t frameIndex, vcl::TBitmap* thumbnail, TAImage& image);
void LoadTIFF(const std::string& fileName, int32_t frameIndex, vcl::TBitmap* thumbnail, TAImage& image);
void LoadST4(const std::string& fileName, int32_t frameIndex, vcl::TBitmap* thumbnail, TAImage& image);
void LoadPIX(const std::string& fileName, int32_t frameIndex, vcl::TBitmap* thumbnail, TAImage& image);
void LoadCCD(const std::string& fileName, int32_t frameIndex, vcl::TBitmap* thumbnail, TAImage& image);
void LoadIMG(const std::string& fileName, int32_t frameIndex, vcl::TBitmap* thumbnail, TAImage& image);
void LoadTGA(const std::string& fileName, int32_t frameIndex, vcl::TBitmap* thumbnail, TAImage& image);
void LoadFreeImageOther(const std::string& fileName, int32_t frameIndex, vcl::TBitmap* thumbnail,
                        TAImage& image);
void LoadSER(const std::string& fileName, int32_t frameIndex, vcl::TBitmap* thumbnail, TAImage& image);
void LoadUserRawLast(const std::string& fileName, int32_t frameIndex, vcl::TBitmap* thumbnail,
                     TAImage& image);
void LoadRaw16BySize(const std::string& fileName, int32_t frameIndex, vcl::TBitmap* thumbnail,
                     TAImage& image);

} // namespace ov
