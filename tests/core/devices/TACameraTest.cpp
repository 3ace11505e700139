/*
 * Drives TACamera through fake camera plug-ins and the built-in simulators, and compares the
 * recorded driver calls, the exposure states and the night log with exact texts. Requests go into
 * an instruction queue that either a worker thread or RunQueueInline on the test's own thread
 * carries out, so most tests queue something, run the queue and then look at the state. A long
 * exposure goes from starting over exposing and ended to image ready, and TakeImage brings it back
 * to idle. Codes sent with ExtCommand set how the fake answers, and they travel through the same
 * queue, so they must be queued before the request they are to affect.
 */
#include "devices/TACamera.h"

#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "core/devices/PluginTestSupport.h"
#include "devices/CameraBuffers.h"
#include "devices/CameraPluginNames.h"
#include "devices/DeviceLog.h"
#include "devices/TSimuCCD.h"
#include "platform/Clock.h"
#include "platform/FolderListing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace ov {
namespace {

using platform::test::ReadBytes;
using platform::test::TTempFolder;
using test::InstallFile;
using test::IsLoaded;
using test::TakeFakeCalls;

// The calls of one mono 5 x 3 exposure of the full fake, which reports no
// exposure running: the start counts as late, the first poll ends it.
constexpr const char* kMonoExposureCalls =
    "windowmode(0,0,5000,3000,0) startexposure(500,1) exposing exposing endexposure startdownload "
    "getwidth(0) getheight(0) getinfo getblockmode readimage enddownload";

// Plug-ins in a fresh program folder, the night log in another, and the
// program's options back to their defaults afterwards.
class CameraObject : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The device log, the options and the clock are shared by the whole process, so each test
        // starts from a reset log pointed at its own folder.
        ResetDeviceLog();
        LogSetup(logs_.Path(), true);
        GlobalOptions.ProgramFolder = plugins_.Path() + "/";
    }
    void TearDown() override
    {
        // A manual clock is a local of the test body and is gone by now, so the global pointer to
        // it has to be dropped before the next test asks for the time.
        platform::SetClock(nullptr);
        ResetGlobalOptions();
        ResetDeviceLog();
    }

    // Installs Source as Name and connects Camera to it; the calls made so far
    // are dropped.
    void Connect(TACamera& camera, const char* source, const std::string& name)
    {
        // Only the last installed plug-in is remembered here. A test with two cameras must copy
        // path_ before the second Connect if it wants the calls of both.
        path_ = InstallFile(plugins_, source, name);
        ASSERT_TRUE(camera.Connect(name, 0, 906, camera.GuideRole, false));
        // Taking the calls also empties the fake's record, so what a test reads later begins after
        // the connection.
        Calls();
    }
    std::string Calls() { return TakeFakeCalls(path_); }

    // Runs the queue as the camera window's timer does when no worker runs.
    static void Drive(TACamera& camera)
    {
        // The queue is run here only without a worker; otherwise two threads would carry out the
        // same instructions.
        if (!camera.ThreadRunning()) camera.RunQueueInline();
    }
    // Drives Camera until its long exposure is no longer busy; false after
    // 30 s (a read-out a busy machine slows is still waited for).
    static bool WaitWhileBusy(TACamera& camera)
    {
        // Real time is used on purpose: a manual clock stands still unless the test moves it, and
        // the limit would then never be reached.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            Drive(camera);
            // The state is looked at before the deadline, so an exposure that finishes in the last
            // pass still counts as done.
            if (!camera.IsExposureBusy()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::string LogText() const
    {
        std::vector<std::string> files;
        // The log's file name is not needed, because all text files in this test's own log folder
        // are joined.
        platform::ListFolderFiles(logs_.Path(), "*.txt", files, false);
        std::string text;
        for (const std::string& file : files)
            text += ReadBytes(file);
        return text;
    }

    TTempFolder plugins_;
    TTempFolder logs_;
    std::string path_;
};

TEST(CameraInstructionQueue, RefusesRepeatsUnlessForcedAndAnythingBeyond99)
{
    TCInstructionQueue queue;
    TCInstruction temperature;
    temperature.Opcode = OpGetTemperature;
    TCInstruction cooler;
    cooler.Opcode = OpSetCooler;
    EXPECT_TRUE(queue.Push(temperature, false));
    // The head is still waiting while the worker carries it out.
    EXPECT_FALSE(queue.Push(temperature, false));
    // The second argument forces a repeat in. The queue now holds temperature, temperature, and
    // after the next line cooler, which makes the count of 3 below.
    EXPECT_TRUE(queue.Push(temperature, true));
    EXPECT_TRUE(queue.Push(cooler, true));
    EXPECT_FALSE(queue.Push(cooler, false));
    EXPECT_EQ(queue.Count(), 3);

    TCInstruction head;
    // Peek copies the head and leaves it in place, so the count stays 3. Pop is the separate step
    // that removes it.
    ASSERT_TRUE(queue.Peek(head));
    EXPECT_EQ(head.Opcode, OpGetTemperature);
    EXPECT_EQ(queue.Count(), 3);
    // Two pops take away both temperature entries, and the cooler pushed last is now the head:
    // first in, first out.
    ASSERT_TRUE(queue.Pop());
    ASSERT_TRUE(queue.Pop());
    ASSERT_TRUE(queue.Peek(head));
    EXPECT_EQ(head.Opcode, OpSetCooler);

    queue.Clear();
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_FALSE(queue.Peek(head));
    // A failed Peek also clears the caller's instruction, so the cooler opcode read before does
    // not linger in head.
    EXPECT_EQ(head.Opcode, 0);
    EXPECT_FALSE(queue.Pop());

    // From empty, all 99 forced pushes fit. The hundredth is refused although it is forced,
    // whether its opcode is waiting already or not.
    for (int32_t k = 0; k < TCInstructionQueue::kCapacity; ++k)
        ASSERT_TRUE(queue.Push(cooler, true)) << k;
    EXPECT_FALSE(queue.Push(cooler, true));
    EXPECT_FALSE(queue.Push(temperature, true));
    EXPECT_EQ(queue.Count(), 99);
}

TEST_F(CameraObject, OperationsQueueAsTheirOpcodesAsk)
{
    TACamera camera;
    // No plug-in is connected and no worker runs, so nothing drains the queue and its count shows
    // which calls were accepted. The argument false asks for the value without waiting.
    camera.GetTemperature(false);
    camera.GetTemperature(false);
    EXPECT_EQ(camera.Queue().Count(), 1);
    camera.SetCooler(-10.0, 50.0);
    camera.SetCooler(-12.0, 50.0);
    // Setting the cooler is queued each time, since the second call carries another setpoint;
    // together with the one temperature request that makes 3.
    EXPECT_EQ(camera.Queue().Count(), 3);
    EXPECT_TRUE(camera.SetGain(1.0));
    EXPECT_TRUE(camera.SetGain(2.0));
    EXPECT_TRUE(camera.ExtCommand(1, 2));
    camera.GetGain(false);
    camera.GetGain(false);
    // Two gains and one extended command bring the count from 3 to 6. The two reads of the gain
    // add just one more, as a repeated read is dropped.
    EXPECT_EQ(camera.Queue().Count(), 7);
    // The queue is filled from 7 up to its 99 places, after which further settings report false to
    // the caller.
    for (int32_t k = camera.Queue().Count(); k < TCInstructionQueue::kCapacity; ++k)
        ASSERT_TRUE(camera.SetOffset(k));
    EXPECT_FALSE(camera.SetOffset(1.0));
    EXPECT_FALSE(camera.ExtCommand(1, 2));
}

TEST_F(CameraObject, StartRefusedByTheQueueLeavesTheCameraAsItWas)
{
    TACamera camera;
    camera.AutoDark = true;
    // A full queue is the simplest way to have a start refused before it reaches a driver.
    for (int32_t k = 0; k < TCInstructionQueue::kCapacity; ++k)
        ASSERT_TRUE(camera.SetOffset(k));
    // The second argument 0 asks for a dark frame. A start that changed the fields before trying
    // the queue would leave DarkFrame true and the time at 2.0, and the checks below would catch
    // it.
    EXPECT_FALSE(camera.StartExposure(2.0, 0));
    EXPECT_EQ(camera.ExposureState(), TACamera::ExpIdle);
    EXPECT_FALSE(camera.IsExposureBusy());
    EXPECT_TRUE(camera.AutoDark);
    EXPECT_FALSE(camera.DarkFrame());
    EXPECT_DOUBLE_EQ(camera.ExposureTime(), 0.0);

    // The same start waiting already: the second one is refused, and the
    // first keeps the time and kind it was queued with.
    TACamera second;
    ASSERT_TRUE(second.StartExposure(1.0, 1));
    EXPECT_FALSE(second.StartExposure(3.0, 0));
    EXPECT_EQ(second.ExposureState(), TACamera::ExpStarting);
    EXPECT_DOUBLE_EQ(second.ExposureTime(), 1.0);
    EXPECT_FALSE(second.DarkFrame());
    EXPECT_EQ(second.Queue().Count(), 1);
}

TEST_F(CameraObject, OneExposureMakesTheSameDriverCallsInWorkerAndDirectMode)
{
    // The same exposure runs once without and once with a worker, each time from a plug-in file of
    // its own, and must give the same call text.
    for (const bool threaded : {false, true}) {
        TACamera camera;
        Connect(camera, ORVETICA_TEST_FAKE_CAMERA_FULL, threaded ? "d64_worker.so" : "d64_direct.so");
        int32_t downloads = 0;
        camera.DownloadEvent = [&downloads] { ++downloads; };
        camera.SetSubframe(0, 0, 5000, 3000, 0);
        camera.ExtCommand(94, 0); // a monochrome camera
        camera.SetThreaded(threaded);
        // The extended command has to be carried out before the exposure is queued and before the
        // record is read. It leaves no entry there, and neither does the subframe: the window
        // reaches the driver only with the start.
        camera.WaitQueue();
        ASSERT_EQ(Calls(), "");

        // The time is given in seconds here and in milliseconds to the driver, so 0.5 shows up as
        // startexposure(500,1).
        ASSERT_TRUE(camera.StartExposure(0.5, 1));
        EXPECT_EQ(camera.ExposureState(), TACamera::ExpStarting);
        ASSERT_TRUE(WaitWhileBusy(camera));
        EXPECT_EQ(camera.ExposureState(), TACamera::ExpImageReady) << threaded;
        EXPECT_EQ(Calls(), kMonoExposureCalls) << threaded;
        // The download event is the owner's, for the read-out it drives itself.
        EXPECT_EQ(downloads, threaded ? 0 : 1);

        // TakeImage hands the image over to the caller and returns the camera to idle. That is why
        // the second call below gives null.
        std::unique_ptr<TAImage> image = camera.TakeImage();
        EXPECT_EQ(camera.ExposureState(), TACamera::ExpIdle);
        ASSERT_NE(image, nullptr);
        EXPECT_FALSE(image->IsColor());
        // Subframes count in thousandths of a percent: 5000 x 3000 out of 100000 is 5 % by 3 %,
        // which the fake reports as 5 x 3 pixels.
        ASSERT_TRUE(image->HasSize(5, 3));
        // The driver's rows land in order, widened to floats.
        EXPECT_EQ(image->Main->GetPixelFast(0, 0), 1.0f);
        EXPECT_EQ(image->Main->GetPixelFast(4, 0), 5.0f);
        // The fake's pixels hold 1 + x + 100 * y, so column 2 of row 2 is 1 + 2 + 200 = 203.
        // Swapped or shifted rows would give another number.
        EXPECT_EQ(image->Main->GetPixelFast(2, 2), 203.0f);
        EXPECT_EQ(camera.TakeImage(), nullptr);
        EXPECT_FALSE(camera.DarkFrame());
        // Disconnecting ends the worker and unloads the library; both are checked, since a worker
        // left behind would run code that is no longer there.
        camera.Disconnect();
        EXPECT_FALSE(IsLoaded(path_));
        EXPECT_FALSE(camera.ThreadRunning());
    }
}

TEST_F(CameraObject, ShortStartNotSeenAtOnceCountsFrom250MsAfterTheCall)
{
    // Time moves only when the test advances it, so start and end can be compared exactly with the
    // clock's 10000 ms.
    platform::TManualClock clock(10000);
    platform::SetClock(&clock);
    TACamera camera;
    Connect(camera, ORVETICA_TEST_FAKE_CAMERA_FULL, "d64_clock.so");
    struct Case
    {
        int32_t exposing;
        double seconds;
        double start;
    };
    const Case cases[] = {
        {0, 1.0, 10250.0}, // the late start
        {0, 2.999, 10250.0},
        {0, 3.0, 10000.0}, // long enough to be taken as it comes
        {1, 1.0, 10000.0}, // reported at once
    };
    // With exposing 0 the fake does not confirm the start. A 2.999 s exposure then counts from
    // 10000 + 250 = 10250 and ends at 13249, while 3.0 s counts from 10000 and ends at 13000. With
    // exposing 1 even a short one counts from the call.
    for (const Case& c : cases) {
        camera.ExtCommand(92, c.exposing);
        camera.RunQueueInline();
        ASSERT_TRUE(camera.StartExposure(c.seconds, 0));
        camera.RunQueueInline();
        EXPECT_EQ(camera.ExposureState(), TACamera::ExpExposing) << c.seconds;
        EXPECT_DOUBLE_EQ(camera.ExposureStart(), c.start) << c.seconds;
        EXPECT_DOUBLE_EQ(camera.ExpectedEnd(), c.start + c.seconds * 1000.0) << c.seconds;
        EXPECT_TRUE(camera.DarkFrame());
        // The exposure is dropped without a read-out, otherwise the camera would still be busy
        // when the next case asks for a start.
        camera.ResetExposureState();
    }
    EXPECT_DOUBLE_EQ(camera.ExposureProgress(), 0.0);
    camera.ExtCommand(92, 1);
    ASSERT_TRUE(camera.StartExposure(1.0, 1));
    camera.RunQueueInline();
    // 500 ms of a 1000 ms exposure give 0.5. After 5500 ms the plain quotient would be 5.5, and
    // the progress is held at 1.
    clock.AdvanceMs(500);
    EXPECT_DOUBLE_EQ(camera.ExposureProgress(), 0.5);
    clock.AdvanceMs(5000);
    EXPECT_DOUBLE_EQ(camera.ExposureProgress(), 1.0);
}

TEST_F(CameraObject, StopReadsOutOnlyWhatTheDriverStopped)
{
    TACamera camera;
    Connect(camera, ORVETICA_TEST_FAKE_CAMERA_FULL, "d64_stop.so");
    // The fake goes on reporting a running exposure for the whole test, so this one can end only
    // through a successful stop.
    camera.ExtCommand(92, 1);
    // Code 97 sets the fake's answer to a stop: 0 for a failed one here, 1 for a successful one
    // further down.
    camera.ExtCommand(97, 0);
    ASSERT_TRUE(camera.StartExposure(60.0, 1));
    camera.RunQueueInline();
    ASSERT_EQ(camera.ExposureState(), TACamera::ExpExposing);

    // A driver that could not stop goes on to its normal end.
    camera.RequestStop();
    camera.RunQueueInline();
    EXPECT_EQ(camera.ExposureState(), TACamera::ExpExposing);
    EXPECT_NE(Calls().find("stopexposure"), std::string::npos);

    camera.ExtCommand(97, 1);
    camera.RequestStop();
    camera.RunQueueInline();
    // Stopping and reading out are separate steps: this run only brings the state to ended, and
    // the next one fetches the image.
    EXPECT_EQ(camera.ExposureState(), TACamera::ExpEnded);
    camera.RunQueueInline();
    EXPECT_EQ(camera.ExposureState(), TACamera::ExpImageReady);
    EXPECT_NE(camera.TakeImage(), nullptr);

    // After the end there is nothing to stop and nothing to read out.
    Calls();
    camera.RequestStop();
    camera.RunQueueInline();
    EXPECT_EQ(camera.ExposureState(), TACamera::ExpIdle);
    // The stop is still passed on to the driver, which answers with success, but an idle camera
    // must not take that as an ended exposure. No read-out calls may follow.
    EXPECT_EQ(Calls(), "stopexposure");
    EXPECT_NE(LogText().find("CAMERA  Stopping exposure ..."), std::string::npos);
}

TEST_F(CameraObject, StartWhileAnImageWaitsKeepsTheImage)
{
    TACamera camera;
    Connect(camera, ORVETICA_TEST_FAKE_CAMERA_FULL, "d64_keep.so");
    camera.SetSubframe(0, 0, 4000, 4000, 0);
    ASSERT_TRUE(camera.StartExposure(0.1, 1));
    ASSERT_TRUE(WaitWhileBusy(camera));
    ASSERT_EQ(camera.ExposureState(), TACamera::ExpImageReady);

    // The refusal comes before anything is queued or stored, so the time and the kind still
    // describe the image that waits. A start that got through would put 0.2 s and a dark frame on
    // it.
    EXPECT_FALSE(camera.StartExposure(0.2, 0));
    EXPECT_TRUE(camera.Queue().IsEmpty());
    EXPECT_EQ(camera.ExposureState(), TACamera::ExpImageReady);
    EXPECT_DOUBLE_EQ(camera.ExposureTime(), 0.1);
    EXPECT_FALSE(camera.DarkFrame());
    camera.RunQueueInline();
    std::unique_ptr<TAImage> image = camera.TakeImage();
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->HasSize(4, 4));
    // Once the image has been taken, the very same request is accepted.
    EXPECT_TRUE(camera.StartExposure(0.2, 0));
}

TEST_F(CameraObject, RefusedStartIsLeftForTheWindowToReport)
{
    TACamera camera;
    Connect(camera, ORVETICA_TEST_FAKE_CAMERA_FULL, "d64_refuse.so");
    // With this code set to 0 the fake turns down the start itself, so the request leaves the
    // queue and fails only at the driver.
    camera.ExtCommand(96, 0);
    ASSERT_TRUE(camera.StartExposure(1.0, 1));
    camera.RunQueueInline();
    EXPECT_EQ(camera.ExposureState(), TACamera::ExpRefused);
    EXPECT_FALSE(camera.IsExposureBusy());
    // Running the queue again must not clear the refusal, because the state is the only sign the
    // window has of it. It does not count as busy, so a wait on the exposure ends.
    camera.RunQueueInline();
    EXPECT_EQ(camera.ExposureState(), TACamera::ExpRefused);
    EXPECT_EQ(camera.TakeImage(), nullptr);
}

TEST_F(CameraObject, FrameSizeTheImageCannotHoldGivesNoImage)
{
    struct Case
    {
        const char* what;
        int32_t subframeWidth;
        int32_t widthOverride;
    };
    const Case cases[] = {
        {"width 0", 500, 0},
        {"wider than an image can be", 100000, 40000},
    };
    // The first case asks for 0.5 % of the width, less than one pixel of the fake, and the second
    // makes the driver report 40000 columns.
    for (const Case& c : cases) {
        TACamera camera;
        Connect(camera, ORVETICA_TEST_FAKE_CAMERA_FULL, "d64_size.so");
        camera.SetSubframe(0, 0, c.subframeWidth, 4000, 0);
        camera.ExtCommand(98, c.widthOverride);
        ASSERT_TRUE(camera.StartExposure(0.1, 1));
        ASSERT_TRUE(WaitWhileBusy(camera));
        // The exposure still arrives at image ready, so nothing waits for ever, but TakeImage
        // gives null. Callers must check the pointer even in this state.
        EXPECT_EQ(camera.ExposureState(), TACamera::ExpImageReady) << c.what;
        EXPECT_EQ(camera.TakeImage(), nullptr) << c.what;
        const std::string calls = Calls();
        // The sizes are asked for and the read-out is then skipped, so the driver is never told to
        // write into an image that could not be made.
        EXPECT_EQ(calls.find("readimage"), std::string::npos) << c.what;
        EXPECT_NE(calls.find("getheight(0)"), std::string::npos) << c.what;
    }
}

TEST_F(CameraObject, ColourPlanesAreSelectedThroughTheWheelUnlessTheDriverIsSecondary)
{
    struct Case
    {
        const char* source;
        const char* planeCalls;
    };
    const Case cases[] = {
        {ORVETICA_TEST_FAKE_CAMERA_PRIMARY,
         "filterwheel(4,1) getblockmode readimage filterwheel(4,2) getblockmode readimage filterwheel(4,3) "
         "getblockmode readimage enddownload"},
        {ORVETICA_TEST_FAKE_CAMERA_FULL,
         "getblockmode readimage getblockmode readimage getblockmode readimage enddownload"},
    };
    // The primary fake needs the wheel moved to 1, 2 and 3 before each plane. The full one is a
    // secondary driver and delivers the planes one after the other without it.
    for (const Case& c : cases) {
        TACamera camera;
        Connect(camera, c.source, "d64_colour.so");
        camera.SetSubframe(0, 0, 3000, 2000, 0);
        ASSERT_TRUE(camera.StartExposure(0.1, 1));
        ASSERT_TRUE(WaitWhileBusy(camera));
        const std::string calls = Calls();
        // Only the end of the record is compared, as the start and the polls before it have a test
        // of their own.
        EXPECT_TRUE(calls.ends_with(c.planeCalls)) << calls;
        std::unique_ptr<TAImage> image = camera.TakeImage();
        ASSERT_NE(image, nullptr);
        ASSERT_TRUE(image->IsColor());
        ASSERT_TRUE(image->HasSize(3, 2));
        // A colour image keeps its green plane in Main. Column 2 of row 1 is 1 + 2 + 100 = 103 in
        // all three planes.
        for (const TBWImage* plane : {image->Red.get(), image->Main.get(), image->Blue.get()})
            EXPECT_EQ(plane->GetPixelFast(2, 1), 103.0f);
    }
}

TEST_F(CameraObject, FastAndGuideExposuresFillTheSharedBuffer)
{
    TACamera camera;
    Connect(camera, ORVETICA_TEST_FAKE_CAMERA_FULL, "d64_fast.so");
    auto buffer = std::make_shared<std::vector<uint16_t>>(12);
    // The frame size travels in the buffer itself. The vector has just 4 x 3 = 12 values, so the
    // header shares its space with the pixels and is stamped again before the next exposure.
    StampImageBufferHeader(*buffer, 4, 3);
    ASSERT_TRUE(camera.StartFastExposure(0.05, 1, 0, buffer));
    EXPECT_EQ(camera.FastState(), TACamera::FastQueued);
    camera.RunQueueInline();
    EXPECT_EQ(camera.FastState(), TACamera::FastDone);
    // Index 5 in rows of 4 is column 1 of row 1. The fake writes base + 100 * y + x, with base 7
    // for a fast and 9 for a guide exposure, which tells the two driver calls apart.
    EXPECT_EQ((*buffer)[5], 7 + 100 + 1);
    EXPECT_FALSE(camera.TakeFastError());
    camera.ResetFastState();

    StampImageBufferHeader(*buffer, 4, 3);
    ASSERT_TRUE(camera.StartGuideExposure(0.05, 1, 0, buffer));
    camera.RunQueueInline();
    EXPECT_EQ((*buffer)[5], 9 + 100 + 1);
    EXPECT_EQ(Calls(), "fastexposure(50,1) autoguideexposure(50,1)");

    // During a long exposure only an overriding request is queued.
    camera.ExtCommand(92, 1);
    ASSERT_TRUE(camera.StartExposure(30.0, 1));
    camera.RunQueueInline();
    ASSERT_TRUE(camera.IsExposureBusy());
    camera.ResetFastState();
    // The third argument is the override. With 0 the request is refused and the state stays idle;
    // with 1 it is queued although the long exposure still runs.
    EXPECT_FALSE(camera.StartFastExposure(0.05, 1, 0, buffer));
    EXPECT_EQ(camera.FastState(), TACamera::FastIdle);
    EXPECT_TRUE(camera.Queue().IsEmpty());
    EXPECT_TRUE(camera.StartFastExposure(0.05, 1, 1, buffer));
    EXPECT_EQ(camera.FastState(), TACamera::FastQueued);
}

TEST_F(CameraObject, BufferOfAnExposureStartedWithoutWaitingOutlivesItsOwner)
{
    ResetSimuCCDs(7);
    TACamera camera;
    ASSERT_TRUE(camera.Connect(CameraSimulatorFile64, 0, 906, false, false));
    // The simulator is asynchronous only without a worker. The start then returns at once and the
    // pixels are written later, which is the situation this test is about.
    camera.SetThreaded(false);
    ASSERT_TRUE(camera.Asynchronous());
    camera.SetSubframe(0, 0, 10000, 10000, 0);
    int32_t width = 0;
    int32_t height = 0;
    camera.ApplyWindow(0, width, height);
    ASSERT_EQ(width, TSimuCCD::CameraWidth / 10);
    ASSERT_EQ(height, TSimuCCD::CameraHeight / 10);

    auto buffer = std::make_shared<std::vector<uint16_t>>(static_cast<size_t>(width) * height);
    StampImageBufferHeader(*buffer, width, height);
    std::weak_ptr<std::vector<uint16_t>> watch = buffer;
    // The test's only reference is moved into the camera. From here on the weak pointer can be
    // locked only if the camera itself keeps the buffer while the exposure runs.
    ASSERT_TRUE(camera.StartFastExposure(0.02, 1, 0, std::move(buffer)));
    camera.RunQueueInline();
    EXPECT_EQ(camera.FastState(), TACamera::FastRunning);
    // This lock is the actual check. Afterwards held is a second owner, so the pixels can still be
    // read when the camera has let go of the buffer.
    const std::shared_ptr<std::vector<uint16_t>> held = watch.lock();
    ASSERT_NE(held, nullptr);
    // Waiting for the queue also finishes the running fast exposure, so the state goes from
    // running to done without another run of the queue.
    camera.WaitQueue();
    EXPECT_EQ(camera.FastState(), TACamera::FastDone);
    EXPECT_GT(*std::max_element(held->begin(), held->end()), 0);
    EXPECT_FALSE(camera.TakeFastError());
}

TEST_F(CameraObject, BothSimulatorsExposeInWorkerAndDirectMode)
{
    for (const std::string_view name : {CameraSimulatorFile64, GuiderSimulatorFile}) {
        for (const bool threaded : {false, true}) {
            ResetSimuCCDs(11);
            TACamera camera;
            ASSERT_TRUE(camera.Connect(name, 0, 906, false, false));
            EXPECT_TRUE(camera.IsSimulator());
            camera.SetSubframe(20000, 20000, 25000, 25000, 0);
            camera.SetThreaded(threaded);
            int32_t width = 0;
            int32_t height = 0;
            // The window is applied by hand just to learn the size in pixels that the image must
            // have later.
            camera.ApplyWindow(0, width, height);
            ASSERT_GT(width, 0);
            ASSERT_TRUE(camera.StartExposure(0.02, 1));
            ASSERT_TRUE(WaitWhileBusy(camera)) << name;
            std::unique_ptr<TAImage> image = camera.TakeImage();
            ASSERT_NE(image, nullptr) << name;
            EXPECT_TRUE(image->HasSize(width, height)) << name;
            float brightest = 0.0f;
            // The image content is random, so the only demand is that some pixel is above zero,
            // meaning something was really exposed.
            for (int32_t k = 0; k < image->Main->Count; ++k)
                brightest = std::max(brightest, image->Main->Data[k]);
            EXPECT_GT(brightest, 0.0f) << name;
        }
    }
    ResetSimuCCDs(0);
}

TEST_F(CameraObject, ConnectionFlagsFollowTheDriverAndItsName)
{
    struct Case
    {
        const char* source;
        const char* name;
        bool preciseEnd;
        bool asynchronous; // after SetThreaded(false)
        bool directPlugin;
    };
    const Case cases[] = {
        {ORVETICA_TEST_FAKE_CAMERA_PRIMARY, "d64_plain.so", true, false, false},
        // Secondary drivers and three named ones are not watched closely.
        {ORVETICA_TEST_FAKE_CAMERA_FULL, "d64_plain.so", false, false, false},
        {ORVETICA_TEST_FAKE_CAMERA_PRIMARY, "d64_fli.so", false, false, false},
        {ORVETICA_TEST_FAKE_CAMERA_PRIMARY, "d64_lumenera.so", false, false, false},
        {ORVETICA_TEST_FAKE_CAMERA_PRIMARY, "g64_fli.so", true, false, false},
        {ORVETICA_TEST_FAKE_CAMERA_PRIMARY, "d64_ascom.so", true, true, true},
        {ORVETICA_TEST_FAKE_CAMERA_PRIMARY, "g64_ascom.so", true, true, true},
        {ORVETICA_TEST_FAKE_CAMERA_PRIMARY, "g64_canon_native.so", true, false, true},
        {nullptr, "d64_simulator.so", false, true, true},
        {nullptr, "g_simulator.so", false, true, true},
    };
    for (const Case& c : cases) {
        TACamera camera;
        // Asking for a worker before the connection must not leave one running after it; the check
        // below expects none until SetThreaded is called again.
        camera.SetThreaded(true);
        // The two simulator rows have no source, since those names are served without a plug-in
        // file.
        if (c.source) InstallFile(plugins_, c.source, c.name);
        ASSERT_TRUE(camera.Connect(c.name, 0, 906, false, false)) << c.name;
        EXPECT_FALSE(camera.ThreadRunning()) << c.name;
        EXPECT_EQ(camera.DriverFileName(), c.name);
        EXPECT_TRUE(camera.DriverReady());
        // The flag depends on the driver and on the whole file name: d64_fli.so loses the close
        // watch while g64_fli.so keeps it.
        EXPECT_EQ(camera.PreciseEnd(), c.preciseEnd) << c.name;
        EXPECT_FALSE(camera.Asynchronous()) << c.name;
        EXPECT_EQ(camera.IsDirectPlugin(), c.directPlugin) << c.name;
        camera.SetThreaded(true);
        // With a worker running each driver in the table counts as direct, including those for
        // which the flag was false a moment ago.
        EXPECT_TRUE(camera.IsDirectPlugin());
        EXPECT_EQ(camera.ShowDriverDialog(1), 0);
        camera.SetThreaded(false);
        // Asynchronous needs both a driver that can do it and no worker, so the flag follows
        // SetThreaded and is off again two lines below.
        EXPECT_EQ(camera.Asynchronous(), c.asynchronous) << c.name;
        camera.SetThreaded(true);
        EXPECT_FALSE(camera.Asynchronous()) << c.name;
        camera.Disconnect();
        EXPECT_EQ(camera.DriverFileName(), "<none>");
        EXPECT_FALSE(camera.DriverReady());
    }
    const std::string log = LogText();
    EXPECT_NE(log.find("CAMERA  Connected: d64_plain.so"), std::string::npos);
    EXPECT_NE(log.find("CAMERA  Connected: g_simulator.so"), std::string::npos);
}

TEST_F(CameraObject, FailedConnectionIsLoggedAndLeavesTheCameraDisconnected)
{
    TACamera camera;
    EXPECT_FALSE(camera.Connect("d64_missing.so", 0, 906, false, false));
    EXPECT_EQ(camera.DriverFileName(), "<none>");
    EXPECT_FALSE(camera.DriverReady());
    // A hosted plug-in without the host program cannot initialise.
    InstallFile(plugins_, ORVETICA_TEST_FAKE_CAMERA_FULL, "d_hosted.so");
    EXPECT_FALSE(camera.Connect("d_hosted.so", 0, 906, false, true));
    const std::string log = LogText();
    EXPECT_NE(
        log.find("CAMERA  ******************** ERROR ******************** Cannot connect: d64_missing.so"),
        std::string::npos);
    EXPECT_NE(log.find("Cannot connect: d_hosted.so"), std::string::npos);
    EXPECT_EQ(camera.ExposureState(), TACamera::ExpIdle);
}

TEST_F(CameraObject, HostedPluginConnectsThroughTheHost)
{
    // The host must lie in the program folder under the name the camera looks for, next to the
    // plug-in it is to load.
    InstallFile(plugins_, ORVETICA_TEST_TESMOND, std::string(CameraHostProgram));
    InstallFile(plugins_, ORVETICA_TEST_FAKE_CAMERA_FULL, "d_hosted.so");
    TACamera camera;
    ASSERT_TRUE(camera.Connect("d_hosted.so", 0, 906, false, true));
    EXPECT_TRUE(camera.ReadCameraOK());
    // The title arrives as UTF-8, with the degree sign in two bytes, even though it has come
    // through the other process.
    EXPECT_EQ(camera.GetTitle(), "Fake Camera \xC2\xB0");
    EXPECT_DOUBLE_EQ(camera.GetTemperature(true), -12.345);
    camera.Disconnect();
    EXPECT_NE(LogText().find("CAMERA  Disconnected"), std::string::npos);
}

TEST_F(CameraObject, CachedValuesAreRefreshedThroughTheQueue)
{
    TACamera camera;
    Connect(camera, ORVETICA_TEST_FAKE_CAMERA_FULL, "d64_values.so");
    EXPECT_FALSE(camera.CameraOK());
    // A call without waiting returns the stored value, 0 before any reading, and queues a refresh.
    // The new value shows after the queue has run.
    EXPECT_DOUBLE_EQ(camera.GetTemperature(false), 0.0);
    EXPECT_EQ(camera.GetStatistics(), " ");
    camera.RunQueueInline();
    EXPECT_DOUBLE_EQ(camera.GetTemperature(false), -12.345);
    EXPECT_EQ(camera.GetStatistics(), "-12.3\xC2\xB0  40%");
    EXPECT_DOUBLE_EQ(camera.GetGain(true), 12.5);
    EXPECT_DOUBLE_EQ(camera.GetOffset(true), 300.0);
    EXPECT_TRUE(camera.ReadCameraOK());
    EXPECT_TRUE(camera.CameraOK());
    // The calls without waiting above have queued further refreshes. They are carried out and
    // dropped here so that they do not turn up in the call text below.
    camera.RunQueueInline();
    Calls();

    camera.SetSubframe(1000, 2000, 5000, 3000, 1);
    camera.SetBinning(1, 1);
    int32_t width = 0;
    int32_t height = 0;
    // Slot 7 does not exist and is treated as the guide slot: the record shows guidewindowmode and
    // getwidth(1) with the values set for slot 1.
    camera.ApplyWindow(7, width, height);
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 3);
    EXPECT_TRUE(camera.ModifyWindow(-1, 1, 0, 0));
    EXPECT_TRUE(camera.SetGain(1.5));
    camera.SetCooler(-10.0, 55.5);
    camera.WaitQueue();
    // Gain and temperature go to the driver in thousandths, 1.5 as 1500 and -10.0 as -10000, while
    // the cooler power is rounded to whole percent, 55.5 to 56.
    EXPECT_EQ(Calls(), "guidewindowmode(1000,2000,5000,3000,1) getwidth(1) getheight(1) "
                       "modifywindow(-1,1,0,0,0) setgain(1500) settemperature(-10000,56)");
    // Clearing puts position and size back to the full frame of 100000 but leaves the binning of
    // the slot as it was.
    camera.ClearSubframe(1);
    const TCameraWindow window = camera.WindowSlot(1);
    EXPECT_EQ(window.Width, 100000);
    EXPECT_EQ(window.X, 0);
    EXPECT_EQ(window.Binning, 1);
}

TEST_F(CameraObject, RelayAndWheelNamesComeFromTheDriverWhenItHasThem)
{
    TACamera camera;
    EXPECT_EQ(camera.RelayName(2), "Camera 2 relays");
    EXPECT_EQ(camera.WheelName(), "Controlled by camera driver");
    Connect(camera, ORVETICA_TEST_FAKE_CAMERA_FULL, "d64_relays.so");
    EXPECT_EQ(camera.RelayName(2), "Fake relays ");
    EXPECT_EQ(camera.WheelName(), "Fake wheel ");
    // The fake answers a relay call with 1000 times the first number plus the second, so 6 and 250
    // give 6250.
    EXPECT_EQ(camera.TelescopeRelay(6, 250, true).Value, 6250);
    EXPECT_EQ(camera.FilterWheelRelay(3, 2, true).Value, 3002);
    // Without waiting the reply is the one kept from before.
    EXPECT_EQ(camera.TelescopeRelay(7, 1, false).Value, 6250);
    camera.WaitQueue();
    // The queue has now carried out the call with 7 and 1, so the stored reply is 7001. This call
    // returns it and queues another one.
    EXPECT_EQ(camera.TelescopeRelay(0, 0, false).Value, 7001);

    TACamera old;
    path_ = InstallFile(plugins_, ORVETICA_TEST_FAKE_CAMERA_OLD, "d64_old.so");
    ASSERT_TRUE(old.Connect("d64_old.so", 0, 906, false, false));
    EXPECT_EQ(old.RelayName(1), "Camera 1 relays");
    EXPECT_EQ(old.WheelName(), "Controlled by camera driver");
}

TEST_F(CameraObject, LogLinesOfTheGuiOperations)
{
    platform::TManualClock clock(5000);
    platform::SetClock(&clock);
    auto shared = std::make_shared<TCameraShared>();
    TACamera camera(shared);
    TACamera guider(shared);
    // The role must be set before connecting, because the connection is already logged under
    // GUIDER.
    guider.GuideRole = true;
    Connect(camera, ORVETICA_TEST_FAKE_CAMERA_FULL, "d64_main.so");
    path_ = InstallFile(plugins_, ORVETICA_TEST_FAKE_CAMERA_FULL, "g64_guide.so");
    ASSERT_TRUE(guider.Connect("g64_guide.so", 0, 906, true, false));

    // The first reading is logged and starts the pause. The second and the guider's add no line,
    // and the next one appears when the clock has passed kTemperatureLogMs.
    camera.GetTemperature(true);
    camera.GetTemperature(true); // within two minutes: not again
    guider.GetTemperature(true);
    guider.SetCooler(-5.0, 10.0);
    clock.AdvanceMs(TACamera::kTemperatureLogMs + 1);
    camera.GetTemperature(true);
    camera.SetCooler(-10.0, 55.5);
    camera.SetCooler(4.0, 55.5);
    camera.SetBinning(1, 0);
    // Slot 1 is the guide window, and changes to it are not logged. The line above it for slot 0
    // is, as mode 2 for index 1.
    camera.SetBinning(2, 1);
    camera.SetSubframe(100, 200, 5000, 3000, 0);
    // This full-width subframe and the ClearSubframe below give a single "Subframe: None" between
    // them.
    camera.SetSubframe(0, 0, 100000, 3000, 0);
    camera.SetSubframe(100, 200, 5000, 3000, 1);
    camera.ClearSubframe(0);
    camera.ReadCameraOK();
    camera.Disconnect();
    guider.Disconnect();

    std::vector<std::string> lines;
    const std::string log = LogText();
    // The loop relies on each line, the last one included, ending in \r\n, and cuts off a time
    // stamp of 14 characters. The degree sign is one byte in the log, unlike in the title.
    for (size_t start = 0; start < log.size();) {
        const size_t end = log.find("\r\n", start);
        // Each line after its time stamp.
        lines.push_back(log.substr(start + 14, end - start - 14));
        start = end + 2;
    }
    const std::vector<std::string> expected = {
        "CAMERA  Connected: d64_main.so",
        "GUIDER  Connected: g64_guide.so",
        "CAMERA  Temperature = -12.3\xB0",
        "CAMERA  Temperature = -12.3\xB0",
        "CAMERA  Setpoint at temperature: -10.0\xB0",
        "CAMERA  Setpoint at temperature: +4.0\xB0",
        "CAMERA  Binning mode: 2",
        "CAMERA  Subframe (percentage): 100 200 , 5000, 3000",
        "CAMERA  Subframe: None",
        "CAMERA  Disconnected",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(CameraObject, ExposingCamerasShareThePollSpacing)
{
    platform::TManualClock clock(50000);
    platform::SetClock(&clock);
    // Both cameras hold the same shared object, and its LastPollMs is what keeps their polls
    // apart.
    auto shared = std::make_shared<TCameraShared>();
    TACamera first(shared);
    TACamera second(shared);
    Connect(first, ORVETICA_TEST_FAKE_CAMERA_FULL, "d64_first.so");
    const std::string firstPath = path_;
    Connect(second, ORVETICA_TEST_FAKE_CAMERA_FULL, "d64_second.so");
    const std::string secondPath = path_;
    for (TACamera* camera : {&first, &second}) {
        camera->ExtCommand(92, 1);
        ASSERT_TRUE(camera->StartExposure(60.0, 1));
        camera->RunQueueInline();
    }
    TakeFakeCalls(firstPath);
    TakeFakeCalls(secondPath);

    // The first camera polls at 50000 ms and notes the time. The second finds 0 ms passed, later
    // 99, and stays silent; at 100 ms it polls, and now the first has to wait.
    first.Dispatch();
    second.Dispatch();
    EXPECT_EQ(TakeFakeCalls(firstPath), "exposing");
    EXPECT_EQ(TakeFakeCalls(secondPath), "");
    clock.AdvanceMs(99);
    second.Dispatch();
    EXPECT_EQ(TakeFakeCalls(secondPath), "");
    clock.AdvanceMs(1);
    second.Dispatch();
    first.Dispatch();
    EXPECT_EQ(TakeFakeCalls(secondPath), "exposing");
    EXPECT_EQ(TakeFakeCalls(firstPath), "");
    EXPECT_DOUBLE_EQ(shared->LastPollMs.load(), clock.MsClock());
}

TEST_F(CameraObject, LastSecondIsWatchedUntilTheDriverEnds)
{
    TACamera camera;
    Connect(camera, ORVETICA_TEST_FAKE_CAMERA_PRIMARY, "d64_precise.so");
    ASSERT_TRUE(camera.PreciseEnd());
    camera.ExtCommand(92, 1);
    // At 0.3 s the whole exposure lies within its last second, so the first Dispatch goes straight
    // into the close watch.
    ASSERT_TRUE(camera.StartExposure(0.3, 1));
    camera.RunQueueInline();
    ASSERT_EQ(camera.ExposureState(), TACamera::ExpExposing);
    Calls();
    // The driver never ends: the watch gives the step back after a second.
    const auto before = std::chrono::steady_clock::now();
    camera.Dispatch();
    const auto took = std::chrono::steady_clock::now() - before;
    EXPECT_GE(took, std::chrono::milliseconds(900));
    // Against a driver that never ends: ten times the watch's second, so a
    // busy machine cannot reach it.
    EXPECT_LT(took, std::chrono::milliseconds(10000));
    EXPECT_EQ(camera.ExposureState(), TACamera::ExpExposing);
    camera.ExtCommand(92, 0);
    // The changed answer is still in the queue. The first run delivers it and leaves the read-out
    // to the second.
    camera.RunQueueInline();
    camera.RunQueueInline();
    EXPECT_EQ(camera.ExposureState(), TACamera::ExpImageReady);
}

TEST_F(CameraObject, DisconnectWaitsForAWorkerInsideTheDriver)
{
    TACamera camera;
    Connect(camera, ORVETICA_TEST_FAKE_CAMERA_FULL, "d64_slow.so");
    camera.SetThreaded(true);
    // The fake sleeps 2 s in the driver call; the library must stay until
    // the worker is out of it.
    ASSERT_TRUE(camera.ExtCommand(90, 2000));
    // This gives the worker time to enter the sleeping call. The instruction stays at the head
    // while it is carried out, hence the queue that is not empty.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(camera.Queue().IsEmpty());
    // Disconnect has to block for the rest of the 2 s. Unloading the library earlier would take
    // the code away under the worker.
    camera.Disconnect();
    EXPECT_FALSE(camera.ThreadRunning());
    EXPECT_FALSE(IsLoaded(path_));
    EXPECT_TRUE(camera.Queue().IsEmpty());
}

// Two threaded cameras sharing their poll time, started, stopped, asked and
// read out over and over; run under ThreadSanitizer.
TEST_F(CameraObject, TwoWorkersExposeSideBySide)
{
    auto shared = std::make_shared<TCameraShared>();
    TACamera first(shared);
    TACamera second(shared);
    second.GuideRole = true;
    Connect(first, ORVETICA_TEST_FAKE_CAMERA_FULL, "d64_one.so");
    Connect(second, ORVETICA_TEST_FAKE_CAMERA_PRIMARY, "g64_two.so");
    for (TACamera* camera : {&first, &second}) {
        camera->SetSubframe(0, 0, 8000, 6000, 0);
        camera->SetThreaded(true);
    }
    for (int32_t round = 0; round < 8; ++round) {
        ASSERT_TRUE(first.StartExposure(0.01, round % 2));
        ASSERT_TRUE(second.StartExposure(0.02, 1));
        first.GetTemperature(false);
        second.GetStatistics();
        // In rounds 0, 3 and 6 the stop meets the worker at whatever point it has reached, and an
        // image must come out all the same.
        if (round % 3 == 0) first.RequestStop();
        if (round == 4) second.SetCooler(-5.0, 20.0);
        for (TACamera* camera : {&first, &second}) {
            ASSERT_TRUE(WaitWhileBusy(*camera)) << round;
            ASSERT_EQ(camera->ExposureState(), TACamera::ExpImageReady) << round;
            std::unique_ptr<TAImage> image = camera->TakeImage();
            ASSERT_NE(image, nullptr) << round;
            EXPECT_TRUE(image->HasSize(8, 6));
        }
    }
    first.WaitQueue();
    EXPECT_DOUBLE_EQ(first.GetTemperature(false), -12.345);
    // Taking the worker away must leave a camera that still works, so one more exposure is run on
    // the test's own thread.
    first.SetThreaded(false);
    EXPECT_FALSE(first.ThreadRunning());
    ASSERT_TRUE(first.StartExposure(0.01, 1));
    ASSERT_TRUE(WaitWhileBusy(first));
    EXPECT_NE(first.TakeImage(), nullptr);
}

} // namespace
} // namespace ov
