#pragma once

#include "dialogs/ColourLiveEngine.h"

#include <array>
#include <cstdint>

namespace ov {

// The "Attenuate one color" dialog's last-used values for the rest of the
// run: strengths and levels in percent, the colour as its list index.
struct TCorrectChannelLastValues
{
    double Coarse = 0.0;
    double Fine = 0.0;
    double Background = 0.0;
    double Range = 10.0;
    int32_t ColourIndex = 0;
};
TCorrectChannelLastValues& CorrectChannelLastValues();
void ResetCorrectChannelLastValues();

// "Attenuate one color" without its window. Its bars stand for tenths of the
// edits' percentages. "Show processed area" previews the area the filter
// changes; OK turns it off and previews once more so that the processed image
// remains. The history item 77 (coarse, fine, background, range, colour
// index + 1) is appended as the accepted dialog closes, only after a preview.
class TCorrectChannelEngine : public TColourLiveEngine
{
public:
    enum : int32_t
    {
        kCoarse,
        kFine,
        kBackground,
        kRange
    };
    // "Show processed area"; the colour list.
    static constexpr int32_t kShowBox = 0;
    static constexpr int32_t kColourList = 0;
    static const std::array<TLiveParameter, 4> kParameters;

    TCorrectChannelEngine(const ILiveDialog* owner, ILiveFilterWindow& window, IColourLiveControls& controls);

    double ShownValue(int32_t index) const override;
    static int32_t ShownColourIndex() { return CorrectChannelLastValues().ColourIndex; }

protected:
    bool StartPreviews() const override { return EditValue(kCoarse) != 0.0; }
    void BeforeOk() override;
    bool HistoryAtClose() const override { return true; }
    bool RunOperation(TAImage& dest, const TAImage& source) override;
    void StoreLastUsed() override;
    uint8_t HistoryCode() const override { return 77; }
    std::vector<double> HistoryValues() const override;
};

} // namespace ov
