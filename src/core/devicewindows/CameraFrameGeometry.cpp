/*
 * Converts between the sensor's orientation and that of the shown image, in both directions.
 * SubframeToSensor maps a rectangle back to the sensor before an exposure, and OrientCameraFrame
 * brings the read-out frame into the shown orientation. Both read the same rotation and mirror
 * options, so a change to one direction has to be matched in the other.
 */
#include "devicewindows/CameraFrameGeometry.h"

#include "base/image/TAImage.h"
#include "base/options/TCameraImageOptions.h"
#include "imaging/DemosaicSettings.h"

#include <exception>
#include <utility>

namespace ov {

namespace {

int32_t SensorUnits(double percent)
{
    // 100 percent becomes 100000 units; the cast drops any remainder.
    return static_cast<int32_t>(percent * 1000.0);
}

// A new image of that size and Source's colour and data kind, or null.
std::unique_ptr<TAImage> FrameLike(const TAImage& source, int32_t width, int32_t height)
{
    auto image = std::make_unique<TAImage>();
    image->SetSizeRaw(width, height, source.IsColor());
    // The size and colour are checked as well as the memory flag, so the caller never fills an
    // image of the wrong shape.
    if (image->OutOfMemory || !image->HasSize(width, height) || image->IsColor() != source.IsColor())
        return nullptr;
    image->FloatData = source.FloatData;
    return image;
}

bool OrientSteps(std::unique_ptr<TAImage>& image, TCameraImageOptions& options)
{
    // Comes before any step that moves or merges pixels, because the colour of a mosaic pixel
    // follows from its position.
    if (options.Demosaic && !image->IsColor()) {
        DemosaicSettings().DemosaicInPlace(*image);
        image->RoundValues();
    }
    // Row 0 is the bottom of the shown frame.
    if (options.HasBorderCut())
        TAImage::CropNew(image, options.CutLeft, options.CutDown, options.CutRight, options.CutUp);
    if (options.Rotate90) {
        std::unique_ptr<TAImage> turned = FrameLike(*image, image->Height(), image->Width());
        if (!turned) return false;
        turned->Rotate90Into(*image, true, true);
        image = std::move(turned);
    }
    const int32_t factor = options.BinningFactor();
    if (factor > 1) {
        std::unique_ptr<TAImage> binned =
            FrameLike(*image, image->Width() / factor, image->Height() / factor);
        if (!binned) return false;
        binned->BinInto(*image, factor, options.BinningAverage);
        if (options.BinningAverage) binned->RoundValues();
        image = std::move(binned);
    }
    if (options.MirrorX()) image->FlipHorizontal(true, true);
    if (options.MirrorY()) image->FlipVertical(true, true);
    return true;
}

} // namespace

TCameraWindow SubframeToSensor(double x, double y, double width, double height,
                               const TCameraImageOptions& options)
{
    if (options.Rotate90) {
        // The sides are swapped first because the flip below needs the new height. x 10, y 20,
        // width 30, height 40 become x 20, y 60, width 40, height 30.
        std::swap(width, height);
        std::swap(x, y);
        y = 100.0 - (height + y);
    }
    // The far edge becomes the near one: x 10 with width 30 gives 60.
    if (options.MirrorX()) x = 100.0 - (width + x);
    if (options.MirrorY()) y = 100.0 - (height + y);
    TCameraWindow window;
    window.X = SensorUnits(x);
    window.Y = SensorUnits(y);
    window.Width = SensorUnits(width);
    window.Height = SensorUnits(height);
    return window;
}

bool OrientCameraFrame(std::unique_ptr<TAImage>& image, TCameraImageOptions& options)
{
    if (!image) return false;
    bool done = false;
    try {
        done = OrientSteps(image, options);
    } catch (const std::exception&) {
        // Every step raises only when it cannot get its memory.
        done = false;
    }
    // Frees a frame that may be only partly converted, so the caller cannot show it by mistake.
    if (!done) image.reset();
    return done;
}

} // namespace ov
