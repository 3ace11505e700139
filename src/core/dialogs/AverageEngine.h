#pragma once

#include "dialogs/TwoImageEngine.h"

#include <array>

namespace ov {

// The weighted-average dialog without its window: the first document's
// image becomes its undo image x w + the second image x (1 - w) over their
// overlap, w the first image's percent / 100. There is no Preview: the
// result follows every change. History item 68 "Average" with the second
// file name and the first image's percent.
class TAverageEngine : public TTwoImageEngine
{
public:
    // The first image's percent (EdSorg) and the second's (EdSel, shown by
    // the track bar TbAvg too).
    enum : int32_t
    {
        kFirst,
        kSecond
    };
    static const std::array<TLiveParameter, 2> kParameters;

    TAverageEngine(const ILiveDialog* owner, ILiveFilterWindow& window);

    double ShownValue(int32_t index) const override;
    // The track bar's position when the dialog opens.
    static int32_t ShownTrackPosition();
    // Computes the result (at show and after each change).
    void Compute() { ButPreviewClick(); }

protected:
    bool RunOperation(TAImage& dest, const TAImage& source) override;
    void StoreLastUsed() override;
    uint8_t HistoryCode() const override { return 68; }
    std::vector<double> HistoryValues() const override;
};

} // namespace ov
