#pragma once

#include <cstdint>
#include <string>

namespace ov {

class TGuideOptions;

// What the calibrations of both guide windows share: how long each pulse
// is, when an axis has moved far enough, and how the result is stored. The
// windows differ in how they pulse, wait and measure the star.

// The calibration's figures, from the guide options and the telescope
// window: the pulse P (ms), the setup written (2 while the telescope window
// calibrates its bumps), active optics (the mount has them and it is not a
// bump calibration: no backlash step, targets of 5.5 pixels) and the
// distances each axis should move (pixels).
struct TCalibrationSetup
{
    int32_t Pulse = 0;
    bool Setup2 = false;
    bool AOMode = false;
    double RATarget = 8.0;
    double DecTarget = 6.0;
};
TCalibrationSetup MakeCalibrationSetup(const TGuideOptions& options, bool bumpCalibrating, bool hasAO);

// The pulses along one axis. Before each pulse Length() gives its length;
// after it, Measured(d) with the distance moved in all gives what comes
// next: another pulse, the target reached (or the pulse already shortened),
// or the end of the pulses (ten of them, or on RA a mount slower than 0.25
// pixels per second after five). Near the target the pulse is shortened to
// the part of a pulse still missing, within 100 .. P - 50 ms.
class TCalibrationAxis
{
public:
    enum TStep
    {
        Continue,
        Reached,
        GaveUp,
    };
    static constexpr int32_t kMostPulses = 10;

    TCalibrationAxis(int32_t pulse, double target, bool speedTest);

    int32_t Length() const { return length_; }
    TStep Measured(double d);

    int32_t Count() const { return count_; }
    // All pulses so far, ms.
    double Total() const { return total_; }
    // Pixels per second so far.
    double Speed() const { return speed_; }

private:
    int32_t pulse_;
    double target_;
    bool speedTest_;
    int32_t length_;
    int32_t count_ = 0;
    double total_ = 0.0;
    double speed_ = 0.0;
};

// The I-th (1..10) pulse of the Dec backlash: P div 3, doubled from the
// fourth and again from the eighth.
int32_t BacklashPulse(int32_t pulse, int32_t i);

// Below this RA speed (pixels per second) the mount did not move.
inline constexpr double kSlowestCalibrationSpeed = 0.3;
// "Telescope very fast" above 12 pixels per second, "Telescope very slow"
// below 0.55, "Telescope slow" below 0.75, else empty.
std::string CalibrationSpeedWarning(double speed);

// The RA result: the rate rounded by its magnitude, the angle (radians)
// in whole degrees, no X inversion.
void StoreCalibrationRA(TGuideOptions& options, bool setup2, double speed, double angle);
// The Dec result: the rate of D pixels in TotalMs, at least 0.33 of the RA
// rate just stored, and the Y inversion.
void StoreCalibrationDec(TGuideOptions& options, bool setup2, double d, double totalMs, bool invertY);

} // namespace ov
