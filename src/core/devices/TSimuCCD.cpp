/*
 * Simulates a main camera and a guide camera by computing each pixel from a formula instead of
 * storing a picture. An exposure call records time and light and adds a little drift; Render then
 * combines that state with the current shifts, focus and debug options into stars, background,
 * shading and noise. Mount and optics moves reach the images only through the atomic shifts and
 * need no lock, while window, exposure, temperature and random state are guarded by the record's
 * mutex. The window must be set before a read gives pixels, since a reset leaves it empty.
 */
#include "devices/TSimuCCD.h"

#include "base/NumericHelpers.h"
#include "base/SliderScales.h"
#include "base/options/TOVOptions.h"
#include "devices/CameraBuffers.h"
#include "platform/Clock.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>

namespace ov {

namespace {

// Position in unbinned sensor pixels, and a brightness that is scaled by exposure, focus and
// dimming before it reaches a pixel.
struct TSimStar
{
    float X;
    float Y;
    float Brightness;
};

constexpr std::array<TSimStar, 7> kCameraStars = {{{150.4f, 842.1f, 15000.0f},
                                                   {307.7f, 480.2f, 5000.0f},
                                                   {480.1f, 208.2f, 9000.0f},
                                                   {746.5f, 916.4f, 3000.0f},
                                                   {975.0f, 123.5f, 11000.0f},
                                                   {1351.3f, 515.8f, 8000.0f},
                                                   {523.2f, 412.3f, 4000.0f}}};

// Order matters here: SimGuiderPixel picks entries 0 and 6 by index for the double star and for
// the alternating stars.
constexpr std::array<TSimStar, 7> kGuiderStars = {{{180.4f, 288.1f, 2000.0f},
                                                   {79.7f, 150.2f, 5000.0f},
                                                   {190.1f, 378.2f, 8500.0f},
                                                   {256.5f, 276.4f, 3000.0f},
                                                   {94.0f, 53.5f, 10000.0f},
                                                   {492.3f, 145.8f, 6500.0f},
                                                   {158.0f, 103.0f, 4000.0f}}};

constexpr std::array<uint32_t, 8> kNoiseTable = {216, 31, 175, 86, 137, 198, 41, 103};

// A star further than this in the exponent adds less than 1e-40 of its
// brightness: nothing a 16-bit pixel could show.
constexpr double kNegligibleExponent = -100.0;
constexpr double kRotationThresholdDeg = 0.05;
constexpr int32_t kMaxDownloadPixels = 1000000;
// With the cap of 1000000 pixels, the simulated download adds at most 1111 ms.
constexpr int32_t kDownloadPixelsPerMs = 900;
constexpr int32_t kExposureOverheadMs = 100;
// The step must stay below the landing distance: a gap of 750 or more is still at least 50 after a
// step of 700, so the cooler never overshoots.
constexpr int32_t kCoolerStep = 700;
constexpr int32_t kCoolerLanding = 750;

double Radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

uint32_t NoiseStep(uint32_t s)
{
    // Unsigned arithmetic wraps modulo 2^32, which this generator relies on.
    return s * 1103515245u + 12345u;
}

uint32_t NoiseOutput(uint32_t s)
{
    return ((s >> 16) ^ s) & 0x7FFFFFFFu;
}

// X to the 64th power by six squarings, which is also what keeps a noise
// value per pixel affordable.
double Pow64(double x)
{
    for (int k = 0; k < 6; ++k)
        x *= x;
    return x;
}

int32_t ModuloRandom(TRandom113& random, int32_t n)
{
    return random.Next() % n;
}

// Adds a shift (Mx, My) turned by AngleDeg to the scene of Sim.
void AddTurnedShift(TSimuCCD& sim, double mx, double my, double angleDeg)
{
    const double a = Radians(angleDeg);
    // Each axis is added atomically, so a mount move can land while Render holds the lock. At 90
    // degrees a shift of (1, 0) becomes (0, -1).
    sim.ShiftX.fetch_add(mx * std::cos(a) + my * std::sin(a));
    sim.ShiftY.fetch_add(-mx * std::sin(a) + my * std::cos(a));
}

// The slow drift between exposures: a random walk along one axis and a
// periodic drift (its sign changes every 2^19 ms of the tick count) along the
// other. Under the record's lock.
void DriftStep(TSimuCCD& sim)
{
    const int32_t i = ModuloRandom(sim.Random, 5);
    const int32_t k = ModuloRandom(sim.Random, 3);
    const uint32_t tick = platform::TickCount();
    const double p = (i - 2) / 7.0;
    // The masked bit gives 0 or 8, so with k = 1 the drift is -0.004 or 0.004 pixels.
    const double q = (k + static_cast<int32_t>((tick >> 16) & 8) - 5) * 0.001;
    AddTurnedShift(sim, p, q, sim.DebugOptions().TelescopeAngle);
}

// Starts an exposure of Ms milliseconds; the guider's alternation flips. Under
// the record's lock.
void BeginExposure(TSimuCCD& sim, int32_t ms, int32_t light)
{
    sim.ExposureTime = std::max(ms, 0) / 1000.0;
    sim.Dark = light == 0;
    DriftStep(sim);
    // SimGuiderPixel hides star 0 or star 6 by this flag when CrazyStars is set, so the hidden
    // star changes with each exposure.
    if (sim.Guider) sim.Alternation = !sim.Alternation;
}

TSimScene SceneOf(const TSimuCCD& sim)
{
    const TDebugOptions& debug = sim.DebugOptions();
    TSimScene scene;
    scene.ExposureTime = sim.ExposureTime;
    scene.FocusFactor = sim.FocusFactor.load();
    scene.ShiftX = sim.ShiftX.load();
    scene.ShiftY = sim.ShiftY.load();
    scene.Dimming = debug.CameraDimming;
    scene.DualStars = debug.CameraDualStars;
    scene.Mirrored = debug.SideOfPier == 1;
    scene.CrazyStars = debug.CameraCrazyStars;
    scene.Alternation = sim.Alternation;
    scene.Dark = sim.Dark;
    return scene;
}

// The value of one sensor position, with its own background draw.
int32_t PixelAt(const TSimuCCD& sim, const TSimScene& scene, int32_t a, int32_t b, TRandom113& random)
{
    const double background = SimBackground(scene.ExposureTime, random);
    return sim.Guider ? SimGuiderPixel(scene, a, b, background) : SimCameraPixel(scene, a, b, background);
}

// Whether Buffer holds the window: its stamp (or, unstamped, its size) must
// promise at least the window's pixels.
bool BufferHoldsWindow(std::span<const uint16_t> buffer, int64_t pixels)
{
    int32_t width = 0;
    int32_t height = 0;
    // The product is taken in 64 bits, and the real buffer size is checked as well, so a stamp
    // larger than its buffer cannot cause writes past the end.
    if (ImageHeaderStamped(buffer, width, height))
        return static_cast<int64_t>(width) * height >= pixels && buffer.size() >= static_cast<size_t>(pixels);
    return pixels < 4 && buffer.size() >= static_cast<size_t>(pixels);
}

// Renders the window under the record's lock.
int32_t Render(TSimuCCD& sim, std::span<uint16_t> buffer)
{
    if (sim.DebugOptions().CameraErrorDownload) return 0;
    const int32_t w = std::max(sim.WindowWidth, 0);
    const int32_t h = std::max(sim.WindowHeight, 0);
    if (!BufferHoldsWindow(buffer, static_cast<int64_t>(w) * h)) return 0;
    const double angle = sim.Guider ? 0.0 : sim.FieldAngle.load();
    const bool turned = std::fabs(angle) > kRotationThresholdDeg;
    const double cosA = std::cos(Radians(angle));
    const double sinA = std::sin(Radians(angle));
    const int32_t pivotX = sim.CameraWidth / 2 - sim.WindowX;
    const int32_t pivotY = sim.CameraHeight / 2 - sim.WindowY;
    const int32_t bin = std::max(sim.Binning, 1);
    size_t k = 0;
    // Rows run from the highest j down, so the first value in the buffer belongs to row h - 1.
    for (int32_t j = h - 1; j >= 0; --j) {
        // The scene is read per row, so a move during the read shifts the
        // rest of the image as it would on the sky.
        const TSimScene scene = SceneOf(sim);
        for (int32_t i = 0; i < w; ++i) {
            int32_t ii = i;
            int32_t jj = j;
            if (turned) {
                const double di = i - pivotX;
                const double dj = j - pivotY;
                // A turned position may fall outside the window or the sensor. That needs no
                // bounds check, because the pixel formulas accept any coordinates, negative ones
                // included.
                ii = RoundClamped(di * cosA + dj * sinA) + pivotX;
                jj = RoundClamped(-di * sinA + dj * cosA) + pivotY;
            }
            // Window offsets count binned pixels: with bin 2, WindowX 10 and ii 3 the sensor
            // column is 26, averaged with column 27.
            const int32_t sx = (ii + sim.WindowX) * bin;
            const int32_t sy = (jj + sim.WindowY) * bin;
            int32_t value = PixelAt(sim, scene, sx, sy, sim.Random);
            // The four values are averaged, not summed, so binning keeps the brightness level and
            // the result still fits 16 bits.
            if (bin > 1)
                value = (value + PixelAt(sim, scene, sx + 1, sy, sim.Random) +
                         PixelAt(sim, scene, sx, sy + 1, sim.Random) +
                         PixelAt(sim, scene, sx + 1, sy + 1, sim.Random)) >>
                        2;
            buffer[k++] = static_cast<uint16_t>(value);
        }
    }
    return 1;
}

int32_t ClampPixel(double v)
{
    // The range matches the 16-bit buffer, so the cast in Render loses nothing.
    return ClampInt(RoundClamped(v), 0, 65535);
}

} // namespace

TSimuCCD::TSimuCCD(bool guider) : Guider(guider)
{
    std::random_device device;
    // Reset leaves the generator alone, so it needs its own seed; ResetSimuCCDs replaces this
    // random one with a given seed for repeatable draws.
    SeedRandom(static_cast<int32_t>(device()));
    Reset();
}

void TSimuCCD::Reset()
{
    std::lock_guard lock(Mutex);
    ShiftX.store(0.0);
    ShiftY.store(0.0);
    FieldAngle.store(0.0);
    FocusFactor.store(1.0);
    // An end one second in the past means that no move is running, so the first synchronous
    // exposure is not darkened.
    MoveEnd.store(platform::MsClock() - 1000.0);
    ExposureTime = 0.0;
    Gain = 25.0;
    Offset = 500.0;
    Family = 0;
    WindowX = WindowY = WindowWidth = WindowHeight = 0;
    Binning = 0;
    Temperature = -5500;
    Setpoint = -5500;
    StatusText.clear();
    ExposureEnd = 0.0;
    Exposing = Dark = OK = Alternation = false;
    Debug = nullptr;
}

const TDebugOptions& TSimuCCD::DebugOptions() const
{
    // The record's own options win when set. The result is a reference, so a changed option takes
    // effect at the next use, even between two rows of one image.
    return Debug ? *Debug : GlobalOptions.Debug;
}

TSimuCCD& SimuCamera()
{
    static TSimuCCD camera(false);
    return camera;
}

TSimuCCD& SimuGuider()
{
    static TSimuCCD guider(true);
    return guider;
}

void ResetSimuCCDs(int32_t seed)
{
    for (TSimuCCD* sim : {&SimuCamera(), &SimuGuider()}) {
        sim->Reset();
        sim->SeedRandom(seed);
    }
}

void CamSimMountMove(TSimuCCD& sim, int32_t direction, int32_t ms, bool activeOptics)
{
    const TDebugOptions& debug = sim.DebugOptions();
    // A negative time, which other drivers take as a move without end, counts here as one move of
    // 200 ms.
    if (ms < 0) ms = 200;
    const double speedX = activeOptics ? debug.AOSpeedX : debug.TelescopeSpeedX;
    const double speedY = activeOptics ? debug.AOSpeedY : debug.TelescopeSpeedY;
    const bool invertY = activeOptics ? debug.AOInvY : debug.TelescopeInvY;
    const double angle = activeOptics ? debug.AOAngle : debug.TelescopeAngle;
    // Speeds are pixels per second: speed 10 for 500 ms gives 5 pixels. Side of pier 1 reverses
    // this axis only, for optics moves too.
    double h = speedX * ms / 1000.0;
    if (debug.SideOfPier == 1) h = -h;
    double g = speedY * ms / 1000.0;
    if (invertY) g = -g;
    double mx = 0.0;
    double my = 0.0;
    switch (direction) {
    case 1:
        mx = h;
        break;
    case 2:
        mx = -h;
        break;
    case 4:
        my = -g;
        break;
    case 8:
        my = g;
        break;
    // An unknown direction shifts nothing, but still extends MoveEnd below when that option is
    // set.
    default:
        break;
    }
    AddTurnedShift(sim, mx, my, angle);
    // SimSyncExposure takes dark frames until this moment, 50 ms after the move's nominal end.
    if (debug.TelescopePulseBackground) sim.MoveEnd.store(platform::MsClock() + ms + 50.0);
}

void CamSimResetShift(TSimuCCD& sim)
{
    sim.ShiftX.store(0.0);
    sim.ShiftY.store(0.0);
}

int32_t SimWindowMode(TSimuCCD& sim, int32_t x, int32_t y, int32_t width, int32_t height, int32_t binning)
{
    if (binning < 0 || binning > 2) return 0;
    std::lock_guard lock(sim.Mutex);
    // The argument counts from 0, so 1 means bins of 2. Positions and sizes are in 1/100000 of the
    // binned sensor: on a sensor 1000 wide, width 50000 gives 50000 * 500 / 100000 = 250 pixels.
    // The 64-bit type keeps the products from overflowing.
    const int64_t bin = binning + 1;
    const int64_t binnedWidth = sim.SensorWidth() / bin;
    const int64_t binnedHeight = sim.SensorHeight() / bin;
    sim.Binning = static_cast<int32_t>(bin);
    sim.WindowWidth = static_cast<int32_t>(width * binnedWidth / 100000);
    sim.WindowHeight = static_cast<int32_t>(height * binnedHeight / 100000);
    sim.WindowX = static_cast<int32_t>(x * binnedWidth / 100000);
    sim.WindowY = static_cast<int32_t>(y * binnedHeight / 100000);
    return 1;
}

int32_t SimMoveFrame(TSimuCCD& sim, int32_t code)
{
    // Steps are one binned pixel and are not limited to the sensor; an unknown code changes
    // nothing and still returns 1.
    std::lock_guard lock(sim.Mutex);
    switch (code) {
    case 1:
        ++sim.WindowY;
        break;
    case 2:
        --sim.WindowY;
        break;
    case 3:
        --sim.WindowX;
        break;
    case 4:
        ++sim.WindowX;
        break;
    default:
        break;
    }
    return 1;
}

int32_t SimStartExposure(TSimuCCD& sim, int32_t ms, int32_t light)
{
    std::lock_guard lock(sim.Mutex);
    if (sim.DebugOptions().CameraErrorStartExpo) return 0;
    ms = std::max(ms, 0);
    sim.Exposing = true;
    const int64_t pixels = static_cast<int64_t>(sim.WindowWidth) * sim.WindowHeight;
    const int64_t downloadMs = std::clamp<int64_t>(pixels, 0, kMaxDownloadPixels) / kDownloadPixelsPerMs;
    // A 1000 ms exposure of a 400 by 300 window ends after 1000 + 133 + 100 = 1233 ms.
    sim.ExposureEnd = platform::MsClock() + ms + static_cast<double>(downloadMs) + kExposureOverheadMs;
    BeginExposure(sim, ms, light);
    return 1;
}

bool SimExposing(TSimuCCD& sim)
{
    std::lock_guard lock(sim.Mutex);
    if (!sim.Exposing) return false;
    // Nothing ends an exposure in the background: the flag falls when a poll finds the deadline
    // passed, or when SimStopExposure clears it.
    if (platform::DeadlineReached(platform::MsClock(), sim.ExposureEnd)) {
        sim.Exposing = false;
        return false;
    }
    return true;
}

int32_t SimStopExposure(TSimuCCD& sim)
{
    std::lock_guard lock(sim.Mutex);
    // Exposure time and light stay as given at the start, so a later read still renders with them.
    sim.Exposing = false;
    return 1;
}

int32_t SimReadImage(TSimuCCD& sim, std::span<uint16_t> buffer)
{
    // The read does not look at Exposing; waiting for SimExposing to turn false is up to the
    // caller.
    std::lock_guard lock(sim.Mutex);
    return Render(sim, buffer);
}

int32_t SimSyncExposure(TSimuCCD& sim, int32_t ms, int32_t light, std::span<uint16_t> buffer)
{
    {
        // The lock is held only for the setup and released before the sleep, so other calls can go
        // on meanwhile. Shifts or window changes made during the sleep show in the image.
        std::lock_guard lock(sim.Mutex);
        const TDebugOptions& debug = sim.DebugOptions();
        if (debug.CameraErrorStartExpo) return 0;
        // A mount that does not wait for its moves: frames taken while one
        // runs are dark, as if the stars had smeared away.
        if (debug.TelescopePulseBackground &&
            !platform::DeadlineReached(platform::MsClock(), sim.MoveEnd.load()))
            light = 0;
        BeginExposure(sim, ms, light);
    }
    platform::SleepMs(static_cast<uint32_t>(std::max(ms, 0)) + kExposureOverheadMs);
    std::lock_guard lock(sim.Mutex);
    return Render(sim, buffer);
}

int32_t SimTemperature(TSimuCCD& sim)
{
    std::lock_guard lock(sim.Mutex);
    if (sim.Guider) return sim.Temperature;
    // Each call is one cooling step, so the speed depends on how often it is asked. From -5500 to
    // -10000, six calls reach -9700 and the seventh lands on the setpoint.
    const int32_t gap = sim.Setpoint - sim.Temperature;
    if (std::abs(gap) >= kCoolerLanding)
        sim.Temperature += gap > 0 ? kCoolerStep : -kCoolerStep;
    else
        sim.Temperature = sim.Setpoint;
    return sim.Temperature;
}

int32_t SimSetCooler(TSimuCCD& sim, int32_t milliCelsius)
{
    std::lock_guard lock(sim.Mutex);
    // The guider takes the new temperature at once; the camera only gets a target that
    // SimTemperature approaches.
    if (sim.Guider)
        sim.Temperature = milliCelsius;
    else
        sim.Setpoint = milliCelsius;
    return 1;
}

std::string SimStatistics(TSimuCCD& sim)
{
    if (sim.Guider) {
        std::lock_guard lock(sim.Mutex);
        sim.StatusText = vcl::Format("%3.1f  80%%", {sim.Temperature / 1000.0});
        sim.Temperature += ModuloRandom(sim.Random, 50) - 25;
        return sim.StatusText;
    }
    // SimTemperature takes the lock itself, so it is called before this function locks. Asking for
    // statistics therefore also advances the cooler.
    const double celsius = SimTemperature(sim) / 1000.0;
    const int32_t power = RoundClamped(MapRangeClamped(-20.0, 15.0, celsius, 100.0, 15.0));
    std::lock_guard lock(sim.Mutex);
    sim.StatusText = vcl::Format("%3.1f°  %d%%", {celsius, power});
    const int32_t jitter = ModuloRandom(sim.Random, 60) - 30;
    sim.Temperature += jitter;
    // Moving the setpoint by the same jitter keeps the gap unchanged, so the next cooling step
    // does not cancel the wobble.
    sim.Setpoint += jitter;
    return sim.StatusText;
}

double SimPixelNoise(int32_t a, int32_t b)
{
    // Unsigned copies make negative coordinates wrap, so the table index after masking stays
    // within 0..7.
    const uint32_t ua = static_cast<uint32_t>(a);
    const uint32_t ub = static_cast<uint32_t>(b);
    const uint32_t s1 = NoiseStep(ub * 1524u + ua * 5u + kNoiseTable[ua & 7u]);
    const uint32_t s2 = NoiseStep(ub * 1321u + ua * 3u + kNoiseTable[ub & 7u]);
    // No random state enters, so a position has the same noise in all frames, like the fixed
    // pattern of a real sensor.
    const uint32_t s3 = NoiseStep(ua * ub + s1 + s2);
    const uint32_t c = NoiseOutput(s3) & 0xFFFFu;
    // The high power leaves nearly all values close to zero: c = 65535 gives 0.95^64, about 0.04,
    // and half of that c practically nothing.
    double noise = Pow64(c * 1.4496070801861601e-05);
    if (c > 65525u) {
        // Only the top ten of 65536 values become hot pixels, adding from 0.00001 up to 1.0 at c =
        // 65535.
        const double hot = (c - 65525u) * 0.1;
        noise += hot * hot * hot * hot * hot;
    }
    return noise;
}

double SimBackground(double t, TRandom113& random)
{
    double n = 0.525;
    for (int k = 0; k < 3; ++k) {
        const double u = random.NextFloat() - 0.5;
        // The cube favours small deviations over large ones. With all three draws in the middle, n
        // stays 0.525 and a one-second exposure gives 1.2 * 0.525 * 1000 = 630.
        n += u * u * u + 0.05 * u;
    }
    return ClampReal((std::sqrt(std::fabs(t)) + 0.2) * n * 1000.0, 0.0, 30000.0);
}

int32_t SimCameraPixel(const TSimScene& scene, int32_t a, int32_t b, double background)
{
    const double t = scene.ExposureTime;
    // Light grows more slowly than time: 1 s gives 0.22 and 4 s gives 0.48. At 0 s stars, nebula
    // and noise all vanish.
    const double h = (std::sqrt(std::fabs(t)) + 0.1 * t) * 0.2;
    // A smaller FocusFactor lowers e, which widens the stars through e squared and dims their
    // peaks through e.
    const double e = 0.85 * std::sqrt(scene.FocusFactor);
    double v;
    if (scene.Dark) {
        v = 0.3 * background;
    } else {
        const double c = a + scene.ShiftX;
        const double d = b + scene.ShiftY;
        v = 0.0;
        for (const TSimStar& star : kCameraStars) {
            // Both axes are mirrored, which turns the star field by 180 degrees as on the other
            // side of the pier.
            const double x = scene.Mirrored ? TSimuCCD::CameraWidth - star.X : star.X;
            const double y = scene.Mirrored ? TSimuCCD::CameraHeight - star.Y : star.Y;
            const double exponent = -0.3 * e * e * ((c - x) * (c - x) + (d - y) * (d - y));
            // At focus 1 the cut lies about 21 pixels from the star, which saves the costly
            // exponential elsewhere. The 15000 star peaks near 2076 after 1 s with dimming 1.
            if (exponent > kNegligibleExponent)
                v += std::exp(exponent) * star.Brightness * h * scene.Dimming * e * 0.74;
        }
        const double u = c - 745.0;
        const double w = d - 525.0;
        const double nebula = -0.00016 * u * u - 0.0024 * w * w;
        if (nebula > kNegligibleExponent) v += std::exp(nebula) * 2200.0 * h * scene.Dimming;
        v += background + 525.0;
        // Shading uses the unshifted position, so it stays with the sensor while the stars move.
        // At position (0, 0) q is about 0.6 and the light is divided by 1.10.
        const double q = std::hypot(a - 784.0, b - 528.0) / 1568.0;
        v /= 0.46 * q * q * q + 1.0;
    }
    // Noise and the base level of 1050 come after the shading and in dark frames too, so a dark of
    // equal length carries the same hot pixels.
    return ClampPixel(v + SimPixelNoise(a, b) * h * 7000.0 + 1050.0);
}

int32_t SimGuiderPixel(const TSimScene& scene, int32_t a, int32_t b, double background)
{
    // Unlike the camera, the guider's light grows in proportion to time.
    const double e = 0.2 * scene.ExposureTime;
    double v;
    if (scene.Dark) {
        v = 0.3 * background;
    } else {
        const double c = a + scene.ShiftX;
        const double d = b + scene.ShiftY;
        const bool dual = scene.DualStars >= 0.5;
        const double sharpness = std::sqrt(scene.FocusFactor);
        v = 0.0;
        for (size_t k = 0; k < kGuiderStars.size(); ++k) {
            if (dual && k != 0 && k != 6) continue;
            double x = kGuiderStars[k].X;
            double y = kGuiderStars[k].Y;
            double brightness = kGuiderStars[k].Brightness;
            if (dual) {
                brightness = 9000.0;
                if (k == 6) {
                    // The second star is placed relative to star 0: DualStars 10 puts it at
                    // (171.4, 278.1), beside (180.4, 288.1).
                    x = kGuiderStars[0].X - scene.DualStars + 1.0;
                    y = kGuiderStars[0].Y - scene.DualStars;
                }
            }
            // This overrides the dual brightness: one of stars 0 and 6 goes dark and the others
            // shown all get 9000.
            if (scene.CrazyStars) brightness = (k == (scene.Alternation ? 0u : 6u)) ? 0.0 : 9000.0;
            // Mirroring follows the dual placement, so the pair turns together with the field.
            if (scene.Mirrored) {
                x = TSimuCCD::GuiderWidth - x;
                y = TSimuCCD::GuiderHeight - y;
            }
            const double exponent = -0.31 * scene.FocusFactor * ((c - x) * (c - x) + (d - y) * (d - y));
            if (exponent > kNegligibleExponent)
                v += std::exp(exponent) * brightness * sharpness * e * scene.Dimming;
        }
        v += background;
        // The same shading as the camera's, with its own centre and strength; at position (0, 0)
        // the divisor is about 1.08.
        const double q = std::hypot(a - 320.0, b - 208.0) / 640.0;
        v /= 0.4 * q * q * q + 1.0;
    }
    return ClampPixel(v + SimPixelNoise(a, b) * 0.5 * e * 7000.0 + 1050.0);
}

} // namespace ov
