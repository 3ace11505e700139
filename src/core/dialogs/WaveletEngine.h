#pragma once

#include "dialogs/LiveFilterFrame.h"

#include <array>

namespace ov {

// The wavelet dialog without its window: a noise threshold and a gain for
// each of the four à-trous levels and the opacity, all in percent. OK records
// history event 29 "Wavelet" whose text holds the nine percentages (the
// thresholds, the gains, the opacity).
class TWaveletEngine : public TLiveFilterFrame
{
public:
    static constexpr int32_t kLevels = 4;
    // Parameter of level Level's threshold and gain (level 0 .. 3).
    static constexpr int32_t Noise(int32_t level) { return level; }
    static constexpr int32_t Gain(int32_t level) { return kLevels + level; }
    static constexpr int32_t kOpacity = 2 * kLevels;
    static const std::array<TLiveParameter, 2 * kLevels + 1> kParameters;

    TWaveletEngine(const ILiveDialog* owner, ILiveFilterWindow& window);

    double ShownValue(int32_t index) const override;

protected:
    bool RunOperation(TAImage& dest, const TAImage& source) override;
    void StoreLastUsed() override;
    uint8_t HistoryCode() const override { return 29; }
    std::vector<double> HistoryValues() const override;
    void AddHistoryItem(THistoryList& history, bool masked) const override;
};

} // namespace ov
