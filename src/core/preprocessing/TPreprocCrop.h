#pragma once

#include <cstdint>

namespace ov {

class TAImage;

// The area that every aligned frame of a run covers: the extreme shifts of the
// frames (or their data borders after a rotation or scaling), from which the
// run cuts the missing borders off the result, in output pixels.
struct TPreprocCrop
{
    double ScaleX = 1.0;
    double ScaleY = 1.0;
    double LowX = 0.0;
    double HighX = 0.0;
    double LowY = 0.0;
    double HighY = 0.0;
    double Width = 0.0;
    double Height = 0.0;

    // The frame size, no shifts; a scale of 2 with Drizzle, else of the
    // resize size over the frame size with Resize, else 1.
    void Init(int32_t width, int32_t height, bool drizzle, bool resize, int32_t resizeWidth,
              int32_t resizeHeight);
    // Widens the shift ranges to hold (X, Y).
    void AddShift(double x, double y);
    // Widens them by a frame's data bounds (columns and rows from 0).
    void AddRect(int32_t firstColumn, int32_t lastColumn, int32_t firstRow, int32_t lastRow);
    // AddShift for a pure translation, else AddRect with the data bounds of
    // the frame's main plane.
    void AddFrame(double x, double y, bool translationOnly, const TAImage& frame);

    // Columns and rows to remove at the start and at the end of each axis.
    int32_t CutLowX() const;
    int32_t CutLowY() const;
    int32_t CutHighX() const;
    int32_t CutHighY() const;
    // No frame moved.
    bool IsEmpty() const;
};

} // namespace ov
