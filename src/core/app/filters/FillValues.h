#pragma once

#include "base/TSelRect.h"

#include <array>
#include <cstdint>

namespace ov {

class TAstroDocument;

// What the fill dialog remembers from one question to the next for the rest
// of the run (all zero at start): its place, the value, the noise, the mode
// index (0 overwrite, 1 add, 2 subtract) and "Fill outside".
struct TFillMemory
{
    int32_t Left = 0;
    int32_t Top = 0;
    double Value = 0.0;
    double Noise = 0.0;
    int32_t ModeIndex = 0;
    bool Outside = false;
};
TFillMemory& FillMemory();

// The mode index of a stored third parameter: P3 - 1 within 0..2, rounded.
int32_t FillModeIndex(double p3);
// A stored step's parameters into the memory (value, noise, mode, outside);
// the rectangle is the dialog's.
void PresetFillMemory(const std::array<double, 8>& values);

// The rectangle the dialog starts from and the limits of its fields: the
// selection (the whole image without one) and the image's last column and
// row; without a document 0, 0, 0, 0 within 30000.
struct TFillFrame
{
    TSelRect Rect;
    int32_t MaxX = 30000;
    int32_t MaxY = 30000;
    // The image has an active mask: the mask replaces the rectangle.
    bool Masked = false;
};
TFillFrame FillFrameOf(const TAstroDocument* document);

} // namespace ov
