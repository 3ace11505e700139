#pragma once

#include "dialogs/StarDialogs.h"

#include <array>

namespace ov {

// The star removal dialog ("Remove stars") without its window: the
// document's found stars painted over with their local sky, constant or a
// gradient. "Mark stars" never clears the stars.
// History item 76: size, adaptive, sky mode (1 constant, 2 gradient), then
// the detection record's nine fields when the launcher detected the stars
// (which OK then clears).
class TRemoveStarsEngine : public TStarsLiveFrame
{
public:
    enum : int32_t
    {
        kSize
    };
    static constexpr int32_t kAdaptiveBox = 1;
    static constexpr int32_t kGradientBox = 2;
    static constexpr int32_t kHelpTopic = 536;
    static const std::array<TLiveParameter, 1> kParameters;

    TRemoveStarsEngine(const ILiveDialog* owner, ILiveFilterWindow& window);

    double ShownValue(int32_t) const override;
    static bool ShownBox(int32_t box);
    // Typing a size while "Adaptive" is ticked turns "Adaptive" off.
    bool SizeTypingClearsAdaptive() const { return Window().BoxChecked(kAdaptiveBox); }

protected:
    bool RunOperation(TAImage& dest, const TAImage& source) override;
    void StoreLastUsed() override;
    uint8_t HistoryCode() const override { return 76; }
    std::vector<double> HistoryValues() const override;

private:
    bool previewedOnce_ = false;
};

} // namespace ov
