/*
 * Shape and text calls all append to the one list Calls, which therefore keeps the order of
 * drawing. The setters only change the current state. Each recorded call copies the colour and pen
 * style in force at that moment, so a later setter leaves earlier entries as they were. The brush
 * colour and the transparent flag are not stored with a call and can only be read as they stand
 * now.
 */
#pragma once

// An atlas canvas that records what is drawn on it, with fixed text metrics
// (7 pixels a character, 12 pixels high), for the chart drawing tests.

#include "atlas/IAtlasCanvas.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ov::test {

// Filled by brace initialisation in field order, so a field added or moved here must be matched in
// Shape, TextOut and TextOutHalo.
struct TAtlasCanvasCall
{
    enum TKind
    {
        MoveTo,
        LineTo,
        Ellipse,
        Arc,
        PolyBezier,
        PlainText,
        HaloText
    };
    TKind Kind;
    // Coordinates in the order of the call's parameters: two for a move, a line or a text, four
    // for an ellipse, eight for an arc, two a point for a Bezier.
    std::vector<int32_t> Args;
    std::string Text;
    // The pen colour for shapes, the font colour for texts.
    uint32_t Colour = 0;
    TAtlasPenStyle Style = TAtlasPenStyle::Solid;
    // The flag given to TextOutHalo. A HaloText entry may hold false here, so Kind, not this
    // field, tells which method was called.
    bool Halo = false;
};

class TRecordingAtlasCanvas : public IAtlasCanvas
{
public:
    static constexpr int32_t kCharWidth = 7;
    static constexpr int32_t kTextHeight = 12;

    std::vector<TAtlasCanvasCall> Calls;
    uint32_t PenColor = 0;
    uint32_t BrushColor = 0xFFFFFF;
    uint32_t Font = 0;
    TAtlasPenStyle PenStyle = TAtlasPenStyle::Solid;
    // No method here sets this back to false.
    bool Transparent = false;

    void SetPenColor(uint32_t color) override { PenColor = color; }
    void SetPenStyle(TAtlasPenStyle style) override { PenStyle = style; }
    void SetBrushColor(uint32_t color) override { BrushColor = color; }
    void SetFontColor(uint32_t color) override { Font = color; }
    uint32_t FontColor() const override { return Font; }
    void SetTransparentBackground() override { Transparent = true; }
    void MoveTo(int32_t x, int32_t y) override { Shape(TAtlasCanvasCall::MoveTo, {x, y}); }
    void LineTo(int32_t x, int32_t y) override { Shape(TAtlasCanvasCall::LineTo, {x, y}); }
    void Ellipse(int32_t l, int32_t t, int32_t r, int32_t b) override
    {
        Shape(TAtlasCanvasCall::Ellipse, {l, t, r, b});
    }
    void Arc(int32_t l, int32_t t, int32_t r, int32_t b, int32_t x3, int32_t y3, int32_t x4,
             int32_t y4) override
    {
        Shape(TAtlasCanvasCall::Arc, {l, t, r, b, x3, y3, x4, y4});
    }
    void PolyBezier(const TPoint* points, int32_t count) override
    {
        // Points are flattened to x, y pairs, so four points give eight numbers. A count of zero
        // still records a call, with empty Args.
        std::vector<int32_t> args;
        for (int32_t i = 0; i < count; ++i) {
            args.push_back(points[i].x);
            args.push_back(points[i].y);
        }
        Shape(TAtlasCanvasCall::PolyBezier, std::move(args));
    }
    void TextOut(int32_t x, int32_t y, std::string_view text) override
    {
        Calls.push_back({TAtlasCanvasCall::PlainText, {x, y}, std::string(text), Font, PenStyle, false});
    }
    int32_t TextWidth(std::string_view text) override
    {
        // Counts bytes, not letters: "M31" is 21 wide, while a two-byte UTF-8 letter counts as 14.
        return kCharWidth * static_cast<int32_t>(text.size());
    }
    int32_t TextHeight(std::string_view) override { return kTextHeight; }
    void TextOutHalo(int32_t x, int32_t y, std::string_view text, bool halo) override
    {
        Calls.push_back({TAtlasCanvasCall::HaloText, {x, y}, std::string(text), Font, PenStyle, halo});
    }

    // Returns copies in drawing order, so the result stays valid when more calls are recorded.
    std::vector<TAtlasCanvasCall> Of(TAtlasCanvasCall::TKind kind) const
    {
        std::vector<TAtlasCanvasCall> out;
        for (const TAtlasCanvasCall& c : Calls)
            if (c.Kind == kind) out.push_back(c);
        return out;
    }
    // Texts of either kind, in order.
    std::vector<TAtlasCanvasCall> Texts() const
    {
        std::vector<TAtlasCanvasCall> out;
        for (const TAtlasCanvasCall& c : Calls)
            if (c.Kind == TAtlasCanvasCall::PlainText || c.Kind == TAtlasCanvasCall::HaloText) out.push_back(c);
        return out;
    }

private:
    // Shapes take the pen colour, where the two text methods take the font colour.
    void Shape(TAtlasCanvasCall::TKind kind, std::vector<int32_t> args)
    {
        Calls.push_back({kind, std::move(args), {}, PenColor, PenStyle, false});
    }
};

} // namespace ov::test
