/*
 * Connects the nine wavelet settings to the filter, the last-used values and the history. One
 * index order runs through all of it: thresholds at 0 to 3, gains at 4 to 7, opacity at 8. The
 * edits start from ShownValue, RunOperation filters with what they hold, and StoreLastUsed writes
 * them back to the place ShownValue reads.
 */
#include "dialogs/WaveletEngine.h"

#include "base/history/THistoryList.h"
#include "dialogs/LiveLastValues.h"
#include "imaging/WaveletFilter.h"
#include "vcl/Format.h"

#include <string>

namespace ov {

namespace {

constexpr TLiveVariations kWaveletVariations{.OkRefresh = TLiveVariations::RefreshWhenNotPreviewed};

// A level's threshold or gain in percent; the filter squares and cubes them,
// so whole percents are steps fine enough for the track bar.
constexpr TLiveParameter kWaveletPercent{.EditMin = 0.0,
                                         .EditMax = 100.0,
                                         .Increment = 1.0,
                                         .Precision = 4,
                                         .Scale = TTrackScale::Times(0, 1000, 10),
                                         .Marks = 10,
                                         .TrackIncrement = 10};

} // namespace

// The position in this table is the parameter index, so the eight percent entries must fill 0 to 7
// and the opacity must come last to match Noise, Gain and kOpacity.
const std::array<TLiveParameter, 2 * TWaveletEngine::kLevels + 1> TWaveletEngine::kParameters{
    {kWaveletPercent, kWaveletPercent, kWaveletPercent, kWaveletPercent, kWaveletPercent, kWaveletPercent,
     kWaveletPercent, kWaveletPercent, kOpacityPercent}};

TWaveletEngine::TWaveletEngine(const ILiveDialog* owner, ILiveFilterWindow& window)
    : TLiveFilterFrame(TLiveDialog::Wavelet, owner, window, kWaveletVariations, kParameters)
{
}

double TWaveletEngine::ShownValue(int32_t index) const
{
    const TLiveLastValues::TWavelet& last = LiveLastValues().Wavelet;
    // The opacity has to be picked out first, since index 8 would otherwise ask for gain 4, one
    // past the last level. Index 6 gives the gain of level 2.
    if (index == kOpacity) return last.Opacity;
    return index < kLevels ? last.Noise.at(static_cast<size_t>(index))
                           : last.Gain.at(static_cast<size_t>(index - kLevels));
}

bool TWaveletEngine::RunOperation(TAImage& dest, const TAImage& source)
{
    // The filter takes the four thresholds, then the four gains, then the opacity. All are plain
    // numbers, so a swapped pair would still compile and only show in the image.
    WaveletFilter(dest, source, EditValue(Noise(0)), EditValue(Noise(1)), EditValue(Noise(2)),
                  EditValue(Noise(3)), EditValue(Gain(0)), EditValue(Gain(1)), EditValue(Gain(2)),
                  EditValue(Gain(3)), EditValue(kOpacity));
    return true;
}

void TWaveletEngine::StoreLastUsed()
{
    TLiveLastValues::TWavelet& last = LiveLastValues().Wavelet;
    // Thresholds and gains go back by level, not by parameter index, mirroring how ShownValue
    // splits the index.
    for (int32_t level = 0; level < kLevels; ++level) {
        last.Noise[static_cast<size_t>(level)] = EditValue(Noise(level));
        last.Gain[static_cast<size_t>(level)] = EditValue(Gain(level));
    }
    last.Opacity = EditValue(kOpacity);
}

std::vector<double> TWaveletEngine::HistoryValues() const
{
    std::vector<double> values;
    // The loop includes kOpacity, the highest index, and so yields nine values in parameter order;
    // AddHistoryItem relies on that order for its groups.
    for (int32_t index = 0; index <= kOpacity; ++index)
        values.push_back(EditValue(index));
    return values;
}

void TWaveletEngine::AddHistoryItem(THistoryList& history, bool masked) const
{
    // An event entry has no numbers of its own: the text carries them, the
    // thresholds, the gains and the opacity as three groups.
    std::string text;
    const std::vector<double> values = HistoryValues();
    for (size_t i = 0; i < values.size(); ++i) {
        // Two spaces follow each value but the last, and two more precede indices 4 and 8, so four
        // spaces part the groups: "1  2  3  4    5  6  7  8    100".
        if (i == static_cast<size_t>(kLevels) || i == static_cast<size_t>(kOpacity)) text += "  ";
        text += vcl::FloatToStr(values[i]);
        if (i + 1 < values.size()) text += "  ";
    }
    history.AddEvent(HistoryCode(), masked, text);
}

} // namespace ov
