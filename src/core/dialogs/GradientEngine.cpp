/*
 * Runs the gradient filter from the three edits and the two boxes, and converts a shift between
 * radius with angle and dX with dY. The filter gets the radius and angle edits themselves, not the
 * rounded dX and dY. Last values are shared through LiveLastValues, while levelsSet_ belongs to
 * one dialog and records that its first run has set the levels.
 */
#include "dialogs/GradientEngine.h"

#include "base/image/TAImage.h"
#include "dialogs/LiveLastValues.h"
#include "imaging/GradientFilter.h"

#include <cmath>
#include <numbers>

namespace ov {

namespace {

constexpr TLiveVariations kGradientVariations{
    .UseMask = false, .OkRefresh = TLiveVariations::RefreshNothing, .HasCompare = false};

constexpr double kGradientDegree = std::numbers::pi / 180.0;

} // namespace

// The order must follow the enum kSigma, kRadius, kAngle, which serves as the index of the edits.
const std::array<TLiveParameter, 3> TGradientEngine::kParameters{{
    {.EditMin = 0.0,
     .EditMax = 20.0,
     .Increment = 0.1,
     .Precision = 3,
     .Scale = TTrackScale::Fractions(0, 2000, 100),
     .Marks = 20,
     .TrackIncrement = 10},
    {.EditMin = 0.1,
     .EditMax = 200.0,
     .Increment = 0.1,
     .Precision = 5,
     .Scale = TTrackScale::Distances(10, 1000),
     .Marks = 10,
     .TrackIncrement = 10},
    {.EditMin = 0.0,
     .EditMax = 360.0,
     .Increment = 1.0,
     .Precision = 4,
     .Scale = TTrackScale::Fractions(0, 3600, 10),
     .Marks = 36,
     .TrackIncrement = 10},
}};

TGradientEngine::TShift TGradientEngine::ShiftOf(double radius, double angle)
{
    // Radius 2 at 30 degrees gives 1.73 and 1.00. Converting back gives 1.998 and 30.0, so
    // repeated conversion in both directions can drift.
    return {std::nearbyint(radius * 100.0 * std::cos(angle * kGradientDegree)) / 100.0,
            std::nearbyint(radius * 100.0 * std::sin(angle * kGradientDegree)) / 100.0};
}

double TGradientEngine::RadiusOf(TShift shift)
{
    return std::nearbyint(std::hypot(shift.X, shift.Y) * 1000.0) / 1000.0;
}

double TGradientEngine::AngleOf(TShift shift)
{
    const double angle = std::nearbyint(std::atan2(shift.Y, shift.X) / kGradientDegree * 10.0) / 10.0;
    // atan2 yields -180 .. 180, so the shift (0, -1) gives -90 and becomes 270. Rounding comes
    // first: -0.04 degrees turns into zero and is not wrapped to 360.
    return angle < 0.0 ? angle + 360.0 : angle;
}

TGradientEngine::TGradientEngine(const ILiveDialog* owner, ILiveFilterWindow& window)
    : TLiveFilterFrame(TLiveDialog::Gradient, owner, window, kGradientVariations, kParameters)
{
}

double TGradientEngine::ShownValue(int32_t index) const
{
    const TLiveLastValues::TGradient& last = LiveLastValues().Gradient;
    switch (index) {
    case kSigma:
        return last.Sigma;
    case kRadius:
        return last.Radius;
    default:
        return last.Angle;
    }
}

bool TGradientEngine::ShownLaplacian()
{
    return LiveLastValues().Gradient.Laplacian;
}

bool TGradientEngine::ShownVisualize()
{
    return LiveLastValues().Gradient.Visualize;
}

bool TGradientEngine::EditCounts(int32_t index) const
{
    // The box is read at each call, so ticking or clearing it takes effect without any stored
    // state.
    return index == kSigma || !Window().BoxChecked(kLaplacianBox);
}

bool TGradientEngine::RunOperation(TAImage& dest, const TAImage& source)
{
    GradientFilter(dest, &source, EditValue(kSigma), EditValue(kRadius), EditValue(kAngle),
                   Window().BoxChecked(kLaplacianBox));
    // Once levelsSet_ is true, only a ticked box sets the levels again; otherwise this method
    // leaves the display levels of dest alone.
    if (!levelsSet_ || Window().BoxChecked(kVisualizeBox)) dest.SetSymmetricLevels();
    levelsSet_ = true;
    return true;
}

void TGradientEngine::StoreLastUsed()
{
    TLiveLastValues::TGradient& last = LiveLastValues().Gradient;
    last.Sigma = EditValue(kSigma);
    last.Radius = EditValue(kRadius);
    last.Angle = EditValue(kAngle);
    last.Laplacian = Window().BoxChecked(kLaplacianBox);
    last.Visualize = Window().BoxChecked(kVisualizeBox);
}

std::vector<double> TGradientEngine::HistoryValues() const
{
    // The visualization box is left out because it affects only the display levels, not the
    // filter's arguments; StoreLastUsed does keep it.
    return {EditValue(kSigma), EditValue(kRadius), EditValue(kAngle),
            Window().BoxChecked(kLaplacianBox) ? 1.0 : 0.0};
}

} // namespace ov
