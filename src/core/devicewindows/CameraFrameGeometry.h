#pragma once

#include "devices/TACamera.h"

#include <memory>

namespace ov {

class TAImage;
class TCameraImageOptions;

// The subframe the user chose on the shown image (percent of the frame, x
// and y from the shown image's left and bottom) in the sensor's own
// orientation, in the camera's units of 1/100000 of the full frame: the
// shown image is turned and mirrored by the camera image options, so the
// rectangle is turned and mirrored back. Binning is left at 0.
TCameraWindow SubframeToSensor(double x, double y, double width, double height,
                               const TCameraImageOptions& options);

// Turns a read-out frame into the frame the user sees, by the camera image
// options, in this order: demosaic (a mono frame, values rounded), border
// cut, quarter turn, software binning (sum, or mean rounded), mirror left to
// right, then top to bottom. Image is replaced where the size changes. False,
// Image freed, when some step cannot get its memory.
bool OrientCameraFrame(std::unique_ptr<TAImage>& image, TCameraImageOptions& options);

} // namespace ov
