/*
 * Turns a check box and its edit into the level value that counts, and runs the four-level
 * high-pass filter on such values. The run, StoreLastUsed and HistoryValues all read through
 * Level, so the picture, the remembered values and the history agree. The engine keeps no image
 * data of its own between runs.
 */
#include "dialogs/MultiScaleEngine.h"

#include "dialogs/LiveLastValues.h"
#include "imaging/UnsharpMask.h"
#include "vcl/EOrvetica.h"

namespace ov {

double MultiScaleLevelValue(ILiveFilterWindow& window, int32_t level, int32_t levelCount)
{
    // Checked before the window is asked, so an index without a box, such as 4 of 4 levels, never
    // reaches BoxChecked.
    if (level < 0 || level >= levelCount) throw EOrvetica("HValue");
    return window.BoxChecked(level) ? window.EditValue(level) : 0.0;
}

namespace {

constexpr TLiveVariations kMultiScaleHPVariations{.OkRefresh = TLiveVariations::RefreshWhenNotPreviewed};

constexpr TLiveParameter kMultiScaleHPLevel{.EditMin = 0.0,
                                            .EditMax = 100.0,
                                            .Increment = 0.2,
                                            .Precision = 3,
                                            .Scale = TTrackScale::Exp(0, 1000, 0.0, 100.0, 3.0),
                                            .Marks = 10,
                                            .TrackIncrement = 10,
                                            .Guard = TTrackGuard::Focus};

} // namespace

const std::array<TLiveParameter, TMultiScaleHPEngine::kLevels> TMultiScaleHPEngine::kParameters{
    {kMultiScaleHPLevel, kMultiScaleHPLevel, kMultiScaleHPLevel, kMultiScaleHPLevel}};

TMultiScaleHPEngine::TMultiScaleHPEngine(const ILiveDialog* owner, ILiveFilterWindow& window)
    : TLiveFilterFrame(TLiveDialog::MultiScaleHP, owner, window, kMultiScaleHPVariations, kParameters)
{
}

double TMultiScaleHPEngine::ShownValue(int32_t index) const
{
    return LiveLastValues().MultiScaleHP.at(static_cast<size_t>(index));
}

bool TMultiScaleHPEngine::RunOperation(TAImage& dest, const TAImage& source)
{
    // The levels go in as they are, without rounding to whole numbers as the low-pass dialog does.
    MultiscaleHighpassFilter(dest, &source, Level(0), Level(1), Level(2), Level(3));
    return true;
}

void TMultiScaleHPEngine::StoreLastUsed()
{
    // An edit at 12.5 whose box is off is stored as 0, and ShownValue gives that 0 next time.
    for (int32_t i = 0; i < kLevels; ++i)
        LiveLastValues().MultiScaleHP[static_cast<size_t>(i)] = Level(i);
}

std::vector<double> TMultiScaleHPEngine::HistoryValues() const
{
    return {Level(0), Level(1), Level(2), Level(3)};
}

} // namespace ov
