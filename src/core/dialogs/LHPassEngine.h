#pragma once

#include "dialogs/LiveFilterFrame.h"

#include <array>

namespace ov {

// The low-pass and high-pass dialog without its window, one dialog in two
// modes fixed for its life: strength, an adaptive value that counts only
// while its box is ticked, and opacity. Each mode keeps its own last-used
// values. History items 25 "Low pass" and 24 "High pass" record the strength,
// the adaptive value as passed to the operation and the opacity. The range is
// recomputed by OK alone, which always refreshes.
class TLowPassEngine : public TLiveFilterFrame
{
public:
    enum : int32_t
    {
        kStrength,
        kAdaptive,
        kOpacity
    };
    // The check box that switches the adaptive value on.
    static constexpr int32_t kAdaptiveBox = 0;
    static const std::array<TLiveParameter, 3> kParameters;

    TLowPassEngine(const ILiveDialog* owner, ILiveFilterWindow& window);

    // Before the values are shown: false low pass, true high pass.
    void SetMode(bool highPass) { highPass_ = highPass; }
    bool HighPass() const { return highPass_; }

    double ShownValue(int32_t index) const override;
    bool ShownAdaptiveOn() const;
    // 0 while the box is off, else the adaptive edit's whole value but at
    // least 1.
    int32_t PassedAdaptive() const;

protected:
    bool RunOperation(TAImage& dest, const TAImage& source) override;
    void StoreLastUsed() override;
    uint8_t HistoryCode() const override { return highPass_ ? 24 : 25; }
    std::vector<double> HistoryValues() const override;

private:
    bool highPass_ = false;
};

} // namespace ov
