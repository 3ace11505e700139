/*
 * Draws the display bar and turns mouse presses and drags on it into a new display range for the
 * document. TVisuScale converts between threshold values and handle heights; LoadFromImage uses it
 * in one direction and Drag in the other. Press either takes a handle, which Drag then follows
 * until EndDrag, or changes a threshold by one step. Drag and Step write only to the document, so
 * the bar shows the result after LoadFromImage and then Render have run.
 */
#include "app/mainwindow/TVisuManager.h"

#include "base/Colors.h"
#include "base/SliderScales.h"
#include "base/image/TAImage.h"
#include "documents/drawing/Img32Frac.h"
#include "documents/uAstroDoc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ov {

namespace {

// PositionOf and ValueAt must share these curve values, or a handle would jump from its place at
// the start of a drag.
constexpr double kVisuCurve = 2.0;
constexpr double kVisuTwoSidedCurve = 3.0;
constexpr uint32_t kStripGrey = 0x808080;
constexpr uint32_t kStripWhite = 0xFFFFFF;
// A press within this many pixels of a handle's centre takes it.
constexpr int32_t kPickReach = 11;

int32_t RoundPosition(float position)
{
    return static_cast<int32_t>(std::lrint(position));
}

} // namespace

double TVisuScale::PositionOf(double value) const
{
    if (Constant()) return 0.0;
    // Two-sided only when zero lies inside the range; otherwise one side
    // would be a scale over nothing.
    if (Symmetric && Min < 0.0 && Max > 0.0)
        return MapTwoSidedAtZero(Min, Max, value, 0.0, Height, kVisuTwoSidedCurve);
    return ValueToSliderLog(Min, Max, value, 0.0, Height, kVisuCurve);
}

double TVisuScale::ValueAt(double position) const
{
    if (Constant()) return Min;
    if (Symmetric && Min < 0.0 && Max > 0.0)
        return MapTwoSidedAtMiddle(0.0, Height, position, Min, Max, kVisuTwoSidedCurve);
    return SliderToValueExp(0.0, Height, position, Min, Max, kVisuCurve);
}

TVisuManager::TVisuManager()
{
    SetSize(12, 100, 0xF0F0F0);
}

void TVisuManager::SetSize(int32_t width, int32_t height, uint32_t buttonFace)
{
    // Two rows at least keep Render's division by h - 1 from being one by zero.
    Bitmap.SetSize(std::max(width, 2), std::max(height, 2));
    WhitePosition = 0.33f * static_cast<float>(height);
    BlackPosition = 0.66f * static_cast<float>(height);
    Render(buttonFace);
}

TVisuScale TVisuManager::ScaleOf(const TAImage& image) const
{
    return {image.Minimum, image.Maximum, image.SymmetricNoise, static_cast<double>(UsableHeight())};
}

void TVisuManager::LoadFromImage(const TAImage* image)
{
    const float h = static_cast<float>(UsableHeight());
    if (image == nullptr) {
        BlackPosition = 0.0f;
        WhitePosition = h;
        return;
    }
    const TVisuScale scale = ScaleOf(*image);
    if (scale.Constant()) {
        BlackPosition = 0.0f;
        WhitePosition = h;
        return;
    }
    BlackPosition = static_cast<float>(scale.PositionOf(image->BlackLevel()));
    WhitePosition = static_cast<float>(scale.PositionOf(image->WhiteLevel()));
}

void TVisuManager::Render(uint32_t buttonFace)
{
    Bitmap.Fill(buttonFace);
    const int32_t w = Bitmap.Width, h = Bitmap.Height;
    const int32_t x0 = StripLeft();
    for (int32_t i = 0; i < h; ++i) {
        // Spreads the 256 palette entries over the rows: with 100 rows, row 50 takes entry 129
        // (128.8 rounded).
        const auto index = static_cast<size_t>(std::lrint(i * 255.0 / (h - 1)));
        const uint32_t entry = Palette.Packed[std::min<size_t>(index, 255)] & 0xFFFFFF;
        for (int32_t j = 0; j < 8; ++j) {
            uint32_t c = entry;
            if (j == 0 || i == h - 1) c = BlendPixelScalar(kStripGrey, entry, 144);
            if (i == 0 || j == 7) c = BlendPixelScalar(ColorAdd(c, 0x202020), kStripWhite, 128);
            Bitmap.SetPixel(x0 + j, i, c & 0xFFFFFF);
        }
    }
    const uint32_t face =
        (buttonFace >> 8 & 0xFF) > 0x67 ? ColorSub(buttonFace, 0x101010) : ColorAdd(buttonFace, 0x282828);
    const uint32_t dragged = ColorAdd(face, 0x001060);
    // Drawn after the strip, since both handles overlap its edges: at width 12 the strip covers
    // columns 1 to 8, and the black handle starts at column 7.
    Bitmap.DrawButtonFace(x0 + 6, RoundPosition(BlackPosition), w - x0 - 8, kHandleHeight,
                          Handle == 1 ? dragged : face, 1);
    Bitmap.DrawButtonFace(0, RoundPosition(WhitePosition), x0 + 2, kHandleHeight,
                          Handle == 2 ? dragged : face, 0);
}

int32_t TVisuManager::PickHandle(int32_t x, int32_t y) const
{
    const int32_t h = Bitmap.Height;
    // The mouse counts y from the top, positions count from the bottom, so y is flipped first. In
    // a bar 100 high with white at 33, y 50 becomes 49, and 49 - 33 - 10 is 6 pixels from the
    // centre.
    int32_t dw = std::abs(h - y - 1 - RoundPosition(WhitePosition) - kHandleHeight / 2);
    int32_t db = std::abs(h - y - 1 - RoundPosition(BlackPosition) - kHandleHeight / 2);
    if (dw > kPickReach && db > kPickReach) return 0;
    // Where the handles overlap, the half of the bar pressed favours its own handle by 10 pixels;
    // a tie goes to black.
    if (dw < kPickReach && db < kPickReach) {
        if (x < Bitmap.Width / 2)
            dw -= 10;
        else
            db -= 10;
    }
    return dw < db ? 2 : 1;
}

int32_t TVisuManager::Press(bool rightButton, bool ctrl, int32_t x, int32_t y, bool stepOnly,
                            TAstroDocument* document)
{
    LastPressX = x;
    if (Handle != 0) return 0;
    // No real mouse height, so the first move of the new drag counts even at the height where the
    // last one ended.
    LastDragY = -9999;
    const int32_t handle = stepOnly ? 0 : PickHandle(x, y);
    if (handle == 0) {
        Step(x, y, document);
        return 0;
    }
    Handle = handle;
    StartPosition = handle == 1 ? BlackPosition : WhitePosition;
    StartY = y;
    Speed = 1.0f;
    if (rightButton) Speed *= 0.1f;
    if (ctrl) Speed *= 0.1f;
    return handle;
}

void TVisuManager::Drag(int32_t y, TAstroDocument* document)
{
    const bool same = y == LastDragY;
    LastDragY = y;
    if (Handle == 0 || same || document == nullptr || !document->Image) return;
    const float p = StartPosition + static_cast<float>(StartY - y) * Speed;
    const auto value = static_cast<float>(ScaleOf(*document->Image).ValueAt(p));
    const float high = document->DisplayHigh();
    const int32_t mode = document->DisplayMode();
    // Black carries the high threshold up with it: a low of 900 against a high of 800 sets both to
    // 900.
    if (Handle == 2)
        document->SetDisplayRange(document->DisplayLow(), value, mode);
    else
        document->SetDisplayRange(value, std::max(high, value), mode);
    document->UpdateDisplay();
}

void TVisuManager::Step(int32_t x, int32_t y, TAstroDocument* document) const
{
    if (document == nullptr || !document->Image) return;
    float low = document->DisplayLow();
    float high = document->DisplayHigh();
    // A fiftieth of the range, at least 1: from 1000 to 6000 a press moves the threshold by 100.
    const float step = std::max((high - low) / 50.0f, 1.0f);
    const int32_t height = Bitmap.Height - y - 1;
    if (x < Bitmap.Width / 2)
        high += static_cast<float>(height) < WhitePosition ? -step : step;
    else
        low += static_cast<float>(height) < BlackPosition ? -step : step;
    document->SetDisplayRange(low, high, document->DisplayMode());
    document->UpdateDisplay();
}

bool TVisuManager::PressedOnStrip() const
{
    // A width of 12 accepts 3 to 9; the initial -1 fails the first test.
    return LastPressX >= 0 && std::abs(LastPressX - Bitmap.Width / 2) <= 3;
}

} // namespace ov
