/*
 * Prepares the camera frames of a run: they can be binned in software, mirrored as the camera
 * options ask and given display levels that follow the wheel's stretch.
 */
#include "devicewindows/RunFrames.h"

#include "base/NumericHelpers.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"

namespace ov {

namespace {

constexpr double kRunStretchStep = 0.125;
constexpr double kRunStretchMin = -1.0;
constexpr double kRunStretchMax = 5.0;
// A frame without light is shown with these levels.
constexpr float kRunDarkFrameWhite = 3.0f;

} // namespace

double SteppedStretch(double stretch, int32_t notches)
{
    // Eight notches make 1.0; one notch up from 4.9 stops at 5.
    return ClampReal(stretch + kRunStretchStep * notches, kRunStretchMin, kRunStretchMax);
}

void SetStretchLevels(TAImage& frame, double stretch)
{
    frame.UpdateMinMax();
    frame.UpdateBackground();
    if (frame.Maximum <= 0.0f) {
        frame.SetLevels(0.0f, kRunDarkFrameWhite, 0);
        return;
    }
    const TDisplayLevels levels = frame.PercentileLevels(1);
    const double spread = static_cast<double>(levels.White) - levels.Black;
    // Black 100, white 300 and stretch 0.5 give 300 + 200 * 0.5 = 400; stretch -1 brings white
    // down to black.
    const double white = ClampReal(levels.White + spread * stretch, frame.Minimum, 2.0 * frame.Maximum);
    frame.SetLevels(levels.Black, static_cast<float>(white), 0);
}

void MirrorCameraFrame(TAImage& frame)
{
    const TCameraImageOptions& options = GlobalOptions.CameraImage;
    if (options.MirrorX()) frame.FlipHorizontal(true, true);
    if (options.MirrorY()) frame.FlipVertical(true, true);
}

std::unique_ptr<TAImage> SoftBinnedFrame(std::unique_ptr<TAImage> frame, int32_t factor)
{
    // Factor must not be 0. The division cuts the remainder: 101 pixels at factor 2 give 50.
    const int32_t width = frame->Width() / factor;
    const int32_t height = frame->Height() / factor;
    if (width < 1 || height < 1) return frame;
    auto binned = std::make_unique<TAImage>();
    binned->Resize(width, height, frame->IsColor());
    binned->BinInto(*frame, factor, false);
    return binned;
}

} // namespace ov
