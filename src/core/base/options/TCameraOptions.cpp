/*
 * Turns stored camera settings into the values callers use: the delay in seconds and the driver
 * indexes of the running build.
 */
#include "base/options/TCameraOptions.h"

#include "platform/Processor.h"

namespace ov {

OV_DEFINE_OPTIONS_FIELDS(TCameraOptions, OV_CAMERA_OPTIONS_FIELDS)

double TCameraOptions::ExposureDelay() const
{
    // Dividing by 1000.0 keeps the fraction: 100 gives 0.1, where integer division would give 0.
    return ExposureDelayMS / 1000.0;
}

int32_t TCameraOptions::MainDriver() const
{
    return platform::Is64BitBuild() ? DriverCCD64 : DriverCCD;
}

int32_t TCameraOptions::GuideDriver() const
{
    return platform::Is64BitBuild() ? DriverGUD64 : DriverGUD;
}

void TCameraOptions::SetMainDriver(int32_t index)
{
    (platform::Is64BitBuild() ? DriverCCD64 : DriverCCD) = index;
}

void TCameraOptions::SetGuideDriver(int32_t index)
{
    (platform::Is64BitBuild() ? DriverGUD64 : DriverGUD) = index;
}

} // namespace ov
