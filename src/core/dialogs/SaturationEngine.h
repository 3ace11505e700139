#pragma once

#include "dialogs/ColourLiveEngine.h"

#include <array>
#include <cstdint>
#include <utility>

namespace ov {

// The "Hue and Saturation" dialog's last-used values for the rest of the run.
struct TSaturationLastValues
{
    double Saturation = 0.0;
    double Hue = 0.0;
    bool ProtectBackground = false;
};
TSaturationLastValues& SaturationLastValues();
void ResetSaturationLastValues();

// "Hue and Saturation" without its window: turns the hue (degrees) and
// scales the saturation (percent), optionally sparing the sky background
// below a range of brightness. The range starts from the main plane's
// sampled 10th and 60th percentiles (base low two thirds of the way to the
// 60th, base high one and a half spreads above it); the "Range" bar offsets
// both by position/100 spreads, and a typed edge becomes the new base.
// History item 93: H, S, and with protection the two edges and 1.
class TSaturationEngine : public TColourLiveEngine
{
public:
    enum : int32_t
    {
        kSaturation,
        kHue,
        kBackgroundMin,
        kBackgroundMax
    };
    // "Don't process sky background".
    static constexpr int32_t kProtectBox = 0;
    static const std::array<TLiveParameter, 4> kParameters;

    TSaturationEngine(const ILiveDialog* owner, ILiveFilterWindow& window, IColourLiveControls& controls);

    double ShownValue(int32_t index) const override;
    static bool ShownProtect() { return SaturationLastValues().ProtectBackground; }
    void Bind(TAstroDocument* document) override;

    double BaseLow() const { return baseLow_; }
    double BaseHigh() const { return baseHigh_; }
    double Spread() const { return spread_; }
    // The two edges the "Range" bar at Position stands for.
    std::pair<double, double> BackgroundRange(int32_t position) const;
    // An edge edit changed; typed by the user (focused) it becomes the base.
    void EdgeChanged(int32_t index, bool focused);
    // The "Range" bar was moved (its edges written); previews with protection.
    void RangeMoved();

protected:
    bool StartPreviews() const override;
    bool EditPreviews(int32_t index) const override;
    bool RunOperation(TAImage& dest, const TAImage& source) override;
    void StoreLastUsed() override;
    uint8_t HistoryCode() const override { return 93; }
    std::vector<double> HistoryValues() const override;

private:
    bool Protecting() const { return Window().BoxChecked(kProtectBox); }
    double Whole(double x) const;

    double baseLow_ = 0.0;
    double baseHigh_ = 0.0;
    double spread_ = 0.0;
};

} // namespace ov
