#pragma once

#include "dialogs/LiveFilterFrame.h"

#include <array>

namespace ov {

// The unsharp mask dialog without its window: sigma, coefficient (typed up to
// 50 while its track bar ends at 20) and adaptive, history item 54 "Unsharp
// mask". The sigma edit always moves its track bar.
class TUMaskEngine : public TLiveFilterFrame
{
public:
    enum : int32_t
    {
        kSigma,
        kCoefficient,
        kAdaptive
    };
    static const std::array<TLiveParameter, 3> kParameters;

    TUMaskEngine(const ILiveDialog* owner, ILiveFilterWindow& window);

    double ShownValue(int32_t index) const override;

protected:
    bool RunOperation(TAImage& dest, const TAImage& source) override;
    void StoreLastUsed() override;
    uint8_t HistoryCode() const override { return 54; }
    std::vector<double> HistoryValues() const override;
};

} // namespace ov
