#pragma once

#include "base/image/TBWImage.h"
#include "dialogs/LiveFilterFrame.h"
#include "dialogs/StarDialogs.h"

#include <array>

namespace ov {

// The star compression dialog ("Compress stars") without its window: the
// document's found stars shrunk, optionally only across their elongation.
// It previews as soon as it is bound and after every change (its Realtime
// stays down, without a button); Compare is there from the start. "Mark
// stars" only shows or hides the star marks; off at OK, the stars are
// cleared. History item 100: strength, adaptive, elongation flag, angle
// (both 0 without "Correct elongation"), then the detection record's nine
// fields when the launcher detected the stars (which OK then clears).
class TCompressEngine : public TLiveFilterFrame
{
public:
    enum : int32_t
    {
        kStrength,
        kAngle
    };
    static constexpr int32_t kMarkBox = 0;
    static constexpr int32_t kElongationBox = 1;
    static constexpr int32_t kAdaptiveBox = 2;
    static constexpr int32_t kHelpTopic = 536;
    static const std::array<TLiveParameter, 2> kParameters;

    TCompressEngine(const ILiveDialog* owner, ILiveFilterWindow& window);
    ~TCompressEngine() override;

    // The dialog now open, null without one.
    static const TCompressEngine* Current();

    double ShownValue(int32_t index) const override;
    static bool ShownBox(int32_t box);
    // The launch's detection record, before Bind.
    void SetRecord(const TLiveLaunch& launch) { record_ = TStarDetectionRecord::FromLaunch(launch); }
    // Binds the document and previews at once.
    void Bind(TAstroDocument* document) override;
    bool Bound() const { return Document != nullptr && !Closed(); }
    bool MarkStars() const { return Window().BoxChecked(kMarkBox); }
    // "Mark stars" clicked: the marks are redrawn, nothing is computed.
    void MarkClicked() const;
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

    TStarDetectionRecord record_;
    TBWImage work_;
};

} // namespace ov
