// The selection mask and the document image as PNG files.

#include "base/image/TAImage.h"
#include "base/image/TAMask.h"
#include "base/options/TOVOptions.h"
#include "imagefiles/PictureSamples.h"
#include "imagefiles/TPNGManager.h"

namespace ov {

bool TAMask::SavePNG(const std::string& fileName, int32_t depth) const
{
    if (depth != 8 && depth != 16) return false;
    TPNGManager png;
    png.Width = width_;
    png.Height = height_;
    png.BitDepth = depth;
    png.FastSave = GlobalOptions.Files.FastSavePNG;
    if (!png.Allocate()) return false;
    // Depth 8 keeps the high byte of a 16-bit mask value, so 0xABCD is written as 0xAB; depth 16
    // writes the value as it is.
    const int32_t shift = depth == 8 ? 8 : 0;
    // PNG rows run from the top down and mask rows the other way: with a height of 100, picture
    // row 0 takes mask row 99.
    for (int32_t i = 0; i < height_; ++i)
        for (int32_t j = 0; j < width_; ++j)
            png.SetGray(j, i, GetValue(j, height_ - 1 - i) >> shift, 0);
    return png.SaveToFile(fileName);
}

bool TAImage::SaveToPNG(const std::string& fileName)
{
    const bool color = IsColor();
    // One mapping is chosen from the range of all planes together, so the channels share Black and
    // Scale and their proportions survive.
    const TPictureSamples sample = ValueKeepingSamplesOf(*this);

    TPNGManager png;
    png.Width = Width();
    png.Height = Height();
    png.BitDepth = sample.Bits;
    png.IsColor = color;
    png.FastSave = GlobalOptions.Files.FastSavePNG;
    if (!png.Allocate()) return false;

    for (int32_t r = 0; r < png.Height; ++r) {
        const int32_t y = png.Height - 1 - r;
        for (int32_t x = 0; x < png.Width; ++x) {
            // Main supplies green in a colour image and the grey value otherwise.
            if (color)
                png.SetRGB(x, r, sample(Red->GetPixel(x, y)), sample(Main->GetPixel(x, y)),
                           sample(Blue->GetPixel(x, y)), 0);
            else
                png.SetGray(x, r, sample(Main->GetPixel(x, y)), 0);
        }
    }

    // A copy, so the cards rewritten for the file leave the document's own header alone.
    TFitsStrings header = Header;
    SetPictureHeader(header, sample, png.Width, png.Height, color);
    png.Text = std::string(TPNGManager::kTextKey) + PictureHeaderText(header);
    return png.SaveToFile(fileName);
}

} // namespace ov
