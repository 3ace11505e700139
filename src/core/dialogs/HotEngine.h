#pragma once

#include "dialogs/LiveFilterFrame.h"

#include <array>

namespace ov {

// The hot pixel dialog ("Hot pixels") without its window: hot and cold
// pixels replaced from their neighbours, for single defects, groups of
// pixels or a raw Bayer matrix. History item 10, 11 or 12 by mode: the
// strength.
class THotEngine : public TLiveFilterFrame
{
public:
    enum : int32_t
    {
        kStrength
    };
    // The radio buttons, item 0 .. 2 for modes 1 .. 3.
    static constexpr int32_t kModeList = 0;
    static constexpr int32_t kHelpTopic = 530;
    static const std::array<TLiveParameter, 1> kParameters;

    THotEngine(const ILiveDialog* owner, ILiveFilterWindow& window);

    double ShownValue(int32_t) const override;
    // The last-used mode, 1 .. 3.
    static int32_t ShownMode();
    // A radio button was clicked; only one with the focus counts (setting
    // them from code does not).
    void ModeClicked(bool focused);

protected:
    bool RunOperation(TAImage& dest, const TAImage& source) override;
    void StoreLastUsed() override;
    uint8_t HistoryCode() const override;
    std::vector<double> HistoryValues() const override { return {EditValue(kStrength)}; }

private:
    int32_t Mode() const;
};

} // namespace ov
