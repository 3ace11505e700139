/*
 * Blends a document's image with a second one by a single stored weight, the first image's
 * percent; the second percent and the track bar position are derived from it as 100 minus the
 * weight, and only the first percent goes into the last-used values and the history.
 */
#include "dialogs/AverageEngine.h"

#include "base/image/TAImage.h"
#include "dialogs/LiveLastValues.h"
#include "documents/uAstroDoc.h"
#include "vcl/Rounding.h"

namespace ov {

namespace {

constexpr TLiveParameter kAveragePercent{.EditMin = 0.0,
                                         .EditMax = 100.0,
                                         .Increment = 1.0,
                                         .Scale = TTrackScale::OneToOne(0, 100),
                                         .Marks = 10,
                                         .TrackIncrement = 2,
                                         .Guard = TTrackGuard::Focus};

} // namespace

const std::array<TLiveParameter, 2> TAverageEngine::kParameters{{kAveragePercent, kAveragePercent}};

TAverageEngine::TAverageEngine(const ILiveDialog* owner, ILiveFilterWindow& window)
    : TTwoImageEngine(TLiveDialog::Average, owner, window, FollowChangesVariations(), kParameters)
{
}

double TAverageEngine::ShownValue(int32_t index) const
{
    const double weight = LiveLastValues().Average.Weight;
    return index == kFirst ? weight : 100.0 - weight;
}

int32_t TAverageEngine::ShownTrackPosition()
{
    // The bar stands for the second image's share: a stored weight of 30 opens it at 70.
    return RoundClamped(100.0 - LiveLastValues().Average.Weight);
}

bool TAverageEngine::RunOperation(TAImage& dest, const TAImage& source)
{
    // Without a second document nothing is blended: dest stays as it was handed in and the run
    // still returns true.
    if (SecondDocument != nullptr)
        dest.BlendImages(source, *SecondDocument->Image, EditValue(kFirst) / 100.0, Masked());
    return true;
}

void TAverageEngine::StoreLastUsed()
{
    LiveLastValues().Average.Weight = EditValue(kFirst);
}

std::vector<double> TAverageEngine::HistoryValues() const
{
    return {EditValue(kFirst)};
}

} // namespace ov
