#pragma once

#include "dialogs/LiveFilterFrame.h"

#include <array>

namespace ov {

// The multiscale dialogs show one parameter per level, each with a check box
// (box I belongs to level I); a level whose box is off counts as 0. Asking
// for a level the dialog does not have raises "HValue".
double MultiScaleLevelValue(ILiveFilterWindow& window, int32_t level, int32_t levelCount);

// The multiscale high-pass dialog without its window: four levels, history
// item 78 "Multiscale Highpass" with the four level values. The last-used
// values are the levels as they counted (0 for a level that was off); the
// boxes come back ticked.
class TMultiScaleHPEngine : public TLiveFilterFrame
{
public:
    static constexpr int32_t kLevels = 4;
    static const std::array<TLiveParameter, kLevels> kParameters;

    TMultiScaleHPEngine(const ILiveDialog* owner, ILiveFilterWindow& window);

    double ShownValue(int32_t index) const override;
    // Level 0 .. 3 as it counts.
    double Level(int32_t level) const { return MultiScaleLevelValue(Window(), level, kLevels); }

protected:
    bool RunOperation(TAImage& dest, const TAImage& source) override;
    void StoreLastUsed() override;
    uint8_t HistoryCode() const override { return 78; }
    std::vector<double> HistoryValues() const override;
};

} // namespace ov
