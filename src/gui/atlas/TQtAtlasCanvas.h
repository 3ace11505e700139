#pragma once

#include "atlas/IAtlasCanvas.h"

#include <QImage>

#include <cstdint>

namespace ov {

class TImg32;

namespace vcl {
class TCanvas;
}

// The atlas canvas on the program's canvas. On the screen the canvas's image
// shares its pixels with the chart surface (SurfaceImage), whose top byte
// marks layers: Qt writes 0xFF there wherever it draws, so every drawing call
// puts back the bytes it found under its bounding box.
//
//   TImg32 surface(true);
//   surface.SetSize(w, h);
//   QImage image = SurfaceImage(surface);
//   vcl::TCanvas canvas(image);
//   TQtAtlasCanvas atlasCanvas(canvas, true);
class TQtAtlasCanvas : public IAtlasCanvas
{
public:
    // KeepMarks: the image is a chart surface whose top bytes are kept.
    TQtAtlasCanvas(vcl::TCanvas& canvas, bool keepMarks);

    void SetPenColor(uint32_t color) override;
    void SetPenStyle(TAtlasPenStyle style) override;
    void SetBrushColor(uint32_t color) override;
    void SetFontColor(uint32_t color) override;
    uint32_t FontColor() const override;
    void SetTransparentBackground() override;
    void MoveTo(int32_t x, int32_t y) override;
    void LineTo(int32_t x, int32_t y) override;
    void Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void Arc(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x3, int32_t y3, int32_t x4,
             int32_t y4) override;
    void PolyBezier(const TPoint* points, int32_t count) override;
    void TextOut(int32_t x, int32_t y, std::string_view text) override;
    int32_t TextWidth(std::string_view text) override;
    int32_t TextHeight(std::string_view text) override;
    void TextOutHalo(int32_t x, int32_t y, std::string_view text, bool halo) override;

private:
    // Runs Draw and puts back the top bytes of the pixels in the box
    // (inclusive, clipped to the image).
    template <class F> void KeepingMarks(int32_t x1, int32_t y1, int32_t x2, int32_t y2, F draw);

    vcl::TCanvas& canvas_;
    bool keepMarks_;
};

// An RGB32 image over the rows of a bitmap-backed surface (top row first),
// sharing its pixels; a null image for a surface without a bitmap.
QImage SurfaceImage(TImg32& surface);

} // namespace ov
