/*
 * Works out the timing, placement, captions, hit areas and export settings of the blink windows
 * from plain arguments and constant tables. The functions keep no state; callers hold the tick
 * counter, phase and region and pass them in. The start, frame and step-back functions share one
 * counter convention, in which tags 0 and 1 both mean the first frame. The manual turn and scale
 * steps expect the side that the side function limits, and both compression tables sit behind one
 * range check.
 */
#include "tools/BlinkRules.h"

#include "base/TSelRect.h"
#include "ui/Translate.h"
#include "vcl/EOrvetica.h"
#include "vcl/Format.h"
#include "vcl/KeyCodes.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>

namespace ov {

int32_t BlinkTrackInterval(int32_t value)
{
    // Nothing is clamped, so the value must stay below 22 for a positive interval; the default of
    // 10 gives 350 ms.
    return 650 - 30 * value;
}

int32_t BlinkItemLevels(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(kBlinkLevelItems.size())) return 256;
    // Each item halves the one before, in step with the order of kBlinkLevelItems: index 3 gives
    // 32.
    return 256 >> index;
}

TPoint BlinkSecondOffset(int32_t dx, int32_t dy, int32_t heightA, int32_t heightB, double z)
{
    // Window y runs downward and image rows upward, hence the minus. With heights 100 and 80, no
    // shift and zoom 2, y is 40, which puts the bottom edges together.
    return {RoundClamped(dx * z), -RoundClamped((double(dy) + heightB - heightA) * z)};
}

std::string BlinkOffsetCaption(int32_t dx, int32_t dy)
{
    if (dx == 0 && dy == 0) return Translate("Blink");
    return vcl::Format("dx=%d  dy=%d", {dx, dy});
}

std::string Blink3Caption()
{
    return Translate("Blink") + " (3)";
}

int32_t NextBlink3Phase(int32_t phase)
{
    return (phase + 1) % 3;
}

TPoint Blink3Offset(int32_t dx, int32_t dy, double z)
{
    return {RoundClamped(dx * z), -RoundClamped(dy * z)};
}

int32_t BlinkStartTag(int32_t intervalMs)
{
    return intervalMs >= 400 ? 1 : 0;
}

int32_t BlinkFrameIndex(int32_t tag, int32_t count)
{
    // Also keeps the modulo from dividing by zero. With three frames, tags 0 to 4 show frames 0,
    // 0, 1, 2, 0.
    if (count <= 0) return 0;
    return std::max(tag - 1, 0) % count;
}

int32_t BlinkStepBackTag(int32_t tag, int32_t count)
{
    // Counts on the next tick adding 1. With three frames, tag 5 shows frame 1; the result 6
    // becomes 7, which shows frame 0. Adding the count lets the step wrap from the first frame to
    // the last.
    return tag + count - 2;
}

int32_t BlinkFreqPresetIndex(int32_t ms)
{
    for (size_t i = 0; i < kBlinkFreqPresets.size(); ++i)
        if (kBlinkFreqPresets[i].Ms == ms) return static_cast<int32_t>(i);
    return -1;
}

int32_t BlinkFreqStep(int32_t intervalMs, bool faster)
{
    // 500 ms becomes 400 or 625. An interval below the range, such as the 40 ms preset, goes to
    // 100 in either direction.
    const double v = faster ? intervalMs / 1.25 : intervalMs * 1.25;
    return RoundClamped(std::clamp(v, 100.0, 1250.0));
}

int32_t BlinkUserInterval(double seconds)
{
    return RoundClamped(seconds * 1000.0);
}

int32_t BlinkOpeningZoom(int32_t last, bool fullScreen, int32_t w0, int32_t h0, int32_t screenW,
                         int32_t screenH, int32_t panelTopHeight)
{
    if (last > 0 || !fullScreen) return last;
    // The larger zoom is tried last and so wins when both fit; when neither does, the index stays
    // as passed. The products are 64-bit so that large images cannot overflow. A 600 x 400 image
    // on 1920 x 1080 with a 40 pixel panel fits at 2 but not at 3, giving index 1.
    for (int32_t j = 2; j <= 3; ++j)
        if (int64_t{j} * w0 + 20 < screenW && int64_t{j} * h0 + panelTopHeight + 15 < screenH) last = j - 1;
    return last;
}

TBlinkHit BlinkHitTest(int32_t x, int32_t y, int32_t w, int32_t h)
{
    constexpr int32_t corner = 9;
    constexpr int32_t edge = 5;
    const bool left = x <= corner;
    const bool right = x >= w - 1 - corner;
    const bool top = y <= corner;
    const bool bottom = y >= h - 1 - corner;
    // Corners are tested first because their zones overlap the edges. In a window 200 wide, the
    // right corners start at x = 190 and the right edge at 194.
    if (left && top) return TBlinkHit::TopLeft;
    if (right && top) return TBlinkHit::TopRight;
    if (left && bottom) return TBlinkHit::BottomLeft;
    if (right && bottom) return TBlinkHit::BottomRight;
    if (x <= edge) return TBlinkHit::Left;
    if (y >= h - 1 - edge) return TBlinkHit::Bottom;
    if (x >= w - 1 - edge) return TBlinkHit::Right;
    return TBlinkHit::Client;
}

std::string BlinkFileNameOverlay(int32_t index, int32_t count, std::string_view fileName)
{
    std::string text = std::to_string(index + 1);
    if (count >= 4) text += " / " + std::to_string(count);
    text += "   ";
    text += fileName;
    return text;
}

uint32_t BlinkOverlayColor(bool negativePalette)
{
    return negativePalette ? 0x702078u : 0xD0C8D8u;
}

int32_t BlinkTintChannel(int32_t i, int32_t count)
{
    // With three frames, plain alternation would give the last one channel 0, the same as the
    // first frame that follows it.
    if (i == count - 1 && i % 3 == 2) return 2;
    return i % 2;
}

bool BlinkRegionKey(TSelRect& region, int32_t key)
{
    switch (key) {
    case vcl::VK_LEFT:
        region.X1 -= 1;
        region.X2 -= 1;
        return true;
    case vcl::VK_RIGHT:
        region.X1 += 1;
        region.X2 += 1;
        return true;
    case vcl::VK_UP:
        // Up adds to Y because image rows count upward. No key is limited to the image here.
        region.Y1 += 1;
        region.Y2 += 1;
        return true;
    case vcl::VK_DOWN:
        region.Y1 -= 1;
        region.Y2 -= 1;
        return true;
    case vcl::VK_ADD:
    case vcl::VK_OEM_PLUS:
        region.X1 -= 1;
        region.Y1 -= 1;
        region.X2 += 1;
        region.Y2 += 1;
        return true;
    case vcl::VK_SUBTRACT:
    case vcl::VK_OEM_MINUS:
        region.X1 += 1;
        region.Y1 += 1;
        region.X2 -= 1;
        region.Y2 -= 1;
        return true;
    default:
        return false;
    }
}

std::vector<TBlinkStroke> BlinkMarkStrokes(int32_t x, int32_t y, int32_t zoomPercent, int32_t windowHeight)
{
    // The gap b and the outer end d are distances from the point: at 100 % in a 1024 pixel high
    // window they are 7 and 17.
    const int32_t b = std::max(RoundClamped(zoomPercent * 5 / 100.0), 5) + windowHeight / 256 - 2;
    const int32_t d = 5 * b / 2;
    constexpr uint32_t bright = 0x30C030;
    constexpr uint32_t dark = 0x085008;
    std::vector<TBlinkStroke> strokes;
    strokes.reserve(12);
    // Horizontal strokes move across in y, vertical ones in x.
    const auto cross = [&](int32_t across, uint32_t color) {
        strokes.push_back({x + b, y + across, x + d, y + across, color});
        strokes.push_back({x - b, y + across, x - d, y + across, color});
        strokes.push_back({x + across, y + b, x + across, y + d, color});
        strokes.push_back({x + across, y - b, x + across, y - d, color});
    };
    cross(0, bright);
    cross(-1, dark);
    cross(1, dark);
    return strokes;
}

int32_t BlinkManualSide(int32_t w, int32_t h)
{
    return std::min(std::max(w, h), 5000);
}

double BlinkManualShift(int32_t direction, double factor, int32_t zoomPercent)
{
    double step = direction * factor;
    // At 25 % a click moves four image pixels per unit of factor; a zoom of 0 or less skips the
    // division.
    if (zoomPercent > 0 && zoomPercent <= 50) step *= 100.0 / zoomPercent;
    return step;
}

double BlinkManualAngle(int32_t direction, double factor, int32_t side)
{
    // An angle of one over the half side moves the edge by about a pixel: side 2000 gives 0.001
    // radians at factor 1. The maximum avoids a zero divisor for sides below 2.
    return direction * 1.0 / std::max(1, side / 2) * factor;
}

double BlinkManualScale(int32_t direction, double factor, int32_t side)
{
    return direction * 1.1 / std::max(1, side / 2) * factor;
}

namespace {

void CheckCompression(int32_t q)
{
    // Guards the index into the two six-entry tables below.
    if (q < 0 || q > 5) throw EOrvetica("Compression quality");
}

} // namespace

int32_t AnimationLevels(int32_t q)
{
    CheckCompression(q);
    constexpr int32_t levels[] = {8, 16, 32, 64, 128, 256};
    return levels[q];
}

int32_t AnimationQuantiser(int32_t q)
{
    CheckCompression(q);
    // Runs opposite to the levels: a higher item means a smaller quantiser, thus finer video.
    constexpr int32_t quantiser[] = {16, 8, 4, 3, 2, 1};
    return quantiser[q];
}

std::string_view AnimationExtension(TAnimationFormat format)
{
    switch (format) {
    case TAnimationFormat::Png:
        return "png";
    case TAnimationFormat::Mpeg:
        return "m1v";
    default:
        return "gif";
    }
}

std::string_view AnimationFilter(TAnimationFormat format)
{
    switch (format) {
    case TAnimationFormat::Png:
        return "Animated PNG  *.png|*.png";
    case TAnimationFormat::Mpeg:
        return "MPEG video  *.m1v;*.mpg|*.m1v;*.mpg";
    default:
        return "Animated GIF  *.gif|*.gif";
    }
}

} // namespace ov
