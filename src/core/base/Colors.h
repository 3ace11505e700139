#pragma once

#include "vcl/SystemColors.h"

#include <cstdint>

namespace ov {

using vcl::TColor;

// Colour arithmetic on $00BBGGRR colours. The three bytes are independent
// channels, every result has 0 in bits 24-31, and the top byte of an argument
// is ignored: resolve system-colour constants with SysColor first.

// Per channel min(255, a + b).
TColor ColorAdd(TColor a, TColor b);
// Per channel max(0, a - b).
TColor ColorSub(TColor a, TColor b);
// Per channel (a*W + b*(256 - W)) shr 8: W = 256 gives A, 0 gives B. W outside
// 0..256 is taken as the nearer end.
TColor ColorBlend(TColor a, TColor b, int32_t w);
// ColorBlend with W = Round(F clamped to [0, 1] * 256).
TColor ColorBlendF(TColor a, TColor b, double f);
// Per channel a + (b*F) div 256 (truncated toward zero), limited to 0..255.
TColor ColorAddScaled(TColor a, TColor b, int32_t f);
// Per channel a - b*F/256, limited to 0..255; the amount taken off is rounded
// down for red and up for green and blue.
TColor ColorSubScaled(TColor a, TColor b, int32_t f);
// Grey level G (clamped to 0..255) added to or taken from each channel,
// saturating at 255 and 0.
TColor ColorShadeAdd(TColor col, int32_t g);
TColor ColorShadeSub(TColor col, int32_t g);
// Exchanges the red and blue bytes; clears bits 24-31.
TColor SwapRB(TColor col);
// The three bytes of Col, the highest (bits 16-23) first.
void SplitColor(TColor col, uint8_t& b, uint8_t& g, uint8_t& r);

// The system-colour constant of the window background when Enabled, else that
// of the button face.
TColor EnabledBackColor(bool enabled);
// The constant of window text when Enabled, else that of grey text.
TColor EnabledTextColor(bool enabled);

// The dark look is read off the current system colours, which the look code
// sets; nothing here keeps state of its own.

// The green byte of the window colour is below $70.
bool IsDarkSkin();
// The red byte of the window colour is below 104.
bool IsDarkWindowColor();
// The red byte of Col, a system colour resolved first, is below 104: the test
// the drawn buttons and check boxes make of the button face.
bool IsDarkColorOrSys(TColor col);
// ColorAdd(Col, D) in the dark look, else Col.
TColor DarkAddColor(TColor col, TColor d);
// ColorSub(Col, D) in the dark look, else Col.
TColor DarkSubColor(TColor col, TColor d);
// ColorAdd(Col, DarkDelta) in the dark look, else ColorSub(Col, LightDelta).
TColor SkinShiftColor(TColor col, TColor darkDelta, TColor lightDelta);
// A colour that stands out as a shadow against Col: an eighth of a light Col,
// a dark Col lifted by $D0 per channel.
TColor ShadowColorOf(TColor col);

// Tinted colours that mark states in lists, grids and labels. Each follows the
// light or dark look: the window colour minus a small amount keeps a small red
// byte only on a dark window, and only then is a larger amount added that lifts
// the background towards the tint.
TColor PaleBlueColor();   // light blue background
TColor PaleBlueColor2();  // stronger blue background
TColor PaleGreenColor();  // green background
TColor PaleRedColor();    // red background
TColor PaleBlueColor3();  // owner-drawn font and kind lists
TColor PaleCyanColor();   // grid cells and lists
TColor RedBackColor();    // red-marked background
TColor BlueBackColor();   // blue-marked background
TColor GreenBackColor();  // green-marked background
TColor RedTintColor();    // red tint
TColor YellowTintColor(); // yellow tint
TColor BlueTextColor();   // connection and information texts
TColor RedTextColor();    // alarm and paused texts
// Window text blended into the button face with weight W (0..256).
TColor TextFaceBlend(int32_t w);
TColor TextFaceBlend60();
TColor TextFaceBlend73();
TColor GrayTextColor();
TColor GrayFaceBlend();
TColor TextWindowBlend();
TColor WindowFaceBlend();
// The button face darkened in the light look, lightened in the dark one.
TColor FaceShadeColor();

} // namespace ov
