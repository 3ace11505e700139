#pragma once

#include <cstdint>
#include <string>

namespace ov {

// The small rules of the focus window, kept apart from its loop so that each
// can be checked on its own figures.

// The exposure of the focus window: a step up or down multiplies or divides
// by 1.75, kept within 0.2 ms .. 3 s.
constexpr double kSubFocusExposureFactor = 1.75;
constexpr double kSubFocusShortestExposure = 0.0002;
constexpr double kSubFocusLongestExposure = 3.0;
double StepSubFocusExposure(double seconds, bool longer);

// The focus value as the overlay writes it, large enough to read from the
// telescope: cut to 4 characters, a 4-character text getting a "." after
// its third ("12345" gives "123.4", "376" stays).
std::string FocusOverlayText(const std::string& value);
// What is spoken of an overlay text: its first two characters with a blank
// between them ("123.4" gives "1 2"); a shorter text as it is.
std::string SpokenFocusText(const std::string& text);

// How the frame is drawn into the free area: Zoom screen pixels per frame
// pixel, Smooth for half-tone smoothing. E (the fitting zoom) above 0.95
// and outside 1.25 .. 1.901 takes the whole zoom clamp(trunc(E + 0.1), 1,
// 160) without smoothing; any other E is drawn as it is, smoothed.
struct TSubFocusZoom
{
    double Zoom = 1.0;
    bool Smooth = false;
};
TSubFocusZoom SubFocusZoom(double fit);

// The bars of a position's focus value in the autofocus graphs of the focus
// window and the full-frame autofocus, top and bottom colour ($00RRGGBB).
constexpr uint32_t kFocusBarTop = 0xFFB060;
constexpr uint32_t kFocusBarBottom = 0xC07040;

// The caption of the method button for a method index 0..7.
const char* FocusMethodCaption(int32_t method);
// The item of the method menu for a method index 0..7.
const char* FocusMethodItem(int32_t method);

} // namespace ov
