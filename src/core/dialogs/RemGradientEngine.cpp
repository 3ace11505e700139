/*
 * Removes a background gradient modelled from the points selected in the document, and manages
 * those points while the dialog is open. AddPoints lays a regular grid, TimerPointsTick starts a
 * preview after the points have changed, and RunOperation prepares the model from them and applies
 * it. The document's PointsChanged flag links these steps and is cleared wherever a change has
 * been dealt with or should not count. The model image is kept between previews, and a file-wide
 * flag records whether the points are hidden.
 */
#include "dialogs/RemGradientEngine.h"

#include "base/history/THistoryList.h"
#include "base/image/TAImage.h"
#include "base/stars/TStarList.h"
#include "dialogs/LiveLastValues.h"
#include "documents/uAstroDoc.h"
#include "imaging/GradientPoints.h"
#include "ui/Translate.h"
#include "vcl/EOrvetica.h"
#include "vcl/Format.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ov {

namespace {

// The frame need not refresh the range at each preview, since RunOperation computes it in the way
// the flat box asks for.
constexpr TLiveVariations kRemGradientVariations{.UseMask = false, .RangeEveryPreview = false};

// "Visible" cleared in the open point-based dialog.
bool gGradientPointsHidden = false;

} // namespace

const std::array<TLiveParameter, 2> TRemGradientEngine::kParameters{{
    {.EditMin = 0.0,
     .EditMax = 1.0,
     .Increment = 0.02,
     .Precision = 3,
     .ErrValue = 0.4,
     .Scale = TTrackScale::Exp(0, 1000, 0.0, 1.0, 1.5),
     .Marks = 10,
     .TrackIncrement = 10},
    kOpacityPercent,
}};

TRemGradientEngine::TRemGradientEngine(const ILiveDialog* owner, ILiveFilterWindow& window)
    : TLiveFilterFrame(TLiveDialog::RemoveGradient, owner, window, kRemGradientVariations, kParameters),
      PointsPerRow(ShownPointsPerRow())
{
    // The flag outlives any one dialog, so each new one starts with its points visible.
    gGradientPointsHidden = false;
}

TRemGradientEngine::~TRemGradientEngine() = default;

void TRemGradientEngine::FreePreviewData()
{
    model_.reset();
}

double TRemGradientEngine::ShownValue(int32_t index) const
{
    const TLiveLastValues::TRemGradient& last = LiveLastValues().RemGradient;
    return index == kSmooth ? last.Smooth : last.Opacity;
}

void TRemGradientEngine::Bind(TAstroDocument* document)
{
    TLiveFilterFrame::Bind(document);
    // Changes made to the points before the dialog was bound must not start a preview at the first
    // tick.
    if (document != nullptr) document->PointsChanged = false;
}

bool TRemGradientEngine::ShownDivide()
{
    return LiveLastValues().RemGradient.Divide;
}

int32_t TRemGradientEngine::ShownPointsPerRow()
{
    return LiveLastValues().RemGradient.PointsPerRow;
}

int32_t TRemGradientEngine::GridRows(int32_t width, int32_t height, int32_t perRow)
{
    if (width <= 0) return 0;
    // Keeps the spacing about equal in both directions: 8 per row on 1500 x 1000 pixels gives
    // 5.33, so 5 rows. An exact half goes to the even number in the default rounding mode.
    return static_cast<int32_t>(std::nearbyint(static_cast<double>(perRow) * height / width));
}

void TRemGradientEngine::AddPoints()
{
    const int32_t perRow = PointsPerRow;
    if (Document == nullptr) return;
    TAstroDocument& document = *Document;
    const int32_t width = document.Width();
    const int32_t height = document.Height();
    const int32_t rows = GridRows(width, height, perRow);
    // The grid replaces the points already there; with zero rows the old ones still go and none
    // are added.
    document.ClearPoints();
    // Half a step less than the count leaves a quarter step free at both edges. With 8 points on
    // 1500 pixels the step is 200, the first point lies at 50 and the last at 1450.
    const double sx = width / (perRow - 0.5);
    const double sy = height / (rows - 0.5);
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < perRow; ++j)
            document.SelectPoint(static_cast<int32_t>(std::nearbyint(sx * (j + 0.25))),
                                 static_cast<int32_t>(std::nearbyint(sy * (i + 0.25))));
    document.RedrawView();
}

void TRemGradientEngine::TimerPointsTick()
{
    if (Document == nullptr || !RealtimeDown() || !Document->PointsChanged) return;
    // Cleared before the preview so that one change starts one preview, not another at every tick.
    Document->PointsChanged = false;
    ButPreviewClick();
}

void TRemGradientEngine::SetPointsVisible(bool visible)
{
    gGradientPointsHidden = !visible;
    if (Document != nullptr) Document->RedrawView();
}

bool TRemGradientEngine::OkEnabled() const
{
    // The model needs at least one point; without a document OK stays enabled.
    return Document == nullptr || Document->HasSelectedPoints();
}

bool TRemGradientEngine::RunOperation(TAImage& dest, const TAImage& source)
{
    // The points are about to be read, so a change up to now needs no further preview. Document
    // must be bound, as it is used here without a null check.
    Document->PointsChanged = false;
    // Allocated at the first run and reused until FreePreviewData drops it.
    if (!model_) {
        model_ = NewGradientModelImage(source);
        // Without a model there is no result to show or to record.
        if (!model_) throw EOrvetica("Out of memory");
    }
    const std::span<const TStarItem> selected = Document->Points.Items();
    // Points beyond kMaxPoints are left out of the model; the first ones in the list count.
    const size_t count = std::min(selected.size(), static_cast<size_t>(kMaxPoints));
    std::vector<TGradientPoint> points(count);
    for (size_t k = 0; k < count; ++k)
        points[k] = {selected[k].X, selected[k].Y, 0.0F};
    RemoveGradientPointsPrepare(*model_, source, EditValue(kSmooth), points.data(),
                                static_cast<int32_t>(count));
    const bool flat = Window().BoxChecked(kFlatBox);
    // Must follow the prepare step, because the level passed here is the mean of the prepared
    // model. The filter's flag means subtract, the reverse of the divide box.
    RemoveGradientPointsApply(dest, source, *model_, EditValue(kOpacity) / 100.0, model_->Main->Mean(),
                              !Window().BoxChecked(kDivideBox), flat);
    // A flat field is a ratio around its level: its range is not rounded.
    if (flat)
        Document->ComputeImageRange();
    else
        Document->ComputeImageRangeRounded();
    return true;
}

void TRemGradientEngine::StoreLastUsed()
{
    TLiveLastValues::TRemGradient& last = LiveLastValues().RemGradient;
    last.Smooth = EditValue(kSmooth);
    last.Opacity = EditValue(kOpacity);
    last.Divide = Window().BoxChecked(kDivideBox);
}

std::vector<double> TRemGradientEngine::HistoryValues() const
{
    // The count comes first; AddHistoryItem relies on this order when it builds its text.
    return {static_cast<double>(Document->Points.Count()), EditValue(kSmooth), EditValue(kOpacity)};
}

void TRemGradientEngine::AddHistoryItem(THistoryList& history, bool) const
{
    const std::vector<double> values = HistoryValues();
    // Twelve points with smoothing 0.4 and opacity 100 read "12 Points  0.4 100 " followed by the
    // translated operation. The count is cast back because the vector holds doubles and %d takes a
    // whole number.
    const std::string text =
        vcl::Format("%d Points  %g %g ", {static_cast<int32_t>(values[0]), values[1], values[2]}) +
        Translate(Window().BoxChecked(kDivideBox) ? "Divide" : "Subtract");
    history.AddEvent(HistoryCode(), false, text);
}

void TRemGradientEngine::Accept()
{
    if (!Window().BoxChecked(kFlatBox)) return;
    // Set before the caption is updated, so that the caption is built from the image's new state.
    Document->Image->FloatData = true;
    Document->UpdateCaption();
}

void TRemGradientEngine::Closing()
{
    const bool wasHidden = gGradientPointsHidden;
    // Cleared before the redraw, which would otherwise still find the points hidden; the old value
    // is kept to skip a needless redraw.
    gGradientPointsHidden = false;
    if (wasHidden && Document != nullptr) Document->RedrawView();
    // Saved here and not in StoreLastUsed, so the grid density is remembered apart from the filter
    // values.
    LiveLastValues().RemGradient.PointsPerRow = PointsPerRow;
}

void TRemGradientEngine::RealtimeSwitched()
{
    // Point changes made before the switch are dropped, so turning Realtime on does not preview by
    // itself on their account.
    if (Document != nullptr) Document->PointsChanged = false;
}

bool IsGradientPointsHidden()
{
    // The flag counts only while the dialog exists, so a value left behind cannot hide points
    // afterwards.
    return LiveDialog(TLiveDialog::RemoveGradient) != nullptr && gGradientPointsHidden;
}

} // namespace ov
