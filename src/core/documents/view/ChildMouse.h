#pragma once

#include <cstdint>
#include <string>

namespace ov {

struct TStarItem;

// The decisions of the image window's mouse that need no window: which tool
// a press starts, which cursor the pointer gets and the texts that follow it
// in the status bar.

// What a left press in the image meets.
struct TLeftPress
{
    // 0 normal, 1 line profile, 2 annotations, 3 mask tools.
    int32_t MouseMode = 0;
    // 0 rectangle, 1 ellipse, 2 path, 3 fill, 4 value, 5 move, 6 brush.
    int32_t MaskTool = 0;
    bool RectSelection = false;
    bool Ctrl = false;
    // The mask is set at the pressed pixel.
    bool MaskSelected = false;
    // After the annotation click: an annotation is selected.
    bool AnnotationSelected = false;
};

// The drag tool kind a left press starts; -1 when it starts none.
int32_t LeftPressTool(const TLeftPress& press);

// The cursor of a mask tool (the brush has none: its outline is drawn).
int32_t MaskToolCursor(int32_t maskTool);

// What the pointer hovers over.
struct THover
{
    // The window is the active image window.
    bool Active = true;
    int32_t MouseMode = 0;
    int32_t MaskTool = 0;
    bool MaskSelected = false;
    bool Star = false;
    bool Annotation = false;
};

// The screen cursor number of the paint box.
int32_t HoverCursor(const THover& hover);

// The degrees and/or sexagesimal text of a sky position, as the options ask.
std::string FormatSkyPosition(double ra, double dec);

// "X = …  Y = …  Label = …" of the pixel under the pointer.
std::string PixelInfoText(int32_t x, int32_t y, const std::string& label, const std::string& value);

// The star's magnitude (when Calibrated or from a catalogue), colour index,
// ADU, FWHM and roundness.
std::string StarInfoText(const TStarItem& star, bool calibrated);

// A maximised window shows the sky position in the hint panel after the
// pixel text; the position stays in place while the pixel text changes by up
// to two characters. Status is moved into Hint.
void MergeStatusTexts(std::string& hint, std::string& status, int32_t& statusLength);

} // namespace ov
