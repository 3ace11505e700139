/*
 * Feeds the shared live filter frame of the multiscale low-pass dialog: starting values, the
 * filter run, and the values to remember and to record. Level reads a check box and its edit
 * through the window, and the run, StoreLastUsed and HistoryValues all go through it, so a level
 * that is off reaches each of them as 0. The pyramid is the only state kept from one run to the
 * next.
 */
#include "dialogs/MultiLPEngine.h"

#include "base/image/StoredImage.h"
#include "dialogs/LiveLastValues.h"
#include "dialogs/MultiScaleEngine.h"
#include "imaging/LowpassFilter.h"
#include "imaging/TMultiScaleImage.h"
#include "ui/NumEditLogic.h"

namespace ov {

namespace {

constexpr TLiveVariations kMultiLowpassVariations{
    .RangeEveryPreview = false, .OkRefresh = TLiveVariations::RefreshAlways, .FixedHelpTopic = 504};

constexpr TLiveParameter kMultiLowpassLevel{.EditMin = 0.0,
                                            .EditMax = 100.0,
                                            .Increment = 1.0,
                                            .Precision = 3,
                                            .Whole = true,
                                            .Scale = TTrackScale::OneToOne(0, 100),
                                            .Marks = 10,
                                            .TrackIncrement = 1,
                                            .Guard = TTrackGuard::Focus};

} // namespace

// The order must match the edit indices: 0 to 2 are the levels and 3 is kOpacity.
const std::array<TLiveParameter, TMultiLowpassEngine::kLevels + 1> TMultiLowpassEngine::kParameters{{
    kMultiLowpassLevel,
    kMultiLowpassLevel,
    kMultiLowpassLevel,
    {.EditMin = 0.0,
     .EditMax = 100.0,
     .Increment = 2.0,
     .ErrValue = 100.0,
     .Scale = TTrackScale::OneToOne(0, 100),
     .Marks = 10,
     .TrackIncrement = 1,
     .Guard = TTrackGuard::Focus},
}};

TMultiLowpassEngine::TMultiLowpassEngine(const ILiveDialog* owner, ILiveFilterWindow& window)
    : TLiveFilterFrame(TLiveDialog::MultiLowpass, owner, window, kMultiLowpassVariations, kParameters)
{
}

// Defined here because the header only forward-declares TMultiScaleImage, and unique_ptr needs the
// complete type to delete it.
TMultiLowpassEngine::~TMultiLowpassEngine() = default;

double TMultiLowpassEngine::ShownValue(int32_t index) const
{
    const TLiveLastValues::TMultiLowpass& last = LiveLastValues().MultiLowpass;
    return index == kOpacity ? last.Opacity : last.Levels.at(static_cast<size_t>(index));
}

double TMultiLowpassEngine::Level(int32_t level) const
{
    return MultiScaleLevelValue(Window(), level, kLevels);
}

bool TMultiLowpassEngine::RunOperation(TAImage& dest, const TAImage& source)
{
    // Filled through a local pointer, so if Allocate throws, pyramid_ stays null and the next run
    // tries again. Later runs reuse the pyramid without comparing its size with dest.
    if (!pyramid_) {
        auto pyramid = std::make_unique<TMultiScaleImage>();
        pyramid->Allocate(dest, kLevels);
        pyramid_ = std::move(pyramid);
    }
    // The filter takes the complement of the opacity: an edit showing 80 passes 20.
    MultiscaleLowpassFilter(dest, &source, pyramid_.get(), KernelPlane(), NumEditIntValue(Level(0)),
                            NumEditIntValue(Level(1)), NumEditIntValue(Level(2)),
                            100 - NumEditIntValue(EditValue(kOpacity)));
    return true;
}

void TMultiLowpassEngine::StoreLastUsed()
{
    TLiveLastValues::TMultiLowpass& last = LiveLastValues().MultiLowpass;
    // A level that is off is stored as 0, so the number left in its edit is not remembered.
    for (int32_t i = 0; i < kLevels; ++i)
        last.Levels[static_cast<size_t>(i)] = Level(i);
    last.Opacity = EditValue(kOpacity);
}

std::vector<double> TMultiLowpassEngine::HistoryValues() const
{
    return {Level(0), Level(1), Level(2), EditValue(kOpacity)};
}

void TMultiLowpassEngine::FreePreviewData()
{
    pyramid_.reset();
}

} // namespace ov
