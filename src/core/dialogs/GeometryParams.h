#pragma once

#include <array>
#include <cstdint>

namespace ov {

// The arithmetic of the geometry dialogs (polar view, resize, borders, flip,
// new image), kept apart from their windows so that the commands, macros and
// tests reach the same rules.

// --- Rectangular to polar ---

// The largest distance from (X, Y) to a border of a W x H image.
int32_t PolarRadius(int32_t w, int32_t h, int32_t x, int32_t y);

struct TPolarParams
{
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Radius = 0;
    double PixelsPerDegree = 2.0;
};
// The start values for a W x H image: the point when there is one, else the
// centre (W div 2, H div 2), and the radius that reaches every border.
TPolarParams PolarParamsFor(int32_t w, int32_t h, bool hasPoint, int32_t pointX, int32_t pointY,
                            double pixelsPerDegree);

// --- Resize ---

// Round(Percent / 100 x Current).
int32_t ResizeSizeFromPercent(double percent, int32_t current);
// Round(Size x 1000 / Current) / 10.
double ResizePercentFromSize(int32_t size, int32_t current);
// Round(Size / Current x OtherCurrent): the other side with the aspect kept.
int32_t ResizeKeptSide(int32_t size, int32_t current, int32_t otherCurrent);

struct TResizeParams
{
    int32_t Width = 100;
    int32_t Height = 100;
    // The interpolation button's tag: 1 bilinear, 2 Gauss, 3 bicubic, 4 none,
    // 5 Lanczos.
    int32_t Interpolation = 1;
    // The Lanczos kernel list index (kernel 2..6) and its clamp.
    int32_t LanczosIndex = 0;
    bool LanczosClamp = false;
    bool GammaEnabled = false;
    bool Gamma8 = false;
    bool Gamma16 = false;
    bool GammaFree = true;

    // 0 off, else 3 free, 2 sixteen bits, 1 eight bits (the first checked).
    int32_t GammaMode() const;
    bool Lanczos() const { return Interpolation == 5; }
};
// Width, height, interpolation tag, Lanczos kernel and clamp (unset unless
// Lanczos), gamma mode (unset when off; the Lanczos values then 0 rather
// than unset).
std::array<double, 6> GetResizeParameters(const TResizeParams& params);
void SetResizeParameters(TResizeParams& params, const std::array<double, 6>& values);

// --- Borders ---

enum TBorderMethod : int32_t
{
    kBorderCut = 0,
    kBorderAdd = 1,
    kBorderOverwrite = 2,
};

struct TBorderParams
{
    int32_t Top = 0;
    int32_t Bottom = 0;
    int32_t Left = 0;
    int32_t Right = 0;
    int32_t Method = kBorderCut;
    double FillValue = 0.0;
    bool CreateNew = false;

    bool CreatesNewImage() const { return CreateNew && Method != kBorderOverwrite; }
};
// The side after the margins A and B of Base: less both for cut, plus both
// for add, unchanged for overwrite.
int32_t BorderNewSize(int32_t base, int32_t a, int32_t b, int32_t method);
// The margins that give NewSize from Base with the difference Diff (second -
// first margin) kept: First takes the rest, Second the truncated half. For
// the width First is left and Second right; for the height First is bottom
// and Second top.
void BorderMarginsFromSize(int32_t newSize, int32_t base, int32_t diff, int32_t method, int32_t& first,
                           int32_t& second);
// Left, right, top, bottom, method + 1, fill value.
std::array<double, 6> GetBorderParameters(const TBorderParams& params);
void SetBorderParameters(TBorderParams& params, const std::array<double, 6>& values);

// --- Flip ---

struct TFlipParams
{
    bool Horizontal = true;
    bool Vertical = true;
    bool Image = true;
    bool Astrometry = true;
    bool Mask = true;
    bool Stars = true;
    // Which parts the image has.
    bool MaskAvailable = true;
    bool AstrometryAvailable = true;
    bool StarsAvailable = true;
    // The choices kept for images that have the part again.
    bool WantMask = true;
    bool WantAstrometry = true;
    bool WantStars = true;

    // A part is checked when the image has it and it was wanted last.
    void SetAvailability(bool mask, bool astrometry, bool stars);
    // At least one side and one part.
    bool OkEnabled() const;
    // OK: the available parts' states become the wanted ones.
    void Confirm();
};

// --- New image ---

struct TNewImageParams
{
    int32_t Width = 512;
    int32_t Height = 384;
    bool Colour = false;
    bool FirstUse = true;

    // Once per run: the size and colour of the image in front.
    void InitFromImage(int32_t width, int32_t height, bool colour);
};

} // namespace ov
