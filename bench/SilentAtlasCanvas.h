#pragma once

#include "atlas/IAtlasCanvas.h"

#include <cstdint>
#include <string_view>

// An atlas canvas that draws nothing and measures texts at a fixed size: the
// benchmarks time the passes, not the lines and texts a window would draw.
class TSilentAtlasCanvas : public ov::IAtlasCanvas
{
public:
    void SetPenColor(uint32_t) override {}
    void SetPenStyle(ov::TAtlasPenStyle) override {}
    void SetBrushColor(uint32_t) override {}
    void SetFontColor(uint32_t) override {}
    uint32_t FontColor() const override { return 0; }
    void SetTransparentBackground() override {}
    void MoveTo(int32_t, int32_t) override {}
    void LineTo(int32_t, int32_t) override {}
    void Ellipse(int32_t, int32_t, int32_t, int32_t) override {}
    void Arc(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void PolyBezier(const ov::TPoint*, int32_t) override {}
    void TextOut(int32_t, int32_t, std::string_view) override {}
    int32_t TextWidth(std::string_view t) override { return 7 * static_cast<int32_t>(t.size()); }
    int32_t TextHeight(std::string_view) override { return 12; }
    void TextOutHalo(int32_t, int32_t, std::string_view, bool) override {}
};
