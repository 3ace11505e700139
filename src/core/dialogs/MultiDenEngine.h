#pragma once

#include "dialogs/LiveFilterFrame.h"

#include <array>
#include <memory>

namespace ov {

class TMultiScaleImage;

// The multiscale denoise dialog without its window: three sigmas on
// quadratic bars (box I belongs to level I; off counts 0) and opacity,
// history item 80 "Multiscale Denoise" with the three sigmas and the
// opacity. Its image pyramid is built at the first preview and kept until
// the dialog goes. The range is recomputed by OK alone, which always
// refreshes. Large images show the hourglass while no bar has the focus.
class TMultiDenoiseEngine : public TLiveFilterFrame
{
public:
    static constexpr int32_t kLevels = 3;
    static constexpr int32_t kOpacity = kLevels;
    // Above this many samples (pixels, three per pixel in colour) the
    // hourglass shows.
    static constexpr int64_t kHourglassSamples = 6'000'000;
    static const std::array<TLiveParameter, kLevels + 1> kParameters;

    TMultiDenoiseEngine(const ILiveDialog* owner, ILiveFilterWindow& window);
    ~TMultiDenoiseEngine() override;

    double ShownValue(int32_t index) const override;
    // Level 0 .. 2 as it counts; another level raises "SValue".
    double Level(int32_t level) const;
    // Null before the first preview and after FormDestroy.
    const TMultiScaleImage* Pyramid() const { return pyramid_.get(); }

protected:
    bool WantsHourglass() const override;
    bool RunOperation(TAImage& dest, const TAImage& source) override;
    void StoreLastUsed() override;
    uint8_t HistoryCode() const override { return 80; }
    std::vector<double> HistoryValues() const override;
    void FreePreviewData() override;

private:
    std::unique_ptr<TMultiScaleImage> pyramid_;
};

} // namespace ov
