/*
 * Tests the simulated camera and guider, both through their own functions and through the camera
 * driver interface. The two simulators are shared objects: setting a window, starting an exposure
 * or moving the mount changes their state, and reading an image renders the sky from that state.
 * The pixel functions take a scene instead, so star positions, noise and focus can be checked
 * without a driver. A fixed seed and a manual clock make the random drift, the background and the
 * timing repeatable.
 */
#include "devices/TSimuCCD.h"

#include "base/options/TDebugOptions.h"
#include "devices/CameraBuffers.h"
#include "devices/TCameraInterface.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ov {
namespace {

// Both simulated skies from their start, with their own debug options, a
// seeded generator and a clock the test moves.
class Simulator : public ::testing::Test
{
protected:
    // Debug is set after the reset, here and wherever a test resets the simulators again, so that
    // they use this fixture's options.
    void SetUp() override
    {
        platform::SetClock(&clock_);
        ResetSimuCCDs(1234);
        SimuCamera().Debug = &debug_;
        SimuGuider().Debug = &debug_;
    }
    // The simulators and the platform clock outlive the test, so both are put back before clock_
    // and debug_ are destroyed.
    void TearDown() override
    {
        ResetSimuCCDs(0);
        platform::SetClock(nullptr);
    }

    // A driver on the camera (or guider) simulator, connected as the camera
    // object connects it.
    void Connect(TCameraInterface& driver, bool guider)
    {
        if (guider)
            driver.UseGuiderSimulator();
        else
            driver.UseCameraSimulator();
        // Initialize alone does not make the driver ready; it reports OK only after ShowDialog(1).
        ASSERT_TRUE(driver.Initialize(0, 906, guider));
        EXPECT_FALSE(driver.GetOK());
        driver.ShowDialog(1);
        ASSERT_TRUE(driver.GetOK());
    }

    // The window rendered by ReadImage, row after row as the buffer holds it.
    std::vector<uint16_t> Read(TCameraInterface& driver)
    {
        const int32_t w = driver.GetWidth(0);
        const int32_t h = driver.GetHeight(0);
        std::vector<uint16_t> buffer(static_cast<size_t>(w) * h, 0);
        EXPECT_TRUE(driver.ReadImage(w, h, buffer));
        return buffer;
    }

    platform::TManualClock clock_{100000};
    TDebugOptions debug_;
};

// A scene with no background and no shift, for the pixel functions.
TSimScene Scene(double seconds, bool mirrored = false)
{
    TSimScene scene;
    scene.ExposureTime = seconds;
    scene.Mirrored = mirrored;
    return scene;
}

// The sensor position of the brightest camera pixel within Radius of (A, B).
std::pair<int32_t, int32_t> CameraPeakNear(const TSimScene& scene, int32_t a, int32_t b, int32_t radius)
{
    std::pair<int32_t, int32_t> best{a, b};
    // Pixel values are not negative, so the first pixel looked at replaces this start value. On a
    // tie the earlier pixel stays.
    int32_t bestValue = -1;
    for (int32_t y = b - radius; y <= b + radius; ++y)
        for (int32_t x = a - radius; x <= a + radius; ++x)
            if (const int32_t v = SimCameraPixel(scene, x, y, 0.0); v > bestValue) {
                bestValue = v;
                best = {x, y};
            }
    return best;
}

TEST_F(Simulator, WindowsAreMappedInBinnedPixels)
{
    struct Case
    {
        bool guider;
        int32_t x, y, w, h, binning;
        int32_t result;
        int32_t winX, winY, winW, winH, factor;
    };
    // Positions and sizes come in 1/100000 of the sensor, 1568 x 1056 for the camera and 640 x 416
    // for the guider, and are cut to whole binned pixels. Index 1 bins by 2: 25000 of 784 columns
    // is 196. Index 2 bins by 3: 1568 / 3 gives 522. The order of the rows matters: the last two
    // expect the camera window left by the fourth, as the guider row touches only the other
    // simulator.
    const Case cases[] = {
        {false, 25000, 25000, 50000, 50000, 1, 1, 196, 132, 392, 264, 2},
        {false, 0, 0, 100000, 100000, 0, 1, 0, 0, 1568, 1056, 1},
        {false, 0, 0, 100000, 100000, 2, 1, 0, 0, 522, 352, 3},
        {false, 5000, 5000, 90000, 90000, 0, 1, 78, 52, 1411, 950, 1},
        {true, 0, 0, 100000, 100000, 1, 1, 0, 0, 320, 208, 2},
        // Other binning indexes change nothing.
        {false, 0, 0, 100000, 100000, 3, 0, 78, 52, 1411, 950, 1},
        {false, 0, 0, 100000, 100000, -1, 0, 78, 52, 1411, 950, 1},
    };
    for (const Case& c : cases) {
        TSimuCCD& sim = c.guider ? SimuGuider() : SimuCamera();
        EXPECT_EQ(SimWindowMode(sim, c.x, c.y, c.w, c.h, c.binning), c.result);
        EXPECT_EQ(sim.WindowX, c.winX);
        EXPECT_EQ(sim.WindowY, c.winY);
        EXPECT_EQ(sim.WindowWidth, c.winW);
        EXPECT_EQ(sim.WindowHeight, c.winH);
        EXPECT_EQ(sim.Binning, c.factor);
    }
}

TEST_F(Simulator, ExposureLastsAsLongAsTheDownloadOfItsWindow)
{
    TCameraInterface driver;
    Connect(driver, false);
    driver.WindowMode(0, 0, 100000, 100000, 0, 0);
    ASSERT_TRUE(driver.StartExposure(1.0, 1));
    // 1000 ms, 1111 ms of download for the full frame, 100 ms.
    clock_.AdvanceMs(2210);
    EXPECT_TRUE(driver.IsExposing());
    clock_.AdvanceMs(1);
    EXPECT_FALSE(driver.IsExposing());
    EXPECT_FALSE(driver.IsExposing());

    // A 156 x 105 window: 16380 pixels add 18 ms; a negative time counts as 0.
    driver.WindowMode(0, 0, 10000, 10000, 0, 0);
    ASSERT_TRUE(driver.StartExposureMs(-50, 1));
    clock_.AdvanceMs(117);
    EXPECT_TRUE(driver.IsExposing());
    clock_.AdvanceMs(1);
    EXPECT_FALSE(driver.IsExposing());

    ASSERT_TRUE(driver.StartExposure(10.0, 1));
    // Stopping ends the exposure at once, without waiting for the rest of the 10 s or the
    // download.
    EXPECT_EQ(driver.StopExposure(), 1);
    EXPECT_FALSE(driver.IsExposing());

    debug_.CameraErrorStartExpo = true;
    EXPECT_FALSE(driver.StartExposure(1.0, 1));
    EXPECT_FALSE(driver.IsExposing());
}

TEST_F(Simulator, EveryStartDriftsTheScene)
{
    TSimuCCD& sim = SimuCamera();
    SimWindowMode(sim, 0, 0, 10000, 10000, 0);
    struct Case
    {
        uint32_t tick;
        double qLow, qHigh;
    };
    // Bit 19 of the tick count turns the slow drift around.
    for (const Case c : {Case{100000, -0.005, -0.003}, Case{600000, 0.003, 0.005}}) {
        // Bit 19 is worth 524288 ms, so it is clear at 100000 and set at 600000. The clock stands
        // still through the 20 starts, which keeps the direction the same.
        clock_.SetMs(c.tick);
        for (int k = 0; k < 20; ++k) {
            const double x = sim.ShiftX.load();
            const double y = sim.ShiftY.load();
            SimStartExposure(sim, 10, 1);
            // ShiftX moves in whole sevenths of a pixel, at most two either way, so seven times
            // the step is an integer from -2 to 2. ShiftY moves by 0.003 to 0.005 in the direction
            // given by the clock.
            const double p = (sim.ShiftX.load() - x) * 7.0;
            EXPECT_NEAR(p, std::nearbyint(p), 1e-9);
            EXPECT_LE(std::fabs(p), 2.0 + 1e-9);
            EXPECT_GE(sim.ShiftY.load() - y, c.qLow - 1e-12);
            EXPECT_LE(sim.ShiftY.load() - y, c.qHigh + 1e-12);
        }
    }
}

TEST_F(Simulator, CameraStarZeroIsMirroredWestOfThePier)
{
    EXPECT_EQ(CameraPeakNear(Scene(1.0), 150, 842, 3), std::make_pair(150, 842));
    // Mirroring turns the field by half a turn: 1568 - 150 = 1418 and 1056 - 842 = 214.
    EXPECT_EQ(CameraPeakNear(Scene(1.0, true), 1418, 214, 3), std::make_pair(1418, 214));

    // The same through a rendered window: 31 x 31 pixels from (1400, 200),
    // stored last window row first.
    debug_.SideOfPier = 1;
    debug_.CameraDimming = 10.0;
    TCameraInterface driver;
    Connect(driver, false);
    // 89300 of 1568 columns is 1400.2 and 19000 of 1056 rows is 200.6, both cut to whole pixels;
    // 2000 and 3000 give 31 x 31 in the same way.
    driver.WindowMode(89300, 19000, 2000, 3000, 0, 0);
    ASSERT_EQ(driver.GetWidth(0), 31);
    ASSERT_EQ(driver.GetHeight(0), 31);
    // No exposure is started, since that would drift the scene. The shift and the exposure time
    // that the rendering uses are set directly instead.
    SimuCamera().ShiftX.store(0.0);
    SimuCamera().ShiftY.store(0.0);
    SimuCamera().ExposureTime = 1.0;
    const std::vector<uint16_t> image = Read(driver);
    const size_t peak = std::max_element(image.begin(), image.end()) - image.begin();
    EXPECT_EQ(peak % 31, 1418u - 1400u);
    // Buffer row r shows window row 30 - r, so the row of the peak is turned back before it is
    // compared.
    EXPECT_EQ(30 - peak / 31, 214u - 200u);
}

TEST_F(Simulator, DarkFrameHoldsNoStars)
{
    TSimScene dark = Scene(1.0);
    dark.Dark = true;
    // Only 0.3 of the background, the fixed noise and the constant 1050.
    const double h = 0.22;
    // The first position is the centre of star 0, which would stand out clearly if the dark frame
    // still drew stars.
    for (const auto& [a, b] : {std::make_pair(150, 842), std::make_pair(1417, 213), std::make_pair(745, 525)})
        EXPECT_EQ(SimCameraPixel(dark, a, b, 1000.0),
                  static_cast<int32_t>(std::nearbyint(300.0 + SimPixelNoise(a, b) * h * 7000.0 + 1050.0)));

    TCameraInterface driver;
    Connect(driver, false);
    driver.WindowMode(8000, 78000, 2000, 3000, 0, 0); // 31 x 31 from (125, 823), around star 0
    // The second argument selects the frame: 0 is a dark, 1 a light.
    ASSERT_TRUE(driver.StartExposure(1.0, 0));
    const std::vector<uint16_t> image = Read(driver);
    // Each pixel within the darkest and brightest background it could draw.
    for (size_t k = 0; k < image.size(); ++k) {
        const int32_t a = 125 + static_cast<int32_t>(k % 31);
        // The buffer starts with the last window row, so k = 0 belongs to sensor row 853. The
        // fixed noise depends on the position, and a wrong row would give wrong limits.
        const int32_t b = 823 + 30 - static_cast<int32_t>(k / 31);
        const double noise = SimPixelNoise(a, b) * h * 7000.0 + 1050.0;
        // At 1 s the background is 1.2 times a value from 75 to 975. The dark frame keeps 0.3 of
        // it, so 27 to 351 are added to the noise.
        EXPECT_GE(image[k], std::floor(0.3 * 1.2 * 75.0 + noise)) << a << ", " << b;
        EXPECT_LE(image[k], std::ceil(0.3 * 1.2 * 975.0 + noise)) << a << ", " << b;
    }
    ASSERT_TRUE(driver.StartExposure(1.0, 1));
    const std::vector<uint16_t> light = Read(driver);
    EXPECT_GT(*std::max_element(light.begin(), light.end()), 2500);
}

TEST_F(Simulator, CoolerStepsTowardsItsSetpoint)
{
    TCameraInterface camera;
    Connect(camera, false);
    EXPECT_DOUBLE_EQ(camera.GetTemperature(), -5.5);
    camera.SetTemperature(-20.0, 100.0);
    std::vector<double> readings;
    // Each reading is also one cooling step of 0.7 degrees, so the number of calls matters. From
    // -5.5, reading 20 reaches -19.5; the next step would give -20.2 and is held at the setpoint.
    for (int k = 0; k < 22; ++k)
        readings.push_back(camera.GetTemperature());
    EXPECT_DOUBLE_EQ(readings[0], -6.2);
    EXPECT_DOUBLE_EQ(readings[1], -6.9);
    EXPECT_DOUBLE_EQ(readings[19], -19.5);
    EXPECT_DOUBLE_EQ(readings[20], -20.0);
    EXPECT_DOUBLE_EQ(readings[21], -20.0);
    EXPECT_EQ(camera.GetStatistics(), "-20.0\xC2\xB0  100%");
    // The statistics shake temperature and setpoint by the same amount.
    EXPECT_EQ(SimuCamera().Temperature, SimuCamera().Setpoint);
    // Temperatures are stored in thousandths of a degree, so this allows 0.03 degrees around -20.
    EXPECT_LE(std::abs(SimuCamera().Temperature + 20000), 30);

    TCameraInterface guider;
    Connect(guider, true);
    guider.SetTemperature(-10.0, 50.0);
    // Unlike the camera, the guider shows its setpoint at the first reading.
    EXPECT_DOUBLE_EQ(guider.GetTemperature(), -10.0);
    EXPECT_EQ(guider.GetStatistics(), "-10.0  80%");
    EXPECT_LE(std::abs(SimuGuider().Temperature + 10000), 25);
}

TEST_F(Simulator, MountMovesShiftBothScenes)
{
    debug_.TelescopeSpeedX = 5.0;
    debug_.TelescopeSpeedY = 3.0;
    debug_.AOSpeedX = 2.0;
    struct Case
    {
        int32_t direction, ms;
        bool activeOptics, invertY, west, pulseBackground;
        double angle;
        double dx, dy;
    };
    // Directions 1 and 2 move along X, 4 and 8 along Y, by speed times seconds: 3.0 x 2 s = 6.
    // Inverting Y changes the sign of Y, west of the pier that of X, and an angle of 90 turns an X
    // move into one along -Y. Direction 3 combines two opposite bits and moves nothing. Active
    // optics uses its own speed, 2.0.
    const Case cases[] = {
        {1, 1000, false, false, false, false, 0.0, 5.0, 0.0},
        {2, 1000, false, false, false, false, 0.0, -5.0, 0.0},
        {4, 2000, false, false, false, false, 0.0, 0.0, -6.0},
        {8, 2000, false, false, false, false, 0.0, 0.0, 6.0},
        {8, 2000, false, true, false, false, 0.0, 0.0, -6.0},
        {1, 1000, false, false, true, false, 0.0, -5.0, 0.0},
        {1, 1000, false, false, false, false, 90.0, 0.0, -5.0},
        {1, -1, false, false, false, true, 0.0, 1.0, 0.0}, // runs until stopped: 200 ms
        {3, 1000, false, false, false, false, 0.0, 0.0, 0.0},
        {1, 1000, true, false, false, false, 0.0, 2.0, 0.0},
    };
    for (const Case& c : cases) {
        // Shifts add up, so each case starts from a fresh pair. The reset also comes before Debug
        // is set for each simulator.
        ResetSimuCCDs(1);
        for (TSimuCCD* sim : {&SimuCamera(), &SimuGuider()}) {
            sim->Debug = &debug_;
            debug_.TelescopeInvY = debug_.AOInvY = c.invertY;
            debug_.SideOfPier = c.west ? 1 : 0;
            debug_.TelescopePulseBackground = c.pulseBackground;
            debug_.TelescopeAngle = debug_.AOAngle = c.angle;
            CamSimMountMove(*sim, c.direction, c.ms, c.activeOptics);
            EXPECT_NEAR(sim->ShiftX.load(), c.dx, 1e-12) << c.direction << " " << c.ms;
            EXPECT_NEAR(sim->ShiftY.load(), c.dy, 1e-12) << c.direction << " " << c.ms;
            // A background pulse ends 50 ms after its move, here 200 + 50. Other moves get an end
            // 1000 ms in the past, so they never count as running.
            EXPECT_EQ(sim->MoveEnd.load(), c.pulseBackground ? clock_.Ms() + 250.0 : clock_.Ms() - 1000.0);
        }
    }
    // The camera's stars follow: the scene moved by +5, the star by -5.
    CamSimResetShift(SimuCamera());
    // Clears the angle, pier side and inversions left by the last case; only the speed needed here
    // is set again.
    debug_ = TDebugOptions{};
    debug_.TelescopeSpeedX = 5.0;
    CamSimMountMove(SimuCamera(), 1, 1000, false);
    TSimScene scene = Scene(1.0);
    scene.ShiftX = SimuCamera().ShiftX.load();
    EXPECT_EQ(CameraPeakNear(scene, 145, 842, 3), std::make_pair(145, 842));
    CamSimResetShift(SimuCamera());
    EXPECT_EQ(SimuCamera().ShiftX.load(), 0.0);
}

TEST_F(Simulator, DefocusedStarsAreFourTimesWiderAndLower)
{
    // Star 0 centred on pixel (150, 842); its own part of a pixel is the
    // pixel minus the same pixel with the stars dimmed to nothing.
    const auto starPart = [](double focus, int32_t dx) {
        TSimScene scene = Scene(100.0);
        scene.ShiftX = 0.4;
        scene.ShiftY = 0.1;
        scene.FocusFactor = focus;
        TSimScene none = scene;
        none.Dimming = 0.0;
        return SimCameraPixel(scene, 150 + dx, 842, 0.0) - SimCameraPixel(none, 150 + dx, 842, 0.0);
    };
    const double sharp = starPart(1.0, 0);
    // A focus factor of 1/16 lowers the peak to a quarter, the square root of the factor, and
    // widens the star four times.
    const double soft = starPart(0.0625, 0);
    EXPECT_GT(sharp, 30000.0);
    EXPECT_NEAR(sharp / soft, 4.0, 0.01);
    // The profile at 4 pixels of the soft star is that at 1 pixel of the sharp one.
    EXPECT_NEAR(starPart(1.0, 1) / sharp, starPart(0.0625, 4) / soft, 0.002);
}

TEST_F(Simulator, FieldTurnsOnlyBeyondAtwentiethOfADegree)
{
    TCameraInterface driver;
    Connect(driver, false);
    // A corner of the sensor, far from the centre the field turns about.
    const auto render = [&](double angle) {
        // The same seed for each picture repeats the drift and the background, so a difference
        // between two pictures can only come from the angle.
        ResetSimuCCDs(99);
        SimuCamera().Debug = &debug_;
        SimuCamera().FieldAngle.store(angle);
        driver.WindowMode(0, 0, 2000, 3000, 0, 0);
        driver.StartExposure(1.0, 1);
        return Read(driver);
    };
    const std::vector<uint16_t> straight = render(0.0);
    EXPECT_EQ(render(0.04), straight);
    // The limit itself, 0.05, still leaves the field unturned, in either direction.
    EXPECT_EQ(render(-0.05), straight);
    EXPECT_NE(render(0.06), straight);
}

TEST_F(Simulator, FixedNoiseWorkedByHand)
{
    // c is the low 16 bits of the output of the third generator step; the
    // noise is (c x 1.4496070801861601e-05)^64, plus ((c - 65525) x 0.1)^5
    // above 65525.
    struct Case
    {
        int32_t a, b;
        double noise;
    };
    const Case cases[] = {
        {0, 0, 1.1836435894057762e-16},      // c = 38895
        {1417, 213, 1.0585505131479288e-04}, // c = 59791
        {1456, 13, 0.6279775115930678},      // c = 65534: a hot pixel
    };
    // The tolerance is relative because the values run from 1e-16 to 0.6. For c = 65534 the second
    // term is 0.9^5 = 0.59049, and the power adds about 0.0375.
    for (const Case& c : cases)
        EXPECT_NEAR(SimPixelNoise(c.a, c.b), c.noise, c.noise * 1e-12) << c.a << ", " << c.b;
}

TEST_F(Simulator, BackgroundStaysInItsRange)
{
    TRandom113 random;
    random.Seed(5);
    for (const double t : {0.0, 1.0, 100.0, 2000.0}) {
        // The background is (sqrt(t) + 0.2) times a value from 75 to 975, capped at 30000. At 1 s
        // the range is 90 to 1170. Of the times here only 2000 s can reach the cap: 44.92 x 975 is
        // about 43800.
        const double limit = std::min((std::sqrt(t) + 0.2) * 975.0, 30000.0);
        for (int k = 0; k < 1000; ++k) {
            const double background = SimBackground(t, random);
            EXPECT_GE(background, (std::sqrt(t) + 0.2) * 75.0 - 1e-9);
            EXPECT_LE(background, limit + 1e-9);
        }
    }
}

TEST_F(Simulator, GuiderStarVariations)
{
    TSimScene scene = Scene(5.0);
    const auto at = [&scene](double x, double y) {
        return SimGuiderPixel(scene, static_cast<int32_t>(std::nearbyint(x)),
                              static_cast<int32_t>(std::nearbyint(y)), 0.0);
    };
    // A spot without a star gives the level that the star pixels are compared with.
    const int32_t quiet = at(320, 20);
    EXPECT_GT(at(94.0, 53.5), quiet + 5000); // star 4
    scene.DualStars = 3.0;
    EXPECT_LT(at(94.0, 53.5), quiet + 100);    // only stars 0 and 6
    EXPECT_GT(at(178.4, 285.1), quiet + 5000); // star 6 beside star 0
    // With crazy stars on, Alternation decides which of two spots, 2 by 3 pixels apart, is the
    // brighter one.
    scene.CrazyStars = true;
    scene.Alternation = true;
    EXPECT_LT(at(180.4, 288.1), at(178.4, 285.1));
    scene.Alternation = false;
    EXPECT_GT(at(180.4, 288.1), at(178.4, 285.1));
    scene = Scene(5.0, true);
    EXPECT_GT(at(640 - 94.0, 416 - 53.5), quiet + 5000);
}

TEST_F(Simulator, DriversThroughTheSameTable)
{
    TCameraInterface camera;
    Connect(camera, false);
    EXPECT_EQ(camera.GetTitle(), "Camera Simulator");
    EXPECT_TRUE(camera.IsSecondary());
    EXPECT_EQ(camera.GetFamily(), 0);
    TBinningData modes;
    camera.GetModes(modes);
    EXPECT_EQ(modes.ModeCount, 3);
    EXPECT_EQ(modes.FocusModeCount, 3);
    EXPECT_EQ(modes.ModeNames[2], "3 X 3");
    EXPECT_EQ(modes.BinningCount, 0);
    EXPECT_DOUBLE_EQ(camera.GetGain(), 25.0);
    EXPECT_DOUBLE_EQ(camera.GetOffset(), 500.0);
    camera.SetGain(31.5);
    EXPECT_DOUBLE_EQ(camera.GetGain(), 31.5);
    EXPECT_EQ(camera.TelescopeRelay(0, 0).Value, 0);
    camera.WindowMode(0, 0, 50000, 50000, 0, 0);
    // Moves the window by whole pixels from where it is. The result is not held inside the sensor,
    // as WindowY becomes -1.
    EXPECT_TRUE(camera.ModifyWindow(1, -1, 0, 0));
    EXPECT_EQ(SimuCamera().WindowX, 1);
    EXPECT_EQ(SimuCamera().WindowY, -1);

    TCameraInterface guider;
    Connect(guider, true);
    EXPECT_EQ(guider.GetTitle(), "Guider Simulator");
    guider.GetModes(modes);
    EXPECT_EQ(modes.ModeCount, 2);
    EXPECT_EQ(guider.TelescopeRelay(1, 0).Text, "Guider simulator relays");
    // 12 is 4 and 8 together, not a single direction, so the relay refuses it, while 4 alone is
    // accepted.
    EXPECT_EQ(guider.TelescopeRelay(12, 1).Value, 0);
    EXPECT_EQ(guider.TelescopeRelay(4, 500).Value, 1);
    EXPECT_EQ(guider.GetGain(), 0.0);

    // A guide exposure waits its time and 100 ms, then renders.
    guider.WindowMode(0, 0, 100000, 100000, 0, 0);
    std::vector<uint16_t> frame(640 * 416, 0);
    // The stamp tells the driver how large a picture the buffer can take, so it is written before
    // the exposure and renewed before the buffer is used again.
    StampImageBufferHeader(frame, 640, 416);
    const uint32_t start = clock_.Ms();
    const bool flipped = SimuGuider().Alternation;
    EXPECT_TRUE(guider.GuideExposure(2.0, 1, frame));
    // The wait runs on the manual clock and moves it: 2000 ms of exposure and 100 ms more.
    EXPECT_EQ(clock_.Ms() - start, 2100u);
    EXPECT_NE(SimuGuider().Alternation, flipped);
    // The constant 1050 is in each pixel, so this also shows that no element kept its initial
    // zero.
    EXPECT_GE(*std::min_element(frame.begin(), frame.end()), 1050);
    EXPECT_GT(*std::max_element(frame.begin(), frame.end()), 5000);

    // A buffer whose stamp is smaller than the window is not written.
    std::vector<uint16_t> small(100, 7);
    StampImageBufferHeader(small, 10, 10);
    // The stamp says 10 x 10 while the window is 640 x 416. The call fails before it writes, which
    // keeps it from running past the end of the buffer.
    EXPECT_FALSE(guider.FastExposure(0.0, 1, small));
    EXPECT_EQ(small[50], 7);

    // A failed download reaches the caller in two ways: the call returns false and the fast error
    // is set. A failed start below does the same.
    debug_.CameraErrorDownload = true;
    StampImageBufferHeader(frame, 640, 416);
    EXPECT_FALSE(guider.FastExposure(0.1, 1, frame));
    EXPECT_TRUE(guider.TakeFastError());
    EXPECT_FALSE(guider.ReadImage(640, 416, frame));
    debug_.CameraErrorDownload = false;
    debug_.CameraErrorStartExpo = true;
    EXPECT_FALSE(guider.StartFastExposureAsync(0.1, 1, frame));
    EXPECT_TRUE(guider.TakeFastError());
}

TEST_F(Simulator, FramesDuringABackgroundPulseAreDark)
{
    // Set before the move, because the end of the pulse is worked out when the move begins;
    // without the option the end would already lie in the past.
    debug_.TelescopePulseBackground = true;
    CamSimMountMove(SimuGuider(), 1, 1000, false);
    TCameraInterface guider;
    Connect(guider, true);
    guider.WindowMode(0, 0, 100000, 100000, 0, 0);
    std::vector<uint16_t> frame(640 * 416, 0);
    StampImageBufferHeader(frame, 640, 416);
    EXPECT_TRUE(guider.FastExposure(0.5, 1, frame));
    // A light frame was asked for, but the running pulse turns it into a dark one.
    EXPECT_TRUE(SimuGuider().Dark);
    // The move ended 1050 ms after it began: light again.
    clock_.AdvanceMs(500);
    StampImageBufferHeader(frame, 640, 416);
    EXPECT_TRUE(guider.FastExposure(0.5, 1, frame));
    EXPECT_FALSE(SimuGuider().Dark);
}

} // namespace
} // namespace ov
