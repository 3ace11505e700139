// Plain TIFF files: uncompressed images whose strips follow each other are
// read here, top row first; everything else (compressed, tiled, planar
// colour, unusual sample sizes, data the file does not hold) goes to
// FreeImage. The EXIF lines and a FITS header kept in the ImageDescription
// are added either way.

#include "base/FileNameHelpers.h"
#include "base/image/TAImage.h"
#include "imagefiles/BinaryReads.h"
#include "imagefiles/FitsPlaneReader.h"
#include "imagefiles/FreeImageLoaders.h"
#include "imagefiles/ImaFiles.h"
#include "imagefiles/InterleavedPixels.h"
#include "imagefiles/TiffExif.h"
#include "platform/FileServices.h"

namespace ov {

namespace {

bool IsTiffName(const std::string& fileName)
{
    const std::string ext = LowerCaseFileExt(fileName);
    return ext == ".tif" || ext == ".tiff" || ext == ".237" || ext == ".255";
}

bool IsColorBits(int32_t bits)
{
    return bits == 24 || bits == 48 || bits == 96;
}

// The sample type of 32-bit samples by SampleFormat.
int32_t Type32(int32_t sampleFormat)
{
    return sampleFormat == 2 ? kSampleInt32 : sampleFormat == 3 ? kSampleFloat32 : kSampleUInt32;
}

// The sample type of one channel; -1 for what this reader does not take.
int32_t TiffSampleTypeOf(const TTiffInfo& info)
{
    switch (info.Bits) {
    case 8:
    case 24:
        return info.SampleFormat == 3 ? -1 : kSampleUInt8;
    case 16:
    case 48:
        return info.SampleFormat == 3 ? -1 : info.SampleFormat == 2 ? kSampleInt16 : kSampleUInt16;
    case 32:
    case 96:
        return Type32(info.SampleFormat);
    default:
        return -1;
    }
}

// The file holds the image uncompressed in one run of strips.
bool OwnReaderTakes(const TTiffInfo& info, std::FILE* file)
{
    if (info.Compression != 1 || TiffSampleTypeOf(info) < 0) return false;
    if (IsColorBits(info.Bits) && info.PlanarConfiguration == 2) return false;
    const int64_t bytes = static_cast<int64_t>(info.Width) * info.Height * (info.Bits / 8);
    const int64_t size = FileSizeOf(file);
    return info.ContiguousBytes >= bytes && size >= 0 && info.DataOffset + bytes <= size;
}

void ReadPixels(std::FILE* file, const TTiffInfo& info, TAImage& image)
{
    const int32_t type = TiffSampleTypeOf(info);
    if (!SeekTo(file, info.DataOffset)) ThrowFileReadError();
    // TIFF stores the top row first.
    if (!image.IsColor()) {
        FitsReadPlaneTopDown(file, *image.Main, type, info.BigEndian);
    } else {
        if (!ReadInterleavedRGB(file, image, type, 3, info.BigEndian, false)) ThrowFileReadError();
        image.FlipVertical(false, false);
    }
}

void AddTexts(const TTiffInfo& info, TAImage& image)
{
    if (!info.FitsText.empty()) {
        image.Header.AddFromText(info.FitsText);
        image.Header.CloseWithEnd();
        image.AddLoadStatus(kStatusHeaderFromFile);
        image.ReadAstrometry();
    }
    image.Header.AddFromText(info.InfoText);
}

} // namespace

void LoadTIFF(const std::string& fileName, int32_t frameIndex, vcl::TBitmap* thumbnail, TAImage& image)
{
    if (!IsTiffName(fileName)) return;
    const TTiffInfo info = TiffReadExif(fileName);
    if (info.Width == 0 || info.Height == 0) return;
    if (info.Width > TAImage::kMaxSide || info.Height > TAImage::kMaxSide) {
        image.AddLoadStatus(kStatusNotLoaded | kStatusTooLarge);
        return;
    }
    const platform::TFilePtr file = platform::OpenRegularFileStream(fileName);
    if (file == nullptr) return;
    if (!OwnReaderTakes(info, file.get())) {
        FreeImageLoadBitmap(fileName, frameIndex, thumbnail, image);
        if ((image.LoadStatus & kStatusLoaded) != 0) AddTexts(info, image);
        return;
    }

    const bool color = IsColorBits(info.Bits);
    image.Resize(info.Width, info.Height, color);
    ReadPixels(file.get(), info, image);
    const int32_t bits = color ? info.Bits / 3 : info.Bits;
    image.Header.SetImageFormat(info.Width, info.Height, bits, color);
    if (bits == 32 && info.SampleFormat == 3) image.FloatData = true;
    AddTexts(info, image);
    if (bits == 8) image.AddLoadStatus(kStatusPictureValues | kStatus8Bit);
    image.AddLoadStatus(kStatusLoaded);
}

} // namespace ov
