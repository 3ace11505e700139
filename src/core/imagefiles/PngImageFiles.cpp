// The selection mask and the document image as PNG files.

#include "base/Rounding.h"
#include "base/TextHelpers.h"
#include "base/image/TAImage.h"
#include "base/image/TAMask.h"
#include "base/options/TOVOptions.h"
#include "imagefiles/FitsFiles.h"
#include "imagefiles/TPNGManager.h"
#include "platform/Processor.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

constexpr double kLargest16 = 65535.0;

// The header as the text chunk's payload: the key, then every card as ASCII
// without trailing blanks, each line ended by a line feed.
std::string HeaderText(const TFitsStrings& header)
{
    std::string text(TPNGManager::kTextKey);
    for (const std::string& line : header.Lines()) {
        text += TrimRightText(FitsAsciiCard(line));
        text += '\n';
    }
    return text;
}

} // namespace

bool TAMask::SavePNG(const std::string& fileName, int32_t depth) const
{
    if (depth != 8 && depth != 16) return false;
    TPNGManager png;
    png.Width = width_;
    png.Height = height_;
    png.BitDepth = depth;
    png.FastSave = GlobalOptions.Files.FastSavePNG;
    if (!png.Allocate()) return false;
    const int32_t shift = depth == 8 ? 8 : 0;
    for (int32_t i = 0; i < height_; ++i)
        for (int32_t j = 0; j < width_; ++j)
            png.SetGray(j, i, GetValue(j, height_ - 1 - i) >> shift, 0);
    return png.SaveToFile(fileName);
}

bool TAImage::SaveToPNG(const std::string& fileName)
{
    const bool color = IsColor();
    float low = 0.0f, high = 0.0f;
    bool first = true;
    for (TBWImage* plane : {Main.get(), Red.get(), Blue.get()}) {
        if (plane == nullptr) continue;
        const TBWImage::TMinMax m = plane->GetMinMax(platform::UseSSE());
        low = first ? m.Min : std::min(low, m.Min);
        high = first ? m.Max : std::max(high, m.Max);
        first = false;
    }
    const bool whole = !FloatData && low >= 0.0f;
    const bool exact = whole && high <= kLargest16;

    TPNGManager png;
    png.Width = Width();
    png.Height = Height();
    png.BitDepth = exact && high <= 255.0f ? 8 : 16;
    png.IsColor = color;
    png.FastSave = GlobalOptions.Files.FastSavePNG;
    if (!png.Allocate()) return false;

    // Other data are brought to 16 bits through the display levels.
    double black = Visu.Black, white = Visu.White;
    if (!(white > black)) {
        black = low;
        white = high;
    }
    const double scale = white > black ? kLargest16 / (white - black) : 0.0;
    const auto sample = [&](float v) -> int32_t {
        const double scaled = exact ? v : std::clamp((v - black) * scale, 0.0, kLargest16);
        return RoundClamped(scaled);
    };
    for (int32_t r = 0; r < png.Height; ++r) {
        const int32_t y = png.Height - 1 - r;
        for (int32_t x = 0; x < png.Width; ++x) {
            if (color)
                png.SetRGB(x, r, sample(Red->GetPixel(x, y)), sample(Main->GetPixel(x, y)),
                           sample(Blue->GetPixel(x, y)), 0);
            else
                png.SetGray(x, r, sample(Main->GetPixel(x, y)), 0);
        }
    }

    TFitsStrings header = Header;
    header.SetImageFormat(png.Width, png.Height, png.BitDepth, color);
    if (!exact && header.HasKey("AVISUMIN") && header.HasKey("AVISUMAX")) {
        header.SetFloat("AVISUMIN", 0.0, true);
        header.SetFloat("AVISUMAX", kLargest16, true);
    }
    png.Text = HeaderText(header);
    return png.SaveToFile(fileName);
}

} // namespace ov
