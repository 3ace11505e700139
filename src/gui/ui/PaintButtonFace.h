#pragma once

#include "ui/ButtonFaces.h"
#include "vcl/SystemColors.h"
#include "vcl/TRect.h"

#include <cstdint>

namespace ov {

namespace vcl {
class TCanvas;
}

// The faces of the drawn push buttons, one painter per look, with the
// colours of ButtonFaces.h. Face is the button's colour (a system colour is
// resolved); the painters draw over the whole rectangle.
//
//   TFaceState state;
//   state.Pressed = isDown();
//   PaintButtonFace(CurrentFaceLook(), canvas, {0, 0, w, h}, vcl::clBtnFace, state);

// Windows 7: square corners, a strong gradient, highlight lines.
void PaintButtonFaceA(vcl::TCanvas& canvas, const TRect& rect, vcl::TColor face, const TFaceState& state);
// Windows 10: square corners, inner frame lines.
void PaintButtonFaceB(vcl::TCanvas& canvas, const TRect& rect, vcl::TColor face, const TFaceState& state);
// Windows 11: rounded corners.
void PaintButtonFaceC(vcl::TCanvas& canvas, const TRect& rect, vcl::TColor face, const TFaceState& state);
// The dark look: rounded corners on a dark face.
void PaintButtonFaceD(vcl::TCanvas& canvas, const TRect& rect, vcl::TColor face, const TFaceState& state);
// The painter of Look.
void PaintButtonFace(TFaceLook look, vcl::TCanvas& canvas, const TRect& rect, vcl::TColor face,
                     const TFaceState& state);

// A rounded corner of a face: Corner (X, Y) is the corner pixel, DirX and
// DirY (+1 or -1) point from it into the face. Background is F, Border E,
// Base B; the pixels outside the curve take F, those on it blends of E, F
// and B.
void CanvasRoundCorner(vcl::TCanvas& canvas, int32_t x, int32_t y, int32_t dirX, int32_t dirY,
                       vcl::TColor background, vcl::TColor border, vcl::TColor base);
// The notches of a split face: a triangle 5, 3 and 1 pixels wide pointing
// into the face from its top and its bottom edge at the middle column.
void DrawSplitNotches(vcl::TCanvas& canvas, const TRect& rect, vcl::TColor color);

// The face of a flat speed button while it is hot or down: a thin frame with
// shaded corners and bands lighter toward the top; on a dark Color (red
// below 104) the lines are lighter instead of darker.
void PaintFlatExFace(vcl::TCanvas& canvas, const TRect& rect, vcl::TColor color);

} // namespace ov
