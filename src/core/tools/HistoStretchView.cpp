/*
 * Drives a histogram window for one document: the shown interval (Range ADU from Low), its counts
 * and labels, and the user's changes to levels, transfer type and curve. Open comes first, since
 * Apply and Cancel go back to the display state it records. Edits of the display end in
 * SetDisplay, which stores them in the document, redraws the window and refreshes the views;
 * changes of the interval recount the histogram instead. Apply writes the stretch into the pixels
 * and notes a step, Ok turns the steps into history entries, and Cancel restores image and
 * display.
 */
#include "tools/HistoStretchView.h"

#include "base/Sentinels.h"
#include "base/image/TAImage.h"
#include "documents/IMainChild.h"
#include "documents/drawing/Img32Frac.h"
#include "documents/uAstroDoc.h"
#include "imaging/ColorHistogram.h"
#include "imaging/ScaleTrFunc.h"
#include "platform/Clock.h"
#include "platform/Processor.h"
#include "tools/HistoChildRules.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"
#include "vcl/TBitmap.h"
#include "vcl/TextHelpers.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace ov {

namespace {

constexpr int32_t kStretchMinBins = 10;
// Drag modes: undecided, pan, zoom, curve point 0..3 from 10.
constexpr int32_t kStretchDragUndecided = 0;
constexpr int32_t kStretchDragPan = 3;
constexpr int32_t kStretchDragZoom = 4;
constexpr int32_t kStretchDragPoint = 10;
// Kinds from here on are equalisations or the user curve.
constexpr int32_t kStretchFirstTableKind = 1000;
constexpr int32_t kStretchMaxCurveKind = 20;
// The range edit's all-ones walk applies from 255 up to 2^24 - 1.
constexpr int64_t kNewRangeAllOnesFirst = 255;
constexpr int64_t kNewRangeAllOnesLast = 16777215;
constexpr double kStretchMaxNewRange = 2000000000.0;

std::string StretchWholeNumberText(double v)
{
    // The clamp keeps the value inside the 64-bit integer range before it is rounded.
    return std::to_string(RoundInt64(std::clamp(v, -9e18, 9e18)));
}

} // namespace

THistoStretchView::THistoStretchView(TAstroDocument& document) : Document(document) {}

THistoStretchView::~THistoStretchView() = default;

double& THistoStretchView::LastNewRange()
{
    // One value is shared by all views and lasts as long as the program; Apply updates it.
    static double last = 65535;
    return last;
}

void THistoStretchView::Open()
{
    TAImage& image = *Document.Image;
    opening_.Low = Document.DisplayLow();
    opening_.High = Document.DisplayHigh();
    opening_.Type = Document.DisplayMode();
    opening_.Curve = image.Visu.Curve;
    // SavedKind is the type ChooseType and ExpSpin fall back to, so a kind above 999 is replaced
    // by 0 here.
    SavedKind = opening_.Type > 999 ? 0 : opening_.Type;
    double range = 2.0 * opening_.High;
    if (range > image.Maximum) range = image.Maximum;
    const double lowest = Document.IsRealValued() ? 1.0 : 255.0;
    // Written as a negated comparison so that a NaN range is also replaced by the lowest one.
    if (!(range >= lowest)) range = lowest;
    Range = std::min(range, kMaxViewRange);
    // The black level lands an eighth of the way into the interval: levels 100..300 under a large
    // maximum give a range of 600 and a low of 25.
    Low = std::max(opening_.Low - Range / 8, 0.0);
    ClearHistogramArrays(MainCounts, RedCounts, BlueCounts);
}

void THistoStretchView::SetBins(int32_t bins)
{
    // The upper limit keeps every bin index inside the count arrays. The counts still belong to
    // the old bins until ComputeHistogram runs.
    Bins = std::clamp(bins, kStretchMinBins, kHistogramArraySize);
}

void THistoStretchView::ComputeHistogram()
{
    ClearHistogramArrays(MainCounts, RedCounts, BlueCounts);
    HistoGetDataIntoArrays(*Document.Image, Range, Low, Bins, MainCounts, RedCounts, BlueCounts);
}

std::string THistoStretchView::BitLabel() const
{
    // A range of 255 rounds to 8 bits and 65535 to 16; a range of 1 gives 0 bits and the "0..1"
    // label.
    const int32_t bits = RoundClamped(std::log2(std::max(Range, kMinViewRange)));
    if (bits == 0) return "  0..1";
    std::string text = std::to_string(bits);
    if (text.size() == 1) text = " " + text;
    return text + " BIT";
}

std::string THistoStretchView::TypeLabel() const
{
    const int32_t type = Document.DisplayMode();
    return type < 999 ? UpperCaseAscii(TransferTypeName(type)) : std::string();
}

void THistoStretchView::SliderPositions(int32_t& minPos, int32_t& maxPos) const
{
    const auto position = [this](double level) {
        // A level outside the shown interval is pinned to the slider's end, so a position can't
        // always be turned back into its level.
        return RoundClamped(std::clamp((level - Low) * kSliderMax / Range, 0.0, double(kSliderMax)));
    };
    maxPos = position(Document.DisplayHigh());
    minPos = position(Document.DisplayLow());
}

void THistoStretchView::SlidersChanged(bool maxMoved, int32_t& minPos, int32_t& maxPos)
{
    // Only the level of the moved slider is computed from its position. The other is taken from
    // the document, because its position is rounded and perhaps pinned, and converting it back
    // would alter a level nobody touched.
    bool keepLow = maxMoved;
    bool keepHigh = !maxMoved;
    if (minPos > maxPos) {
        // The slider the user holds pushes the other, whose level then moves.
        if (maxMoved) {
            // With the lower slider at 40 and the upper one dragged to 30, both end at 30 and both
            // levels are recomputed. The positions are references, so the caller sees the pushed
            // slider.
            minPos = maxPos;
            keepLow = false;
        } else {
            maxPos = minPos;
            keepHigh = false;
        }
    }
    float high = static_cast<float>(maxPos * Range / kSliderMax + Low);
    float low = static_cast<float>(minPos * Range / kSliderMax + Low);
    if (keepLow) low = Document.DisplayLow();
    if (keepHigh) high = Document.DisplayHigh();
    SetDisplay(low, high, Document.DisplayMode());
}

void THistoStretchView::ExpSpin(bool up)
{
    if (SavedKind >= kStretchFirstTableKind) SavedKind = -1;
    int32_t type = Document.DisplayMode();
    // An equalisation or the user curve has no neighbouring exponent, so stepping starts from the
    // remembered type. Up lowers the number: from 0 it gives -1, down to -20.
    if (type >= kStretchFirstTableKind) type = SavedKind;
    type = up ? std::max(type - 1, -kStretchMaxCurveKind) : std::min(type + 1, kStretchMaxCurveKind);
    SetDisplay(Document.DisplayLow(), Document.DisplayHigh(), type);
}

void THistoStretchView::ChooseType(int32_t type)
{
    const int32_t current = Document.DisplayMode();
    if (current < 999) SavedKind = current;
    // Choosing the active type again switches it off: with -2 shown, 1000 is set and -2
    // remembered, and a second 1000 brings -2 back.
    if (current == type) type = SavedKind;
    SetDisplay(Document.DisplayLow(), Document.DisplayHigh(), type);
}

void THistoStretchView::AddCurvePoint()
{
    CurveAddPoint(Document.Image->Visu.Curve);
    // The curve was changed in place; setting the unchanged levels again is what makes the window
    // and the views show it.
    SetDisplay(Document.DisplayLow(), Document.DisplayHigh(), Document.DisplayMode());
}

void THistoStretchView::RemoveCurvePoint()
{
    CurveRemovePoint(Document.Image->Visu.Curve);
    SetDisplay(Document.DisplayLow(), Document.DisplayHigh(), Document.DisplayMode());
}

void THistoStretchView::BitSpin(bool up)
{
    Range = std::clamp(up ? Range * 2 : Range / 2, kMinViewRange, kMaxViewRange);
    // Only the shown interval changes, not the display levels. Low may become negative here,
    // unlike in Open.
    Low = Document.DisplayLow() - Range / 8;
    ComputeHistogram();
    CallRedraw();
}

void THistoStretchView::Wheel(int32_t delta, vcl::TShiftState shift)
{
    if (delta == 0) return;
    if (!ToolWindow && Document.Image->HasActiveMask()) {
        const bool moveBlack = shift.Contains(vcl::ssShift) || shift.Contains(vcl::ssMiddle);
        // StepLevels changes the image's own levels, so the call below reads them back and passes
        // them on to refresh the window and the views.
        Document.Image->StepLevels(delta > 0 ? -1 : 1, moveBlack, shift.Contains(vcl::ssCtrl));
        SetDisplay(Document.DisplayLow(), Document.DisplayHigh(), Document.DisplayMode());
        return;
    }
    Updating = true;
    if (Document.View != nullptr) Document.View->FormMouseWheel(shift, delta);
    Updating = false;
    CallRedraw();
}

bool THistoStretchView::Press(int32_t x, int32_t y, const std::array<int32_t, 4>& markerX,
                              const std::array<int32_t, 4>& markerY)
{
    dragMode_ = kStretchDragUndecided;
    const bool userCurve = Document.DisplayMode() == kUserCurveKind;
    const int32_t points = userCurve ? std::clamp(Document.Image->Visu.Curve.Count, 0, 4) : 0;
    // The loop runs on after a hit, so where markers overlap the last one is taken.
    for (int32_t k = 0; k < points; ++k)
        if (std::abs(markerX[size_t(k)] - x) < 5 && std::abs(markerY[size_t(k)] - y) < 5)
            dragMode_ = kStretchDragPoint + k;
    startX_ = x;
    startY_ = y;
    if (dragMode_ == kStretchDragUndecided) {
        // A near miss, say 6 pixels beside a marker, starts no drag at all, so that it doesn't pan
        // the view by accident.
        for (int32_t k = 0; k < points; ++k)
            if (std::abs(markerX[size_t(k)] - x) < 8 && std::abs(markerY[size_t(k)] - y) < 8) return false;
        startRange_ = Range;
        startLow_ = Low;
        dragging_ = true;
        return true;
    }
    // Drag works from this copy and the total movement, not from the curve as last changed.
    startCurve_ = Document.Image->Visu.Curve;
    dragging_ = true;
    return true;
}

void THistoStretchView::Drag(int32_t x, int32_t y, int32_t panelWidth, int32_t panelHeight)
{
    if (!dragging_ || panelWidth <= 0 || panelHeight <= 0) return;
    const int32_t dx = x - startX_;
    // Screen rows grow downward, so this is positive for an upward movement.
    const int32_t dy = startY_ - y;
    if (dragMode_ == kStretchDragUndecided) {
        // One direction must lead by more than 2 pixels: 6 across and 3 up is a pan, 5 across and
        // 3 up stays undecided. Once chosen, the mode holds until the next Press.
        if (std::abs(dx) > std::abs(dy) + 2)
            dragMode_ = kStretchDragPan;
        else if (std::abs(dy) > std::abs(dx) + 2)
            dragMode_ = kStretchDragZoom;
        else
            return;
    }
    if (dragMode_ == kStretchDragPan) {
        // The histogram follows the pointer: 100 pixels to the right on a panel of 400 with a
        // range of 1000 lowers Low by 250.
        Low = startLow_ - static_cast<double>(dx) / panelWidth * Range;
        ComputeHistogram();
        CallRedraw();
    } else if (dragMode_ == kStretchDragZoom) {
        // The zoom is exponential, so equal movements scale by equal factors: half the panel
        // height upward multiplies the range by e squared, about 7.4.
        Range = std::clamp(startRange_ * std::exp(4.0 * dy / panelHeight), kMinViewRange, kMaxViewRange);
        // Keeps the value an eighth of the way into the interval at the same place while the range
        // changes.
        Low = startLow_ + startRange_ / 8 - Range / 8;
        ComputeHistogram();
        CallRedraw();
    } else {
        const int32_t k = dragMode_ - kStretchDragPoint;
        TCurvePoints& curve = Document.Image->Visu.Curve;
        // Starting again from the saved curve stops a limit met on the way from shifting the point
        // for the rest of the drag.
        curve = startCurve_;
        CurveSetPoint(curve, k, static_cast<float>(startCurve_.X[k] + static_cast<double>(dx) / panelWidth),
                      static_cast<float>(startCurve_.Y[k] + static_cast<double>(dy) / panelHeight));
        SetDisplay(Document.DisplayLow(), Document.DisplayHigh(), Document.DisplayMode());
    }
}

bool THistoStretchView::Hover(int32_t x, int32_t panelWidth)
{
    if (dragging_) return false;
    // A typed value stays in the labels for the hold time before the pointer may replace it; false
    // tells the caller that nothing changed.
    if (typed_ && platform::TickCount64() - typedTick_ <= kTypedValueHoldMs) return false;
    typed_ = false;
    // Pixel 1 stands for Low and pixel PanelWidth - 1 for Low + Range; in a panel of 302, x = 151
    // is the middle. The max avoids a division by zero.
    const double v = static_cast<double>(x - 1) / std::max(panelWidth - 2, 1) * Range + Low;
    lastValue_ = RoundFloatSafe(v);
    valueLabel_ = LabelText("ADU", StretchWholeNumberText(lastValue_));
    UpdateCountLabel();
    return true;
}

void THistoStretchView::TypeValue(double v)
{
    lastValue_ = v;
    valueLabel_ = LabelText("ADU", StretchWholeNumberText(v));
    UpdateCountLabel();
    typed_ = true;
    typedTick_ = platform::TickCount64();
}

void THistoStretchView::ShowMarkedValue(double v)
{
    valueLabel_ = LabelText("ADU", vcl::Format("%.1f", {v}));
    countLabel_ = "CNT = ";
}

void THistoStretchView::UpdateCountLabel()
{
    // With Low = 0, a range of 1000 and 11 bins, the value 500 falls in bin 5. The counts must
    // come from the same Low, Range and Bins.
    const int32_t bin = RoundClamped((lastValue_ - Low) / Range * (Bins - 1));
    if (bin < 0 || bin > Bins - 1) {
        countLabel_ = "CNT = 0";
        return;
    }
    std::string number = std::to_string(MainCounts[size_t(bin)]);
    if (ToolWindow && Document.Image->IsColor())
        number = std::to_string(
            HistoChildColourCount(MainCounts[size_t(bin)], RedCounts[size_t(bin)], BlueCounts[size_t(bin)]));
    else if (Document.Image->IsColor())
        number +=
            " " + std::to_string(RedCounts[size_t(bin)]) + " " + std::to_string(BlueCounts[size_t(bin)]);
    countLabel_ = LabelText("CNT", number);
}

std::string THistoStretchView::LabelText(const std::string& name, const std::string& number)
{
    // The separator shrinks as the number grows, so a three-letter name keeps the label within 13
    // characters for numbers of up to 10.
    if (number.size() <= 7) return name + " = " + number;
    if (number.size() <= 9) return name + " " + number;
    return name + number;
}

double THistoStretchView::StepNewRange(double v, bool up)
{
    if (v >= kNewRangeAllOnesFirst && v <= kNewRangeAllOnesLast) {
        int64_t n = RoundInt64(v);
        // 256 or 65536 is taken as the all-ones value just below it. From 255 the walk then goes
        // up to 1023 or down to 63, and 1023 leads back to 255.
        if (n % 256 == 0) --n;
        if ((n & 255) == 255) return static_cast<double>(up ? (n + 1) * 4 - 1 : (n + 1) / 4 - 1);
    }
    double r = RoundFloatSafe(up ? v * 4 : v / 4);
    // Brings values from outside the walk back onto it: 63 and 64 step up to 252 and 256, and both
    // become 255.
    if (r == 252 || r == 256) r = 255;
    // The same at the upper end: 67108863 divided by 4 rounds to 16777216, one above the largest
    // all-ones value of the walk.
    if (r == kNewRangeAllOnesLast + 1) r = kNewRangeAllOnesLast;
    return std::clamp(r, 1.0, kStretchMaxNewRange);
}

void THistoStretchView::SetDisplay(float low, float high, int32_t type)
{
    Document.SetDisplayRange(low, high, type);
    CallRedraw();
    UpdateViews();
}

void THistoStretchView::UpdateViews()
{
    Updating = true;
    if (ToolWindow)
        Document.UpdateDisplay();
    else if (Document.Image->HasActiveMask() && !maskedPreviewOff_)
        MaskedPreview();
    else
        Document.UpdateAllViews();
    Updating = false;
}

void THistoStretchView::MaskedPreview()
{
    TAImage& image = *Document.Image;
    vcl::TBitmap* display = Document.DisplayBitmap();
    // The blend below works row by row on bitmaps of the image's size. Without one the masked
    // preview stays off and the views are updated in full.
    if (display == nullptr || !image.HasSize(display->Width(), display->Height())) {
        maskedPreviewOff_ = true;
        Document.UpdateAllViews();
        return;
    }
    // The copy is made once and has to precede DrawBitmap32, which overwrites the display bitmap;
    // later previews blend against this same copy.
    if (maskedCopy_ == nullptr) {
        try {
            maskedCopy_ = std::make_unique<vcl::TBitmap>(*display);
        } catch (const std::bad_alloc&) {
            // Too little memory for the copy is no error for the user: the preview falls back to
            // full view updates.
            maskedPreviewOff_ = true;
            Document.UpdateAllViews();
            return;
        }
    }
    image.DrawBitmap32(*display);
    const bool sse = platform::UseSSE();
    for (int32_t y = 0; y < image.Height(); ++y)
        BlendRowCoverage(image.Width(), display->Pixels32FromBottom(y), maskedCopy_->Pixels32FromBottom(y),
                         image.Mask.PixelPtr(0, y), sse);
    Document.RedrawView();
}

void THistoStretchView::Apply(double newRange)
{
    TAImage& image = *Document.Image;
    // Only the first Apply prepares the undo image and gives it the opening curve and levels, so
    // Cancel goes back over all the applied steps at once.
    if (!Applied) {
        Document.PrepareUndo();
        TAImage* undo = Document.GetUndoImage();
        undo->Visu.Curve = opening_.Curve;
        undo->SetLevels(std::min(opening_.Low, opening_.High), opening_.High, opening_.Type);
    }
    Applied = true;
    // The step has to be noted before the scaling, because the display range set further down
    // replaces these levels and the type.
    TStep& step = steps_.emplace_back();
    step.Low = Document.DisplayLow();
    step.High = Document.DisplayHigh();
    step.Type = Document.DisplayMode();
    step.Text = image.CurveText(false, std::string(kVoidText));
    step.NewRange = newRange;
    // For a new range of 1000 the window shows -100..1100, a tenth of it free on each side.
    Range = 1.2 * newRange;
    Low = -0.1 * newRange;
    if (image.HasActiveMask())
        ScaleTrFuncMasked(image, *Document.GetUndoImage(), newRange);
    else
        ScaleTrFunc(image, newRange);
    Document.ComputeImageRangeRounded();
    // The stretch is now in the pixels; keeping the old levels and type would apply it to the
    // display a second time.
    Document.SetDisplayRange(0, static_cast<float>(newRange), 0);
    Updating = true;
    Document.UpdateAllViews();
    Updating = false;
    // Both the pixels and the interval have changed, so the old counts no longer fit.
    ComputeHistogram();
    CallRedraw();
    platform::SleepMs(50);
    LastNewRange() = newRange;
}

void THistoStretchView::Ok()
{
    // Without an Apply the pixels are untouched: the chosen display stays and no history is
    // written.
    if (!Applied) return;
    Document.SetModified(true);
    const bool masked = Document.Image->HasActiveMask();
    for (const TStep& step : steps_) {
        const double values[] = {step.NewRange, step.Low, step.High, static_cast<double>(step.Type), 0.0};
        Document.Image->History.AddFilterTextParams(kHistoryCode, masked, step.Text, values, 4);
    }
    // Emptied so that another Ok doesn't write the same steps again.
    steps_.clear();
    Document.NotifyHistoryWindows();
}

void THistoStretchView::Cancel()
{
    // The image comes back first, so that the opening curve and levels are then set on the
    // restored image. Without an Apply only the display is reset.
    if (Applied) Document.RestoreUndoAndFree();
    RestoreOpeningDisplay();
    Updating = true;
    Document.UpdateAllViews();
    Updating = false;
}

void THistoStretchView::RestoreOpeningDisplay()
{
    Document.Image->Visu.Curve = opening_.Curve;
    Document.SetDisplayRange(opening_.Low, opening_.High, opening_.Type);
}

void THistoStretchView::CallRedraw()
{
    // The callback is optional, so the view also works with no window attached.
    if (Redraw) Redraw();
}

} // namespace ov
