#pragma once

#include "base/image/TBWImage.h"
#include "dialogs/StarDialogs.h"

#include <array>

namespace ov {

// The star compression dialog ("Compress stars") without its window: the
// document's found stars shrunk, optionally only across their elongation.
// "Mark stars" off at OK clears the stars. History item 100: strength, adaptive, elongation flag, angle
// (both 0 without "Correct elongation"), then the detection record's nine
// fields when the launcher detected the stars (which OK then clears).
class TCompressEngine : public TStarsLiveFrame
{
public:
    enum : int32_t
    {
        kStrength,
        kAngle
    };
    static constexpr int32_t kElongationBox = 1;
    static constexpr int32_t kAdaptiveBox = 2;
    static constexpr int32_t kHelpTopic = 536;
    static const std::array<TLiveParameter, 2> kParameters;

    TCompressEngine(const ILiveDialog* owner, ILiveFilterWindow& window);

    double ShownValue(int32_t index) const override;
    static bool ShownBox(int32_t box);
    // "Calculate": the stars' mean elongation angle, 0 .. 180 degrees, for
    // the angle edit.
    double CalculateAngle() const;
    // The work plane handed to the operation (16 x 16 while idle).
    const TBWImage& WorkPlane() const { return work_; }

protected:
    bool EditPreviews(int32_t index) const override;
    bool RunOperation(TAImage& dest, const TAImage& source) override;
    void StoreLastUsed() override;
    uint8_t HistoryCode() const override { return 100; }
    std::vector<double> HistoryValues() const override;
    void Accept() override;
    void Closing() override;

private:
    bool Elongation() const { return Window().BoxChecked(kElongationBox); }

    TBWImage work_;
};

} // namespace ov
