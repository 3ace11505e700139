#pragma once

#include "base/image/TAImage.h"
#include "dialogs/ColourHistogram.h"
#include "dialogs/WeakDocument.h"
#include "vcl/ModalResult.h"
#include "vcl/TBitmap.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ov {

// The colour balance dialog's window as its engine drives it. Its six
// balance bars are numbered as the Tags of their edits less one: 0 contrast
// red, 1 brightness red, 2 contrast green, 3 brightness green, 4 contrast
// blue, 5 brightness blue (channel = bar / 2).
class IBalanceWindow
{
public:
    virtual int32_t BarPosition(int32_t bar) = 0;
    // Moves a bar (its change handler runs; the engine ignores it while it
    // moves bars itself).
    virtual void SetBarPosition(int32_t bar, int32_t position) = 0;
    virtual bool BarFocused(int32_t bar) = 0;
    virtual void FocusBar(int32_t bar) = 0;
    virtual void SetEditText(int32_t bar, const std::string& text) = 0;
    // The visualization bars: Max (upper, TBVisuMax) or the lower one.
    virtual int32_t VisuPosition(bool max) = 0;
    virtual void SetVisuPosition(bool max, int32_t position) = 0;
    virtual bool VisuFocused(bool max) = 0;
    virtual void ShowCompareButton(bool visible) = 0;
    virtual void ShowPreviousButton(bool visible) = 0;
    // The histogram bitmap is ready: paint it with these labels on it.
    virtual void PaintHistogram(const vcl::TBitmap& bitmap, const std::vector<TAxisLabel>& labels) = 0;
    // The dialog ends as Cancel (its document went away).
    virtual void EndAsCancel() = 0;

protected:
    ~IBalanceWindow() = default;
};

// "Color balance" without its window: contrast and brightness of each
// channel around its sky background, computed in the document's image from a
// backup taken at the first change (TAImage::BalanceChannels), a histogram of
// the three channels that follows each change, and a pair of bars that only
// stretch the display. OK leaves the image with one undo level holding the
// image as it was and history item 99; any other close puts the backup back.
// Only a backup taken since the dialog opened counts: a document that happens
// to be as small as the placeholder never takes its pixels.
class TBalanceEngine
{
public:
    static constexpr int32_t kBarCount = 6;
    static constexpr int32_t kHistogramWidth = 181;
    static constexpr int32_t kHistogramHeight = 163;
    static constexpr int32_t kMaxBins = 500;

    explicit TBalanceEngine(IBalanceWindow& window);

    // A bar's position as its edit shows it: round(p / 10), "+" from 0 on.
    static std::string PositionText(int32_t position);
    // A typed text as a bar position: round(value x 10) within -1000..1000.
    static int32_t TypedPosition(const std::string& text);
    // The display level a visualization bar at Position stands for, the
    // opening levels being Low and High.
    static double VisuLevel(int32_t position, double low, double high);

    void Bind(TAstroDocument* document) { document_.Bind(document); }
    TAstroDocument* Document() const { return document_.Get(); }
    // The bound document has closed: the dialog ends as Cancel and nothing
    // is touched; true then. Every handler asks first.
    bool Lost();

    void FormShow();
    // Channel 0..2 changed; ByControl: a bar's own change (the views are
    // then re-rendered), not Reset or Previous values.
    void ChannelChanged(int32_t channel, bool byControl);
    // Edit Bar (Tag - 1) changed to Text; only a focused edit acts.
    void EditChanged(int32_t bar, const std::string& text, bool focused);
    // A label with that Tag was clicked: 1..3 brightness, 4..6 contrast.
    void LabelClicked(int32_t tag);
    void VisualizationChanged();
    // Wheel of Delta on the form, with Ctrl, with the middle button.
    void Wheel(int32_t delta, bool ctrl, bool middle);
    void HistogramMouseDown(int32_t x, int32_t y);
    void HistogramMouseMove(int32_t x, int32_t y);
    void HistogramMouseUp() { drag_.Dragging = false; }
    bool HistogramDragging() const { return drag_.Dragging; }
    void ButCompareClick();
    void ButResetClick();
    void ButPreviousClick();
    void ButOKClick();
    // Every close; Accepted: by OK.
    void FormClose(bool accepted);

    // The view of the histogram.
    double AxisLow() const { return axisLow_; }
    double AxisSpan() const { return axisSpan_; }
    // The display levels at opening.
    double OpeningLow() const { return low_; }
    double OpeningHigh() const { return high_; }
    const TAImage& Backup() const { return backup_; }
    bool BackupTaken() const { return backupTaken_; }
    bool Comparing() const { return comparing_; }
    const vcl::TBitmap& HistogramBitmap() const { return bitmap_; }
    const std::array<std::vector<uint32_t>, 3>& Counts() const { return counts_; }
    // The positions saved at OK; none before the first OK of the run.
    const std::optional<std::array<int32_t, kBarCount>>& Previous() const { return previous_; }

private:
    void ResetControls();
    void RunChannels();
    void SampleChannel(int32_t channel);
    void DrawHistogram();
    const TBWImage* Plane(const TAImage& image, int32_t channel) const;

    IBalanceWindow& window_;
    TWeakDocument document_;
    TAImage backup_;
    bool backupTaken_ = false;
    bool suppress_ = false;
    bool comparing_ = false;
    double low_ = 0.0;
    double high_ = 0.0;
    double axisLow_ = 0.0;
    double axisSpan_ = 1.0;
    vcl::TBitmap bitmap_{kHistogramWidth, kHistogramHeight, vcl::TPixelFormat::pf32bit};
    std::array<std::vector<uint32_t>, 3> counts_;
    std::optional<std::array<int32_t, kBarCount>> previous_;
    TAxisDrag drag_;
};

// The modal colour balance dialog as the command layer reaches it (made once
// through vcl::TFormFactory<IFormBalance>, kept for the run).
class IFormBalance
{
public:
    virtual ~IFormBalance() = default;

    // Binds Document, centres over the owner the first time and shows the
    // dialog modally.
    virtual vcl::TModalResult ShowFor(TAstroDocument* document) = 0;
};

// The colour balance dialog on a colour Document; the modal result, Cancel
// when no dialog can be made.
vcl::TModalResult ShowColorBalance(TAstroDocument* document);

} // namespace ov
