// The PNG reader on any bytes, for libFuzzer: the image header, palette and
// header text (ReadInfoFile), then the pixels (ReadPixelsFile) and every
// pixel read back as the open dispatcher reads it. Besides what the
// sanitizers catch, a broken promise stops the run: a read image has sides of
// at least 1 and a buffer of its rows, its samples lie within its depth, and
// its text is empty or the program's own.

#include "base/fits/TFitsStrings.h"
#include "imagefiles/TPNGManager.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

void Check(bool promise)
{
    if (!promise) std::abort();
}

const std::string& InputPath()
{
    static const std::string path = [] {
        char folder[] = "/tmp/pngreadfuzzXXXXXX";
        if (mkdtemp(folder) == nullptr) std::abort();
        return std::string(folder) + "/input.png";
    }();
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen(InputPath().c_str(), "wb");
    if (file == nullptr) return 0;
    const bool written = std::fwrite(data, 1, size, file) == size;
    std::fclose(file);
    if (!written) return 0;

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
