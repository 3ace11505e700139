/*
 * Supplies the behaviour a mount driver inherits for operations its protocol lacks, and helpers
 * for the drivers to share. By default coordinate reads zero their outputs and return false,
 * commands do nothing, and states that cannot be told are -1. The serial helpers have an order:
 * OpenSerial must succeed before ResetRelayBox writes to the port.
 */
#include "devices/TTelescope.h"

#include "base/TimeUTC.h"
#include "platform/Clock.h"
#include "vcl/MessageBoxes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ov {

void TTelescope::SetGuideRate(int32_t) {}

bool TTelescope::Can(uint8_t)
{
    return false;
}

bool TTelescope::ReadRaDec(double& ra, double& dec)
{
    ra = 0.0;
    dec = 0.0;
    return false;
}

bool TTelescope::ReadAltAz(double& az, double& alt)
{
    az = 0.0;
    alt = 0.0;
    return false;
}

bool TTelescope::Goto(double, double)
{
    return false;
}

bool TTelescope::GotoAltAz(double, double)
{
    return false;
}

bool TTelescope::IsSlewing()
{
    return false;
}

void TTelescope::SyncToTarget() {}

bool TTelescope::Sync(double, double)
{
    return false;
}

void TTelescope::AbortSlew() {}

void TTelescope::FocuserMotion(int32_t) {}

bool TTelescope::AOCenter(bool)
{
    return true;
}

bool TTelescope::AOPosition(double& x, double& y)
{
    x = 0.0;
    y = 0.0;
    return false;
}

void TTelescope::AOSetPosition(double, double) {}

void TTelescope::CommandSend(const std::string&) {}

std::string TTelescope::CommandReply()
{
    return {};
}

// True here only means that nothing failed: no command is sent, and AtPark still answers -1.
bool TTelescope::Park()
{
    return true;
}

bool TTelescope::Unpark()
{
    return true;
}

int32_t TTelescope::AtPark()
{
    return -1;
}

bool TTelescope::FindHome()
{
    return true;
}

bool TTelescope::AtHome()
{
    return false;
}

void TTelescope::TrackingOff() {}

void TTelescope::TrackingOn() {}

int32_t TTelescope::ReadTracking()
{
    return -1;
}

void TTelescope::SetupDialog() {}

int32_t TTelescope::ReadSideOfPier()
{
    return -1;
}

bool TTelescope::SetSideOfPier(int32_t)
{
    return false;
}

double TTelescope::MountUtcJD()
{
    // Without a mount clock to ask, the computer's own UTC stands in.
    return NowUTCJulian();
}

bool TTelescope::SetRaRate(double)
{
    return false;
}

bool TTelescope::SetDecRate(double)
{
    return false;
}

bool TTelescope::OpenSerial(bool interactive)
{
    // PortNumber must already hold the port given to Connect.
    SerialPort.SetPort(PortNumber);
    const bool open = SerialPort.Open();
    if (!open && interactive) vcl::ShowErrorBox("Serial port", "Serial port not found or busy");
    return open;
}

void TTelescope::ResetRelayBox()
{
    // The waits hold the calling thread for 3300 ms in all (3000 + 200 + 50 + 50).
    platform::SleepMs(3000);
    SerialPort.WriteByte(13);
    SerialPort.WriteByte(13);
    SerialPort.WriteByte(128);
    platform::SleepMs(200);
    uint32_t status = 0;
    SerialPort.ModemStatus(status);
    platform::SleepMs(50);
    SerialPort.Write2Bytes(1, 0);
    platform::SleepMs(50);
}

void DriverWait(int32_t ms)
{
    // The test also keeps a negative wait from the unsigned cast, where -1 would become about 49
    // days.
    if (ms > 0) platform::SleepMs(static_cast<uint32_t>(ms));
}

double AngularSeparationMax(double ra1, double ra2, double dec1, double dec2)
{
    // A position that is no position is never close to anything.
    if (!std::isfinite(ra1) || !std::isfinite(ra2) || !std::isfinite(dec1) || !std::isfinite(dec2))
        return std::numeric_limits<double>::infinity();
    // The hour angle between them folded into 0..12 h, whatever the inputs.
    double e = std::fmod(std::fabs(ra1 - ra2), 24.0) * 15.0;
    // For 23.5 h and 0.5 h the difference of 23 h gives 345 degrees, folded here to 15.
    if (e > 180.0) e = 360.0 - e;
    return std::max(e, std::fabs(dec1 - dec2));
}

} // namespace ov
