/*
 * Turns pixel values into display bytes and colours, and sets or steps the black and white levels
 * that govern them. Level changes end in SetLevels or, for percentiles, directly in Visu.BuildLut;
 * the colour queries then read the tables held in Visu. Saving and restoring moves that same
 * display state to and from SavedVisu.
 */
#include "base/ArrayScans.h"
#include "base/NumberTexts.h"
#include "base/display/TCurvePoints.h"
#include "base/display/TRowJob.h"
#include "base/image/PlaneStatistics.h"
#include "base/image/TAImage.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ov {

namespace {

constexpr int32_t kTop = TAVisu::kLutEntries - 1;

// The scale of single display values: exact, without the renderers' margin.
float PixelScale(float black, float white, double least)
{
    const double range = static_cast<double>(white) - black;
    // A range not above least, including white below black, gives scale 0 instead of a division by
    // zero or a negative scale.
    return range > least ? static_cast<float>(kTop / range) : 0.0f;
}

// The colour a pixel shows with the levels, tables and palette of Visu; with
// Smooth each plane's grid mean stands for the pixel.
uint32_t DisplayColorOf(const TAImage& image, int32_t x, int32_t y, const TAVisu& visu, bool smooth)
{
    const float s = PixelScale(visu.Black, visu.White, 1e-12);
    const auto byteOf = [&](const TBWImage& plane) {
        const float v = smooth ? plane.GridSampleMean(x, y, visu.White, 16) : plane.GetPixel(x, y);
        return DisplayByteOf(v, visu.Black, visu.White, s, visu.ByteLut.data());
    };
    if (!image.IsColor()) return visu.Palette.Packed[byteOf(*image.Main)];
    // Blue is the low byte, Main serves as green, red is the high byte: red 1, green 2, blue 3
    // give 65536 + 512 + 3 = 66051.
    const uint32_t c = byteOf(*image.Blue) + 256u * byteOf(*image.Main) + 65536u * byteOf(*image.Red);
    // Subtracting from 0xFFFFFF inverts each byte on its own, as no byte exceeds 255 and nothing
    // is borrowed. Other palette kinds leave a colour image as it is.
    return visu.Palette.GetKind() == 1 ? 0xFFFFFFu - c : c;
}

// The later rule wins.
const char* CurveName(int32_t kind)
{
    if (kind == TAVisu::kCurveCustom) return " Crv";
    if (kind == TAVisu::kCurveEqualizeGauss || kind == TAVisu::kCurveEqualizeGaussStrong) return " Gau";
    if (kind >= TAVisu::kCurveEqualize) return " Equ";
    if (kind > 0) return " Exp";
    if (kind < 0) return " Log";
    return " Lin";
}

int64_t Steps(int32_t n)
{
    // Widening first keeps the magnitude of the lowest int32_t representable.
    return std::llabs(static_cast<int64_t>(n));
}

} // namespace

std::string TAImage::CurveText(bool force, const std::string& text) const
{
    return force || Visu.CurveKind == TAVisu::kCurveCustom ? CurveToText(Visu.Curve) : text;
}

void TAImage::SetLevelsByPercentile(double lo, double hi, int32_t curve, int32_t mode)
{
    TDisplayLevels levels = ComputePercentLevels(*Main, lo, hi, mode != 0);
    if (mode == 0) {
        // In mode 0 an open end takes the stored extreme, so 0 and 100 percent show the full
        // recorded range whatever the percentile search returned.
        if (lo <= 0.0) levels.Black = Minimum;
        if (hi >= 100.0) levels.White = Maximum;
    }
    if (!FloatData) {
        RoundSingleInPlace(levels.Black);
        RoundSingleInPlace(levels.White);
    }
    Visu.BuildLut(*Main, levels.Black, levels.White, curve);
}

TDisplayLevels TAImage::AutoLevelsValues() const
{
    return ComputeAutoLevels(*Main, Red.get(), Blue.get());
}

void TAImage::AutoLevels()
{
    const TDisplayLevels levels = AutoLevelsValues();
    SetLevels(levels.Black, levels.White, levels.Curve);
}

TDisplayLevels TAImage::PercentileLevels(int32_t kind) const
{
    return ComputeQuickLevels(*Main, kind != 0);
}

void TAImage::CopyLevelsTo(TAImage& other) const
{
    other.SetLevels(Visu.Black, Visu.White, Visu.CurveKind);
}

void TAImage::SetSymmetricLevels()
{
    const float a = SampleAbsLevel();
    SetLevels(-a, a, TAVisu::kCurveLinear);
}

void TAImage::StepLevels(int32_t n, bool moveBlack, bool fine)
{
    // Each step starts from the levels the previous one left, so the changes compound; n = 0
    // changes nothing.
    for (int64_t i = Steps(n); i > 0; --i)
        StepLevelsOnce(n >= 0, moveBlack, fine);
}

void TAImage::StepLevelsOnce(bool down, bool moveBlack, bool fine)
{
    const double b = Visu.Black;
    const double w = Visu.White;
    const double d = fine ? 100.0 : 25.0;
    const double e = fine ? 20.0 : 5.0;
    double range;
    // The factors for down and up are reciprocal, so a step back restores the range. Coarse steps
    // on 0 : 1000: black down widens to 1040 and gives -40, white down narrows to 800, and white
    // up from there returns to 1000.
    if (moveBlack)
        range = down ? (w - b) * (d + 1.0) / d : (w - b) * d / (d + 1.0);
    else
        range = down ? (w - b) * (e - 1.0) / e : (w - b) * e / (e - 1.0);

    // The least move on a narrow range: rounding of integer levels must not
    // undo it, and real data need a step that suits their spread.
    double least = 0.0;
    // Integer data move by at least 1.1, enough to reach another whole number. Real data use a
    // thousandth of the spread between the quartiles, held within 1e-6 and 1.
    if (std::fabs(w - b) < d) {
        if (FloatData) {
            const TValueRange q = SamplePercentileRange(*Main, 0.25, 0.75);
            least = std::clamp(std::fabs(static_cast<double>(q.Hi) - q.Lo) / 1000.0, 1e-6, 1.0);
        } else {
            least = 1.1;
        }
    }
    if (moveBlack) {
        double u = w - std::fabs(range);
        // With integer levels 0 : 10, a coarse step down gives -0.4, which is less than the least
        // move, so black becomes -1.1. The min and max in the SetLevels calls stop the moved level
        // at the other one.
        if (std::fabs(u - b) < least) u = down ? b - least : b + least;
        SetLevels(static_cast<float>(std::min(u, w)), static_cast<float>(w), Visu.CurveKind);
    } else {
        double u = b + std::fabs(range);
        if (std::fabs(u - w) < least) u = down ? w - least : w + least;
        SetLevels(static_cast<float>(b), static_cast<float>(std::max(b, u)), Visu.CurveKind);
    }
}

void TAImage::StepBrightnessContrast(int32_t brightness, int32_t contrast)
{
    double b = Visu.Black;
    double w = Visu.White;
    // On a range below 20 the step is one unit whatever the count, and only widening is done: 10 :
    // 20 with brightness 3 becomes 9 : 20.
    if (std::fabs(w - b) < 20.0) {
        if (brightness > 0) b -= 1.0;
        if (contrast < 0) w += 1.0;
    } else {
        // Positive contrast takes a quarter off the range by lowering white, and the negative
        // formula is its exact inverse: 0 : 1000 goes to 750 and back to 1000.
        for (int64_t i = Steps(contrast); i > 0; --i)
            w = contrast > 0 ? (3.0 * w + b) / 4.0 : (w - b / 4.0) * 4.0 / 3.0;
        // Brightness comes second and uses the white level contrast has just set. It moves black
        // by a twentieth of the range: 0 : 1000 gives -50, and the inverse returns it to 0.
        for (int64_t i = Steps(brightness); i > 0; --i)
            b = brightness > 0 ? b - (w - b) / 20.0 : (b + w / 20.0) * 20.0 / 21.0;
    }
    SetLevels(static_cast<float>(b), static_cast<float>(w), Visu.CurveKind);
}

void TAImage::SaveDisplay()
{
    // There is one saved state: a second save overwrites the first.
    if (!SavedVisu) SavedVisu = std::make_unique<TAVisu>();
    Visu.AssignTo(*SavedVisu);
    Visu.AssignPaletteTo(*SavedVisu);
}

void TAImage::RestoreDisplay()
{
    // Without an earlier save nothing changes. The saved state is kept afterwards, so it can be
    // restored again.
    if (!SavedVisu) return;
    SavedVisu->AssignTo(Visu);
    SavedVisu->AssignPaletteTo(Visu);
}

void TAImage::SetPaletteKind(int32_t kind, int32_t bands)
{
    Visu.Palette.SetKind(kind, bands);
}

bool TAImage::LoadPaletteFile(const std::string& fileName)
{
    return Visu.Palette.LoadFromFile(fileName);
}

int32_t TAImage::DisplayByteAt(int32_t x, int32_t y, float s) const
{
    // The bounds test must precede GetPixelFast; -1 marks a position outside the image and cannot
    // be mistaken for a display byte.
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return -1;
    return static_cast<int32_t>(
        DisplayByteOf(Main->GetPixelFast(x, y), Visu.Black, Visu.White, s, Visu.ByteLut.data()));
}

uint32_t TAImage::DisplayColorAt(int32_t x, int32_t y, bool smooth) const
{
    return DisplayColorOf(*this, x, y, Visu, smooth);
}

uint32_t TAImage::DisplayColorWithLevels(int32_t x, int32_t y, const TAVisu& visu) const
{
    return DisplayColorOf(*this, x, y, visu, false);
}

float TAImage::DisplayLevelOf(float v) const
{
    if (v <= Visu.Black) return 0.0f;
    if (v >= Visu.White) return 255.0f;
    // Reaching this line means the value lies strictly between the levels; with black at or above
    // white, ordinary numbers have already left through one of the two tests above.
    const float s = PixelScale(Visu.Black, Visu.White, 1e-9);
    return InterpolateArray(Visu.FloatLut.data(), kTop, (static_cast<double>(v) - Visu.Black) * s);
}

std::string TAImage::InfoLine(bool shortForm) const
{
    std::string text = FloatData ? "FP " : "";
    text += vcl::Format(shortForm ? "%s : %s     B = %s     %s : %s" : "%s : %s     B = %s     V = %s : %s",
                        {FloatToTextSI(Minimum, false), FloatToTextSI(Maximum, false),
                         FloatToTextSI(Background, false), FloatToTextSI(Visu.Black, false),
                         FloatToTextSI(Visu.White, false)});
    return text + CurveName(Visu.CurveKind);
}

std::string TAImage::MinMaxText() const
{
    return vcl::Format("%s : %s   Bkg %s", {FloatToTextSI(Minimum, false), FloatToTextSI(Maximum, false),
                                            FloatToTextSI(Background, false)});
}

} // namespace ov
