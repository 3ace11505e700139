#pragma once

#include "dialogs/LiveFilterFrame.h"

#include <array>
#include <vector>

namespace ov {

struct TLiveLaunch;

// The find-stars limits the launcher detected a star dialog's stars with,
// recorded after the dialog's own values so that a replay finds the same
// stars again.
struct TStarDetectionRecord
{
    // N, S/N min and max, PSNR min and max, ADU min and max, FWHM min and
    // max; N = 0 when the document's found stars were used as they were.
    std::array<double, 9> Fields{};

    static TStarDetectionRecord FromLaunch(const TLiveLaunch& launch);
    // The stars were detected for this dialog.
    bool Detected() const { return Fields[0] >= 1.0; }
    // Values followed by the record's nine fields when Detected.
    std::vector<double> Append(std::vector<double> values) const;
};

// What the compress and remove star dialogs share: they work on the
// document's found stars, preview as soon as they are bound and after every
// change (Realtime stays down, without a button), show Compare from the
// start, and have a "Mark stars" box that only shows or hides the star marks.
// A dialog whose launcher detected the stars records the detection and
// clears the stars at OK.
class TStarsLiveFrame : public TLiveFilterFrame
{
public:
    static constexpr int32_t kMarkBox = 0;

    TStarsLiveFrame(TLiveDialog kind, const ILiveDialog* owner, ILiveFilterWindow& window,
                    const TLiveVariations& variations, std::span<const TLiveParameter> parameters);
    ~TStarsLiveFrame() override;

    // The engine of that kind now made, null without one.
    static const TStarsLiveFrame* Current(TLiveDialog kind);

    // The launch's detection record, before Bind.
    void SetRecord(const TLiveLaunch& launch) { record_ = TStarDetectionRecord::FromLaunch(launch); }
    // Binds the document and previews at once.
    void Bind(TAstroDocument* document) override;
    bool Bound() const { return Document != nullptr && !Closed(); }
    bool MarkStars() const { return Window().BoxChecked(kMarkBox); }
    // "Mark stars" clicked: the marks are redrawn, nothing is computed.
    void MarkClicked() const;

protected:
    const TStarDetectionRecord& Record() const { return record_; }
    // OK: stars detected for the dialog go with it.
    void Accept() override;

private:
    TStarDetectionRecord record_;
};

// The image window draws no star marks while an open compress (remove)
// dialog has "Mark stars" off; before the dialog has bound its document,
// the last-used "Mark stars" decides.
bool CompressStarsMarksHidden();
bool RemoveStarsMarksHidden();

} // namespace ov
