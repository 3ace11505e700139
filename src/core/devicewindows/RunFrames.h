#pragma once

#include <cstdint>
#include <memory>

namespace ov {

class TAImage;

// The frames the autofocus and centring runs take and show.

// The display stretch of the mouse wheel: 0.125 a notch within -1..5.
double SteppedStretch(double stretch, int32_t notches);

// Display levels of a run's frame: the automatic percentile levels, the
// white point raised by Stretch times their spread within the frame's
// minimum and twice its maximum; a frame without light gets 0..3. Updates
// the frame's minimum, maximum and background first.
void SetStretchLevels(TAImage& frame, double stretch);

// Mirrored as the camera images are (TCameraImageOptions MirrorX, MirrorY).
void MirrorCameraFrame(TAImage& frame);

// Frame binned Factor x Factor (a sum) into a new image; as it is when too
// small for that.
std::unique_ptr<TAImage> SoftBinnedFrame(std::unique_ptr<TAImage> frame, int32_t factor);

} // namespace ov
