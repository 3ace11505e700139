#pragma once

#include "vcl/TRect.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

struct TSelRect;

// The rules of the blink windows that need no window: intervals, offsets,
// captions, frame order, zoom choices, the borderless frame's hit test,
// overlay texts, tints, mark strokes, manual steps and the animation
// settings. The windows in src/gui/tools only display what these give.

// ---- Two- and three-image blink ----

// The first show of a run keeps this interval whatever the track bar shows.
constexpr int32_t kBlinkFirstInterval = 300;
// The track bar's start value.
constexpr int32_t kBlinkTrackDefault = 10;
// 650 - 30 Value ms: 650 at 0, 50 at 20.
int32_t BlinkTrackInterval(int32_t value);
// The GIF levels items, and the levels of item Index (256 for an index out
// of range).
constexpr std::array<std::string_view, 6> kBlinkLevelItems{"256", "128", "64", "32", "16", "8"};
int32_t BlinkItemLevels(int32_t index);
// Where B's display bitmap goes in A's window at zoom factor Z: its bottom
// rows on A's, shifted by (Dx, Dy) image pixels (rows counted upward).
TPoint BlinkSecondOffset(int32_t dx, int32_t dy, int32_t heightA, int32_t heightB, double z);
// "dx=3  dy=2", or the translated "Blink" for no offset.
std::string BlinkOffsetCaption(int32_t dx, int32_t dy);
// The three-image window's caption while it blinks.
std::string Blink3Caption();
// 0, 1, 2, 0, ...; the phase starts at -1.
int32_t NextBlink3Phase(int32_t phase);
// Where frame Phase of the three goes in the first window (no height
// correction).
TPoint Blink3Offset(int32_t dx, int32_t dy, double z);

// ---- Full-screen blink: timing ----

// The tick counter's start: 1 from 400 ms on, else 0 (the first frame then
// stays for two ticks).
int32_t BlinkStartTag(int32_t intervalMs);
// The frame shown at tick counter Tag: max(Tag - 1, 0) mod Count.
int32_t BlinkFrameIndex(int32_t tag, int32_t count);
// The tick counter that shows one frame back at the next tick.
int32_t BlinkStepBackTag(int32_t tag, int32_t count);
// A tick paints from the second on.
inline bool BlinkTickPaints(int32_t tag)
{
    return tag > 1;
}

struct TBlinkFreqPreset
{
    std::string_view Caption;
    int32_t Ms;
};
// The "Frequency" presets in menu order; "User defined" and the separator
// sit between "1.5 s" and "25 FPS".
constexpr std::array<TBlinkFreqPreset, 10> kBlinkFreqPresets{{{"0.1 s", 100},
                                                              {"0.2 s", 200},
                                                              {"0.3 s", 300},
                                                              {"0.5 s", 500},
                                                              {"0.7 s", 700},
                                                              {"1.0 s", 1000},
                                                              {"1.5 s", 1500},
                                                              {"25 FPS", 40},
                                                              {"30 FPS", 33},
                                                              {"60 FPS", 17}}};
// The preset of exactly Ms, else -1.
int32_t BlinkFreqPresetIndex(int32_t ms);
// Freq+ (Faster: / 1.25) or Freq- (x 1.25), held to 100..1250 ms, rounded.
int32_t BlinkFreqStep(int32_t intervalMs, bool faster);
// The "User defined" prompt's seconds as milliseconds.
int32_t BlinkUserInterval(double seconds);

// ---- Full-screen blink: zoom ----

// The opening zoom index: Last, or for Last <= 0 on a full screen the
// largest of 200 % and 300 % at which a W0 x H0 image fits the screen below
// the title bar.
int32_t BlinkOpeningZoom(int32_t last, bool fullScreen, int32_t w0, int32_t h0, int32_t screenW,
                         int32_t screenH, int32_t panelTopHeight);
struct TBlinkZoomItem
{
    std::string_view Caption;
    int32_t ZoomIndex;
};
// The "Zoom" submenu below "Same zoom of image": 33 1/3 %, 50 %, 66 2/3 %,
// then 1x .. 16x.
constexpr std::array<TBlinkZoomItem, 11> kBlinkZoomItems{{{"&33 %", -640},
                                                          {"&50 %", -480},
                                                          {"66%", -320},
                                                          {"&100 %", 0},
                                                          {"&200 %", 1},
                                                          {"&300 %", 2},
                                                          {"&400 %", 3},
                                                          {"&600 %", 4},
                                                          {"&800 %", 5},
                                                          {"1&200 %", 6},
                                                          {"1&600 %", 7}}};

// ---- Full-screen blink: the borderless frame ----

enum class TBlinkHit
{
    Client,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
    Left,
    Bottom,
    Right,
};
// The resize area under client point (X, Y) of a W x H window: corners
// within 9 px of both edges, then the left, bottom and right edges within
// 5 px; the top edge moves the window instead.
TBlinkHit BlinkHitTest(int32_t x, int32_t y, int32_t w, int32_t h);

// ---- Full-screen blink: painting ----

// "3 / 5   name" (the count only from 4 frames), Index counted from 0.
std::string BlinkFileNameOverlay(int32_t index, int32_t count, std::string_view fileName);
// 0x00RRGGBB of the overlay texts: purple on a negative palette, light grey
// otherwise.
uint32_t BlinkOverlayColor(bool negativePalette);
// The zoom text shows for this long after a zoom change.
constexpr int32_t kBlinkZoomTextMs = 2500;
// The colour channel "Alternate colors" tints frame I of Count with:
// alternating 0, 1, but 2 for the last frame when it falls on I mod 3 = 2.
int32_t BlinkTintChannel(int32_t i, int32_t count);
// The Ctrl keys on the region: arrows move it, plus and minus grow and
// shrink it by a pixel on every side. False for any other key.
bool BlinkRegionKey(TSelRect& region, int32_t key);

struct TBlinkStroke
{
    int32_t X1, Y1, X2, Y2;
    // 0x00RRGGBB.
    uint32_t Color;
};
// The cross of a marked point at panel pixel (X, Y): four bright strokes
// outside an inner gap, then the same in dark green on either side.
std::vector<TBlinkStroke> BlinkMarkStrokes(int32_t x, int32_t y, int32_t zoomPercent, int32_t windowHeight);

// ---- Full-screen blink: manual alignment of the second frame ----

// The reference side: the larger side of the image, at most 5000.
int32_t BlinkManualSide(int32_t w, int32_t h);
// One shift click in image pixels: Direction (-1, 0, 1) x Factor, and at
// 50 % zoom or less as many image pixels as make a screen pixel.
double BlinkManualShift(int32_t direction, double factor, int32_t zoomPercent);
// One turn click in radians, and one scale click (the zoom value of
// TAlignMatrix::ZoomAboutCenter); Direction +1 or -1.
double BlinkManualAngle(int32_t direction, double factor, int32_t side);
double BlinkManualScale(int32_t direction, double factor, int32_t side);

// ---- Animation export ----

enum class TAnimationFormat
{
    Gif = 0,
    Png = 1,
    Mpeg = 2,
};
constexpr std::array<std::string_view, 6> kAnimationCompressionItems{"100", "80", "60", "40", "20", "10"};
// The levels per channel and the MPEG quantiser of compression item Q;
// raises "Compression quality" outside 0..5.
int32_t AnimationLevels(int32_t q);
int32_t AnimationQuantiser(int32_t q);
// The save dialog's default extension and filter for Format.
std::string_view AnimationExtension(TAnimationFormat format);
std::string_view AnimationFilter(TAnimationFormat format);
// The two-image window's GIF filter.
constexpr std::string_view kBlinkGifFilter = "Animated  GIF *.gif|*.gif";

} // namespace ov
