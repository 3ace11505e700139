/*
 * Collects how far the frames of a run are shifted against each other and turns that into whole
 * rows and columns to cut. Init must come first, since it zeroes the ranges and sets the output
 * scale; frames then widen the ranges, and the Cut methods read them. A positive shift leaves a
 * gap at the start of an axis, so HighX feeds CutLowX and LowX feeds CutHighX.
 */
#include "preprocessing/TPreprocCrop.h"

#include "base/image/TAImage.h"
#include "vcl/Rounding.h"
#include "vcl/TRect.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

// A shift of just above a whole number still cuts the pixel it half covers.
int32_t CutPixels(double shift, double scale)
{
    // The 0.499 makes the rounding nearly a ceiling: 2.0 stays 2, while 2.1 becomes 2.599 and cuts
    // 3.
    return RoundClamped(shift * scale + 0.499);
}

} // namespace

void TPreprocCrop::Init(int32_t width, int32_t height, bool drizzle, bool resize, int32_t resizeWidth,
                        int32_t resizeHeight)
{
    Width = width;
    Height = height;
    LowX = HighX = LowY = HighY = 0.0;
    ScaleX = ScaleY = 1.0;
    if (drizzle) {
        ScaleX = ScaleY = 2.0;
    } else if (resize && width > 0 && height > 0) {
        ScaleX = static_cast<double>(resizeWidth) / width;
        ScaleY = static_cast<double>(resizeHeight) / height;
    }
}

void TPreprocCrop::AddShift(double x, double y)
{
    LowX = std::min(LowX, x);
    HighX = std::max(HighX, x);
    LowY = std::min(LowY, y);
    HighY = std::max(HighY, y);
}

void TPreprocCrop::AddRect(int32_t firstColumn, int32_t lastColumn, int32_t firstRow, int32_t lastRow)
{
    HighX = std::max(HighX, static_cast<double>(firstColumn));
    // Counts the empty columns after the last data column as a negative shift: width 100 and last
    // column 96 give -3.
    LowX = std::min(LowX, -(Width - lastColumn - 1));
    HighY = std::max(HighY, static_cast<double>(firstRow));
    LowY = std::min(LowY, -(Height - lastRow - 1));
}

void TPreprocCrop::AddFrame(double x, double y, bool translationOnly, const TAImage& frame)
{
    if (translationOnly) {
        AddShift(x, y);
        return;
    }
    TRect bounds;
    frame.Main->FindDataBounds(bounds);
    // The bounds give the last data row as Top and the first as Bottom.
    AddRect(bounds.Left, bounds.Right, bounds.Bottom, bounds.Top);
}

int32_t TPreprocCrop::CutLowX() const
{
    return CutPixels(HighX, ScaleX);
}

int32_t TPreprocCrop::CutLowY() const
{
    return CutPixels(HighY, ScaleY);
}

int32_t TPreprocCrop::CutHighX() const
{
    return CutPixels(std::fabs(LowX), ScaleX);
}

int32_t TPreprocCrop::CutHighY() const
{
    return CutPixels(std::fabs(LowY), ScaleY);
}

bool TPreprocCrop::IsEmpty() const
{
    return std::fabs(LowX) + std::fabs(HighX) + std::fabs(LowY) + std::fabs(HighY) < 0.001;
}

} // namespace ov
