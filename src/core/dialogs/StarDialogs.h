#pragma once

#include <array>
#include <vector>

namespace ov {

struct TLiveLaunch;

// What the compress and remove star dialogs share: the find-stars limits
// their launcher detected the stars with, recorded after the dialog's own
// values so that a replay finds the same stars again.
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

// The image window draws no star marks while an open compress (remove)
// dialog has "Mark stars" off; before the dialog has bound its document,
// the last-used "Mark stars" decides.
bool CompressStarsMarksHidden();
bool RemoveStarsMarksHidden();

} // namespace ov
