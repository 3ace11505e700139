#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

namespace vcl {
class TBitmap;
}

// What the colour balance and colour curves dialogs share of their histogram
// panels: the axis of image values (a low end and a span), its ticks and
// labels, the drawing of bands and bars into a 32-bit bitmap (0x00RRGGBB)
// and the drag gesture that pans or zooms the axis.

// A round step near X: 10^int(L), doubled for a fractional part in
// (0.33, 0.66], times five above, where L = log10 X and both parts are cut
// toward zero (so the steps below 1 differ from the histogram window's).
double ColourAxisStep(double x);
// "0" for 0, nothing below 1, else divided by 1000 while above 1000, "%.5g".
std::string ColourAxisLabel(double v);

// A label to draw at (X, Y) (its top-left corner).
struct TAxisLabel
{
    int32_t X = 0;
    int32_t Y = 0;
    std::string Text;
};

// The tick columns of an axis Width pixels wide, from the first tick at or
// above 0 that can be seen: x = round((Width - 1)/span (value - low)),
// ticks with x <= 0 left out.
struct TAxisTick
{
    int32_t X = 0;
    double Value = 0.0;
};
std::vector<TAxisTick> ColourAxisTicks(double low, double span, double step, int32_t width);

// Column X from row Top to row Bottom (both included, clipped), colour RGB.
void BitmapVLine(vcl::TBitmap& bitmap, int32_t x, int32_t top, int32_t bottom, uint32_t rgb);
// Row Y across the bitmap.
void BitmapHLine(vcl::TBitmap& bitmap, int32_t y, uint32_t rgb);
// 48 horizontal bands, band i (rows i H/48 .. (i + 1) H/48) in Base minus i
// in each channel that Mask selects (0x010101: grey), then black lines along
// the left and top edges.
void FillHistogramBands(vcl::TBitmap& bitmap, uint32_t base, uint32_t mask);

// A TColor (0x00BBGGRR) as a bitmap pixel (0x00RRGGBB).
uint32_t ColorToPixel(uint32_t color);

// The press-and-drag on a histogram panel: undecided until one axis leads by
// more than 2 pixels, then horizontal (pan by dx / width spans) or vertical
// (zoom the span by e^(4 dy / height), within 64 .. 3e14, keeping the point
// at 1/8 of the view where it was).
struct TAxisDrag
{
    enum TMode : int32_t
    {
        Undecided = 0,
        Horizontal = 3,
        Vertical = 4
    };

    bool Dragging = false;
    int32_t Mode = Undecided;
    int32_t X0 = 0;
    int32_t Y0 = 0;
    double Low0 = 0.0;
    double Span0 = 0.0;

    void Press(int32_t x, int32_t y, double low, double span);
    // The move to (X, Y) on a panel of that size: false while undecided;
    // else the new view in Low and Span (and the pan in Shift: the
    // remembered values minus Shift follow the view).
    bool Move(int32_t x, int32_t y, int32_t width, int32_t height, double& low, double& span, double& shift);
};

} // namespace ov
