#pragma once

#include "dialogs/LiveFilterFrame.h"

#include <array>

namespace ov {

// The local histogram equalization dialog without its window: radius in whole
// pixels, strength and opacity in percent, and the fast approximation. The
// exact variant is slow: it reports to the wait window and may be cancelled
// there, and cannot preview in real time (clearing the approximation lets
// Realtime up and disables it). The dialog is disabled while the operation
// runs. History item 107 "Local histogram equalization": radius, strength,
// opacity and the approximation as 1 or 0.
class TLocalHistoEngine : public TLiveFilterFrame
{
public:
    enum : int32_t
    {
        kRadius,
        kStrength,
        kOpacity
    };
    // The "Fast approximation" box.
    static constexpr int32_t kApproxBox = 0;
    // Above this many pixels a preview asked by Preview or OK shows the
    // hourglass.
    static constexpr int64_t kHourglassPixels = 10'000'000;
    static const std::array<TLiveParameter, 3> kParameters;

    TLocalHistoEngine(const ILiveDialog* owner, ILiveFilterWindow& window);

    double ShownValue(int32_t index) const override;
    static bool ShownApprox();
    // The box was clicked to On: Realtime is let up and unusable while the
    // box is clear; a change either way.
    void ApproxClicked(bool on);
    // Whether Realtime can be used.
    bool RealtimeEnabled() const { return Window().BoxChecked(kApproxBox); }

protected:
    bool EditPreviews(int32_t index) const override;
    bool WantsHourglass() const override;
    bool RunOperation(TAImage& dest, const TAImage& source) override;
    void StoreLastUsed() override;
    uint8_t HistoryCode() const override { return 107; }
    std::vector<double> HistoryValues() const override;
};

} // namespace ov
