/*
 * Turns bar, edit, label and wheel events into a new image, histogram and display range. Balance
 * events end in ChannelChanged, which recomputes one channel from backup_, resamples its counts
 * and redraws; the visualization bars end in VisualizationChanged, which sets the display range
 * and leaves the pixels alone. suppress_ is set while the engine moves controls itself, because
 * their handlers call back into these methods. FormShow has to run first, as it sets the axis and
 * the opening levels the others use; FormClose keeps the result or puts backup_ back.
 */
#include "dialogs/BalanceEngine.h"

#include "base/NumberTexts.h"
#include "base/SliderScales.h"
#include "base/TextParsers.h"
#include "base/history/THistoryList.h"
#include "documents/uAstroDoc.h"
#include "tools/uHistogram.h"
#include "vcl/FormFactory.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace ov {

namespace {

// The placeholder the backup holds while no change was made.
constexpr int32_t kBalanceBackupWidth = 13;
constexpr int32_t kBalanceBackupHeight = 17;
constexpr int32_t kBalanceDialogSamples = 100000;
constexpr int32_t kBalanceVisuMinStart = -300;
constexpr int32_t kBalanceVisuMaxStart = -600;
constexpr uint32_t kBalanceTickLine = 0x707070;

constexpr int32_t ContrastBar(int32_t channel)
{
    return 2 * channel;
}
constexpr int32_t BrightnessBar(int32_t channel)
{
    return 2 * channel + 1;
}

} // namespace

TBalanceEngine::TBalanceEngine(IBalanceWindow& window) : window_(window)
{
    for (std::vector<uint32_t>& c : counts_)
        c.assign(kMaxBins, 0u);
    backup_.SetSizeRaw(kBalanceBackupWidth, kBalanceBackupHeight, false);
}

std::string TBalanceEngine::PositionText(int32_t position)
{
    return IntToSignedText(static_cast<int32_t>(std::nearbyint(position / 10.0)));
}

int32_t TBalanceEngine::TypedPosition(const std::string& text)
{
    return std::clamp(RoundClamped(TextToFloatLenient(text) * 10.0), -1000, 1000);
}

// The level rises as the position falls, slowly around the middle and faster towards the ends
// because of the cubic term. The start positions give back the opening levels: with low 100 and
// high 200 the reach is -100..400, position -300 gives g = -1/3 and f = -0.2, hence 100, and -600
// gives f = 0.2, hence 200.
double TBalanceEngine::VisuLevel(int32_t position, double low, double high)
{
    const double c = std::max(2.0 * (high - low), 0.0);
    const double g = -position / 450.0 - 1.0;
    const double f = 0.55 * g + 0.45 * g * g * g;
    return MapRangeClamped(-1.0, 1.0, f, low - c, high + c);
}

bool TBalanceEngine::Lost()
{
    if (!document_.Gone()) return false;
    window_.EndAsCancel();
    return true;
}

void TBalanceEngine::FormShow()
{
    backup_.SetSizeRaw(kBalanceBackupWidth, kBalanceBackupHeight, false);
    backupTaken_ = false;
    comparing_ = false;
    window_.ShowCompareButton(false);
    ResetControls();
    TAstroDocument* document = Document();
    if (document == nullptr) {
        Lost();
        return;
    }
    low_ = document->DisplayLow();
    high_ = document->DisplayHigh();
    // The axis leaves a sixth of the display range free on both sides: levels 100 and 700 give an
    // axis from 0 to 800. An empty or inverted range counts as 1, which keeps the span above zero.
    double d = high_ - low_;
    if (d <= 0.0) d = 1.0;
    axisSpan_ = 8.0 * d / 6.0;
    axisLow_ = low_ - d / 6.0;
    for (int32_t channel = 0; channel < 3; ++channel)
        SampleChannel(channel);
    DrawHistogram();
}

void TBalanceEngine::ResetControls()
{
    suppress_ = true;
    for (int32_t bar = 0; bar < kBarCount; ++bar) {
        window_.SetBarPosition(bar, 0);
        window_.SetEditText(bar, "+0");
    }
    window_.SetVisuPosition(false, kBalanceVisuMinStart);
    window_.SetVisuPosition(true, kBalanceVisuMaxStart);
    suppress_ = false;
}

void TBalanceEngine::ChannelChanged(int32_t channel, bool byControl)
{
    if (suppress_ || Lost()) return;
    TAstroDocument* document = Document();
    if (document == nullptr || channel < 0 || channel > 2) return;
    // Only a focused bar rewrites its edit. While the user types, the edit has the focus;
    // rewriting it then would turn a typed 12.3 (position 123) into +12.
    for (int32_t bar : {ContrastBar(channel), BrightnessBar(channel)})
        if (window_.BarFocused(bar)) window_.SetEditText(bar, PositionText(window_.BarPosition(bar)));
    TAImage& image = *document->Image;
    // The first change since opening copies the image, whatever its size:
    // the placeholder may match an image as small as itself.
    if (!backupTaken_ || !backup_.SameSize(image, true)) {
        image.CopyTo(backup_);
        backupTaken_ = true;
    }
    // Starting from the backup and not from the current image keeps repeated moves from adding up.
    // Positions of -1000..1000 become values of -1..1.
    image.BalanceChannels(backup_, channel == 0, channel == 1, channel == 2,
                          window_.BarPosition(BrightnessBar(channel)) / 1000.0,
                          window_.BarPosition(ContrastBar(channel)) / 1000.0);
    SampleChannel(channel);
    DrawHistogram();
    comparing_ = false;
    window_.ShowCompareButton(true);
    if (byControl) document->UpdateAllViews();
}

void TBalanceEngine::EditChanged(int32_t bar, const std::string& text, bool focused)
{
    if (!focused || suppress_ || bar < 0 || bar >= kBarCount) return;
    suppress_ = true;
    // The bar's own handler is suppressed here, so the call of ChannelChanged below does the work
    // just once.
    window_.SetBarPosition(bar, TypedPosition(text));
    suppress_ = false;
    ChannelChanged(bar / 2, true);
}

void TBalanceEngine::LabelClicked(int32_t tag)
{
    if (tag < 1 || tag > 6) return;
    // Tag 2 is brightness green, bar 3; tag 5 is contrast green, bar 2. The bar gets the focus
    // first because ChannelChanged writes the edit of a focused bar only, and the edit has to show
    // the zero.
    const int32_t bar = tag <= 3 ? BrightnessBar(tag - 1) : ContrastBar(tag - 4);
    window_.FocusBar(bar);
    suppress_ = true;
    window_.SetBarPosition(bar, 0);
    suppress_ = false;
    ChannelChanged(bar / 2, true);
}

void TBalanceEngine::VisualizationChanged()
{
    if (suppress_ || Lost()) return;
    TAstroDocument* document = Document();
    if (document == nullptr) return;
    suppress_ = true;
    const int32_t top = window_.VisuPosition(true);
    const int32_t bottom = window_.VisuPosition(false);
    // Positions count downward on both bars: the lower bar keeps at or above
    // the upper one's position.
    if (window_.VisuFocused(true) && bottom < top) window_.SetVisuPosition(false, top);
    if (window_.VisuFocused(false) && bottom < top) window_.SetVisuPosition(true, bottom);
    suppress_ = false;
    // Both levels are mapped from the opening levels, not from the document's current range;
    // otherwise each move would change the scale for the next one.
    const double newLow = VisuLevel(window_.VisuPosition(false), low_, high_);
    const double newHigh = VisuLevel(window_.VisuPosition(true), low_, high_);
    document->SetDisplayRange(static_cast<float>(newLow), static_cast<float>(newHigh),
                              document->DisplayMode());
    document->UpdateAllViews();
}

void TBalanceEngine::Wheel(int32_t delta, bool ctrl, bool middle)
{
    // With Ctrl the step is 2, as 10 / 4 is cut to a whole number. The signs below differ because
    // a higher position means a lower level: turning up lowers the low level or raises the high
    // one, so it widens the range either way.
    int32_t step = delta > 0 ? 10 : -10;
    if (ctrl) step /= 4;
    suppress_ = true;
    if (middle)
        window_.SetVisuPosition(false, window_.VisuPosition(false) + step);
    else
        window_.SetVisuPosition(true, window_.VisuPosition(true) - step);
    suppress_ = false;
    VisualizationChanged();
}

void TBalanceEngine::HistogramMouseDown(int32_t x, int32_t y)
{
    drag_.Press(x, y, axisLow_, axisSpan_);
}

void TBalanceEngine::HistogramMouseMove(int32_t x, int32_t y)
{
    if (!drag_.Dragging) return;
    double shift = 0.0;
    if (!drag_.Move(x, y, bitmap_.Width(), bitmap_.Height(), axisLow_, axisSpan_, shift)) return;
    if (Document() == nullptr) return;
    // The bins lie over the axis, so once it has moved the counts of all three channels are out of
    // date.
    for (int32_t channel = 0; channel < 3; ++channel)
        SampleChannel(channel);
    DrawHistogram();
}

void TBalanceEngine::ButCompareClick()
{
    if (Lost()) return;
    TAstroDocument* document = Document();
    if (document == nullptr) return;
    comparing_ = !comparing_;
    if (comparing_)
        document->PreviewImage(backup_);
    else
        document->UpdateAllViews();
}

void TBalanceEngine::RunChannels()
{
    // Passing false holds back the view update, so the views are refreshed once after the three
    // channels and not three times.
    for (int32_t channel = 0; channel < 3; ++channel)
        ChannelChanged(channel, false);
    if (TAstroDocument* document = Document()) document->UpdateAllViews();
}

void TBalanceEngine::ButResetClick()
{
    if (Lost()) return;
    ResetControls();
    RunChannels();
}

void TBalanceEngine::ButPreviousClick()
{
    if (!previous_ || Lost()) return;
    suppress_ = true;
    for (int32_t bar = 0; bar < kBarCount; ++bar) {
        window_.SetBarPosition(bar, (*previous_)[static_cast<size_t>(bar)]);
        window_.SetEditText(bar, PositionText((*previous_)[static_cast<size_t>(bar)]));
    }
    suppress_ = false;
    RunChannels();
}

void TBalanceEngine::ButOKClick()
{
    if (Lost()) return;
    std::array<int32_t, kBarCount> positions{};
    for (int32_t bar = 0; bar < kBarCount; ++bar)
        positions[static_cast<size_t>(bar)] = window_.BarPosition(bar);
    // The positions are saved even if nothing was changed; the undo level and the history item
    // need a backup.
    previous_ = positions;
    window_.ShowPreviousButton(true);
    TAstroDocument* document = Document();
    if (document == nullptr || !backupTaken_) return;
    document->PrepareUndo();
    // The document's image is already balanced by now, so the undo image must get its pixels from
    // backup_, which still has those from before.
    backup_.CopyPixelsTo(*document->GetUndoImage());
    const auto percent = [&](int32_t bar) { return positions[static_cast<size_t>(bar)] / 1000.0 * 100.0; };
    // Brightness of red, green and blue comes first, then their contrasts, in percent: position
    // 250 is recorded as 25.
    const std::array<double, 6> values{percent(1), percent(3), percent(5),
                                       percent(0), percent(2), percent(4)};
    document->History().AddFilterParams(99, document->Image->HasActiveMask(), values, 5);
    document->NotifyHistoryWindows();
}

void TBalanceEngine::FormClose(bool accepted)
{
    TAstroDocument* document = Document();
    // A closed document is null here, and an image that no longer has the backup's size is left as
    // it is.
    if (!accepted && backupTaken_ && document != nullptr && backup_.SameSize(*document->Image, true))
        backup_.CopyPixelsTo(*document->Image);
    backup_.SetSizeRaw(kBalanceBackupWidth, kBalanceBackupHeight, false);
    backupTaken_ = false;
    drag_.Dragging = false;
}

// Green is read from Main, and so are red and blue when the image has no plane of its own for
// them; a single-plane image thus gives three equal histograms.
const TBWImage* TBalanceEngine::Plane(const TAImage& image, int32_t channel) const
{
    if (channel == 0 && image.Red) return image.Red.get();
    if (channel == 2 && image.Blue) return image.Blue.get();
    return image.Main.get();
}

void TBalanceEngine::SampleChannel(int32_t channel)
{
    std::vector<uint32_t>& counts = counts_[static_cast<size_t>(channel)];
    std::fill(counts.begin(), counts.end(), 0u);
    const TAstroDocument* document = Document();
    if (document == nullptr) return;
    // Two columns are left out as borders: a width of 181 gives 179 bins, which DrawHistogram
    // draws at x 1..179.
    const int32_t bins = std::min(bitmap_.Width() - 2, kMaxBins - 1);
    Plane(*document->Image, channel)
        ->SampledHistogram(counts, bins, kBalanceDialogSamples, axisLow_, axisLow_ + axisSpan_, true);
}

void TBalanceEngine::DrawHistogram()
{
    vcl::TBitmap& b = bitmap_;
    const int32_t w = b.Width();
    const int32_t h = b.Height();
    FillHistogramBands(b, 0x686868, 0x010101);
    std::vector<TAxisLabel> labels;
    if (w > 3 && h > 3) {
        bool longShown = true;
        for (const TAxisTick& tick :
             ColourAxisTicks(axisLow_, axisSpan_, ColourAxisStep(axisSpan_ / 3.0), w)) {
            BitmapVLine(b, tick.X + 1, 0, h - 1, kBalanceTickLine);
            std::string text = ColourAxisLabel(tick.Value);
            if (text.size() < 4) {
                labels.push_back({tick.X - 4, 6, std::move(text)});
                continue;
            }
            // Labels of four or more characters take turns, the first shown and the next left out,
            // to keep them apart; shorter ones all stay.
            if (longShown) labels.push_back({tick.X - 4, 6, std::move(text)});
            longShown = !longShown;
        }
        const TAstroDocument* document = Document();
        const int64_t pixels = document != nullptr ? document->Image->PixelCount() : 1;
        const float k = HistogramCountScale(pixels);
        const float m = HistogramHeightFactor(h);
        // Base lines of the three bands, from which the bars grow upwards: a height of 163 gives
        // 53, 107 and 162.
        const std::array<int32_t, 3> starts{h / 3 - 1, 2 * h / 3 - 1, h - 1};
        for (int32_t i = 0; i <= w - 3 && i < kMaxBins; ++i) {
            const std::array<int64_t, 3> c{counts_[0][static_cast<size_t>(i)],
                                           counts_[1][static_cast<size_t>(i)],
                                           counts_[2][static_cast<size_t>(i)]};
            const int64_t t = c[0] + c[1] + c[2];
            if (t <= 0) continue;
            for (size_t ch = 0; ch < 3; ++ch) {
                const int32_t height = HistogramLogHeight(c[ch], k, m, true);
                const vcl::TColor colour =
                    HistogramBarColour(ch == 0 ? c[0] : -1, ch == 1 ? c[1] : -1, ch == 2 ? c[2] : -1, t);
                BitmapVLine(b, i + 1, starts[ch] - height, starts[ch], ColorToPixel(colour));
            }
        }
    }
    window_.PaintHistogram(b, labels);
}

vcl::TModalResult ShowColorBalance(TAstroDocument* document)
{
    IFormBalance* form = vcl::TFormFactory<IFormBalance>::Ensure();
    return form != nullptr ? form->ShowFor(document) : vcl::mrCancel;
}

} // namespace ov
