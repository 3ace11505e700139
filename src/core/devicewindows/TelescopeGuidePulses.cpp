#include "devicewindows/TelescopeGuidePulses.h"

#include "base/NumericHelpers.h"
#include "base/options/TGuideOptions.h"
#include "base/options/TOVOptions.h"
#include "devices/DecSpeedFactor.h"
#include "devices/DeviceLog.h"
#include "devices/TQBuffer.h"
#include "devices/TTelescope.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

// Corrections of 4 ms or less are not worth a pulse.
constexpr int32_t kSmallestPulseMs = 5;

// Steps shared by both axes up to the weighted error: false (no pulse) for a
// lost star or an error inside the dead band, which stays in the buffer.
bool GuideErrorPasses(const TGuideOptions& options, bool cameraWaiting, TQBuffer& buffer, bool& starLost,
                      double error, double deadBand, double& weighted)
{
    if (std::fabs(error) > options.DontGuideMAX) {
        GlobalOptions.Sound.PlayEvent(3);
        LogWrite(LogAutoguide, "Star lost", false);
        starLost = true;
        return false;
    }
    buffer.Add(error);
    if (std::fabs(error) < deadBand) return false;
    starLost = false;
    // With both cells equal the weighted value is the error itself: only bad
    // seeing, while the camera is not waiting, smooths it with the last one.
    if (!options.BadSeeing || cameraWaiting) buffer.Add(error);
    weighted = buffer.WeightedLastTwo();
    return true;
}

// One guide-pulse move of N ms, the driver told to use its pulse-guide
// command for it.
void SendGuidePulse(TTelescope& driver, void (TTelescope::*move)(int32_t), int32_t n)
{
    driver.GuidePulse = true;
    (driver.*move)(n);
    driver.GuidePulse = false;
}

int32_t WaitAfterPulse(const TGuideOptions& options, int32_t n)
{
    const int64_t wait = int64_t{n} + RoundClamped(options.PauseAfterPulse * 1000.0);
    return static_cast<int32_t>(std::clamp<int64_t>(wait, 0, 2000000000));
}

int32_t PulseLimit(const TGuideOptions& options, int64_t ms)
{
    // In 64 bits: a clamped 2e9 ms plus a backlash must not wrap.
    return static_cast<int32_t>(std::clamp<int64_t>(ms, 0, std::max(0, options.MaxPulseMilliSec)));
}

} // namespace

int32_t DecBacklashMs(const TGuideOptions& options)
{
    if (options.BackLastAdaptive)
        return RoundClamped(options.DontGuideDEMin / 2.0 * 1000.0 / options.CalDE(false));
    return RoundClamped(options.BacklashTime * 1000.0);
}

bool GuidePulseRA(TTelescope& driver, const TGuideOptions& options, bool cameraWaiting, TQBuffer& buffer,
                  bool& starLost, double error, double dec, int32_t& wait)
{
    wait = 0;
    double w = 0.0;
    if (!GuideErrorPasses(options, cameraWaiting, buffer, starLost, error, options.DontGuideRAMin, w))
        return false;
    const double gain = options.CorrectionRAIndex == 0 ? 0.89 : options.CorrectionPercRA / 100.0;
    const double factor =
        options.CorrectionRAIndex == 2 ? DecSpeedFactor(dec, options.CalibrationDeclination) : 1.0;
    const int32_t ms = RoundClamped(w * 1000.0 * factor * gain / options.CalRA(false));
    if (std::abs(ms) < kSmallestPulseMs) return false;
    buffer.Fill(0.0);
    const int32_t n = PulseLimit(options, std::abs(ms));
    SendGuidePulse(driver, ms > 0 ? &TTelescope::MoveWest : &TTelescope::MoveEast, n);
    wait = WaitAfterPulse(options, n);
    return true;
}

bool GuidePulseDec(TTelescope& driver, const TGuideOptions& options, bool cameraWaiting, TQBuffer& buffer,
                   bool& starLost, int32_t& lastDecPulse, double error, int32_t& wait)
{
    wait = 0;
    double w = 0.0;
    if (!GuideErrorPasses(options, cameraWaiting, buffer, starLost, error, options.DontGuideDEMin, w))
        return false;
    // 102, not 100: at the default 90 % the gain is 0.882.
    const double gain = options.CorrectionPercDE / 102.0;
    const int32_t ms = RoundClamped(w * 1000.0 * gain / options.CalDE(false));
    if (std::abs(ms) < kSmallestPulseMs) return false;
    buffer.Fill(0.0);
    // Signs compared, not multiplied: the product of two pulses overflows.
    int32_t backlash = 0;
    const bool reversal = lastDecPulse == 0 || (ms > 0) != (lastDecPulse > 0);
    if (reversal) {
        if (lastDecPulse != 0) backlash = DecBacklashMs(options);
        lastDecPulse = ms;
    }
    const int32_t n = PulseLimit(options, int64_t{std::abs(ms)} + backlash);
    SendGuidePulse(driver, ms > 0 ? &TTelescope::MoveNorth : &TTelescope::MoveSouth, n);
    wait = WaitAfterPulse(options, n);
    return true;
}

} // namespace ov
