// The loaders of pictures that arrive as a 24- or 32-bit bitmap: BMP files,
// the picture a caller left in PendingPictureBitmap, and the clipboard's
// picture; with the bitmap hand-over they share with the JPEG and AVI
// loaders.

#include "imagefiles/PictureLoaders.h"

#include "base/FileNameHelpers.h"
#include "base/image/TAImage.h"
#include "imagefiles/BinaryReads.h"
#include "imagefiles/FreeImageLoaders.h"
#include "imagefiles/ImaFiles.h"
#include "imagefiles/ImageWriters.h"
#include "platform/FileServices.h"
#include "ui/LibBitmap.h"
#include "vcl/TBitmap.h"
#include "vcl/UiServices.h"

#include <cstdlib>

namespace ov {

void MarkPictureLoaded(int32_t width, int32_t height, std::string_view infoText, TAImage& image)
{
    image.Header.SetImageFormat(width, height, 8, true);
    if (!infoText.empty()) image.Header.AddFromText(infoText);
    image.AddLoadStatus(kStatusPictureValues | kStatus8Bit | kStatusLoaded);
}

void HandOverBitmap(vcl::TBitmap& bitmap, int32_t width, int32_t height, std::string_view infoText,
                    vcl::TBitmap* thumbnail, TAImage& image)
{
    if (width < 1 || height < 1 || width > TAImage::kMaxSide || height > TAImage::kMaxSide) {
        image.AddLoadStatus(kStatusNotLoaded | kStatusTooLarge);
        return;
    }
    // Width and height are those of the whole picture and go into the header. With a thumbnail the
    // bitmap may be a smaller rendering of it; without one its pixels must match the header
    // exactly.
    if (thumbnail == nullptr && (bitmap.Width() != width || bitmap.Height() != height)) {
        image.AddLoadStatus(kStatusNotLoaded);
        return;
    }
    MarkPictureLoaded(width, height, infoText, image);
    if (thumbnail != nullptr) {
        image.AddLoadStatus(kStatusThumbnailOnly);
        FitInto(*thumbnail, bitmap.Width(), bitmap.Height());
        StretchBitmapInto(bitmap, *thumbnail);
        return;
    }
    // The image has to get its size and its mono or colour layout before the pixels are copied in.
    // A grey picture becomes mono here although its header says colour.
    image.Resize(width, height, IsColorBitmap(bitmap, true));
    image.LoadFromBitmap(bitmap, true);
}

TPictureSize BmpReadSize(const std::string& fileName)
{
    const platform::TFilePtr file = platform::OpenRegularFileStream(fileName);
    // 26 bytes reach just to the end of the height: the width takes bytes 18 to 21, the height
    // bytes 22 to 25.
    uint8_t head[26];
    if (file == nullptr || !ReadExact(file.get(), head, sizeof head) || head[0] != 'B' || head[1] != 'M')
        return {};
    const auto width = static_cast<int32_t>(GetLittleEndian32(head + 18));
    const auto height = static_cast<int32_t>(GetLittleEndian32(head + 22));
    // The most negative number has no absolute value of its own; it is no
    // picture side either.
    if (width == INT32_MIN || height == INT32_MIN) return {};
    // A BMP with a negative height stores its rows from the top down; 640 x -480 is returned as
    // 640 x 480.
    return {std::abs(width), std::abs(height)};
}

namespace {

// The picture a caller left for the name PendingPictureFileName: taken out of
// the slot, never freed (it stays its maker's).
void LoadPendingPicture(vcl::TBitmap* thumbnail, TAImage& image)
{
    // The exchange empties the slot in one step, so a picture is loaded once at most. Its maker
    // must keep the bitmap alive until the load returns, since it is used here without being
    // owned.
    vcl::TBitmap* bitmap = PendingPictureBitmap.exchange(nullptr);
    // Returning with the status untouched passes the name on to the next loader. An 8-bit bitmap
    // has left the slot by then as well.
    if (bitmap == nullptr || bitmap->PixelFormat() == vcl::TPixelFormat::pf8bit) return;
    HandOverBitmap(*bitmap, bitmap->Width(), bitmap->Height(), {}, thumbnail, image);
}

void LoadBmpFile(const std::string& fileName, vcl::TBitmap* thumbnail, TAImage& image)
{
    const TPictureSize size = BmpReadSize(fileName);
    // No usable BMP header: the status stays as it is, so that later loaders can try the file.
    // From here on the file counts as a BMP, and a failure ends the walk.
    if (size.Width == 0 || size.Height == 0) return;
    // Tested on the header alone, before the decoder has to reserve memory for the whole picture.
    if (size.Width > TAImage::kMaxSide || size.Height > TAImage::kMaxSide) {
        image.AddLoadStatus(kStatusNotLoaded | kStatusTooLarge);
        return;
    }
    const TFreeImagePtr dib = FreeImageLoadFile(fileName);
    const std::unique_ptr<vcl::TBitmap> bitmap = dib != nullptr ? BitmapOfFreeImage(dib.get()) : nullptr;
    if (bitmap == nullptr) {
        image.AddLoadStatus(kStatusNotLoaded);
        return;
    }
    // The header's sides are passed, not the bitmap's, so that HandOverBitmap can refuse a decoded
    // picture of another size.
    HandOverBitmap(*bitmap, size.Width, size.Height, {}, thumbnail, image);
}

} // namespace

void LoadBMP(const std::string& fileName, int32_t, vcl::TBitmap* thumbnail, TAImage& image)
{
    const std::string ext = LowerCaseFileExt(fileName);
    // This test also applies to the pending picture's name, which therefore needs one of these
    // extensions to get to LoadPendingPicture.
    if (ext != ".bmp" && ext != ".dib") return;
    if (fileName == PendingPictureFileName)
        LoadPendingPicture(thumbnail, image);
    else
        LoadBmpFile(fileName, thumbnail, image);
}

void LoadClipboard(const std::string& fileName, int32_t, vcl::TBitmap* thumbnail, TAImage& image)
{
    if (fileName != ClipboardFileName) return;
    const std::unique_ptr<vcl::TBitmap> bitmap = vcl::UiServices().ClipboardPicture();
    // The name can only mean the clipboard, so a missing picture is a failure and not a reason to
    // ask the next loader.
    if (bitmap == nullptr) {
        image.AddLoadStatus(kStatusNotLoaded);
        return;
    }
    if (bitmap->Width() > TAImage::kMaxSide || bitmap->Height() > TAImage::kMaxSide) {
        image.AddLoadStatus(kStatusNotLoaded | kStatusTooLarge);
        return;
    }
    HandOverBitmap(*bitmap, bitmap->Width(), bitmap->Height(), {}, thumbnail, image);
}

} // namespace ov
