/*
 * Holds the arithmetic of a guide calibration; pulsing and star measurement are left to the
 * caller. MakeCalibrationSetup supplies pulse and targets, a TCalibrationAxis then decides after
 * each measured pulse whether to go on, and the two store functions write the results, RA before
 * Dec because the Dec rate is limited by the stored RA rate.
 */
#include "devicewindows/GuideCalibrationSteps.h"

#include "base/NumericHelpers.h"
#include "base/options/TOVOptions.h"
#include "devices/GuideTexts.h"
#include "vcl/Rounding.h"

#include <numbers>

namespace ov {

namespace {

// The lower limit also keeps the shortened range valid: at P = 300 it is 100 to 250 ms.
constexpr int32_t kCalibrationShortestP = 300;
constexpr int32_t kCalibrationLongestP = 5000;
constexpr int32_t kCalibrationShortestPulse = 100;
constexpr int32_t kCalibrationShortenMargin = 50;
// Pulses after which a short one is no longer tried.
constexpr int32_t kCalibrationShortenUpTo = 6;
constexpr double kCalibrationAOTarget = 5.5;
// A mount this slow after this many pulses will not get there.
constexpr double kCalibrationGiveUpSpeed = 0.25;
constexpr int32_t kCalibrationGiveUpAfter = 5;
// The Dec rate is at least this part of the RA rate.
constexpr double kCalibrationDecRateFloor = 0.33;
constexpr double kCalibrationLargestRate = 9999.0;

} // namespace

TCalibrationSetup MakeCalibrationSetup(const TGuideOptions& options, bool bumpCalibrating, bool hasAO)
{
    TCalibrationSetup setup;
    setup.Pulse = ClampInt(options.CalibrationPulseMilliSec, kCalibrationShortestP, kCalibrationLongestP);
    setup.Setup2 = bumpCalibrating;
    setup.AOMode = hasAO && !bumpCalibrating;
    if (setup.AOMode) setup.RATarget = setup.DecTarget = kCalibrationAOTarget;
    return setup;
}

TCalibrationAxis::TCalibrationAxis(int32_t pulse, double target, bool speedTest)
    : pulse_(pulse), target_(target), speedTest_(speedTest), length_(pulse)
{
}

TCalibrationAxis::TStep TCalibrationAxis::Measured(double d)
{
    count_ += 1;
    total_ += length_;
    speed_ = d / (total_ / 1000.0);
    // How many more pulses of the average length reach the target.
    const double remaining = (target_ - d) / (d / count_ + 0.001);
    // A length other than P marks the shortened pulse, which is the last one whatever distance it
    // brought. At d = 0 the 0.001 above keeps the division defined and the remainder large.
    if (remaining < 0.2 || length_ != pulse_) return Reached;
    // With P = 1000, target 8 and 6 pixels after two pulses, about 0.67 pulses remain, so the next
    // lasts about 667 ms. The upper limit below P ensures that the length differs from P, which
    // the test above relies on.
    if (remaining < 1.0 && count_ <= kCalibrationShortenUpTo)
        length_ = ClampInt(RoundClamped(length_ * remaining), kCalibrationShortestPulse,
                           pulse_ - kCalibrationShortenMargin);
    // Tested after the target, so a tenth pulse that arrives still counts as Reached.
    if ((speedTest_ && count_ >= kCalibrationGiveUpAfter && speed_ < kCalibrationGiveUpSpeed) ||
        count_ >= kMostPulses)
        return GaveUp;
    return Continue;
}

int32_t BacklashPulse(int32_t pulse, int32_t i)
{
    // Whole-number division drops the rest: P = 800 gives 266, then 532, then 1064 ms.
    int32_t b = pulse / 3;
    if (i >= 4) b *= 2;
    if (i >= 8) b *= 2;
    return b;
}

std::string CalibrationSpeedWarning(double speed)
{
    if (speed > 12.0) return "Telescope very fast";
    if (speed < 0.55) return "Telescope very slow";
    if (speed < 0.75) return "Telescope slow";
    return {};
}

void StoreCalibrationRA(TGuideOptions& options, bool setup2, double speed, double angle)
{
    options.SetCalRA(RoundByMagnitude(speed), setup2);
    options.SetCalAngle(RoundClamped(angle * 180.0 / std::numbers::pi), setup2);
    options.SetCalInvX(false, setup2);
}

void StoreCalibrationDec(TGuideOptions& options, bool setup2, double d, double totalMs, bool invertY)
{
    // The floor reads the same setup, so StoreCalibrationRA must have run with the same setup2.
    // With an RA rate of 6, a measured 1.5 is raised to 1.98.
    const double rate = ClampReal(d / (totalMs / 1000.0), kCalibrationDecRateFloor * options.CalRA(setup2),
                                  kCalibrationLargestRate);
    options.SetCalDE(RoundByMagnitude(rate), setup2);
    options.SetCalInvY(invertY, setup2);
}

} // namespace ov
