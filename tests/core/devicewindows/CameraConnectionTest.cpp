/*
 * Connects a main and a guide camera through one TCameraConnection and checks what each SETUP
 * leaves behind. The connection picks a driver by its index in a list, loads it into the camera
 * and reports through the engine's status text, its own caption and, on failure, a message box.
 * Both cameras and the connection share one TCameraShared, where the driver lock is read. Clock,
 * message boxes and options are global, so the fixture installs its own before a test and takes
 * them away afterwards.
 */
#include "devicewindows/TCameraConnection.h"

#include "base/options/TDebugOptions.h"
#include "base/options/TOVOptions.h"
#include "core/platform/TempFolder.h"
#include "devices/DeviceLog.h"
#include "devices/TACamera.h"
#include "devices/TSimuCCD.h"
#include "devicewindows/ICameraDocuments.h"
#include "devicewindows/TExposureEngine.h"
#include "platform/Clock.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

namespace ov::test::camera_connection {

class CameraConnection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clock and the UI services are global pointers to members of this fixture, so
        // TearDown has to clear them before the members die.
        platform::SetClock(&clock_);
        vcl::SetUiServices(&ui_);
        ResetSimuCCDs(99);
        // The temporary folder holds no driver files, which leaves the simulator as the single
        // entry in both lists.
        GlobalOptions.ProgramFolder = plugins_.Path() + "/";
        // Without camera threads nothing is worked off in the background: a test runs the queue
        // itself with RunQueueInline.
        GlobalOptions.Camera.MultiThreadedCCD = false;
        GlobalOptions.Camera.MultiThreadedGUD = false;
        connection_.FillDriverLists();
    }
    void TearDown() override
    {
        // The cameras let go of their drivers first, while the simulators, the options and the
        // clock they were connected with are still in place.
        main_.Disconnect();
        guide_.Disconnect();
        ResetSimuCCDs(0);
        ResetGlobalOptions();
        vcl::SetUiServices(nullptr);
        platform::SetClock(nullptr);
    }

    // Order matters here: the engine is built from the two cameras, and the connection from all of
    // these, so they are declared after them and destroyed before them.
    platform::TManualClock clock_{50000};
    TDebugOptions debug_;
    vcl::TRecordingUiServices ui_;
    platform::test::TTempFolder plugins_;
    std::shared_ptr<TCameraShared> shared_ = std::make_shared<TCameraShared>();
    TACamera main_{shared_};
    TACamera guide_{shared_};
    TCameraDocuments documents_;
    TExposureEngine engine_{main_, guide_, documents_};
    TCameraConnection connection_{main_, guide_, shared_, engine_};
};

TEST_F(CameraConnection, TheSimulatorIsAlwaysListedFirst)
{
    EXPECT_EQ(connection_.MainList, std::vector<std::string>{"SIMULATOR"});
    EXPECT_EQ(connection_.MainListCount, 1);
    // A stored index beyond the list is clamped.
    GlobalOptions.Camera.SetMainDriver(7);
    connection_.FillDriverLists();
    EXPECT_EQ(connection_.MainIndex, 0);
    EXPECT_EQ(connection_.GuideList, std::vector<std::string>{"SIMULATOR"});
}

TEST_F(CameraConnection, BothSimulatorsConnectWithoutDriverLock)
{
    int32_t controls = 0;
    // Each of the two first SETUP calls reports once, which gives the count of 2 below.
    connection_.OnControls = [&] { ++controls; };
    connection_.SetupMain(true);
    EXPECT_TRUE(main_.CameraOK());
    EXPECT_EQ(engine_.StatusText, "Connected.");
    EXPECT_NE(connection_.Caption, "Camera control");
    EXPECT_FALSE(engine_.Panel.BinningNames.empty());
    EXPECT_EQ(engine_.StartCaption, "START");
    EXPECT_EQ(engine_.TemperatureText, "00.0\xC2\xB0");
    EXPECT_FALSE(engine_.Connecting);
    EXPECT_FALSE(main_.ThreadRunning());
    // Unthreaded, the camera has a download event; the threaded connect further down expects none.
    EXPECT_TRUE(static_cast<bool>(main_.DownloadEvent));

    connection_.SetupGuide(true);
    EXPECT_TRUE(guide_.CameraOK());
    EXPECT_EQ(engine_.StatusText, "Connected. [Guider simulator]");
    EXPECT_FALSE(shared_->DriverLock);
    EXPECT_EQ(controls, 2);
    EXPECT_TRUE(ui_.Boxes.empty());

    // A second SETUP keeps the loaded driver.
    connection_.SetupMain(true);
    EXPECT_TRUE(main_.CameraOK());
    EXPECT_EQ(engine_.StatusText, "Connected.");
}

TEST_F(CameraConnection, ThreadsAndSubframeInTheConnectText)
{
    GlobalOptions.Camera.MultiThreadedCCD = true;
    GlobalOptions.Camera.SubFrameActive = true;
    connection_.SetupMain(true);
    EXPECT_EQ(engine_.StatusText, "Connected in background. [Subframe]");
    EXPECT_TRUE(main_.ThreadRunning());
    EXPECT_FALSE(static_cast<bool>(main_.DownloadEvent));
}

// Only the entry texts and the mode matter here, no driver is loaded. In the table mode 0 locks
// when both sides name the same real driver, but not for two simulators or a mixed pair; mode 1
// locks even with a simulator as main camera; mode 2 does not lock even for the same driver.
TEST_F(CameraConnection, DriverLockByModeAndEntries)
{
    struct Case
    {
        int32_t mode;
        const char* mainEntry;
        const char* guideEntry;
        bool lock;
    };
    const Case cases[] = {
        {0, "SIMULATOR", "SIMULATOR", false}, {0, "SX COMMON", "SX COMMON", true},
        {0, "SX COMMON", "SIMULATOR", false}, {1, "SIMULATOR", "SX COMMON", true},
        {2, "SX COMMON", "SX COMMON", false},
    };
    for (const Case& c : cases) {
        GlobalOptions.Camera.MultiThreadedMode = c.mode;
        connection_.MainList = {c.mainEntry};
        connection_.GuideList = {c.guideEntry};
        EXPECT_EQ(connection_.DriverLockNeeded(), c.lock)
            << c.mode << " " << c.mainEntry << " " << c.guideEntry;
    }
}

TEST_F(CameraConnection, MissingDriversAreReported)
{
    // An in-process entry whose file is missing.
    connection_.MainList.push_back("NOSUCH");
    // The count is a field of its own and must be kept in step with the list by hand.
    connection_.MainListCount = 2;
    connection_.MainIndex = 1;
    // A script's connect shows no box.
    connection_.SetupMain(false);
    EXPECT_TRUE(ui_.Boxes.empty());
    connection_.SetupMain(true);
    ASSERT_EQ(ui_.Boxes.size(), 1u);
    EXPECT_EQ(ui_.Boxes[0].Caption, "Error");
    // The file name is the entry in lower case between "d64_" and ".so".
    EXPECT_EQ(ui_.Boxes[0].Text, "Cannot load driver: d64_nosuch.so");
    EXPECT_FALSE(main_.CameraOK());
    EXPECT_EQ(connection_.Caption, "Camera control");

    // The main camera works again before the guide side is tried. A missing guide driver then
    // gives a warning with other words, not an error.
    connection_.MainIndex = 0;
    connection_.SetupMain(true);
    ASSERT_TRUE(main_.CameraOK());
    connection_.GuideList.push_back("NOSUCH");
    connection_.GuideListCount = 2;
    connection_.GuideIndex = 1;
    connection_.SetupGuide(true);
    ASSERT_EQ(ui_.Boxes.size(), 2u);
    EXPECT_EQ(ui_.Boxes[1].Caption, "Warning");
    EXPECT_EQ(ui_.Boxes[1].Text, "d64_nosuch.so not found.");
    EXPECT_FALSE(guide_.CameraOK());
}

TEST_F(CameraConnection, SetupWaitsForTheExposureAndClearsAFailedStart)
{
    // Ties the simulator to this test's debug options, so that a refused start can be switched on
    // later.
    SimuCamera().Debug = &debug_;
    connection_.SetupMain(true);
    ASSERT_TRUE(main_.CameraOK());
    // Busy: the click is ignored.
    ASSERT_TRUE(main_.StartExposure(5.0, 1));
    main_.RunQueueInline();
    // A marker text: a SETUP that went through would replace it with "Connected.".
    engine_.SetStatus("busy", false);
    connection_.SetupMain(true);
    EXPECT_EQ(engine_.StatusText, "busy");
    main_.RequestStop();
    // At most 20 turns of 150 ms, 3 s on the manual clock. That is less than the 5 s exposure, so
    // a ready image shows that the stop ended it early.
    for (int32_t i = 0; i < 20 && main_.ExposureState() != TACamera::ExpImageReady; ++i) {
        clock_.AdvanceMs(150);
        main_.RunQueueInline();
    }
    EXPECT_NE(main_.TakeImage(), nullptr);
    // A start the camera refused is cleared by the next SETUP.
    debug_.CameraErrorStartExpo = true;
    // The start still returns true, as the request is merely queued; the refusal shows in the
    // state once the queue has run.
    ASSERT_TRUE(main_.StartExposure(1.0, 1));
    main_.RunQueueInline();
    ASSERT_EQ(main_.ExposureState(), TACamera::ExpRefused);
    connection_.SetupMain(true);
    EXPECT_EQ(main_.ExposureState(), TACamera::ExpIdle);
    EXPECT_EQ(engine_.StatusText, "Connected.");
}

} // namespace ov::test::camera_connection
