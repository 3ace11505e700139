/*
 * Drives the colour curves dialog: for each of three channels it holds black and white levels, a
 * tone curve, a histogram and the visible axis range, and renders the document's display bitmap
 * from them. Input from bars, wheel or mouse changes a channel's state, DrawChannel repaints its
 * panel, and Preview renders the image. Curves become lookup tables through BuildTables, which
 * must run before a panel or a preview can show a changed curve. The ready_ flag is cleared while
 * the code itself moves bars, so that the resulting change events are ignored.
 */
#include "dialogs/CurvesEngine.h"

#include "base/Colors.h"
#include "base/display/TAVisu.h"
#include "base/image/SelectionRender.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "documents/uAstroDoc.h"
#include "tools/uHistogram.h"
#include "vcl/FormFactory.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>

namespace ov {

namespace {

constexpr int32_t kCurvesSamples = 100000;
// Bar positions run from 0 to 1000. These two match the axis that Initialise sets up, with an
// eighth of its span free on either side of the levels.
constexpr int32_t kCurvesWhiteStart = 875;
constexpr int32_t kCurvesBlackStart = 125;
constexpr uint32_t kCurvesTickLine = 0x405060;
// Drag modes beyond the axis gestures: curve point j is 10 + j.
constexpr int32_t kCurvesPointMode = 10;

// The panel backgrounds and bar pens, red, green, blue.
constexpr std::array<uint32_t, 3> kCurvesBandBase{0x682020, 0x205020, 0x202068};
constexpr std::array<uint32_t, 3> kCurvesBandStep{0x010000, 0x000100, 0x000001};
constexpr std::array<uint32_t, 3> kCurvesBarPen{0xFBE7E7, 0xE7F7E7, 0xE7E7FB};
// Table offsets in the order of the rendering's blocks.
constexpr std::array<int32_t, 3> kCurvesTableOffset{4096, 0, 8192};

int32_t CurvesRound(double x)
{
    return RoundClamped(x);
}

} // namespace

THistogram::THistogram(int32_t tableOffset) : TableOffset(tableOffset), Counts(kCounts, 0u) {}

// Plane, table offset, bitmap and handle positions are left out, as they belong to the channel
// itself.
void THistogram::Assign(const THistogram& other)
{
    AxisLow = other.AxisLow;
    AxisSpan = other.AxisSpan;
    Black = other.Black;
    White = other.White;
    Counts = other.Counts;
    Curve = other.Curve;
}

void THistogram::RoundLevels()
{
    Black = RoundToDecade(Black, -1);
    White = RoundToDecade(White, -1);
}

int32_t THistogram::ColumnBin(int32_t b) const
{
    // One pixel is left free at each side of the panel.
    const int32_t columns = Bitmap.Width() - 2;
    if (columns <= kMaxBins) return b;
    // On a wide panel several columns share a bin: with twice kMaxBins columns, columns 0 and 1
    // both read bin 0. The product is formed in 64 bits so that it can't overflow.
    return static_cast<int32_t>(static_cast<int64_t>(b) * kMaxBins / columns);
}

void THistogram::Sample()
{
    // Cleared first, so a channel without a plane shows an empty histogram instead of the former
    // counts.
    std::fill(Counts.begin(), Counts.end(), 0u);
    if (Plane == nullptr) return;
    // Must agree with ColumnBin, which maps the columns to the same number of bins. Sample is
    // needed again whenever the panel width or the axis changes.
    const int32_t bins = std::min(Bitmap.Width() - 2, kMaxBins);
    Plane->SampledHistogram(Counts, bins, kCurvesSamples, AxisLow, AxisLow + AxisSpan, true);
}

TCurvesEngine::TCurvesEngine(ICurvesWindow& window)
    : window_(window), channels_{THistogram(kCurvesTableOffset[0]), THistogram(kCurvesTableOffset[1]),
                                 THistogram(kCurvesTableOffset[2])},
      floatTables_(3 * kTableSize, 0.0F), byteTables_(3 * kTableSize, 0u)
{
}

bool TCurvesEngine::Lost()
{
    // A document that has gone away ends the dialog as cancelled; having none at all just makes
    // the caller return. The flag falls first, so bar events during the closing do nothing.
    if (document_.Gone()) {
        ready_ = false;
        window_.EndAsCancel();
        return true;
    }
    return document_.Get() == nullptr;
}

// Needs a document and a cleared ready_, both of which the callers see to. The first channel is
// set up in full and then copied to the other two.
void TCurvesEngine::Initialise()
{
    TAstroDocument& document = *Document();
    THistogram& red = channels_[0];
    red.Black = document.DisplayLow();
    red.White = document.DisplayHigh();
    double d = red.White - red.Black;
    // Written as a negation so that a NaN difference is caught too, along with equal or reversed
    // levels.
    if (!(d > 0.0)) d = 1.0;
    // With levels 100 and 700, d is 600, the span 800 and the axis starts at 0. Bar position 125
    // then stands for 100 and 875 for 700.
    red.AxisSpan = 8.0 * d / 6.0;
    red.AxisLow = red.Black - d / 6.0;
    for (int32_t c = 0; c < 3; ++c) {
        window_.SetBarPosition(c, true, kCurvesWhiteStart);
        window_.SetBarPosition(c, false, kCurvesBlackStart);
    }
    const TAVisu& visu = document.Image->Visu;
    // A custom curve is taken over point by point; for the other kinds a curve is made from the
    // kind.
    if (visu.CurveKind == TAVisu::kCurveCustom)
        red.Curve = visu.Curve;
    else
        CurveFromGammaKind(red.Curve, visu.CurveKind);
    channels_[1].Assign(red);
    channels_[2].Assign(red);
    for (int32_t c = 0; c < 3; ++c)
        BuildTables(c);
}

void TCurvesEngine::BuildTables(int32_t channel)
{
    const THistogram& h = channels_[static_cast<size_t>(channel)];
    // The builder may write one entry past each table.
    std::array<float, kTableSize + 1> floats{};
    std::array<uint8_t, kTableSize + 1> bytes{};
    BuildCurveLut(h.Curve, floats.data(), bytes.data());
    // Copying kTableSize entries drops the extra one. Written directly, it would land in the
    // neighbouring block: the one at 0 is followed by the one at 4096.
    std::copy_n(floats.begin(), kTableSize, floatTables_.begin() + h.TableOffset);
    std::copy_n(bytes.begin(), kTableSize, byteTables_.begin() + h.TableOffset);
}

void TCurvesEngine::FormShow(int32_t panelWidth, int32_t panelHeight, int32_t buttonSide)
{
    // The state stays not ready until the layout is done, so the bar positions set by Initialise
    // don't count as user input.
    dragging_ = false;
    ready_ = false;
    comparing_ = false;
    window_.ShowCompareButton(false);
    if (Lost()) return;
    TAImage& image = *Document()->Image;
    // An image without a separate red or blue plane shows its main plane in that channel. The
    // planes must be set before Layout, which samples them.
    channels_[0].Plane = image.Red ? image.Red.get() : image.Main.get();
    channels_[1].Plane = image.Main.get();
    channels_[2].Plane = image.Blue ? image.Blue.get() : image.Main.get();
    Initialise();
    Layout(panelWidth, panelHeight, buttonSide);
    ready_ = true;
    // Taken before any preview, so the copy holds the image as it looked when the dialog opened.
    // Preview uses it for the part outside the selection.
    if (image.HasActiveMask()) {
        copy_.SetSize(image.Width(), image.Height());
        image.DrawBitmap32(copy_);
    }
}

void TCurvesEngine::Layout(int32_t panelWidth, int32_t panelHeight, int32_t buttonSide)
{
    const int32_t a = std::max(panelWidth, 1);
    const int32_t h = std::max(panelHeight, 1);
    // Centres of the add and remove buttons, against which the mouse tests measure. They are set
    // even without a document.
    buttonX_ = a - buttonSide / 2 - 4;
    addY_ = h / 2 - buttonSide + 2;
    removeY_ = h / 2 + buttonSide - 4;
    if (Document() == nullptr) return;
    for (int32_t c = 0; c < 3; ++c) {
        THistogram& channel = channels_[static_cast<size_t>(c)];
        // The size comes first, since Sample derives its number of bins from the bitmap's width.
        channel.Bitmap.SetSize(a, h);
        channel.Sample();
        DrawChannel(c);
    }
}

double TCurvesEngine::LevelOf(const THistogram& h, int32_t position) const
{
    return position * h.AxisSpan / 1000.0 + h.AxisLow;
}

// Bands, tick lines and bars go into the channel's bitmap; labels, curve and handles are handed to
// the window as an overlay. The handle positions are also kept in the channel for the mouse tests.
void TCurvesEngine::DrawChannel(int32_t channel)
{
    THistogram& h = channels_[static_cast<size_t>(channel)];
    vcl::TBitmap& b = h.Bitmap;
    const int32_t w = b.Width();
    const int32_t ht = b.Height();
    FillHistogramBands(b, kCurvesBandBase[static_cast<size_t>(channel)],
                       kCurvesBandStep[static_cast<size_t>(channel)]);
    TChannelOverlay overlay;
    // A panel smaller than 4 pixels either way gets its bands alone, and the handles keep their
    // former positions.
    if (w >= 4 && ht >= 4) {
        for (const TAxisTick& tick :
             ColourAxisTicks(h.AxisLow, h.AxisSpan, ColourAxisStep(h.AxisSpan / 4.0), w)) {
            overlay.Labels.push_back({tick.X - 4, ht / 8, ColourAxisLabel(tick.Value)});
            BitmapVLine(b, tick.X + 1, 0, ht - 1, kCurvesTickLine);
        }
        uint32_t pen = kCurvesBarPen[static_cast<size_t>(channel)];
        // Takes 0x1C off each of the three colour bytes. All of them are at least 0xE7, so no byte
        // borrows from its neighbour.
        if (IsDarkSkin()) pen -= 0x1C1C1C;
        const float k = HistogramCountScale(h.Plane != nullptr ? h.Plane->Count : 1);
        const float m = HistogramHeightFactor(ht);
        for (int32_t col = 0; col <= w - 3; ++col) {
            const uint32_t c = h.Counts[static_cast<size_t>(h.ColumnBin(col))];
            if (c == 0) continue;
            const int32_t height = HistogramLogHeight(c, k, m, false);
            BitmapVLine(b, col + 1, ht - height - 1, ht - 1, pen);
        }

        // The curve between the two levels; only the columns in view.
        const double scale = (w - 2) / (h.AxisSpan + 1e-6);
        // The number of columns from black to white, which may far exceed the panel when the axis
        // is stretched. With 800 usable columns, span 800 and levels 100 and 700, it is 600.
        const double nReal = std::nearbyint(scale * (h.White - h.Black));
        // Limited before the conversion, because converting a double beyond the integer's range is
        // undefined. At least 1, as n is a divisor below.
        const int64_t n = std::max<int64_t>(
            1, std::isfinite(nReal) ? static_cast<int64_t>(std::clamp(nReal, 1.0, 4e18)) : 1);
        // The column of the black level, negative when that level lies left of the view.
        const double x0Real = std::nearbyint(scale * (h.Black - h.AxisLow));
        const int64_t x0 = static_cast<int64_t>(std::clamp(x0Real, -4e18, 4e18));
        const float* table = floatTables_.data() + h.TableOffset;
        // Maps step kk of n to a table entry and then to a height: table value 255 gives 1, near
        // the top, and 0 gives ht - 1, the bottom row.
        const auto y = [&](int64_t kk) {
            const int32_t index =
                std::clamp(CurvesRound(static_cast<double>(kk) / n * 4095.0), 0, kTableSize - 1);
            return (1.0 - table[index] / 255.0) * (ht - 2) + 1.0;
        };
        // Bounds the loop by the panel width, however large n is. With x0 = -500 the first segment
        // is 499, which starts at column -1.
        const int64_t first = std::max<int64_t>(1, -x0 - 1);
        const int64_t last = std::min<int64_t>(n, static_cast<int64_t>(w) - x0);
        for (int64_t i = first; i <= last; ++i)
            overlay.Curve.push_back(
                {static_cast<double>(x0 + i), y(i - 1), static_cast<double>(x0 + i + 1), y(i)});
        for (int32_t j = 0; j < 4; ++j) {
            if (j >= h.Curve.Count) {
                // Unused handles are parked outside the panel, where the mouse tests don't find
                // them.
                h.HandleX[static_cast<size_t>(j)] = h.HandleY[static_cast<size_t>(j)] = -99;
                continue;
            }
            // The first segment i with i/n above the point's X.
            const int64_t i =
                std::clamp<int64_t>(static_cast<int64_t>(std::floor(h.Curve.X[j] * n)) + 1, 1, n);
            // The middle of the segment, so the handle sits on the drawn line.
            const int32_t hx = CurvesRound(x0 + i + 0.5);
            const int32_t hy = CurvesRound((y(i - 1) + y(i)) / 2.0);
            h.HandleX[static_cast<size_t>(j)] = hx;
            h.HandleY[static_cast<size_t>(j)] = hy;
            overlay.Markers.push_back({hx, hy});
        }
    }
    window_.PaintChannel(channel, h, overlay);
}

// Pass a channel when its curve may have changed; without one, the tables are taken as current,
// which suits changes of level or axis.
void TCurvesEngine::Preview(std::optional<int32_t> channel, bool curveDrag)
{
    TAstroDocument* document = Document();
    if (document == nullptr) return;
    if (channel) BuildTables(*channel);
    // The levels are rounded in place, so the channels keep the rounded values after this preview.
    if (!document->IsRealValued())
        for (THistogram& h : channels_)
            h.RoundLevels();
    const TAImage& image = *document->Image;
    if (vcl::TBitmap* display = document->DisplayBitmap()) {
        const THistogram& r = channels_[0];
        const THistogram& g = channels_[1];
        const THistogram& b = channels_[2];
        const TColorRowLevels levels{byteTables_,
                                     static_cast<float>(r.Black),
                                     static_cast<float>(r.White),
                                     static_cast<float>(g.Black),
                                     static_cast<float>(g.White),
                                     static_cast<float>(b.Black),
                                     static_cast<float>(b.White)};
        // During a point drag the levels stay fixed and just the table contents change, so the
        // indexes can serve from one move to the next. MouseDown and MouseUp clear them, so none
        // outlives the levels it was made for.
        TColorRowIndexes* indexes = curveDrag ? &indexes_ : nullptr;
        // With a selection the unselected part shows the copy: it is never
        // rendered.
        if (image.HasActiveMask() && copy_.Width() == display->Width() && copy_.Height() == display->Height())
            RenderColorRowsInSelection(image, *display, copy_, levels, indexes);
        else
            RenderColorRowsIndexed(image, *display, levels, indexes);
    }
    document->RedrawThumbnail();
    document->RedrawView();
    // The view shows the preview again, so the next click on the compare button starts a new
    // comparison.
    comparing_ = false;
    window_.ShowCompareButton(true);
}

// The parameter white tells which bar moved. Changes without focus, or while ready_ is cleared,
// are ignored.
void TCurvesEngine::TrackChanged(int32_t channel, bool white, bool focused, bool visible)
{
    if (!focused || !visible || !ready_ || channel < 0 || channel > 2 || Lost()) return;
    THistogram& h = channels_[static_cast<size_t>(channel)];
    int32_t whitePos = window_.BarPosition(channel, true);
    int32_t blackPos = window_.BarPosition(channel, false);
    // The moved bar pushes the other along: black moved to 500 with white at 400 takes white to
    // 500 too.
    if (whitePos < blackPos) {
        ready_ = false;
        if (!white) {
            whitePos = blackPos;
            window_.SetBarPosition(channel, true, whitePos);
        } else {
            blackPos = whitePos;
            window_.SetBarPosition(channel, false, blackPos);
        }
        ready_ = true;
    }
    // At equal positions both levels are set, since the other bar may just have been pushed.
    if (!white || whitePos == blackPos) h.Black = LevelOf(h, blackPos);
    if (white || whitePos == blackPos) h.White = LevelOf(h, whitePos);
    DrawChannel(channel);
    Preview(channel);
}

void TCurvesEngine::Wheel(int32_t delta, bool ctrl, bool blackBars)
{
    if (delta == 0 || !ready_ || Lost()) return;
    // A wheel step is 20 of 1000 bar positions, or 5 with Ctrl.
    int32_t step = delta > 0 ? 20 : -20;
    if (ctrl) step /= 4;
    ready_ = false;
    for (int32_t c = 0; c < 3; ++c) {
        THistogram& h = channels_[static_cast<size_t>(c)];
        const int32_t whitePos = window_.BarPosition(c, true);
        const int32_t blackPos = window_.BarPosition(c, false);
        if (blackBars) {
            // Unlike a dragged bar, the wheel stops at the opposite bar and does not push it.
            const int32_t p = std::clamp(std::min(whitePos, blackPos + step), 0, 1000);
            window_.SetBarPosition(c, false, p);
            h.Black = LevelOf(h, p);
        } else {
            const int32_t p = std::clamp(std::max(blackPos, whitePos + step), 0, 1000);
            window_.SetBarPosition(c, true, p);
            h.White = LevelOf(h, p);
        }
    }
    ready_ = true;
    for (int32_t c = 0; c < 3; ++c)
        DrawChannel(c);
    // Runs once, after all three channels have moved.
    Preview(std::nullopt);
}

bool TCurvesEngine::NearButton(int32_t x, int32_t y, int32_t d) const
{
    return std::abs(x - buttonX_) <= d && (std::abs(y - addY_) <= d || std::abs(y - removeY_) <= d);
}

void TCurvesEngine::MouseDown(int32_t channel, int32_t x, int32_t y)
{
    if (channel < 0 || channel > 2 || Lost()) return;
    THistogram& h = channels_[static_cast<size_t>(channel)];
    if (std::abs(x - buttonX_) <= 7 && (std::abs(y - addY_) <= 7 || std::abs(y - removeY_) <= 7)) {
        // The add button is tested first and wins if both are within reach.
        if (std::abs(y - addY_) <= 7)
            CurveAddPoint(h.Curve);
        else
            CurveRemovePoint(h.Curve);
        BuildTables(channel);
        DrawChannel(channel);
        Preview(channel);
        return;
    }
    int32_t mode = 0;
    bool nearHandle = false;
    for (int32_t j = 0; j < 4; ++j) {
        const int32_t ax = std::abs(x - h.HandleX[static_cast<size_t>(j)]);
        const int32_t ay = std::abs(y - h.HandleY[static_cast<size_t>(j)]);
        // Under 5 pixels the handle is grabbed, the last match winning where handles overlap.
        // Between 5 and 7 pixels nothing starts, so a near miss doesn't move the axis.
        if (ax < 5 && ay < 5) mode = kCurvesPointMode + j;
        if (ax < 8 && ay < 8) nearHandle = true;
    }
    dragChannel_ = channel;
    if (mode != 0) {
        dragMode_ = mode;
        drag_.Press(x, y, h.AxisLow, h.AxisSpan);
        // The curve at the press; each move is worked out from it.
        curve0_ = h.Curve;
        indexes_.Clear();
        dragging_ = true;
        return;
    }
    if (nearHandle) return;
    drag_.Press(x, y, h.AxisLow, h.AxisSpan);
    // Starting levels for a horizontal drag, which shifts both by the same amount.
    black0_ = h.Black;
    white0_ = h.White;
    dragMode_ = TAxisDrag::Undecided;
    dragging_ = true;
    window_.ShowHandCursor(channel, true);
}

void TCurvesEngine::MouseMove(int32_t channel, int32_t x, int32_t y)
{
    if (channel < 0 || channel > 2) return;
    if (!dragging_) {
        const THistogram& h = channels_[static_cast<size_t>(channel)];
        bool hand = NearButton(x, y, 7);
        for (int32_t j = 0; j < 4; ++j)
            if (std::abs(x - h.HandleX[static_cast<size_t>(j)]) < 4 &&
                std::abs(y - h.HandleY[static_cast<size_t>(j)]) < 4)
                hand = true;
        window_.ShowHandCursor(channel, hand);
        return;
    }
    if (Lost()) return;
    // The channel of the press is used, not the one passed in, so a drag goes on when the pointer
    // reaches another panel.
    THistogram& h = channels_[static_cast<size_t>(dragChannel_)];
    const int32_t w = std::max(h.Bitmap.Width(), 1);
    const int32_t ht = std::max(h.Bitmap.Height(), 1);
    if (dragMode_ >= kCurvesPointMode) {
        const int32_t j = dragMode_ - kCurvesPointMode;
        // Starting over from the pressed curve keeps moves from adding up. In a panel 300 wide, 60
        // pixels to the right add 0.2 to the point's X; Y is subtracted the other way round
        // because screen rows grow downwards.
        h.Curve = curve0_;
        CurveSetPoint(h.Curve, j, curve0_.X[j] + static_cast<float>(x - drag_.X0) / w,
                      curve0_.Y[j] + static_cast<float>(drag_.Y0 - y) / ht);
        BuildTables(dragChannel_);
        DrawChannel(dragChannel_);
        Preview(dragChannel_, true);
        return;
    }
    double low = h.AxisLow, span = h.AxisSpan, shift = 0.0;
    // Works on local copies, so the channel's axis stays as it was when the move has no effect.
    if (!drag_.Move(x, y, w, ht, low, span, shift)) return;
    dragMode_ = drag_.Mode;
    h.AxisLow = low;
    h.AxisSpan = span;
    if (drag_.Mode == TAxisDrag::Horizontal) {
        // The shift counts from the press, hence the saved levels; the bars are left where they
        // are.
        h.Black = black0_ - shift;
        h.White = white0_ - shift;
    } else {
        // Here the levels stay and the axis changes, so the bars are recalculated as the inverse
        // of LevelOf: level 400 on an axis from 0 with span 1600 gives 250. A level beyond the
        // axis keeps its value while its bar stops at the end.
        const bool wasReady = ready_;
        ready_ = false;
        const auto bar = [&](double level) {
            return CurvesRound(std::clamp((level - h.AxisLow) * 1000.0 / h.AxisSpan, 0.0, 1000.0));
        };
        window_.SetBarPosition(dragChannel_, true, bar(h.White));
        window_.SetBarPosition(dragChannel_, false, bar(h.Black));
        ready_ = wasReady;
    }
    // The axis range has changed, so the counts must be taken anew before drawing.
    h.Sample();
    DrawChannel(dragChannel_);
    Preview(std::nullopt);
}

void TCurvesEngine::MouseUp(int32_t channel)
{
    dragging_ = false;
    indexes_.Clear();
    window_.ShowHandCursor(channel, false);
}

void TCurvesEngine::ButCompareClick()
{
    if (Lost()) return;
    // The first click lets the document update its views itself; the second brings back the
    // preview, which also clears comparing_.
    if (!comparing_) {
        Document()->UpdateAllViews();
        comparing_ = true;
        return;
    }
    Preview(std::nullopt);
}

void TCurvesEngine::ButResetClick()
{
    if (Lost()) return;
    // Initialise moves the bars, so their events are held off meanwhile. The panels keep their
    // size, so sampling and drawing are enough.
    ready_ = false;
    Initialise();
    ready_ = true;
    for (int32_t c = 0; c < 3; ++c) {
        channels_[static_cast<size_t>(c)].Sample();
        DrawChannel(c);
    }
    Preview(std::nullopt);
}

void TCurvesEngine::ButPreviousClick()
{
    if (!previous_ || Lost()) return;
    for (int32_t c = 0; c < 3; ++c) {
        // Brings back the curves alone; levels and axis stay. The tables are rebuilt before
        // drawing, as DrawChannel reads the curve from them.
        channels_[static_cast<size_t>(c)].Curve = (*previous_)[static_cast<size_t>(c)];
        BuildTables(c);
        DrawChannel(c);
    }
    Preview(std::nullopt);
}

void TCurvesEngine::ButOKClick()
{
    // Remembers the accepted curves for ButPreviousClick, which does nothing until this has run
    // once.
    previous_ = std::array<TCurvePoints, 3>{channels_[0].Curve, channels_[1].Curve, channels_[2].Curve};
    window_.ShowPreviousButton(true);
}

void TCurvesEngine::FormClose()
{
    dragging_ = false;
    indexes_.Clear();
    ready_ = false;
    // Shrinks the copy to 16 rows while the dialog is closed; FormShow sizes it again when a mask
    // is active.
    copy_.SetSize(copy_.Width(), 16);
}

vcl::TModalResult ShowColorCurves(TAstroDocument* document)
{
    IFormCurves* form = vcl::TFormFactory<IFormCurves>::Ensure();
    // Without a form the caller gets the same answer as for a cancelled dialog.
    return form != nullptr ? form->ShowFor(document) : vcl::mrCancel;
}

IFormCurves* ColorCurvesForm()
{
    return vcl::TFormFactory<IFormCurves>::Ensure();
}

} // namespace ov
