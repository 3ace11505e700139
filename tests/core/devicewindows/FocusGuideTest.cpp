/*
 * Checks how a star on an image becomes a running focus or guide window. Pure functions for
 * orientation, box sizes and frame conversion are checked against tables of numbers. The rest
 * drives TFocusGuide with simulated cameras: a request looks at the active document, takes a
 * guider frame if there is none, turns the selection into fractions of the sensor and hands them
 * to a subframe window. Fake windows record those calls, and makers installed by the fixture
 * create them on demand. Clock, options, simulators and UI services are process-wide and are reset
 * in TearDown.
 */
#include "devicewindows/TFocusGuide.h"

#include "base/image/TAImage.h"
#include "base/options/TDebugOptions.h"
#include "base/options/TOVOptions.h"
#include "devices/CameraPluginNames.h"
#include "devices/DeviceLog.h"
#include "devices/TACamera.h"
#include "devices/TSimuCCD.h"
#include "devicewindows/ICameraDocuments.h"
#include "devicewindows/IFormGUIAutofocus.h"
#include "devicewindows/IFormGUIAutoguide.h"
#include "devicewindows/IFormGUISubFocus.h"
#include "devicewindows/IFormGUISubGuide.h"
#include "devicewindows/TCameraConnection.h"
#include "devicewindows/TExposureEngine.h"
#include "documents/uAstroDoc.h"
#include "platform/Clock.h"
#include "tools/ToolWindowMaker.h"
#include "vcl/EOrvetica.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace ov::test::focus_guide {

// Documents without windows: a shown document is kept and becomes the
// active one.
class TFocusDocuments : public ICameraDocuments
{
public:
    // Set by showing, adding or bringing to front; a test may also assign it directly to choose
    // the image the next request looks at.
    TAstroDocument* ActiveDocument() override { return Active; }
    TAstroDocument* ShowInNewWindow(std::unique_ptr<TAstroDocument> document, int32_t zoom, bool) override
    {
        Zooms.push_back(zoom);
        Shown.push_back(std::move(document));
        Active = Shown.back().get();
        return Active;
    }
    void BringToFront(TAstroDocument* document) override { Active = document; }
    int32_t SaveFits(const std::string&, bool, TAstroDocument*) override { return 0; }
    void MarkSaturatedStars(TAstroDocument*) override {}
    int32_t AvailVirtualMB() override { return 100000; }

    // A document of that size and kind, active and kept here.
    TAstroDocument* Add(int32_t width, int32_t height, uint8_t kind, float level = 100.0f)
    {
        // Fills the image with one flat level, which holds no star, so a test that needs one
        // paints it afterwards.
        auto image = std::make_unique<TAImage>();
        image->SetSizeRaw(width, height, false);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                image->Main->SetPixel(x, y, level);
        Shown.push_back(TAstroDocument::CreateFromImage(std::move(image)));
        Active = Shown.back().get();
        // The tests use 1 for an image of the main camera, 2 for one of the guide camera and 0 for
        // a dark frame. Requests compare it with the camera they are meant for.
        Active->Kind = kind;
        return Active;
    }

    std::vector<std::unique_ptr<TAstroDocument>> Shown;
    std::vector<int32_t> Zooms;
    TAstroDocument* Active = nullptr;
};

// What a subframe window was handed.
struct TCameraModeCall
{
    int32_t ImageWidth = 0;
    int32_t ImageHeight = 0;
    // Left edge, top edge, width and height as parts of the whole image, so 0.1 is a tenth of its
    // width or height.
    TFrameFractions Fractions;
    int32_t Mode = -1;
    // Recorded by the focus window; the guide window has no such argument and leaves it false.
    bool FromScript = false;
    // The plane handed to the guide window, borrowed and not owned; the focus window has no dark
    // and records null.
    const TBWImage* Dark = nullptr;
};

// Registers itself as the focus window when built and clears the registration when destroyed, so
// code that looks for the window finds this fake just as long as it lives.
class TFakeFocusWindow : public IFormGUISubFocus
{
public:
    TFakeFocusWindow() { SetFormGUISubFocus(this); }
    ~TFakeFocusWindow() override { SetFormGUISubFocus(nullptr); }
    void SetCameraMode(int32_t w, int32_t h, double x, double y, double width, double height, int32_t mode,
                       bool fromScript) override
    {
        Calls.push_back({w, h, {x, y, width, height}, mode, fromScript, nullptr});
        // Sampled inside the call because LiveView is on only while the window is being started;
        // read afterwards it would be false again.
        LiveViewSeen = LiveView;
    }
    void Tick() override {}
    std::vector<TCameraModeCall> Calls;
    bool LiveViewSeen = false;
};

// Same scheme for the guide window, which also records the dark plane it is given.
class TFakeGuideWindow : public IFormGUISubGuide
{
public:
    TFakeGuideWindow() { SetFormGUISubGuide(this); }
    ~TFakeGuideWindow() override
    {
        // Clears the registration only if this fake still holds it, so that a window registered
        // later is left in place.
        if (FormGUISubGuide() == this) SetFormGUISubGuide(nullptr);
    }
    void SetCameraMode(int32_t w, int32_t h, double x, double y, double width, double height, int32_t mode,
                       const TBWImage* dark) override
    {
        Calls.push_back({w, h, {x, y, width, height}, mode, false, dark});
    }
    int32_t GuideState() const override { return Mode; }
    void Tick() override {}
    void CancelPending() override {}
    std::vector<TCameraModeCall> Calls;
    int32_t Mode = 2;
};

class TFakeAutofocus : public IFormGUIAutofocus
{
public:
    TFakeAutofocus() { SetFormGUIAutofocus(this); }
    ~TFakeAutofocus() override { SetFormGUIAutofocus(nullptr); }
    // Counts the resets, so a test can tell whether the window was prepared before the run.
    void ResetStop() override { ++Resets; }
    void CopyBinnings(const std::vector<std::string>& names, int32_t index) override
    {
        Names = names;
        Index = index;
    }
    void SetParameters(double, int32_t, int32_t, int32_t, int32_t, bool) override {}
    void SetStartPosition(int32_t) override {}
    void Run(bool fromSequence) override { Runs.push_back(fromSequence); }
    int32_t Resets = 0;
    std::vector<std::string> Names;
    int32_t Index = -1;
    std::vector<bool> Runs;
};

class TFakeAutoguide : public IFormGUIAutoguide
{
public:
    TFakeAutoguide() { SetFormGUIAutoguide(this); }
    ~TFakeAutoguide() override { SetFormGUIAutoguide(nullptr); }
    // Counts preparations: opening the window prepares it, bringing an open one back does not.
    void Prepare() override { ++Prepares; }
    void CopyBinnings(const std::vector<std::string>& names, int32_t index) override
    {
        Names = names;
        Index = index;
    }
    void NotifyImage() override {}
    void StartSettleWait() override {}
    bool PauseDue() const override { return false; }
    bool SettleDue() const override { return false; }
    std::string SettleCountdownText() const override { return {}; }
    void RequestRestart() override {}
    void Stop() override {}
    int32_t Prepares = 0;
    std::vector<std::string> Names;
    int32_t Index = -1;
};

// Installs the makers of the four windows for the test's life: each window
// is made on first use and "shown" by setting its open flag.
template <class I, class TFake> class TInstalledMaker
{
public:
    TInstalledMaker()
    {
        // Both functions capture this object, so it must stay where it is while they are
        // installed. The first makes a window and keeps ownership in Windows, handing out a plain
        // pointer; the second stands in for showing it.
        ToolWindowMaker<I>() = {[this]() -> I* {
                                    Windows.push_back(std::make_unique<TFake>());
                                    return Windows.back().get();
                                },
                                [this](I& window) {
                                    window.WindowOpen = true;
                                    ++Shows;
                                }};
    }
    // Removes the makers first; the windows are destroyed after that and take back their own
    // registrations.
    ~TInstalledMaker() { ToolWindowMaker<I>() = {}; }
    TFake* Last() { return Windows.empty() ? nullptr : Windows.back().get(); }
    std::vector<std::unique_ptr<TFake>> Windows;
    int32_t Shows = 0;
};

class FocusGuide : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::SetClock(&clock_);
        vcl::SetUiServices(&ui_);
        ResetDeviceLog();
        ResetSimuCCDs(4321);
        // Set after the simulators are reset, the same order as when a test resets them later and
        // sets the pointer again. It refers to a member of this fixture.
        SimuCamera().Debug = &debug_;
        SimuGuider().Debug = &debug_;
    }
    void TearDown() override
    {
        camera_.Disconnect();
        guide_.Disconnect();
        ResetSimuCCDs(0);
        ResetGlobalOptions();
        ResetDeviceLog();
        vcl::SetUiServices(nullptr);
        platform::SetClock(nullptr);
    }
    void ConnectMain(int32_t family = 0)
    {
        // The family is set before connecting, so the camera reports it from the start. The tests
        // use it to choose between cameras with and without an integrated guide sensor.
        SimuCamera().Family = family;
        ASSERT_TRUE(camera_.Connect(CameraSimulatorFile64, 0, 906, false, false));
        camera_.ShowDriverDialog(1);
        ASSERT_TRUE(camera_.ReadCameraOK());
        camera_.SetThreaded(false);
    }
    void ConnectGuide()
    {
        ASSERT_TRUE(guide_.Connect(GuiderSimulatorFile64, 0, 906, true, false));
        guide_.ShowDriverDialog(1);
        ASSERT_TRUE(guide_.ReadCameraOK());
        guide_.SetThreaded(false);
    }
    // Joins caption and text with a bar, so one comparison covers the number, the order and the
    // wording of the boxes.
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : ui_.Boxes)
            texts.push_back(box.Caption + "|" + box.Text);
        return texts;
    }

    platform::TManualClock clock_{100000};
    vcl::TRecordingUiServices ui_;
    TDebugOptions debug_;
    TACamera camera_;
    TACamera guide_;
    TFocusDocuments documents_;
    TExposureEngine engine_{camera_, guide_, documents_};
    TCameraConnection connection_{camera_, guide_, nullptr, engine_};
    // The declaration order matters: the engine is built from the cameras and documents, the
    // connection also from the engine, and the page from all of them. The makers come last, so
    // their windows are destroyed before the page.
    TFocusGuide page_{camera_, guide_, documents_, engine_, connection_};
    TInstalledMaker<IFormGUISubFocus, TFakeFocusWindow> focusMaker_;
    TInstalledMaker<IFormGUISubGuide, TFakeGuideWindow> guideMaker_;
};

TEST(FocusGuideGeometry, SelectionsTurnIntoTheSensorsOrientation)
{
    struct TOrientationCase
    {
        const char* Name;
        bool GuideCamera;
        bool FlipHor;
        bool FlipVer;
        bool Rotate180;
        bool Rotate90;
        bool FlipH;
        bool FlipV;
        // The position and size on the sensor that the one common selection must give under these
        // flags.
        TFrameFractions Expected;
    };
    // The selection: x 10 %, y 30 %, width 20 %, height 10 %.
    const TOrientationCase cases[] = {
        {"main plain", false, false, false, false, false, false, false, {0.1, 0.3, 0.2, 0.1}},
        {"main quarter turn", false, false, false, false, true, false, false, {0.6, 0.1, 0.1, 0.2}},
        {"main quarter turn mirrored", false, true, false, false, true, false, false, {0.3, 0.1, 0.1, 0.2}},
        {"main mirrored", false, true, false, false, false, false, false, {0.7, 0.3, 0.2, 0.1}},
        {"main upside down", false, false, true, false, false, false, false, {0.1, 0.6, 0.2, 0.1}},
        {"main half turn", false, false, false, true, false, false, false, {0.7, 0.6, 0.2, 0.1}},
        {"main guide flips ignored", false, false, false, false, false, true, true, {0.1, 0.3, 0.2, 0.1}},
        {"guide plain", true, false, false, false, false, false, false, {0.1, 0.3, 0.2, 0.1}},
        {"guide quarter turn ignored", true, false, false, false, true, false, false, {0.1, 0.3, 0.2, 0.1}},
        {"guide mirrored", true, true, false, false, false, false, false, {0.7, 0.3, 0.2, 0.1}},
        {"guide mirrored like the guider",
         true,
         true,
         false,
         false,
         false,
         true,
         false,
         {0.1, 0.3, 0.2, 0.1}},
        {"guide FlipH alone", true, false, false, false, false, true, false, {0.7, 0.3, 0.2, 0.1}},
        {"guide upside down", true, false, true, false, false, false, false, {0.1, 0.6, 0.2, 0.1}},
        {"guide FlipV alone", true, false, false, false, false, false, true, {0.1, 0.6, 0.2, 0.1}},
        {"guide half turn", true, false, false, true, false, false, false, {0.7, 0.6, 0.2, 0.1}},
        {"guide half turn as guider", true, false, false, true, false, true, true, {0.1, 0.3, 0.2, 0.1}},
    };
    for (const TOrientationCase& c : cases) {
        TCameraImageOptions look;
        look.FlipHor = c.FlipHor;
        look.FlipVer = c.FlipVer;
        look.Rotate180 = c.Rotate180;
        look.Rotate90 = c.Rotate90;
        // For the guide camera the guide flips and the image flips cancel each other, and a half
        // turn counts as both image flips. FlipHor with FlipH therefore changes nothing, while
        // either alone mirrors.
        TGuideOptions guide;
        guide.FlipH = c.FlipH;
        guide.FlipV = c.FlipV;
        // A mirror gives X = 1 - x - width, here 1 - 0.1 - 0.2 = 0.7. A quarter turn gives X = 1 -
        // (y + height) = 0.6 and Y = x = 0.1, and swaps width and height. The turn is undone
        // before the mirror: mirroring that 0.6 with its width of 0.1 gives the 0.3 of the
        // combined case.
        const TFrameFractions f = FractionsToSensor({0.1, 0.3, 0.2, 0.1}, c.GuideCamera, look, guide);
        SCOPED_TRACE(c.Name);
        // The fractions come from subtractions such as 1 - 0.4 that are not exact in binary, hence
        // a tolerance instead of equality.
        EXPECT_NEAR(f.X, c.Expected.X, 1e-12);
        EXPECT_NEAR(f.Y, c.Expected.Y, 1e-12);
        EXPECT_NEAR(f.Width, c.Expected.Width, 1e-12);
        EXPECT_NEAR(f.Height, c.Expected.Height, 1e-12);
    }
}

TEST(FocusGuideGeometry, StarBoxesUseIntegerArithmetic)
{
    // The mean side is divided by 500 and 18 is added, each division dropping its remainder: (1568
    // + 1056) / 2 = 1312, 1312 / 500 = 2, and 2 + 18 = 20. Images with a mean side below 500 stay
    // at 18.
    EXPECT_EQ(BrightestStarHalfSize(1568, 1056), 20);
    EXPECT_EQ(BrightestStarHalfSize(640, 416), 19);
    EXPECT_EQ(BrightestStarHalfSize(100, 100), 18);
    EXPECT_EQ(BrightestStarHalfSize(5000, 4000), 27);
    int32_t a = 0;
    int32_t b = 0;
    LiveViewHalfSizes(30, 1568, 1056, a, b);
    EXPECT_EQ(a, 235); // 30 x 1569 / 200 = 235.35
    EXPECT_EQ(b, 158); // 30 x 1057 / 200 = 158.55
    // At 100 percent the half size is about half the side: 100 x 100 / 200 = 50 for width 99, and
    // 100 x 11 / 200 = 5.5, cut to 5, for height 10.
    LiveViewHalfSizes(100, 99, 10, a, b);
    EXPECT_EQ(a, 50);
    EXPECT_EQ(b, 5);
}

TEST(FocusGuideGeometry, GuideFramesConvertWithDarkFloorAndMirrors)
{
    // 3 x 2 samples, row 0 first.
    const std::vector<uint16_t> frame = {10, 20, 30, 40, 50, 65535};
    // Sample by sample this gives 10 - 5 = 5, then 20 - 25 floored to 0, 30, 39, 0 and 65535 -
    // 65534 = 1. Floor and full range are both covered.
    const std::vector<uint16_t> dark = {5, 25, 0, 1, 50, 65534};
    struct TConvertCase
    {
        bool WithDark;
        bool MirrorX;
        bool MirrorY;
        std::vector<float> Expected;
    };
    const TConvertCase cases[] = {
        {false, false, false, {10, 20, 30, 40, 50, 65535}}, {false, true, false, {30, 20, 10, 65535, 50, 40}},
        {false, false, true, {40, 50, 65535, 10, 20, 30}},  {false, true, true, {65535, 50, 40, 30, 20, 10}},
        {true, false, false, {5, 0, 30, 39, 0, 1}},         {true, true, true, {1, 0, 39, 30, 0, 5}},
    };
    for (const TConvertCase& c : cases) {
        TBWImage plane;
        plane.SetSize(3, 2);
        // An empty span means no dark frame. When there is one, it is subtracted at the same
        // sample index and the mirrors then move the results, so the doubly mirrored row is the
        // plain one read backwards.
        ConvertGuideFrame(frame, c.WithDark ? std::span<const uint16_t>(dark) : std::span<const uint16_t>(),
                          plane, c.MirrorX, c.MirrorY);
        std::vector<float> got;
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 3; ++x)
                got.push_back(plane.GetPixelFast(x, y));
        EXPECT_EQ(got, c.Expected) << c.WithDark << c.MirrorX << c.MirrorY;
    }
    // A frame shorter than the plane is no frame: the plane keeps its pixels.
    TBWImage plane;
    plane.SetSize(3, 2);
    plane.SetPixel(0, 0, 7.0f);
    // Five samples for a plane of six. The 7 set beforehand would have become 10 if any conversion
    // had started.
    ConvertGuideFrame(std::span<const uint16_t>(frame).first(5), {}, plane, false, false);
    EXPECT_EQ(plane.GetPixelFast(0, 0), 7.0f);
}

TEST(FocusGuideGeometry, WideRowsConvertLikeSampleBySample)
{
    // Rows of 8-sample blocks and a tail, samples on both sides of the dark.
    const int32_t width = 27;
    const int32_t height = 4;
    std::vector<uint16_t> frame(width * height);
    std::vector<uint16_t> dark(width * height);
    uint32_t seed = 12345;
    for (size_t i = 0; i < frame.size(); ++i) {
        // A fixed seed and wrapping 32-bit arithmetic give the same scattered samples on each run.
        seed = seed * 1664525u + 1013904223u;
        frame[i] = static_cast<uint16_t>(seed >> 16);
        // Every third dark sample is 65535 and forces the result to the floor. The others are a
        // sixteenth of the frame sample, so there the difference stays positive or zero.
        dark[i] = static_cast<uint16_t>(i % 3 == 0 ? 65535 : (seed >> 20));
    }
    for (const bool withDark : {false, true})
        for (const bool mirrorX : {false, true})
            for (const bool mirrorY : {false, true}) {
                TBWImage plane;
                plane.SetSize(width, height);
                ConvertGuideFrame(frame,
                                  withDark ? std::span<const uint16_t>(dark) : std::span<const uint16_t>(),
                                  plane, mirrorX, mirrorY);
                // Differences are counted, so that a faulty combination reports one number instead
                // of up to 108 separate failures.
                int32_t wrong = 0;
                for (int32_t y = 0; y < height; ++y)
                    for (int32_t x = 0; x < width; ++x) {
                        // The source sample for plane position (x, y): with both mirrors on, (0,
                        // 0) reads row 3, column 26, the last sample of the frame.
                        const size_t i = static_cast<size_t>(mirrorY ? height - 1 - y : y) * width +
                                         static_cast<size_t>(mirrorX ? width - 1 - x : x);
                        // The 16-bit samples are widened to int before the subtraction, so a
                        // darker frame gives a negative number that max turns into 0 instead of
                        // wrapping around.
                        const int32_t expected = withDark ? std::max(0, frame[i] - dark[i]) : frame[i];
                        if (plane.GetPixelFast(x, y) != static_cast<float>(expected)) ++wrong;
                    }
                EXPECT_EQ(wrong, 0) << withDark << mirrorX << mirrorY;
            }
}

TEST_F(FocusGuide, GuideRequestsUseTheIntegratedSensorOfFamilies158)
{
    // Pairs of camera family and expected mode: 1 means the sensor built into the main camera, 2
    // the separate guide camera. Families 1, 5 and 8 have the built-in one.
    const std::pair<int32_t, int32_t> cases[] = {{0, 2}, {1, 1}, {3, 2}, {5, 1}, {7, 2}, {8, 1}};
    for (const auto& [family, mode] : cases) {
        ConnectMain(family);
        EXPECT_EQ(page_.GuideCameraMode(), mode) << family;
        camera_.Disconnect();
    }
    // Without a main camera the guide camera is meant.
    EXPECT_EQ(page_.GuideCameraMode(), kFocusCameraGuide);
}

TEST_F(FocusGuide, ASelectionOnAQuarterTurnedFrameReachesTheFocusWindowInSensorOrientation)
{
    ConnectMain();
    GlobalOptions.CameraImage.Rotate90 = true;
    bool told = false;
    // Set by the callback, which must come once the subframe window is started.
    page_.OnSubframeWindow = [&told] { told = true; };
    engine_.SetStatus("old", false);
    TAstroDocument* image = documents_.Add(200, 100, 1);
    // x 10 % (20..59 of 200), y 30 % (30..39 of 100).
    image->SelectRect(20, 59, 30, 39);
    page_.MainCameraButton(false);
    TFakeFocusWindow* focus = focusMaker_.Last();
    ASSERT_NE(focus, nullptr);
    ASSERT_EQ(focus->Calls.size(), 1u);
    const TCameraModeCall& call = focus->Calls[0];
    // The size passed on is that of the image as shown; just the fractions are turned to the
    // sensor.
    EXPECT_EQ(call.ImageWidth, 200);
    EXPECT_EQ(call.ImageHeight, 100);
    // 0.1 is the selection's height and 0.3 its top edge, so the left edge on the sensor is 0.6.
    // The old left edge becomes the top, and the two sizes trade places.
    EXPECT_NEAR(call.Fractions.X, 1.0 - (0.1 + 0.3), 1e-12);
    EXPECT_NEAR(call.Fractions.Y, 0.1, 1e-12);
    EXPECT_NEAR(call.Fractions.Width, 0.1, 1e-12);
    EXPECT_NEAR(call.Fractions.Height, 0.2, 1e-12);
    EXPECT_EQ(call.Mode, kFocusCameraMain);
    EXPECT_FALSE(call.FromScript);
    EXPECT_TRUE(focus->WindowOpen);
    EXPECT_TRUE(told);
    // Starting the window also wipes the old status text.
    EXPECT_EQ(engine_.StatusText, "");
    EXPECT_TRUE(guideMaker_.Windows.empty());

    // With the focus window open nothing more starts.
    page_.MainCameraButton(true);
    EXPECT_EQ(focus->Calls.size(), 1u);
    EXPECT_TRUE(guideMaker_.Windows.empty());
}

TEST_F(FocusGuide, MainCameraButtonsNeedAConnectedIdleCamera)
{
    TAstroDocument* image = documents_.Add(200, 100, 1);
    // The image has a valid selection throughout, so the camera's state is all that can stop the
    // requests below.
    image->SelectRect(20, 59, 30, 39);
    page_.MainCameraButton(false);
    page_.FullFrameFocusButton();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Camera|Camera is not connected.",
                                                    "Camera|Camera is not connected."}));
    EXPECT_TRUE(focusMaker_.Windows.empty());

    ConnectMain();
    // An active sequence turns the button away, and no window is made. The same call succeeds as
    // soon as the sequence is inactive.
    engine_.Sequence.Start();
    page_.MainCameraButton(false);
    EXPECT_TRUE(focusMaker_.Windows.empty());
    engine_.Sequence.Active = false;
    page_.MainCameraButton(false);
    EXPECT_EQ(focusMaker_.Windows.size(), 1u);
}

TEST_F(FocusGuide, WithoutASelectionTheUserIsToldWhatToDo)
{
    ConnectMain();
    ConnectGuide();
    // No image at all.
    page_.StartFocusGuide(false, false, false, nullptr);
    // The arguments are: guide instead of focus, use the guide camera, called from a script, and
    // the star record a script supplies. This asks for guiding with the main camera.
    page_.StartFocusGuide(true, false, false, nullptr);
    // An image without a selection: the guide asks for a rectangle.
    documents_.Add(200, 100, 1);
    page_.StartFocusGuide(true, false, false, nullptr);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                              "Focus|Before focusing with the main camera\rdownload a full image clicking "
                              "\"START\".",
                              "Focus|Before autoguiding with the main camera\rdownload a full image clicking "
                              "\"START\".",
                              "Focus|Please select a rectangle around a star."}));
    // Focusing with the main camera offers the centring panel instead.
    page_.Panel.FocusOnSelectedEnabled = true;
    int32_t shown = 0;
    page_.OnPanel = [&shown] { ++shown; };
    page_.StartFocusGuide(false, false, false, nullptr);
    EXPECT_TRUE(page_.Panel.CenterPanelVisible);
    EXPECT_FALSE(page_.Panel.FocusOnSelectedEnabled);
    EXPECT_EQ(shown, 1);
    // A guide-camera image is the other camera's for the main camera.
    documents_.Add(200, 100, 2)->SelectRect(20, 59, 30, 39);
    page_.StartFocusGuide(false, false, false, nullptr);
    EXPECT_EQ(engine_.StatusText, "Current image is from the other camera.");
    // Still the three boxes from before: the wrong camera's image is reported in the status line,
    // not in a box.
    EXPECT_EQ(ui_.Boxes.size(), 3u);
    EXPECT_TRUE(focusMaker_.Windows.empty());
    EXPECT_TRUE(guideMaker_.Windows.empty());
}

TEST_F(FocusGuide, FocusOnBrightestSelectsTheStarsBoxAndClosesThePanel)
{
    ConnectMain();
    TAstroDocument* image = documents_.Add(300, 200, 1, 100.0f);
    // One star: a small bright blob at (120, 80).
    for (int32_t dy = -2; dy <= 2; ++dy)
        for (int32_t dx = -2; dx <= 2; ++dx)
            image->Image->Main->SetPixel(120 + dx, 80 + dy, 100.0f + 4000.0f / (1 + dx * dx + dy * dy));
    page_.Panel.CenterPanelVisible = true;
    page_.FocusOnBrightest();
    EXPECT_FALSE(page_.Panel.CenterPanelVisible);
    // Half size (300 + 200) / 2 div 500 + 18 = 18.
    EXPECT_EQ(image->SelRect.X1, 102);
    EXPECT_EQ(image->SelRect.X2, 138);
    EXPECT_EQ(image->SelRect.Y1, 62);
    EXPECT_EQ(image->SelRect.Y2, 98);
    ASSERT_EQ(focusMaker_.Windows.size(), 1u);
    EXPECT_NEAR(focusMaker_.Last()->Calls.at(0).Fractions.X, 102.0 / 300.0, 1e-12);
}

TEST_F(FocusGuide, ManualCenteringSelectsTheCentreAndFlagsLiveViewDuringTheStart)
{
    ConnectMain();
    // Already registered as the focus window by its constructor. With the maker's Create function
    // removed below, the start has to use this one.
    TFakeFocusWindow focus;
    ToolWindowMaker<IFormGUISubFocus>().Create = nullptr;
    TAstroDocument* image = documents_.Add(400, 200, 1);
    page_.Panel.CenSubframe = 50;
    page_.ManualCentering();
    // 50 x 401 / 200 = 100, 50 x 201 / 200 = 50 around the centre (200, 100).
    EXPECT_EQ(image->SelRect.X1, 100);
    EXPECT_EQ(image->SelRect.X2, 300);
    EXPECT_EQ(image->SelRect.Y1, 50);
    EXPECT_EQ(image->SelRect.Y2, 150);
    ASSERT_EQ(focus.Calls.size(), 1u);
    EXPECT_TRUE(focus.LiveViewSeen);
    EXPECT_FALSE(focus.LiveView);
}

TEST_F(FocusGuide, ManualCenteringFlagsAFocusWindowMadeForIt)
{
    ConnectMain();
    documents_.Add(400, 200, 1);
    page_.ManualCentering();
    // No focus window existed, so the flag has to be set after the maker has created one and
    // before SetCameraMode is called.
    ASSERT_EQ(focusMaker_.Windows.size(), 1u);
    EXPECT_TRUE(focusMaker_.Last()->LiveViewSeen);
    EXPECT_FALSE(focusMaker_.Last()->LiveView);
    // A plain "Foc/Cen" leaves the flag off.
    focusMaker_.Last()->WindowOpen = false;
    documents_.Active->SelectRect(10, 40, 10, 40);
    page_.MainCameraButton(false);
    EXPECT_FALSE(focusMaker_.Last()->LiveViewSeen);
}

TEST_F(FocusGuide, FocusWithTheGuideCameraWithoutAnImageTakesAGuiderFrame)
{
    ConnectMain();
    ConnectGuide();
    // FocusExpo2 is the exposure for the guide camera; it comes back as EXPTIME in the header of
    // the frame.
    page_.Panel.FocusExpo2 = 0.4;
    page_.StartFocusGuide(false, true, false, nullptr);
    ASSERT_EQ(documents_.Shown.size(), 1u);
    TAstroDocument& frame = *documents_.Shown[0];
    EXPECT_EQ(frame.GetFileName(), "Guider");
    EXPECT_EQ(frame.Kind, 2);
    EXPECT_FALSE(frame.IsModified());
    EXPECT_EQ(frame.Width(), TSimuCCD::GuiderWidth);
    EXPECT_EQ(frame.Height(), TSimuCCD::GuiderHeight);
    EXPECT_EQ(documents_.Zooms, std::vector<int32_t>{0});
    EXPECT_EQ(std::stod(frame.Image->Header.GetValueText("EXPTIME")), 0.4);
    // A request from the user ends with this hint once the frame is shown, because there is no
    // selection yet. The window opens with the next request.
    EXPECT_EQ(engine_.StatusText, "Hint: select a rectangle around a star.");
    EXPECT_TRUE(focusMaker_.Windows.empty());
    // The fast readout is back at idle, which leaves the guide camera free for the next request.
    EXPECT_EQ(guide_.FastState(), TACamera::FastIdle);
    float brightest = 0.0f;
    for (int32_t y = 0; y < frame.Height(); ++y)
        for (int32_t x = 0; x < frame.Width(); ++x)
            brightest = std::max(brightest, frame.Image->Main->GetPixelFast(x, y));
    // A frame with the right size and header could still be blank; one pixel above zero rules that
    // out.
    EXPECT_GT(brightest, 0.0f);

    // A rectangle on it starts the focus window with the guide camera.
    frame.SelectRect(64, 127, 0, 415);
    page_.StartFocusGuide(false, true, false, nullptr);
    ASSERT_EQ(focusMaker_.Windows.size(), 1u);
    const TCameraModeCall& call = focusMaker_.Last()->Calls.at(0);
    EXPECT_EQ(call.Mode, kFocusCameraGuide);
    EXPECT_NEAR(call.Fractions.X, 0.1, 1e-12);
    EXPECT_NEAR(call.Fractions.Width, 0.1, 1e-12);
}

TEST_F(FocusGuide, GuideFramesFollowTheMirrorOptionsAndTheDarkFrame)
{
    ConnectGuide();
    const auto takeFrame = [&]() -> const TAImage& {
        // Restarting the simulators from one seed makes each frame hold the same sky and noise, so
        // frames can be compared pixel by pixel. The reset is followed by setting the debug
        // options again.
        ResetSimuCCDs(99);
        SimuGuider().Debug = &debug_;
        page_.TakeGuideFrame(kFocusCameraGuide, 0.5);
        // The reference stays valid while more frames are taken: the list holds pointers, so its
        // growth does not move the documents.
        return *documents_.Shown.back()->Image;
    };
    const TAImage& plain = takeFrame();
    GlobalOptions.CameraImage.FlipHor = true;
    const TAImage& mirrored = takeFrame();
    // The guide options mirror the same way: no mirroring.
    GlobalOptions.Guide.FlipH = true;
    const TAImage& both = takeFrame();
    const int32_t w = plain.Width();
    int32_t differing = 0;
    for (int32_t y = 0; y < plain.Height(); y += 7)
        for (int32_t x = 0; x < w; x += 5) {
            EXPECT_EQ(mirrored.GetPixel(w - 1 - x, y), plain.GetPixel(x, y));
            EXPECT_EQ(both.GetPixel(x, y), plain.GetPixel(x, y));
            // A frame that was symmetric from left to right would pass the mirror checks without
            // any mirroring. Counting unequal pairs proves that this one is not.
            if (plain.GetPixel(x, y) != plain.GetPixel(w - 1 - x, y)) ++differing;
        }
    EXPECT_GT(differing, 0);

    GlobalOptions.CameraImage.FlipHor = false;
    // Both mirrors go off again, so the darkened frame can be compared with the plain one in the
    // same orientation.
    GlobalOptions.Guide.FlipH = false;
    page_.Panel.FocusDark2 = true;
    const TAImage& darkened = takeFrame();
    double plainSum = 0.0;
    double darkSum = 0.0;
    float lowest = 1.0f;
    for (int32_t y = 0; y < plain.Height(); ++y)
        for (int32_t x = 0; x < w; ++x) {
            plainSum += plain.GetPixel(x, y);
            darkSum += darkened.GetPixel(x, y);
            lowest = std::min(lowest, darkened.GetPixel(x, y));
        }
    // The dark must take away more than a fifth of the total brightness, while no pixel may fall
    // below zero.
    EXPECT_LT(darkSum, plainSum * 0.8);
    EXPECT_GE(lowest, 0.0f);
}

TEST_F(FocusGuide, GuideWithTheIntegratedSensorExposesThroughTheMainCamerasSecondSlot)
{
    ConnectMain(1);
    // The binning chosen for the guide sensor; it has to turn up in the camera's slot 1, leaving
    // the main frame's own slot aside.
    engine_.BinningLists.GuideIndex = 1;
    page_.StartFocusGuide(true, true, false, nullptr);
    ASSERT_EQ(documents_.Shown.size(), 1u);
    EXPECT_EQ(documents_.Shown[0]->GetFileName(), "Guider");
    EXPECT_EQ(camera_.WindowSlot(1).Binning, 1);
    EXPECT_EQ(camera_.WindowSlot(1).Width, 100000);
    EXPECT_TRUE(guideMaker_.Windows.empty());

    // With a star selected on it the guide window starts in mode 1.
    TAstroDocument* dark = documents_.Add(328, 247, 0);
    engine_.AutoDarkDocument = dark;
    documents_.Active = documents_.Shown[0].get();
    documents_.Active->SelectRect(10, 49, 10, 49);
    page_.StartFocusGuide(true, true, false, nullptr);
    ASSERT_EQ(guideMaker_.Windows.size(), 1u);
    const TCameraModeCall& call = guideMaker_.Last()->Calls.at(0);
    EXPECT_EQ(call.Mode, kFocusCameraGuideSensor);
    // The same plane as the document's, not a copy, so the dark document has to outlive its use by
    // the window.
    EXPECT_EQ(call.Dark, dark->Image->Main.get());
    // Marking is left to the user here; a request from a script that finds its own star switches
    // it on.
    EXPECT_FALSE(guideMaker_.Last()->AutoMark);
    EXPECT_TRUE(guideMaker_.Last()->WindowOpen);
}

// The integrated sensor shares the main camera: while that exposes, a guide
// frame is refused, and no empty frame is shown in its place.
TEST_F(FocusGuide, ABusyMainCameraRefusesAGuideSensorFrame)
{
    ConnectMain(1);
    ASSERT_TRUE(camera_.StartExposure(30.0, 1));
    // Lets the queued start reach the camera before its state is read. The exposure is 30 s long
    // on a clock the test does not step, so it is still running when the frame is asked for.
    camera_.WaitQueue();
    ASSERT_TRUE(camera_.IsExposureBusy());
    EXPECT_FALSE(page_.TakeGuideFrame(kFocusCameraGuideSensor, 0.2));
    EXPECT_TRUE(documents_.Shown.empty());
    EXPECT_EQ(engine_.StatusText, "Camera is busy");
}

TEST_F(FocusGuide, AGuideExposureAboveTenSecondsIsRefused)
{
    ConnectMain();
    ConnectGuide();
    // A guide camera image with a selection, so nothing but the exposure time can decide the
    // outcome.
    documents_.Add(200, 100, 2)->SelectRect(20, 59, 30, 39);
    page_.Panel.FocusExpo2 = 10.5;
    page_.StartFocusGuide(true, true, false, nullptr);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Guide|Exposure too long."});
    EXPECT_TRUE(guideMaker_.Windows.empty());
    // The limit itself is allowed: 10.5 is refused with a box, 10.0 starts the window.
    page_.Panel.FocusExpo2 = 10.0;
    page_.StartFocusGuide(true, true, false, nullptr);
    EXPECT_EQ(guideMaker_.Windows.size(), 1u);
    // An open guide window refuses the next guide request.
    page_.StartFocusGuide(true, true, false, nullptr);
    EXPECT_EQ(guideMaker_.Windows.size(), 1u);
}

TEST_F(FocusGuide, ScriptsLearnWhetherAStarWasFound)
{
    ConnectMain();
    // With no image a script gets an exception, where a user gets a message box; a box would hold
    // up the script.
    EXPECT_THROW(page_.StartFocusGuide(false, false, true, nullptr), EOrvetica);

    // A flat image has no star to find.
    documents_.Add(200, 150, 1, 500.0f);
    TFocusStarRecord star;
    // Set to true so that the false below must have been written by the call.
    star.Found = true;
    page_.StartFocusGuide(false, false, true, &star);
    EXPECT_FALSE(star.Found);
    EXPECT_TRUE(focusMaker_.Windows.empty());
    EXPECT_TRUE(ui_.Boxes.empty());

    // A star given by position is boxed and taken, with its exposure.
    star.StarX = 100;
    star.StarY = 60;
    star.HalfSize = 10;
    star.Exposure = 2.5;
    page_.StartFocusGuide(false, false, true, &star);
    EXPECT_TRUE(star.Found);
    // Focusing with the main camera stores the record's exposure in FocusExpo1; requests for the
    // guide camera use FocusExpo2.
    EXPECT_EQ(page_.Panel.FocusExpo1, 2.5);
    ASSERT_EQ(focusMaker_.Windows.size(), 1u);
    const TCameraModeCall& call = focusMaker_.Last()->Calls.at(0);
    EXPECT_TRUE(call.FromScript);
    EXPECT_NEAR(call.Fractions.X, 90.0 / 200.0, 1e-12);
    EXPECT_NEAR(call.Fractions.Width, 21.0 / 200.0, 1e-12);
}

TEST_F(FocusGuide, AScriptGuideRequestTakesAFrameAndMarksTheStarItFinds)
{
    ConnectGuide();
    TFocusStarRecord star;
    star.SearchLevel = 1.0;
    star.SaturationLevel = 65000.0;
    star.HalfSize = 12;
    star.Exposure = 1.5;
    int32_t pumps = 0;
    // Counts how often pending messages are handled. It happens once, between showing the new
    // frame and searching it.
    page_.ProcessMessages = [&pumps] { ++pumps; };
    // A script gets in one call what takes a user two: the frame is taken, its star is searched
    // and boxed, and the guide window starts.
    page_.StartFocusGuide(true, true, true, &star);
    ASSERT_EQ(documents_.Shown.size(), 1u);
    EXPECT_EQ(pumps, 1);
    ASSERT_TRUE(star.Found);
    EXPECT_GE(star.StarX, 0);
    EXPECT_EQ(page_.Panel.FocusExpo2, 1.5);
    const TAstroDocument& frame = *documents_.Shown[0];
    // The box reaches the record's half size of 12 to the left of the star that was found, not the
    // size used for focusing on the brightest.
    EXPECT_EQ(frame.SelRect.X1, star.StarX - 12);
    ASSERT_EQ(guideMaker_.Windows.size(), 1u);
    EXPECT_TRUE(guideMaker_.Last()->AutoMark);
    EXPECT_EQ(guideMaker_.Last()->Calls.at(0).Mode, kFocusCameraGuide);
}

TEST_F(FocusGuide, ScriptExposuresNeedAFreeCamera)
{
    // No guide camera is connected yet, so the script is told false and no exception is thrown.
    EXPECT_FALSE(page_.StartFocusExposure(0.3));
    ConnectGuide();
    {
        // The inner block ends the fake's life. Its destructor clears the registration, so the
        // same request succeeds right after.
        TFakeFocusWindow focus;
        focus.WindowOpen = true;
        EXPECT_FALSE(page_.StartFocusExposure(0.3));
    }
    EXPECT_TRUE(documents_.Shown.empty());
    EXPECT_TRUE(page_.StartFocusExposure(0.3));
    ASSERT_EQ(documents_.Shown.size(), 1u);
    EXPECT_EQ(std::stod(documents_.Shown[0]->Image->Header.GetValueText("EXPTIME")), 0.3);

    page_.SetFocusExposure(7.0);
    // The exposure is held between 0 and 5 seconds: 7 becomes 5, and -1 becomes 0.
    EXPECT_EQ(page_.Panel.FocusExpo2, 5.0);
    page_.SetFocusExposure(-1.0);
    EXPECT_EQ(page_.Panel.FocusExpo2, 0.0);
}

TEST_F(FocusGuide, ALegacyGuidePluginThrowsItsFirstFrameAwayOnce)
{
    ConnectGuide();
    EXPECT_FALSE(page_.ClearGuideChipPending());
    connection_.LegacyGuidePlugin = true;
    // Asking does not use the flag up. The frame taken next still throws one exposure away and
    // clears it.
    EXPECT_TRUE(page_.ClearGuideChipPending());
    page_.TakeGuideFrame(kFocusCameraGuide, 0.2);
    EXPECT_FALSE(page_.ClearGuideChipPending());
    EXPECT_EQ(documents_.Shown.size(), 1u);
    EXPECT_EQ(documents_.Shown[0]->Width(), TSimuCCD::GuiderWidth);
    // Wait cursor during each exposure, back to the default after.
    ASSERT_GE(ui_.Cursors.size(), 4u);
    EXPECT_EQ(ui_.Cursors.back(), vcl::TCursorKind::Default);
}

TEST_F(FocusGuide, FullFrameWindowsGetTheBinningLists)
{
    // Autofocus gets the main camera's list with index 1, autoguide the guide list with index 2.
    // Different lengths and indexes would reveal a mix-up.
    engine_.Panel.BinningNames = {"1x1", "2x2"};
    engine_.Panel.BinningIndex = 1;
    engine_.BinningLists.Guide = {"G1", "G2", "G3"};
    engine_.BinningLists.GuideIndex = 2;
    // Nothing without the windows' makers.
    page_.ShowAutofocus();
    page_.ShowAutoguide();
    EXPECT_EQ(FormGUIAutofocus(), nullptr);
    EXPECT_EQ(FormGUIAutoguide(), nullptr);

    // These makers are local to this test, so the calls above ran without them and had to return
    // with no window registered.
    TInstalledMaker<IFormGUIAutofocus, TFakeAutofocus> autofocus;
    TInstalledMaker<IFormGUIAutoguide, TFakeAutoguide> autoguide;
    page_.RunAutofocus(true);
    ASSERT_NE(autofocus.Last(), nullptr);
    EXPECT_EQ(autofocus.Last()->Resets, 1);
    // The names and the selected index are copied into the window before it runs, so it offers the
    // same binnings as the camera page.
    EXPECT_EQ(autofocus.Last()->Names, engine_.Panel.BinningNames);
    EXPECT_EQ(autofocus.Last()->Index, 1);
    EXPECT_EQ(autofocus.Last()->Runs, std::vector<bool>{false});
    // Open: shown again only by the user.
    page_.ShowAutofocus();
    EXPECT_EQ(autofocus.Shows, 1);

    page_.ShowAutoguide();
    ASSERT_NE(autoguide.Last(), nullptr);
    EXPECT_EQ(autoguide.Last()->Prepares, 1);
    EXPECT_EQ(autoguide.Last()->Names, engine_.BinningLists.Guide);
    EXPECT_EQ(autoguide.Last()->Index, 2);
    // An open autoguide window is only brought back.
    page_.ShowAutoguide();
    // The second call shows the window again without preparing it, which leaves the state of a
    // running guide session alone.
    EXPECT_EQ(autoguide.Shows, 2);
    EXPECT_EQ(autoguide.Last()->Prepares, 1);
    EXPECT_EQ(autoguide.Windows.size(), 1u);
}

} // namespace ov::test::focus_guide
