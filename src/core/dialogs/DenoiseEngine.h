#pragma once

#include "dialogs/LiveFilterFrame.h"

#include <array>

namespace ov {

// The denoise dialog without its window: sigma on a quadratic bar, opacity in
// whole percent and the kernel chosen in a list ("1 X" .. "3 X"). Its
// operation is slow on large images: the dialog is disabled while it runs
// and, unless Realtime previews a change, it reports to the wait window and
// may be cancelled there. History item 53 "Denoise": sigma, opacity and the
// kernel 1 .. 3.
class TDenoiseEngine : public TLiveFilterFrame
{
public:
    enum : int32_t
    {
        kSigma,
        kOpacity
    };
    // The kernel list.
    static constexpr int32_t kKernelList = 0;
    static const std::array<TLiveParameter, 2> kParameters;

    TDenoiseEngine(const ILiveDialog* owner, ILiveFilterWindow& window);

    double ShownValue(int32_t index) const override;
    static int32_t ShownKernelIndex();
    // The kernel 1 .. 3 of the list's item.
    int32_t Kernel() const;
    // Whether the preview reports and may be cancelled: when OK runs it,
    // Realtime is up or OK has the focus. A change previewed under Realtime
    // always completes.
    bool Reports() const;

protected:
    bool RunOperation(TAImage& dest, const TAImage& source) override;
    void StoreLastUsed() override;
    uint8_t HistoryCode() const override { return 53; }
    std::vector<double> HistoryValues() const override;
};

} // namespace ov
