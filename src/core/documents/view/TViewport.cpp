/*
 * Computes where a zoomed image, its scroll bars and its paint box go inside a window. A zoom
 * command picks an index, SetZoom stores it, and UpdateLayout derives bars, offsets and bounds
 * from it before the view is told to place its controls and repaint. Scrolling changes only the
 * offsets, which are kept in image pixels, while bar positions are in zoomed pixels. The
 * coordinate conversions read those same offsets and the current scale, so they are right only
 * after a layout. UpdateLayout also reads the previous paint box and zoom to keep the view centre.
 */
#include "documents/view/TViewport.h"

#include "documents/view/ZoomTable.h"
#include "platform/Clock.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cstdlib>

namespace ov {

namespace {

// The margin between the client edge and the paint box: a one-pixel border
// and the frame round the image.
constexpr int32_t kMargin = 3;
// A fit keeps FitMode for this long, across the relayouts that follow it.
constexpr uint32_t kFitModeMs = 150;
// Where the bars start along the client area: inside the border.
constexpr int32_t kBarInset = 2;

// A * B div C, in 64 bits so large images at large zooms cannot overflow.
int32_t MulDivTrunc(int64_t a, int64_t b, int64_t c)
{
    // The divisor must not be 0, and the quotient has to fit into 32 bits.
    return static_cast<int32_t>(a * b / c);
}

} // namespace

void TViewportBar::SetPosition(int32_t position)
{
    Position = std::clamp(position, 0, Max);
}

// 96 pixels per inch give bars of 16 pixels, 144 give 20.
TViewport::TViewport(int32_t pixelsPerInch) : BarSize(pixelsPerInch * 8 / 96 + 8)
{
    HBarState.Left = kBarInset;
    VBarState.Top = kBarInset;
}

int32_t TViewport::Scale() const
{
    return ZoomIndexToScale(ZoomIndex);
}

double TViewport::GetScale() const
{
    return static_cast<double>(Scale()) / kZoomUnit;
}

double TViewport::ZoomPercent() const
{
    return ZoomIndexToPercent(ZoomIndex);
}

int32_t TViewport::GetZoomPercent() const
{
    return RoundClamped(ZoomPercent());
}

int32_t TViewport::SetImageSize(int32_t w, int32_t h, int32_t zoom)
{
    ImageWidth = w;
    ImageHeight = h;
    // SetZoom compares its index with this old zoom to decide whether FitMode ends.
    PrevZoomIndex = ZoomIndex;
    ZoomIndex = ClampZoomIndex(zoom);
    return ZoomIndex;
}

void TViewport::SetImageSizeAndZoom(int32_t w, int32_t h, int32_t zoom)
{
    SetZoom(SetImageSize(w, h, zoom));
}

void TViewport::SetZoom(int32_t index)
{
    // After a layout PrevZoomIndex equals the current zoom, so setting the same zoom again keeps
    // FitMode.
    if (index != PrevZoomIndex) FitMode = false;
    if (index > kMaxZoomIndex) {
        index = kMaxZoomIndex;
        // Only an index beyond a limit can return early. One inside the limits is laid out again
        // even when unchanged, which SetImageSizeAndZoom needs because it has already stored the
        // zoom.
        if (ZoomIndex == index) return;
    } else if (index < kMinZoomIndex) {
        index = kMinZoomIndex;
        if (ZoomIndex == index) return;
    }
    // Stored before the new index, because UpdateLayout needs the old scale to find the centre of
    // the old view.
    PrevZoomIndex = ZoomIndex;
    ZoomIndex = index;
    // One arrow click moves by one image pixel when magnified, and by one screen pixel otherwise.
    const int32_t step = std::max(1, Scale() / kZoomUnit);
    HBarState.Step = step;
    VBarState.Step = step;
    UpdateLayout();
    NotifyInvalidate();
}

void TViewport::ZoomInStep(bool coarse)
{
    int32_t target = ZoomIndex + 1;
    // Coarse steps take -25 to -15 and -7 to 0, so they do not jump past 1:1.
    if (coarse && ZoomIndex < 0) target = ZoomIndex >= -10 ? 0 : ZoomIndex + 10;
    SetZoom(target);
}

void TViewport::ZoomOutStep(bool coarse)
{
    SetZoom(coarse && ZoomIndex <= 0 ? ZoomIndex - 10 : ZoomIndex - 1);
}

bool TViewport::ZoomIn(bool indexSteps)
{
    if (ZoomIndex >= kMaxZoomIndex) return false;
    if (ZoomIndex >= 0 || indexSteps) {
        ZoomInStep(indexSteps);
        return true;
    }
    SyncClientSize();
    if (!HBarState.Visible && !VBarState.Visible) {
        // An image that nearly fills the window grows to fill it.
        const double d = static_cast<double>(ClientWidth) / (std::abs(PBoxWidth) + 1);
        const double e = static_cast<double>(ClientHeight) / (std::abs(PBoxHeight) + 1);
        // Without bars the paint box holds the whole image. A client area of 1000 x 800 round a
        // box of 800 x 700 gives about 1.25 and 1.14, so the image is fitted; the upper limit
        // looks at the height alone.
        if (std::min(d, e) > 1.05 && e < 1.31) {
            ZoomToFit();
            return true;
        }
    }
    const int32_t rounded = GetZoomPercent();
    // From 75 to 90 percent the next stop is 1:1, where a factor of 1.26 would land beside it.
    if (rounded >= 75 && rounded <= 90) {
        SetZoom(0);
        return true;
    }
    // Three steps of 1.26 about double the size. From 40 percent the result is 50.4, which is
    // inside the range that snaps to index -480.
    const double p = ZoomPercent() * 1.26;
    int32_t target = PercentToZoomIndex(p);
    if (p > 48 && p < 52) target = -480;
    // The conversion may round back to the current index; moving one further makes the command
    // still take effect.
    if (target <= ZoomIndex) target = ZoomIndex + 1;
    SetZoom(target);
    return true;
}

bool TViewport::ZoomOut(bool indexSteps)
{
    if (ZoomIndex <= kMinZoomIndex) return false;
    if (ZoomIndex > 0 || indexSteps) {
        ZoomOutStep(indexSteps);
        return true;
    }
    SyncClientSize();
    const double percent = ZoomPercent();
    const double p = percent / 1.26;
    int32_t target = PercentToZoomIndex(p);
    const int32_t fit = FitScale(ClientWidth, ClientHeight, false);
    const double fitPercent = fit / static_cast<double>(kZoomUnit) * 100.0;
    // The fit size is preferred when it is smaller than the current zoom and within 13 percent of
    // the planned step. From 100 percent the step is 79.4, so a fit between about 69 and 90
    // percent is taken instead.
    if (fitPercent < percent * 0.99 && p * 0.87 < fitPercent && fitPercent < p * 1.13)
        target = ScaleToZoomIndex(fit);
    else if (p > 48 && p < 52)
        target = -480;
    // As in ZoomIn, rounding must not leave the zoom where it was.
    if (target >= ZoomIndex) target = ZoomIndex - 1;
    SetZoom(target);
    return true;
}

int32_t TViewport::FitScale(int32_t w, int32_t h, bool fill) const
{
    // For 506 x 506 and an image of 1000 x 1000, fitting gives 500 * 960 / 1000 = 480. Filling
    // with 16-pixel bars has a margin of 11 and gives 464.
    const int32_t d = fill ? BarSize / 2 + 3 : 3;
    const int32_t sw = MulDivTrunc(w - 2 * d, kZoomUnit, std::max(ImageWidth, 1));
    const int32_t sh = MulDivTrunc(h - 2 * d, kZoomUnit, std::max(ImageHeight, 1));
    return fill ? std::max(sw, sh) : std::min(sw, sh);
}

void TViewport::ZoomToFitSize(int32_t w, int32_t h, bool fill)
{
    SetZoom(ScaleToZoomIndex(FitScale(w, h, fill)));
    // Set after SetZoom, because a changed index or the layout inside it may clear the flag.
    FitMode = true;
    FitTime = platform::TickCount();
}

void TViewport::ZoomToFit()
{
    SyncClientSize();
    ZoomToFitSize(ClientWidth, ClientHeight, false);
}

void TViewport::ZoomToFill()
{
    SyncClientSize();
    ZoomToFitSize(ClientWidth, ClientHeight, true);
}

bool TViewport::ZoomFitOrActual()
{
    if (ZoomIndex == 0 || HBarState.Visible || VBarState.Visible || (PBoxLeft > 6 && PBoxTop > 6)) {
        ZoomToFit();
        return true;
    }
    SetZoom(0);
    return false;
}

bool TViewport::FitsInsideZoomedOut(int32_t w, int32_t h) const
{
    const double scale = GetScale();
    return ZoomIndex < 0 && w - 10 > ImageWidth * scale && h - 10 > ImageHeight * scale;
}

int32_t TViewport::ZoomAdjustedSize(int32_t n) const
{
    const double x = ZoomPercent() / 100.0;
    // Above 1:1 only half of the magnification counts: at 300 percent f is 2, so n = 10 becomes 5.
    // At 50 percent it becomes 20.
    const double f = std::clamp(x <= 1 ? x : (x - 1) / 2 + 1, 0.1, 5.0);
    return std::clamp(RoundClamped(n / f), 2, 99);
}

void TViewport::UpdateLayout()
{
    if (platform::TickCount() - FitTime > kFitModeMs) FitMode = false;
    SyncClientSize();
    InLayout = true;
    const int32_t s = Scale();
    const int32_t e = std::max(1, s / kZoomUnit);
    // Hidden bars take no space, but hBar and vBar below still say whether the axes scroll.
    const int32_t c = ShowBars ? BarSize : 0;

    // Which bars are needed: a vertical bar narrows the view, which may call
    // for the horizontal one after all.
    int32_t cw = ClientWidth - 2 * kMargin;
    const int32_t zw = MulDivTrunc(s, ImageWidth, kZoomUnit);
    bool hBar = cw < zw;
    // A client area of 506 x 506 with an image of 1000 x 1000 at 1:1 leaves 500 across, so a
    // horizontal bar is needed. That leaves 484 down, so a vertical one is needed too, and the
    // width also ends at 484.
    int32_t ch = ClientHeight - (hBar ? c : 0) - 2 * kMargin;
    const int32_t zh = MulDivTrunc(s, ImageHeight, kZoomUnit);
    const bool vBar = ch < zh;
    if (vBar) {
        cw -= c;
        if (cw < zw) {
            hBar = true;
            ch = ClientHeight - c - 2 * kMargin;
        }
    }

    // The visible part in whole zoomed pixels.
    int32_t vw = e * (cw / e);
    // Whole multiples of e avoid cut image pixels at the edge: at e = 8, 484 becomes 480 and the
    // remainder of 4 goes to the margins.
    int32_t vh = e * (ch / e);
    const int32_t rx = cw % e;
    const int32_t ry = ch % e;
    HBarState.PageFraction = zw > 0 ? std::min(0.99f, static_cast<float>(vw) / zw) : 0.99f;
    VBarState.PageFraction = zh > 0 ? std::min(0.99f, static_cast<float>(vh) / zh) : 0.99f;
    HBarState.Max = std::max(1, zw - vw);
    VBarState.Max = std::max(1, zh - vh);

    // A bar already shown keeps the view centre across a zoom change; a bar
    // that appears starts centred.
    const int32_t prevScale = ZoomIndexToScale(PrevZoomIndex);
    if (hBar) {
        if (HBarState.Visible) {
            // PBoxWidth and OffsetX still describe the old layout here. An old view of 484 at 1:1
            // with offset 100 has its centre at 342; at twice the scale half the view is 121 image
            // pixels, so the offset becomes 221.
            OffsetX = MulDivTrunc(PBoxWidth / 2, kZoomUnit, prevScale) + OffsetX -
                      MulDivTrunc(vw / 2, kZoomUnit, s);
            // Keeps the view from running past the left or right edge of the image.
            OffsetX = std::min(std::max(OffsetX, 0), ImageWidth - MulDivTrunc(vw, kZoomUnit, s));
        } else {
            OffsetX = MulDivTrunc(HBarState.Max / 2, kZoomUnit, s);
        }
    }
    if (vBar) {
        if (VBarState.Visible) {
            OffsetY = MulDivTrunc(PBoxHeight / 2, kZoomUnit, prevScale) + OffsetY -
                      MulDivTrunc(vh / 2, kZoomUnit, s);
            OffsetY = std::min(std::max(OffsetY, 0), ImageHeight - MulDivTrunc(vh, kZoomUnit, s));
        } else {
            OffsetY = MulDivTrunc(VBarState.Max / 2, kZoomUnit, s);
        }
    }
    // Later layouts at this zoom, such as after a resize, must convert the paint box with this
    // scale.
    PrevZoomIndex = ZoomIndex;
    HBarState.Position = MulDivTrunc(s, OffsetX, kZoomUnit);
    VBarState.Position = MulDivTrunc(s, OffsetY, kZoomUnit);

    HBarState.Top = ClientHeight - c - 2;
    HBarState.Width = ClientWidth - HBarState.Left - c - 2;
    HBarState.Height = c;
    VBarState.Left = ClientWidth - c - 2;
    VBarState.Height = ClientHeight - VBarState.Top - c - 2;
    VBarState.Width = c;
    HBarState.Visible = hBar && ShowBars;
    VBarState.Visible = vBar && ShowBars;

    // An axis without scrolling centres the whole image.
    int32_t u = kMargin;
    int32_t v = kMargin;
    if (!hBar) {
        OffsetX = 0;
        u = (cw - zw) / 2 + kMargin;
        vw = zw;
    }
    if (!vBar) {
        OffsetY = 0;
        v = (ch - zh) / 2 + kMargin;
        vh = zh;
    }
    // Half of the remainder goes to the left, less one pixel when that half is not 0.
    PBoxLeft = u + rx / 2 - (rx / 2 > 0 ? 1 : 0);
    PBoxTop = v + ry / 2 - (ry / 2 > 0 ? 1 : 0);
    // Written only now, since the centring above needed the old size.
    PBoxWidth = std::max(vw, 0);
    PBoxHeight = std::max(vh, 0);
    scrollX_ = hBar;
    scrollY_ = vBar;
    InLayout = false;
    NotifyLayout();
}

void TViewport::ScrollToImagePos(int32_t x, int32_t y, bool onlyWithBars, bool addBias)
{
    if (onlyWithBars && !HBarState.Visible && !VBarState.Visible) return;
    if (addBias) {
        x += BiasX;
        y += BiasY;
    }
    const int32_t s = Scale();
    InLayout = true;
    // SetPosition limits the target to the bar's range, and the offset is then read back from it.
    // With Max = 516 at 1:1, a target of 900 ends at offset 516.
    if (!onlyWithBars || HBarState.Visible) HBarState.SetPosition(MulDivTrunc(s, x, kZoomUnit));
    if (!onlyWithBars || VBarState.Visible) VBarState.SetPosition(MulDivTrunc(s, y, kZoomUnit));
    InLayout = false;
    // An axis that does not scroll shows the whole image: its bar's position
    // means nothing and must not shift it.
    OffsetX = scrollX_ ? MulDivTrunc(HBarState.Position, kZoomUnit, s) : 0;
    OffsetY = scrollY_ ? MulDivTrunc(VBarState.Position, kZoomUnit, s) : 0;
    NotifyLayout();
    NotifyPaint();
}

void TViewport::SetOffsetBias(int32_t x, int32_t y)
{
    BiasX = x;
    BiasY = y;
}

void TViewport::CenterOn(int32_t x, int32_t y, int32_t /*imageWidth*/, int32_t imageHeight, bool onlyNearEdge)
{
    // For a paint box of 484 x 484 the edge zone is 96 pixels. The value 99999 is larger than a
    // paint box in practice, so the test below fails and the view scrolls.
    const int32_t g = onlyNearEdge ? (PBoxWidth + PBoxHeight) / 10 : 99999;
    const TPoint p = ImageToScreen(x, y);
    if (p.x >= g && p.y >= g && PBoxWidth - p.x >= g && PBoxHeight - p.y >= g) return;
    const int32_t percent = std::max(1, GetZoomPercent());
    // Half the view in image pixels is subtracted from the target, 242 for 484 pixels at 100
    // percent. The row is flipped, because scroll targets count from the top.
    ScrollToImagePos(x - PBoxWidth * 50 / percent, imageHeight - y - PBoxHeight * 50 / percent - 1, true,
                     false);
}

void TViewport::HBarMoved(int32_t position)
{
    HBarState.Position = position;
    // While the viewport sets its own bars, the position is stored but the offset must stay.
    if (InLayout) return;
    OffsetX = scrollX_ ? MulDivTrunc(position, kZoomUnit, Scale()) : 0;
    NotifyPaint();
}

void TViewport::VBarMoved(int32_t position)
{
    VBarState.Position = position;
    if (InLayout) return;
    OffsetY = scrollY_ ? MulDivTrunc(position, kZoomUnit, Scale()) : 0;
    NotifyPaint();
}

TPoint TViewport::ScreenToImage(int32_t x, int32_t y) const
{
    const int32_t s = Scale();
    // Rows are flipped: at 1:1 without offset, y = 10 in an image 1000 high is row 989.
    return {MulDivTrunc(x, kZoomUnit, s) + OffsetX,
            ImageHeight - (MulDivTrunc(y, kZoomUnit, s) + OffsetY) - 1};
}

TPoint TViewport::ImageToScreen(int32_t x, int32_t y) const
{
    const int32_t s = Scale();
    // Half a magnified pixel, 0 below twofold zoom. At eightfold zoom without offset, column 3
    // starts at 24 and its centre is 28.
    const int32_t h = s / (2 * kZoomUnit);
    return {h + MulDivTrunc(s, int64_t{x} - OffsetX, kZoomUnit),
            h + MulDivTrunc(s, int64_t{ImageHeight} - y - 1 - OffsetY, kZoomUnit)};
}

TPoint TViewport::ImageToScreenF(float x, float y) const
{
    const double s = Scale();
    const int32_t h = Scale() / (2 * kZoomUnit);
    const float row = static_cast<float>(ImageHeight - 1) - y;
    return {h + RoundClamped((static_cast<double>(x) - OffsetX) * s / kZoomUnit),
            h + RoundClamped((static_cast<double>(row) - OffsetY) * s / kZoomUnit)};
}

TPoint TViewport::ClientToImage(int32_t x, int32_t y) const
{
    return ScreenToImage(x - PBoxLeft, y - PBoxTop);
}

TPoint TViewport::GetViewCenter() const
{
    return ScreenToImage(PBoxWidth / 2, PBoxHeight / 2);
}

TRect TViewport::ImageRectToScreen(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    const TPoint a = ImageToScreen(x1, y1);
    const TPoint b = ImageToScreen(x2, y2);
    const int32_t h = Scale() / (2 * kZoomUnit);
    // At index 0 and below h is 0, so a single pixel would give an empty rectangle without the
    // extra one.
    const int32_t k = ZoomIndex <= 0 || ZoomIndex == 2 ? 1 : 0;
    return {std::min(a.x, b.x) - h, std::min(a.y, b.y) - h, std::max(a.x, b.x) + h + k,
            std::max(a.y, b.y) + h + k};
}

void TViewport::SyncClientSize()
{
    // Without a view, the size set by the caller stays in force.
    if (View) View->GetClientSize(ClientWidth, ClientHeight);
}

void TViewport::NotifyLayout()
{
    if (View) View->ApplyLayout();
}

void TViewport::NotifyInvalidate()
{
    if (View) View->InvalidatePaintBox();
}

void TViewport::NotifyPaint()
{
    if (View) View->PaintPaintBox();
}

} // namespace ov
