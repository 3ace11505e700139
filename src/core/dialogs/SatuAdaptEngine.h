#pragma once

#include "dialogs/ColourLiveEngine.h"

#include <array>
#include <cstdint>

namespace ov {

// The "Saturation" dialog's last-used values (percent) for the rest of the run.
struct TSatuAdaptLastValues
{
    double Saturation = 0.0;
    double Highlights = 80.0;
    double Background = 80.0;
};
TSatuAdaptLastValues& SatuAdaptLastValues();
void ResetSatuAdaptLastValues();

// "Saturation" without its window: raises the saturation adaptively by
// brightness, sparing highlights and background by their percentages. While
// the saturation is 0 nothing else previews. History item 92: saturation,
// highlights, background.
class TSatuAdaptEngine : public TColourLiveEngine
{
public:
    enum : int32_t
    {
        kSaturation,
        kHighlights,
        kBackground
    };
    static const std::array<TLiveParameter, 3> kParameters;

    TSatuAdaptEngine(const ILiveDialog* owner, ILiveFilterWindow& window, IColourLiveControls& controls);

    double ShownValue(int32_t index) const override;
    // Highlights and background count (their controls in the window colour).
    bool Saturating() const { return EditValue(kSaturation) > 0.0; }

protected:
    bool StartPreviews() const override { return EditValue(kSaturation) != 0.0; }
    bool EditPreviews(int32_t index) const override { return index == kSaturation || Saturating(); }
    bool RunOperation(TAImage& dest, const TAImage& source) override;
    void StoreLastUsed() override;
    uint8_t HistoryCode() const override { return 92; }
    std::vector<double> HistoryValues() const override;
};

} // namespace ov
