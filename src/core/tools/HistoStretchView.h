#pragma once

#include "base/display/TCurvePoints.h"
#include "tools/uHistogram.h"
#include "vcl/KeyCodes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ov {

class TAstroDocument;

namespace vcl {
class TBitmap;
}

// The interactive histogram view of the histogram stretch dialog (and of the
// docked histogram window): the shown value interval, the slider mapping,
// the transfer-type choices, drags, the value labels, and the stretch steps
// baked into the pixels with their history, undo and Cancel. The window
// owns one, forwards the user's actions to it and redraws when Redraw is
// called; the view touches the document only through its display state,
// undo levels and views.
//
//   THistoStretchView view(document);
//   view.Redraw = [&] { DrawPanel(); };
//   view.Open();                      // the view, sliders and labels
//   view.SetBins(panelWidth - 2); view.ComputeHistogram();
//   view.SlidersChanged(false, minPos, maxPos);  // the user moved TBMin
//   view.Apply(65535); view.Ok();     // one history entry per apply
class THistoStretchView
{
public:
    static constexpr int32_t kSliderMax = 20000;
    static constexpr double kMinViewRange = 1;
    static constexpr double kMaxViewRange = 3e14;
    // History code of a stretch step.
    static constexpr uint8_t kHistoryCode = 102;
    // A value typed into the label holds it against mouse moves this long.
    static constexpr uint32_t kTypedValueHoldMs = 1999;

    // One "Apply and continue".
    struct TStep
    {
        float Low = 0.0f;
        float High = 0.0f;
        int32_t Type = 0;
        double NewRange = 0.0;
        std::string Text;
    };

    // The display state at opening, put back by Cancel.
    struct TDisplayState
    {
        float Low = 0.0f;
        float High = 0.0f;
        int32_t Type = 0;
        TCurvePoints Curve;
    };

    explicit THistoStretchView(TAstroDocument& document);
    ~THistoStretchView();
    THistoStretchView(const THistoStretchView&) = delete;
    THistoStretchView& operator=(const THistoStretchView&) = delete;

    // The new range of the last apply in this run (65535 at first).
    static double& LastNewRange();

    TAstroDocument& Document;
    // Called where the panel must be drawn again.
    std::function<void()> Redraw;

    // The shown interval: Range ADU wide from Low.
    double Range = 256;
    double Low = 0;
    int32_t Bins = 1;
    // The last power or arc kind, to come back to from an equalisation.
    int32_t SavedKind = 0;
    bool Applied = false;
    // Set while the view refreshes the document's views itself: the
    // notifications coming back must not recompute it.
    bool Updating = false;
    // The docked histogram window's configuration: display changes refresh
    // the views through UpdateDisplay (no masked preview), the wheel always
    // goes to the image window, and a colour count is the channels' mean.
    bool ToolWindow = false;
    std::array<uint32_t, kHistogramArraySize> MainCounts{};
    std::array<uint32_t, kHistogramArraySize> RedCounts{};
    std::array<uint32_t, kHistogramArraySize> BlueCounts{};

    // --- Opening and the histogram ---

    // Stores the state at opening and derives the view from the display:
    // range 2 x display high within [1 or 255 .. image maximum] (the lower
    // bound wins on a dim image), low an eighth of it below the display low,
    // at least 0. Clears the counts.
    void Open();
    const TDisplayState& OpeningState() const { return opening_; }
    // Columns of the panel less 2, within 10..2049.
    void SetBins(int32_t bins);
    // The counts of the image over the view.
    void ComputeHistogram();
    // "11 BIT", " 8 BIT" (one digit: a leading blank), "  0..1" for 0.
    std::string BitLabel() const;
    // The upper-cased short name of the type while it is below 999, else "".
    std::string TypeLabel() const;

    // --- Sliders and types ---

    // The slider positions of the display levels (0..20000).
    void SliderPositions(int32_t& minPos, int32_t& maxPos) const;
    // The user moved a slider (MaxMoved: TBMax, else TBMin) to these
    // positions. A crossing pushes the other slider to the moved one (both
    // positions come back as they must be shown); the untouched level stays.
    void SlidersChanged(bool maxMoved, int32_t& minPos, int32_t& maxPos);
    // Exponent spin: up towards the arcs (down to -20), down towards the
    // powers (up to 20); from an equalisation or the user curve it starts at
    // the saved kind.
    void ExpSpin(bool up);
    // An equalisation (1000, 1001, 1003, 1004) or the user curve (1002);
    // choosing the type already set goes back to the saved kind.
    void ChooseType(int32_t type);
    void AddCurvePoint();
    void RemoveCurvePoint();
    // The range doubled (Up) or halved within 1..3e14, low an eighth of it
    // below the display low.
    void BitSpin(bool up);
    // The wheel: with an active mask the image's own level steps (Shift or
    // the middle button: the black level; Ctrl: fine steps), else the image
    // window's wheel handling. Then the sliders follow.
    void Wheel(int32_t delta, vcl::TShiftState shift);

    // --- Mouse on the panel ---

    // Left button down at (X, Y) with the markers drawn last. False when
    // nothing starts (the user curve and a marker near but not hit).
    bool Press(int32_t x, int32_t y, const std::array<int32_t, 4>& markerX,
               const std::array<int32_t, 4>& markerY);
    // Mouse move while dragging, on a panel of that size: pan, zoom or move
    // the grabbed curve point.
    void Drag(int32_t x, int32_t y, int32_t panelWidth, int32_t panelHeight);
    void Release() { dragging_ = false; }
    bool Dragging() const { return dragging_; }
    int32_t DragMode() const { return dragMode_; }
    // Mouse move without dragging: the value and count labels follow the
    // column under the mouse unless a value was typed less than 2 s ago.
    // False when the labels stay.
    bool Hover(int32_t x, int32_t panelWidth);
    // A value typed into the label: shown, and held against mouse moves.
    void TypeValue(double v);
    // The marked value of MarkValue.
    void ShowMarkedValue(double v);
    const std::string& ValueLabel() const { return valueLabel_; }
    const std::string& CountLabel() const { return countLabel_; }
    double LastValue() const { return lastValue_; }

    // --- Steps ---

    // "Apply and continue": the stretch baked into the pixels onto 0..V.
    void Apply(double newRange);
    int32_t StepCount() const { return static_cast<int32_t>(steps_.size()); }
    const TStep& Step(int32_t i) const { return steps_[static_cast<size_t>(i)]; }
    // OK, and the title-bar close or the document closing alike: each applied
    // step becomes a history entry, so that the history (and a macro made of
    // it) does what the pixels went through; the undo level stays.
    void Ok();
    // Cancel: the applied steps undone and the display at opening back.
    void Cancel();

    // The next new range of the range edit's spin: times or divided by 4,
    // the values 255, 1023, 4095 ... kept on their all-ones pattern.
    static double StepNewRange(double v, bool up);
    // "ADU = 123", "ADU 12345678", "ADU1234567890": the label layout by the
    // number's length.
    static std::string LabelText(const std::string& name, const std::string& number);

    // Levels and type into the display, then the views (masked preview with
    // an active mask).
    void SetDisplay(float low, float high, int32_t type);

private:
    void UpdateViews();
    void MaskedPreview();
    void RestoreOpeningDisplay();
    void UpdateCountLabel();
    void CallRedraw();

    TDisplayState opening_;
    std::vector<TStep> steps_;
    bool dragging_ = false;
    int32_t dragMode_ = 0;
    int32_t startX_ = 0, startY_ = 0;
    double startRange_ = 0, startLow_ = 0;
    TCurvePoints startCurve_;
    std::unique_ptr<vcl::TBitmap> maskedCopy_;
    bool maskedPreviewOff_ = false;
    double lastValue_ = 0;
    uint64_t typedTick_ = 0;
    bool typed_ = false;
    std::string valueLabel_ = "ADU = 0";
    std::string countLabel_ = "CNT = 0";
};

} // namespace ov
