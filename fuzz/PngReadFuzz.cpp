// The PNG reader on any bytes, for libFuzzer: the image header, palette and
// header text (ReadInfoFile), then the pixels (ReadPixelsFile) and every
// pixel read back as the open dispatcher reads it. Besides what the
// sanitizers catch, a broken promise stops the run: a read image has sides of
// at least 1 and a buffer of its rows, its samples lie within its depth, and
// its text is empty or the program's own. The loader then takes the file
// whole: an image it loads holds finite samples, whatever scale its header
// gives.

#include "FuzzSupport.h"

#include "base/fits/TFitsStrings.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "imagefiles/ImaFiles.h"
#include "imagefiles/TPNGManager.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace {

using ov::fuzz::Check;

const std::string& InputPath()
{
    static const std::string path = ov::fuzz::FreshInputPath("input.png");
    return path;
}

void CheckText(const ov::TPNGManager& png)
{
    Check(png.Text.empty() || png.Text.starts_with(ov::TPNGManager::kTextKey));
    if (png.Text.empty()) return;
    ov::TFitsStrings header;
    header.ImportText(png.Text, png.Width, png.Height, png.BitDepth, png.IsColor || png.IsPalette);
    Check(header.Count() >= 6);
}

} // namespace

void CheckLoadedSamples()
{
    ov::TAImage image;
    ov::LoadPNG(InputPath(), 0, nullptr, image);
    if ((image.LoadStatus & ov::kStatusLoaded) == 0 || image.Main->Count > (1 << 20)) return;
    for (int32_t i = 0; i < image.Main->Count; ++i)
        Check(std::isfinite(image.Main->Data[i]));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!ov::fuzz::WriteInput(InputPath(), data, size)) return 0;
    CheckLoadedSamples();

    ov::TPNGManager png;
    if (png.ReadInfoFile(InputPath())) {
        Check(png.Width >= 1 && png.Height >= 1);
        CheckText(png);
    }
    if (!png.ReadPixelsFile(InputPath(), true)) return 0;
    Check(png.Data != nullptr && png.DataSize == png.RowLength * static_cast<size_t>(png.Height));
    CheckText(png);
    const int32_t largest = png.BitDepth == 16 ? 65535 : 255;
    // Every pixel of small images, the first rows of large ones.
    const int64_t pixels = static_cast<int64_t>(png.Width) * png.Height;
    const int32_t rows = pixels <= (1 << 20) ? png.Height : 1;
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < png.Width && x < (1 << 20); ++x) {
            const ov::TPNGManager::TColor c = png.GetPixelColor(x, y);
            Check(c.Red >= 0 && c.Red <= largest && c.Green >= 0 && c.Green <= largest && c.Blue >= 0 &&
                  c.Blue <= largest && c.Alpha >= 0 && c.Alpha <= largest);
        }
    return 0;
}
