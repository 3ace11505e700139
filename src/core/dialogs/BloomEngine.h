#pragma once

#include "base/stars/TStarList.h"
#include "dialogs/LiveFilterFrame.h"

#include <array>

namespace ov {

// The deblooming dialog ("Deblooming") without its window: the trails of
// saturated stars removed star by star ("Full correction", along columns or
// rows) or everywhere at once ("Attenuate"). Previews only on demand; every
// option marks the dialog changed, so that OK never records values the shown
// image was not made with. Full correction needs stars: without any, the
// preview fails with a message and OK keeps the dialog open. History: event
// 14 with the star count, direction and saturation (full correction), or
// item 14 with the saturation (-1: automatic).
class TBloomEngine : public TLiveFilterFrame
{
public:
    enum : int32_t
    {
        kSaturation
    };
    // "Full correction" (else "Attenuate"), "Vertical" (else "Horizontal"),
    // "Automatic".
    static constexpr int32_t kFullBox = 0;
    static constexpr int32_t kVerticalBox = 1;
    static constexpr int32_t kAutoBox = 2;
    static constexpr int32_t kHelpTopic = 509;
    static const std::array<TLiveParameter, 1> kParameters;

    TBloomEngine(const ILiveDialog* owner, ILiveFilterWindow& window);

    double ShownValue(int32_t) const override;
    static bool ShownBox(int32_t box);

    // The saturation edit's spin: steps of 1 up to 100, 10 above, 100 above
    // 1000, 1000 above 10000 (chosen from Value), the result snapped to a
    // multiple of the step.
    static double SaturationStep(double value, bool up);
    // -1 with "Automatic", else the edit's value.
    double Saturation() const;
    // The stars a full correction works on: the selected points (or the found
    // stars without any), then the found stars not already listed.
    void StarsToRepair(TStarList& list) const;
    // OK; while a preview is due and a full correction has no star to work
    // on, the message only: the dialog stays open.
    void OkClick();

protected:
    bool RunOperation(TAImage& dest, const TAImage& source) override;
    void StoreLastUsed() override;
    uint8_t HistoryCode() const override { return 14; }
    std::vector<double> HistoryValues() const override { return {Saturation()}; }
    void AddHistoryItem(THistoryList& history, bool masked) const override;

private:
    bool FullCorrection() const { return Window().BoxChecked(kFullBox); }
    // The message of a full correction without stars; false then.
    bool HasStarsOrSays() const;

    int32_t starCount_ = 0;
};

} // namespace ov
