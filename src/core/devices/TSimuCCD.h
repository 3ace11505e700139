#pragma once

#include "base/Random.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>

namespace ov {

class TDebugOptions;

// The simulated sky of one built-in simulator: the camera simulator (a
// 1568 x 1056 sensor) or the guider simulator (640 x 416). It renders a fixed
// field of seven stars with sky background, vignetting, a fixed noise pattern
// and hot pixels, models a cooler, takes as long as a real camera and drifts
// a little at every exposure start. The mount, active-optics, focuser and
// rotator simulators change it through the atomic fields and the two move
// operations (from the GUI thread); the driver side runs under Mutex on the
// thread that drives the camera.
class TSimuCCD
{
public:
    static constexpr int32_t CameraWidth = 1568;
    static constexpr int32_t CameraHeight = 1056;
    static constexpr int32_t GuiderWidth = 640;
    static constexpr int32_t GuiderHeight = 416;

    explicit TSimuCCD(bool guider);

    // The start values of every field; the generator keeps its state.
    void Reset();
    void SeedRandom(int32_t seed) { Random.Seed(seed); }
    int32_t SensorWidth() const { return Guider ? GuiderWidth : CameraWidth; }
    int32_t SensorHeight() const { return Guider ? GuiderHeight : CameraHeight; }
    // The debug options in use: Debug, or the options object's.
    const TDebugOptions& DebugOptions() const;

    const bool Guider;

    // Written by the other simulators.
    std::atomic<double> ShiftX{0.0}; // scene offset in sensor pixels
    std::atomic<double> ShiftY{0.0};
    std::atomic<double> FieldAngle{0.0};  // degrees, camera simulator only
    std::atomic<double> FocusFactor{1.0}; // 1 sharp, smaller blurred
    std::atomic<double> MoveEnd{0.0};     // MsClock until which a mount move lasts

    // The driver side, under Mutex.
    std::mutex Mutex;
    double ExposureTime = 0.0; // seconds
    double Gain = 25.0;
    double Offset = 500.0;
    int32_t Family = 0;
    int32_t WindowX = 0; // binned pixels
    int32_t WindowY = 0;
    int32_t WindowWidth = 0;
    int32_t WindowHeight = 0;
    int32_t Binning = 0;         // 1, 2 or 3
    int32_t Temperature = -5500; // thousandths of a degree
    int32_t Setpoint = -5500;
    std::string StatusText;
    double ExposureEnd = 0.0; // MsClock
    bool Exposing = false;
    bool Dark = false;
    bool OK = false;
    bool Alternation = false; // guider: flips at every exposure start
    TRandom113 Random;

    // Null: GlobalOptions.Debug.
    const TDebugOptions* Debug = nullptr;
};

// The two simulated skies of the program.
TSimuCCD& SimuCamera();
TSimuCCD& SimuGuider();
// Both back to their start values, their generators seeded with Seed.
void ResetSimuCCDs(int32_t seed);

// A mount (or active-optics) move in Direction (1 west, 2 east, 4 north,
// 8 south) for Ms milliseconds (negative: 200) shifts the scene by the
// simulated rate of the debug options, turned by their angle.
void CamSimMountMove(TSimuCCD& sim, int32_t direction, int32_t ms, bool activeOptics);
// The scene back to no shift (the active optics centring).
void CamSimResetShift(TSimuCCD& sim);

// The driver functions the simulators' entry points call.

// The window in 1/100000 of the sensor and a binning index 0..2 (other
// indexes change nothing and give 0).
int32_t SimWindowMode(TSimuCCD& sim, int32_t x, int32_t y, int32_t width, int32_t height, int32_t binning);
// The older one-step window moves: 1 y + 1, 2 y - 1, 3 x - 1, 4 x + 1.
int32_t SimMoveFrame(TSimuCCD& sim, int32_t code);
int32_t SimStartExposure(TSimuCCD& sim, int32_t ms, int32_t light);
bool SimExposing(TSimuCCD& sim);
int32_t SimStopExposure(TSimuCCD& sim);
// Renders the window into Buffer, last window row first. 0 without writing
// when the debug options fail downloads, or when Buffer is smaller than the
// window (as its stamp tells, or its size).
int32_t SimReadImage(TSimuCCD& sim, std::span<uint16_t> buffer);
// Starts, waits the exposure time and 100 ms, renders; 0 when the start or
// the rendering failed.
int32_t SimSyncExposure(TSimuCCD& sim, int32_t ms, int32_t light, std::span<uint16_t> buffer);
// The cooler: the camera's moves 700 towards its setpoint while 750 or more
// away, else lands on it; the guider's is where it was set.
int32_t SimTemperature(TSimuCCD& sim);
int32_t SimSetCooler(TSimuCCD& sim, int32_t milliCelsius);
std::string SimStatistics(TSimuCCD& sim);

// The fixed noise of sensor position (A, B), hot pixels included.
double SimPixelNoise(int32_t a, int32_t b);
// The sky background of one pixel for an exposure of T seconds.
double SimBackground(double t, TRandom113& random);

// What a pixel is made of: the scene state for one image.
struct TSimScene
{
    double ExposureTime = 0.0;
    double FocusFactor = 1.0;
    double ShiftX = 0.0;
    double ShiftY = 0.0;
    double Dimming = 1.0;
    double DualStars = 0.0;
    bool Mirrored = false; // the simulated mount is west of the pier
    bool CrazyStars = false;
    bool Alternation = false;
    bool Dark = false;
};
// The value of sensor position (A, B) with sky background Background.
int32_t SimCameraPixel(const TSimScene& scene, int32_t a, int32_t b, double background);
int32_t SimGuiderPixel(const TSimScene& scene, int32_t a, int32_t b, double background);

} // namespace ov
