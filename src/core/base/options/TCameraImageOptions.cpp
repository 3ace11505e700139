/*
 * Derives mirroring, border cutting and the binning factor from the stored camera image settings.
 */
#include "base/options/TCameraImageOptions.h"

namespace ov {

OV_DEFINE_OPTIONS_FIELDS(TCameraImageOptions, OV_CAMERA_IMAGE_OPTIONS_FIELDS)

bool TCameraImageOptions::MirrorX() const
{
    // Flip and half turn cancel out: with both set, the result is false.
    return FlipHor != Rotate180;
}

bool TCameraImageOptions::MirrorY() const
{
    return FlipVer != Rotate180;
}

bool TCameraImageOptions::HasBorderCut() const
{
    // The first operand makes the whole sum 64-bit, so four large cuts cannot overflow.
    return CutBorders && int64_t{CutLeft} + CutRight + CutDown + CutUp > 0;
}

int32_t TCameraImageOptions::BinningFactor()
{
    // With both old flags set, the index becomes 1, then 2, and the factor is 3.
    if (!BinningSet) {
        BinningSet = true;
        if (Binning2x2) BinningIndex = 1;
        if (Binning3x3) BinningIndex = 2;
    }
    return BinningIndex + 1;
}

} // namespace ov
