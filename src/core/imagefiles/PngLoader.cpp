// PNG files through the program's own codec (TPNGManager), with the FITS
// header the program keeps in a text chunk; files the codec refuses
// (interlaced ones among them) go to FreeImage.

#include "base/FileNameHelpers.h"
#include "base/ParallelFor.h"
#include "base/image/TAImage.h"
#include "imagefiles/FitsSamples.h"
#include "imagefiles/FreeImageLoaders.h"
#include "imagefiles/ImaFiles.h"
#include "imagefiles/PictureSamples.h"
#include "imagefiles/PngChunks.h"
#include "imagefiles/TPNGManager.h"

#include <cmath>

namespace ov {

namespace {

// PNG row Y (0 the file's top row) into image row Height - 1 - Y: green to
// Main, red and blue to a colour image's planes, alpha to the mask as a
// 16-bit value (8-bit alpha x 257, so opaque is 65535 as in FromRGBA8).
void TakeRow(const TPNGManager& png, int32_t y, TAImage& image)
{
    const int32_t row = png.Height - 1 - y;
    float* green = image.Main->PixelPtr(0, row);
    float* red = image.IsColor() ? image.Red->PixelPtr(0, row) : nullptr;
    float* blue = image.IsColor() ? image.Blue->PixelPtr(0, row) : nullptr;
    uint16_t* mask = png.HasAlpha ? image.Mask.PixelPtr(0, row) : nullptr;
    const int32_t alphaScale = png.BitDepth == 16 ? 1 : 257;
    for (int32_t x = 0; x < png.Width; ++x) {
        const TPNGManager::TColor c = png.GetPixelColor(x, y);
        green[x] = static_cast<float>(c.Green);
        if (red != nullptr) {
            red[x] = static_cast<float>(c.Red);
            blue[x] = static_cast<float>(c.Blue);
        }
        if (mask != nullptr) mask[x] = static_cast<uint16_t>(c.Alpha * alphaScale);
    }
}

void TakeRows(const TPNGManager& png, TAImage& image)
{
    if (!image.IsLargeForThreads()) {
        for (int32_t y = 0; y < png.Height; ++y)
            TakeRow(png, y, image);
        return;
    }
    TSyncCounter counter(ThreadCount());
    TSyncCounter::ParCall(counter, [&] {
        for (int32_t y = counter.NextIndex(); y < png.Height; y = counter.NextIndex())
            TakeRow(png, y, image);
    });
}

} // namespace

void LoadPNG(const std::string& fileName, int32_t frameIndex, vcl::TBitmap* thumbnail, TAImage& image)
{
    if (LowerCaseFileExt(fileName) != ".png") return;
    TPNGManager png;
    // A file that is no PNG is a format error, not a size error.
    if (!png.ReadInfoFile(fileName) || png.Width < 1 || png.Height < 1) {
        image.AddLoadStatus(kStatusNotLoaded);
        return;
    }
    if (png.Width > TAImage::kMaxSide || png.Height > TAImage::kMaxSide) {
        image.AddLoadStatus(kStatusNotLoaded | kStatusTooLarge);
        return;
    }
    // Checked before anything is reserved, by this reader or by FreeImage.
    if (!png.FileCanHoldPixels(FileSizeOf(fileName))) {
        image.AddLoadStatus(kStatusNotLoaded);
        return;
    }
    const bool color = png.IsColor || png.IsPalette;
    // Samples of fewer than 8 bits are widened to 0..255 (or are palette
    // colours): 8-bit data as far as the header and the levels go.
    const int32_t bitpix = png.BitDepth == 16 ? 16 : 8;
    // The samples of data that did not fit 0..65535 as they are were
    // written from BZERO in steps of BSCALE; a header whose scale would take
    // samples beyond what the planes hold (they would open as zeros) is no
    // such file.
    double bzero = 0.0, bscale = 1.0;
    if (!png.Text.empty()) {
        PictureScaleOf(png.Text, bzero, bscale);
        if (!ScaleKeepsSamplesUsable(bitpix == 16 ? kSampleUInt16 : kSampleUInt8, {bscale, bzero})) {
            image.AddLoadStatus(kStatusNotLoaded);
            return;
        }
    }
    image.Resize(png.Width, png.Height, color);
    if (png.Text.empty()) image.Header.SetImageFormat(png.Width, png.Height, bitpix, color);
    if (!png.ReadPixelsFile(fileName, true)) {
        FreeImageLoadBitmap(fileName, frameIndex, thumbnail, image);
        return;
    }
    if (png.HasAlpha) image.Mask.Allocate();
    TakeRows(png, image);
    if (png.HasAlpha) image.Mask.MarkChanged();

    image.AddLoadStatus(kStatusLoaded);
    if (png.Text.empty()) {
        if (bitpix == 8) image.AddLoadStatus(kStatusPictureValues | kStatus8Bit);
        return;
    }
    if (bscale != 1.0 || bzero != 0.0) {
        image.MultiplyAdd(bscale, bzero);
        if (bscale != std::round(bscale) || bzero != std::round(bzero)) image.FloatData = true;
    }
    image.Header.ImportText(png.Text, png.Width, png.Height, bitpix, color);
    image.AddLoadStatus(kStatusHeaderFromFile);
    image.ReadAstrometry();
}

} // namespace ov
