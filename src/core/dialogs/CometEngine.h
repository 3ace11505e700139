#pragma once

#include "dialogs/CometCentre.h"
#include "dialogs/LiveFilterFrame.h"

#include <array>

namespace ov {

// The comet model dialog ("Model") without its window: a radial model of
// the coma about the comet's centre divided out or subtracted. "Adjust
// visualization" widens the automatic display range towards the result's
// maximum. No mask. History item 98: radius, type + 1, exponent, fade (1 or
// 0), X, Y. Every parameter marks the dialog changed, so that OK never
// records values the shown image was not made with.
class TCometEngine : public TLiveFilterFrame
{
public:
    enum : int32_t
    {
        kRadius,
        kExponent,
        kX,
        kY
    };
    static constexpr int32_t kFadeBox = 0;
    static constexpr int32_t kVisualizeBox = 1;
    // The model type's radio buttons, 0 .. 5.
    static constexpr int32_t kTypeList = 0;
    static constexpr int32_t kTypePowerLaw = 1;
    static constexpr int32_t kHelpTopic = 541;
    static const std::array<TLiveParameter, 4> kParameters;

    TCometEngine(const ILiveDialog* owner, ILiveFilterWindow& window);

    double ShownValue(int32_t index) const override;
    static bool ShownFade();
    static bool ShownVisualize();
    static int32_t ShownType();
    void DetectCentre(const TAstroDocument& document) { centre_.Detect(document); }

    // The radius edit steps by 1 below 500, else by 5; it shows 3
    // significant digits below 1000, else 4.
    static double RadiusIncrement(double radius) { return radius < 500.0 ? 1.0 : 5.0; }
    static int32_t RadiusPrecision(double radius) { return radius < 1000.0 ? 3 : 4; }
    // The share of the automatic white level kept by "Adjust visualization".
    static double VisualizeShare(int32_t type);

    void CentreChanged(bool visible);
    double DetectedX() const { return centre_.DetectedX; }
    double DetectedY() const { return centre_.DetectedY; }
    std::string LabelX() const { return centre_.ModelLabelX(); }
    std::string LabelY() const { return centre_.ModelLabelY(); }
    bool LabelXVisible() const { return centre_.MovedX(EditValue(kX)); }
    bool LabelYVisible() const { return centre_.MovedY(EditValue(kY)); }

protected:
    bool RunOperation(TAImage& dest, const TAImage& source) override;
    void StoreLastUsed() override;
    uint8_t HistoryCode() const override { return 98; }
    std::vector<double> HistoryValues() const override;
    void Closing() override;

private:
    int32_t Type() const;
    TCometCentre centre_;
};

} // namespace ov
