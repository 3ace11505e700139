#pragma once

#include "dialogs/LiveFilterFrame.h"

#include <array>

namespace ov {

// The Gaussian blur dialog without its window: sigma and opacity, the blur
// from the undo image mixed with it by 1 - opacity / 100, history item 18
// "Gauss" with sigma and the opacity percent.
class TGaussEngine : public TLiveFilterFrame
{
public:
    enum : int32_t
    {
        kSigma,
        kOpacity
    };
    static const std::array<TLiveParameter, 2> kParameters;

    TGaussEngine(const ILiveDialog* owner, ILiveFilterWindow& window);

    double ShownValue(int32_t index) const override;

protected:
    bool RunOperation(TAImage& dest, const TAImage& source) override;
    void StoreLastUsed() override;
    uint8_t HistoryCode() const override { return 18; }
    std::vector<double> HistoryValues() const override;
};

} // namespace ov
