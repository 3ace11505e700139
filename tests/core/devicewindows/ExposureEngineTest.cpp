#include "core/support/RecordingScriptWindow.h"
#include "devicewindows/TExposureEngine.h"

#include "app/commands/TOVMasterImage.h"
#include "base/fits/TFitsStrings.h"
#include "base/geometry/PositionalAstronomy.h"
#include "base/image/TAImage.h"
#include "base/options/ProgramFolders.h"
#include "base/options/TDebugOptions.h"
#include "base/options/TOVOptions.h"
#include "core/platform/TempFolder.h"
#include "core/support/FakeTelescopeWindow.h"
#include "devices/CameraPluginNames.h"
#include "devices/DeviceLog.h"
#include "devices/IFormGUITelescope.h"
#include "devices/TACamera.h"
#include "devices/TSimuCCD.h"
#include "devicewindows/ICameraDocuments.h"
#include "devicewindows/IFormGUISubFocus.h"
#include "devicewindows/IFormGUISubGuide.h"
#include "devicewindows/IFormScript.h"
#include "devicewindows/ScriptEvents.h"
#include "documents/uAstroDoc.h"
#include "platform/Clock.h"
#include "platform/FolderListing.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace ov::test::exposure_engine {

// Documents without windows: a shown document is kept here and becomes the
// active one.
class TFakeCameraDocuments : public ICameraDocuments
{
public:
    TAstroDocument* ActiveDocument() override { return Active; }
    TAstroDocument* ShowInNewWindow(std::unique_ptr<TAstroDocument> document, int32_t, bool) override
    {
        Shown.push_back(std::move(document));
        // The raw pointer stays good while Shown grows, because the documents themselves do not
        // move. Shown owns them until the test ends, even after the engine has forgotten one.
        Active = Shown.back().get();
        return Active;
    }
    void BringToFront(TAstroDocument* document) override { Active = document; }
    int32_t SaveFits(const std::string& fileName, bool compress, TAstroDocument* document) override
    {
        // Saving goes through the program's own writer, so the autosave tests find actual files on
        // disk.
        return Saver.SaveFits(fileName, compress, document);
    }
    void MarkSaturatedStars(TAstroDocument*) override {}
    int32_t AvailVirtualMB() override { return MemoryMB; }

    std::vector<std::unique_ptr<TAstroDocument>> Shown;
    TAstroDocument* Active = nullptr;
    // Plenty by default; a test lowers it to make the engine refuse a start for lack of memory.
    int32_t MemoryMB = 100000;
    TOVMasterImage Saver;
};

// A mount near its last GOTO target, NGC 7000.
struct TExposureTelescope : TFakeTelescopeWindow
{
    // Off target by 0.08 h, which is 1.2 degrees of right ascension or about 0.86 on the sky at
    // this declination, and by 0.3 in declination. Together that is about 0.91 degrees, just
    // inside the one degree within which the target's name goes into the header.
    TExposureTelescope()
    {
        Ra = 20.9;
        Dec = 44.0;
        Target = "NGC 7000";
        TargetRaHours = 20.98;
        TargetDecDeg = 44.3;
    }
};

class TFakeGuideWindow : public IFormGUISubGuide
{
public:
    TFakeGuideWindow()
    {
        // Registering in the constructor and clearing in the destructor lets a test open and close
        // the window by the scope of a local object.
        SetFormGUISubGuide(this);
        WindowOpen = true;
    }
    ~TFakeGuideWindow() override { SetFormGUISubGuide(nullptr); }
    void SetCameraMode(int32_t, int32_t, double, double, double, double, int32_t, const TBWImage*) override {}
    int32_t GuideState() const override { return Mode; }
    void Tick() override { ++Ticks; }
    void CancelPending() override { ++Cancels; }

    // Mode 2 leaves the main camera free, so exposures pass unless a test chooses another value.
    int32_t Mode = 2;
    int32_t Ticks = 0;
    // Counts the ticks on which the engine told the guider to drop its work instead of ticking it.
    int32_t Cancels = 0;
};

class TFakeFocusWindow : public IFormGUISubFocus
{
public:
    TFakeFocusWindow()
    {
        // Registered like the guide window. While this object lives, the engine's ticks go to it
        // and no exposure can start.
        SetFormGUISubFocus(this);
        WindowOpen = true;
    }
    ~TFakeFocusWindow() override { SetFormGUISubFocus(nullptr); }
    void SetCameraMode(int32_t, int32_t, double, double, double, double, int32_t, bool) override {}
    void Tick() override { ++Ticks; }

    int32_t Ticks = 0;
};

class ExposureEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::SetClock(&clock_);
        vcl::SetUiServices(&ui_);
        ResetDeviceLog();
        // The log is reset first and then pointed at this test's own folder, so LogText finds no
        // lines of an earlier test.
        LogSetup(logs_.Path(), true);
        ResetSimuCCDs(1234);
        // The simulator holds a pointer to these options, so a test can switch on a camera error
        // after the connection is made.
        SimuCamera().Debug = &debug_;
        ASSERT_TRUE(camera_.Connect(CameraSimulatorFile64, 0, 906, false, false));
        camera_.ShowDriverDialog(1);
        ASSERT_TRUE(camera_.ReadCameraOK());
        camera_.SetThreaded(false);
        engine_.Panel.ExposureSeconds = 1.0;
        // A small window keeps the frames small and the read-out short.
        engine_.Panel.SubW = 10.0;
        engine_.Panel.SubH = 10.0;
    }
    void TearDown() override
    {
        camera_.Disconnect();
        ResetSimuCCDs(0);
        ResetGlobalOptions();
        ResetDeviceLog();
        vcl::SetUiServices(nullptr);
        platform::SetClock(nullptr);
    }

    // Ticks every 150 ms until the camera hands a frame over; the document.
    TAstroDocument* Expose(bool dark = false)
    {
        // The count tells afterwards whether the frame opened a new window or went into an
        // existing one.
        const size_t before = documents_.Shown.size();
        // Returned when no window was opened. It is the document that was active before the start,
        // which need not be the one that took the frame.
        TAstroDocument* active = documents_.Active;
        // An ASSERT cannot be used here, since it returns without a value and this method returns
        // a pointer.
        EXPECT_TRUE(engine_.StartExposureStep(dark, false));
        // At most 100 ticks, or 15 s of clock time, so a camera that never becomes idle fails the
        // check below instead of hanging the test.
        for (int32_t i = 0; i < 100 && camera_.ExposureState() != TACamera::ExpIdle; ++i) {
            clock_.AdvanceMs(150);
            engine_.Tick();
        }
        EXPECT_EQ(camera_.ExposureState(), TACamera::ExpIdle);
        if (documents_.Shown.size() > before) return documents_.Shown.back().get();
        return active;
    }
    std::string LogText() const
    {
        std::vector<std::string> files;
        // The log's file names are not known here, so all text files of the folder are joined into
        // one string.
        platform::ListFolderFiles(logs_.Path(), "*.txt", files, false);
        std::string text;
        for (const std::string& file : files) {
            std::ifstream in(file, std::ios::binary);
            text += std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return text;
    }
    static double MeanOf(const TAImage& image)
    {
        double sum = 0.0;
        for (int32_t y = 0; y < image.Height(); ++y)
            for (int32_t x = 0; x < image.Width(); ++x)
                sum += image.GetPixel(x, y);
        // One factor is widened before the multiplication, so the pixel count is not formed in 32
        // bits.
        return sum / (static_cast<double>(image.Width()) * image.Height());
    }
    // The tests take "?" as the answer for a card that is not in the header.
    static std::string Card(TAstroDocument& document, const std::string& key)
    {
        return document.Image->Header.GetValueText(key);
    }

    platform::TManualClock clock_{100000};
    vcl::TRecordingUiServices ui_;
    platform::test::TTempFolder logs_;
    TDebugOptions debug_;
    TACamera camera_;
    TACamera guide_;
    TFakeCameraDocuments documents_;
    // Declared after the cameras and the documents because it refers to them: they must be built
    // before the engine and outlive it.
    TExposureEngine engine_{camera_, guide_, documents_};
    test::TRecordingScriptWindow script_;
};

TEST_F(ExposureEngine, AFrameArrivesWithItsHeaderAndWakesTheScript)
{
    engine_.Panel.SubW = 100.0;
    engine_.Panel.SubH = 100.0;
    ASSERT_TRUE(engine_.StartExposureStep(false, false));
    EXPECT_EQ(engine_.StartCaption, "STOP");
    EXPECT_EQ(engine_.StatusText, "Exposure ... ");
    // 1000 ms of light, 1111 ms of read-out and 100 ms: 2211 ms.
    engine_.Tick();
    EXPECT_EQ(camera_.ExposureState(), TACamera::ExpExposing);
    // One millisecond short of the 2211 ms, so this tick must not deliver anything.
    clock_.AdvanceMs(2210);
    engine_.Tick();
    EXPECT_TRUE(documents_.Shown.empty());
    // The next tick sees the end, reads the frame out and hands it over.
    clock_.AdvanceMs(150);
    engine_.Tick();
    ASSERT_EQ(documents_.Shown.size(), 1u);
    TAstroDocument& document = *documents_.Shown[0];
    EXPECT_EQ(document.Kind, 1);
    EXPECT_TRUE(document.IsModified());
    EXPECT_EQ(std::stod(Card(document, "EXPTIME")), 1.0);
    EXPECT_NE(Card(document, "DATE-OBS"), "?");
    // The order counts: a script hears of the image before it hears that the sequence step is
    // done.
    EXPECT_EQ(script_.Events, (std::vector<int32_t>{seImageReady, seSequenceStepDone}));
    EXPECT_EQ(engine_.StatusText, "OK");
    // The need of the next frame is estimated from this one with a quarter on top and 100 MB in
    // reserve: a document of 40 MB gives 50 + 100 = 150.
    EXPECT_EQ(engine_.NeededMemoryMB, std::lrint(1.25 * document.MemoryMB(true)) + 100);
    EXPECT_NE(LogText().find("Image downloaded"), std::string::npos);
}

TEST_F(ExposureEngine, ARefusedStartShowsTheErrorForThreeTicksAndLogsItOnce)
{
    debug_.CameraErrorStartExpo = true;
    // The start itself reports success; the camera's refusal shows in its state and through the
    // ticks that follow.
    ASSERT_TRUE(engine_.StartExposureStep(false, false));
    std::vector<std::string> texts;
    for (int32_t i = 0; i < 5; ++i) {
        // Cleared before each tick, so a text seen afterwards was written by that very tick and is
        // not left over from the one before.
        engine_.StatusText.clear();
        clock_.AdvanceMs(150);
        engine_.Tick();
        texts.push_back(engine_.StatusText);
    }
    EXPECT_EQ(camera_.ExposureState(), TACamera::ExpRefused);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Camera error during exposure"), 3);
    const std::string log = LogText();
    const size_t first = log.find("Camera error during exposure");
    ASSERT_NE(first, std::string::npos);
    // Searching on from just behind the first hit proves there is no second log line, although the
    // status was shown three times.
    EXPECT_EQ(log.find("Camera error during exposure", first + 1), std::string::npos);
    EXPECT_TRUE(documents_.Shown.empty());
}

TEST_F(ExposureEngine, AStartWhileAnImageWaitsIsRefusedAndTheImageStillArrives)
{
    ASSERT_TRUE(engine_.StartExposureStep(false, false));
    // Only the camera's queue is run, not the engine's tick. The tick would fetch the frame at
    // once and the state under test would not last.
    for (int32_t i = 0; i < 50 && camera_.ExposureState() != TACamera::ExpImageReady; ++i) {
        clock_.AdvanceMs(150);
        camera_.RunQueueInline();
    }
    ASSERT_EQ(camera_.ExposureState(), TACamera::ExpImageReady);
    EXPECT_FALSE(engine_.StartExposureStep(false, false));
    EXPECT_NE(LogText().find("Camera is busy"), std::string::npos);
    // The refused start has left the waiting frame alone, so a single tick is enough to deliver
    // it.
    engine_.Tick();
    EXPECT_EQ(documents_.Shown.size(), 1u);
    EXPECT_EQ(script_.Events.front(), seImageReady);
}

TEST_F(ExposureEngine, AnExposureLongerThanTheCameraCanDoIsRefusedWithoutAFrame)
{
    // Deadlines further than 1.5e9 ms away count as passed: these ended at
    // once with a frame of the full time and "OK".
    for (const double seconds : {1000000.5, 1600000.0, 2100000.0, 3000000.0}) {
        // Each round expects exactly one box, so those of the round before are removed.
        ui_.Boxes.clear();
        // The first value lies just above the limit. The others are 1.6e9, 2.1e9 and 3e9 ms: past
        // the 1.5e9 mark, close to the largest signed 32-bit number (about 2.147e9) and beyond it.
        engine_.Panel.ExposureSeconds = seconds;
        EXPECT_FALSE(engine_.StartExposureStep(false, false)) << seconds;
        ASSERT_EQ(ui_.Boxes.size(), 1u) << seconds;
        EXPECT_EQ(ui_.Boxes[0].Caption, "Exposure");
        EXPECT_EQ(ui_.Boxes[0].Text, "Exposure too long. The longest exposure is 1000000 s.");
        EXPECT_EQ(engine_.StatusText, ui_.Boxes[0].Text);
        // A start that had slipped through would deliver its frame or change the status during
        // these ticks.
        for (int32_t i = 0; i < 5; ++i) {
            clock_.AdvanceMs(150);
            engine_.Tick();
        }
        EXPECT_EQ(camera_.ExposureState(), TACamera::ExpIdle) << seconds;
        EXPECT_TRUE(documents_.Shown.empty()) << seconds;
        EXPECT_NE(engine_.StatusText, "OK");
    }
    // The camera keeps the limit on its own too, also when it is called without the engine.
    EXPECT_FALSE(camera_.StartExposure(2100000.0, 1));
    EXPECT_EQ(camera_.ExposureState(), TACamera::ExpIdle);

    // The longest one runs: after a minute it is still exposing.
    engine_.Panel.ExposureSeconds = 1000000.0;
    ASSERT_TRUE(engine_.StartExposureStep(false, false));
    // 400 ticks of 150 ms are the minute.
    for (int32_t i = 0; i < 400; ++i) {
        clock_.AdvanceMs(150);
        engine_.Tick();
    }
    EXPECT_EQ(camera_.ExposureState(), TACamera::ExpExposing);
    EXPECT_TRUE(documents_.Shown.empty());
}

TEST_F(ExposureEngine, RefusedStartsChangeNothing)
{
    // Not enough memory for a new window.
    documents_.MemoryMB = 100;
    EXPECT_FALSE(engine_.StartExposureStep(false, false));
    ASSERT_EQ(ui_.Boxes.size(), 1u);
    EXPECT_EQ(ui_.Boxes[0].Caption, "Low memory");
    EXPECT_EQ(ui_.Boxes[0].Text, "Please close some images or disable the option \"New Window\".");
    EXPECT_EQ(camera_.ExposureState(), TACamera::ExpIdle);
    // A pause first: the timer runs, START reads SKIP, the tick starts later.
    documents_.MemoryMB = 100000;
    // 2 s of pause; after the first 1000 ms the gauge stands at half of its 1000 parts, which is
    // 500.
    engine_.Panel.ExpoPause = 2;
    // False means here that no exposure has begun yet; the pause has, and a later tick makes the
    // start.
    EXPECT_FALSE(engine_.StartExposureStep(false, true));
    EXPECT_EQ(engine_.StartCaption, "SKIP");
    EXPECT_TRUE(WaitTimerRunning(engine_.PauseTimer));
    clock_.AdvanceMs(1000);
    engine_.Tick();
    EXPECT_EQ(engine_.Gauges.Caption, "Pause");
    EXPECT_EQ(engine_.Gauges.Position, 500);
    EXPECT_EQ(camera_.ExposureState(), TACamera::ExpIdle);
    clock_.AdvanceMs(1000);
    // The full 2000 ms have passed, so this tick ends the pause and starts the exposure, and the
    // caption changes from SKIP to STOP.
    engine_.Tick();
    EXPECT_FALSE(WaitTimerRunning(engine_.PauseTimer));
    EXPECT_EQ(engine_.StartCaption, "STOP");
}

TEST_F(ExposureEngine, AddedFramesMakeARunningMean)
{
    // Dark frames hold no stars, so each is mixed in without a shift, and
    // their level is the same but for the noise.
    TAstroDocument* last = Expose(true);
    ASSERT_NE(last, nullptr);
    const double level = MeanOf(*last->Image);
    // The level is the divisor of the checks below, so it has to be well above zero for the ratios
    // to mean anything.
    ASSERT_GT(level, 10.0);
    // The zeroed document counts as the first frame of the mean. A new frame n moves it by (level
    // - mean) / (n + 1): 0, then 1/2, then 1/2 + 1/6 = 2/3, then 2/3 + 1/12 = 3/4.
    last->Image->Main->Fill(0.0f);
    // Weights 1/2, 1/3, 1/4 of the new frame: the mean climbs to 1/2, 2/3
    // and 3/4 of the level.
    const double expected[] = {1.0 / 2.0, 2.0 / 3.0, 3.0 / 4.0};
    for (int32_t n = 1; n <= 3; ++n) {
        ASSERT_TRUE(engine_.StartExposureStep(true, false));
        // This is set between the start and the first tick. Expose offers no place for that, so
        // the loop is written out here.
        camera_.AutoDark = true;
        for (int32_t i = 0; i < 100 && camera_.ExposureState() != TACamera::ExpIdle; ++i) {
            clock_.AdvanceMs(150);
            engine_.Tick();
        }
        EXPECT_EQ(last->FramesAveraged, n);
        EXPECT_EQ(documents_.Shown.size(), 1u);
        // The tolerance takes up the noise and is still far below 1/12, the smallest gap between
        // two expected values.
        EXPECT_NEAR(MeanOf(*last->Image) / level, expected[n - 1], 0.02) << n;
    }
}

TEST_F(ExposureEngine, AutomaticDarkOnlyOnLightFramesOfItsSize)
{
    // A dark far above any pixel shows at once whether it was subtracted.
    struct Case
    {
        bool darkFrame;
        int32_t darkWidth;
        bool subtracted;
        const char* status;
    };
    // A first exposure tells the frame size, from which calibration images of equal and of
    // differing size are made.
    TAstroDocument* probe = Expose();
    ASSERT_NE(probe, nullptr);
    const int32_t width = probe->Width();
    const int32_t height = probe->Height();
    const Case cases[] = {
        {false, width, true, "OK"},
        {true, width, false, "OK"},
        {false, width + 2, false, "Automatic dark frame not applied: size differs"},
    };
    for (const Case& c : cases) {
        // The test owns the dark and the engine keeps only a plain pointer, so it must be made to
        // forget the image before the round ends and destroys it.
        std::unique_ptr<TAstroDocument> dark = TAstroDocument::CreateBlank(c.darkWidth, height, false, true);
        // A light pixel of 1000 would become -999000, far below the -1e5 tested for; without the
        // subtraction no pixel comes near that.
        dark->Image->Main->Fill(1.0e6f);
        engine_.AutoDarkDocument = dark.get();
        engine_.Panel.AutoDark = true;
        engine_.Panel.PlateSolveImg = true;
        std::vector<std::string> statuses;
        // All texts are collected because a light frame's last one is about the plate solve, which
        // would hide the "OK" or the size message before it.
        engine_.OnStatus = [&] { statuses.push_back(engine_.StatusText); };
        TAstroDocument* frame = Expose(c.darkFrame);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->Image->GetPixel(3, 3) < -1.0e5f, c.subtracted) << c.darkFrame << " " << c.darkWidth;
        EXPECT_EQ(std::count(statuses.begin(), statuses.end(), c.status) > 0, true) << c.status;
        // A dark frame is never plate solved.
        EXPECT_EQ(engine_.PlateSolvePending, !c.darkFrame);
        EXPECT_EQ(frame->GetFileName().rfind("Dark", 0) == 0, c.darkFrame) << frame->GetFileName();
        // Left pending, the solve would run on the first tick of the next round.
        engine_.PlateSolvePending = false;
        // Forgetting the image also switches the panel option off, so no later frame looks for a
        // dark that is gone.
        engine_.ForgetCalibrationImage(dark.get());
        EXPECT_EQ(engine_.AutoDarkDocument, nullptr);
        EXPECT_FALSE(engine_.Panel.AutoDark);
    }
    EXPECT_NE(LogText().find("Automatic dark frame not applied: size differs"), std::string::npos);
}

TEST_F(ExposureEngine, AutomaticFlatOnlyOnLightFramesOfItsSize)
{
    // A flat of ones but for one pixel of 1e-4: dividing by it lifts that
    // pixel far above anything the camera reads.
    struct Case
    {
        bool darkFrame;
        int32_t flatHeight;
        bool divided;
        const char* status;
    };
    TAstroDocument* probe = Expose();
    ASSERT_NE(probe, nullptr);
    const int32_t width = probe->Width();
    const int32_t height = probe->Height();
    const Case cases[] = {
        {false, height, true, "OK"},
        {true, height, false, "OK"},
        {false, height + 2, false, "Automatic flat field not applied: size differs"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TAstroDocument> flat = TAstroDocument::CreateBlank(width, c.flatHeight, false, true);
        flat->Image->Main->Fill(1.0f);
        // Dividing by 1e-4 multiplies by 10000: a pixel of 500 becomes 5e6, and any value above 10
        // already passes the 1e5 tested for.
        flat->Image->Main->SetPixel(3, 3, 1.0e-4f);
        engine_.AutoFlatDocument = flat.get();
        engine_.Panel.AutoFlat = true;
        std::vector<std::string> statuses;
        engine_.OnStatus = [&] { statuses.push_back(engine_.StatusText); };
        TAstroDocument* frame = Expose(c.darkFrame);
        ASSERT_NE(frame, nullptr);
        EXPECT_GT(frame->Image->GetPixel(3, 3), 0.0f);
        EXPECT_EQ(frame->Image->GetPixel(3, 3) > 1.0e5f, c.divided) << c.darkFrame << " " << c.flatHeight;
        EXPECT_TRUE(std::count(statuses.begin(), statuses.end(), c.status) > 0) << c.status;
        // A flat of the wrong size must be reported as a flat; the message for darks must not
        // appear in its place.
        EXPECT_EQ(
            std::count(statuses.begin(), statuses.end(), "Automatic dark frame not applied: size differs"),
            0);
        engine_.ForgetCalibrationImage(flat.get());
        EXPECT_EQ(engine_.AutoFlatDocument, nullptr);
        EXPECT_FALSE(engine_.Panel.AutoFlat);
    }
    EXPECT_NE(LogText().find("Automatic flat field not applied: size differs"), std::string::npos);
}

TEST_F(ExposureEngine, PlateSolveOnTheNextTick)
{
    engine_.Panel.PlateSolveImg = true;
    ASSERT_NE(Expose(), nullptr);
    ASSERT_TRUE(engine_.PlateSolvePending);
    // The frame is delivered and the solve only announced, so the text can be seen before the work
    // begins on the next tick.
    EXPECT_EQ(engine_.StatusText, "Plate solve ...");
    // Without a telescope window the failure stays readable for 150 ms.
    const uint32_t before = clock_.Ms();
    engine_.Tick();
    EXPECT_EQ(engine_.StatusText, "Plate solve: Telescope not connected");
    // The test does not move the clock around this tick; the engine passes the time itself to keep
    // the message on view.
    EXPECT_GE(clock_.Ms() - before, 150u);
    EXPECT_FALSE(engine_.PlateSolvePending);

    // From here on the engine finds a telescope window, so the same steps now lead to one solve
    // and end in "OK".
    TExposureTelescope telescope;
    ASSERT_NE(Expose(), nullptr);
    engine_.Tick();
    EXPECT_EQ(telescope.Solves, 1);
    EXPECT_EQ(engine_.StatusText, "OK");
}

TEST_F(ExposureEngine, NewWindowOffReusesAWindowOfTheSameSize)
{
    engine_.Panel.ImaNewWindow = false;
    TAstroDocument* first = Expose();
    ASSERT_NE(first, nullptr);
    // No window is opened for the second frame, so Expose returns the document that was active,
    // which is the first one.
    EXPECT_EQ(Expose(), first);
    EXPECT_EQ(documents_.Shown.size(), 1u);
    // Another size opens a window after all.
    engine_.Panel.SubW = 20.0;
    TAstroDocument* other = Expose();
    EXPECT_NE(other, first);
    EXPECT_EQ(documents_.Shown.size(), 2u);
    EXPECT_GT(other->Width(), first->Width());
}

TEST_F(ExposureEngine, NewWindowOffNeverTakesTheUsersImage)
{
    // Single frames and sequences have separate options for new windows. Both are switched off,
    // and the round with a running sequence checks the same rule there.
    for (const bool sequence : {false, true}) {
        engine_.Panel.ImaNewWindow = false;
        engine_.Panel.SeqNewWindow = false;
        if (sequence) {
            engine_.Sequence.Start();
            // Nine frames are more than this round takes, so the sequence does not run out on the
            // way.
            engine_.Sequence.SetRange(1, 9, true);
            engine_.Sequence.AddStep(TASequenceItem(), 9);
        }
        TAstroDocument* frame = Expose();
        ASSERT_NE(frame, nullptr);
        // The user's own image of the same size, a camera frame once, is the
        // active one now.
        auto image = std::make_unique<TAImage>();
        image->Resize(frame->Width(), frame->Height(), frame->Image->IsColor());
        for (int32_t i = 0; i < image->Main->Count; ++i)
            image->Main->Data[i] = 7.0f;
        documents_.Shown.push_back(TAstroDocument::CreateFromImage(std::move(image)));
        TAstroDocument* user = documents_.Shown.back().get();
        // Kind 1 is what camera frames carry. With the same size and as the active document, the
        // user's image can be told from the camera's window only if the engine remembers which
        // window is its own.
        user->Kind = 1;
        documents_.Active = user;
        const size_t shown = documents_.Shown.size();

        // The camera's own window takes the next frame; the user's stays.
        Expose();
        EXPECT_EQ(documents_.Shown.size(), shown) << sequence;
        EXPECT_EQ(user->Image->GetPixel(1, 1), 7.0f) << sequence;
        // Every pixel is 7, which a float holds exactly, so the mean must be exactly 7 as well and
        // one changed pixel would show.
        EXPECT_EQ(MeanOf(*user->Image), 7.0) << sequence;
        // Once that window is gone, a new one opens.
        engine_.ForgetCalibrationImage(frame);
        // Expose would return the user's image if no window had opened, since that one was active
        // before the start.
        EXPECT_NE(Expose(), user) << sequence;
        EXPECT_EQ(documents_.Shown.size(), shown + 1) << sequence;
        EXPECT_EQ(MeanOf(*user->Image), 7.0) << sequence;
        engine_.Sequence.Reset();
    }
}

TEST_F(ExposureEngine, AirmassAtMidExposure)
{
    TExposureTelescope telescope;
    GlobalOptions.Camera.WriteHeaderAirmass = true;
    GlobalOptions.Observatory.Lon = 6.9;
    GlobalOptions.Observatory.Lat = 46.2;
    // With 4 s the middle of the exposure lies 2 s after its start.
    engine_.Panel.ExposureSeconds = 4.0;
    TAstroDocument* frame = Expose();
    ASSERT_NE(frame, nullptr);
    // The altitude from the hour angle at mid-exposure with the IAU 1982
    // sidereal time, then Pickering's airmass.
    const double d2r = M_PI / 180.0;
    // StartUTC counts days from Julian date 2415018.5. Half of the 4 s is 2 / 86400 of a day,
    // written as 4 / 172800.
    const double jd = camera_.StartUTC() + 2415018.5 + 4.0 / 172800.0;
    const double t = (jd - 2451545.0) / 36525.0;
    // In degrees and not reduced to one turn, since only the cosine of the hour angle is used.
    const double gmst =
        280.46061837 + 360.98564736629 * (jd - 2451545.0) + 0.000387933 * t * t - t * t * t / 38710000.0;
    // Longitude counts positive to the east, and right ascension turns from hours into degrees
    // with 15 degrees an hour.
    const double hourAngle = (gmst + 6.9 - telescope.Ra * 15.0) * d2r;
    const double altitude =
        std::asin(std::sin(46.2 * d2r) * std::sin(telescope.Dec * d2r) +
                  std::cos(46.2 * d2r) * std::cos(telescope.Dec * d2r) * std::cos(hourAngle)) /
        d2r;
    // The fraction is the lift by refraction in degrees: at an altitude of 30 it is about 0.11,
    // which gives an airmass of 1.993 instead of 2.
    const double airmass =
        1.0 / std::sin((altitude + 244.0 / (165.0 + 47.0 * std::pow(altitude, 1.1))) * d2r);
    const std::string card = Card(*frame, "AIRMASS");
    ASSERT_NE(card, "?");
    EXPECT_NEAR(std::stod(card), airmass, 1e-4);
    // The mount points within a degree of the telescope's target.
    GlobalOptions.Camera.WriteHeaderObjectName = true;
    EXPECT_EQ(Card(*Expose(), "OBJECT"), "NGC 7000");
}

TEST_F(ExposureEngine, AutosaveLogsTheFileOrWhyNot)
{
    platform::test::TTempFolder folder;
    engine_.Sequence.Start();
    engine_.Sequence.SetRange(1, 3, true);
    engine_.Sequence.SetNames(folder.Path() + "/", "M31", "_");
    TASequenceItem step;
    engine_.Sequence.AddStep(step, 3);
    engine_.Panel.Autosave = true;
    engine_.Panel.SeqNewWindow = true;
    // The sequence is only set up and never stepped on, so both exposures of this test belong to
    // its first frame.
    ASSERT_NE(Expose(), nullptr);
    std::vector<std::string> files;
    platform::ListFolderFiles(folder.Path(), "*", files, false);
    ASSERT_EQ(files.size(), 1u);
    // The seven spaces are the indent in front of a file name in the log, so this finds the line
    // for the saved frame and not just some mention of the folder.
    EXPECT_NE(LogText().find("       " + folder.Path()), std::string::npos);
    EXPECT_EQ(script_.Events, (std::vector<int32_t>{seImageReady, seSequenceStepDone}));

    // A folder that cannot be written into (a file stands in its place):
    // the sequencer says so instead of naming a frame that is not there.
    const std::string blocked = folder.Write("blocked") + "/";
    engine_.Sequence.SetNames(blocked, "M31", "_");
    ASSERT_NE(Expose(), nullptr);
    // The bracket right after the indent marks a failure. Without it the line would read like a
    // saved file, which the next check rules out.
    EXPECT_NE(LogText().find("       [Cannot write file to disk: " + blocked + "M31"), std::string::npos);
    EXPECT_EQ(LogText().find("       " + blocked + "M31"), std::string::npos);
}

TEST_F(ExposureEngine, AutosaveReplacesOnlyAnEarlierRunsFileAndOnlyWhenAllowed)
{
    // Frames named to the second, taken within one second, and a run whose
    // first frame's name an earlier run took already; with and without the
    // user's leave to overwrite old files. Two frames of one run never share a
    // name.
    struct Case
    {
        const char* nameTemplate;
        const char* existing;
        bool replaceOld;
    };
    for (const Case c : {Case{"M31_%h", "", false}, Case{"M31", "M31_001.fit", false},
                         Case{"M31_%h", "", true}, Case{"M31", "M31_001.fit", true}}) {
        SCOPED_TRACE(std::string(c.nameTemplate) + (c.replaceOld ? " replacing" : " keeping"));
        platform::test::TTempFolder folder;
        // An empty name stands for a run that finds its folder empty.
        const bool earlier = *c.existing != '\0';
        if (earlier) folder.Write(c.existing, "earlier run");
        engine_.Sequence.Start();
        engine_.Sequence.SetRange(1, 3, true);
        engine_.Sequence.SetNames(folder.Path() + "/", c.nameTemplate, "_");
        engine_.Sequence.AddStep(TASequenceItem(), 3);
        // Called before the first frame, it tells the engine whether files of earlier runs may be
        // replaced. Files written after this call are kept in either case.
        engine_.BeginSequenceFiles(c.replaceOld);
        engine_.Panel.Autosave = true;
        engine_.Panel.SeqNewWindow = true;
        for (int32_t frame = 0; frame < 3; ++frame) {
            ASSERT_NE(Expose(), nullptr);
            // Exposing does not move the sequence on here, so the test does, and the frame number
            // in the name goes up.
            engine_.Sequence.NextFrame();
        }
        std::vector<std::string> files;
        platform::ListFolderFiles(folder.Path(), "*", files, false);
        // Three frames make three files, and the old one adds a fourth only if it had to be kept.
        // With leave to replace, the first frame takes over its name.
        EXPECT_EQ(files.size(), earlier && !c.replaceOld ? 4u : 3u);
        if (earlier) {
            std::ifstream in(folder / c.existing, std::ios::binary);
            const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            EXPECT_EQ(content == "earlier run", !c.replaceOld);
            // The kept file forces the first new frame to another name, made by adding _2 to the
            // taken one.
            EXPECT_EQ(std::filesystem::exists(folder / "M31_001_2.fit"), !c.replaceOld);
            // The log must name the file really written, which differs with the leave to replace.
            const std::string logged = folder.Path() + (c.replaceOld ? "/M31_001.fit" : "/M31_001_2.fit");
            EXPECT_NE(LogText().find("       " + logged), std::string::npos);
        }
        engine_.Sequence.Reset();
    }
}

TEST_F(ExposureEngine, TheDefaultFramesFolderIsPrivate)
{
    // Read from fresh options, so a change another test made to the global ones has no influence.
    const std::string folder = TCameraOptions().SequenceDir;
    EXPECT_EQ(folder, PrivateTempFolder());
    // Searching at position 0 checks the beginning only: the folder must not lie below the shared
    // temporary folder.
    EXPECT_NE(folder.rfind(SystemTempFolder(), 0), 0u);
    // The word struct is needed because a function of the same name hides the type.
    struct stat info
    {
    };
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    // The mask drops the file type bits. What remains must be 0700: the owner may do everything,
    // group and others nothing.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(ExposureEngine, SequenceTimeLeftNeverCountsUp)
{
    engine_.Sequence.Start();
    engine_.Sequence.SetRange(1, 4, true);
    TASequenceItem step;
    step.Exposure = 2.0f;
    engine_.Sequence.AddStep(step, 4);
    // Forgets the time shown last, so the readings start afresh with the 4 frames of 2 s added
    // above.
    engine_.ResetSequenceSecondsLeft();
    double last = engine_.SequenceSecondsLeft();
    EXPECT_LT(last, 99999.0);
    // The gauge runs back at the next frame; the time shown does not rise.
    for (const int32_t position : {0, 500, 1000, 0, 300, 0}) {
        // From 1000 back to 0 the gauge behaves as if a new frame had begun while the sequence
        // still stands at the old one. Worked out from the gauge alone, the time left would rise
        // at that moment.
        engine_.Gauges.Position = position;
        const double now = engine_.SequenceSecondsLeft();
        EXPECT_LE(now, last) << position;
        last = now;
    }
}

TEST_F(ExposureEngine, TheGuideWindowTicksAndReleasesAWaitingScript)
{
    TFakeGuideWindow guide;
    script_.State = kScriptStateWaitsGuider;
    guide.Settled = 0;
    // The deadline lies a second ahead, so this tick can only report the waiting.
    guide.SettleDeadline = clock_.Ms() + 1000.0;
    engine_.Tick();
    EXPECT_EQ(guide.Ticks, 1);
    EXPECT_EQ(engine_.StatusText, "Waiting for settling ...");
    EXPECT_TRUE(script_.Events.empty());
    guide.Settled = 2;
    engine_.Tick();
    // A value of 2 counts as settled and releases the script at once, well before the deadline.
    EXPECT_EQ(script_.Events, std::vector<int32_t>{seGuiderReady});
    // Settling that takes too long releases the script as well.
    guide.Settled = 1;
    // This reaches the deadline exactly, and that already counts as too late. The recorder still
    // says that the script waits, so a second event follows.
    clock_.AdvanceMs(1000);
    engine_.Tick();
    EXPECT_EQ(script_.Events.size(), 2u);

    // Guiding through the main camera itself leaves it no exposures; the
    // integrated guide sensor of the simulator does.
    struct Case
    {
        int32_t mode;
        bool allowed;
    };
    // The answer for mode 1 depends on the camera, so the expected value is asked from it and not
    // fixed.
    for (const Case c : {Case{0, false}, Case{2, true}, Case{1, camera_.OffersBinningModes()}}) {
        guide.Mode = c.mode;
        EXPECT_EQ(engine_.GuiderAllowsExposure(), c.allowed) << c.mode;
    }
    guide.Mode = 0;
    // The start asks the guider as well, so the refusal holds for a real exposure and not just for
    // the query.
    EXPECT_FALSE(engine_.StartExposureStep(false, false));
    EXPECT_EQ(camera_.ExposureState(), TACamera::ExpIdle);
}

TEST_F(ExposureEngine, AScriptWaitingForTheGuideSensorEndsAtItsDeadlineWhileTheFocusWindowHoldsIt)
{
    TFakeGuideWindow guide;
    guide.Mode = 1;
    TFakeFocusWindow focus;
    script_.State = kScriptStateWaitsGuider;
    // At 1 the guider has not settled, so only the deadline can release the script.
    guide.Settled = 1;
    guide.SettleDeadline = clock_.Ms() + 1000.0;
    engine_.Tick();
    // With both windows open the focus window has the sensor: the guide window gets a cancel on
    // each tick and no tick of its own. The engine therefore has to watch the script's deadline
    // itself, or the script would wait on.
    EXPECT_EQ(guide.Cancels, 1);
    EXPECT_EQ(guide.Ticks, 0);
    EXPECT_TRUE(script_.Events.empty());
    clock_.AdvanceMs(1000);
    engine_.Tick();
    EXPECT_EQ(guide.Cancels, 2);
    EXPECT_EQ(script_.Events, std::vector<int32_t>{seGuiderReady});
}

TEST_F(ExposureEngine, TheFocusWindowTakesTheTicks)
{
    ASSERT_TRUE(engine_.StartExposureStep(false, false));
    // Opened only after the start, since an exposure cannot begin while this window exists.
    TFakeFocusWindow focus;
    // 30 ticks make 4.5 s, longer than the 1 s exposure and its read-out, so the frame is finished
    // within the loop.
    for (int32_t i = 0; i < 30; ++i) {
        clock_.AdvanceMs(150);
        engine_.Tick();
    }
    EXPECT_EQ(focus.Ticks, 30);
    // The frame stays with the camera for the focus window.
    EXPECT_EQ(camera_.ExposureState(), TACamera::ExpImageReady);
    EXPECT_TRUE(documents_.Shown.empty());
    // And no exposure starts while it is open.
    EXPECT_FALSE(engine_.StartExposureStep(false, false));
}

} // namespace ov::test::exposure_engine
