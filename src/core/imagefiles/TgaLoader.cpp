// Uncompressed TGA files: grey and colour-mapped pictures as one 8-bit plane
// (colour-map indexes become grey values), true-colour pictures of 24 or 32
// bits as colour. Run-length compressed files are left to later loaders.

#include "base/FileNameHelpers.h"
#include "base/image/TAImage.h"
#include "imagefiles/BinaryReads.h"
#include "imagefiles/FilePromise.h"
#include "imagefiles/FitsPlaneReader.h"
#include "imagefiles/ImaFiles.h"
#include "imagefiles/InterleavedPixels.h"
#include "platform/FileServices.h"

namespace ov {

namespace {

constexpr int32_t kTgaHeaderBytes = 18;
constexpr uint8_t kColorMapped = 1;
constexpr uint8_t kTrueColor = 2;
constexpr uint8_t kGrey = 3;
// Byte 17, bit 5: the first row stored is the top row.
constexpr uint8_t kTopOrigin = 0x20;

struct TTgaHeader
{
    uint8_t IdLength;
    uint8_t ImageType;
    uint16_t MapLength;
    uint8_t MapEntryBits;
    int32_t Width;
    int32_t Height;
    uint8_t PixelBits;
    bool TopFirst;

    // The pixels follow the image ID and the colour map.
    int64_t DataOffset() const
    {
        return kTgaHeaderBytes + IdLength + static_cast<int64_t>(MapLength) * ((MapEntryBits + 7) / 8);
    }
};

TTgaHeader HeaderOf(const uint8_t* b)
{
    return {b[0],
            b[2],
            GetLittleEndian16(b + 5),
            b[7],
            GetLittleEndian16(b + 12),
            GetLittleEndian16(b + 14),
            b[16],
            (b[17] & kTopOrigin) != 0};
}

// The pixel depths this reader takes for each uncompressed type.
bool ReadableKind(const TTgaHeader& h)
{
    if (h.ImageType == kColorMapped || h.ImageType == kGrey) return h.PixelBits == 8;
    return h.ImageType == kTrueColor && (h.PixelBits == 24 || h.PixelBits == 32);
}

} // namespace

void LoadTGA(const std::string& fileName, int32_t, vcl::TBitmap*, TAImage& image)
{
    if (LowerCaseFileExt(fileName) != ".tga") return;
    const platform::TFilePtr file = platform::OpenRegularFileStream(fileName);
    uint8_t bytes[kTgaHeaderBytes];
    if (file == nullptr || !ReadExact(file.get(), bytes, sizeof bytes)) return;
    const TTgaHeader h = HeaderOf(bytes);
    if (h.Width == 0 || h.Height == 0) return;
    if (h.Width > TAImage::kMaxSide || h.Height > TAImage::kMaxSide) {
        image.AddLoadStatus(kStatusNotLoaded | kStatusTooLarge);
        return;
    }
    if (!ReadableKind(h)) return;

    const bool color = h.ImageType == kTrueColor;
    const int64_t pixelBytes = static_cast<int64_t>(h.Width) * h.Height * (h.PixelBits / 8);
    if (!FileHolds(FileSizeOf(file.get()), h.DataOffset(), pixelBytes)) {
        image.AddLoadStatus(kStatusNotLoaded);
        return;
    }
    image.Resize(h.Width, h.Height, color);
    if (!SeekTo(file.get(), h.DataOffset())) ThrowFileReadError();
    if (!color) {
        if (h.TopFirst)
            FitsReadPlaneTopDown(file.get(), *image.Main, kSampleUInt8, false);
        else
            FitsReadPlaneFile(file.get(), *image.Main, kSampleUInt8, false);
    } else {
        if (!ReadInterleavedRGB(file.get(), image, kSampleUInt8, h.PixelBits == 32 ? 4 : 3, false, true))
            ThrowFileReadError();
        if (h.TopFirst) image.FlipVertical(false, false);
    }
    image.Header.SetImageFormat(h.Width, h.Height, 8, color);
    image.AddLoadStatus(kStatusPictureValues | kStatus8Bit | kStatusLoaded);
}

} // namespace ov
