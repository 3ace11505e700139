#pragma once

#include "vcl/SystemColors.h"

#include <cstdint>

namespace ov {

namespace vcl {
class TBitmap;
}

// The colours and the glyph drawing shared by the tool windows' caption bars
// and the image windows' captions.

// The caption's background from the button face: a light face (red 112 or
// more) gives a faint blue for the active caption, a dark face 0x604848.
vcl::TColor CaptionBackColor(bool active);
// The frame around a caption of colour C: darker when active.
vcl::TColor CaptionFrameColor(vcl::TColor c, bool active);

// Draws the grey Mask (a 32-bit bitmap whose pixels are grey levels v,
// 255 = background) into the cell of Target's columns CellX .. CellX +
// CellWidth - 1 over all its rows, centred: every pixel of the cell is set.
// Background B is in pixel order (0x00RRGGBB), lifted by 0x101010 when Hot.
// Where the mask is not background its ink 0xFFFFFF - v x 0x010101 is taken
// off B with weight W (of 256), or under IsDarkSkin added with weight
// round(0.7 W) + 20.
void DrawCaptionGlyphs(vcl::TBitmap& target, const vcl::TBitmap& mask, int32_t cellX, int32_t cellWidth,
                       uint32_t b, int32_t w, bool hot);

} // namespace ov
