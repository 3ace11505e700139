#pragma once

#include "dialogs/LiveFilterFrame.h"

#include <array>
#include <memory>

namespace ov {

class TMultiScaleImage;

// The multiscale low-pass dialog without its window: three whole levels
// (box I belongs to level I; off counts 0) and opacity, history item 79
// "Multiscale Lowpass" with the three levels and the opacity. Its image
// pyramid is built at the first preview and kept until the dialog goes. The
// range is recomputed by OK alone, which always refreshes.
class TMultiLowpassEngine : public TLiveFilterFrame
{
public:
    static constexpr int32_t kLevels = 3;
    static constexpr int32_t kOpacity = kLevels;
    static const std::array<TLiveParameter, kLevels + 1> kParameters;

    TMultiLowpassEngine(const ILiveDialog* owner, ILiveFilterWindow& window);
    ~TMultiLowpassEngine() override;

    double ShownValue(int32_t index) const override;
    double Level(int32_t level) const;
    // Null before the first preview and after FormDestroy.
    const TMultiScaleImage* Pyramid() const { return pyramid_.get(); }

protected:
    bool RunOperation(TAImage& dest, const TAImage& source) override;
    void StoreLastUsed() override;
    uint8_t HistoryCode() const override { return 79; }
    std::vector<double> HistoryValues() const override;
    void FreePreviewData() override;

private:
    std::unique_ptr<TMultiScaleImage> pyramid_;
};

} // namespace ov
