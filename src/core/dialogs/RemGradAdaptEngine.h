#pragma once

#include "dialogs/LiveFilterFrame.h"

#include <array>

namespace ov {

// The adaptive gradient removal dialog ("Remove gradient adaptive") without
// its window: the background is a large circular median of the image itself,
// as wide as the low pass asks, subtracted or divided out. The operation lets
// messages through and may be cancelled in the wait window; while it runs,
// Preview, OK, Compare, Cancel and Esc do nothing, and a close asked by the
// close box or the document waits for it. No Realtime: nothing previews by
// itself. History item 38 (divide) or 39 (subtract): the low pass, with the
// mask flag.
class TRemGradAdaptEngine : public TLiveFilterFrame
{
public:
    enum : int32_t
    {
        kLowPass
    };
    // The "Divide" radio button (else "Subtract").
    static constexpr int32_t kDivideBox = 0;
    static constexpr int32_t kHelpTopic = 534;
    static const std::array<TLiveParameter, 1> kParameters;

    TRemGradAdaptEngine(const ILiveDialog* owner, ILiveFilterWindow& window);

    double ShownValue(int32_t index) const override;
    static bool ShownDivide();

protected:
    bool RunOperation(TAImage& dest, const TAImage& source) override;
    void StoreLastUsed() override;
    uint8_t HistoryCode() const override;
    std::vector<double> HistoryValues() const override;
};

} // namespace ov
