#pragma once

#include "dialogs/CometCentre.h"
#include "dialogs/LiveFilterFrame.h"

#include <array>

namespace ov {

// The Larson-Sekanina dialog without its window: the image less copies of
// itself turned by +-Angle and pushed outwards by Delta R about the comet's
// centre. The first preview shows the result symmetric about zero. No mask,
// no Compare. History item 97: delta R, angle, X, Y; the black-border choice
// is an option, written by OK. Every parameter marks the dialog changed, so
// that OK never records values the shown image was not made with.
class TLarSekEngine : public TLiveFilterFrame
{
public:
    enum : int32_t
    {
        kDeltaR,
        kAngle,
        kX,
        kY
    };
    static constexpr int32_t kBlackBorderBox = 0;
    static constexpr int32_t kHelpTopic = 522;
    static const std::array<TLiveParameter, 4> kParameters;

    TLarSekEngine(const ILiveDialog* owner, ILiveFilterWindow& window);

    double ShownValue(int32_t index) const override;
    static bool ShownBlackBorder();
    // Before the edits are filled: the centre of Document's first point or
    // star, which the centre edits show.
    void DetectCentre(const TAstroDocument& document) { centre_.Detect(document); }

    // A centre edit changed (after EditChanged): the centre mark follows
    // while the dialog is shown.
    void CentreChanged(bool visible);
    // Clicking a label puts the detected coordinate back.
    double DetectedX() const { return centre_.DetectedX; }
    double DetectedY() const { return centre_.DetectedY; }
    std::string LabelX() const { return centre_.LarSekLabelX(EditValue(kX)); }
    std::string LabelY() const { return centre_.LarSekLabelY(); }
    bool LabelYVisible() const { return centre_.MovedY(EditValue(kY)); }

protected:
    bool RunOperation(TAImage& dest, const TAImage& source) override;
    void StoreLastUsed() override;
    uint8_t HistoryCode() const override { return 97; }
    std::vector<double> HistoryValues() const override;
    void Closing() override;

private:
    TCometCentre centre_;
    bool symmetricSet_ = false;
};

} // namespace ov
